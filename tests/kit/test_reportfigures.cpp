// Printed figures: a number never loses a digit to its memo's edge, and the
// bands every page repeats leave room for the rest of a bill.
#include "kit/db/dataset.h"
#include "kit/grid/displayformat.h"
#include "kit/grid/sumtext.h"
#include "kit/report/report.h"
#include "support/logic/support.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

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

// A shipped template filled with the widest figures the program keeps: a
// row of -549755813887.9999 (the most a row keeps exactly), rows and totals
// up to 922337203685477.58 (about the most the program sums), and the same
// figure in each memo the program fills. With a fourth row, the last row
// negated, the sums go past the limit and print words instead.
struct WideFigures {
    Report report;
    std::unique_ptr<DataSet> data;
    QHash<QString, QStringList> wanted; // memo name -> the figures it may print
    int pastTheLimit = 0;               // sums that print the words of one past the limit
};

WideFigures fillWithWideFigures(Db& db, const QString& path, int rows = 3) {
    static int tables = 0;
    const QString filled = u"922337203685477.58"_s;
    // Three rows summing to 922337203685477.58 in money, 922337203685477 in
    // quantities; the two large amounts as text, read exactly as money.
    static const QVariantList money = {-549755813887.9999, u"461168601842738.79"_s,
                                       u"461718357656626.7899"_s, 549755813887.9999};
    static const QVariantList quantity = {qint64(-549755813888), qint64(461168601842739),
                                          qint64(461718357656626), qint64(549755813888)};
    WideFigures out;
    Report& report = out.report;
    report.load(path);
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
    const QString name = u"r%1"_s.arg(++tables);
    db.exec(u"create table %1 (rid_ integer primary key%2)"_s.arg(
        name, columns.isEmpty() ? QString() : u", "_s + columns.join(u", "_s)));
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        for (const QString& c : columns)
            values << (kinds[c] ? kinds[c]->at(row) : QVariant(u"甲"_s));
        db.exec(columns.isEmpty()
                    ? u"insert into %1 default values"_s.arg(name)
                    : u"insert into %1 (%2) values (%3)"_s.arg(
                          name, columns.join(u", "_s), QStringList(values.size(), u"?"_s).join(u", "_s)),
                values);
    }
    out.data = std::make_unique<DataSet>(db);
    out.data->open(u"select * from %1 order by rid_"_s.arg(name));
    report.setDataSet(out.data.get());
    // What each figure memo must show whole somewhere on its line.
    for (const Band& b : report.layout().bands)
        for (const Memo& m : b.memos) {
            if (m.text.isEmpty() && m.name.startsWith(u"Meo_"_s, Qt::CaseInsensitive)) {
                report.setMemo(m.name, filled);
                out.wanted[m.name] << filled;
                continue;
            }
            bool sum = false;
            for (const QString& f : fieldsOf(m.text, &sum)) {
                const QVariantList* kind = kinds.value(f.toLower());
                if (!kind)
                    continue;
                if (sum) {
                    out.wanted[m.name] << SumText(out.data.get(), f, m.format);
                    out.pastTheLimit += out.wanted[m.name].last() == u"超出计算范围"_s;
                    continue;
                }
                for (const QVariant& v : kind->mid(0, rows))
                    out.wanted[m.name]
                        << (m.format.isEmpty() ? PlainText(v) : DisplayFormat(m.format).apply(v));
            }
        }
    return out;
}

QStringList shippedTemplates() {
    return QDir(SourceDir() + u"/report"_s).entryList({u"*.rmf"_s}, QDir::Files);
}

// A word of a PDF's text layer and its box, mm from the page's corner.
struct PdfWord {
    QString text;
    QRectF box;
};
struct PdfPage {
    QSizeF size; // mm
    QList<PdfWord> words;
};

// The words of each page as a reader finds them, with their boxes.
QList<PdfPage> pdfWords(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    constexpr double MmPerPt = 25.4 / 72;
    QList<PdfPage> pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const auto at = [&](const char* name) {
            return a.value(QLatin1StringView(name)).toDouble() * MmPerPt;
        };
        if (xml.name() == u"page") {
            pages.append(PdfPage{QSizeF(at("width"), at("height")), {}});
        } else if (xml.name() == u"word" && !pages.isEmpty()) {
            const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            pages.last().words.append({xml.readElementText(), box});
        }
    }
    return pages;
}

// A word of the PDF as the memo that printed it. The reader joins the
// figures of neighbouring memos that almost touch into one word: such a word
// is split into its memos' texts, each as wide as in its memo's font, the
// room left (or missing, where they overlap) shared between them.
struct Piece {
    qsizetype item; // of the page; -1 for a word of no memo
    QString text;
    QRectF box;
};

