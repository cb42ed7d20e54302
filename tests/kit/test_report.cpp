#include "kit/db/dataset.h"
#include "kit/os/wholefile.h"
#include "kit/report/report.h"
#include "support/logic/support.h"
#include "support/printsystem.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The text layer of a PDF as a reader copies it.
QString pdfText(const QString& pdf, const QString& mode = u"-layout"_s) {
    QProcess p;
    p.start(u"pdftotext"_s, {mode, pdf, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of a PDF's first page as a reader finds them, each with its box
// in millimetres from the paper's corner.
struct PdfWord {
    QString text;
    QRectF box;
};

QList<PdfWord> pdfWords(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QList<PdfWord> out;
    constexpr double MmPerPoint = 25.4 / 72;
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        const QPointF from(m.captured(1).toDouble() * MmPerPoint, m.captured(2).toDouble() * MmPerPoint);
        const QPointF to(m.captured(3).toDouble() * MmPerPoint, m.captured(4).toDouble() * MmPerPoint);
        QString text = m.captured(5);
        text.replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
        out.append({text, QRectF(from, to)});
    }
    return out;
}

// Every setting of the format at once, odd values included.
const QString FullTemplate = uR"(; a comment
# another
[report]
title = "销售单 \"A\""
[page]
size = 58 297
orientation = landscape
margins = 4.2 1 2 3.5

[band pageheader]
height = 23.8
[memo Meo_title]
rect = 4.2 1.1 50 4.8
font = "Noto Sans CJK SC" 14 bold italic
align = center top
frame = left bottom
wrap = no
stretch = yes
text = "第一行\n第二行 [x] \\ end"
[band masterdata]
height = 15.9
[memo Memo11]
rect = 10.7 5.3 16.8 4.8
font = 宋体 9
align = right bottom
frame = all
format = "0.00"
text = "[dj]"
)"_s;

class ReportData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<Db>(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
        db->execScript(
            u"create table goods (id integer primary key, spbh text, spmc text, kcsl integer, sj real);"_s);
        data = std::make_unique<DataSet>(*db);
    }
    void fill(int n) {
        for (int i = 1; i <= n; ++i)
            db->exec(u"insert into goods (spbh, spmc, kcsl, sj) values (?,?,?,?)"_s,
                     {u"SP%1"_s.arg(i, 3, 10, QChar(u'0')), u"手机%1号"_s.arg(i), i, 1000 + i + 0.5});
        data->open(u"select * from goods order by id"_s);
    }
    // A list: title, column header, rows, summary, page footer on A5.
    static QString listTemplate() {
        return uR"([page]
size = A5
margins = 10 10 10 10
[band title]
height = 20
[memo MemoTitle]
rect = 10 0 128 10
font = "黑体" 16 bold
align = center center
text = "商品资料列表"
[memo Meo_Name]
rect = 10 12 100 6
text = "制表单位："
[band columnheader]
height = 8
[memo H1]
rect = 10 0 20 8
frame = all
text = "序号"
[memo H2]
rect = 30 0 60 8
frame = all
text = "商品名称"
[band masterdata]
height = 7
[memo D1]
rect = 10 0 20 7
frame = all
text = "[LINE#]"
[memo D2]
rect = 30 0 60 7
frame = all
text = "[spmc]"
[memo D3]
rect = 90 0 30 7
format = "###0.00"
text = "[sj]"
[band summary]
height = 10
[memo Meo_hj]
rect = 10 2 80 6
text = "共打印记录数："
[memo Total]
rect = 90 2 40 6
text = "库存合计：[SUM(kcsl)]"
[band pagefooter]
height = 8
[memo Page]
rect = 10 1 128 6
align = center center
text = "第 [PAGE#] 页，共 [TOTALPAGES] 页"
)"_s;
    }
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<DataSet> data;
};

} // namespace

TEST(ReportTemplate, RoundTripKeepsEverySetting) {
    QTemporaryDir dir;
    ReportTemplate a = ReportTemplate::parse(FullTemplate);
    EXPECT_EQ(a.title, u"销售单 \"A\""_s);
    EXPECT_EQ(a.page.paper(), QSizeF(297, 58));
    const Memo* m = a.findMemo(u"MEO_TITLE");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, u"第一行\n第二行 [x] \\ end"_s);
    EXPECT_EQ(m->frame, FrameLeft | FrameBottom);
    EXPECT_TRUE(m->font.bold && m->font.italic && m->stretch && !m->wrap);
    EXPECT_EQ(a.findMemo(u"memo11")->format, u"0.00"_s);

    const QString path = dir.filePath(u"x.rmf"_s);
    a.save(path);
    ReportTemplate b = ReportTemplate::load(path);
    EXPECT_EQ(a, b);
    b.save(path);
    EXPECT_EQ(ReportTemplate::load(path), b);
}

TEST(ReportTemplate, ShippedTemplatesLoadAndRoundTrip) {
    QDir reports(SourceDir() + QStringLiteral("/report"));
    const QStringList files = reports.entryList({u"*.rmf"_s}, QDir::Files);
    for (const char* name : {"khxx.rmf", "ghsxx.rmf", "ckxx.rmf", "ygxx.rmf", "spzl.rmf", "kcalert.rmf"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(name))) << name;
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        ReportTemplate t = ReportTemplate::load(reports.filePath(f));
        EXPECT_NE(t.findMemo(u"meo_name"), nullptr);
        EXPECT_NE(t.findMemo(u"meo_hj"), nullptr);
        ASSERT_NE(t.band(BandKind::MasterData), nullptr);
        // Columns stay inside the printable width.
        for (const Memo& m : t.band(BandKind::MasterData)->memos)
            EXPECT_LE(m.rect.right(), t.page.paper().width() - t.page.margins.right() + 0.01)
                << m.name.toStdString();
        // Neighbouring memos meet, never lie over each other: a figure
        // filling its memo would print over the next one's.
        for (const Band& b : t.bands)
            for (qsizetype i = 0; i < b.memos.size(); ++i)
                for (qsizetype j = i + 1; j < b.memos.size(); ++j) {
                    const QRectF both = b.memos[i].rect & b.memos[j].rect;
                    EXPECT_FALSE(both.width() > 0.01 && both.height() > 0.01)
                        << b.memos[i].name.toStdString() << " and " << b.memos[j].name.toStdString();
                }
        EXPECT_EQ(ReportTemplate::parse(t.toText()), t);
    }
}

TEST(ReportTemplate, ErrorsNameTheLine) {
    struct Case {
        const char16_t* text;
        const char16_t* expect;
    } cases[] = {
        {u"[memo M]\nrect = 1 2 3 4", u"第1行"},
        {u"[page]\nsize = 10", u"第2行"},
        {u"[band masterdata]\nheight = x", u"第2行"},
        {u"[band masterdata]\n[band masterdata]", u"第2行"},
        {u"[band footer]", u"未知的栏目"},
        {u"[band title]\n[memo A]\ntext = \"open", u"引号不成对"},
        {u"[band title]\n[memo A]\ncolour = red", u"未知的设置"},
        {u"[band title]\n[memo A]\nalign = middle", u"第3行"},
        {u"height = 3", u"不在任何段落内"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        try {
            ReportTemplate::parse(QString::fromUtf16(c.text));
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf16(c.expect))) << e.text().toStdString();
        }
    }
    EXPECT_THROW(ReportTemplate::load(u"/nonexistent/x.rmf"_s), ReportError);
}

TEST_F(ReportData, NamedMemosAreFilledWithoutRegardToCase) {
    fill(2);
    Report r;
    r.loadFromText(listTemplate());
    EXPECT_TRUE(r.setMemo(u"MEO_NAME", u"制表单位：[晴岩]通讯"_s));
    EXPECT_FALSE(r.setMemo(u"Meo_title", u"商品资料"_s));
    r.setDataSet(data.get());
    r.prepare();
    const QString text = r.pageText(0);
    // A filled text is printed as given, brackets and all.
    EXPECT_TRUE(text.contains(u"制表单位：[晴岩]通讯"_s)) << text.toStdString();
    EXPECT_EQ(r.memoText(u"meo_name"), u"制表单位：[晴岩]通讯"_s);
    EXPECT_EQ(r.memoText(u"Meo_hj"), u"共打印记录数："_s);
    EXPECT_EQ(r.memoText(u"nothing"), QString());
}

