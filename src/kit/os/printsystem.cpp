#include "kit/os/printsystem.h"

#include "kit/report/reporttemplate.h"

#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

PrintJobSubmitter& installedSubmitter() {
    static PrintJobSubmitter submitter;
    return submitter;
}

PrinterLookup& installedLookup() {
    static PrinterLookup lookup;
    return lookup;
}

// Why a command failed, from its words or, when it gave none, from how it
// ended. The words themselves go to the log.
struct Failure {
    PrintTrouble trouble;
    QString text;
};
Failure failureOf(const PrintCommandResult& r, const QString& program) {
    const QString said = (r.errors + u'\n' + r.output).trimmed();
    if (!said.isEmpty()) {
        qWarning("%s: %s", qPrintable(program), qPrintable(said));
        const PrintTrouble t = PrintTroubleOf(said);
        return {t, PrintTroubleText(t)};
    }
    if (r.crashed)
        return {PrintTrouble::CommandFailed, u"打印程序 %1 异常结束。"_s.arg(program)};
    return {PrintTrouble::CommandFailed, u"打印程序 %1 出错，退出码为 %2，没有说明原因。"_s.arg(program).arg(r.exitCode)};
}

} // namespace

QString PrinterCaption(const QString& printerName) {
    return printerName.isEmpty() ? u"默认打印机"_s : u"打印机“%1”"_s.arg(printerName);
}

namespace {

std::atomic<int> waitMs{0};

} // namespace

int PrintSystemWait() {
    const int ms = waitMs.load();
    return ms > 0 ? ms : PrintSystemWaitMs;
}

void SetPrintSystemWait(int ms) {
    waitMs.store(ms);
}

PrintCommandResult RunPrintCommand(const QString& program, const QStringList& args, const QString& printer) {
    return RunPrintCommandFor(program, args, u"无法使用"_s + PrinterCaption(printer));
}

PrintCommandResult RunPrintCommandFor(const QString& program, const QStringList& args,
                                      const QString& undone) {
    const QString name = QFileInfo(program).fileName();
    QProcess command;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Its words in English, which are read; names and titles as given.
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    command.setProcessEnvironment(env);
    // The command ends with the program that started it: a job handed over
    // by a program that was killed meanwhile would print a ticket for a
    // sale that was never saved.
    const pid_t starter = getpid();
    command.setChildProcessModifier([starter] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != starter)
            _exit(127);
    });
    const int wait = PrintSystemWait();
    command.start(program, args);
    if (!command.waitForStarted(wait))
        throw PrintSystemError(PrintTrouble::CommandFailed,
                               u"%1：打印程序 %2 没有启动。"_s.arg(undone, name));
    if (!command.waitForFinished(wait)) {
        command.kill();
        command.waitForFinished(1000);
        throw PrintSystemError(PrintTrouble::NotAnswering,
                               u"%1：打印系统 %2 秒内没有回应，打印服务可能停住了。"_s.arg(undone).arg(
                                   std::max(1, (wait + 500) / 1000)));
    }
    PrintCommandResult r;
    r.crashed = command.exitStatus() != QProcess::NormalExit;
    r.exitCode = command.exitCode();
    r.output = QString::fromLocal8Bit(command.readAllStandardOutput());
    r.errors = QString::fromLocal8Bit(command.readAllStandardError());
    return r;
}

PrintTrouble PrintTroubleOf(const QString& said) {
    const QString s = said.toLower();
    const auto has = [&](const char16_t* words) { return s.contains(QStringView(words)); };
    if (has(u"not accepting"))
        return PrintTrouble::NotAccepting;
    if (has(u"no system default") || has(u"no default destination"))
        return PrintTrouble::NoDefaultPrinter;
    if (has(u"invalid destination") || has(u"unknown destination") || has(u"does not exist") ||
        has(u"not found"))
        return PrintTrouble::NoSuchPrinter;
    if (has(u"scheduler is not running") || has(u"scheduler not running") || has(u"connection refused") ||
        has(u"unable to connect") || has(u"no such file or directory") || has(u"bad file descriptor"))
        return PrintTrouble::NotRunning;
    if (has(u"not responding") || has(u"timed out") || has(u"timeout"))
        return PrintTrouble::NotAnswering;
    if (has(u"forbidden") || has(u"not authorized") || has(u"unauthorized") || has(u"not allowed") ||
        has(u"permission denied"))
        return PrintTrouble::Forbidden;
    return PrintTrouble::Refused;
}

