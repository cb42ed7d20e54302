#include "kit/report/report.h"

#include "kit/db/dataset.h"
#include "kit/grid/displayformat.h"
#include "kit/grid/sumtext.h"
#include "kit/os/wholefile.h"
#include "kit/report/glyphmasks.h"
#include "kit/text/systemerror.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Text is laid out in hundredths of a millimetre.
constexpr double Units = 100;
// Room between a frame and the text, mm.
constexpr double Padding = 0.4;
constexpr double FrameWidth = 0.2;

// Qt's PDF writer maps each glyph back to text through the font's character
// map. With CFF-outlined CJK faces that goes wrong: a glyph an ideograph
// shares with a radical reads back as the radical (户 as ⼾), and the digits
// that shaping picks among Latin letters read back as nothing. TrueType-
// outlined faces read back as drawn, so reports print with them: for the
// fonts a Chinese desktop names, in place of a CFF face, and for characters
// the chosen face lacks. The CFF faces stay last so Chinese never falls to
// a box where the others are missing.
const QStringList& songFaces() {
    static const QStringList f = {u"AR PL UMing CN"_s,      u"WenQuanYi Zen Hei"_s, u"WenQuanYi Micro Hei"_s,
                                  u"Droid Sans Fallback"_s, u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s};
    return f;
}
const QStringList& heiFaces() {
    static const QStringList f = {u"WenQuanYi Zen Hei"_s, u"WenQuanYi Micro Hei"_s, u"Droid Sans Fallback"_s,
                                  u"AR PL UMing CN"_s,    u"Noto Sans CJK SC"_s,    u"Noto Serif CJK SC"_s};
    return f;
}

bool isSongStyle(const QString& family) {
    const QString f = family.toLower();
    for (const char16_t* w : {u"serif", u"song", u"ming", u"kai", u"宋", u"明", u"楷"})
        if (f.contains(QStringView(w)))
            return true;
    return false;
}

// Reports are prepared and printed away from the window's thread while the
// window paints: the fonts' look-ups below are shared by both.
QMutex& fontsMutex() {
    static QMutex m;
    return m;
}

void substituteFonts() {
    static bool done = false;
    const QMutexLocker lock(&fontsMutex());
    if (done)
        return;
    done = true;
    const QStringList serifNames = {u"宋体"_s, u"SimSun"_s, u"新宋体"_s, u"NSimSun"_s,
                                    u"楷体"_s, u"KaiTi"_s,  u"仿宋"_s,   u"FangSong"_s};
    const QStringList sansNames = {u"黑体"_s, u"SimHei"_s, u"微软雅黑"_s, u"Microsoft YaHei"_s};
    const QStringList families = QFontDatabase::families();
    for (const QString& n : serifNames)
        if (!families.contains(n))
            QFont::insertSubstitutions(n, songFaces());
    for (const QString& n : sansNames)
        if (!families.contains(n))
            QFont::insertSubstitutions(n, heiFaces());
}

// The families a memo font prints with: its own (or a TrueType stand-in for
// a CFF face), then the TrueType CJK faces for what it lacks.
QStringList printFamilies(const MemoFont& font) {
    static QHash<QString, QStringList> known;
    const QMutexLocker lock(&fontsMutex());
    const QString key = u"%1|%2|%3"_s.arg(font.family).arg(font.bold).arg(font.italic);
    auto it = known.find(key);
    if (it != known.end())
        return *it;
    const QStringList& faces = isSongStyle(font.family) ? songFaces() : heiFaces();
    QFont probe(font.family);
    probe.setBold(font.bold);
    probe.setItalic(font.italic);
    QRawFont raw = QRawFont::fromFont(probe);
    const bool cff = raw.isValid() && raw.fontTable("glyf").isEmpty();
    QStringList out = cff ? faces : QStringList{font.family} + faces;
    out.removeDuplicates();
    return *known.insert(key, out);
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

// The width text is broken to inside a memo, in layout units; painting and
// measuring use the same figure so both break the same lines.
double textWidth(double memoWidthMm) {
    return std::max(1.0, memoWidthMm * Units - 2 * Padding * Units);
}

// A line of a memo's text and where it sits below the text's top, mm.
struct TextLine {
    QString text;
    double top;
    double bottom;
};

bool printsFigure(QStringView text);
std::optional<QString> keepFiguresWhole(const QString& text, const QFont& font, double width);

// Breaks the text into lines as QPainter::drawText does for the memo, so a
// page can end between two lines; a figure on one line.
QList<TextLine> layoutLines(const Memo& m, const QString& text) {
    const QFont font = MemoQFont(m.font);
    QString t = m.wrap && printsFigure(text)
                    ? keepFiguresWhole(text, font, textWidth(m.rect.width())).value_or(text)
                    : text;
    t.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(t, font);
    QTextOption option;
    option.setWrapMode(m.wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const double leading = QFontMetrics(font).leading();
    const double width = textWidth(m.rect.width());
    QList<TextLine> out;
    double y = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        y = std::ceil(y + leading);
        QString piece = t.mid(line.textStart(), line.textLength());
        if (piece.endsWith(QChar::LineSeparator))
            piece.chop(1);
        out.append({piece, y / Units, (y + line.height()) / Units});
        y += line.height();
    }
    layout.endLayout();
    return out;
}

// What of a line fits `room` (layout units), cut after the last whole
// character that shows. The line is measured a few characters at a time
// from its start, never whole: a long line would cost its length, and its
// width would overflow the text engine's fixed-point figures (past some
// 70,000 characters at 14 pt), giving any cut at all.
QString cutLine(const QFontMetricsF& metrics, QStringView line, double room) {
    constexpr qsizetype Window = 4096; // characters looked at at once
    constexpr qsizetype Chunk = 32;    // characters measured at once
    double used = 0;
    qsizetype start = 0; // the line up to here fits
    qsizetype window = Window;
    while (start < line.size()) {
        const QString part = line.mid(start, window).toString();
        const bool last = start + part.size() >= line.size();
        // Where each character ends in the window; a character made of
        // several (a letter and its marks) may go on past the window's end.
        QList<qsizetype> ends;
        QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, part);
        for (qsizetype at = chars.toNextBoundary(); at > 0; at = chars.toNextBoundary())
            if (at < part.size() || last)
                ends << at;
        if (ends.isEmpty()) {
            window *= 2;
            continue;
        }
        window = Window;
        qsizetype from = 0;
        for (qsizetype i = 0; i < ends.size(); i += Chunk) {
            const qsizetype n = std::min(Chunk, ends.size() - i);
            const double w = metrics.horizontalAdvance(part.mid(from, ends[i + n - 1] - from));
            if (used + w <= room) {
                used += w;
                from = ends[i + n - 1];
                continue;
            }
            // The edge lies among these: the last whole one that fits.
            qsizetype fits = from;
            for (qsizetype k = i; k < i + n; ++k) {
                if (used + metrics.horizontalAdvance(part.mid(from, ends[k] - from)) > room)
                    break;
                fits = ends[k];
            }
            return line.left(start + fits).toString();
        }
        start += from;
    }
    return line.toString();
}

// The lines of a memo that does not wrap, each cut after the last whole
// character that shows in the memo: a text too long for its box prints what
// fits, never half a character at the edge, whatever its length.
QString cutToWidth(const Memo& m, const QString& text) {
    if (m.wrap || text.isEmpty())
        return text;
    const QFontMetricsF metrics(MemoQFont(m.font));
    // Drawn from the padding on, clipped at the memo's edge.
    const double room = std::max(0.0, (m.rect.width() - Padding) * Units);
    QString out;
    for (qsizetype at = 0;;) {
        const qsizetype end = text.indexOf(u'\n', at);
        out += cutLine(metrics, QStringView(text).mid(at, end < 0 ? -1 : end - at), room);
        if (end < 0)
            return out;
        out += u'\n';
        at = end + 1;
    }
}

// A text printed must show whole: a memo that would hide any of it (cut at
// its edge, wrapped below its foot, or run past its side) prints it in a
// smaller font, down to MinTextPt. A figure that not even that shows is
// refused; words print what shows at that size, ended by Ellipsis so that
// the cut shows. A text longer than MaxFigureText is no figure. A report
// shrunk to a smaller paper is refused where any text would fall below it.
constexpr double MinTextPt = 3;
constexpr qsizetype MaxFigureText = 1000;
constexpr QChar Ellipsis = u'\u2026';

bool hasDigit(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// A text that prints a figure: a line that is a number, after a caption
// ending in a colon where it has one and before a unit of a few characters
// ("合计：-12,345.67 元", "12个月"). A name or a remark
// with digits in it is cut at the memo's edge as any text is.
bool isFigure(QStringView text) {
    static const QRegularExpression number(uR"(^[-+]?[¥￥$]?\d[\d,]*(\.\d+)?\s*[^\d\sA-Za-z]{0,3}$)"_s);
    for (qsizetype at = 0; at <= text.size();) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        const QStringView line = text.mid(at, end - at);
        const qsizetype colon = std::max(line.lastIndexOf(u'：'), line.lastIndexOf(u':'));
        if (number.match(line.mid(colon + 1).trimmed()).hasMatch())
            return true;
        at = end + 1;
    }
    return false;
}

bool printsFigure(QStringView text) {
    return text.size() <= MaxFigureText && hasDigit(text) && isFigure(text);
}