TEST_F(ReportData, RowsBreakIntoPagesWithHeadersFootersAndTotals) {
    fill(40);
    Report r;
    r.loadFromText(listTemplate());
    r.setDataSet(data.get());
    r.prepare();
    // A5: 210 - 20 margin - 8 footer = 182 mm; page 1 takes 20 + 8 + 22 * 7,
    // later pages 8 + 24 * 7.
    ASSERT_EQ(r.pageCount(), 2);
    const QString p1 = r.pageText(0), p2 = r.pageText(1);
    EXPECT_TRUE(p1.contains(u"商品资料列表"_s));
    EXPECT_FALSE(p2.contains(u"商品资料列表"_s));
    EXPECT_TRUE(p1.contains(u"商品名称"_s) && p2.contains(u"商品名称"_s));
    EXPECT_TRUE(p1.contains(u"手机22号"_s) && !p1.contains(u"手机23号"_s));
    EXPECT_TRUE(p2.contains(u"手机23号"_s) && p2.contains(u"手机40号"_s));
    EXPECT_TRUE(p1.contains(u"第 1 页，共 2 页"_s));
    EXPECT_TRUE(p2.contains(u"第 2 页，共 2 页"_s));
    EXPECT_TRUE(p2.contains(u"1040.50"_s)); // the display format
    EXPECT_TRUE(p2.contains(u"\n40\n"_s));  // [LINE#]
    EXPECT_TRUE(p2.contains(u"库存合计：820"_s));
    EXPECT_FALSE(p1.contains(u"库存合计"_s));
    // The footer sits at the foot of the paper on both pages.
    for (int pg = 0; pg < 2; ++pg)
        for (const PageItem& i : r.pages()[pg].items) {
            if (i.style.name == u"Page") {
                EXPECT_DOUBLE_EQ(i.rect.top(), 210 - 10 - 8 + 1);
            }
        }
}

// Amounts summed past what a REAL keeps to four places print exact, the
// rows and their total alike; a total past what the program computes says so.
TEST_F(ReportData, SumsPastTheRangePrintExact) {
    db->execScript(u"insert into goods (spmc, kcsl, sj) values ('甲', 1, 381523822124.435),"
                   "('甲', 1, 381523822124.435), ('甲', 1, 381523822124.435),"
                   "('乙', 1, -549755813887.9999), ('乙', 1, -0.0001);"_s);
    const QString sums = u"select spmc, sum(kcsl) as kcsl, money_sum(sj) as sj from goods group by spmc"_s;
    const QString layout = listTemplate().replace(u"[SUM(kcsl)]"_s, u"[SUM(sj)]"_s);
    const auto printed = [&] {
        data->open(sums);
        Report r;
        r.loadFromText(layout);
        r.setDataSet(data.get());
        r.prepare();
        return r.pageText(0);
    };
    const QString page = printed();
    EXPECT_TRUE(page.contains(u"1144571466373.31"_s)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"-549755813888.00"_s)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"库存合计：594815652485.305"_s)) << page.toStdString();
    db->execScript(u"with recursive n(i) as (select 1 union all select i+1 from n where i<1677) "
                   "insert into goods (spmc, sj) select '丙', 549755813887.9999 from n;"
                   "insert into goods (spmc, sj) values ('丙', 396703795301.7484);"_s);
    EXPECT_TRUE(printed().contains(u"库存合计：超出计算范围"_s));
}

// A figure in a memo without a display format (as the designer inserts a
// field) prints as the file holds it: an amount as its money text, to the
// last of its sixteen digits (once rounded to fifteen), the binary noise of
// SQL arithmetic as the amount it is, any other REAL with all its digits;
// a memo too narrow for it quotes it so.
TEST_F(ReportData, AFigureWithoutAFormatPrintsAsHeld) {
    db->execScript(u"insert into goods (spmc, sj) values ('甲', 123456789012.3456), ('乙', -549755813887.9999),"
                   "('丙', 0.1 + 0.2), ('丁', 0.123456789), ('戊', 1e20), ('己', 0.00005);"_s);
    data->open(u"select * from goods order by id"_s);
    Report r;
    r.loadFromText(listTemplate().replace(u"format = \"###0.00\"\n"_s, QString()));
    r.setDataSet(data.get());
    r.prepare();
    QStringList printed;
    for (const PageItem& item : r.pages()[0].items)
        if (item.style.name == u"D3")
            printed << item.text;
    EXPECT_EQ(printed, (QStringList{u"123456789012.3456"_s, u"-549755813887.9999"_s, u"0.3"_s,
                                    u"0.123456789"_s, u"1E+20"_s, u"0.00005"_s}));

    r.loadFromText(listTemplate().replace(u"format = \"###0.00\"\n"_s, QString()).replace(u"rect = 90 0 30 7"_s,
                                                                                        u"rect = 90 0 6 7"_s));
    data->open(u"select * from goods where spmc='甲'"_s);
    r.setDataSet(data.get());
    try {
        r.prepare();
        ADD_FAILURE() << "printed";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.text().contains(u"放不下第 1 行的“123456789012.3456”里的数字"_s)) << e.text().toStdString();
    }
}

// A total whose rows pass what the program computes on the way prints the
// same exact figure in any order of its rows, and of either sign.
TEST_F(ReportData, ASumIsTheSameInEveryRowOrder) {
    db->execScript(u"with recursive n(i) as (select 1 union all select i+1 from n where i<1678) "
                   "insert into goods (spmc, kcsl, sj) select '甲', i, 549755813887.9999 from n;"
                   "insert into goods (spmc, kcsl, sj) values ('乙', 1000, -549755813887.9999),"
                   "('乙', 1000, -549755813887.9999), ('乙', 1000, -549755813887.9999);"_s);
    const QString layout = listTemplate().replace(u"[SUM(kcsl)]"_s, u"[SUM(sj)]"_s);
    for (const QString& sign : {u""_s, u"-"_s})
        for (const QString& order : {u"sj"_s, u"sj desc"_s, u"kcsl"_s}) {
            SCOPED_TRACE((sign + order).toStdString());
            data->open(u"select spmc, kcsl, %1sj as sj from goods order by %2"_s.arg(sign, order));
            Report r;
            r.loadFromText(layout);
            r.setDataSet(data.get());
            r.prepare();
            QString last;
            for (int p = 0; p < r.pageCount(); ++p)
                last = r.pageText(p);
            EXPECT_TRUE(last.contains(u"库存合计："_s + sign + u"920840988262399.8325"_s))
                << last.right(200).toStdString();
        }
}

TEST_F(ReportData, WithoutRowsTheHeadersAndSummaryStillPrint) {
    data->open(u"select * from goods"_s);
    Report r;
    r.loadFromText(listTemplate());
    r.setDataSet(data.get());
    r.prepare();
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_TRUE(r.pageText(0).contains(u"商品名称"_s));
    EXPECT_TRUE(r.pageText(0).contains(u"库存合计：0"_s));
}

TEST_F(ReportData, StretchingMemoGrowsItsBand) {
    db->exec(u"insert into goods (spmc) values (?)"_s, {QString(u"很长的商品名称"_s).repeated(12)});
    db->exec(u"insert into goods (spmc) values (?)"_s, {u"短"_s});
    data->open(u"select * from goods order by id"_s);
    Report r;
    r.loadFromText(
        u"[band masterdata]\nheight = 7\n[memo D]\nrect = 10 0 40 7\nstretch = yes\ntext = \"[spmc]\"\n"
        u"[memo E]\nrect = 60 0 20 7\ntext = \"[LINE#]\"\n"_s);
    r.setDataSet(data.get());
    r.prepare();
    const auto& items = r.pages()[0].items;
    ASSERT_EQ(items.size(), 4);
    EXPECT_GT(items[0].rect.height(), 14);
    // The second row starts below the grown first one.
    EXPECT_DOUBLE_EQ(items[2].rect.top(), items[0].rect.bottom());
    EXPECT_DOUBLE_EQ(items[2].rect.height(), 7);
}

TEST_F(ReportData, PdfHoldsMemosRowsAndCount) {
    fill(3);
    Report r;
    r.loadFromText(listTemplate());
    r.setMemo(u"Meo_Name", u"制表单位：晴岩通讯"_s);
    r.setMemo(u"Meo_hj", u"    共打印记录数：3"_s);
    r.setDataSet(data.get());
    const QString pdf = dir.filePath(u"list.pdf"_s);
    r.exportPdf(pdf);
    const QString text = pdfText(pdf);
    for (const QString& s : {u"商品资料列表"_s, u"制表单位：晴岩通讯"_s, u"手机1号"_s, u"手机3号"_s,
                             u"1003.50"_s, u"共打印记录数：3"_s, u"第 1 页，共 1 页"_s})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();

    // The printer path paints the same pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"printed.pdf"_s));
    r.print(printer);
    EXPECT_TRUE(pdfText(dir.filePath(u"printed.pdf"_s)).contains(u"手机2号"_s));
}

