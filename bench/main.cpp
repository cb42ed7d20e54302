// Our own main: the grid needs a QApplication, and after the run every
// figure is printed over its limit.
#include "kit/ui/screenfit.h"
#include "limit.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>>& pairs() {
    static std::vector<std::pair<std::string, std::string>> p;
    return p;
}

// The console output as usual, plus the fastest times per iteration of every
// benchmark and argument: with other work on the machine the fastest
// repetition is the one least disturbed. Wall time is what the operator
// waits; CPU time leaves out the disk's flush at commit, which neither side
// can shorten and which varies most.
class LimitReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads as text.
    LimitReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0)
                continue;
            const auto n = static_cast<double>(r.iterations);
            const Times t{r.real_accumulated_time / n, r.cpu_accumulated_time / n};
            auto [it, added] = fastest_.try_emplace({r.run_name.function_name, r.run_name.args}, t);
            if (!added)
                it->second = {std::min(it->second.wall, t.wall), std::min(it->second.cpu, t.cpu)};
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const auto& [figure, limit] : pairs())
            for (const auto& [key, f] : fastest_) {
                if (key.first != figure)
                    continue;
                auto it = fastest_.find({limit, key.second});
                if (it == fastest_.end() || it->second.wall <= 0 || it->second.cpu <= 0)
                    continue;
                const Times& l = it->second;
                if (!header) {
                    std::printf("\n%-48s %10s %10s %6s   %10s %10s %6s\n", "figure / limit", "wall ms", "limit ms",
                                "ratio", "cpu ms", "limit ms", "ratio");
                    header = true;
                }
                const std::string name =
                    figure + (key.second.empty() ? std::string() : "/" + key.second) + " / " + limit;
                std::printf("%-48s %10.3f %10.3f %6.2f   %10.3f %10.3f %6.2f\n", name.c_str(), f.wall * 1e3,
                            l.wall * 1e3, f.wall / l.wall, f.cpu * 1e3, l.cpu * 1e3, f.cpu / l.cpu);
            }
        std::fflush(stdout);
    }

private:
    struct Times {
        double wall, cpu;
    };
    std::map<std::pair<std::string, std::string>, Times> fastest_;
};

} // namespace

bool CompareWithLimit(const std::string& figure, const std::string& limit) {
    pairs().emplace_back(figure, limit);
    return true;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepWindowsOnScreen();
    // Repetitions run in random order, so that a figure and its limit meet
    // the same load of the machine; flags given on the command line win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=3";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions, interleave});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    LimitReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