// A memo's text as QTextLayout takes it: a line break starts a new line as
// drawText starts one, tabs and carriage returns show as spaces.
QString layoutText(const QString& text) {
    QString t = text;
    for (QChar& c : t)
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    return t;
}

// The text with a line break put before each figure that wrapping at
// `width` (layout units) would break: a minus alone at a line's end reads as
// a positive amount on the next. None where a figure is wider than a line.
std::optional<QString> keepFiguresWhole(const QString& text, const QFont& font, double width) {
    static const QRegularExpression number(uR"([-+]?[¥￥$]?\d[\d,]*(?:\.\d+)?%?)"_s);
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() > 1)
            spans.append({m.capturedStart(), m.capturedEnd()});
    }
    QString t = text;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    // Each round moves one figure to a line of its own start.
    for (qsizetype round = 0; round <= spans.size(); ++round) {
        QTextLayout layout(layoutText(t), font);
        layout.setTextOption(option);
        QList<qsizetype> starts;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            starts << line.textStart();
        }
        layout.endLayout();
        const auto broken = std::find_if(spans.begin(), spans.end(), [&](const auto& span) {
            return std::any_of(starts.begin(), starts.end(),
                               [&](qsizetype at) { return at > span.first && at < span.second; });
        });
        if (broken == spans.end())
            return t;
        const qsizetype at = broken->first;
        // A figure that starts its line and is broken all the same is wider than it.
        if (at == 0 || t[at - 1] == u'\n' || starts.contains(at))
            return std::nullopt;
        t.insert(at, u'\n');
        for (auto& span : spans)
            if (span.first >= at) {
                ++span.first;
                ++span.second;
            }
    }
    return std::nullopt;
}

// Whether the whole text shows in a memo of that size with its font at
// `pt`: lines placed as PaintMemo places them, a line that does not wrap cut
// as cutToWidth cuts it.
bool wholeShows(const Memo& m, const QSizeF& sizeMm, const QString& text, double pt,
                QString* kept = nullptr) {
    MemoFont f = m.font;
    f.size = pt;
    const QFont font = MemoQFont(f);
    const QFontMetricsF metrics(font);
    const double width = textWidth(sizeMm.width()), height = sizeMm.height() * Units;
    const double room = std::max(0.0, (sizeMm.width() - Padding) * Units);
    constexpr double Slack = 0.5; // layout units
    // Most figures are one short line well inside their memo.
    if (text.size() <= 64 && !text.contains(u'\n') &&
        metrics.horizontalAdvance(text) <= (m.wrap ? width : room) && metrics.height() <= height) {
        if (kept)
            *kept = text;
        return true;
    }
    // A figure is never broken over two lines.
    const std::optional<QString> unbroken = m.wrap ? keepFiguresWhole(text, font, width) : text;
    if (!unbroken)
        return false;
    const QString t = layoutText(*unbroken);
    QTextLayout layout(t, font);
    QTextOption option;
    option.setWrapMode(m.wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const double leading = metrics.leading();
    struct Placed {
        qsizetype start, length;
        double top, bottom;
        bool wide;
    };
    QList<Placed> lines;
    double y = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m.wrap ? width : 0x01000000);
        y = std::ceil(y + leading);
        lines.append({line.textStart(), line.textLength(), y, y + line.height(),
                      m.wrap && line.naturalTextWidth() > width + Slack});
        y += line.height();
    }
    layout.endLayout();
    // Text taller than its memo is placed by its alignment and cut at both ends.
    const double over = y - height;
    const double shift = over <= 0 ? 0 : m.valign == VAlign::Top ? 0 : m.valign == VAlign::Center ? -over / 2 : -over;
    for (const Placed& l : lines) {
        QStringView line = QStringView(t).mid(l.start, l.length);
        if (line.endsWith(QChar::LineSeparator))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (l.top + shift < -Slack || l.bottom + shift > height + Slack || l.wide)
            return false;
        if (!m.wrap && !line.mid(cutLine(metrics, line, room).size()).trimmed().isEmpty())
            return false;
    }
    if (kept)
        *kept = *unbroken;
    return true;
}

// More characters than this never show in a memo of that size at `pt`:
// lines no lower than 0.8 em, characters no narrower than 0.1 em. A text
// past it is cut without laying it out at every size.
qsizetype mostShown(const QSizeF& sizeMm, double pt) {
    const double em = pt * 25.4 / 72;
    const double lines = std::floor(std::max(0.0, sizeMm.height()) / (0.8 * em)) + 1;
    const double perLine = std::floor(std::max(0.0, sizeMm.width()) / (0.1 * em)) + 2;
    return qsizetype(std::min(lines * perLine, 1e9));
}

// Measuring text in a report's fonts loads each glyph afresh, some
// microseconds a glyph, and a list fits each of its rows at several sizes.
// The sizes are tried on widths of single characters, measured once in each
// thread and grown with the font (the fonts are not hinted).
constexpr double ReferencePixels = 1000; // layout units

struct FontWidths {
    double ascent = 0, descent = 0, leading = 0; // at ReferencePixels
    QHash<char32_t, double> widths;
};

int pixelSize(double pt) {
    return std::max(1, int(std::lround(pt * 25.4 / 72.0 * Units)));
}

class CharWidths {
public:
    explicit CharWidths(const MemoFont& font) : font_(font) {
        thread_local std::map<QString, FontWidths> known;
        const QString key = u"%1|%2|%3"_s.arg(font.family).arg(font.bold).arg(font.italic);
        auto it = known.find(key);
        if (it == known.end()) {
            const QFontMetricsF metrics(reference());
            it = known.emplace(key, FontWidths{metrics.ascent(), metrics.descent(), metrics.leading(), {}})
                     .first;
        }
        known_ = &it->second;
    }
    const FontWidths& font() const { return *known_; }
    // The width of the character at `at` (a pair of surrogates counts as
    // one, read from its first) at ReferencePixels.
    double of(QStringView text, qsizetype at) {
        const QChar c = text[at];
        if (c == QChar::LineSeparator)
            return 0;
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[at + 1]);
        auto it = known_->widths.find(code);
        if (it == known_->widths.end()) {
            if (!metrics_)
                metrics_.emplace(reference());
            it = known_->widths.insert(code, metrics_->horizontalAdvance(QString::fromUcs4(&code, 1)));
        }
        return *it;
    }

private:
    QFont reference() const {
        QFont f = MemoQFont(font_);
        f.setPixelSize(int(ReferencePixels));
        return f;
    }
    MemoFont font_;
    FontWidths* known_ = nullptr;
    std::optional<QFontMetricsF> metrics_;
};

// A text in the pieces a line may end after (where it does not wrap, its
// lines), with their widths at ReferencePixels.
struct Piece {
    qsizetype start, end;
    double width;  // without the blanks after it
    double blanks; // the blanks after it
    bool breaks;   // a line break ends it
};

QList<Piece> piecesOf(const QString& t, bool wrap, CharWidths& widths) {
    QList<Piece> out;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, t);
    qsizetype from = 0;
    for (qsizetype at = lines.toNextBoundary(); at > 0; at = lines.toNextBoundary()) {
        const bool breaks = t[at - 1] == QChar::LineSeparator;
        if (!wrap && !breaks && at < t.size())
            continue;
        Piece p{from, at, 0, 0, breaks};
        for (qsizetype i = from; i < at; ++i) {
            if (t[i].isLowSurrogate() && i > from)
                continue;
            const double w = widths.of(t, i);
            if (t[i].isSpace()) {
                p.blanks += w;
            } else {
                p.width += p.blanks + w;
                p.blanks = 0;
            }
        }
        out.append(p);
        from = at;
    }
    return out;
}

// Lines of text as wholeShows places them: how many of a font's lines fit
// `height` layout units.
int linesFitting(const FontWidths& f, double scale, double height) {
    const double leading = f.leading * scale, line = (f.ascent + f.descent) * scale;
    double y = -leading;
    int n = 0;
    while (n < 100000) {
        const double top = std::ceil(y + leading);
        if (top + line > height)
            break;
        y = top + line;
        ++n;
    }
    return n;
}

// Where the text as laid out in `pieces` at `pt` stops showing in the memo:
// its length where it all shows. `sign` is the width to keep free at the end
// of the last line shown (at ReferencePixels).
qsizetype shownUpTo(const Memo& m, const QSizeF& sizeMm, const QString& t, const QList<Piece>& pieces,
                    CharWidths& widths, double pt, double sign = 0) {
    const double scale = pixelSize(pt) / ReferencePixels;
    const double room =
        (m.wrap ? textWidth(sizeMm.width()) : std::max(0.0, (sizeMm.width() - Padding) * Units)) / scale;
    const int most = linesFitting(widths.font(), scale, sizeMm.height() * Units);
    // Where the characters of [from, to), set after `x`, pass `width`.
    const auto within = [&](qsizetype from, qsizetype to, double x, double width) {
        for (qsizetype i = from; i < to; ++i) {
            if (t[i].isLowSurrogate() && i > from)
                continue;
            if ((x += widths.of(t, i)) > width)
                return i;
        }
        return to;
    };
    if (most == 0)
        return 0;
    int line = 1;
    double x = 0;
    qsizetype lineStart = 0;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        if (x > 0 && x + p.width > room) {
            if (line == most)
                return within(lineStart, p.start, 0, room - sign);
            ++line;
            x = 0;
            lineStart = p.start;
        }
        if (p.width > room)
            return within(p.start, p.end, x, room - sign);
        x += p.width + p.blanks;
        if (p.breaks && k + 1 < pieces.size()) {
            if (line == most)
                return within(lineStart, p.end - 1, 0, room - sign);
            ++line;
            x = 0;
            lineStart = p.end;
        }
    }
    return t.size();
}