// On a computer without a print system, and on one whose scheduler is not
// running, whatever this one has; a printer the platform cannot open says
// what to check.
TEST(Report, DirectPrintToAnUnknownPrinterFails) {
    const struct {
        StandInPrintSystem::Kind kind;
        QString error;
        bool known = false; // the look-up knows it, the platform cannot open it
    } cases[] = {
        {StandInPrintSystem::Kind::None, u"找不到打印机“没有这台打印机”！请检查打印机的名称，并确认打印服务在运行。"_s},
        {StandInPrintSystem::Kind::SchedulerStopped,
         u"打印机“没有这台打印机”没有接受打印任务：打印系统里没有这台打印机。请检查打印机的名称，并确认打印服务在运行。"_s},
        {StandInPrintSystem::Kind::None,
         u"无法打开打印机“没有这台打印机”！请确认打印机已连接并已开机，或选择其他打印机后再试。"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        StandInPrintSystem printSystem(c.kind);
        if (c.known)
            SetPrinterLookup([](const QString&) {});
        Report r;
        r.loadFromText(u"[band title]\n[memo A]\nrect = 1 1 10 5\ntext = x\n"_s);
        try {
            r.printDirect(u"没有这台打印机"_s);
            ADD_FAILURE() << "printed";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), c.error);
        }
        SetPrinterLookup({});
    }
}

