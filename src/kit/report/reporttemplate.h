#pragma once
// A report template: the page, the bands and the memos (text boxes) of one
// printed list or bill, kept in a file report/<name>.rmf in the text format
// below. The program loads a template, fills its named memos, binds one
// DataSet to the master band and prints (report.h); the designer edits it.
//
// The .rmf format (UTF-8 text, one setting per line):
//
//   ; a comment (also "#"); blank lines are ignored
//   [report]
//   title = "商品资料列表"
//   [page]
//   size = A4                  ; A4, A5, B5, Letter, or "width height" in mm
//   orientation = portrait     ; or landscape
//   margins = 10 10 10 10      ; left top right bottom, mm
//   [band title]               ; title, pageheader, columnheader, masterdata,
//   height = 20                ; columnfooter, summary, pagefooter
//   [memo Meo_Name]            ; a memo belongs to the band above it
//   rect = 10 12 120 6         ; left (from the paper's edge), top (from the
//                              ; band's top), width, height; mm
//   font = "宋体" 9 bold italic ; family, size in points, optional styles
//   align = left center        ; left|center|right  top|center|bottom
//   frame = left top right bottom   ; or all, or none
//   wrap = yes                 ; break long text into lines (default yes)
//   stretch = no               ; grow the memo and its band to fit the text;
//                              ; memos reaching the band's foot grow along;
//                              ; a band grown taller than a page goes on
//                              ; over the next pages, split between lines;
//                              ; the bands every page repeats (page header
//                              ; and footer, column header and footer) must
//                              ; leave room for a row, or nothing prints
//   format = "###0.00"         ; display format of numbers (kit/grid/displayformat.h)
//   text = "单价：[sj] 元"       ; literal text mixed with [expressions]
//   [end]                      ; the last line of every complete file
//
// Values are separated by blanks; a value in double quotes keeps its blanks
// and takes the escapes \" \\ \n \t. Expressions in text: [column] of the
// bound DataSet, [SUM(column)], [COUNT], [LINE#] (row number in the master
// band), [PAGE#], [TOTALPAGES], [DATE], [TIME]. A bracketed name that is none
// of these is printed as written. Memo names are compared without regard to
// case. Comments are kept with the section they stand before. A file
// without its [end] line was cut short and is refused. Bands are printed in the order of the list above: the
// title on the first page, page header and footer on every page, the column header above the rows of every
// page, the master band once per row, the column footer under the rows of every page, the summary after the
// last row.
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

// A template that cannot be read or written, with the reason for the operator.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

class ReportTemplate;

enum class BandKind { Title, PageHeader, ColumnHeader, MasterData, ColumnFooter, Summary, PageFooter };
inline constexpr int BandKindCount = 7;

// The file keyword ("masterdata") and the designer's caption ("主数据").
QString bandKeyword(BandKind kind);
QString bandCaption(BandKind kind);
std::optional<BandKind> bandKindFromKeyword(QStringView word);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct MemoFont {
    QString family = QStringLiteral("宋体");
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool operator==(const MemoFont&) const = default;
};

struct Memo {
    QString name;
    QRectF rect; // mm: x from the paper's left edge, y from the band's top
    MemoFont font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Center;
    int frame = FrameNone;
    bool wrap = true;
    bool stretch = false;
    QString format;
    QString text;
    QStringList comments; // the comment lines before the memo's section
    bool operator==(const Memo&) const = default;
};

struct Band {
    BandKind kind = BandKind::MasterData;
    double height = 10; // mm
    QList<Memo> memos;
    QStringList comments;
    bool operator==(const Band&) const = default;
};

struct PageSetup {
    QSizeF size{210, 297}; // mm, as the paper stands in portrait
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10}; // mm
    // The paper as printed, turned for landscape.
    QSizeF paper() const { return landscape ? size.transposed() : size; }
    bool operator==(const PageSetup&) const = default;
};

// Known paper names of the page setting, with their portrait size in mm.
struct PaperName {
    const char16_t* name;
    QSizeF size;
};
const QList<PaperName>& paperNames();
// The paper as the operator knows it: "A5 纵向", "100×200 毫米 横向".
QString PaperText(const PageSetup& page);

// Memos may not be made smaller than this, in mm.
inline constexpr double MinMemoMm = 1;