// How a text prints in a memo of that size: in the memo's font where it
// shows whole, else in the largest font down to MinTextPt that shows it.
// Where none does, a figure is refused (none), and words print the part
// that shows at the least size before Ellipsis.
struct Fitted {
    double pt;
    QString shown; // the text, or the part of it that shows
    bool cut = false;
};

// Sizes keep to a grid of SizeStep from the least: the rows of a list then
// share their fonts. What the widths show within Room of the memo shows in
// it: words are not laid out again, so a list of long names prints as
// quickly as one of short ones; a figure, which must lose no digit, is.
constexpr double SizeStep = 0.1;
constexpr double Room = 0.97;

std::optional<Fitted> fitToMemo(const Memo& m, const QSizeF& sizeMm, const QString& text) {
    const double own = m.font.size;
    if (text.trimmed().isEmpty())
        return Fitted{own, text};
    const double least = std::min(own, MinTextPt);
    const qsizetype most = mostShown(sizeMm, least);
    const bool figure = printsFigure(text);
    const QString t = layoutText(text.size() <= most ? text : text.left(most + 1));
    CharWidths widths(m.font);
    const QList<Piece> pieces = piecesOf(t, m.wrap, widths);
    const QSizeF room = sizeMm * Room;
    const auto seemsWhole = [&](double pt) { return shownUpTo(m, room, t, pieces, widths, pt) == t.size(); };
    // A figure prints as its last size that showed it laid it out: with a
    // line break before a figure that wrapping would break.
    QString kept = text;
    const auto shows = [&](double pt) {
        return !figure ? seemsWhole(pt) : wholeShows(m, sizeMm, text, pt, &kept);
    };
    if (text.size() <= most) {
        // Well inside its memo, a text shows whole: most do.
        if (shows(own))
            return Fitted{own, kept};
        const auto size = [&](int step) { return std::floor((step * SizeStep + least) * 100 + 1e-6) / 100; };
        int lo = 0, hi = int(std::ceil((own - least) / SizeStep - 1e-9));
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (seemsWhole(size(mid)) ? lo : hi) = mid;
        }
        // A figure is laid out at the size its widths give, and smaller
        // until it shows.
        for (int step = lo, tries = 0; step >= 0 && tries < 3; --step, ++tries)
            if (shows(size(step)))
                return Fitted{size(step), kept};
        if (figure && lo > 2 && shows(least)) {
            for (hi = lo - 2, lo = 0; hi - lo > 1;) {
                const int mid = (lo + hi) / 2;
                (shows(size(mid)) ? lo : hi) = mid;
            }
            shows(size(lo));
            return Fitted{size(lo), kept};
        }
    }
    if (figure)
        return std::nullopt;
    // The longest start that shows whole with the sign after it.
    qsizetype n = shownUpTo(m, room, t, pieces, widths, least, widths.of(QString(Ellipsis), 0));
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate())
        --n;
    QString shown = text.left(n);
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return Fitted{least, shown, true};
}

QString valueText(const QVariant& v, const QString& format) {
    return format.isEmpty() ? PlainText(v) : DisplayFormat(format).apply(v);
}

} // namespace

QString CutToMemoWidth(const Memo& memo, const QString& text) {
    const std::optional<Fitted> fit = fitToMemo(memo, memo.rect.size(), text);
    if (!fit)
        return cutToWidth(memo, text);
    Memo printed = memo;
    printed.font.size = fit->pt;
    return cutToWidth(printed, fit->shown);
}

QFont MemoQFont(const MemoFont& font) {
    substituteFonts();
    QFont f;
    f.setFamilies(printFamilies(font));
    f.setPixelSize(pixelSize(font.size));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

// The sides of a memo's frame, `ru` in layout units; within `near` only (in
// the same units) unless it is empty: a side mostly out of sight costs its
// whole length.
void paintFrame(QPainter& p, const QRectF& ru, int frame, const QRectF& near) {
    if (frame == FrameNone)
        return;
    QPen pen(Qt::black, FrameWidth * Units);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    // Cut a pen's width outside `near`, where the cut end's cap does not show.
    const QRectF keep = near.isEmpty() ? QRectF() : near.adjusted(-2 * FrameWidth * Units, -2 * FrameWidth * Units,
                                                                  2 * FrameWidth * Units, 2 * FrameWidth * Units);
    const auto side = [&](QPointF a, QPointF b) {
        if (!keep.isEmpty()) {
            if (a.y() == b.y()) {
                if (a.y() < keep.top() || a.y() > keep.bottom())
                    return;
                a.setX(std::max(a.x(), keep.left()));
                b.setX(std::min(b.x(), keep.right()));
            } else {
                if (a.x() < keep.left() || a.x() > keep.right())
                    return;
                a.setY(std::max(a.y(), keep.top()));
                b.setY(std::min(b.y(), keep.bottom()));
            }
            if (a.x() > b.x() || a.y() > b.y())
                return;
        }
        p.drawLine(a, b);
    };
    if (frame & FrameLeft)
        side(ru.topLeft(), ru.bottomLeft());
    if (frame & FrameTop)
        side(ru.topLeft(), ru.topRight());
    if (frame & FrameRight)
        side(ru.topRight(), ru.bottomRight());
    if (frame & FrameBottom)
        side(ru.bottomLeft(), ru.bottomRight());
}

} // namespace

void PaintMemo(QPainter& p, const QRectF& r, const Memo& style, const QString& text) {
    p.save();
    p.scale(1 / Units, 1 / Units);
    QRectF ru(r.x() * Units, r.y() * Units, r.width() * Units, r.height() * Units);
    paintFrame(p, ru, style.frame, QRectF());
    if (!text.isEmpty()) {
        p.setPen(Qt::black);
        const QFont font = MemoQFont(style.font);
        p.setFont(font);
        QRectF inner(ru.x() + Padding * Units, ru.y(), textWidth(r.width()), ru.height());
        // Room above and below the text too, as far as the memo has it to
        // spare: a line that only just fits keeps its place.
        const double need = QFontMetricsF(font).boundingRect(inner, textFlags(style), text).height();
        const double pad = std::clamp((ru.height() - need) / 2, 0.0, Padding * Units);
        inner.adjust(0, pad, 0, -pad);
        p.setClipRect(ru, Qt::IntersectClip);
        // A line that does not wrap is measured to show up to the memo's
        // edge (cutToWidth): cut there, not at the padding.
        p.drawText(inner, textFlags(style) | (style.wrap ? 0 : Qt::TextDontClip), text);
    }
    p.restore();
}

MemoPicture::MemoPicture(const Memo& style, const QString& text, const QSizeF& sizeMm)
    : style_(style), text_(text), size_(sizeMm) {
    // A text of several length variants is left to PaintMemo.
    if (text.isEmpty() || text.contains(QChar(0x9c)))
        return;
    // The lines are those QPainter::drawText lays out in PaintMemo: the box
    // inside the padding, room above and below where the text leaves it,
    // lines on whole units, laid out until one passes the box's foot.
    const QFont font = MemoQFont(style.font);
    const int flags = textFlags(style);
    layout_ = std::make_unique<QTextLayout>(layoutText(text), font);
    layout_->setCacheEnabled(true);
    const double boxHeight = sizeMm.height() * Units;
    const double boxWidth = textWidth(sizeMm.width());
    const double leading = QFontMetricsF(font).leading();
    double height = -leading, width = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(style.wrap ? boxWidth : 0x01000000);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
        if (height >= boxHeight)
            break;
    }
    layout_->endLayout();
    // Measured whole, a text that reaches the foot leaves no room; one that
    // does not was laid out whole above.
    const double pad = height >= boxHeight ? 0.0 : std::clamp((boxHeight - height) / 2, 0.0, Padding * Units);
    const QRectF r(Padding * Units, pad, boxWidth, boxHeight - 2 * pad);
    const double top = flags & Qt::AlignBottom ? r.height() - height
                       : flags & Qt::AlignVCenter ? (r.height() - height) / 2
                                                  : 0.0;
    const auto across = [&](double advance) {
        return flags & Qt::AlignRight ? r.width() - advance : flags & Qt::AlignHCenter ? (r.width() - advance) / 2 : 0.0;
    };
    // A text that wraps is cut at the padding, as drawText cuts it.
    if (style.wrap && !r.contains(QRectF(r.x() + across(width), r.y() + top, width, height)))
        clip_ = r;
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        const QPointF at(r.x() + across(line.horizontalAdvance()), r.y() + top);
        // Glyphs may reach past their line's box: a line's height around it.
        const double reach = line.height();
        lines_.append({QRectF(at + line.position(), QSizeF(line.horizontalAdvance(), line.height()))
                           .adjusted(-reach, -reach, reach, reach),
                       at, line.glyphRuns()});
    }
}

MemoPicture::~MemoPicture() = default;