TEST(ReportPdf, TextReadsBackAsPrinted) {
    // Ideographs that share their glyph with a radical, Latin with digits
    // and the two mixed, in the desktop's font names, in CFF faces a
    // designer may pick, and in a Latin face with Chinese in it.
    const QStringList samples = {u"HW0001"_s,         u"Mate 60 Pro"_s,      u"客户资料列表"_s,
                                 u"户 音 人 日 页"_s, u"第 1 页，共 2 页"_s, u"手机X9 售价1999.00元"_s};
    const QStringList fonts = {u"宋体 9"_s, u"黑体 12 bold"_s, u"\"Noto Sans CJK SC\" 9"_s,
                               u"\"Noto Serif CJK SC\" 9 italic"_s, u"\"DejaVu Serif\" 10"_s};
    QString layout = u"[band title]\nheight = 270\n"_s;
    QStringList expected;
    int n = 0;
    for (const QString& font : fonts)
        for (const QString& text : samples) {
            layout += u"[memo M%1]\nrect = 10 %2 150 6\nfont = %3\ntext = \"%4\"\n"_s.arg(n).arg(n * 7).arg(
                font, text);
            expected << text;
            ++n;
        }
    Report r;
    r.loadFromText(layout);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"fonts.pdf"_s);
    r.exportPdf(pdf);
    // Read in the order drawn: the layout modes judge word gaps by eye and
    // can drop the narrow space of a sans face between two ideographs.
    QStringList lines;
    for (const QString& l : pdfText(pdf, u"-raw"_s).split(u'\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// Read back from the PDF, a bill's company name and remark print whole
// inside their memos, in a smaller font, where the name once wrapped to two
// lines cut through and the remark showed about 44 of its 200 characters; a
// remark no readable size shows prints its start and "…".
TEST(ReportPdf, ABillsLongWordsReadBackWholeInsideTheirMemos) {
    const QString name = u"晴岩通讯器材连锁有限公司"_s.repeated(5);
    const QString remark = u"客户要求七天内上门安装调试并送贴膜一张，发票抬头另行通知，"_s.repeated(7).left(200);
    const struct {
        const char* name;
        QString remark;
        bool whole;
    } cases[] = {{"a remark of 200 characters", remark, true}, {"a remark of 2,000", remark.repeated(10), false}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        r.load(SourceDir() + u"/report/xsckd.rmf"_s);
        r.setMemo(u"Meo_Name"_s, name);
        r.setMemo(u"Meo_Bz"_s, c.remark);
        const QString pdf = dir.filePath(u"bill.pdf"_s);
        r.exportPdf(pdf);
        const QList<PdfWord> words = pdfWords(pdf);
        for (const auto& [memo, text] : {std::pair(u"Meo_Name"_s, name), std::pair(u"Meo_Bz"_s, c.remark)}) {
            SCOPED_TRACE(memo.toStdString());
            const auto item = std::find_if(r.pages()[0].items.begin(), r.pages()[0].items.end(),
                                           [&](const PageItem& i) { return i.style.name == memo; });
            ASSERT_NE(item, r.pages()[0].items.end());
            QString inside;
            for (const PdfWord& w : words)
                if (item->rect.adjusted(-5, -5, 5, 5).contains(w.box.center())) {
                    inside += w.text;
                    EXPECT_TRUE(item->rect.adjusted(-0.3, -0.3, 0.3, 0.3).contains(w.box))
                        << w.text.toStdString() << " " << w.box.top() << " " << w.box.bottom() << " of " << item->rect.top() << " " << item->rect.bottom();
                }
            if (memo == u"Meo_Bz"_s && !c.whole) {
                ASSERT_TRUE(inside.endsWith(u'…')) << inside.toStdString();
                EXPECT_TRUE(text.startsWith(inside.chopped(1))) << inside.toStdString();
                EXPECT_GT(inside.size(), 100);
            } else {
                EXPECT_EQ(inside, text);
            }
        }
    }
}

TEST_F(ReportData, ARowTallerThanAPageGoesOnOverTheNextPages) {
    const QString longName = u"超长商品名称ABC123"_s.repeated(420);
    for (const QString& name : {u"短一"_s, longName, u"短三"_s})
        db->exec(u"insert into goods (spmc, kcsl) values (?, 1)"_s, {name});
    data->open(u"select * from goods order by id"_s);
    Report r;
    r.loadFromText(listTemplate().replace(u"text = \"[spmc]\""_s, u"stretch = yes\ntext = \"[spmc]\""_s));
    r.setDataSet(data.get());
    r.prepare();
    EXPECT_GT(r.pageCount(), 3);

    // A5 with a 10 mm margin and an 8 mm page footer.
    const double footerTop = 210 - 10 - 8;
    // The long row does not fit under the first one, so it starts on page 2.
    QString printed;
    for (int pg = 0; pg < r.pageCount(); ++pg) {
        SCOPED_TRACE(pg);
        const QString text = r.pageText(pg);
        EXPECT_TRUE(text.contains(u"商品名称"_s));
        EXPECT_TRUE(text.contains(u"第 %1 页，共 %2 页"_s.arg(pg + 1).arg(r.pageCount())));
        const PageItem* name = nullptr;
        for (const PageItem& i : r.pages()[pg].items) {
            if (i.style.name == u"Page") {
                EXPECT_DOUBLE_EQ(i.rect.top(), footerTop + 1);
                continue;
            }
            EXPECT_LE(i.rect.bottom(), footerTop + 1e-6) << i.style.name.toStdString();
            if (i.style.name == u"D2" && i.text != u"短一" && i.text != u"短三")
                name = &i;
        }
        if (pg == 0)
            continue;
        ASSERT_NE(name, nullptr);
        printed += name->text;
        // The row's other cells go on beside it, so the frames meet.
        const PageItem* line = nullptr;
        for (const PageItem& i : r.pages()[pg].items)
            if (i.style.name == u"D1" && i.rect.top() == name->rect.top())
                line = &i;
        ASSERT_NE(line, nullptr);
        EXPECT_DOUBLE_EQ(line->rect.bottom(), name->rect.bottom());
        EXPECT_EQ(line->text, pg == 1 ? u"2"_s : QString());
    }
    // Every character once, in order, split only between lines.
    EXPECT_EQ(printed.remove(u'\n'), longName);
    const QString first = r.pageText(0), last = r.pageText(r.pageCount() - 1);
    EXPECT_TRUE(first.contains(u"短一"_s) && !first.contains(u"短三"_s));
    EXPECT_TRUE(last.contains(u"短三"_s) && last.contains(u"库存合计：3"_s));
}

namespace {

// Thirty rows under every kind of band on A4; one band holds Meo_Long, a
// memo that stretches with its text. The rows' own memos say their number.
QString everyBand(BandKind stretched) {
    QString t = u"[page]\nsize = A4\nmargins = 10 10 10 10\n"_s;
    const struct {
        BandKind kind;
        double height;
        QString memos;
    } bands[] = {
        {BandKind::Title, 20, u"[memo T]\nrect = 10 2 150 8\ntext = \"标题\"\n"_s},
        {BandKind::PageHeader, 10, u"[memo PH]\nrect = 10 2 150 6\ntext = \"页眉\"\n"_s},
        {BandKind::ColumnHeader, 8, u"[memo CH]\nrect = 10 0 150 8\nframe = all\ntext = \"商品名称\"\n"_s},
        {BandKind::MasterData, 7,
         u"[memo D1]\nrect = 10 0 20 7\nframe = all\ntext = \"[LINE#]\"\n"
         u"[memo D2]\nrect = 30 0 130 7\nframe = all\ntext = \"[spmc]\"\n"_s},
        {BandKind::Summary, 10, u"[memo S]\nrect = 10 2 150 6\ntext = \"合计：[SUM(kcsl)]\"\n"_s},
        {BandKind::PageFooter, 8, u"[memo PF]\nrect = 10 1 150 6\ntext = \"第 [PAGE#] 页\"\n"_s},
    };
    for (const auto& b : bands) {
        t += u"[band %1]\nheight = %2\n"_s.arg(bandKeyword(b.kind)).arg(b.height) + b.memos;
        if (b.kind == stretched)
            t += u"[memo Meo_Long]\nrect = 10 %1 150 5\nstretch = yes\ntext = \"%2\"\n"_s
                     .arg(b.kind == BandKind::MasterData ? 0 : 1)
                     .arg(b.kind == BandKind::MasterData ? u"[bz]"_s : QString());
    }
    return t;
}

QString numberedLines(int n) {
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << u"第%1行"_s.arg(i);
    return lines.join(u'\n');
}

} // namespace

// A memo that stretches its band past the page: the title, the rows and the
// summary go on over the next pages, every line and row on the paper, and a
// saved report of them opens again; a band every page repeats (page header,
// column header, page footer) grows while it leaves room for a row, and is
// refused beyond, naming the memo, its band and what to shorten.
TEST_F(ReportData, AStretchedBandLandsOnThePaperOrIsRefused) {
    db->execScript(u"alter table goods add column bz text;"_s);
    fill(30);
    const QString source = u"“测试”里的长文字"_s;
    const struct {
        BandKind kind;
        int lines;
        bool prints;
    } cases[] = {
        {BandKind::Title, 100, true},         {BandKind::Title, 200, true},
        {BandKind::Title, 2000, true},        {BandKind::MasterData, 100, true},
        {BandKind::MasterData, 2000, true},   {BandKind::Summary, 100, true},
        {BandKind::Summary, 2000, true},      {BandKind::PageHeader, 30, true},
        {BandKind::PageHeader, 100, false},   {BandKind::PageHeader, 200, false},
        {BandKind::PageHeader, 2000, false},  {BandKind::ColumnHeader, 30, true},
        {BandKind::ColumnHeader, 100, false}, {BandKind::ColumnHeader, 2000, false},
        {BandKind::PageFooter, 5, true},      {BandKind::PageFooter, 100, false},
        {BandKind::PageFooter, 2000, false},
    };
    const double top = 10, bottom = 297 - 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(bandKeyword(c.kind).toStdString() + " " + std::to_string(c.lines));
        const QString text = numberedLines(c.lines);
        const bool inRows = c.kind == BandKind::MasterData;
        const bool repeated = c.kind == BandKind::PageHeader || c.kind == BandKind::PageFooter ||
                              c.kind == BandKind::ColumnHeader;
        db->exec(u"update goods set bz=case when id=15 then ? else '' end"_s, {inRows ? text : QString()});
        data->open(u"select * from goods order by id"_s);
        Report r;
        r.loadFromText(everyBand(c.kind));
        if (!inRows)
            r.setMemo(u"Meo_Long", text, source);
        r.setDataSet(data.get());
        const QString path = dir.filePath(u"long.rmp"_s);
        QFile::remove(path);
        if (!c.prints) {
            try {
                r.savePrepared(path);
                ADD_FAILURE() << "prepared " << r.pageCount() << " pages";
            } catch (const ReportError& e) {
                const QString says = e.text();
                EXPECT_TRUE(says.contains(source + u"（文本框“Meo_Long”）"_s)) << says.toStdString();
                EXPECT_TRUE(says.contains(u"“%1”"_s.arg(bandCaption(c.kind)))) << says.toStdString();
                EXPECT_TRUE(says.contains(u"请把它改短后再试。"_s)) << says.toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(path));
            continue;
        }
        ASSERT_NO_THROW(r.savePrepared(path));
        QList<int> rows;
        QString flowed;
        for (int pg = 0; pg < r.pageCount(); ++pg) {
            double footerTop = bottom;
            for (const PageItem& i : r.pages()[pg].items)
                if (i.style.name == u"PF")
                    footerTop = std::min(footerTop, i.rect.top() - 1);
            QString onPage;
            for (const PageItem& i : r.pages()[pg].items) {
                EXPECT_GE(i.rect.top(), top - 1e-6) << pg << " " << i.style.name.toStdString();
                const bool footer =
                    i.style.name == u"PF" || (c.kind == BandKind::PageFooter && i.style.name == u"Meo_Long");
                EXPECT_LE(i.rect.bottom(), (footer ? bottom : footerTop) + 1e-6)
                    << pg << " " << i.style.name.toStdString();
                if (i.style.name == u"D1" && !i.text.isEmpty())
                    rows << i.text.toInt();
                if (i.style.name == u"Meo_Long" && !i.text.isEmpty()) {
                    onPage += (onPage.isEmpty() ? u""_s : u"\n"_s) + i.text;
                    // Its box holds every line it prints.
                    const double line = QFontMetricsF(MemoQFont(i.style.font)).lineSpacing() / 100;
                    EXPECT_GE(i.rect.height(), (i.text.count(u'\n') + 1) * line) << pg;
                }
            }
            // A band every page repeats holds the whole text on each page.
            if (repeated) {
                EXPECT_EQ(onPage, text) << pg;
            } else if (!onPage.isEmpty()) {
                flowed += (flowed.isEmpty() ? u""_s : u"\n"_s) + onPage;
            }
        }
        if (!repeated) {
            EXPECT_EQ(flowed, text);
        }
        QList<int> all;
        for (int i = 1; i <= 30; ++i)
            all << i;
        EXPECT_EQ(rows, all);
        // Saved, it opens as it was.
        try {
            const Report opened = Report::openPrepared(path);
            ASSERT_EQ(opened.pageCount(), r.pageCount());
            for (int pg = 0; pg < r.pageCount(); ++pg)
                EXPECT_EQ(opened.pageText(pg), r.pageText(pg));
        } catch (const ReportError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(ReportPaint, TextKeepsClearOfItsFrame) {
    // Full blocks ink the whole height of a line and wrap to its right end.
    Memo m;
    m.rect = QRectF(0, 0, 30, 5);
    m.frame = FrameAll;
    m.stretch = true;
    m.valign = VAlign::Top;
    for (const char16_t* family : {u"宋体", u"黑体"}) {
        SCOPED_TRACE(QString::fromUtf16(family).toStdString());
        m.font.family = QString::fromUtf16(family);
        Report r;
        r.layout().addBand(BandKind::Title, 5).memos.append(m);
        r.layout().band(BandKind::Title)->memos[0].text = u"\u2588\u2588\u2588 "_s.repeated(20);
        r.prepare();
        const PageItem& item = r.pages()[0].items[0];
        ASSERT_GT(item.rect.height(), 10); // grown to several lines
        const double ppm = 40;
        QImage img(QSizeF((item.rect.width() + 2) * ppm, (item.rect.height() + 2) * ppm).toSize(),
                   QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(ppm, ppm);
        PaintMemo(p, QRectF(QPointF(1, 1), item.rect.size()), item.style, item.text);
        p.end();
        // Between the frame's inner edge and a quarter millimetre inside it,
        // on all four sides, no ink.
        const QRectF outer(1 + 0.15, 1 + 0.15, item.rect.width() - 0.3, item.rect.height() - 0.3);
        const QRectF inner = outer.adjusted(0.15, 0.15, -0.15, -0.15);
        int inked = 0;
        for (int y = int(outer.top() * ppm); y < int(outer.bottom() * ppm); ++y)
            for (int x = int(outer.left() * ppm); x < int(outer.right() * ppm); ++x)
                if (!inner.contains(QPointF((x + 0.5) / ppm, (y + 0.5) / ppm)) &&
                    qGray(img.pixel(x, y)) < 160)
                    ++inked;
        EXPECT_EQ(inked, 0);
        // And the text is there.
        EXPECT_LT(qGray(img.pixel(QPointF((1 + 3) * ppm, (1 + 2) * ppm).toPoint())), 100);
    }
}

TEST(ReportTemplate, ACutOrForeignFileIsRefused) {
    QTemporaryDir dir;
    const QString source = SourceDir() + u"/report/khxx.rmf"_s;
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = in.readAll().split('\n');
    const QString path = dir.filePath(u"cut.rmf"_s);
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    auto refused = [&](const QString& why) {
        try {
            ReportTemplate::load(path);
            ADD_FAILURE() << "loaded";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().startsWith(u"报表文件格式错误（%1"_s.arg(path))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(why)) << e.text().toStdString();
            // What to do: the designer cannot open such a file either.
            EXPECT_TRUE(e.text().endsWith(
                u"。请换回完好的报表文件（重新安装软件可以恢复软件自带的报表文件）后再试。"_s))
                << e.text().toStdString();
        }
    };
    // Every cut at a line boundary, the empty file included; only the whole file loads.
    const int last = int(lines.lastIndexOf("[end]"));
    ASSERT_GT(last, 0);
    for (int n = 0; n <= last; ++n) {
        SCOPED_TRACE(n);
        QList<QByteArray> head = lines.mid(0, n);
        write(head.join('\n') + (n ? "\n" : ""));
        refused(u"缺少结尾的“[end]”"_s);
    }
    write(lines.mid(0, last + 1).join('\n'));
    EXPECT_NO_THROW(ReportTemplate::load(path));

    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary += char((i * 37 + 11) % 256);
    write(binary);
    refused(u"这不是报表模板文件"_s);
    const QString text = QString::fromUtf8(lines.join('\n'));
    write(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    refused(u"这不是报表模板文件"_s);

    // Pages that cannot print.
    for (const char* page : {"size = 0 0", "size = 58 297\nmargins = 30 5 30 5", "size = A4\nmargins = 5 200 5 100"}) {
        SCOPED_TRACE(page);
        write(QByteArray("[page]\n") + page + "\n[band title]\nheight = 5\n[end]\n");
        refused(u"无法打印"_s);
    }
}

TEST(ReportTemplate, ReSavingKeepsEveryComment) {
    QTemporaryDir dir;
    const QString source = SourceDir() + u"/report/xsckd.rmf"_s;
    auto comments = [](const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList out;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.trimmed().startsWith(';') || l.trimmed().startsWith('#'))
                out << QString::fromUtf8(l.trimmed());
        return out;
    };
    const QStringList before = comments(source);
    ASSERT_GE(before.size(), 2);
    EXPECT_EQ(before.first(), u"; 销售出库单，长度单位为毫米"_s);
    const QString copy = dir.filePath(u"xsckd.rmf"_s);
    ReportTemplate::load(source).save(copy);
    EXPECT_EQ(comments(copy), before);
    // Each stays before the section it belongs to.
    const ReportTemplate t = ReportTemplate::load(copy);
    EXPECT_EQ(t.comments, QStringList{before.first()});
    EXPECT_EQ(t.findMemo(u"Meosellxy")->comments, QStringList{before[1]});
}

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ReportTemplate smallTemplate(const QString& title) {
    return ReportTemplate::parse(u"[report]\ntitle = \"%1\"\n[band title]\nheight = 10\n"_s.arg(title));
}

} // namespace

// A save goes to the file the operator means and leaves it as protected and
// owned as it was: a read-only template is refused, a link is written through
// to the shared file it names, another user's file stays theirs.
TEST(ReportTemplate, SaveRespectsReadOnlyLinksOwnerAndMode) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.rmf"_s);
    smallTemplate(u"old"_s).save(path);
    const QByteArray before = bytesOf(path);

    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    try {
        smallTemplate(u"new"_s).save(path);
        ADD_FAILURE() << "a read-only template was replaced";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.text().contains(u"只读"_s)) << e.text().toStdString();
    }
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"t.rmf"_s});

    // Saved through a link (a relative one, in another folder), the link stays.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"report"_s));
    const QString link = dir.filePath(u"report/t.rmf"_s);
    ASSERT_EQ(::symlink("../t.rmf", QFile::encodeName(link).constData()), 0);
    smallTemplate(u"through the link"_s).save(link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReportTemplate::load(path).title, u"through the link"_s);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 4322), 0);
        smallTemplate(u"by the administrator"_s).save(path);
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

