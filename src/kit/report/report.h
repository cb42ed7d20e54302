#pragma once
// A template with its data: the named memos the program fills, the DataSet
// of the master band, and the pages laid out from both. The preview, the
// printer and the PDF file all paint the same prepared pages, so what the
// operator sees is what is printed.
#include "kit/os/printsystem.h"
#include "kit/report/reporttemplate.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Preparing, printing or reading a report stopped by the operator.
struct ReportStopped : ReportError {
    ReportStopped() : ReportError(QString()) {}
};

// A figure that no readable size shows whole in its memo, with the words
// of the report designer; a caller that offers no designer names what to
// change in its own words from the memo, the row of the master band (-1 for
// none) and the figure's text.
struct FigureTooWide : ReportError {
    FigureTooWide(const QString& message, QString memoName, int rowIndex, QString figure)
        : ReportError(message), memo(std::move(memoName)), row(rowIndex), text(std::move(figure)) {}
    QString memo;
    int row;
    QString text;
};

// How far a long piece of report work has come, shared between the thread
// doing it and the window showing it; the window sets `stop` to end it.
struct ReportProgress {
    std::atomic<bool> stop{false};
    std::atomic<int> permille{0};
    // Notes that `done` of `total` are done; throws ReportStopped once
    // `stop` is set.
    void at(qint64 done, qint64 total);
};

class DataSet;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextLayout;
class GlyphMasks;

// One memo placed on a page, its text final.
struct PageItem {
    QRectF rect; // mm from the paper's top-left corner
    QString text;
    Memo style; // font, alignment, frame, wrap of the memo
};

struct ReportPage {
    QList<PageItem> items;
};

// The font of a memo at a size in hundredths of a millimetre, so that text
// lays out the same on every device and zoom.
QFont MemoQFont(const MemoFont& font);
// What a memo prints of a text: the whole, printed smaller where it must,
// a figure that wrapping would break starting a line of its own; where no
// readable size shows words whole, the part that shows (printed with a sign
// that the text goes on). When it does not wrap, each line cut after the
// last whole character that fits its width, whatever its length.
QString CutToMemoWidth(const Memo& memo, const QString& text);
// Paints a memo's frame and text; the painter maps millimetres (1 unit = 1 mm).
void PaintMemo(QPainter& painter, const QRectF& rectMm, const Memo& style, const QString& text);

// A memo painted as PaintMemo paints it, its text laid out once: the
// designer paints hundreds of memos again at each scroll, zoom and drop,
// and a memo of a large font may run to many lines of which one shows.
class MemoPicture {
public:
    MemoPicture(const Memo& style, const QString& text, const QSizeF& sizeMm);
    ~MemoPicture();
    MemoPicture(const MemoPicture&) = delete;
    MemoPicture& operator=(const MemoPicture&) = delete;
    // Paints the memo with its top-left corner at `at`, its text only as far
    // as it reaches into `area` (both mm in the painter's coordinates); large
    // glyphs from `masks` where it can put them.
    void paint(QPainter& painter, const QPointF& at, const QRectF& area, GlyphMasks* masks = nullptr) const;

private:
    struct Line {
        QRectF box; // layout units from the memo's corner, room for the glyphs around it
        QPointF at; // where QTextLine::draw places it
        QList<QGlyphRun> glyphs;
    };
    Memo style_;
    QString text_;
    QSizeF size_;
    std::unique_ptr<QTextLayout> layout_; // null: painted by PaintMemo whole
    QList<Line> lines_;
    QRectF clip_; // layout units from the memo's corner; empty when only the memo clips
};

// What one prepared report may come to, so that preparing it, opening it
// saved and painting its pages each take seconds at most: pages, memos on a
// page and in all, characters laid out, and what painting one page costs
// (MaxPaintWork, about a second). Beyond them preparing stops with
// ReportError, and a saved report is refused.
inline constexpr int MaxReportPages = 10000;
inline constexpr qsizetype MaxPageItems = MaxMemos;
inline constexpr qsizetype MaxReportItems = 500000;
inline constexpr qsizetype MaxReportText = 20000000;
inline constexpr qsizetype MaxPageText = 200000;
// Lines of stretching memos: breaking text into lines is the slow part.
inline constexpr qsizetype MaxReportLines = 500000;

