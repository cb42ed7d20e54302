// Direct printing hands the job to the print system and hears its answer:
// a queue that refuses the job is an error, not a ticket taken for printed.
#include "kit/os/printsystem.h"
#include "kit/report/report.h"
#include "support/printsystem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A stand-in for the print system's `lp` that records its arguments and
// answers as a queue would.
QString fakeLp(const QTemporaryDir& dir, const QString& script) {
    const QString path = dir.filePath(u"lp"_s);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((u"#!/bin/sh\nprintf '%s\\n' \"$@\" > \""_s + dir.filePath(u"args"_s) + u"\"\n"_s).toUtf8());
    f.write(script.toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

const QString NotAccepting =
    u"这台打印机现在不接受打印任务（在打印系统里被设为拒绝任务）。请在打印机设置里让它接受任务后再试。"_s;
// What each refusal says can be done.
const QString CheckName = u"打印系统里没有这台打印机。请检查打印机的名称，并确认打印服务在运行。"_s;
const QString NotRunning = u"打印服务没有运行。请启动打印服务（或重新启动电脑）后再试。"_s;
const QString NotResponding = u"打印服务没有回应，可能停住了。请重新启动打印服务（或重新启动电脑）后再试。"_s;
const QString Forbidden = u"打印系统不允许这样做（没有权限）。请联系系统管理员在打印系统里给予权限。"_s;
const QString Again = u"请再试一次；仍然不行，请联系系统管理员检查打印系统。"_s;

QString HungFor(const QString& printer) {
    return u"无法使用%1：打印系统 3 秒内没有回应，打印服务可能停住了。请重新启动打印服务（或重新启动电脑）后再试。"_s.arg(
        printer);
}

// Each answer of the queue is told for what it is, with what can be done;
// only a refusal in words says that no job was queued.
TEST(PrintJob, TheQueuesAnswerDecides) {
    const QString refused = u"打印机“小票机”没有接受打印任务："_s;
    const struct {
        const char* name;
        QString printer, script, error; // no error: the job was taken
        bool mayBeQueued = false;
    } cases[] = {
        {"accepted", u"小票机"_s, u"echo 'request id is 小票机-7 (1 file(s))'\nexit 0\n"_s, {}},
        {"accepted by the default printer", {}, u"exit 0\n"_s, {}},
        // The print system's words are told in Chinese, never shown raw.
        {"the queue rejects jobs", u"小票机"_s,
         u"echo 'lp: Destination \"小票机\" is not accepting jobs.' >&2\nexit 1\n"_s, refused + NotAccepting},
        {"no such printer", u"小票机"_s, u"echo 'lp: The printer or class does not exist.' >&2\nexit 1\n"_s,
         refused + CheckName},
        {"not permitted", u"小票机"_s, u"echo 'lp: Forbidden' >&2\nexit 1\n"_s, refused + Forbidden},
        {"the scheduler does not respond", u"小票机"_s,
         u"echo 'lp: Scheduler not responding.' >&2\nexit 1\n"_s, refused + NotResponding},
        {"words it is not known to say", u"小票机"_s,
         u"echo 'lp: client-error-document-format-not-supported' >&2\nexit 1\n"_s,
         refused + u"打印系统拒绝了这项操作（它的原话已记入日志）。"_s + Again},
        // A stopped scheduler answers nothing: the job is given up, and
        // may be in the queue all the same.
        {"the print system hangs", u"小票机"_s, u"exec sleep 30\n"_s, HungFor(u"打印机“小票机”"_s), true},
        {"no scheduler, no reason given", {}, u"exit 2\n"_s,
         u"默认打印机没有接受打印任务：打印程序 lp 出错，退出码为 2，没有说明原因。"_s + Again},
        {"killed", u"小票机"_s, u"kill -9 $$\n"_s, refused + u"打印程序 lp 异常结束。"_s + Again, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString lp = fakeLp(dir, c.script);
        try {
            SubmitPrintJobWithLp(lp, c.printer, u"/tmp/ticket.pdf"_s, u"手机销售小票打印"_s);
            EXPECT_TRUE(c.error.isEmpty()) << "taken";
        } catch (const PrintSystemError& e) {
            EXPECT_EQ(e.text(), c.error);
            EXPECT_EQ(e.jobMayBeQueued(), c.mayBeQueued);
        }
        QFile args(dir.filePath(u"args"_s));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        QStringList expected;
        if (!c.printer.isEmpty())
            expected << u"-d"_s << c.printer;
        expected << u"-t"_s << u"手机销售小票打印"_s << u"/tmp/ticket.pdf"_s;
        EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
    }
}

// The printer is looked up before a save begins, with the print system's
// `lpstat`: a printer that takes no job, no default one, or a print system
// that does not answer, is said in Chinese.
TEST(PrintJob, TheLookUpSaysWhyAPrinterCannotBeUsed) {
    const QString accepting = u"-a) echo \"$2 accepting requests since Sun 13 Dec 2026\";;\n"_s;
    const struct {
        const char* name;
        QString printer, script, error; // no error: it can be used
    } cases[] = {
        {"accepting", u"小票机"_s, accepting, {}},
        {"the default, accepting",
         {},
         u"-d) echo 'system default destination: 小票机';;\n"_s + accepting,
         {}},
        {"rejecting jobs", u"小票机"_s,
         u"-a) echo \"$2 not accepting requests since Sun 13 Dec 2026 -\"; echo '\tRejecting Jobs';;\n"_s,
         u"打印机“小票机”不能使用："_s + NotAccepting},
        {"unknown", u"小票机"_s,
         u"-a) echo 'lpstat: Invalid destination name in list \"小票机\".' >&2; exit 1;;\n"_s,
         u"打印机“小票机”不能使用："_s + CheckName},
        {"no default",
         {},
         u"-d) echo 'no system default destination';;\n-r) echo 'scheduler is running';;\n"_s,
         u"默认打印机不能使用：没有设置默认打印机。请在系统的打印机设置里设一台默认打印机，或指定要用的打印机。"_s},
        {"no scheduler",
         {},
         u"-d) echo 'lpstat: Scheduler is not running.' >&2; exit 1;;\n"_s,
         u"默认打印机不能使用："_s + NotRunning},
        // A client that reaches no scheduler knows no printer: it says only
        // that, and, asked, that the scheduler is not running.
        {"no scheduler, no default known",
         {},
         u"-d) echo 'no system default destination';;\n-r) echo 'scheduler is not running';;\n"_s,
         u"默认打印机不能使用："_s + NotRunning},
        {"no scheduler, the printer unknown", u"小票机"_s,
         u"-a) echo 'lpstat: Invalid destination name in list \"小票机\".' >&2; exit 1;;\n"
         u"-r) echo 'scheduler is not running';;\n"_s,
         u"打印机“小票机”不能使用："_s + NotRunning},
        {"the print system hangs", u"小票机"_s, u"-a) exec sleep 30;;\n"_s, HungFor(u"打印机“小票机”"_s)},
        {"killed", u"小票机"_s, u"-a) kill -9 $$;;\n"_s,
         u"打印机“小票机”不能使用：打印程序 lpstat 异常结束。"_s + Again},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString lpstat = dir.filePath(u"lpstat"_s);
        QFile f(lpstat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((u"#!/bin/sh\ncase \"$1\" in\n"_s + c.script + u"esac\n"_s).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        try {
            // The default printer is named by its own name.
            EXPECT_EQ(LookUpPrinterWithLpstat(lpstat, c.printer), u"小票机"_s);
            EXPECT_TRUE(c.error.isEmpty()) << "taken";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), c.error);
        }
    }
}

// A job handed over held prints only once released; a cancelled one never
// does. A job the print system no longer holds is said so; one whose
// command does not answer throws.
TEST(PrintJob, AHeldJobPrintsOnlyOnceReleased) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
    const QString lp = QStandardPaths::findExecutable(u"lp"_s);
    ASSERT_FALSE(lp.isEmpty());
    const QString kept = SubmitHeldPrintJobWithLp(lp, u"小票机"_s, u"/dev/null"_s, u"甲"_s);
    const QString dropped = SubmitHeldPrintJobWithLp(lp, {}, u"/dev/null"_s, u"乙"_s);
    EXPECT_EQ(kept, u"小票机-1"_s);
    EXPECT_EQ(printSystem.held(), (QStringList{u"甲"_s, u"乙"_s}));
    EXPECT_TRUE(printSystem.printed().isEmpty());

    EXPECT_EQ(ReleasePrintJob(kept, u"小票机"_s), QString());
    EXPECT_EQ(CancelPrintJob(dropped, {}), QString());
    EXPECT_EQ(printSystem.printed(), QStringList{u"甲"_s});
    EXPECT_TRUE(printSystem.held().isEmpty());
    EXPECT_EQ(ReleasePrintJob(kept, u"小票机"_s),
              u"打印任务 小票机-1 没有放行打印：打印系统里已经没有这个挂起的任务。"_s);
    EXPECT_EQ(CancelPrintJob(dropped, {}),
              u"打印任务 小票机-2 没有取消：打印系统里已经没有这个挂起的任务。"_s);

    // An answer that names no job: the job could be neither released nor
    // cancelled, so it counts as not taken.
    QTemporaryDir dir;
    const QString silent = fakeLp(dir, u"exit 0\n"_s);
    try {
        SubmitHeldPrintJobWithLp(silent, u"小票机"_s, u"/dev/null"_s, u"丙"_s);
        ADD_FAILURE() << "taken";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), u"打印机“小票机”没有接受打印任务：打印系统没有给出任务号。"_s + Again);
        const auto* failure = dynamic_cast<const PrintSystemError*>(&e);
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->jobMayBeQueued()) << "taken, with no id to take it back by";
    }
}