// What no printer can print is a damaged template: refused at once with the
// reason, instead of laying out for minutes.
TEST(ReportTemplate, ValuesBeyondAnyPrinterAreRefused) {
    const QString longText(MaxMemoText + 1, u'字');
    const QString longName(MaxNameText + 1, u'名');
    const struct {
        QString text;
        const char16_t* why;
    } cases[] = {
        {u"[page]\nsize = 2 297\n"_s, u"无法打印"},
        {u"[page]\nsize = 58 88000\n"_s, u"超出范围"},
        {u"[page]\nsize = 210 1e300\n"_s, u"超出范围"},
        {u"[band title]\nheight = 1e300\n"_s, u"超出范围"},
        {u"[band title]\n[memo A]\nfont = \"宋体\" 1e300\n"_s, u"超出范围"},
        {u"[band title]\n[memo A]\nfont = \"宋体\" 0.001\n"_s, u"字号"},
        {u"[band title]\n[memo A]\nrect = 1 1 1e300 5\n"_s, u"超出范围"},
        {u"[band title]\n[memo A]\ntext = \"%1\"\n"_s.arg(longText), u"第3行文本框“A”的文字有 20001 个字符"},
        // What a saved report keeps of the title and of the names.
        {u"[report]\ntitle = \"%1\"\n"_s.arg(longText), u"第2行报表标题有 20001 个字符"},
        {u"[band title]\n[memo %1]\n"_s.arg(longName), u"名称超过"},
        {u"[band title]\n[memo A]\nfont = \"%1\" 9\n"_s.arg(longName), u"字体名称超过"},
        {u"[band title]\n[memo A]\nformat = \"%1\"\n"_s.arg(longName), u"显示格式超过"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        try {
            ReportTemplate::parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf16(c.why))) << e.text().toStdString();
        }
    }
    // Nor is a file larger than any template read whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.rmf"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[band title]\n[memo A]\ntext = \"");
    f.write(QByteArray(MaxTemplateBytes, 'x'));
    f.write("\"\n[end]\n");
    f.close();
    EXPECT_THROW(ReportTemplate::load(path), ReportError);

    // At the limits, a report saved opens again.
    const QString name(MaxNameText, u'名');
    Report r(ReportTemplate::parse(
        u"[report]\ntitle = \"%1\"\n[band title]\n[memo %2]\nrect = 10 10 50 6\nfont = \"%2\" 9\n"
        u"format = \"%2\"\ntext = \"甲\"\n"_s.arg(QString(MaxMemoText, u'题'), name)));
    const QString saved = dir.filePath(u"named.rmp"_s);
    r.savePrepared(saved);
    EXPECT_EQ(Report::openPrepared(saved).pageText(0), u"甲"_s);
}

