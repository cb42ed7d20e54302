#include "kit/report/report.h"

#include "kit/db/dataset.h"
#include "kit/grid/displayformat.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Text is laid out in hundredths of a millimetre.
constexpr double Units = 100;
// Room between a frame and the text, mm.
constexpr double Padding = 0.4;
constexpr double FrameWidth = 0.2;

// Templates name the fonts of a Chinese desktop; where those are missing the
// CJK fonts of the system stand in, so Chinese never falls to a box.
void substituteFonts() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList serif = {u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s};
    const QStringList sans = {u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s, u"Noto Serif CJK SC"_s};
    const QStringList serifNames = {u"宋体"_s, u"SimSun"_s, u"新宋体"_s, u"NSimSun"_s,
                                    u"楷体"_s, u"KaiTi"_s,  u"仿宋"_s,   u"FangSong"_s};
    const QStringList sansNames = {u"黑体"_s, u"SimHei"_s, u"微软雅黑"_s, u"Microsoft YaHei"_s};
    const QStringList families = QFontDatabase::families();
    for (const QString& n : serifNames)
        if (!families.contains(n))
            QFont::insertSubstitutions(n, serif);
    for (const QString& n : sansNames)
        if (!families.contains(n))
            QFont::insertSubstitutions(n, sans);
}

int textFlags(const Memo& m) {
    int f = 0;
    f |= m.halign == HAlign::Left     ? Qt::AlignLeft
         : m.halign == HAlign::Center ? Qt::AlignHCenter
                                      : Qt::AlignRight;
    f |= m.valign == VAlign::Top      ? Qt::AlignTop
         : m.valign == VAlign::Center ? Qt::AlignVCenter
                                      : Qt::AlignBottom;
    if (m.wrap)
        f |= Qt::TextWordWrap;
    return f;
}

QString valueText(const QVariant& v, const QString& format) {
    return format.isEmpty() ? PlainText(v) : DisplayFormat(format).apply(v);
}

} // namespace