class Report {
public:
    Report() = default;
    explicit Report(ReportTemplate layout, QString fileName = {});

    // Throws ReportError.
    void load(const QString& path);
    // For layouts kept with a window rather than in a file.
    void loadFromText(const QString& text);
    const QString& fileName() const { return fileName_; }
    ReportTemplate& layout() { return layout_; }
    const ReportTemplate& layout() const { return layout_; }

    // The paper printed on: the template's own until the page setting
    // chooses another. On a smaller paper the pages are laid out again,
    // shrunk as PaperScale says; where a figure or a text would then print
    // too small to read, preparing refuses, naming the memo and the paper.
    // A saved report's pages, which cannot be laid out again, shrink whole
    // to the paper.
    const PageSetup& printPage() const { return printPage_ ? *printPage_ : layout_.page; }
    void setPrintPage(const PageSetup& page);
    // How much the prepared pages are shrunk from the template's size.
    double printScale() const { return scale_; }

    // Fills every memo of that name (compared without regard to case); the
    // text is printed as given, with no [expressions]. False, and nothing
    // done, when the template has no such memo. `source` says where the
    // operator keeps the text ("“公司信息设置”里的公司名称"): a page too
    // heavy to print names it as what to shorten.
    bool setMemo(QStringView name, const QString& text, const QString& source = {});
    // What a memo will print before expressions are worked out: the filled
    // text or the design text; empty when there is no such memo.
    QString memoText(QStringView name) const;
    bool hasMemo(QStringView name) const { return layout_.findMemo(name) != nullptr; }

    // The rows of the master band, in their present order. The DataSet must
    // outlive the report's use of it (preview, print).
    void setDataSet(const DataSet* data) { data_ = data; }
    const DataSet* dataSet() const { return data_; }