void MemoPicture::paint(QPainter& p, const QPointF& at, const QRectF& area, GlyphMasks* masks) const {
    if (!layout_) {
        PaintMemo(p, QRectF(at, size_), style_, text_);
        return;
    }
    const QRectF box(QPointF(0, 0), size_ * Units);
    const QRectF near((area.topLeft() - at) * Units, area.size() * Units);
    p.save();
    p.translate(at);
    p.scale(1 / Units, 1 / Units);
    // The frame as PaintMemo draws it, as far as it shows.
    paintFrame(p, box, style_.frame, near);
    const QRectF wanted = near & box;
    if (wanted.isEmpty()) {
        p.restore();
        return;
    }
    p.setPen(Qt::black);
    p.setClipRect(box, Qt::IntersectClip);
    if (!clip_.isEmpty())
        p.setClipRect(clip_, Qt::IntersectClip);
    for (int i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (!line.box.intersects(wanted))
            continue;
        if (!masks) {
            layout_->lineAt(i).draw(&p, line.at);
            continue;
        }
        for (const QGlyphRun& run : line.glyphs)
            if (!masks->draw(p, run, line.at))
                p.drawGlyphRun(line.at, run);
    }
    p.restore();
}

void ReportProgress::at(qint64 done, qint64 total) {
    if (stop.load())
        throw ReportStopped();
    permille.store(total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0);
}

Report::Report(ReportTemplate layout, QString fileName)
    : layout_(std::move(layout)), fileName_(std::move(fileName)) {}

void Report::load(const QString& path) {
    layout_ = ReportTemplate::load(path);
    printPage_.reset();
    fileName_ = path;
    filled_.clear();
    sources_.clear();
    prepared_ = false;
}

void Report::loadFromText(const QString& text) {
    layout_ = ReportTemplate::parse(text);
    printPage_.reset();
    fileName_.clear();
    filled_.clear();
    sources_.clear();
    prepared_ = false;
}

void Report::setPrintPage(const PageSetup& page) {
    printPage_ = page;
    prepared_ = false;
}

namespace {

// Millimetres as the words give them, to a tenth.
QString mmText(double mm) {
    QString s = QString::number(std::round(mm * 10) / 10, 'f', 1);
    if (s.endsWith(u".0"))
        s.chop(2);
    return s;
}

// The top and bottom margins of a page, as the refusals name them.
QString marginsText(const PageSetup& p) {
    return u"上边距 %1 毫米、下边距 %2 毫米"_s.arg(mmText(p.margins.top()), mmText(p.margins.bottom()));
}

// What a memo's font would shrink to, to a tenth, or cut to hundredths
// where a tenth would read as the least size allowed (2.97 once read "3.0").
QString unreadable(const QString& memo, double pt) {
    QString size = QString::number(pt, 'f', 1);
    if (size.toDouble() >= MinTextPt)
        size = QString::number(std::min(std::floor(pt * 100 + 1e-6), MinTextPt * 100 - 1) / 100, 'f', 2);
    return u"文本框“%1”的字会缩小到 %2 磅，看不清"_s.arg(memo, size);
}

} // namespace

ReportError Report::tooSmallOnPaper(double scale, const QString& what) const {
    const PageSetup& paper = printPage();
    const PageSetup& own = layout_.page;
    // Where the room between the top and bottom margins decides, they are
    // named with the room they leave, and making them smaller is a way out.
    bool byHeight = false;
    PaperScale(layout_, paper, &byHeight);
    QStringList ways;
    if (byHeight)
        ways << u"把页边距改小"_s;
    ways << u"选择更大的纸张"_s;
    // The template's own paper is a way out only where it is another paper
    // (not the one chosen with other margins) and the report fits it as
    // designed: a template wider than its own paper is the design's to change.
    const bool otherPaper = paper.size != own.size || paper.landscape != own.landscape;
    if (PaperScale(layout_, own) < 1)
        ways << u"在报表设计中把伸出“%1”纸张的文本框移进纸张或改窄"_s.arg(PaperText(own));
    else if (otherPaper)
        ways << u"选择报表原来的纸张“%1”"_s.arg(PaperText(own));
    const QString room =
        byHeight ? u"%1之间只有 %2 毫米高，"_s.arg(
                       marginsText(paper),
                       mmText(paper.paper().height() - paper.margins.top() - paper.margins.bottom()))
                 : QString();
    return ReportError(
        u"无法用“%1”纸张打印：%2报表要缩小到原来的 %3% 才放得下，%4。请在页面设置里%5后再试。"_s
            .arg(PaperText(paper), room)
            .arg(int(std::floor(scale * 100)))
            .arg(what, ways.join(u"，或"_s)));
}

void Report::fitSavedPages() {
    // Pages kept from an earlier print cannot be laid out again: each
    // shrinks whole to the paper, as a print dialog fits a page to it.
    const QSizeF own = layout_.page.paper(), paper = printPage().paper();
    const double scale = std::min({1.0, paper.width() / own.width(), paper.height() / own.height()});
    if (scale == scale_)
        return;
    const double by = scale / scale_;
    for (const ReportPage& page : pages_)
        for (const PageItem& item : page.items)
            if (by < 1 && !item.text.isEmpty() && item.style.font.size * by < MinTextPt)
                throw tooSmallOnPaper(scale, unreadable(item.style.name, item.style.font.size * by));
    scale_ = scale;
    for (ReportPage& page : pages_)
        for (PageItem& item : page.items) {
            item.rect = QRectF(item.rect.topLeft() * by, item.rect.size() * by);
            item.style.font.size *= by;
        }
}

bool Report::setMemo(QStringView name, const QString& text, const QString& source) {
    const Memo* m = layout_.findMemo(name);
    if (!m)
        return false;
    filled_.insert(m->name.toLower(), text);
    if (source.isEmpty())
        sources_.remove(m->name.toLower());
    else
        sources_.insert(m->name.toLower(), source);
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
            if (haveData && data_->columns().find(col) >= 0)
                v = SumText(data_, col, memo.format);
        } else if (haveData && data_->columns().find(name) >= 0) {
            v = row >= 0 && row < data_->rowCount() ? valueText(data_->row(row).value(name), memo.format)
                                                    : QString();
        }
        out += v ? *v : t.mid(open, close - open + 1);
        i = close + 1;
        // Columns repeated in a memo multiply: stop before the text does.
        if (laidOut_ + out.size() > MaxReportText)
            spend(out.size());
    }
    return out;
}

namespace {

ReportError tooLarge(const QString& what) {
    return ReportError(
        u"报表太大（%1），无法预览和打印。请减少要打印的数据，或在报表设计中加大纸张和文本框后再试。"_s.arg(
            what));
}

} // namespace

void Report::spend(qsizetype characters) const {
    laidOut_ += characters;
    if (laidOut_ > MaxReportText)
        throw tooLarge(u"文字超过 %1 万个"_s.arg(MaxReportText / 10000));
}

struct Report::Lines {
    QString text;
    QList<TextLine> lines;
};

const Report::Lines& Report::linesOf(const Memo& memo, const QString& text) const {
    std::shared_ptr<Lines>& known = lines_[&memo];
    if (known && known->text == text)
        return *known;
    spend(text.size());
    known = std::make_shared<Lines>(Lines{text, layoutLines(memo, text)});
    linesLaidOut_ += known->lines.size();
    if (linesLaidOut_ > MaxReportLines)
        throw tooLarge(u"伸展的文本框超过 %1 万行"_s.arg(MaxReportLines / 10000));
    return *known;
}

double Report::bandHeight(const Band& band, int row, int page) const {
    double h = band.height;
    for (const Memo& m : band.memos) {
        if (!m.stretch)
            continue;
        QString text = memoOutput(m, row, page, 0);
        if (text.isEmpty())
            continue;
        const QList<TextLine>& lines = linesOf(m, text).lines;
        if (!lines.isEmpty())
            h = std::max(h, m.rect.y() + lines.last().bottom + 2 * Padding);
    }
    return h;
}

void Report::checkRows(int rows) const {
    const Band* master = sheet_.band(BandKind::MasterData);
    if (!master || rows <= 0)
        return;
    if (qint64(rows) * master->memos.size() > MaxReportItems)
        throw tooLarge(u"文本框超过 %1 万个"_s.arg(MaxReportItems / 10000));
    // A row takes its band's height at least, and a page holds no more rows
    // than fit between its margins.
    const PageSetup& ps = sheet_.page;
    const double room = ps.paper().height() - ps.margins.top() - ps.margins.bottom();
    if (master->height > 0 && master->height <= room) {
        const qint64 perPage = qint64(std::floor(room / master->height + 1e-6));
        if ((rows + perPage - 1) / perPage > MaxReportPages)
            throw tooLarge(u"超过 %1 页"_s.arg(MaxReportPages));
    }
}