QFont MemoQFont(const MemoFont& font) {
    substituteFonts();
    QFont f(font.family);
    f.setPixelSize(std::max(1, int(std::lround(font.size * 25.4 / 72.0 * Units))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void PaintMemo(QPainter& p, const QRectF& r, const Memo& style, const QString& text) {
    p.save();
    p.scale(1 / Units, 1 / Units);
    QRectF ru(r.x() * Units, r.y() * Units, r.width() * Units, r.height() * Units);
    if (style.frame != FrameNone) {
        QPen pen(Qt::black, FrameWidth * Units);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        if (style.frame & FrameLeft)
            p.drawLine(ru.topLeft(), ru.bottomLeft());
        if (style.frame & FrameTop)
            p.drawLine(ru.topLeft(), ru.topRight());
        if (style.frame & FrameRight)
            p.drawLine(ru.topRight(), ru.bottomRight());
        if (style.frame & FrameBottom)
            p.drawLine(ru.bottomLeft(), ru.bottomRight());
    }
    if (!text.isEmpty()) {
        p.setPen(Qt::black);
        p.setFont(MemoQFont(style.font));
        QRectF inner = ru.adjusted(Padding * Units, 0, -Padding * Units, 0);
        p.setClipRect(ru, Qt::IntersectClip);
        p.drawText(inner, textFlags(style), text);
    }
    p.restore();
}

Report::Report(ReportTemplate layout, QString fileName)
    : layout_(std::move(layout)), fileName_(std::move(fileName)) {}

void Report::load(const QString& path) {
    layout_ = ReportTemplate::load(path);
    fileName_ = path;
    filled_.clear();
    prepared_ = false;
}

void Report::loadFromText(const QString& text) {
    layout_ = ReportTemplate::parse(text);
    fileName_.clear();
    filled_.clear();
    prepared_ = false;
}

bool Report::setMemo(QStringView name, const QString& text) {
    const Memo* m = layout_.findMemo(name);
    if (!m)
        return false;
    filled_.insert(m->name.toLower(), text);
    prepared_ = false;
    return true;
}

QString Report::memoText(QStringView name) const {
    const Memo* m = layout_.findMemo(name);
    if (!m)
        return QString();
    auto it = filled_.find(m->name.toLower());
    return it != filled_.end() ? *it : m->text;
}

QString Report::memoOutput(const Memo& memo, int row, int page, int total) const {
    auto filled = filled_.find(memo.name.toLower());
    if (filled != filled_.end())
        return *filled;
    const QString& t = memo.text;
    const bool haveData = data_ && data_->isOpen();
    QString out;
    qsizetype i = 0;
    while (i < t.size()) {
        qsizetype open = t.indexOf(u'[', i);
        qsizetype close = open < 0 ? -1 : t.indexOf(u']', open + 1);
        if (open < 0 || close < 0) {
            out += t.mid(i);
            break;
        }
        out += t.mid(i, open - i);
        QString name = t.mid(open + 1, close - open - 1).trimmed();
        QString upper = name.toUpper();
        std::optional<QString> v;
        if (upper == u"PAGE#") {
            v = QString::number(page + 1);
        } else if (upper == u"TOTALPAGES") {
            v = QString::number(total);
        } else if (upper == u"LINE#") {
            v = row >= 0 ? QString::number(row + 1) : QString();
        } else if (upper == u"COUNT") {
            v = QString::number(haveData ? data_->rowCount() : 0);
        } else if (upper == u"DATE") {
            v = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        } else if (upper == u"TIME") {
            v = QTime::currentTime().toString(u"hh:mm:ss"_s);
        } else if (upper.startsWith(u"SUM(") && upper.endsWith(u')')) {
            QString col = name.mid(4, name.size() - 5).trimmed();
            if (haveData && data_->columns().find(col) >= 0) {
                Currency sum = data_->sum(col);
                v = memo.format.isEmpty() ? sum.toString() : DisplayFormat(memo.format).apply(sum.toDouble());
            }
        } else if (haveData && data_->columns().find(name) >= 0) {
            v = row >= 0 && row < data_->rowCount() ? valueText(data_->row(row).value(name), memo.format)
                                                    : QString();
        }
        out += v ? *v : t.mid(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

double Report::bandHeight(const Band& band, int row, int page) const {
    double h = band.height;
    for (const Memo& m : band.memos) {
        if (!m.stretch)
            continue;
        QString text = memoOutput(m, row, page, 0);
        if (text.isEmpty())
            continue;
        QFontMetricsF fm(MemoQFont(m.font));
        double w = std::max(1.0, (m.rect.width() - 2 * Padding) * Units);
        double need = fm.boundingRect(QRectF(0, 0, w, 1e9), textFlags(m), text).height() / Units;
        h = std::max(h, m.rect.y() + need);
    }
    return h;
}

void Report::prepare() {
    // Pass 1: where each band goes.
    const PageSetup& ps = layout_.page;
    const double top = ps.margins.top();
    const double bottom = ps.paper().height() - ps.margins.bottom();
    const Band* title = layout_.band(BandKind::Title);
    const Band* pageHeader = layout_.band(BandKind::PageHeader);
    const Band* columnHeader = layout_.band(BandKind::ColumnHeader);
    const Band* master = layout_.band(BandKind::MasterData);
    const Band* columnFooter = layout_.band(BandKind::ColumnFooter);
    const Band* summary = layout_.band(BandKind::Summary);
    const Band* pageFooter = layout_.band(BandKind::PageFooter);
    const int rows = master && data_ && data_->isOpen() ? data_->rowCount() : 0;
    const double limit = bottom - (pageFooter ? pageFooter->height : 0);

    QList<QList<Placed>> layout;
    double y = 0;
    int lastRow = -1;
    bool pageHasContent = false;
    auto place = [&](const Band* b, int row) {
        double h = bandHeight(*b, row, int(layout.size()) - 1);
        layout.back().append({b, row, y, h});
        y += h;
        pageHasContent = true;
    };
    auto fits = [&](double h) { return !pageHasContent || y + h <= limit + 1e-6; };
    auto newPage = [&](int nextRow) {
        layout.append(QList<Placed>());
        y = top;
        pageHasContent = false;
        int headerRow = nextRow >= 0 ? nextRow : lastRow;
        if (layout.size() == 1 && title)
            place(title, headerRow);
        if (pageHeader)
            place(pageHeader, headerRow);
        if (columnHeader && (nextRow >= 0 || layout.size() == 1))
            place(columnHeader, headerRow);
        // Headers alone do not make a page full: a row too tall for any page
        // still goes on this one.
        pageHasContent = false;
    };
    auto endPage = [&]() {
        if (pageFooter)
            layout.back().append({pageFooter, lastRow, limit, pageFooter->height});
    };

    newPage(rows > 0 ? 0 : -1);
    const double footerH = columnFooter ? columnFooter->height : 0;
    for (int r = 0; r < rows; ++r) {
        double h = bandHeight(*master, r, int(layout.size()) - 1);
        if (!fits(h + footerH)) {
            if (columnFooter)
                place(columnFooter, lastRow);
            endPage();
            newPage(r);
        }
        place(master, r);
        lastRow = r;
    }
    if (columnFooter && rows > 0)
        place(columnFooter, lastRow);
    if (summary) {
        double h = bandHeight(*summary, lastRow, int(layout.size()) - 1);
        if (!fits(h)) {
            endPage();
            newPage(-1);
        }
        place(summary, lastRow);
    }
    endPage();

    // Pass 2: the texts, now that the page count is known.
    const int total = int(layout.size());
    pages_.clear();
    for (int pg = 0; pg < total; ++pg) {
        ReportPage page;
        for (const Placed& pl : layout[pg]) {
            for (const Memo& m : pl.band->memos) {
                PageItem item;
                item.style = m;
                item.text = memoOutput(m, pl.row, pg, total);
                QRectF r = m.rect.translated(0, pl.top);
                // A stretching memo fills its grown band, and so does a memo
                // that reaches the band's foot, so the cells of a row keep
                // one height and their frames meet.
                if (m.stretch || m.rect.bottom() >= pl.band->height - 0.01)
                    r.setHeight(std::max(r.height(), pl.height - m.rect.y()));
                item.rect = r;
                page.items.append(item);
            }
        }
        pages_.append(page);
    }
    prepared_ = true;
}

QString Report::pageText(int page) const {
    QList<PageItem> items = pages_.value(page).items;
    std::stable_sort(items.begin(), items.end(), [](const PageItem& a, const PageItem& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QStringList out;
    for (const PageItem& i : items)
        if (!i.text.isEmpty())
            out << i.text;
    return out.join(u'\n');
}

void Report::paintPage(QPainter& painter, int page, double pixelsPerMm) const {
    if (page < 0 || page >= pages_.size())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixelsPerMm, pixelsPerMm);
    for (const PageItem& item : pages_[page].items)
        PaintMemo(painter, item.rect, item.style, item.text);
    painter.restore();
}

void Report::paintAll(QPagedPaintDevice& device, QPainter& painter, int from, int to) {
    const double pxPerMm = device.logicalDpiX() / 25.4;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            device.newPage();
        paintPage(painter, i, pxPerMm);
    }
}

void Report::print(QPrinter& printer) {
    if (!prepared_)
        prepare();
    const PageSetup& ps = layout_.page;
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(ps.size, QPageSize::Millimeter));
    printer.setPageOrientation(ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setDocName(layout_.title.isEmpty() ? fileName_ : layout_.title);
    int from = 0, to = pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(0, printer.fromPage() - 1);
        to = std::min(to, std::max(from, printer.toPage() - 1));
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        QString name = printer.printerName();
        throw ReportError(name.isEmpty() ? u"无法打开打印机！"_s : u"无法打开打印机“%1”！"_s.arg(name));
    }
    paintAll(printer, painter, from, to);
    painter.end();
}

void Report::exportPdf(const QString& path) {
    if (!prepared_)
        prepare();
    const PageSetup& ps = layout_.page;
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(ps.size, QPageSize::Millimeter));
    pdf.setPageOrientation(ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    pdf.setTitle(layout_.title);
    QPainter painter;
    if (!painter.begin(&pdf))
        throw ReportError(u"无法写入文件“%1”！"_s.arg(path));
    paintAll(pdf, painter, 0, pageCount() - 1);
    painter.end();
}

void Report::printDirect(const QString& printerName) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty()) {
        if (!QPrinterInfo::availablePrinterNames().contains(printerName))
            throw ReportError(u"找不到打印机“%1”！"_s.arg(printerName));
        printer.setPrinterName(printerName);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw ReportError(u"没有可用的打印机！"_s);
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    print(printer);
}