// A template the operator wrote too large to open, in its text or in its
// file, is no damaged file: the words name the memo that is too long or too
// heavy, the limit and what to shorten, and reinstalling only as the way
// back for the program's own templates. A file past the size a template may
// have is scanned for the memo, never read whole.
TEST(ReportTemplate, ATemplateTooLargeToOpenNamesWhatToShorten) {
    // A 58 mm roll: memo k's text on line 5 + 4k.
    const auto roll = [](int memos, auto text, double pt, const char* rect) {
        QByteArray out = "[page]\nsize = 58 200\nmargins = 2 2 2 2\n[band title]\nheight = 190\n";
        for (int k = 1; k <= memos; ++k)
            out += "[memo M" + QByteArray::number(k) + "]\nrect = " + rect + "\nfont = \"宋体\" " +
                   QByteArray::number(pt) + "\ntext = \"" + text(k).toUtf8() + "\"\n";
        return out + "[end]\n";
    };
    const auto chars = [](qsizetype n) { return [n](int) { return QString(n, u'字'); }; };
    const QString mend = u"后再试；如果这是软件自带的报表文件，也可以重新安装软件把它恢复。"_s;
    const struct {
        const char* name;
        QByteArray file;
        QString said; // %1: the file
    } cases[] = {
        {"twelve memos of 20,000 characters at 20 pt", roll(12, chars(MaxMemoText), 20, "2 0 54 12"),
         u"报表文件“%1”第9行文本框“M1”有 20000 个 20 磅的字，报表里的文字太多或字号太大，无法显示："
         u"所有文本框合起来最多相当于 250000 个小字（20 磅及以上的字，文本框里显示得出的每个相当于 101 个），"
         u"这个报表相当于 278520 个，多出 28520 个，其中这个文本框最多。请用文本编辑器（如记事本）打开这个文件，"
         u"把各文本框的文字改短或把字号改小"_s + mend},
        {"thirteen memos of 20,000 characters at 9 pt", roll(13, chars(MaxMemoText), 9, "2 0 54 12"),
         u"报表文件“%1”第9行文本框“M1”有 20000 个 9 磅的字，报表里的文字太多或字号太大，无法显示；"
         u"其他文本框不变时，这个文本框最多能有 9870 个字。请用文本编辑器（如记事本）打开这个文件，"
         u"把这段文字改短到 9870 个字以内"_s + mend},
        {"twelve memos of 100,000 characters, past 2 MB", roll(12, chars(100000), 9, "2 0 54 12"),
         u"报表文件“%1”第9行文本框“M1”的文字有 100000 个字符，超过了 20000 个，无法打开。"
         u"请用文本编辑器（如记事本）打开这个文件，把这段文字改短到 20000 个字符以内"_s + mend},
        {"a memo's line longer than is kept of a line",
         roll(2, [](int k) { return QString(k == 1 ? 10 : 800000, u'字'); }, 9, "2 0 54 12"),
         u"报表文件“%1”第13行文本框“M2”的文字超过了 20000 个字符，无法打开。"
         u"请用文本编辑器（如记事本）打开这个文件，把这段文字改短到 20000 个字符以内"_s + mend},
        {"past 2 MB, every memo within its limit", roll(40, chars(MaxMemoText), 9, "2 0 54 12"),
         u"报表文件“%1”有 2.3 MB，大于 2 MB，无法打开。请用文本编辑器（如记事本）打开这个文件，"
         u"把文件改小到 2 MB 以内（把文本框的文字改短，或删去不用的文本框）"_s + mend},
        {"past 2 MB and no template", QByteArray("x\n").repeated(3 << 19),
         u"报表文件格式错误（%1）：这不是报表模板文件。请换回完好的报表文件（重新安装软件可以恢复软件自带的报表文件）后再试。"_s},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"roll.rmf"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.file);
        }
        try {
            ReportTemplate::load(path);
            ADD_FAILURE() << "loaded";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), c.said.arg(path)) << e.text().toStdString();
        }
    }
}

// A memo placed beyond the paper or below its band prints where the
// designer shows it, not nowhere.
TEST(Report, AMemoOffItsPagePrintsWhereTheDesignerShowsIt) {
    Report report(ReportTemplate::parse(uR"([page]
size = A5
margins = 10 10 10 10
[band title]
height = 20
[memo Right]
rect = 400 5 30 6
text = "页外右侧"
[memo Below]
rect = 10 90 30 6
text = "栏目之下"
)"_s));
    report.prepare();
    ASSERT_EQ(report.pageCount(), 1);
    const QString text = report.pageText(0);
    EXPECT_TRUE(text.contains(u"页外右侧"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"栏目之下"_s)) << text.toStdString();
    for (const PageItem& item : report.pages()[0].items) {
        EXPECT_LE(item.rect.right(), 148 + 1e-9);
        EXPECT_LE(item.rect.bottom(), 10 + 20 + 1e-9);
    }
}

// A memo that does not wrap prints what fits of its line, in a smaller font
// where the whole fits; where none does, cut after a whole character, never
// half of one at its edge, and ended with "…".
TEST(Report, AnUnwrappedLineIsCutAtACharacterThatFits) {
    const QString name = u"苹果 iPhone 15 Pro Max 1TB 原色钛金属"_s;
    const QString full = name.repeated(4);
    Report report(ReportTemplate::parse(uR"([page]
size = 58 297
margins = 0 0 0 0
[band title]
height = 15
[memo Name]
rect = 4.2 0 30 4.8
wrap = no
text = "%1"
[memo Long]
rect = 4.2 5 30 4.8
wrap = no
text = "%2"
[memo Short]
rect = 4.2 10 30 4.8
wrap = no
text = "耳机"
)"_s.arg(name, full)));
    report.prepare();
    const QList<PageItem>& items = report.pages()[0].items;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].text, name);
    EXPECT_LT(items[0].style.font.size, 9);
    const QString cut = items[1].text;
    ASSERT_TRUE(cut.endsWith(u'…')) << cut.toStdString();
    const QString start = cut.chopped(1);
    EXPECT_GT(start.size(), 10);
    EXPECT_TRUE(full.startsWith(start)) << cut.toStdString();
    // It fits; one more character would not fit but for the last few
    // hundredths of the memo's width, kept free for the fonts' rounding.
    const QFontMetricsF metrics(MemoQFont(items[1].style.font));
    const double room = (30 - 0.4) * 100;
    EXPECT_LE(metrics.horizontalAdvance(cut), room);
    qsizetype next = start.size();
    while (full[next].isSpace())
        ++next;
    EXPECT_GT(metrics.horizontalAdvance(full.left(next + 1) + u'…'), room - 0.04 * 3000);
    EXPECT_EQ(items[2].text, u"耳机"_s);
    EXPECT_EQ(items[2].style.font.size, 9);
}

namespace {

// A saved report as the preview keeps it, with every value chosen by the
// test: one item a page.
struct Prepared {
    QSizeF paper{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    qint32 pages = 1;
    double fontSize = 9;
    QString text = u"第一行"_s;
    QRectF rect{10, 10, 50, 6};

    QByteArray bytes() const {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        s << quint32(0x51595250) << quint32(1) << u"标题"_s << paper << false << margins << pages;
        for (qint32 p = 0; p < pages; ++p) {
            s << qint32(1) << rect << text;
            s << u"Memo1"_s << u"宋体"_s << fontSize << false << false << qint32(0) << qint32(1) << qint32(0)
              << true << false << QString();
        }
        return out;
    }
};

} // namespace

// A saved report is read only as far as a printer can print it: damaged
// sizes, counts and lengths are refused with the damaged-file message.
TEST(Report, ASavedReportBeyondAnyPrinterIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"r.rmp"_s);
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write(Prepared{}.bytes());
    ASSERT_NO_THROW(Report::openPrepared(path));
    EXPECT_EQ(Report::openPrepared(path).pageText(0), u"第一行"_s);

    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::function<void(Prepared&)> damage;
    } cases[] = {
        {"page 2 mm wide", [](Prepared& p) { p.paper = {2, 297}; }},
        {"page 88 m long", [](Prepared& p) { p.paper = {210, 88000}; }},
        {"page NaN", [&](Prepared& p) { p.paper = {nan, 297}; }},
        {"page infinite", [&](Prepared& p) { p.paper = {210, inf}; }},
        {"margins NaN", [&](Prepared& p) { p.margins = {nan, 0, 0, 0}; }},
        {"font NaN", [&](Prepared& p) { p.fontSize = nan; }},
        {"font infinite", [&](Prepared& p) { p.fontSize = inf; }},
        {"font 1e300", [](Prepared& p) { p.fontSize = 1e300; }},
        {"no pages", [](Prepared& p) { p.pages = 0; }},
        {"item far off the paper", [](Prepared& p) { p.rect = {10, 1e300, 50, 6}; }},
        {"item NaN", [&](Prepared& p) { p.rect = {nan, 10, 50, 6}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepared p;
        c.damage(p);
        write(p.bytes());
        try {
            Report::openPrepared(path);
            ADD_FAILURE() << "opened";
        } catch (const ReportError& e) {
            EXPECT_EQ(
                e.text(),
                u"文件“%1”不是保存的报表，或已经损坏。请打开在预览里保存的报表文件，或回到原来的窗口重新打印。"_s
                    .arg(path));
        }
    }
    // A text that claims more bytes than the file holds is not believed.
    QByteArray claim = Prepared{}.bytes();
    claim.replace(8, 4, QByteArray("\x7f\xff\xff\xfe", 4)); // the title's length, after magic and version
    write(claim);
    EXPECT_THROW(Report::openPrepared(path), ReportError);
}

// A saved page holding more text than a page may is refused saying so, as
// preparing it is, where it was once called damaged: 41 memos of 5,000
// characters at 9 pt (light enough to paint), or one memo of 2 million.
TEST(Report, ASavedPageHoldingTooMuchTextSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"r.rmp"_s);
    const struct {
        const char* name;
        int items;
        qsizetype characters;
    } cases[] = {
        {"at the page's limit", 40, 5000},
        {"41 memos of 5,000", 41, 5000},
        {"one memo of 2 million", 1, 2 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QDataStream s(&f);
            s.setVersion(QDataStream::Qt_6_4);
            s << quint32(0x51595250) << quint32(1) << u"标题"_s << QSizeF(210, 297) << false
              << QMarginsF(10, 10, 10, 10) << qint32(1) << qint32(c.items);
            for (int i = 0; i < c.items; ++i)
                s << QRectF(10, 10, 190, 277) << QString(c.characters, u'字') << u"M"_s << u"宋体"_s << 9.0 << false
                  << false << qint32(0) << qint32(1) << qint32(0) << true << false << QString();
        }
        if (c.items * c.characters <= MaxPageText) {
            EXPECT_EQ(Report::openPrepared(path).pages().first().items.size(), c.items);
            continue;
        }
        try {
            Report::openPrepared(path);
            ADD_FAILURE() << "opened";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), u"报表“%1”第 1 页上的文字超过 20 万个，无法显示。"_s.arg(path));
        }
    }
}