void Report::prepare(ReportProgress* progress) {
    // The page setting takes any paper and margins: one with no room inside
    // them would shrink the pages below nothing.
    QString advice;
    if (const QString fault = PageSetupFault(printPage(), &advice); !fault.isEmpty())
        throw ReportError(fault + u"。"_s + advice);
    if (fixed_) {
        fitSavedPages();
        prepared_ = true;
        return;
    }
    // A memo beyond its page or band prints where the designer shows it.
    BringMemosOntoPage(layout_);
    sheet_ = layout_;
    scale_ = PaperScale(layout_, printPage());
    if (scale_ < 1) {
        ScaleLayout(sheet_, scale_);
        for (const Band& b : sheet_.bands)
            for (const Memo& m : b.memos) {
                const auto filled = filled_.constFind(m.name.toLower());
                const bool text = filled != filled_.cend() ? !filled->isEmpty() : !m.text.isEmpty();
                if (text && m.font.size < MinTextPt)
                    throw tooSmallOnPaper(scale_, unreadable(m.name, m.font.size));
            }
    }
    sheet_.page = printPage();
    // Pass 1: where each band goes.
    const PageSetup& ps = sheet_.page;
    const double top = ps.margins.top();
    const double bottom = ps.paper().height() - ps.margins.bottom();
    const Band* title = sheet_.band(BandKind::Title);
    const Band* pageHeader = sheet_.band(BandKind::PageHeader);
    const Band* columnHeader = sheet_.band(BandKind::ColumnHeader);
    const Band* master = sheet_.band(BandKind::MasterData);
    const Band* columnFooter = sheet_.band(BandKind::ColumnFooter);
    const Band* summary = sheet_.band(BandKind::Summary);
    const Band* pageFooter = sheet_.band(BandKind::PageFooter);
    const int rows = master && data_ && data_->isOpen() ? data_->rowCount() : 0;
    checkRows(rows);
    constexpr double Slack = 1e-6;
    laidOut_ = linesLaidOut_ = 0;
    lines_.clear();
    struct Forget {
        QHash<const Memo*, std::shared_ptr<Lines>>& lines;
        ~Forget() { lines.clear(); }
    } forget{lines_};

    QList<QList<Placed>> layout;
    qsizetype onPage = 0, items = 0;
    // Every memo of a placed band is an item of its page.
    auto count = [&](const Band* b) {
        onPage += b->memos.size();
        items += b->memos.size();
        if (onPage > MaxPageItems)
            throw tooLarge(u"一页上的文本框超过 %1 个"_s.arg(MaxPageItems));
        if (items > MaxReportItems)
            throw tooLarge(u"文本框超过 %1 万个"_s.arg(MaxReportItems / 10000));
    };
    double y = 0;
    double limit = bottom;    // the foot of the room above the page footer
    double pageFooterH = 0;   // the page footer's room, kept as the page starts
    double columnFooterH = 0; // the column footer's room under the page's rows
    int lastRow = -1;
    bool rowsPending = rows > 0; // rows still to come keep room for their column footer
    bool pageHasContent = false; // more than the bands every page repeats
    bool rowsOnPage = false;
    bool columnFooterOnPage = false; // placed under the page's last row already
    // Room every page keeps for a row: its band's height, or half the page
    // where the band is taller and goes on in pieces anyway.
    const double rowRoom = master ? std::min(master->height, (bottom - top) / 2) : 0;
    auto pageIndex = [&] { return int(layout.size()) - 1; };
    auto reserve = [&] { return rowsPending ? columnFooterH : 0.0; };

    // The bands the page repeats, with the row each reads and its height.
    struct Repeated {
        const Band* band;
        int row;
        double height;
    };
    QList<Repeated> repeated;
    // What the page repeats leaves too little room: the memo that grew its
    // band most is named, or the bands where none grew.
    auto noRoom = [&] {
        const QString rest = rowsPending ? u"一行数据"_s : u"报表的其余内容"_s;
        const QString paper =
            u"“%1”纸张的%2之间只有 %3 毫米"_s.arg(PaperText(ps), marginsText(ps), mmText(bottom - top));
        // Smaller margins are a way out only where the paper is taller than what must fit.
        const auto smallerMargins = [&](double need) {
            return need < ps.paper().height() ? u"，或在页面设置里把页边距改小"_s : QString();
        };
        const Memo* grown = nullptr;
        const Repeated* in = nullptr;
        double most = Slack;
        for (const Repeated& rp : repeated)
            for (const Memo& m : rp.band->memos) {
                const QString text = m.stretch ? memoOutput(m, rp.row, pageIndex(), 0) : QString();
                const QList<TextLine>& lines = text.isEmpty() ? QList<TextLine>() : linesOf(m, text).lines;
                if (lines.isEmpty())
                    continue;
                const double grew = m.rect.y() + lines.last().bottom + 2 * Padding - rp.band->height;
                if (grew > most) {
                    most = grew;
                    grown = &m;
                    in = &rp;
                }
            }
        if (grown) {
            const QString band = u"“%1”"_s.arg(bandCaption(in->band->kind));
            return ReportError(u"无法打印：%1伸展后，%2高 %3 毫米。%2每页都要打印，%4，"
                               u"放不下%5。请把它改短%6后再试。"_s.arg(heavyField(*grown, in->row), band,
                                                                       mmText(in->height), paper, rest,
                                                                       smallerMargins(in->height)));
        }
        QStringList names;
        double total = 0;
        for (const Repeated& rp : repeated) {
            names << u"“%1”"_s.arg(bandCaption(rp.band->kind));
            total += rp.height;
        }
        return ReportError(u"无法打印：每页都要打印的%1共高 %2 毫米，%3，放不下%4。"
                           u"请在报表设计中把它们改低，或在页面设置里%5选择更大的纸张后再试。"_s.arg(
                               names.join(u'、'), mmText(total), paper, rest,
                               total < ps.paper().height() ? u"把页边距改小或"_s : QString()));
    };
    // A repeated band that reads more at the page's end than at its start.
    auto grewPast = [&](const Band* b, int row, double height) {
        repeated.removeIf([&](const Repeated& rp) { return rp.band == b; });
        repeated.append({b, row, height});
        return noRoom();
    };

    // Pages made by bands going on in pieces, and the band that made most:
    // where pieces make most of a report too long, its longest memo is named.
    int piecePages = 0;
    struct {
        const Memo* memo = nullptr;
        int row = -1;
        int pages = 0;
        qsizetype characters = 0;
    } longest;
    auto pagesPast = [&] {
        const QString what = u"超过 %1 页"_s.arg(MaxReportPages);
        if (!longest.memo || piecePages * 2 < int(layout.size()))
            return tooLarge(what);
        return ReportError(u"报表太大（%1），无法预览和打印：%2有 %3 个字。请把它改短后再试。"_s.arg(
            what, heavyField(*longest.memo, longest.row), QString::number(longest.characters)));
    };

    auto place = [&](const Band* b, int row, double h) {
        count(b);
        layout.back().append({b, row, y, h, -1, 0, {}});
        y += h;
        pageHasContent = true;
        rowsOnPage = rowsOnPage || b == master;
    };
    // Starts a page with the bands every page repeats: the page footer's room
    // at the foot, the page header (on the first page after the title) and,
    // with `columnHead`, the column header above the rows from `nextRow` on.
    auto newPage = [&](int nextRow, bool columnHead) {
        if (layout.size() >= MaxReportPages)
            throw pagesPast();
        layout.append(QList<Placed>());
        onPage = 0;
        y = top;
        rowsOnPage = false;
        columnFooterOnPage = false;
        repeated.clear();
        const int pg = pageIndex();
        const int headerRow = nextRow >= 0 ? nextRow : lastRow;
        pageFooterH = pageFooter ? bandHeight(*pageFooter, headerRow, pg) : 0;
        limit = bottom - pageFooterH;
        if (pageFooter)
            repeated.append({pageFooter, headerRow, pageFooterH});
        columnFooterH = rowsPending && columnFooter ? bandHeight(*columnFooter, headerRow, pg) : 0;
        if (rowsPending && columnFooter)
            repeated.append({columnFooter, headerRow, columnFooterH});
        if (pageHeader && (pg > 0 || !title)) {
            const double h = bandHeight(*pageHeader, headerRow, pg);
            repeated.append({pageHeader, headerRow, h});
            place(pageHeader, headerRow, h);
        }
        if (columnHead && columnHeader) {
            const double h = bandHeight(*columnHeader, nextRow, pg);
            repeated.append({columnHeader, nextRow, h});
            place(columnHeader, nextRow, h);
        }
        if (limit - reserve() - y < (rowsPending ? rowRoom : MinMemoMm) - Slack)
            throw noRoom();
        // Headers alone do not make a page full.
        pageHasContent = false;
    };
    // The column footer under the rows of the page, as tall as what it reads there.
    // Once a page: the rows' end places it, and a summary that goes on to
    // the next page breaks a page whose rows have it already.
    auto placeColumnFooter = [&] {
        if (!columnFooter || !rowsOnPage || columnFooterOnPage)
            return;
        const double h = std::max(columnFooterH, bandHeight(*columnFooter, lastRow, pageIndex()));
        if (y + h > limit + Slack)
            throw grewPast(columnFooter, lastRow, h);
        place(columnFooter, lastRow, h);
        columnFooterOnPage = true;
    };
    auto endPage = [&]() {
        if (!pageFooter)
            return;
        const double h = std::max(pageFooterH, bandHeight(*pageFooter, lastRow, pageIndex()));
        if (bottom - h < y - Slack)
            throw grewPast(pageFooter, lastRow, h);
        count(pageFooter);
        layout.back().append({pageFooter, lastRow, bottom - h, h, -1, 0, {}});
    };
    // Ends the page and starts the next, on which the rows go on from `nextRow`.
    auto breakPage = [&](int nextRow, bool columnHead) {
        placeColumnFooter();
        endPage();
        newPage(nextRow, columnHead);
    };
    auto breakPageAfter = [&](const Band* b, int row) {
        if (b == master)
            breakPage(row, true);
        else
            breakPage(rowsPending ? lastRow + 1 : -1, false);
    };

    // A band taller than the room a page has goes on over the next pages:
    // each piece takes the lines of its flowing memos that fit above the
    // page's foot, so nothing is printed over the footer or off the paper.
    auto placeInPieces = [&](const Band* b, int row) {
        struct Flow {
            int memo;
            QList<TextLine> lines;
            int next = 0;
        };
        QList<Flow> flows;
        const Memo* most = nullptr;
        qsizetype mostCharacters = 0;
        for (int i = 0; i < b->memos.size(); ++i) {
            const Memo& m = b->memos[i];
            const QString text = m.stretch ? memoOutput(m, row, pageIndex(), 0) : QString();
            if (text.isEmpty())
                continue;
            flows.append({i, linesOf(m, text).lines});
            if (text.size() > mostCharacters) {
                most = &m;
                mostCharacters = text.size();
            }
        }
        double from = 0;
        for (int n = 0;; ++n) {
            const bool first = n == 0;
            Placed piece{b, row, y, 0, n, from, {}};
            const double room = limit - reserve() - y;
            // The band's own height still to come, then its flowing lines.
            double need = std::max(0.0, b->height - from);
            bool done = need <= room + Slack;
            for (Flow& f : flows) {
                const double off = first ? b->memos[f.memo].rect.y() : 0;
                const int start = f.next;
                const double base = start < f.lines.size() ? f.lines[start].top : 0;
                while (f.next < f.lines.size() &&
                       off + 2 * Padding + f.lines[f.next].bottom - base <= room + Slack)
                    ++f.next;
                // A line taller than what a page leaves it would never fit.
                if (f.next == start && start < f.lines.size() && !pageHasContent) {
                    const double line = 2 * Padding + f.lines[start].bottom - f.lines[start].top;
                    if (line > room + Slack)
                        throw ReportError(
                            u"无法打印：“%1”里%2的一行文字高 %3 毫米，“%4”纸张的%5之间，一页上只有 %6 "
                            u"毫米可以放它。"
                            u"请在报表设计中把它的字号改小，或在页面设置里把页边距改小后再试。"_s.arg(
                                bandCaption(b->kind), heavyField(b->memos[f.memo], row), mmText(line),
                                PaperText(ps), marginsText(ps), mmText(room)));
                }
                QStringList text;
                for (int k = start; k < f.next; ++k)
                    text << f.lines[k].text;
                piece.lines.insert(f.memo, text.join(u'\n'));
                if (f.next > start)
                    need = std::max(need, off + 2 * Padding + f.lines[f.next - 1].bottom - base);
                done = done && f.next >= f.lines.size();
            }
            piece.height = done ? need : std::max(0.0, room);
            count(b);
            layout.back().append(piece);
            y += piece.height;
            pageHasContent = true;
            rowsOnPage = rowsOnPage || b == master;
            if (done)
                return;
            from += piece.height;
            if (b == master)
                lastRow = row;
            ++piecePages;
            if (most && n + 1 > longest.pages)
                longest = {most, row, n + 1, mostCharacters};
            breakPageAfter(b, row);
        }
    };
    // Places a band below what the page holds, on a new page when it does
    // not fit, in pieces when no page holds it.
    auto flow = [&](const Band* b, int row) {
        double h = bandHeight(*b, row, pageIndex());
        if (y + h + reserve() > limit + Slack && pageHasContent) {
            breakPageAfter(b, row);
            h = bandHeight(*b, row, pageIndex());
        }
        if (y + h + reserve() <= limit + Slack)
            place(b, row, h);
        else
            placeInPieces(b, row);
    };

    const int firstRow = rowsPending ? 0 : -1;
    newPage(firstRow, rowsPending && !title);
    if (title) {
        flow(title, firstRow);
        // The page header follows the title on its page, and the column
        // header with room for a row under it; else both start the next.
        const bool header = pageHeader && pageIndex() == 0;
        const bool columns = rowsPending && columnHeader;
        const double hp = header ? bandHeight(*pageHeader, firstRow, 0) : 0;
        const double hc = columns ? bandHeight(*columnHeader, firstRow, pageIndex()) : 0;
        if (y + hp + hc + reserve() + (rowsPending ? rowRoom : 0) > limit + Slack) {
            breakPage(firstRow, rowsPending);
        } else {
            if (header)
                place(pageHeader, firstRow, hp);
            if (columns)
                place(columnHeader, firstRow, hc);
        }
    }
    // Without rows the column header prints once, and may go on over pages.
    if (columnHeader && !rowsPending)
        flow(columnHeader, -1);
    for (int r = 0; r < rows; ++r) {
        if (progress)
            progress->at(r, 2 * qint64(rows));
        flow(master, r);
        lastRow = r;
    }
    placeColumnFooter();
    rowsPending = false;
    if (summary)
        flow(summary, lastRow);
    endPage();

    // Pass 2: the texts, now that the page count is known.
    const int total = int(layout.size());
    QList<ReportPage> pages;
    pages.reserve(total);
    for (int pg = 0; pg < total; ++pg) {
        if (progress)
            progress->at(total + qint64(pg), 2 * qint64(total));
        pages.append(pageItems(layout[pg], pg, total));
    }
    pages_ = std::move(pages);
    prepared_ = true;
}