QList<Piece> piecesOf(const QList<PdfWord>& words, const QList<PageItem>& items) {
    QList<Piece> out;
    for (const PdfWord& w : words) {
        QList<qsizetype> across; // the memos the word passes, left to right
        const double y = w.box.center().y();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QRectF& r = items[i].rect;
            if (!items[i].text.isEmpty() && y >= r.top() && y <= r.bottom() && r.right() > w.box.left() &&
                r.left() < w.box.right())
                across << i;
        }
        std::stable_sort(across.begin(), across.end(), [&](qsizetype a, qsizetype b) {
            return items[a].rect.left() < items[b].rect.left();
        });
        // Each part is of the memo under its first character, found from
        // the word's left edge on, part by part.
        QString rest = w.text;
        QList<Piece> parts;
        double x = w.box.left();
        while (!rest.isEmpty() && !across.isEmpty()) {
            qsizetype under = across.first();
            double nearest = 1e9;
            for (qsizetype i : across) {
                const double first =
                    QFontMetricsF(MemoQFont(items[i].style.font)).horizontalAdvance(rest.left(1)) / 100;
                const QRectF& r = items[i].rect;
                const double at = x + first / 2;
                const double away = at < r.left() ? r.left() - at : at > r.right() ? at - r.right() : 0;
                if (away < nearest && items[i].text.contains(rest.left(1))) {
                    nearest = away;
                    under = i;
                }
            }
            qsizetype n = rest.size();
            while (n > 0 && !items[under].text.contains(rest.left(n)))
                --n;
            if (n == 0)
                break;
            parts.append({under, rest.left(n), {}});
            x += QFontMetricsF(MemoQFont(items[under].style.font)).horizontalAdvance(rest.left(n)) / 100;
            rest = rest.mid(n);
        }
        if (!rest.isEmpty() || parts.isEmpty()) {
            out.append({-1, w.text, w.box});
            continue;
        }
        QList<double> widths;
        double sum = 0;
        for (const Piece& p : parts)
            sum += widths.emplace_back(
                QFontMetricsF(MemoQFont(items[p.item].style.font)).horizontalAdvance(p.text) / 100);
        const double gap = parts.size() > 1 ? (w.box.width() - sum) / double(parts.size() - 1) : 0;
        x = w.box.left();
        for (qsizetype k = 0; k < parts.size(); ++k) {
            parts[k].box =
                QRectF(x, w.box.top(), parts.size() == 1 ? w.box.width() : widths[k], w.box.height());
            x += widths[k] + gap;
        }
        out += parts;
    }
    return out;
}

QString paperName(const PageSetup& page) {
    for (const PaperName& n : paperNames())
        if (n.size == page.size)
            return QString::fromUtf16(n.name) + (page.landscape ? u" 横向"_s : u" 纵向"_s);
    return u"%1×%2"_s.arg(page.size.width()).arg(page.size.height());
}

// Printing to `pdf` is refused in those words, and no file is left.
void ExpectPdfRefused(Report& report, const QString& pdf, const QString& refusal) {
    try {
        report.exportPdf(pdf);
        ADD_FAILURE() << "printed";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), refusal);
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace

// Every shipped template prints its figures whole, however long. A memo too
// narrow prints it in a smaller font.
TEST(ReportFigures, EveryShippedTemplatePrintsItsFiguresWhole) {
    QTemporaryDir dir;
    Db db(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
    int figureMemos = 0, pastTheLimit = 0;
    for (const QString& file : shippedTemplates()) {
        SCOPED_TRACE(file.toStdString());
        // Three rows, then four whose sums go past the limit.
        for (const int rows : {3, 4}) {
            SCOPED_TRACE(rows);
            WideFigures filled = fillWithWideFigures(db, SourceDir() + u"/report/"_s + file, rows);
            Report& report = filled.report;
            pastTheLimit += filled.pastTheLimit;
            ASSERT_NO_THROW(report.prepare());
            for (const ReportPage& page : report.pages())
                for (const PageItem& item : page.items) {
                    const QStringList figuresWanted = filled.wanted.value(item.style.name);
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

// Every shipped template, filled with the widest figures, on every paper the
// page setting offers, printed to PDF and read back: each figure prints
// whole, clear of every other memo's words and on the paper, or the paper is
// refused before anything is written, naming the memo and the paper. The
// templates of a paper go into one PDF, its fonts embedded once.
TEST(ReportFigures, EveryShippedTemplatePrintsWholeOnEveryPaperOffered) {
    QTemporaryDir dir;
    Db db(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
    std::vector<WideFigures> templates;
    for (const QString& file : shippedTemplates())
        templates.push_back(fillWithWideFigures(db, SourceDir() + u"/report/"_s + file));
    QList<PageSetup> papers;
    for (const PaperName& n : paperNames())
        for (bool landscape : {false, true}) {
            PageSetup p;
            p.size = n.size;
            p.landscape = landscape;
            papers << p;
        }
    constexpr double Tolerance = 0.3; // mm a glyph's box may reach past without showing
    QStringList tally;
    for (const PageSetup& paper : papers) {
        const QString named = paperName(paper);
        SCOPED_TRACE(named.toStdString());
        int printed = 0, cut = 0, overlapping = 0, offPaper = 0, refused = 0;
        const QString pdf = dir.filePath(named + u".pdf"_s);
        QList<Report> reports;
        {
            QPdfWriter writer(pdf);
            writer.setResolution(600);
            writer.setPageSize(QPageSize(paper.size, QPageSize::Millimeter));
            writer.setPageOrientation(paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            QPainter painter(&writer);
            for (const WideFigures& filled : templates) {
                SCOPED_TRACE(filled.report.fileName().toStdString());
                Report report = filled.report;
                // The page setting starts from the template's margins.
                PageSetup chosen = paper;
                chosen.margins = filled.report.layout().page.margins;
                report.setPrintPage(chosen);
                const QString alone = dir.filePath(u"alone.pdf"_s),
                              refusedPdf = dir.filePath(u"refused.pdf"_s);
                try {
                    report.prepare();
                } catch (const ReportError& e) {
                    EXPECT_NE(chosen, filled.report.layout().page) << e.text().toStdString();
                    EXPECT_TRUE(e.text().contains(named) && e.text().contains(u"文本框“"_s))
                        << e.text().toStdString();
                    EXPECT_THROW(report.exportPdf(refusedPdf), ReportError);
                    EXPECT_FALSE(QFile::exists(refusedPdf));
                    ++refused;
                    continue;
                }
                // The report's own PDF is of the paper chosen.
                if (reports.isEmpty()) {
                    report.exportPdf(alone);
                    const QList<PdfPage> own = pdfWords(alone);
                    ASSERT_FALSE(own.isEmpty());
                    EXPECT_NEAR(own[0].size.width(), paper.paper().width(), 0.5);
                    EXPECT_NEAR(own[0].size.height(), paper.paper().height(), 0.5);
                }
                for (int pg = 0; pg < report.pageCount(); ++pg) {
                    if (!reports.isEmpty() || pg > 0)
                        writer.newPage();
                    report.paintPage(painter, pg, writer.logicalDpiX() / 25.4);
                }
                reports.append(std::move(report));
            }
        }
        const QList<PdfPage> read = pdfWords(pdf);
        const QRectF sheet(QPointF(0, 0), paper.paper());
        qsizetype at = 0; // page of the PDF
        for (const Report& report : reports) {
            SCOPED_TRACE(report.fileName().toStdString());
            const QHash<QString, QStringList>& wanted =
                std::find_if(templates.begin(), templates.end(), [&](const WideFigures& f) {
                    return f.report.fileName() == report.fileName();
                })->wanted;
            for (int pg = 0; pg < report.pageCount(); ++pg, ++at) {
                ASSERT_LT(at, read.size());
                const QList<PageItem>& items = report.pages()[pg].items;
                const QList<Piece> pieces = piecesOf(read[at].words, items);
                for (qsizetype i = 0; i < items.size(); ++i) {
                    const PageItem& item = items[i];
                    const QStringList figures = wanted.value(item.style.name);
                    if (figures.isEmpty() || item.text.isEmpty())
                        continue;
                    SCOPED_TRACE(item.style.name.toStdString());
                    ++printed;
                    const QRectF& rect = item.rect;
                    QString shown;
                    bool off = !sheet.contains(rect), isCut = false, overlaps = false;
                    for (const Piece& mine : pieces) {
                        if (mine.item != i)
                            continue;
                        shown += mine.text;
                        isCut = isCut || mine.box.left() < rect.left() - Tolerance ||
                                mine.box.right() > rect.right() + Tolerance;
                        off =
                            off ||
                            !sheet.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(mine.box);
                        for (const Piece& other : pieces) {
                            const QRectF both = mine.box & other.box;
                            overlaps = overlaps || (other.item != i && both.width() > Tolerance &&
                                                    both.height() > 0.4 * std::min(mine.box.height(),
                                                                                   other.box.height()));
                        }
                    }
                    isCut = isCut || !std::any_of(figures.begin(), figures.end(), [&](const QString& f) {
                                return shown.contains(QString(f).remove(u' '));
                            });
                    cut += isCut;
                    overlapping += overlaps;
                    offPaper += off;
                    EXPECT_FALSE(isCut || overlaps || off)
                        << item.text.toStdString() << (isCut ? " cut" : "")
                        << (overlaps ? " overlapping" : "") << (off ? " off the paper" : "")
                        << "; read back as " << shown.toStdString();
                }
            }
        }
        EXPECT_EQ(at, read.size());
        tally << u"%1: %2 figures printed, %3 cut, %4 overlapping, %5 off the paper; %6 templates refused"_s
                     .arg(named)
                     .arg(printed)
                     .arg(cut)
                     .arg(overlapping)
                     .arg(offPaper)
                     .arg(refused);
    }
    std::printf("%s\n", tally.join(u'\n').toUtf8().constData());
}

// A page laid out for A4 and printed on a smaller paper shrinks, keeping its
// proportions, until its memos take the paper's width and its bands the room
// between the margins; on a paper as wide it prints as designed, its rows
// going on over the pages the paper has.
TEST(ReportFigures, APageShrinksToASmallerPaperKeepingItsProportions) {
    const QString figure = u"-549755813887.99"_s;
    const ReportTemplate layout = ReportTemplate::parse(uR"([page]
size = A4
margins = 10 10 10 10
[band title]
height = 20
[memo Title]
rect = 10 2 190 10
font = "黑体" 16 bold
align = center center
text = "商品资料列表"
[memo Name]
rect = 10 12 95 8
frame = all
text = "华为 Mate 60 Pro"
[memo Price]
rect = 105 12 95 8
frame = all
align = right center
text = "%1"
)"_s.arg(figure));
    const auto paper = [](QSizeF size, bool landscape) {
        PageSetup p;
        p.size = size;
        p.landscape = landscape;
        return p;
    };
    const struct {
        PageSetup paper;
        double scale;
    } cases[] = {
        {paper({210, 297}, false), 1},
        {paper({148, 210}, false), 148.0 / 210},
        {paper({176, 250}, false), 176.0 / 210},
        {paper({215.9, 279.4}, false), 1},
        {paper({210, 297}, true), 1},
        {paper({148, 210}, true), 1},
        {paper({60, 100}, true), 100.0 / 210},
        // Too short for the title band: the height decides.
        {paper({210, 35}, false), (35.0 - 20) / 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PaperText(c.paper).toStdString());
        Report report(layout);
        report.setPrintPage(c.paper);
        ASSERT_NO_THROW(report.prepare());
        EXPECT_NEAR(report.printScale(), c.scale, 1e-9);
        const QRectF sheet(QPointF(0, 0), c.paper.paper());
        const QList<PageItem>& items = report.pages()[0].items;
        ASSERT_EQ(items.size(), 3);
        for (const PageItem& item : items) {
            SCOPED_TRACE(item.style.name.toStdString());
            const Memo& designed = *layout.findMemo(item.style.name);
            EXPECT_TRUE(sheet.contains(item.rect));
            EXPECT_NEAR(item.rect.left(), designed.rect.left() * c.scale, 1e-9);
            EXPECT_NEAR(item.rect.width(), designed.rect.width() * c.scale, 1e-9);
            EXPECT_NEAR(item.rect.height(), designed.rect.height() * c.scale, 1e-9);
            if (item.style.name != u"Price"_s) {
                EXPECT_NEAR(item.style.font.size, designed.font.size * c.scale, 1e-9);
            }
            EXPECT_TRUE(showsWhole(item)) << item.text.toStdString();
        }
        EXPECT_TRUE(items[2].text.contains(figure)) << items[2].text.toStdString();
        EXPECT_LE(items[1].rect.right(), items[2].rect.left() + 1e-9);
    }
}

// Where shrinking to the paper would print a text too small to read, the
// paper is refused before anything is written, naming the memo, the paper
// and the template's own paper, which prints it; a memo that holds its
// figure on no paper is the design's to change.
TEST(ReportFigures, APaperThatWouldMakeTextUnreadableIsRefused) {
    const struct {
        const char* what;
        QString memo;
        QString refusal; // on A5 portrait
        bool ownPaperPrints;
    } cases[] = {
        {"small words", u"rect = 10 0 100 6\nfont = \"宋体\" 5\ntext = \"备注\""_s,
         u"无法用“A5 纵向”纸张打印：报表要缩小到原来的 49% 才放得下，文本框“M”的字会缩小到 2.5 磅，看不清。"
         u"请在页面设置里选择更大的纸张，或选择报表原来的纸张“A4 横向”后再试。"_s,
         true},
        {"a figure in a narrow memo", u"rect = 10 0 17 6\nwrap = no\ntext = \"-549755813887.99\""_s,
         u"无法用“A5 纵向”纸张打印：报表要缩小到原来的 49% "
         u"才放得下，文本框“M”放不下“-549755813887.99”里的数字，"
         u"字缩小到 3 磅也放不全。请在页面设置里选择更大的纸张，或选择报表原来的纸张“A4 横向”后再试。"_s,
         true},
        {"a memo too narrow on any paper", u"rect = 10 0 5 6\nwrap = no\ntext = \"-549755813887.99\""_s,
         u"无法打印：文本框“M”太小，放不下“-549755813887.99”里的数字，字缩小到 3 磅也放不全。"
         u"请在报表设计中把这个文本框加宽或加高后再试。"_s,
         false},
        // Just below the least size, the figure said is below it too (once
        // "3.0", which reads as allowed).
        {"words just below the least size", u"rect = 10 0 100 6\nfont = \"宋体\" 5.97\ntext = \"备注\""_s,
         u"无法用“A5 纵向”纸张打印：报表要缩小到原来的 49% 才放得下，文本框“M”的字会缩小到 2.97 磅，看不清。"
         u"请在页面设置里选择更大的纸张，或选择报表原来的纸张“A4 横向”后再试。"_s,
         true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Report report(ReportTemplate::parse(
            u"[page]\nsize = A4\norientation = landscape\n[band title]\nheight = 20\n[memo Edge]\n"
            u"rect = 277 0 10 6\n[memo M]\n"_s +
            c.memo));
        PageSetup a5;
        a5.size = {148, 210};
        report.setPrintPage(a5);
        ExpectPdfRefused(report, dir.filePath(u"r.pdf"_s), c.refusal);
        report.setPrintPage(report.layout().page);
        if (c.ownPaperPrints)
            EXPECT_NO_THROW(report.prepare());
        else
            EXPECT_THROW(report.prepare(), ReportError);
    }
    // A template wider than its own paper shrinks on it too: the way out is
    // its design, not the paper it is on.
    Report wide(ReportTemplate::parse(u"[page]\nsize = A4\norientation = landscape\n[band title]\nheight = 20\n"
                                      u"[memo M]\nrect = 250 0 80 6\nfont = \"宋体\" 3.2\ntext = \"备注\""_s));
    try {
        wide.prepare();
        ADD_FAILURE() << "printed";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), u"无法用“A4 横向”纸张打印：报表要缩小到原来的 90% 才放得下，文本框“M”的字会缩小到 2.9 磅，"
                            u"看不清。请在页面设置里选择更大的纸张，或在报表设计中把伸出“A4 横向”纸张的文本框移进纸张"
                            u"或改窄后再试。"_s);
    }
}

// A page setting with no room inside its margins (the page setting takes a
// paper of any size from 0 mm and margins of any width) is refused as it
// is, before anything is written, for a template and a saved report alike:
// it once came out as a shrinking "to -27%" and a font "of -4.2 points".
// Where the margins are to blame, the words name them and the room they
// leave, and say to make them smaller; a paper of no size says to choose another.
TEST(ReportFigures, APaperWithNoRoomInsideItsMarginsIsRefusedNamingThem) {
    QTemporaryDir dir;
    Report made(ReportTemplate::parse(u"[page]\nsize = A4\n[band title]\nheight = 20\n[memo M]\n"
                                      u"rect = 10 0 100 6\ntext = \"-549755813887.99\""_s));
    const QString saved = dir.filePath(u"r.rmp"_s);
    made.savePrepared(saved);
    const QString smallerMargins = u"。请在页面设置里把页边距改小，或选择更大的纸张后再试。"_s;
    const struct {
        QSizeF size;
        QMarginsF margins;
        QString refusal;
    } cases[] = {
        {{0, 0}, {}, u"纸张大小 0×0 毫米无法打印。请在页面设置里选择别的纸张后再试。"_s},
        {{15, 15},
         {10, 10, 10, 10},
         u"“15×15 毫米 纵向”纸张宽 15 毫米，左边距 10 毫米、右边距 10 毫米没有留下打印的地方；"
         u"高 15 毫米，上边距 10 毫米、下边距 10 毫米没有留下打印的地方，无法打印"_s +
             smallerMargins},
        {{210, 297},
         {150, 150, 150, 150},
         u"“A4 纵向”纸张宽 210 毫米，左边距 150 毫米、右边距 150 毫米没有留下打印的地方；"
         u"高 297 毫米，上边距 150 毫米、下边距 150 毫米没有留下打印的地方，无法打印"_s +
             smallerMargins},
        {{210, 297},
         {10, 100, 10, 193.5},
         u"“A4 纵向”纸张高 297 毫米，上边距 100 毫米、下边距 193.5 毫米只留下 3.5 毫米，无法打印"_s +
             smallerMargins},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        PageSetup paper;
        paper.size = c.size;
        paper.margins = c.margins;
        for (Report report : {made, Report::openPrepared(saved)}) {
            report.setPrintPage(paper);
            ExpectPdfRefused(report, dir.filePath(u"r.pdf"_s), c.refusal);
        }
    }
}

// A report that margins make too small to read, or leave no room for a
// row, is refused naming the margins and the room between them, with making
// them smaller as a way out: once the words advised only a larger paper or
// "the report's own paper", the very paper chosen.
TEST(ReportFigures, ARefusalForTheMarginsNamesThemAndTheRoomTheyLeave) {
    const QString tall = u"[page]\nsize = A4\n[band masterdata]\nheight = 200\n[memo M]\n"
                         u"rect = 10 0 100 6\nfont = \"宋体\" 6\ntext = \"备注\"\n"_s;
    const auto page = [](QSizeF size, QMarginsF margins) {
        PageSetup p;
        p.size = size;
        p.margins = margins;
        return p;
    };
    const struct {
        const char* what;
        QString layout;
        PageSetup paper;
        QString refusal;
    } cases[] = {
        {"the report's own paper with wider margins", tall, page({210, 297}, {10, 100, 10, 100}),
         u"无法用“A4 纵向”纸张打印：上边距 100 毫米、下边距 100 毫米之间只有 97 毫米高，报表要缩小到原来的 "
         u"48% "
         u"才放得下，文本框“M”的字会缩小到 2.9 磅，看不清。请在页面设置里把页边距改小，或选择更大的纸张后再试。"_s},
        {"a smaller paper with wide margins", tall, page({148, 210}, {10, 60, 10, 60}),
         u"无法用“A5 纵向”纸张打印：上边距 60 毫米、下边距 60 毫米之间只有 90 毫米高，报表要缩小到原来的 45% "
         u"才放得下，文本框“M”的字会缩小到 2.7 磅，看不清。请在页面设置里把页边距改小，或选择更大的纸张，"
         u"或选择报表原来的纸张“A4 纵向”后再试。"_s},
        {"bands every page repeats",
         u"[page]\nsize = A4\n[band pageheader]\nheight = 150\n"
         u"[band masterdata]\nheight = 10\n[band pagefooter]\nheight = 130\n"_s,
         page({210, 297}, {10, 10, 10, 10}),
         u"无法打印：每页都要打印的“页脚”、“页眉”共高 280 毫米，“A4 纵向”纸张的上边距 10 毫米、下边距 10 "
         u"毫米之间"
         u"只有 277 毫米，放不下一行数据。请在报表设计中把它们改低，或在页面设置里把页边距改小或选择更大的纸张后再试。"_s},
    };
    QTemporaryDir dir;
    Db db(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
    db.exec(u"create table r (v)"_s);
    db.exec(u"insert into r values (1)"_s);
    DataSet rows(db);
    rows.open(u"select * from r"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Report report(ReportTemplate::parse(c.layout));
        report.setDataSet(&rows);
        report.setPrintPage(c.paper);
        ExpectPdfRefused(report, dir.filePath(u"r.pdf"_s), c.refusal);
    }
}

// A saved report cannot be laid out again: on a smaller paper each page
// shrinks whole, and on its own paper it prints as it was saved.
TEST(ReportFigures, ASavedReportShrinksWholeToASmallerPaper) {
    QTemporaryDir dir;
    Report made(ReportTemplate::parse(uR"([page]
size = A4
[band title]
height = 270
[memo Top]
rect = 10 0 190 8
text = "商品资料列表"
[memo Foot]
rect = 150 260 50 8
align = right center
text = "-549755813887.99"
)"_s));
    const QString path = dir.filePath(u"r.rmp"_s);
    made.savePrepared(path);
    Report saved = Report::openPrepared(path);
    PageSetup a5;
    a5.size = {148, 210};
    saved.setPrintPage(a5);
    ASSERT_NO_THROW(saved.prepare());
    EXPECT_NEAR(saved.printScale(), 148.0 / 210, 1e-9);
    EXPECT_EQ(saved.pageText(0), made.pageText(0));
    for (const PageItem& item : saved.pages()[0].items) {
        SCOPED_TRACE(item.style.name.toStdString());
        EXPECT_TRUE(QRectF(0, 0, 148, 210).contains(item.rect));
        EXPECT_TRUE(showsWhole(item)) << item.text.toStdString();
    }
    saved.setPrintPage(made.printPage());
    saved.prepare();
    for (qsizetype i = 0; i < made.pages()[0].items.size(); ++i) {
        const PageItem &was = made.pages()[0].items[i], &now = saved.pages()[0].items[i];
        EXPECT_NEAR(now.rect.left(), was.rect.left(), 1e-9);
        EXPECT_NEAR(now.rect.bottom(), was.rect.bottom(), 1e-9);
        EXPECT_NEAR(now.style.font.size, was.style.font.size, 1e-9);
    }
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


// A line that does not wrap may run into its memo's padding up to the edge:
// what the layout lets show there is painted, never cut at the padding (the
// last digit of a quantity in a narrow column lost its right half). Each memo
// is painted beside one as wide as the page, aligned alike, whose text has
// room to spare: the ink of both reaches as far.
TEST(ReportFigures, AFigureThatFitsItsMemoIsPaintedWhole) {
    const QString figure = u"461168601842739"_s;
    const double advance = QFontMetricsF(MemoQFont(MemoFont{})).horizontalAdvance(figure) / 100;
    // Wider than the box inside both paddings (0.4 mm each), within the room
    // the layout gives a line that does not wrap.
    const double width = advance + 0.45;
    const struct {
        const char* align;
        double left; // of the memo on the page, mm; the wide memo takes 10..190
    } cases[] = {{"left", 10}, {"right", 190 - width}, {"center", 100 - width / 2}};
    constexpr double PxPerMm = 40;
    // The first and last column of dark pixels between x0 and x1 (mm).
    const auto inkAcross = [&](const Report& report, double x0, double x1) {
        QImage image(int(200 * PxPerMm), int(10 * PxPerMm), QImage::Format_Grayscale8);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            report.paintPage(painter, 0, PxPerMm);
        }
        int first = -1, last = -1;
        for (int x = int(x0 * PxPerMm); x < int(x1 * PxPerMm); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return std::pair(first, last);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        const auto made = [&](double left, double w) {
            Report r(ReportTemplate::parse(
                u"[page]\nsize = 200 10\nmargins = 0 0 0 0\n[band title]\nheight = 10\n[memo M]\n"
                u"rect = %1 1 %2 8\nalign = %3 center\nwrap = no\ntext = \"%4\""_s.arg(left)
                    .arg(w)
                    .arg(QLatin1String(c.align), figure)));
            r.prepare();
            return r;
        };
        const Report narrow = made(c.left, width), wide = made(10, 180);
        const PageItem& item = narrow.pages()[0].items[0];
        ASSERT_EQ(item.text, figure);
        ASSERT_EQ(item.style.font.size, 9);
        const auto [from, to] = inkAcross(narrow, c.left, c.left + width);
        const auto [wideFrom, wideTo] = inkAcross(wide, c.left - 1, c.left + width + 1);
        ASSERT_GE(from, 0);
        EXPECT_NEAR(from, wideFrom, 1);
        EXPECT_NEAR(to, wideTo, 1);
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

// Every figure prints as it is held, in every display format, and whole on
// its line, read back from the printed PDF: an amount to its fourth
// decimal and zeros after it (never the tail of its binary double), a
// whole number to its last digit, and a figure in a memo that wraps never
// broken over two lines (a minus alone at a line's end reads as a positive
// amount on the next). A memo that holds the figure at no readable size is
// refused, naming it.
TEST(ReportFigures, EveryFigurePrintsAsHeldAndWholeOnItsLine) {
    const struct {
        const char* what;
        QVariant value; // a row's value, or of the only row a SUM adds
        bool sum;
        QString format;
        QString shown;
    } figures[] = {
        {"an amount, six places", 549755813887.9999, false, u"0.000000"_s, u"549755813887.999900"_s},
        {"an amount, eight places at most", 549755813887.9999, false, u"#0.########"_s,
         u"549755813887.9999"_s},
        {"a negative amount", -549755813887.9999, false, u"0.000000"_s, u"-549755813887.999900"_s},
        {"an amount with its last decimal", 123456789012.3456, false, u"0.000000"_s,
         u"123456789012.345600"_s},
        {"money past what a double holds", u"100000000000000.0005"_s, false, u"#0.########"_s,
         u"100000000000000.0005"_s},
        {"a sum", u"922337203685477.58"_s, true, u"0.000000"_s, u"922337203685477.580000"_s},
        {"a whole number, grouped", qint64(1234567890123456789), false, u"#,##0"_s,
         u"1,234,567,890,123,456,789"_s},
        {"a whole number past 2^53", qint64(9007199254740993), false, u"0.00"_s, u"9007199254740993.00"_s},
        {"a negative amount with its sign and symbol", -549755813887.9999, false, u"￥#,##0.00"_s,
         u"-￥549,755,813,888.00"_s},
        {"a whole number with cents", qint64(1234567890123456), false, u"#,##0.00"_s,
         u"1,234,567,890,123,456.00"_s},
    };
    // Memos of a row: one line, and wrapping ones down to too narrow for any
    // size, alone and after a caption.
    struct Box {
        double width, height;
        bool wrap;
        QString caption;
    };
    QList<Box> boxes{{150, 6, false, {}}, {150, 6, true, u"应收金额合计："_s}};
    for (double width = 14; width <= 44; width += 3)
        for (const QString& caption : {QString(), u"合计："_s, u"应收金额合计："_s})
            boxes.append({width, 8, true, caption});
    QTemporaryDir dir;
    Db db(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
    db.exec(u"create table f (rid_ integer primary key, v)"_s);
    int printed = 0, refused = 0;
    for (const auto& f : figures) {
        SCOPED_TRACE(f.what);
        db.exec(u"delete from f"_s);
        db.exec(u"insert into f (v) values (?)"_s, {f.value});
        DataSet data(db);
        data.open(u"select * from f order by rid_"_s);
        QString text = u"[page]\nsize = 210 400\n[band masterdata]\nheight = 370\n"_s;
        for (qsizetype i = 0; i < boxes.size(); ++i)
            text += u"[memo M%1]\nrect = 10 %2 %3 %4\nwrap = %5\nformat = \"%6\"\ntext = \"%7%8\"\n"_s.arg(i)
                        .arg(i * 10)
                        .arg(boxes[i].width)
                        .arg(boxes[i].height)
                        .arg(boxes[i].wrap ? u"yes"_s : u"no"_s, f.format, boxes[i].caption,
                             f.sum ? u"[SUM(v)]"_s : u"[v]"_s);
        Report report(ReportTemplate::parse(text));
        report.setDataSet(&data);
        const QString pdf = dir.filePath(u"f.pdf"_s);
        // A memo refused is named, and taken out to print the others.
        for (;;) {
            try {
                report.exportPdf(pdf);
                break;
            } catch (const ReportError& e) {
                const QList<Memo>& memos = report.layout().band(BandKind::MasterData)->memos;
                const auto named = std::find_if(memos.begin(), memos.end(), [&](const Memo& m) {
                    return e.text().contains(u"文本框“%1”"_s.arg(m.name));
                });
                ASSERT_NE(named, memos.end()) << e.text().toStdString();
                EXPECT_LE(named->rect.width(), 20) << e.text().toStdString();
                report.layout().band(BandKind::MasterData)->memos.removeAt(named - memos.begin());
                ++refused;
            }
        }
        const QList<PdfPage> read = pdfWords(pdf);
        ASSERT_EQ(read.size(), 1);
        for (const PageItem& item : report.pages()[0].items) {
            SCOPED_TRACE(item.style.name.toStdString());
            // The memo's words, line by line, as a reader finds them.
            QList<PdfWord> words;
            for (const PdfWord& w : read[0].words)
                if (item.rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box.center()))
                    words << w;
            std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
                return a.box.center().y() < b.box.center().y() - 0.3 ||
                       (std::abs(a.box.center().y() - b.box.center().y()) <= 0.3 &&
                        a.box.left() < b.box.left());
            });
            QStringList lines;
            double y = -1e9;
            for (const PdfWord& w : words) {
                if (w.box.center().y() > y + 0.3)
                    lines << QString();
                y = w.box.center().y();
                lines.last() += w.text;
            }
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const QString& l) { return l.contains(f.shown); }))
                << "at " << item.style.font.size
                << " pt read back as: " << lines.join(u" / "_s).toStdString();
            ++printed;
        }
    }
    std::printf("%d figures printed, %d memos refused\n", printed, refused);
    EXPECT_GT(refused, 0);
}