// The queue's list, as `lpq -l` gives it: each job's number and its title
// (cut to 39 bytes). An answer that is no such list is no list, never an
// empty one.
TEST(PrintJob, TheQueuesListIsReadForWhatItSays) {
    const QString two = u"\nroot: 1st                               [job 3 localhost]\n"
                        u"        小票 12 TILL-P                            1024 bytes\n"
                        u"\nroot: 2nd                               [job 15 localhost]\n"
                        u"        a title that is cut at thirty-nine  2048 bytes\n"_s;
    const struct {
        const char* name;
        QString answer;
        std::optional<QStringList> jobs; // "id title"
    } cases[] = {
        {"two jobs", two, QStringList{u"3 小票 12 TILL-P"_s, u"15 a title that is cut at thirty-nine"_s}},
        {"none", u"no entries\n"_s, QStringList{}},
        {"nothing said", {}, std::nullopt},
        {"a job without its title", u"root: 1st [job 3 localhost]\n"_s, std::nullopt},
        {"other words", u"lpq: Unable to connect to server.\n"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ReadPrintJobList(c.answer);
        ASSERT_EQ(read.has_value(), c.jobs.has_value());
        if (!read)
            continue;
        QStringList jobs;
        for (const QueuedPrintJob& j : *read)
            jobs << j.id + u' ' + j.title;
        EXPECT_EQ(jobs, *c.jobs);
    }

    // The stand-in lists what it holds, by number; a job is released by it.
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running);
    const QString lp = QStandardPaths::findExecutable(u"lp"_s);
    SubmitHeldPrintJobWithLp(lp, {}, u"/dev/null"_s, u"小票 1 一台名字很长很长很长的收银电脑"_s);
    SubmitHeldPrintJobWithLp(lp, {}, u"/dev/null"_s, u"小票 2 TILL-P"_s);
    QStringList listed;
    for (const QueuedPrintJob& j : ListPrintJobs())
        listed << j.id + u' ' + j.title;
    EXPECT_EQ(listed, (QStringList{u"1 小票 1 一台名字很长很长很长"_s, u"2 小票 2 TILL-P"_s}));
    EXPECT_EQ(ReleasePrintJob(u"2"_s, {}), QString());
    EXPECT_EQ(printSystem.printed(), QStringList{u"小票 2 TILL-P"_s});
    printSystem.stop();
    try {
        ListPrintJobs();
        ADD_FAILURE() << "listed";
    } catch (const PrintSystemError& e) {
        EXPECT_EQ(e.text(), u"无法查看所有打印机的打印队列："_s + NotRunning);
    }
}