// What a printer can print, and so what a template or a saved report may
// hold; a file beyond it is damaged, and laying it out would take minutes.
inline constexpr double MinPaperMm = 10;
inline constexpr double MaxPaperWidthMm = 2000;
inline constexpr double MaxPaperHeightMm = 5000;
inline constexpr double MinFontPt = 1;
inline constexpr double MaxFontPt = 200;
inline constexpr qsizetype MaxMemoText = 20000; // characters of one memo, and of the title
inline constexpr qsizetype MaxNameText = 256;   // a memo's name, font family and format
inline constexpr qsizetype MaxMemos = 5000;     // memos of a template, items of a page
inline constexpr qsizetype MaxTemplateBytes = 2 << 20;
// What painting a memo of that size holding that many characters costs, in
// units of about one small character laid out and drawn: the memo itself
// counts ten, each character one, and each character of a font from
// LargeFontPt up that can show within the memo's box (half an em wide, an
// em high) a hundred more, since so large a glyph is filled as an outline
// rather than copied from the glyph cache. A page, and a template as the
// designer shows it whole, is held to MaxPaintWork so that it paints in
// about a second (bench/bench_reports.cpp). `scale` is the device pixels
// to a pixel of a 96-dpi screen at 100% (the zoom times the screen's
// scale): the glyph cache holds glyphs up to 64 pixels, so at a larger
// scale smaller fonts are filled as outlines too.
inline constexpr double LargeFontPt = 20;
inline constexpr double CachedGlyphPt = 48; // 64 pixels at scale 1
inline constexpr qint64 MaxPaintWork = 250000;
qint64 MemoPaintWork(const MemoFont& font, const QSizeF& sizeMm, qsizetype characters, double scale = 1);
// The largest scale (as MemoPaintWork's) at which the memos added paint
// within MaxPaintWork: the work grows in steps, as each memo's font passes
// the glyph cache. Infinity when no scale makes them heavier.
class PaintScaleLimit {
public:
    void add(const MemoFont& font, const QSizeF& sizeMm, qsizetype characters);
    double largest();

private:
    qint64 work_ = 0;
    QList<std::pair<double, qint64>> steps_; // scale past which, work added
};
// Why the page cannot be printed (in mm, turned for landscape), naming the
// margins and the room they leave where they are to blame; empty when it
// can. `advice` gets what the operator can change in the page setting.
QString PageSetupFault(const PageSetup& page, QString* advice = nullptr);
// Moves every memo that lies beyond the paper's width or below its band's
// foot into view (FitMemoRect), as the designer shows it; returns how many.
int BringMemosOntoPage(ReportTemplate& layout);
// The rectangle moved and cut so that it lies on the paper's width and within
// its band's height, keeping its size where it fits.
QRectF FitMemoRect(const QRectF& rect, double paperWidth, double bandHeight);

// How much a template's pages shrink to print on another paper, as a print
// dialog fits a page to a smaller one, keeping its proportions: its memos,
// with the template's right margin, take the paper's width, and the bands
// every page repeats with the tallest other band (as far as the template's
// own page holds them) the room between the paper's margins. Rows then go
// on over the paper's pages as on the template's own. 1 where the template
// fits as it is.
// `byHeight` tells whether the room between the paper's top and bottom
// margins decides it.
double PaperScale(const ReportTemplate& layout, const PageSetup& paper, bool* byHeight = nullptr);
// The memos, their fonts and the bands `scale` times their size.
void ScaleLayout(ReportTemplate& layout, double scale);

// Writes a file of the reports whole or not at all (kit/os/wholefile.h);
// throws ReportError with the reason. `what` names the file ("报表文件").
void WriteReportFile(const QString& path, const QByteArray& bytes, const QString& what);

class ReportTemplate {
public:
    QString title;
    PageSetup page;
    QList<Band> bands; // in print order, at most one band of each kind
    // Comment lines before [report], before [page], and after the last section.
    QStringList comments;
    QStringList pageComments;
    QStringList endComments;

    // Throws ReportError naming the file, or the line that is wrong; a file
    // must end with its [end] line.
    static ReportTemplate load(const QString& path);
    // Text kept by a caller rather than read from a file needs no [end].
    static ReportTemplate parse(const QString& text, const QString& source = {}, bool requireEnd = false);
    QString toText() const;
    // The largest scale at which the designer paints every memo within
    // MaxPaintWork (PaintScaleLimit).
    double largestPaintScale() const;
    // Writes the file whole or not at all; throws ReportError.
    void save(const QString& path) const;

    Band* band(BandKind kind);
    const Band* band(BandKind kind) const;
    // Adds the band at its place in print order; returns the one there when present.
    Band& addBand(BandKind kind, double height = 10);
    void removeBand(BandKind kind);

    // Every memo of that name, compared without regard to case.
    QList<Memo*> findMemos(QStringView name);
    const Memo* findMemo(QStringView name) const;
    // "Memo<n>" with the first n no memo uses.
    QString newMemoName() const;

    bool operator==(const ReportTemplate&) const = default;
};
