// Printed figures: a number never loses a digit to its memo's edge, and the
// bands every page repeats leave room for the rest of a bill.
#include "kit/db/dataset.h"
#include "kit/grid/displayformat.h"
#include "kit/grid/sumtext.h"
#include "kit/report/report.h"
#include "support/logic/support.h"

#include <QDir>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Whether the item's text shows whole in its memo, in the font it prints
// in: within the memo's width, less the padding on each side, and height,
// to the unit the bounding box is rounded up to.
bool showsWhole(const PageItem& item) {
    const QFontMetricsF metrics(MemoQFont(item.style.font));
    constexpr double Units = 100, Padding = 0.4;
    const QRectF text =
        metrics.boundingRect(QRectF(0, 0, (item.rect.width() - 2 * Padding) * Units, 1e7),
                             item.style.wrap ? int(Qt::TextWordWrap) : 0, item.text);
    return text.width() <= (item.rect.width() - Padding) * Units &&
           text.height() <= std::ceil(item.rect.height() * Units) + 1;
}

// The [names] of a memo's text, a SUM's column as itself.
QStringList fieldsOf(const QString& text, bool* sum = nullptr) {
    static const QRegularExpression field(uR"(\[\s*(SUM\()?\s*([A-Za-z_][A-Za-z_0-9]*)\s*\)?\s*\])"_s);
    QStringList out;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(2);
        if (name.compare(u"DATE"_s, Qt::CaseInsensitive) == 0 || name.compare(u"TIME"_s, Qt::CaseInsensitive) == 0 ||
            name.compare(u"COUNT"_s, Qt::CaseInsensitive) == 0 || name.compare(u"TOTALPAGES"_s, Qt::CaseInsensitive) == 0)
            continue;
        if (sum && !m.captured(1).isEmpty())
            *sum = true;
        out << name;
    }
    return out;
}

} // namespace

// Every shipped template prints its figures whole, however long: a row of
// -549755813887.9999 (the most a row keeps exactly), rows and totals up to
// 922337203685477.58 (about the most the program sums), and the same figure
// in each memo the program fills. A memo too narrow prints it in a smaller
// font; so are the words a sum past the program's limit prints, which were
// once cut to "超出计算范" in 30 of the summing memos.
TEST(ReportFigures, EveryShippedTemplatePrintsItsFiguresWhole) {
    QTemporaryDir dir;
    Db db(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
    const QString filled = u"922337203685477.58"_s;
    // Three rows summing to 922337203685477.58 in money, 922337203685477 in
    // quantities; the two large amounts as text, read exactly as money. The
    // last row negated, they sum past the limit.
    const QVariantList money = {-549755813887.9999, u"461168601842738.79"_s, u"461718357656626.7899"_s,
                                549755813887.9999};
    const QVariantList quantity = {qint64(-549755813888), qint64(461168601842739), qint64(461718357656626),
                                   qint64(549755813888)};
    int pastTheLimit = 0;
    QDir reports(SourceDir() + u"/report"_s);
    const QStringList files = reports.entryList({u"*.rmf"_s}, QDir::Files);
    int figureMemos = 0, table = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        Report report;
        report.load(reports.filePath(file));
        // The columns that hold figures: amounts, which a display format
        // reads, and quantities, which a SUM without one reads.
        QHash<QString, const QVariantList*> kinds;
        for (const Band& b : report.layout().bands)
            for (const Memo& m : b.memos) {
                bool sum = false;
                for (const QString& f : fieldsOf(m.text, &sum)) {
                    const QVariantList*& kind = kinds[f.toLower()];
                    if (!m.format.isEmpty())
                        kind = &money;
                    else if (sum && !kind)
                        kind = &quantity;
                }
            }
        kinds.remove(u"line#"_s);
        kinds.remove(u"page#"_s);
        const QStringList columns = kinds.keys();
        // A table of its own: the connection keeps each statement it read.
        const QString name = u"r%1"_s.arg(++table);
        db.exec(u"create table %1 (rid_ integer primary key%2)"_s.arg(
            name, columns.isEmpty() ? QString() : u", "_s + columns.join(u", "_s)));
        for (int row = 0; row < 4; ++row) {
            QVariantList values;
            for (const QString& c : columns)
                values << (kinds[c] ? kinds[c]->at(row) : QVariant(u"甲"_s));
            db.exec(columns.isEmpty() ? u"insert into %1 default values"_s.arg(name)
                                      : u"insert into %1 (%2) values (%3)"_s.arg(name, columns.join(u", "_s),
                                                                               QStringList(values.size(), u"?"_s)
                                                                                   .join(u", "_s)),
                    values);
        }
        // The first three rows, then all four.
        for (const int rows : {3, 4}) {
            SCOPED_TRACE(rows);
            DataSet data(db);
            data.open(u"select * from %1 where rid_ <= ? order by rid_"_s.arg(name), {rows});
            report.setDataSet(&data);
            // What each figure memo must show whole somewhere on its line.
            QHash<QString, QStringList> wanted;
            for (const Band& b : report.layout().bands)
                for (const Memo& m : b.memos) {
                    if (m.text.isEmpty() && m.name.startsWith(u"Meo_"_s, Qt::CaseInsensitive)) {
                        report.setMemo(m.name, filled);
                        wanted[m.name] << filled;
                        continue;
                    }
                    bool sum = false;
                    for (const QString& f : fieldsOf(m.text, &sum)) {
                        const QVariantList* kind = kinds.value(f.toLower());
                        if (!kind)
                            continue;
                        if (sum) {
                            wanted[m.name] << SumText(&data, f, m.format);
                            pastTheLimit += wanted[m.name].last() == u"超出计算范围"_s;
                            continue;
                        }
                        for (const QVariant& v : kind->mid(0, rows))
                            wanted[m.name] << (m.format.isEmpty() ? PlainText(v) : DisplayFormat(m.format).apply(v));
                    }
                }
            ASSERT_NO_THROW(report.prepare());
            for (const ReportPage& page : report.pages())
                for (const PageItem& item : page.items) {
                    const QStringList figuresWanted = wanted.value(item.style.name);
                    if (figuresWanted.isEmpty() || item.text.isEmpty())
                        continue;
                    SCOPED_TRACE(item.style.name.toStdString());
                    EXPECT_TRUE(std::any_of(figuresWanted.begin(), figuresWanted.end(),
                                            [&](const QString& f) { return item.text.contains(f); }))
                        << item.text.toStdString() << " of " << figuresWanted.join(u' ').toStdString();
                    EXPECT_TRUE(showsWhole(item)) << item.text.toStdString() << " at " << item.style.font.size;
                    ++figureMemos;
                }
        }
    }
    EXPECT_GT(figureMemos, 0);
    EXPECT_GT(pastTheLimit, 0);
}