ReportPage Report::pageItems(const QList<Placed>& placed, int pg, int total) const {
    ReportPage page;
    qsizetype onPage = 0;
    qint64 work = 0;
    // The memo and row of each item: a page too heavy names its heaviest
    // item as what to shorten (text so long is never what a template means),
    // or, where many items make the weight, says to print less.
    QList<std::pair<const Memo*, int>> origins;
    auto add = [&](PageItem&& item, const Memo& memo, int row) {
        page.items.append(std::move(item));
        origins.append({&memo, row});
        auto tooHeavy = [&](const QString& what, auto weight, auto limit) {
            qsizetype most = 0;
            for (qsizetype i = 1; i < page.items.size(); ++i)
                if (weight(page.items[i]) > weight(page.items[most]))
                    most = i;
            if (weight(page.items[most]) * 2 < limit)
                return tooLarge(what);
            const auto [m, r] = origins[most];
            return ReportError(u"报表太大（%1），无法预览和打印：%2有 %3 个字。请把它改短后再试。"_s.arg(
                what, heavyField(*m, r), QString::number(page.items[most].text.size())));
        };
        auto text = [](const PageItem& i) { return i.text.size(); };
        auto paintWork = [](const PageItem& i) {
            return MemoPaintWork(i.style.font, i.rect.size(), i.text.size());
        };
        if ((onPage += text(page.items.last())) > MaxPageText)
            throw tooHeavy(u"一页上的文字超过 %1 万个"_s.arg(MaxPageText / 10000), text, MaxPageText);
        if ((work += paintWork(page.items.last())) > MaxPaintWork)
            throw tooHeavy(u"一页上的文字太多或字号太大，无法在一秒内显示"_s, paintWork, MaxPaintWork);
    };
    for (const Placed& pl : placed) {
        for (int i = 0; i < pl.band->memos.size(); ++i) {
            const Memo& m = pl.band->memos[i];
            // A stretching memo fills its grown band, and so does a memo
            // that reaches the band's foot, so the cells of a row keep one
            // height and their frames meet.
            const bool fills = m.stretch || m.rect.bottom() >= pl.band->height - 0.01;
            PageItem item;
            item.style = m;
            if (pl.piece < 0) {
                // What is laid out counts: of a memo that does not wrap,
                // what fits its width, however long its text.
                QRectF r = m.rect.translated(0, pl.top);
                if (fills)
                    r.setHeight(std::max(r.height(), pl.height - m.rect.y()));
                item.rect = r;
                fitText(item, memoOutput(m, pl.row, pg, total), pl.row);
                spend(item.text.size());
            } else if (auto text = pl.lines.find(i); text != pl.lines.end()) {
                // A flowing memo's lines for this piece, from its top.
                const double off = pl.piece == 0 ? m.rect.y() : 0;
                item.text = *text;
                item.rect = QRectF(m.rect.x(), pl.top + off, m.rect.width(), pl.height - off);
                item.style.valign = VAlign::Top;
                item.style.wrap = false;
            } else {
                // Any other memo prints on the piece that holds its top; its
                // frame goes on along the pieces it reaches.
                const double y0 = std::max(m.rect.y(), pl.from);
                const double y1 = std::min(fills ? 1e9 : m.rect.bottom(), pl.from + pl.height);
                if (y1 <= y0 + 1e-9)
                    continue;
                const bool holdsTop = m.rect.y() >= pl.from && m.rect.y() < pl.from + pl.height;
                item.rect = QRectF(m.rect.x(), pl.top + y0 - pl.from, m.rect.width(), y1 - y0);
                if (holdsTop)
                    fitText(item, memoOutput(m, pl.row, pg, total), pl.row);
            }
            add(std::move(item), m, pl.row);
        }
    }
    return page;
}

