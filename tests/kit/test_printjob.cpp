// Direct printing hands the job to the print system and hears its answer:
// a queue that refuses the job is an error, not a ticket taken for printed.
#include "kit/report/report.h"

#include <QFile>
#include <QTemporaryDir>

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

TEST(PrintJob, TheQueuesAnswerDecides) {
    const struct {
        const char* name;
        QString printer, script, error; // no error: the job was taken
    } cases[] = {
        {"accepted", u"小票机"_s, u"echo 'request id is 小票机-7 (1 file(s))'\nexit 0\n"_s, {}},
        {"accepted by the default printer", {}, u"exit 0\n"_s, {}},
        {"the queue rejects jobs", u"小票机"_s,
         u"echo 'lp: Destination \"小票机\" is not accepting jobs.' >&2\nexit 1\n"_s,
         u"打印机“小票机”没有接受打印任务：lp: Destination \"小票机\" is not accepting jobs."_s},
        {"no scheduler, no reason given", {}, u"exit 2\n"_s, u"默认打印机没有接受打印任务：打印程序 lp 的退出码为 2"_s},
        {"killed", u"小票机"_s, u"kill -9 $$\n"_s, u"打印机“小票机”没有接受打印任务：打印程序 lp 异常结束"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString lp = fakeLp(dir, c.script);
        try {
            SubmitPrintJobWithLp(lp, c.printer, u"/tmp/ticket.pdf"_s, u"手机销售小票打印"_s);
            EXPECT_TRUE(c.error.isEmpty()) << "taken";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), c.error);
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