// A bill whose template has a column footer prints however its rows fall:
// where they fill the first page the summary goes on to the second, and the
// footer prints once under the rows, never taken for a band every page
// repeats that grew.
TEST(ReportFigures, ABillWithAColumnFooterPutsItsSummaryOnTheNextPage) {
    QTemporaryDir dir;
    Db db(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
    for (const char* name : {"xsckd", "cgrkd", "xsthd", "khjbd", "kcdbd"}) {
        SCOPED_TRACE(name);
        Report report;
        report.load(SourceDir() + u"/report/%1.rmf"_s.arg(QLatin1String(name)));
        Band& footer = report.layout().addBand(BandKind::ColumnFooter, 8);
        Memo m;
        m.name = u"MemoFooter"_s;
        m.rect = QRectF(10, 0, 100, 8);
        m.text = u"本页小计"_s;
        footer.memos << m;
        QStringList columns;
        for (const Memo& d : report.layout().band(BandKind::MasterData)->memos)
            for (const QString& f : fieldsOf(d.text))
                if (f != u"LINE#"_s && !columns.contains(f))
                    columns << f;
        // A table of its own: the connection keeps each statement it read.
        const QString table = QString::fromLatin1(name);
        db.exec(u"create table %1 (rid_ integer primary key, %2)"_s.arg(table, columns.join(u", "_s)));
        bool summaryMoved = false;
        for (int rows = 1; rows <= 40; ++rows) {
            SCOPED_TRACE(rows);
            db.exec(u"insert into %1 (%2) values (%3)"_s.arg(table, columns.join(u", "_s),
                                                              QStringList(columns.size(), u"'1'"_s).join(u", "_s)));
            DataSet data(db);
            data.open(u"select * from %1 order by rid_"_s.arg(table));
            report.setDataSet(&data);
            ASSERT_NO_THROW(report.prepare());
            int lastWithSummary = -1;
            for (int pg = 0; pg < report.pageCount(); ++pg) {
                int footers = 0, rowsHere = 0;
                for (const PageItem& i : report.pages()[pg].items) {
                    footers += i.style.name == u"MemoFooter"_s;
                    rowsHere += i.style.name == report.layout().band(BandKind::MasterData)->memos[0].name;
                    if (report.layout().band(BandKind::Summary)->memos[0].name == i.style.name)
                        lastWithSummary = pg;
                }
                EXPECT_EQ(footers, rowsHere > 0 ? 1 : 0) << "page " << pg + 1;
            }
            const bool rowsOnLastPage = std::any_of(
                report.pages().last().items.begin(), report.pages().last().items.end(), [&](const PageItem& i) {
                    return i.style.name == report.layout().band(BandKind::MasterData)->memos[0].name;
                });
            summaryMoved = summaryMoved || (lastWithSummary == report.pageCount() - 1 && !rowsOnLastPage);
        }
        EXPECT_TRUE(summaryMoved);
    }
}

// An operator's own template: a figure that would not show whole in its memo
// prints in a smaller font, a caption and figure wrapped below the memo's
// foot included; one that no readable size shows is refused, naming the memo.
TEST(ReportFigures, AFigureShrinksToItsMemoOrIsRefusedNamingIt) {
    const QString figure = u"-549755813887.9999"_s;
    const struct {
        const char* name;
        QString memo; // rect, wrap and text of memo M
        bool prints;
    } cases[] = {
        {"cut at the side", u"rect = 10 0 20 6\nwrap = no\ntext = \"%1\""_s.arg(figure), true},
        {"run past the side", u"rect = 10 0 20 6\nwrap = yes\ntext = \"%1\""_s.arg(figure), true},
        {"wrapped below the foot", u"rect = 10 0 40 5\nwrap = yes\ntext = \"应收金额合计：%1\""_s.arg(figure), true},
        {"too narrow for any size", u"rect = 10 0 5 6\nwrap = no\ntext = \"%1\""_s.arg(figure), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report report(ReportTemplate::parse(u"[page]\nsize = A5\n[band title]\nheight = 20\n[memo M]\n"_s + c.memo));
        if (!c.prints) {
            try {
                report.prepare();
                ADD_FAILURE() << "printed";
            } catch (const ReportError& e) {
                EXPECT_EQ(e.text(), u"无法打印：文本框“M”太小，放不下“-549755813887.9999”里的数字，字缩小到 3 磅也放不全。"
                                    u"请在报表设计中把这个文本框加宽或加高后再试。"_s);
            }
            continue;
        }
        ASSERT_NO_THROW(report.prepare());
        const PageItem& item = report.pages()[0].items[0];
        EXPECT_LT(item.style.font.size, 9);
        EXPECT_GE(item.style.font.size, 3);
        EXPECT_TRUE(item.text.contains(figure)) << item.text.toStdString();
        EXPECT_TRUE(showsWhole(item));
    }
}

// Words shrink to their memo as figures do, where they were once cut at its
// edge or wrapped below its foot without a sign; words that no readable size
// shows whole print their start at the least size and end in "…".
TEST(ReportFigures, WordsShrinkToTheirMemoOrEndInASign) {
    const QString remark = u"客户要求七天内上门安装调试并送贴膜一张，发票抬头另行通知，"_s.repeated(7).left(200);
    const QString endless = remark.repeated(10);
    const struct {
        const char* name;
        QString memo; // rect, font, wrap and text of memo M
        QString text;
        bool whole;
    } cases[] = {
        {"cut at the side", u"rect = 10 0 18 6\nwrap = no"_s, u"超出计算范围"_s, true},
        {"wrapped below the foot", u"rect = 10 0 18 6\nwrap = yes"_s, u"超出计算范围"_s, true},
        {"a company name of 60 characters in an 8 mm memo at 14 pt", u"rect = 10 0 190 8\nfont = 黑体 14 bold"_s,
         u"晴岩通讯器材连锁有限公司"_s.repeated(5), true},
        {"a remark of 200 characters", u"rect = 91 0 55 6"_s, remark, true},
        {"a remark no size shows whole", u"rect = 91 0 55 6"_s, endless, false},
        {"one line no size shows whole", u"rect = 91 0 55 6\nwrap = no"_s, endless, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report report(ReportTemplate::parse(u"[page]\nsize = A4\n[band title]\nheight = 20\n[memo M]\n"_s + c.memo));
        report.setMemo(u"M"_s, c.text);
        ASSERT_NO_THROW(report.prepare());
        const PageItem& item = report.pages()[0].items[0];
        EXPECT_TRUE(showsWhole(item)) << item.text.toStdString() << " at " << item.style.font.size;
        EXPECT_GE(item.style.font.size, 3);
        if (c.whole) {
            EXPECT_EQ(item.text, c.text);
            continue;
        }
        EXPECT_EQ(item.style.font.size, 3);
        ASSERT_TRUE(item.text.endsWith(u'…')) << item.text.toStdString();
        EXPECT_TRUE(c.text.startsWith(item.text.chopped(1)));
        EXPECT_GT(item.text.size(), 40);
        // What the ticket's settings keep of a text is what prints of it.
        EXPECT_EQ(CutToMemoWidth(item.style, c.text), item.text.chopped(1));
    }
}