QString PrintTroubleText(PrintTrouble trouble) {
    switch (trouble) {
    case PrintTrouble::NotRunning:
        return u"打印服务没有运行。"_s;
    case PrintTrouble::NotAnswering:
        return u"打印服务没有回应，可能停住了。"_s;
    case PrintTrouble::NoSuchPrinter:
        return u"打印系统里没有这台打印机。"_s;
    case PrintTrouble::NoDefaultPrinter:
        return u"没有设置默认打印机。"_s;
    case PrintTrouble::NotAccepting:
        return u"这台打印机现在不接受打印任务（在打印系统里被设为拒绝任务）。"_s;
    case PrintTrouble::Forbidden:
        return u"打印系统不允许这样做（没有权限）。"_s;
    case PrintTrouble::NotInstalled:
        return u"本机没有安装打印系统。"_s;
    case PrintTrouble::CommandFailed:
        return u"打印程序出错。"_s;
    case PrintTrouble::Refused:
        break;
    }
    return u"打印系统拒绝了这项操作（它的原话已记入日志）。"_s;
}

QString PrintTroubleAdvice(PrintTrouble trouble) {
    switch (trouble) {
    case PrintTrouble::NotRunning:
        return u"请启动打印服务（或重新启动电脑）后再试。"_s;
    case PrintTrouble::NotAnswering:
        return u"请重新启动打印服务（或重新启动电脑）后再试。"_s;
    case PrintTrouble::NoSuchPrinter:
        return u"请检查打印机的名称，并确认打印服务在运行。"_s;
    case PrintTrouble::NoDefaultPrinter:
        return u"请在系统的打印机设置里设一台默认打印机，或指定要用的打印机。"_s;
    case PrintTrouble::NotAccepting:
        return u"请在打印机设置里让它接受任务后再试。"_s;
    case PrintTrouble::Forbidden:
        return u"请联系系统管理员在打印系统里给予权限。"_s;
    case PrintTrouble::NotInstalled:
        return u"请联系系统管理员安装打印系统。"_s;
    case PrintTrouble::CommandFailed:
    case PrintTrouble::Refused:
        break;
    }
    return u"请再试一次；仍然不行，请联系系统管理员检查打印系统。"_s;
}

void SetPrintJobSubmitter(PrintJobSubmitter submitter) {
    installedSubmitter() = std::move(submitter);
}

const PrintJobSubmitter& InstalledPrintJobSubmitter() {
    return installedSubmitter();
}

namespace {

// Hands the file to lp, held when asked; lp returns once the queue has taken
// the file or refused it.
PrintCommandResult submitWithLp(const QString& lp, const QString& printerName, const QString& pdfPath,
                                const QString& title, const QStringList& options, bool held) {
    QStringList args = options;
    if (!printerName.isEmpty())
        args << u"-d"_s << printerName;
    if (!title.isEmpty())
        args << u"-t"_s << title;
    if (held)
        args << u"-H"_s << u"hold"_s;
    args << pdfPath;
    const QString refused = u"%1没有接受打印任务："_s.arg(PrinterCaption(printerName));
    PrintCommandResult r;
    try {
        r = RunPrintCommand(lp, args, printerName);
    } catch (const PrintSystemError& e) {
        // Handed over and not answered: the queue may hold it all the same.
        throw PrintSystemError(e.trouble(), e.happened(), e.trouble() == PrintTrouble::NotAnswering);
    }
    if (r.crashed || r.exitCode != 0) {
        const Failure f = failureOf(r, u"lp"_s);
        // Killed, it may have been killed after the queue took the job.
        throw PrintSystemError(f.trouble, refused + f.text, r.crashed);
    }
    return r;
}

// The job's id in lp's answer ("request id is ID (1 file(s))"); empty for none.
QString requestIdOf(const PrintCommandResult& r) {
    static const QRegularExpression requestId(u"request id is (\\S+)"_s);
    return requestId.match(r.output).captured(1);
}

} // namespace

QString SubmitPrintJobWithLp(const QString& lp, const QString& printerName, const QString& pdfPath,
                             const QString& title, const QStringList& options) {
    return requestIdOf(submitWithLp(lp, printerName, pdfPath, title, options, false));
}

QString SubmitHeldPrintJobWithLp(const QString& lp, const QString& printerName, const QString& pdfPath,
                                 const QString& title, const QStringList& options) {
    const PrintCommandResult r = submitWithLp(lp, printerName, pdfPath, title, options, true);
    // Without the id the job could be neither released nor cancelled.
    const QString id = requestIdOf(r);
    if (id.isEmpty()) {
        qWarning("lp gave no job id: %s", qPrintable(r.output + r.errors));
        throw PrintSystemError(PrintTrouble::Refused,
                               u"%1没有接受打印任务：打印系统没有给出任务号。"_s.arg(PrinterCaption(printerName)),
                               true);
    }
    return id;
}