void Report::fitText(PageItem& item, const QString& text, int row) const {
    const std::optional<Fitted> fit = fitToMemo(item.style, item.rect.size(), text);
    if (!fit) {
        constexpr int Shown = 20;
        const QString start = text.size() > Shown ? text.left(Shown) + u"……"_s : text;
        const QString where = row >= 0 && data_ && data_->isOpen() && row < data_->rowCount()
                                  ? u"第 %1 行的"_s.arg(row + 1)
                                  : QString();
        // Shrinking to the paper is to blame where the memo holds the figure
        // at the template's own size.
        Memo own = item.style;
        own.font.size /= scale_;
        if (scale_ < 1 && fitToMemo(own, item.rect.size() / scale_, text))
            throw tooSmallOnPaper(scale_, u"文本框“%1”放不下%2“%3”里的数字，字缩小到 %4 磅也放不全"_s.arg(
                                              item.style.name, where, start, QString::number(MinTextPt)));
        throw FigureTooWide(
            u"无法打印：文本框“%1”太小，放不下%2“%3”里的数字，字缩小到 %4 磅也放不全。"
            u"请在报表设计中把这个文本框加宽或加高后再试。"_s.arg(item.style.name, where, start)
                .arg(MinTextPt),
            item.style.name, where.isEmpty() ? -1 : row, text);
    }
    item.style.font.size = fit->pt;
    item.text = cutToWidth(item.style, fit->cut ? fit->shown + Ellipsis : fit->shown);
}

QString Report::heavyField(const Memo& memo, int row) const {
    const QString box = u"（文本框“%1”）"_s.arg(memo.name);
    if (filled_.contains(memo.name.toLower())) {
        const QString source = sources_.value(memo.name.toLower());
        return source.isEmpty() ? u"文本框“%1”的内容"_s.arg(memo.name) : source + box;
    }
    // The column of the memo whose value in that row is longest.
    const bool haveRow = data_ && data_->isOpen() && row >= 0 && row < data_->rowCount();
    QString column, value;
    for (qsizetype open = memo.text.indexOf(u'['); haveRow && open >= 0;
         open = memo.text.indexOf(u'[', open + 1)) {
        const qsizetype close = memo.text.indexOf(u']', open + 1);
        if (close < 0)
            break;
        const QString name = memo.text.mid(open + 1, close - open - 1).trimmed();
        if (data_->columns().find(name) < 0)
            continue;
        const QString v = valueText(data_->row(row).value(name), memo.format);
        if (column.isEmpty() || v.size() > value.size()) {
            column = name;
            value = v;
        }
    }
    if (column.isEmpty())
        return u"报表设计里文本框“%1”的文字"_s.arg(memo.name);
    // The column is called what its column header prints above it.
    QString title = u"[%1]"_s.arg(column);
    double overlap = 0;
    if (const Band* header = sheet_.band(BandKind::ColumnHeader))
        for (const Memo& h : header->memos) {
            const double o =
                std::min(h.rect.right(), memo.rect.right()) - std::max(h.rect.left(), memo.rect.left());
            const QString caption = h.text.simplified();
            if (o > overlap && !caption.isEmpty() && !caption.contains(u'[')) {
                overlap = o;
                title = u"“%1”"_s.arg(caption);
            }
        }
    constexpr int Shown = 10;
    const QString start = value.size() > Shown ? value.left(Shown) + u"……"_s : value;
    return u"第 %1 行%2一栏的“%3”"_s.arg(row + 1).arg(title, start) + box;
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

namespace {

// "QYRP" and the version of the saved-report layout below.
constexpr quint32 PreparedMagic = 0x51595250;
constexpr quint32 PreparedVersion = 1;

// A saved report holds what preparing one may make (the limits in
// report.h and reporttemplate.h): a file past them is damaged or crafted,
// and showing it would take minutes. An item is its rectangle (32 bytes),
// its text and its style: three names and 40 bytes more.
constexpr qint64 MaxPreparedBytes = 4096 + 2 * qint64(MaxMemoText) + 4 * qint64(MaxReportPages) +
                                    qint64(MaxReportItems) * (72 + 6 * MaxNameText) +
                                    2 * qint64(MaxReportText);

void writeStyle(QDataStream& out, const Memo& m) {
    out << m.name << m.font.family << m.font.size << m.font.bold << m.font.italic << qint32(m.halign)
        << qint32(m.valign) << qint32(m.frame) << m.wrap << m.stretch << m.format;
}

enum class TextRead { Ok, TooLong, Damaged };

// A text of the stream, read only when the bytes it claims are there and
// hold at most `max` characters: TooLong when they are there and hold more.
TextRead readTextUpTo(QDataStream& in, QString& out, qsizetype max) {
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok)
        return TextRead::Damaged;
    if (bytes == 0xFFFFFFFF) {
        out = QString();
        return TextRead::Ok;
    }
    if (bytes % 2 != 0 || qint64(bytes) > in.device()->bytesAvailable())
        return TextRead::Damaged;
    if (bytes / 2 > quint64(max))
        return TextRead::TooLong;
    QByteArray raw(qsizetype(bytes), Qt::Uninitialized);
    if (in.readRawData(raw.data(), int(bytes)) != int(bytes))
        return TextRead::Damaged;
    out.resize(qsizetype(bytes / 2));
    for (qsizetype i = 0; i < out.size(); ++i) // big-endian, as QDataStream writes it
        out[i] = QChar(char16_t(uchar(raw[2 * i]) << 8 | uchar(raw[2 * i + 1])));
    return TextRead::Ok;
}

bool readText(QDataStream& in, QString& out, qsizetype max) {
    return readTextUpTo(in, out, max) == TextRead::Ok;
}

bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// The names of a report repeat on every page: one copy of each is kept.
class Names {
public:
    bool read(QDataStream& in, QString& out) {
        QString name;
        if (!readText(in, name, MaxNameText))
            return false;
        auto it = known_.constFind(name);
        if (it == known_.constEnd()) {
            if (known_.size() > 100000)
                known_.clear();
            it = known_.insert(name);
        }
        out = *it;
        return true;
    }

private:
    QSet<QString> known_;
};

bool readStyle(QDataStream& in, Memo& m, Names& names) {
    qint32 h = 0, v = 0, frame = 0;
    if (!names.read(in, m.name) || !names.read(in, m.font.family))
        return false;
    in >> m.font.size >> m.font.bold >> m.font.italic >> h >> v >> frame >> m.wrap >> m.stretch;
    if (!names.read(in, m.format))
        return false;
    if (h < 0 || h > 2 || v < 0 || v > 2 || frame < 0 || frame > FrameAll || !std::isfinite(m.font.size) ||
        m.font.size < MinFontPt || m.font.size > MaxFontPt)
        return false;
    m.halign = HAlign(h);
    m.valign = VAlign(v);
    m.frame = frame;
    return true;
}

} // namespace

void Report::savePrepared(const QString& path) {
    if (!prepared_)
        prepare();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    const PageSetup& ps = printPage();
    out << PreparedMagic << PreparedVersion << layout_.title << ps.size << ps.landscape << ps.margins
        << qint32(pages_.size());
    for (const ReportPage& page : pages_) {
        out << qint32(page.items.size());
        for (const PageItem& item : page.items) {
            out << item.rect << item.text;
            writeStyle(out, item.style);
        }
    }
    WriteReportFile(path, bytes, u"报表"_s);
}

Report Report::openPrepared(const QString& path, ReportProgress* progress) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw ReportError(u"无法读取报表“%1”：%2。"_s.arg(path, FileReadFault(path)));
    const ReportError notOurs(
        u"文件“%1”不是保存的报表，或已经损坏。请打开在预览里保存的报表文件，或回到原来的窗口重新打印。"_s.arg(
            path));
    if (f.size() > MaxPreparedBytes)
        throw notOurs;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    in >> magic >> version;
    if (magic != PreparedMagic || version != PreparedVersion)
        throw notOurs;
    Report r;
    PageSetup& ps = r.layout_.page;
    qint32 pages = 0;
    if (!readText(in, r.layout_.title, MaxMemoText))
        throw notOurs;
    in >> ps.size >> ps.landscape >> ps.margins >> pages;
    // A report has at least one page, on paper a printer can take.
    if (in.status() != QDataStream::Ok || pages < 1 || pages > MaxReportPages ||
        !PageSetupFault(ps).isEmpty())
        throw notOurs;
    const QSizeF paper = ps.paper();
    Names names;
    qsizetype allItems = 0, allText = 0;
    r.pages_.reserve(pages);
    for (qint32 p = 0; p < pages; ++p) {
        if (progress)
            progress->at(p, pages);
        qint32 items = 0;
        in >> items;
        if (in.status() != QDataStream::Ok || items < 0 || items > MaxPageItems ||
            (allItems += items) > MaxReportItems)
            throw notOurs;
        ReportPage page;
        page.items.reserve(items);
        qsizetype text = 0;
        qint64 work = 0;
        for (qint32 i = 0; i < items; ++i) {
            PageItem item;
            in >> item.rect;
            // More text than a report may hold is refused as preparing refuses
            // it, not taken for damage.
            const bool pageFull = MaxPageText - text <= MaxReportText - allText;
            switch (readTextUpTo(in, item.text, std::min(MaxPageText - text, MaxReportText - allText))) {
            case TextRead::Ok:
                break;
            case TextRead::TooLong:
                throw ReportError(
                    pageFull ? u"报表“%1”第 %2 页上的文字超过 %3 万个，无法显示。"_s.arg(path).arg(p + 1).arg(
                                   MaxPageText / 10000)
                             : u"报表“%1”上的文字超过 %2 万个，无法显示。"_s.arg(path).arg(MaxReportText / 10000));
            case TextRead::Damaged:
                throw notOurs;
            }
            if (!readStyle(in, item.style, names) || in.status() != QDataStream::Ok)
                throw notOurs;
            const QRectF& rc = item.rect;
            if (!finite(rc) || std::fabs(rc.x()) > 2 * paper.width() ||
                std::fabs(rc.y()) > 2 * paper.height() || rc.width() < 0 || rc.height() < 0 ||
                rc.width() > MaxPaperHeightMm || rc.height() > MaxPaperHeightMm)
                throw notOurs;
            if ((work += MemoPaintWork(item.style.font, rc.size(), item.text.size())) > MaxPaintWork)
                throw ReportError(
                    u"报表“%1”第 %2 页上的文字太多或字号太大，无法显示。"_s.arg(path).arg(p + 1));
            text += item.text.size();
            allText += item.text.size();
            page.items.append(std::move(item));
        }
        r.pages_.append(std::move(page));
    }
    if (!in.atEnd())
        throw notOurs;
    r.fileName_ = path;
    r.fixed_ = r.prepared_ = true;
    return r;
}