    // Lays the pages out in two passes: the first finds the page breaks (and
    // so the page count), the second writes the texts with the page numbers
    // and totals. Every item lands on the paper: a band taller than a page
    // goes on over the next, and bands every page repeats that leave no room
    // for a row are refused, naming the memo that grew. Printing prepares
    // first when not done. Throws ReportError there and past the limits
    // above (at once where the rows alone pass them), with the pages
    // prepared before kept. `progress` hears of each row and page.
    // Another thread may prepare once the DataSet's rows are all read.
    void prepare(ReportProgress* progress = nullptr);
    bool isPrepared() const { return prepared_; }
    const QList<ReportPage>& pages() const { return pages_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // The texts of a page from top to bottom, one a line.
    QString pageText(int page) const;

    // The prepared pages kept in a file of their own (*.rmp), to be shown and
    // printed again later as they were, without the template or the data.
    // Both throw ReportError; a report opened so keeps its pages as read.
    // A large one takes seconds to read: `progress` hears of each page.
    void savePrepared(const QString& path);
    static Report openPrepared(const QString& path, ReportProgress* progress = nullptr);

    // Paints one page; the painter's units are device pixels from the paper's
    // corner, `pixelsPerMm` of them to a millimetre. With `areaMm` (mm from
    // the paper's corner) only the memos reaching into it are painted: a
    // screen shows a part of a long page, and each memo costs its whole text.
    void paintPage(QPainter& painter, int page, double pixelsPerMm, const QRectF& areaMm = {}) const;
    // The largest scale (device pixels to a pixel of a 96-dpi screen at
    // 100%) at which the page paints within MaxPaintWork: at a larger one
    // its glyphs outgrow the glyph cache. At least 1 for every page prepared
    // or read; infinity when no scale makes it heavier.
    double largestPaintScale(int page) const;
    // Prints on the printer as set up, with the template's paper; honours a
    // page range chosen in the print dialog, and hands on its copies, sides
    // and colour. Throws ReportError. Every page is laid
    // out before the file is written or the job handed over, so a print
    // stopped through `progress` (ReportStopped) leaves no file and no job:
    // one stopped while the print system took it is cancelled there.
    void print(QPrinter& printer, ReportProgress* progress = nullptr);
    void exportPdf(const QString& path, ReportProgress* progress = nullptr);
    // Straight to the named printer (the default printer for an empty
    // name), with no dialog, as one job of the print system. Throws
    // ReportError when the printer cannot be used or its queue refuses the
    // job; stopped as print() is.
    void printDirect(const QString& printerName, ReportProgress* progress = nullptr);
    // As printDirect, but the print system holds the job unprinted until it
    // is released or cancelled (ReleasePrintJob, CancelPrintJob): returns
    // its id. Where jobs cannot be held (no print system's `lp`, or a job
    // submitter installed) the job goes out at once and the id is empty.
    QString printDirectHeld(const QString& printerName);

private:
    QString printDirect(const QString& printerName, bool held, ReportProgress* progress);
    // The pages from..to as one PDF, laid out in memory.
    QByteArray pdfBytes(int from, int to, ReportProgress* progress);
    // Hands the pages from..to to the print system as one job, with `lp`
    // options; returns a held job's id.
    QString toPrintSystem(const QString& printerName, int from, int to, const QStringList& options, bool held,
                          ReportProgress* progress);
    // Paints straight on the platform's printer (no print system's commands);
    // `asked` names it where the platform has dropped an unknown name.
    void paintOn(QPrinter& printer, int from, int to, ReportProgress* progress, const QString& asked = {});
    struct Placed {
        const Band* band;
        int row;    // the row the band's [columns] read, -1 for none
        double top; // mm
        double height;
        // A band too tall for a page goes on in pieces: `piece` counts them
        // from 0 (-1 for a whole band), `from` is where this one starts
        // within the band (mm), and `lines` holds, for each of the band's
        // memos whose text flows on, the lines it prints here.
        int piece = -1;
        double from = 0;
        QHash<int, QString> lines = {};
    };
    double bandHeight(const Band& band, int row, int page) const;
    // Counts the characters about to be laid out; throws past MaxReportText.
    void spend(qsizetype characters) const;
    struct Lines;
    // The memo's text broken into lines, counted against MaxReportLines; the
    // same text of the same memo is broken once.
    const Lines& linesOf(const Memo& memo, const QString& text) const;
    ReportPage pageItems(const QList<Placed>& placed, int page, int total) const;
    // What the operator shortens when a page is too heavy: the memo's filled
    // text, or the column of that row that makes most of its text.
    QString heavyField(const Memo& memo, int row) const;
    QString memoOutput(const Memo& memo, int row, int page, int total) const;
    // Sets the item's text, its font made smaller where the text would not
    // show whole; words that no readable size shows end in "…" where they
    // are cut. Throws FigureTooWide (or, where shrinking to the paper is to
    // blame, ReportError) naming the memo where no size shows a figure.
    void fitText(PageItem& item, const QString& text, int row) const;
    void paintAll(QPagedPaintDevice& device, QPainter& painter, int from, int to, ReportProgress* progress);
    // Refuses at once the rows that come to more pages or memos than a report may have.
    void checkRows(int rows) const;

    // Refuses a text that shrinking the pages by `scale` to the paper
    // makes too small to read; `what` says which and how small.
    ReportError tooSmallOnPaper(double scale, const QString& what) const;
    // Shrinks a saved report's pages to the paper printed on.
    void fitSavedPages();

    ReportTemplate layout_;
    std::optional<PageSetup> printPage_;
    // The template as laid out on the paper printed on, shrunk where it must
    // be; what the pages are made of while they are prepared.
    ReportTemplate sheet_;
    double scale_ = 1;
    QString fileName_;
    QHash<QString, QString> filled_;  // lower-case memo name -> text
    QHash<QString, QString> sources_; // lower-case memo name -> where the text is kept
    const DataSet* data_ = nullptr;
    QList<ReportPage> pages_;
    bool prepared_ = false;
    bool fixed_ = false;            // pages read from a saved report: nothing to lay out
    mutable qsizetype laidOut_ = 0; // characters laid out by the prepare under way
    mutable qsizetype linesLaidOut_ = 0;
    mutable QHash<const Memo*, std::shared_ptr<Lines>> lines_;
};