namespace {

// Whether the print system answered that it holds the job no longer: it
// does not know it, or the job has ended (printed, cancelled, aborted). Only
// that answer lets a job be forgotten; any other (no scheduler, a refusal)
// leaves it held as far as anyone knows.
bool saysJobIsGone(const QString& said) {
    static const QRegularExpression gone(
        u"job( #?\\S+)? (does not exist|is finished and cannot be|is completed and cannot be|"
        u"is already (canceled|cancelled|aborted|completed))"_s,
        QRegularExpression::CaseInsensitiveOption);
    return gone.match(said).hasMatch();
}

// Runs one of the print system's commands on a job that is in its queue.
QString runOnJob(const char16_t* program, const QStringList& args, const QString& jobId,
                 const QString& printer, const QString& undone) {
    const QString name = QString::fromUtf16(program);
    const QString head = u"打印任务 %1 %2："_s.arg(jobId, undone);
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        throw PrintSystemError(PrintTrouble::NotInstalled, head + u"找不到打印程序 %1。"_s.arg(name));
    PrintCommandResult r;
    try {
        r = RunPrintCommand(path, args, printer);
    } catch (const PrintSystemError& e) {
        throw PrintSystemError(e.trouble(), head + e.happened());
    }
    if (!r.crashed && r.exitCode == 0)
        return {};
    qWarning("%s %s: %s", qPrintable(name), qPrintable(args.join(u' ')), qPrintable(r.errors + r.output));
    if (!r.crashed && saysJobIsGone(r.errors + u'\n' + r.output))
        return head + u"打印系统里已经没有这个挂起的任务。"_s;
    const Failure f = failureOf(r, name);
    throw PrintSystemError(f.trouble, head + f.text);
}

} // namespace

QString ReleasePrintJob(const QString& jobId, const QString& printerName) {
    return runOnJob(u"lp", {u"-i"_s, jobId, u"-H"_s, u"resume"_s}, jobId, printerName, u"没有放行打印"_s);
}

QString CancelPrintJob(const QString& jobId, const QString& printerName) {
    return runOnJob(u"cancel", {jobId}, jobId, printerName, u"没有取消"_s);
}

std::optional<QList<QueuedPrintJob>> ReadPrintJobList(const QString& answer) {
    // "OWNER: RANK [job ID HOST]", then "        TITLE (cut to 39 bytes, padded) SIZE bytes";
    // "no entries" for an empty queue.
    static const QRegularExpression head(u"^.*: \\S+\\s*\\[job (\\d+) \\S+\\]\\s*$"_s);
    static const QRegularExpression titled(u"^ {8}(.*?)\\s+\\d+ bytes\\s*$"_s);
    QList<QueuedPrintJob> jobs;
    bool empty = false;
    QString id; // of the job whose title comes next
    for (const QString& line : answer.split(u'\n')) {
        if (!id.isEmpty()) {
            if (line.trimmed().isEmpty())
                continue;
            const QRegularExpressionMatch m = titled.match(line);
            if (!m.hasMatch())
                return std::nullopt;
            jobs.append({id, m.captured(1).trimmed()});
            id.clear();
            continue;
        }
        if (const QRegularExpressionMatch m = head.match(line); m.hasMatch())
            id = m.captured(1);
        else if (line.trimmed() == u"no entries"_s)
            empty = true;
    }
    if (!id.isEmpty() || (jobs.isEmpty() && !empty))
        return std::nullopt;
    return jobs;
}

QList<QueuedPrintJob> ListPrintJobs() {
    // It reads the queues of every printer, the default one's among them.
    const QString undone = u"无法查看所有打印机的打印队列"_s;
    const QString head = undone + u"："_s;
    const QString lpq = QStandardPaths::findExecutable(u"lpq"_s);
    if (lpq.isEmpty())
        throw PrintSystemError(PrintTrouble::NotInstalled, head + u"找不到打印程序 lpq。"_s);
    const PrintCommandResult r = RunPrintCommandFor(lpq, {u"-a"_s, u"-l"_s}, undone);
    if (r.crashed || r.exitCode != 0) {
        const Failure f = failureOf(r, u"lpq"_s);
        throw PrintSystemError(f.trouble, head + f.text);
    }
    const auto jobs = ReadPrintJobList(r.output);
    if (!jobs) {
        qWarning("lpq -a -l: %s", qPrintable(r.output + r.errors));
        throw PrintSystemError(PrintTrouble::Refused, head + u"打印系统的回答无法读懂。"_s);
    }
    return *jobs;
}