// Only an answer that the print system holds the job no longer (it does not
// know it, or it has ended) lets it be forgotten: the refusal is returned.
// Any other failure throws, saying why, so the job is tried again later.
TEST(PrintJob, OnlyAnAnswerThatTheJobIsGoneLetsItBeForgotten) {
    const QString gone = u"打印系统里已经没有这个挂起的任务。"_s;
    const struct {
        const char* name;
        QString script, released, cancelled; // empty: done
        bool thrown;
    } cases[] = {
        {"done", u"exit 0\n"_s, {}, {}, false},
        {"unknown to the print system",
         u"echo \"$0: Job #7 does not exist.\" >&2\nexit 1\n"_s,
         u"打印任务 小票机-7 没有放行打印："_s + gone, u"打印任务 小票机-7 没有取消："_s + gone, false},
        {"printed", u"echo 'lp: Job #7 is finished and cannot be altered.' >&2\nexit 1\n"_s,
         u"打印任务 小票机-7 没有放行打印："_s + gone, u"打印任务 小票机-7 没有取消："_s + gone, false},
        {"cancelled", u"echo \"cancel: cancel-job failed: Job #7 is already canceled - can't cancel.\" >&2\nexit 1\n"_s,
         u"打印任务 小票机-7 没有放行打印："_s + gone, u"打印任务 小票机-7 没有取消："_s + gone, false},
        {"no scheduler", u"echo \"$0: scheduler is not running\" >&2\nexit 1\n"_s,
         u"打印任务 小票机-7 没有放行打印："_s + NotRunning, u"打印任务 小票机-7 没有取消："_s + NotRunning, true},
        {"the printer is unknown without a scheduler",
         u"echo \"$0: Error - The printer or class does not exist.\" >&2\nexit 1\n"_s,
         u"打印任务 小票机-7 没有放行打印："_s + CheckName, u"打印任务 小票机-7 没有取消："_s + CheckName, true},
        {"not permitted", u"echo \"$0: Forbidden\" >&2\nexit 1\n"_s,
         u"打印任务 小票机-7 没有放行打印："_s + Forbidden, u"打印任务 小票机-7 没有取消："_s + Forbidden, true},
        {"the scheduler does not respond", u"echo \"$0: Scheduler not responding.\" >&2\nexit 1\n"_s,
         u"打印任务 小票机-7 没有放行打印："_s + NotResponding, u"打印任务 小票机-7 没有取消："_s + NotResponding,
         true},
        {"no words", u"exit 1\n"_s,
         u"打印任务 小票机-7 没有放行打印：打印程序 lp 出错，退出码为 1，没有说明原因。"_s + Again,
         u"打印任务 小票机-7 没有取消：打印程序 cancel 出错，退出码为 1，没有说明原因。"_s + Again, true},
        {"killed", u"kill -9 $$\n"_s, u"打印任务 小票机-7 没有放行打印：打印程序 lp 异常结束。"_s + Again,
         u"打印任务 小票机-7 没有取消：打印程序 cancel 异常结束。"_s + Again, true},
    };
    const QByteArray path = qgetenv("PATH");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const QString& name : {u"lp"_s, u"cancel"_s}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write((u"#!/bin/sh\n"_s + c.script).toUtf8());
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", dir.path().toLocal8Bit());
        const auto answer = [&](const std::function<QString()>& call, const QString& expected) {
            try {
                EXPECT_EQ(call(), expected);
                EXPECT_FALSE(c.thrown) << "returned";
            } catch (const ReportError& e) {
                EXPECT_EQ(e.text(), expected);
                EXPECT_TRUE(c.thrown) << "thrown";
            }
        };
        answer([] { return ReleasePrintJob(u"小票机-7"_s, u"小票机"_s); }, c.released);
        answer([] { return CancelPrintJob(u"小票机-7"_s, u"小票机"_s); }, c.cancelled);
    }
    qputenv("PATH", path);
}