// A template crafted to lay out without end: a memo stretching over
// thousands of tiny pages, a memo whose columns multiply, too many memos on
// one tall page. Preparing stops at the report's limits with a plain
// message, and the pages prepared before stay.
TEST_F(ReportData, PreparingStopsAtTheReportsLimits) {
    fill(30);
    Report kept;
    kept.loadFromText(listTemplate());
    kept.setDataSet(data.get());
    kept.prepare();
    const int keptPages = kept.pageCount();

    QString manyMemos = u"[page]\nsize = 210 5000\n[band masterdata]\nheight = 1\n"_s;
    for (int i = 0; i < 200; ++i)
        manyMemos += u"[memo M%1]\nrect = %2 0 1 1\ntext = \"[LINE#]\"\n"_s.arg(i).arg(i);
    const struct {
        const char* name;
        QString layout;
        QString says;
        std::function<void()> before;
    } cases[] = {
        {"a stretching memo on a 10 mm page",
         u"[page]\nsize = 10 10\nmargins = 0 0 0 0\n[band masterdata]\nheight = 5\n[memo M]\nrect = 0 0 10 5\n"
         u"stretch = yes\ntext = \"%1\"\n"_s.arg(u"[spmc]"_s.repeated(2000)),
         u"超过 %1 页"_s.arg(MaxReportPages), {}},
        {"200 memos a row on a 5 m page", manyMemos, u"一页上的文本框超过 %1 个"_s.arg(MaxPageItems), {}},
        {"a long column repeated in a memo",
         u"[band masterdata]\nheight = 5\n[memo M]\nrect = 10 0 100 5\ntext = \"%1\"\n"_s.arg(u"[spmc]"_s.repeated(300)),
         u"文字超过"_s, [&] {
             db->exec(u"update goods set spmc=? where id=30"_s, {QString(100000, u'长')});
             data->open(u"select * from goods order by id"_s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        kept.loadFromText(c.layout);
        try {
            kept.prepare();
            ADD_FAILURE() << "prepared " << kept.pageCount() << " pages";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().startsWith(u"报表太大"_s)) << e.what();
            EXPECT_TRUE(e.text().contains(c.says)) << e.what();
        }
        EXPECT_EQ(kept.pageCount(), keptPages);
    }
}

// A text far longer than its memo holds (a restored or imported file may
// have one) prints its start in the least size and "…", where the page was
// once refused as too heavy: what prints is what shows, however long the
// text. Only the part that can show is laid out.
TEST_F(ReportData, ATextFarTooLongForItsMemoPrintsItsStartAndASign) {
    fill(6);
    const struct {
        const char* name;
        std::function<void(Report&)> before;
        QString memo;
        QChar start;
        int cut; // memos printed with the sign
    } cases[] = {
        {"a company name of a million characters",
         [](Report& r) { r.setMemo(u"Meo_Name", QString(1000000, u'公'), u"“公司信息修改”里的公司名称"_s); },
         u"Meo_Name"_s, u'公', 1},
        {"goods names of 120,000 and 100,000 characters",
         [&](Report&) {
             db->exec(u"update goods set spmc=? where id=3"_s, {QString(120000, u'长')});
             db->exec(u"update goods set spmc=? where id=5"_s, {QString(100000, u'长')});
         },
         u"D2"_s, u'长', 2},
        {"four goods names of 60,000 characters",
         [&](Report&) {
             db->exec(u"update goods set spmc=? where id between 2 and 5"_s, {QString(60000, u'长')});
         },
         u"D2"_s, u'长', 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(u"update goods set spmc='手机' || id || '号'"_s);
        Report report;
        report.loadFromText(listTemplate());
        c.before(report);
        data->open(u"select * from goods order by id"_s);
        report.setDataSet(data.get());
        ASSERT_NO_THROW(report.prepare());
        int cut = 0;
        for (const ReportPage& page : report.pages())
            for (const PageItem& item : page.items) {
                if (item.style.name != c.memo || !item.text.endsWith(u'…'))
                    continue;
                ++cut;
                EXPECT_EQ(item.text.chopped(1), QString(item.text.size() - 1, c.start));
                EXPECT_GT(item.text.size(), 10);
                EXPECT_EQ(item.style.font.size, 3);
            }
        EXPECT_EQ(cut, c.cut);
    }
}

// A saved report is read only as far as preparing one may go.
TEST(Report, ASavedReportPastThePreparersLimitsIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"r.rmp"_s);
    auto write = [&](qint32 pages, qint32 items) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QDataStream s(&f);
        s.setVersion(QDataStream::Qt_6_4);
        s << quint32(0x51595250) << quint32(1) << u"标题"_s << QSizeF(210, 297) << false
          << QMarginsF(10, 10, 10, 10) << pages;
        for (qint32 p = 0; p < pages; ++p) {
            s << items;
            for (qint32 i = 0; i < items; ++i)
                s << QRectF(10, 10, 5, 5) << u"字"_s << u"M"_s << u"宋体"_s << 9.0 << false << false << qint32(0)
                  << qint32(1) << qint32(0) << true << false << QString();
        }
    };
    const struct {
        const char* name;
        qint32 pages, items;
        bool opens;
    } cases[] = {
        {"full pages", 3, qint32(MaxPageItems), true},
        {"one item too many on a page", 1, qint32(MaxPageItems) + 1, false},
        {"one page too many", MaxReportPages + 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.pages, c.items);
        if (c.opens)
            EXPECT_EQ(Report::openPrepared(path).pageCount(), c.pages);
        else
            EXPECT_THROW(Report::openPrepared(path), ReportError);
    }
}

// Painting a page costs most in characters so large that they are filled
// as outlines: a page of 5,000 memos at 200 pt once took 16 s, with the
// window frozen. A template, a prepared page and a saved page are held to
// what paints in about a second; one memo past it is refused.
class ReportPaintLimit : public ReportData {
protected:
    // `memos` page-wide memos in a band as tall as the page, each holding
    // `text` (a column of the row, or written into the template).
    static QString bigMemos(int memos, double pt, const QString& text) {
        QString t = u"[page]\nsize = A4\nmargins = 10 10 10 10\n[band masterdata]\nheight = 277\n"_s;
        for (int i = 0; i < memos; ++i)
            t += u"[memo M%1]\nrect = 10 0 190 277\nfont = 宋体 %2\ntext = \"%3\"\n"_s.arg(i).arg(pt).arg(text);
        return t;
    }
    static QString fortyCharacters() { return u"商品资料打印测试文字"_s.repeated(4); }
};

TEST_F(ReportPaintLimit, APageThatWouldPaintForSecondsIsRefused) {
    // At 200 pt 24 characters of each memo can show.
    const qint64 memo = MemoPaintWork(MemoFont{u"宋体"_s, 200}, {190, 277}, 40);
    ASSERT_EQ(memo, 10 + 40 + 24 * 100);
    const int fits = int(MaxPaintWork / memo);

    // In the template itself: the designer paints it whole.
    EXPECT_NO_THROW(ReportTemplate::parse(bigMemos(fits, 200, fortyCharacters())));
    try {
        ReportTemplate::parse(bigMemos(fits + 1, 200, fortyCharacters()));
        ADD_FAILURE() << "loaded";
    } catch (const ReportError& e) {
        // Too heavy is no damage: the words name the memo and what would do.
        EXPECT_EQ(e.text(), u"报表文件第9行文本框“M0”有 40 个 200 磅的字，报表里的文字太多或字号太大，无法显示："
                            u"所有文本框合起来最多相当于 250000 个小字（20 磅及以上的字，文本框里显示得出的每个相当于 101 个），"
                            u"这个报表相当于 %1 个，多出 %2 个，其中这个文本框最多。请用文本编辑器（如记事本）打开这个文件，"
                            u"把这个文本框的字号改到 20 磅以下，或把各文本框的文字改短、字号改小后再试；"
                            u"如果这是软件自带的报表文件，也可以重新安装软件把它恢复。"_s.arg((fits + 1) * memo)
                                .arg((fits + 1) * memo - MaxPaintWork));
    }

    // Filled from the data: the template is light, its pages are not.
    // Twenty characters show whole at 100 pt; forty would print smaller.
    const QString shown = fortyCharacters().left(20);
    const int filledFits = int(MaxPaintWork / MemoPaintWork(MemoFont{u"宋体"_s, 100}, {190, 277}, shown.size()));
    db->exec(u"insert into goods (spmc) values (?)"_s, {shown});
    data->open(u"select * from goods"_s);
    for (const int memos : {filledFits, filledFits + 1}) {
        SCOPED_TRACE(memos);
        Report r;
        r.loadFromText(bigMemos(memos, 100, u"[spmc]"_s));
        r.setDataSet(data.get());
        try {
            r.prepare();
            EXPECT_EQ(memos, filledFits);
            EXPECT_EQ(r.pageCount(), 1);
            EXPECT_EQ(r.pages()[0].items[0].text, shown);
            EXPECT_EQ(r.pages()[0].items[0].style.font.size, 100);

            // Saved, it opens again.
            const QString path = dir.filePath(u"big.rmp"_s);
            r.savePrepared(path);
            EXPECT_EQ(Report::openPrepared(path).pageCount(), 1);
        } catch (const ReportError& e) {
            EXPECT_EQ(memos, filledFits + 1);
            EXPECT_EQ(e.text(),
                      u"报表太大（一页上的文字太多或字号太大，无法在一秒内显示），无法预览和打印。请减少要打印的数据，或在报表设计中加大纸张和文本框后再试。"_s);
        }
    }
}

TEST_F(ReportPaintLimit, ASavedPageThatWouldPaintForSecondsIsRefused) {
    const QString path = dir.filePath(u"big.rmp"_s);
    const int fits = int(MaxPaintWork / MemoPaintWork(MemoFont{u"宋体"_s, 200}, {190, 277}, 40));
    for (const int items : {fits, fits + 1}) {
        SCOPED_TRACE(items);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QDataStream s(&f);
            s.setVersion(QDataStream::Qt_6_4);
            s << quint32(0x51595250) << quint32(1) << u"标题"_s << QSizeF(210, 297) << false
              << QMarginsF(10, 10, 10, 10) << qint32(1) << qint32(items);
            for (int i = 0; i < items; ++i)
                s << QRectF(10, 10, 190, 277) << fortyCharacters() << u"M"_s << u"宋体"_s << 200.0 << false << false
                  << qint32(0) << qint32(1) << qint32(0) << true << false << QString();
        }
        if (items == fits) {
            EXPECT_EQ(Report::openPrepared(path).pageCount(), 1);
            continue;
        }
        // Called too large to show, as the template is, not damaged.
        try {
            Report::openPrepared(path);
            ADD_FAILURE() << "opened";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), u"报表“%1”第 1 页上的文字太多或字号太大，无法显示。"_s.arg(path));
        }
    }
    // The preview reads a saved report away from its window, which can stop it.
    ReportProgress stopped;
    stopped.stop = true;
    EXPECT_THROW(Report::openPrepared(path, &stopped), ReportStopped);
}