void SetPrinterLookup(PrinterLookup lookup) {
    installedLookup() = std::move(lookup);
}

QString LookUpPrinterWithLpstat(const QString& lpstat, const QString& printerName) {
    const auto refused = [&](const PrintCommandResult& r) {
        Failure f = failureOf(r, u"lpstat"_s);
        // A client that reaches no scheduler knows no printer, not even a
        // default one, and says only that: asked, it says whether the
        // scheduler runs.
        if (f.trouble == PrintTrouble::NoDefaultPrinter || f.trouble == PrintTrouble::NoSuchPrinter) {
            const PrintCommandResult running = RunPrintCommand(lpstat, {u"-r"_s}, printerName);
            if (!running.crashed && running.exitCode == 0 &&
                PrintTroubleOf(running.output) == PrintTrouble::NotRunning) {
                qWarning("lpstat -r: %s", qPrintable(running.output.trimmed()));
                f = {PrintTrouble::NotRunning, PrintTroubleText(PrintTrouble::NotRunning)};
            }
        }
        return PrintSystemError(f.trouble, u"%1不能使用：%2"_s.arg(PrinterCaption(printerName), f.text));
    };
    QString name = printerName;
    if (name.isEmpty()) {
        // "system default destination: NAME" or "no system default destination"
        const PrintCommandResult r = RunPrintCommand(lpstat, {u"-d"_s}, printerName);
        const qsizetype colon = r.output.indexOf(u':');
        if (r.crashed || r.exitCode != 0 || colon < 0)
            throw refused(r);
        name = r.output.mid(colon + 1).trimmed();
        if (name.isEmpty())
            throw refused(r);
    }
    // "NAME accepting requests since ..." or "NAME not accepting requests since ..."
    const PrintCommandResult r = RunPrintCommand(lpstat, {u"-a"_s, name}, printerName);
    if (r.crashed || r.exitCode != 0 || r.output.trimmed().isEmpty() || r.output.contains(u"not accepting"_s))
        throw refused(r);
    return name;
}

QString LookUpPrinter(const QString& printerName) {
    if (const PrinterLookup& lookup = installedLookup()) {
        lookup(printerName);
        return printerName;
    }
    if (installedSubmitter())
        return printerName;
    const QString lpstat = QStandardPaths::findExecutable(u"lpstat"_s);
    if (!lpstat.isEmpty())
        return LookUpPrinterWithLpstat(lpstat, printerName);
    // No print system's commands: the printers the platform lists.
    if (!printerName.isEmpty()) {
        if (!QPrinterInfo::availablePrinterNames().contains(printerName))
            throw PrintSystemError(PrintTrouble::NoSuchPrinter, u"找不到打印机“%1”！"_s.arg(printerName));
        return printerName;
    }
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    if (standard.isNull())
        throw PrintSystemError(PrintTrouble::NoDefaultPrinter, u"没有可用的打印机！"_s);
    return standard.printerName();
}

PrinterChoice ListPrintersWithLpstat(const QString& lpstat) {
    // What lpstat answered, or nullopt (logged) when it failed.
    const auto ask = [&](const QString& option) -> std::optional<QString> {
        QString said;
        try {
            const PrintCommandResult r = RunPrintCommandFor(lpstat, {option}, u"无法列出打印机"_s);
            if (!r.crashed && r.exitCode == 0)
                return r.output;
            said = r.errors + r.output;
        } catch (const PrintSystemError& e) {
            said = e.text();
        }
        qWarning("lpstat %s: %s", qPrintable(option), qPrintable(said.trimmed()));
        return std::nullopt;
    };
    PrinterChoice choice;
    // One destination a line.
    const std::optional<QString> names = ask(u"-e"_s);
    if (!names)
        return choice;
    for (const QString& line : names->split(u'\n'))
        if (const QString name = line.trimmed(); !name.isEmpty() && !choice.names.contains(name))
            choice.names << name;
    // "system default destination: NAME" or "no system default destination"
    const QString head = u"system default destination:"_s;
    if (const std::optional<QString> standard = ask(u"-d"_s); standard && standard->startsWith(head))
        choice.defaultName = standard->mid(head.size()).trimmed();
    return choice;
}

PrinterChoice ListPrinters() {
    const QString lpstat = QStandardPaths::findExecutable(u"lpstat"_s);
    if (!lpstat.isEmpty())
        return ListPrintersWithLpstat(lpstat);
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}