// A print system that answers past the program's own bound is waited on
// for as long as the test sets: a stand-in that queues the job and answers
// late still hands it over.
TEST(PrintJob, AnAnswerWithinTheBoundTheTestSetIsTaken) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running, PrintSystemWaitMs + 500);
    EXPECT_EQ(SubmitHeldPrintJobWithLp(QStandardPaths::findExecutable(u"lp"_s), {}, u"/dev/null"_s, u"甲"_s),
              u"小票机-1"_s);
    EXPECT_EQ(printSystem.held(), QStringList{u"甲"_s});
}

// A print system that does not answer: releasing a held ticket gives up,
// naming the printer the ticket waits on, not the default one; listing the
// jobs names the queues it read, those of every printer.
TEST(PrintJob, AReleaseThatIsNotAnsweredNamesTheTicketsPrinter) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::NotAnswering);
    try {
        ReleasePrintJob(u"小票机-1"_s, u"小票机"_s);
        ADD_FAILURE() << "answered";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), u"打印任务 小票机-1 没有放行打印："_s + HungFor(u"打印机“小票机”"_s));
    }
    try {
        ListPrintJobs();
        ADD_FAILURE() << "listed";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), u"无法查看所有打印机的打印队列：打印系统 3 秒内没有回应，打印服务可能停住了。"
                            u"请重新启动打印服务（或重新启动电脑）后再试。"_s);
    }
}