void Report::paintPage(QPainter& painter, int page, double pixelsPerMm, const QRectF& areaMm) const {
    if (page < 0 || page >= pages_.size())
        return;
    // A frame's line reaches half its width beyond the memo.
    const QRectF area =
        areaMm.isNull() ? QRectF() : areaMm.adjusted(-FrameWidth, -FrameWidth, FrameWidth, FrameWidth);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixelsPerMm, pixelsPerMm);
    for (const PageItem& item : pages_[page].items)
        if (area.isNull() || area.intersects(item.rect.adjusted(0, 0, 1e-9, 1e-9)))
            PaintMemo(painter, item.rect, item.style, item.text);
    painter.restore();
}

double Report::largestPaintScale(int page) const {
    if (page < 0 || page >= pages_.size())
        return std::numeric_limits<double>::infinity();
    PaintScaleLimit limit;
    for (const PageItem& item : pages_[page].items)
        limit.add(item.style.font, item.rect.size(), item.text.size());
    return limit.largest();
}

void Report::paintAll(QPagedPaintDevice& device, QPainter& painter, int from, int to,
                      ReportProgress* progress) {
    const double pxPerMm = device.logicalDpiX() / 25.4;
    for (int i = from; i <= to; ++i) {
        if (progress)
            progress->at(i - from, to - from + 1);
        if (i > from)
            device.newPage();
        paintPage(painter, i, pxPerMm);
    }
}

namespace {

// What the print dialog chose beyond the printer and the pages (copies,
// sides, colour), as options of the print system's `lp`.
QStringList jobOptions(QPrinter& printer, bool landscape) {
    QStringList options;
    if (printer.copyCount() > 1) {
        options << u"-n"_s << QString::number(printer.copyCount());
        if (printer.collateCopies())
            options << u"-o"_s << u"collate=true"_s;
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options << u"-o"_s << u"sides=one-sided"_s;
        break;
    case QPrinter::DuplexAuto:
        options << u"-o"_s << (landscape ? u"sides=two-sided-short-edge"_s : u"sides=two-sided-long-edge"_s);
        break;
    case QPrinter::DuplexLongSide:
        options << u"-o"_s << u"sides=two-sided-long-edge"_s;
        break;
    case QPrinter::DuplexShortSide:
        options << u"-o"_s << u"sides=two-sided-short-edge"_s;
        break;
    }
    if (printer.colorMode() == QPrinter::GrayScale)
        options << u"-o"_s << u"print-color-mode=monochrome"_s;
    return options;
}

// Whether jobs go to the print system through its `lp` (or a stand-in for
// it); without, the platform's printer is painted on directly.
bool printSystemTakesJobs() {
    return InstalledPrintJobSubmitter() || !QStandardPaths::findExecutable(u"lp"_s).isEmpty();
}

} // namespace

namespace {

// Writes a report's file whole, the file opened before its pages are laid
// out: a folder that is missing or shut is said at once, not after minutes
// of pages.
void writeLaidOut(const QString& path, const QString& what, const std::function<QByteArray()>& layOut) {
    try {
        WholeFile file(path, what);
        file.write(layOut());
        file.commit();
    } catch (const FileWriteError& e) {
        throw ReportError(e.text());
    }
}

} // namespace

void Report::print(QPrinter& printer, ReportProgress* progress) {
    // The pages the print dialog chose, once laid out.
    const auto range = [&] {
        if (!prepared_)
            prepare();
        int from = 0, to = pageCount() - 1;
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            from = std::max(0, printer.fromPage() - 1);
            to = std::min(to, std::max(from, printer.toPage() - 1));
        }
        return std::pair{from, to};
    };
    // The platform's printing cannot take back a document once begun: it
    // ends with the pages painted so far, on paper or in the file. So the
    // pages are laid out first, and go to the file or the print system only
    // once all are there: a print stopped or failed half way leaves nothing.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty())
            throw ReportError(u"没有选择要打印到的文件！"_s);
        writeLaidOut(printer.outputFileName(), u"PDF文件"_s, [&] {
            const auto [from, to] = range();
            return pdfBytes(from, to, progress);
        });
        return;
    }
    const auto [from, to] = range();
    if (!printSystemTakesJobs()) {
        paintOn(printer, from, to, progress);
        return;
    }
    toPrintSystem(printer.printerName(), from, to, jobOptions(printer, printPage().landscape), false,
                  progress);
}

void Report::paintOn(QPrinter& printer, int from, int to, ReportProgress* progress, const QString& asked) {
    const PageSetup& ps = printPage();
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(ps.size, QPageSize::Millimeter));
    printer.setPageOrientation(ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setDocName(layout_.title.isEmpty() ? fileName_ : layout_.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString name = printer.printerName().isEmpty() ? asked : printer.printerName();
        throw ReportError(u"无法打开打印机%1！请确认打印机已连接并已开机，或选择其他打印机后再试。"_s.arg(
            name.isEmpty() ? QString() : u"“%1”"_s.arg(name)));
    }
    try {
        paintAll(printer, painter, from, to, progress);
    } catch (const ReportStopped&) {
        // Without the print system's commands the job cannot be taken back:
        // said, never taken for stopped.
        if (printer.abort())
            throw;
        painter.end();
        throw ReportError(
            u"打印已停止，但停止前的各页已经交给了打印机“%1”。如不需要，请在打印队列里取消这个打印任务。"_s.arg(
                printer.printerName()));
    }
    painter.end();
}

QByteArray Report::pdfBytes(int from, int to, ReportProgress* progress) {
    if (!prepared_)
        prepare();
    const PageSetup& ps = printPage();
    // Laid out in memory: the writer takes a short write for success, so
    // the file is written whole afterwards, or not at all.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&bytes);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(ps.size, QPageSize::Millimeter));
    pdf.setPageOrientation(ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    pdf.setTitle(layout_.title);
    QPainter painter;
    if (!painter.begin(&pdf))
        throw ReportError(u"无法生成PDF！请关闭其他程序腾出内存，或减少要打印的页数后再试。"_s);
    try {
        paintAll(pdf, painter, from, to, progress);
    } catch (const ReportStopped&) {
        painter.end();
        throw;
    }
    painter.end();
    return bytes.data();
}

void Report::exportPdf(const QString& path, ReportProgress* progress) {
    writeLaidOut(path, u"PDF文件"_s, [&] {
        if (!prepared_)
            prepare();
        return pdfBytes(0, pageCount() - 1, progress);
    });
}

void Report::printDirect(const QString& printerName, ReportProgress* progress) {
    printDirect(printerName, false, progress);
}

QString Report::printDirectHeld(const QString& printerName) {
    return printDirect(printerName, true, nullptr);
}

QString Report::printDirect(const QString& printerName, bool held, ReportProgress* progress) {
    if (!prepared_)
        prepare();
    if (!printSystemTakesJobs()) {
        // No job submission of the print system to ask: the printer's own
        // driver is all there is.
        LookUpPrinter(printerName);
        QPrinter printer(QPrinter::HighResolution);
        if (!printerName.isEmpty())
            printer.setPrinterName(printerName);
        printer.setOutputFormat(QPrinter::NativeFormat);
        paintOn(printer, 0, pageCount() - 1, progress, printerName);
        return {};
    }
    // With `lp`, the job's submission itself says when the printer is
    // unknown or refuses jobs: no look-up of its own to wait on.
    return toPrintSystem(printerName, 0, pageCount() - 1, {}, held, progress);
}

QString Report::toPrintSystem(const QString& printerName, int from, int to, const QStringList& options,
                              bool held, ReportProgress* progress) {
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ReportError(u"无法创建打印用的临时文件！"_s);
    const QString file = dir.filePath(u"print.pdf"_s);
    WriteReportFile(file, pdfBytes(from, to, progress), u"打印用的临时文件"_s);
    const QString title = layout_.title.isEmpty() ? fileName_ : layout_.title;
    if (const PrintJobSubmitter& submit = InstalledPrintJobSubmitter()) {
        submit(printerName, file, title);
        return {};
    }
    const QString lp = QStandardPaths::findExecutable(u"lp"_s);
    if (held)
        return SubmitHeldPrintJobWithLp(lp, printerName, file, title, options);
    const QString job = SubmitPrintJobWithLp(lp, printerName, file, title, options);
    // Stopped while the print system took the job: it is taken back. One
    // the print system holds no longer has printed, and was not stopped.
    if (!progress || !progress->stop.load() || job.isEmpty())
        return {};
    QString printed;
    try {
        printed = CancelPrintJob(job, printerName);
    } catch (const ReportError& e) {
        throw ReportError(u"打印已停止，但"_s + e.text());
    }
    if (printed.isEmpty())
        throw ReportStopped();
    return {};
}