// A template or a saved report that is a folder or is missing says so in
// the operator's words.
TEST(Report, AFolderOrAMissingFileIsSaidInChinese) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"a.rmf"_s), missing = dir.filePath(u"none.rmf"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        std::function<void()> open;
        QString text;
    } cases[] = {
        {"template folder", [&] { ReportTemplate::load(folder); }, u"无法读取报表文件“%1”：这是一个文件夹。"_s.arg(folder)},
        {"template missing", [&] { ReportTemplate::load(missing); }, u"无法读取报表文件“%1”：文件不存在。"_s.arg(missing)},
        {"saved report folder", [&] { Report::openPrepared(folder); }, u"无法读取报表“%1”：这是一个文件夹。"_s.arg(folder)},
        {"saved report missing", [&] { Report::openPrepared(missing); }, u"无法读取报表“%1”：文件不存在。"_s.arg(missing)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.open();
            ADD_FAILURE() << "opened";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), c.text) << e.what();
        }
    }
}

// A save killed by the file-size signal leaves its temporary file beside the
// template; the next save of it removes that, and so does the start for a
// whole folder, while a save under way keeps its own.
TEST(ReportTemplate, WhatAKilledSaveLeftIsRemovedByTheNextSaveOrStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.rmf"_s);
    smallTemplate(u"old"_s).save(path);
    const QByteArray before = bytesOf(path);
    auto killedSave = [&](const QString& target) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{64, 64};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                smallTemplate(u"a title longer than the sixty-four bytes the file may have"_s).save(target);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    };
    auto others = [&] {
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(u"t.rmf"_s);
        files.removeAll(u"u.rmf"_s);
        return files;
    };
    killedSave(path);
    EXPECT_EQ(bytesOf(path), before);
    ASSERT_EQ(others().size(), 1);

    {
        // Another save of the same file, under way meanwhile.
        WholeFile underWay(path, u"报表文件"_s);
        smallTemplate(u"new"_s).save(path);
        EXPECT_EQ(ReportTemplate::load(path).title, u"new"_s);
        ASSERT_EQ(others().size(), 1);
        RemoveUnfinishedWrites(dir.path());
        EXPECT_EQ(others().size(), 1);
    }
    EXPECT_EQ(others(), QStringList());

    killedSave(dir.filePath(u"u.rmf"_s));
    ASSERT_EQ(others().size(), 1);
    RemoveUnfinishedWrites(dir.path());
    EXPECT_EQ(others(), QStringList());
}

// Rows that alone come to more memos or pages than a report may hold are
// refused before the first is laid out, not after seconds of laying out.
TEST_F(ReportData, RowsPastTheLimitsAreRefusedBeforeAnyIsLaidOut) {
    fill(1);
    QString twentyMemos = u"[band masterdata]\nheight = 5\n"_s;
    for (int i = 0; i < 20; ++i)
        twentyMemos += u"[memo M%1]\nrect = %2 0 9 5\ntext = \"[spmc]\"\n"_s.arg(i).arg(10 + i * 9);
    const struct {
        const char* name;
        QString layout;
        int rows;
        QString says;
    } cases[] = {
        {"26,000 rows of 20 memos", twentyMemos, 26000, u"文本框超过 50 万个"_s},
        {"a row a page, 10,001 rows", u"[band masterdata]\nheight = 200\n[memo M]\nrect = 10 0 50 5\ntext = x\n"_s,
         MaxReportPages + 1, u"超过 %1 页"_s.arg(MaxReportPages)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(u"delete from goods"_s);
        db->exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                 u"insert into goods (spmc) select '手机' || i from n"_s,
                 {c.rows});
        data->open(u"select * from goods order by id"_s);
        Report report;
        report.loadFromText(c.layout);
        report.setDataSet(data.get());
        ReportProgress progress;
        progress.permille = 1;
        try {
            report.prepare(&progress);
            ADD_FAILURE() << "prepared";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains(c.says)) << e.what();
        }
        // Not one row was reached.
        EXPECT_EQ(progress.permille, 1);
    }
}

// A PDF to a folder that does not exist is refused before any page is laid
// out, whether exported or printed to a file.
TEST_F(ReportData, APdfToAMissingFolderIsRefusedBeforeAnyPageIsLaidOut) {
    fill(40);
    const QString missing = dir.filePath(u"none/x.pdf"_s);
    const struct {
        const char* name;
        std::function<void(Report&)> write;
    } cases[] = {
        {"export", [&](Report& r) { r.exportPdf(missing); }},
        {"print to a file",
         [&](Report& r) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(missing);
             r.print(printer);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        r.loadFromText(listTemplate());
        r.setDataSet(data.get());
        try {
            c.write(r);
            ADD_FAILURE() << "written";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), u"无法保存PDF文件“%1”：文件夹不存在。"_s.arg(missing));
        }
        EXPECT_FALSE(r.isPrepared());
    }
}