// A print stopped leaves no job: stopped while its pages are laid out,
// nothing reaches the print system; stopped while the print system takes
// the job, the job is cancelled there. One that printed meanwhile was not
// stopped after all.
TEST(PrintJob, AStoppedPrintLeavesNoJob) {
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running, 500);
    Report r;
    r.loadFromText(u"[report]\ntitle = \"清单\"\n[band title]\n[memo A]\nrect = 1 1 10 5\ntext = x\n"_s);
    const auto nothingQueued = [&] {
        return printSystem.held().isEmpty() && printSystem.queued().isEmpty() && printSystem.printed().isEmpty() &&
               printSystem.cancelled().isEmpty();
    };
    ReportProgress early;
    early.stop = true;
    EXPECT_THROW(r.printDirect(u"小票机"_s, &early), ReportStopped);
    EXPECT_TRUE(nothingQueued());

    // 停止 while `lp` answers, the job already in the queue: waited for as
    // long as the program waits on the stand-in, however busy the machine.
    const auto stopOnceQueued = [&](ReportProgress& progress, const std::function<QStringList()>& queue) {
        return std::thread([&progress, queue] {
            QElapsedTimer waited;
            waited.start();
            while (queue().isEmpty() && waited.elapsed() < StandInPrintSystem::AnsweringWaitMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            progress.stop = true;
        });
    };
    printSystem.pause();
    ReportProgress late;
    std::thread watcher = stopOnceQueued(late, [&] { return printSystem.queued(); });
    EXPECT_THROW(r.printDirect(u"小票机"_s, &late), ReportStopped);
    watcher.join();
    EXPECT_EQ(printSystem.cancelled(), QStringList{u"清单"_s});
    EXPECT_TRUE(printSystem.queued().isEmpty());
    EXPECT_TRUE(printSystem.printed().isEmpty());

    // Printed before 停止 reached the print system: done, and not said stopped.
    StandInPrintSystem printing(StandInPrintSystem::Kind::Running, 500);
    ReportProgress tooLate;
    watcher = stopOnceQueued(tooLate, [&] { return printing.printed(); });
    EXPECT_NO_THROW(r.printDirect(u"小票机"_s, &tooLate));
    watcher.join();
    EXPECT_EQ(printing.printed(), QStringList{u"清单"_s});
}

// The report reaches the print system as one PDF of its pages.
TEST(PrintJob, DirectPrintHandsOverThePreparedPages) {
    QString printer, pdf;
    QByteArray head;
    SetPrintJobSubmitter([&](const QString& name, const QString& file, const QString&) {
        printer = name;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            head = f.read(5);
        pdf = file;
    });
    Report r;
    r.loadFromText(u"[band title]\n[memo A]\nrect = 1 1 10 5\ntext = x\n"_s);
    r.printDirect(u"小票机"_s);
    SetPrintJobSubmitter({});
    EXPECT_EQ(printer, u"小票机"_s);
    EXPECT_EQ(head, QByteArray("%PDF-"));
    EXPECT_FALSE(QFile::exists(pdf)) << "the file is not left behind";
}

} // namespace
