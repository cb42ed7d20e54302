/*
 * Turns the text form of a report template into a ReportTemplate and back, and does the sums for
 * fitting and painting its layout. On loading, the file's bytes are decoded as UTF-8 and a Parser
 * takes them line by line, then checks the page and the painting work once the last line is in.
 * Saving runs the produced text through the same Parser before a byte is written, so both
 * directions share one set of rules. A file over the size limit goes to a scanner instead, which
 * looks for a text to blame and ends by throwing. Refusals reach the caller as ReportError, worded
 * for the operator.
 */
#include "kit/report/reporttemplate.h"

#include "kit/os/wholefile.h"
#include "kit/text/systemerror.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The keyword stands in template files, so changing one makes existing files unreadable; the
// caption is for the words shown to the operator.
struct BandName {
    BandKind kind;
    const char16_t* keyword;
    const char16_t* caption;
};

// bandKeyword and bandCaption index this table by the kind's number, so its rows must stand in the
// order of the BandKind values.
constexpr BandName BandNames[BandKindCount] = {
    {BandKind::Title, u"title", u"报表标题"},
    {BandKind::PageHeader, u"pageheader", u"页眉"},
    {BandKind::ColumnHeader, u"columnheader", u"栏目头"},
    {BandKind::MasterData, u"masterdata", u"主数据"},
    {BandKind::ColumnFooter, u"columnfooter", u"栏目尾"},
    {BandKind::Summary, u"summary", u"报表合计"},
    {BandKind::PageFooter, u"pagefooter", u"页脚"},
};

// Splits a value into blank-separated words; a word in double quotes keeps
// its blanks and takes the escapes \" \\ \n \t.
QStringList splitWords(QStringView value, bool* ok) {
    QStringList words;
    *ok = true;
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (i < n) {
        while (i < n && value[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString word;
        // A quote opens a quoted word only where a word begins: ab"c stays one word with the quote
        // in it. A closing quote ends the word even with no blank after it, so "a"b gives the two
        // words a and b.
        if (value[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                QChar c = value[i++];
                if (c == u'"') {
                    closed = true;
                    break;
                }
                if (c == u'\\' && i < n) {
                    QChar e = value[i++];
                    word += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                } else {
                    word += c;
                }
            }
            // The unfinished word is still returned; the caller has to look at `ok` to learn that
            // the quote was left open.
            if (!closed)
                *ok = false;
        } else {
            while (i < n && !value[i].isSpace())
                word += value[i++];
        }
        words << word;
    }
    return words;
}

// The reverse of splitWords: a"b becomes "a\"b" and is read back as one word. Line breaks must be
// escaped because the format holds one setting to a line. Carriage returns are dropped, so they do
// not come back on loading.
QString quoted(const QString& s) {
    QString out = u"\""_s;
    for (QChar c : s) {
        if (c == u'"' || c == u'\\')
            out += u'\\', out += c;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c != u'\r')
            out += c;
    }
    return out + u'"';
}

// Writes a number with up to three decimals: 12.5 gives 12.5 and 210 gives 210. The fixed three
// decimals guarantee a point in the string, so trimming zeros stops there and never eats into 100.
// A tiny negative that rounds to nothing is written 0, not -0.
QString num(double v) {
    QString s = QString::number(std::round(v * 1000) / 1000, 'f', 3);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == u"-0" ? u"0"_s : s;
}

// Ignores case. Another word, or an empty one, sets `ok` to false, and the false returned then
// means nothing.
bool toBool(const QString& w, bool* ok) {
    QString l = w.toLower();
    *ok = true;
    if (l == u"yes" || l == u"true" || l == u"1")
        return true;
    if (l == u"no" || l == u"false" || l == u"0")
        return false;
    *ok = false;
    return false;
}

// A template the program cannot read: the designer cannot open it either,
// so the words say to put a sound file back.
ReportError TemplateFormatError(const QString& place, const QString& why) {
    return ReportError(
        u"报表文件格式错误（%1）：%2。请换回完好的报表文件（重新安装软件可以恢复软件自带的报表文件）后再试。"_s
            .arg(place, why));
}

// A template the operator may have written with an editor and can mend
// there: the words say where and what to change, and that the program's own
// templates also come back with a new installation.
QString mendAdvice(const QString& change) {
    return u"请用文本编辑器（如记事本）打开这个文件，%1后再试；如果这是软件自带的报表文件，"
           u"也可以重新安装软件把它恢复。"_s.arg(change);
}

// The source is empty when a text is parsed that has no file behind it; the words then speak of
// the report file in general.
QString fileNamed(const QString& source) {
    return source.isEmpty() ? u"报表文件"_s : u"报表文件“%1”"_s.arg(source);
}

// A text longer than a memo takes, on `line` of the file; `size` unknown
// where the line was too long to be read whole.
ReportError textTooLong(const QString& source, int line, const QString& what, std::optional<qsizetype> size) {
    const QString count = size ? u"有 %1 个字符，超过了 %2 个"_s.arg(*size).arg(MaxMemoText)
                               : u"超过了 %1 个字符"_s.arg(MaxMemoText);
    return ReportError(u"%1第%2行%3%4，无法打开。"_s.arg(fileNamed(source)).arg(line).arg(what, count) +
                       mendAdvice(u"把这段文字改短到 %1 个字符以内"_s.arg(MaxMemoText)));
}

// What the memo that weighs most in painting a template could hold for the
// whole to paint within MaxPaintWork, the others as they are.
struct PaintExcess {
    qint64 total = 0;         // the template's work
    qsizetype fits = -1;      // characters the memo may keep; -1: shortening it alone is not enough
    bool smallerFont = false; // a font below LargeFontPt would do, its text kept
};

// Expects a total already over MaxPaintWork and the heaviest memo of that template, which the
// total includes.
PaintExcess paintExcess(qint64 total, const Memo& m) {
    PaintExcess e;
    e.total = total;
    // The work of the other memos, which stays the same whatever is done to this one.
    const qint64 rest = total - MemoPaintWork(m.font, m.rect.size(), m.text.size());
    const auto fitsWith = [&](qsizetype characters) {
        return rest + MemoPaintWork(m.font, m.rect.size(), characters) <= MaxPaintWork;
    };
    // When even a single character is too much, the other memos alone fill the limit or nearly so,
    // and `fits` stays -1.
    if (fitsWith(1)) {
        // Halves the gap between a length known to fit and one known not to. The full text does
        // not fit, as the caller found the total too heavy, so the search closes on the greatest
        // length that does.
        qsizetype shows = 1, hides = m.text.size(); // the work grows with the characters
        while (hides - shows > 1) {
            const qsizetype mid = shows + (hides - shows) / 2;
            (fitsWith(mid) ? shows : hides) = mid;
        }
        e.fits = shows;
    }
    // Tries the font one point under the threshold for large text, with the whole text kept. The
    // advice is offered only if the memo is at or over the threshold now.
    MemoFont small = m.font;
    small.size = std::min(small.size, LargeFontPt - 1);
    e.smallerFont = m.font.size >= LargeFontPt &&
                    rest + MemoPaintWork(small, m.rect.size(), m.text.size()) <= MaxPaintWork;
    return e;
}

// The words of a template too heavy to paint, naming its heaviest memo:
// `why` says what is wrong, `change` what to shorten.
std::pair<QString, QString> paintExcessWords(const PaintExcess& e, const Memo& m) {
    const QString why = u"报表里的文字太多或字号太大，无法显示"_s;
    const QString font = e.smallerFont ? u"或把字号改到 %1 磅以下"_s.arg(LargeFontPt) : QString();
    if (e.fits > 0)
        return {why + u"；其他文本框不变时，这个文本框最多能有 %1 个字"_s.arg(e.fits),
                u"把这段文字改短到 %1 个字以内%2"_s.arg(e.fits).arg(font)};
    // The cost of one large character, told to the operator in the message. Taking the work of no
    // characters from the work of one removes the fixed part of the memo: 111 - 10 = 101.
    const MemoFont large{m.font.family, LargeFontPt};
    const qint64 largeCharacter =
        MemoPaintWork(large, {1000, 1000}, 1) - MemoPaintWork(large, {1000, 1000}, 0);
    return {
        why +
            u"：所有文本框合起来最多相当于 %1 个小字（%2 磅及以上的字，文本框里显示得出的每个相当于 %3 个），"
            u"这个报表相当于 %4 个，多出 %5 个，其中这个文本框最多"_s.arg(MaxPaintWork)
                .arg(LargeFontPt)
                .arg(largeCharacter)
                .arg(e.total)
                .arg(e.total - MaxPaintWork),
        e.smallerFont
            ? u"把这个文本框的字号改到 %1 磅以下，或把各文本框的文字改短、字号改小"_s.arg(LargeFontPt)
            : u"把各文本框的文字改短或把字号改小"_s};
}

// Reads one text and is then spent, since run moves the template out. section sets where the
// settings that follow belong, and setting writes them there.
class Parser {
public:
    // `saving`: the text is a template about to be written to `source`, and
    // a refusal names the memo or band at fault rather than a line.
    explicit Parser(const QString& source, bool saving = false) : source_(source), saving_(saving) {}

    ReportTemplate run(const QString& text, bool requireEnd) {
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            line_ = i + 1;
            // Trimming also takes off the carriage return that splitting at line feeds leaves in
            // files with Windows line ends.
            QString l = lines[i].trimmed();
            // A byte order mark is no blank, so trimming leaves it; kept, it would hide the
            // bracket or comment sign the line begins with.
            if (l.startsWith(u'\uFEFF'))
                l = l.mid(1).trimmed();
            if (l.isEmpty())
                continue;
            // Comments wait for the next section header. One standing among a memo's settings
            // therefore moves in front of the following section when the template is saved. The
            // test comes before the one for `ended_`, so comments after [end] are accepted.
            if (l.startsWith(u';') || l.startsWith(u'#')) {
                comments_ << l;
                continue;
            }
            if (ended_)
                fail(u"“[end]”之后不应再有内容"_s);
            if (l.startsWith(u'['))
                section(l);
            else
                setting(l);
        }
        // The closing [end] is how a file cut short is noticed. A caller parsing a mere piece of a
        // template passes false.
        if (requireEnd && !ended_) {
            line_ = int(lines.size());
            fail(u"文件不完整，缺少结尾的“[end]”"_s);
        }
        // What no section has claimed, from before or after [end]; toText writes it before [end].
        t_.endComments = std::move(comments_);
        // These two checks need the finished template: size, orientation and margins may come in
        // any order, and the painting work is a sum over the memos.
        checkPage();
        checkPaintWork();
        return std::move(t_);
    }

private:
    // Does not return, and callers count on it: they go on to use a value, such as a band kind,
    // that they have just tested. When loading, the place is the file and line; when saving it is
    // the memo or band, since the operator never sees the lines.
    [[noreturn]] void fail(const QString& why) const {
        if (saving_)
            refuse(placeNamed(), why);
        QString where = source_.isEmpty() ? QString() : source_ + u" "_s;
        refuse(u"%1第%2行"_s.arg(where).arg(line_), why);
    }

    // A text longer than the program takes is no damage: the operator may
    // have written it with an editor. The words name it and say how to mend it.
    [[noreturn]] void tooLong(const QString& brief, const QString& what, qsizetype size) const {
        // When saving, the words are short because fail adds the memo's or band's name itself.
        if (saving_)
            fail(u"%1超过 %2 个字符"_s.arg(brief).arg(MaxMemoText));
        throw textTooLong(source_, line_, what, size);
    }

    [[noreturn]] void refuse(const QString& place, const QString& why) const {
        if (saving_)
            throw ReportError(u"无法保存报表文件“%1”%2：%3。"_s.arg(
                source_, place.isEmpty() ? QString() : u"（%1）"_s.arg(place), why));
        throw TemplateFormatError(place, why);
    }

    // Where the setting being read belongs, as the designer names it.
    QString placeNamed() const {
        switch (where_) {
        case Where::Memo:
        case Where::Band:
            // A memo's own section is read before it is added.
            if (where_ == Where::Memo && memo_ >= 0)
                return u"文本框“%1”"_s.arg(t_.band(*band_)->memos[memo_].name);
            return u"栏目“%1”"_s.arg(bandCaption(*band_));
        case Where::Page:
            return u"页面设置"_s;
        case Where::Report:
            return u"报表标题"_s;
        case Where::None:
            break;
        }
        return {};
    }

    void section(const QString& l) {
        if (!l.endsWith(u']'))
            fail(u"缺少“]”"_s);
        // Extra blanks are allowed, so [ band  title ] gives band and title. A name cannot hold a
        // blank: it would make a third part, and the header is refused.
        QStringList parts = l.mid(1, l.size() - 2).trimmed().split(u' ', Qt::SkipEmptyParts);
        QString kind = parts.value(0).toLower();
        // Reset first, so that a fault in this header is reported against the band and not against
        // the memo read before it.
        memo_ = -1;
        if (kind == u"end" && parts.size() == 1) {
            ended_ = true;
            where_ = Where::None;
        } else if (kind == u"report" && parts.size() == 1) {
            where_ = Where::Report;
            // The exchange empties the waiting list, so a comment is given to one section only.
            // [report] and [page] may occur more than once, hence their comments are appended
            // rather than assigned.
            t_.comments << std::exchange(comments_, {});
        } else if (kind == u"page" && parts.size() == 1) {
            where_ = Where::Page;
            t_.pageComments << std::exchange(comments_, {});
        } else if (kind == u"band" && parts.size() == 2) {
            auto k = bandKindFromKeyword(parts[1]);
            if (!k)
                fail(u"未知的栏目“%1”"_s.arg(parts[1]));
            // A template holds one band of a kind, and band() finds it by kind; a second would
            // merge into the first without a word.
            if (t_.band(*k))
                fail(u"栏目“%1”重复"_s.arg(parts[1]));
            band_ = *k;
            t_.addBand(*k).comments = std::exchange(comments_, {});
            where_ = Where::Band;
        } else if (kind == u"memo" && parts.size() == 2) {
            // The band stays chosen across [report] and [page] headers, so a memo after one of
            // these still goes into the band named last.
            if (!band_)
                fail(u"文本框“%1”不在任何栏目内"_s.arg(parts[1]));
            if (parts[1].size() > MaxNameText)
                fail(u"文本框的名称超过 %1 个字符"_s.arg(MaxNameText));
            // Counted over the whole template, not for each band. The count is raised before the
            // test, so exactly MaxMemos memos are accepted.
            if (++memos_ > MaxMemos)
                fail(u"文本框超过 %1 个"_s.arg(MaxMemos));
            Band* b = t_.band(*band_);
            Memo m;
            m.name = parts[1];
            m.comments = std::exchange(comments_, {});
            b->memos.append(m);
            // The memo is remembered by its index, as a pointer would not survive the list growing
            // with the next append.
            memo_ = b->memos.size() - 1;
            // Holds the line of the header for now; a text setting replaces it with its own line.
            memoLines_.append({*band_, memo_, line_});
            where_ = Where::Memo;
        } else {
            fail(u"无法识别的段落 %1"_s.arg(l));
        }
    }

    void setting(const QString& l) {
        // Splits at the first sign, so the value may contain further ones.
        qsizetype eq = l.indexOf(u'=');
        if (eq < 0)
            fail(u"缺少“=”"_s);
        QString key = l.left(eq).trimmed().toLower();
        bool ok = true;
        QStringList w = splitWords(QStringView(l).mid(eq + 1), &ok);
        if (!ok)
            fail(u"引号不成对"_s);
        // Reading through `band_` and `memo_` below needs no test, as section sets them before it
        // changes `where_` to Band or Memo.
        switch (where_) {
        case Where::None:
            fail(u"设置“%1”不在任何段落内"_s.arg(key));
        case Where::Report:
            if (key == u"title") {
                // Unquoted words are joined by one blank each, so a title written as a, three
                // blanks, b becomes "a b". Quotes keep the blanks, which is why toText writes
                // them.
                t_.title = w.join(u' ');
                if (t_.title.size() > MaxMemoText)
                    tooLong(u"标题"_s, u"报表标题"_s, t_.title.size());
            } else {
                unknown(key);
            }
            break;
        case Where::Page:
            pageSetting(key, w);
            break;
        case Where::Band:
            if (key == u"height")
                t_.band(*band_)->height = number(w, 0, 1).at(0);
            else
                unknown(key);
            break;
        case Where::Memo:
            memoSetting(key, w, t_.band(*band_)->memos[memo_]);
            break;
        }
    }

    void pageSetting(const QString& key, const QStringList& w) {
        PageSetup& p = t_.page;
        if (key == u"size") {
            // One word is the name of a paper, in any case; two are width and height in
            // millimetres. Thus a4 and 210 297 set the same size.
            if (w.size() == 1) {
                auto it = std::find_if(paperNames().begin(), paperNames().end(), [&](const PaperName& n) {
                    return QStringView(n.name).compare(w[0], Qt::CaseInsensitive) == 0;
                });
                if (it == paperNames().end())
                    fail(u"未知的纸张“%1”"_s.arg(w[0]));
                p.size = it->size;
            } else {
                QList<double> v = number(w, 2, 2);
                p.size = QSizeF(v[0], v[1]);
            }
        } else if (key == u"orientation") {
            QString o = w.value(0).toLower();
            if (o != u"portrait" && o != u"landscape")
                fail(u"方向应为 portrait 或 landscape"_s);
            // Orientation is a flag of its own and leaves the size as written, so the two settings
            // may stand in either order.
            p.landscape = o == u"landscape";
        } else if (key == u"margins") {
            // In the order left, top, right, bottom, as toText writes them.
            QList<double> v = number(w, 4, 4);
            p.margins = QMarginsF(v[0], v[1], v[2], v[3]);
        } else {
            unknown(key);
        }
    }

    void memoSetting(const QString& key, const QStringList& w, Memo& m) {
        bool ok = true;
        if (key == u"rect") {
            // Left, top, width and height. number refuses negatives, so a loaded memo does not
            // begin left of the paper or above its band.
            QList<double> v = number(w, 4, 4);
            m.rect = QRectF(v[0], v[1], v[2], v[3]);
        } else if (key == u"font") {
            if (w.size() < 2)
                fail(u"字体应写作：名称 大小 [bold] [italic]"_s);
            // A family with blanks must be in quotes: "Times New Roman" 12 bold gives three words,
            // the family, the size and one style.
            m.font.family = w[0];
            if (m.font.family.size() > MaxNameText)
                fail(u"字体名称超过 %1 个字符"_s.arg(MaxNameText));
            m.font.size = number(w.mid(1, 1), 1, 1).at(0);
            if (m.font.size < MinFontPt || m.font.size > MaxFontPt)
                fail(u"字号 %1 超出范围（%2～%3）"_s.arg(w[1]).arg(MinFontPt).arg(MaxFontPt));
            // Cleared first, so a repeated font line replaces the earlier one whole instead of
            // adding to its styles.
            m.font.bold = m.font.italic = false;
            for (const QString& s : w.mid(2)) {
                if (s.toLower() == u"bold")
                    m.font.bold = true;
                else if (s.toLower() == u"italic")
                    m.font.italic = true;
                else
                    fail(u"未知的字形“%1”"_s.arg(s));
            }
        } else if (key == u"align") {
            if (w.size() != 2)
                fail(u"对齐应写作：水平 垂直"_s);
            QString h = w[0].toLower(), v = w[1].toLower();
            if (h == u"left")
                m.halign = HAlign::Left;
            else if (h == u"center")
                m.halign = HAlign::Center;
            else if (h == u"right")
                m.halign = HAlign::Right;
            else
                fail(u"未知的水平对齐“%1”"_s.arg(w[0]));
            if (v == u"top")
                m.valign = VAlign::Top;
            else if (v == u"center")
                m.valign = VAlign::Center;
            else if (v == u"bottom")
                m.valign = VAlign::Bottom;
            else
                fail(u"未知的垂直对齐“%1”"_s.arg(w[1]));
        } else if (key == u"frame") {
            // Starts from no frame and adds each side named, so left bottom sets two flags. The
            // word none adds nothing, and neither does an empty value.
            m.frame = FrameNone;
            for (const QString& s : w) {
                QString l = s.toLower();
                if (l == u"all")
                    m.frame |= FrameAll;
                else if (l == u"left")
                    m.frame |= FrameLeft;
                else if (l == u"top")
                    m.frame |= FrameTop;
                else if (l == u"right")
                    m.frame |= FrameRight;
                else if (l == u"bottom")
                    m.frame |= FrameBottom;
                else if (l != u"none")
                    fail(u"未知的边框“%1”"_s.arg(s));
            }
        } else if (key == u"wrap" || key == u"stretch") {
            // With no word at all toBool gets an empty string and fails, so an empty value is
            // refused like a wrong one.
            bool v = toBool(w.value(0), &ok);
            if (!ok || w.size() != 1)
                fail(u"“%1”应为 yes 或 no"_s.arg(key));
            (key == u"wrap" ? m.wrap : m.stretch) = v;
        } else if (key == u"format") {
            m.format = w.join(u' ');
            if (m.format.size() > MaxNameText)
                fail(u"显示格式超过 %1 个字符"_s.arg(MaxNameText));
        } else if (key == u"text") {
            m.text = w.join(u' ');
            // The last entry is the memo being read, because its header appended it. Set before
            // the length test, so later messages lead to the line that holds the text.
            memoLines_.last().line = line_;
            if (m.text.size() > MaxMemoText)
                tooLong(u"文本"_s, u"文本框“%1”的文字"_s.arg(m.name), m.text.size());
        } else {
            unknown(key);
        }
    }

    // Reads between min and max numbers, each from 0 to MaxPaperHeightMm. At least one is required
    // even when min is 0, so an empty height is refused. The upper bound holds for font sizes too,
    // ahead of their own range check.
    QList<double> number(const QStringList& w, int min, int max) {
        if (w.size() < std::max(min, 1) || w.size() > max)
            fail(u"数值个数不对"_s);
        QList<double> out;
        for (const QString& s : w) {
            bool ok = false;
            double v = s.toDouble(&ok);
            // The words inf and nan convert without an error, and nan is not less than 0, so
            // finiteness has to be tested separately.
            if (!ok || v < 0 || !std::isfinite(v))
                fail(u"“%1”不是有效的数值"_s.arg(s));
            if (v > MaxPaperHeightMm)
                fail(u"数值 %1 超出范围"_s.arg(s));
            out << v;
        }
        return out;
    }

    [[noreturn]] void unknown(const QString& key) const { fail(u"未知的设置“%1”"_s.arg(key)); }

    void checkPage() {
        const QString fault = PageSetupFault(t_.page);
        // Without a file name, or when saving, where refuse names the file itself, the place given
        // is the page settings.
        if (!fault.isEmpty())
            refuse(source_.isEmpty() || saving_ ? u"页面设置"_s : source_, fault);
    }

    // The designer paints every memo of the template on one sheet. Too heavy
    // a template is no damage either: the words name the memo that weighs
    // most and what to shorten.
    void checkPaintWork() {
        // `most` starts below any work, so the first memo is always taken. With no memos the work
        // is 0 and the method returns before `heaviest` is used. Of equally heavy memos the first
        // in the file is named.
        qint64 work = 0, most = -1;
        const MemoLine* heaviest = nullptr;
        for (const MemoLine& at : memoLines_) {
            const Memo& m = t_.band(at.band)->memos[at.memo];
            const qint64 w = MemoPaintWork(m.font, m.rect.size(), m.text.size());
            work += w;
            if (w > most) {
                most = w;
                heaviest = &at;
            }
        }
        if (work <= MaxPaintWork)
            return;
        const Memo& m = t_.band(heaviest->band)->memos[heaviest->memo];
        // The same words serve both ways of failing; the advice on mending a file by hand is added
        // only when loading.
        const auto [why, change] = paintExcessWords(paintExcess(work, m), m);
        if (saving_)
            refuse(u"文本框“%1”"_s.arg(m.name), why);
        throw ReportError(u"%1第%2行文本框“%3”有 %4 个 %5 磅的字，%6。"_s.arg(fileNamed(source_))
                              .arg(heaviest->line)
                              .arg(m.name)
                              .arg(m.text.size())
                              .arg(m.font.size)
                              .arg(why) +
                          mendAdvice(change));
    }

    enum class Where { None, Report, Page, Band, Memo };
    // Each memo in the order of the file, with the line of its text (or of
    // its section where it has none).
    struct MemoLine {
        BandKind band;
        // The index within its own band, which stays right because memos are only appended while
        // reading.
        qsizetype memo;
        int line;
    };
    // Filled by section, corrected by memoSetting, and walked by checkPaintWork at the end.
    QList<MemoLine> memoLines_;
    QString source_;
    bool saving_;
    // Taken over by the next section header, or by the end of the template.
    QStringList comments_; // waiting for the section they stand before
    bool ended_ = false;
    ReportTemplate t_;
    Where where_ = Where::None;
    // The band named last; empty until the first one, which is how a memo outside a band is
    // noticed.
    std::optional<BandKind> band_;
    qsizetype memo_ = -1;
    // Counts the memos of all bands, unlike `memo_`, which is an index into one.
    qsizetype memos_ = 0;
    int line_ = 0;
};

// A file past MaxTemplateBytes, most likely a template with memos longer
// than the designer takes, written with an editor. It is not read whole (it
// may be any file at all): its lines are scanned, at most ScanBytes of them
// and each kept up to ScanLineBytes, for the first text too long to name it.
constexpr qint64 ScanBytes = qint64(64) << 20;
constexpr qsizetype ScanLineBytes = qsizetype(1) << 20;

// Takes a file in pieces through add, in order, and is closed by finish, which always throws. An
// unfinished line is carried over between calls, so it does not matter where the pieces are cut.
class OversizedScan {
public:
    explicit OversizedScan(const QString& path) : path_(path) {}

    // Takes the next piece of the file; throws on a text too long or on
    // what is no text.
    void add(QByteArrayView piece) {
        if (piece.contains('\0'))
            throw TemplateFormatError(path_, u"这不是报表模板文件"_s);
        while (!piece.isEmpty()) {
            const qsizetype end = piece.indexOf('\n');
            const QByteArrayView part = end < 0 ? piece : piece.first(end);
            // Bounds the memory for a line: with 1,000,000 bytes held, 48,576 more bring it to the
            // limit of 1,048,576. What follows is skipped and the line marked as cut, up to its
            // line feed.
            const qsizetype keep = std::min(part.size(), ScanLineBytes - line_.size());
            line_.append(part.first(keep));
            cut_ = cut_ || keep < part.size();
            // The line goes on in the next piece, so it is not judged yet.
            if (end < 0)
                return;
            endLine();
            piece = piece.sliced(end + 1);
        }
    }

    // The file has been scanned as far as it will be (`whole`: to its end):
    // the words for its size.
    [[noreturn]] void finish(qint64 fileBytes, bool whole) {
        // After a scan that stopped early the last line may go on in the file, so it counts as
        // cut. After a full one this judges a last line that has no line feed.
        cut_ = cut_ || !whole;
        endLine();
        // Not one known section header was seen, so the file is some other text and advice on
        // shortening memos would mislead.
        if (!sections_)
            throw TemplateFormatError(path_, u"这不是报表模板文件"_s);
        const QString size = QString::number(double(fileBytes) / (1 << 20), 'f', 1);
        throw ReportError(
            u"报表文件“%1”有 %2 MB，大于 %3 MB，无法打开。"_s.arg(path_, size).arg(MaxTemplateBytes >> 20) +
            mendAdvice(u"把文件改小到 %1 MB 以内（把文本框的文字改短，或删去不用的文本框）"_s.arg(
                MaxTemplateBytes >> 20)));
    }

private:
    void endLine() {
        // Counts blank lines and comments too, so the numbers agree with those the Parser reports.
        ++number_;
        // A line can be decoded by itself, since the line feed byte never occurs inside a longer
        // UTF-8 character.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // A line cut short may end inside a character: the decoder holds it back.
        QString l = utf8.decode(line_);
        // Noted before the state is cleared for the next line.
        const bool whole = !cut_;
        line_.clear();
        cut_ = false;
        if (utf8.hasError())
            throw TemplateFormatError(path_, u"这不是报表模板文件"_s);
        l = l.trimmed();
        if (l.startsWith(u'\uFEFF'))
            l = l.mid(1).trimmed();
        if (l.startsWith(u'[')) {
            const QStringList parts = l.mid(1, l.size() - 2).trimmed().split(u' ', Qt::SkipEmptyParts);
            const QString kind = parts.value(0).toLower();
            // Once a known header has been met this stays true for the rest of the scan.
            sections_ =
                sections_ || kind == u"report" || kind == u"page" || kind == u"band" || kind == u"memo";
            // Only the report and memo sections hold texts with a length limit; the settings of
            // others are passed over.
            where_ = kind == u"report" && parts.size() == 1 ? Where::Report
                     : kind == u"memo" && parts.size() == 2 ? Where::Memo
                                                            : Where::Other;
            if (where_ == Where::Memo)
                memo_ = parts[1];
            return;
        }
        const qsizetype eq = l.indexOf(u'=');
        if (eq < 0 || where_ == Where::Other)
            return;
        const QString key = l.left(eq).trimmed().toLower();
        const bool title = where_ == Where::Report && key == u"title";
        if (!title && !(where_ == Where::Memo && key == u"text"))
            return;
        const QString what = title ? u"报表标题"_s : u"文本框“%1”的文字"_s.arg(memo_);
        // How long a cut line really is was not kept, so the message gives the limit without a
        // count.
        if (!whole)
            throw textTooLong(path_, number_, what, std::nullopt);
        // Removing quotes and escapes can only shorten a value, so one within the limit as written
        // needs no splitting.
        if (l.size() - eq - 1 <= MaxMemoText)
            return;
        bool ok = true;
        // Measured as the Parser would, after unquoting and joining, so a text full of escapes is
        // not refused for its written length.
        const qsizetype size = splitWords(QStringView(l).mid(eq + 1), &ok).join(u' ').size();
        if (size > MaxMemoText)
            throw textTooLong(path_, number_, what, size);
    }

    enum class Where { Other, Report, Memo };
    QString path_;
    QByteArray line_;
    bool cut_ = false;
    int number_ = 0;
    bool sections_ = false;
    Where where_ = Where::Other;
    QString memo_;
};

[[noreturn]] void refuseOversized(QFile& f, const QString& path) {
    OversizedScan scan(path);
    // The caller has already read the beginning of the file, and the scan has to start from the
    // first line.
    if (!f.seek(0))
        throw ReportError(u"无法读取报表文件“%1”：%2。"_s.arg(path, FileReadFault(path)));
    QByteArray piece(qsizetype(1) << 16, Qt::Uninitialized);
    // Pieces of 64 KiB keep the memory small: with full reads, the 64 MiB are gone through in 1024
    // steps.
    for (qint64 read = 0; read < ScanBytes;) {
        const qint64 n = f.read(piece.data(), piece.size());
        if (n < 0)
            throw ReportError(u"无法读取报表文件“%1”：%2。"_s.arg(path, FileReadFault(path)));
        // Nothing more to read means the whole file was seen; finish throws, so the loop does not
        // go on.
        if (n == 0)
            scan.finish(f.size(), true);
        scan.add(QByteArrayView(piece).first(n));
        read += n;
    }
    scan.finish(f.size(), false);
}

} // namespace

QString bandKeyword(BandKind kind) {
    return QString::fromUtf16(BandNames[int(kind)].keyword);
}

QString bandCaption(BandKind kind) {
    return QString::fromUtf16(BandNames[int(kind)].caption);
}

// Compares without regard to case, so [band TITLE] is accepted; an unknown word gives an empty
// result.
std::optional<BandKind> bandKindFromKeyword(QStringView word) {
    for (const BandName& b : BandNames)
        if (word.compare(QStringView(b.keyword), Qt::CaseInsensitive) == 0)
            return b.kind;
    return std::nullopt;
}

// Sizes are upright, width first, in millimetres. They are compared exactly, so 210 297 in a file
// is saved as A4. The one static list lets callers take begin and end from separate calls.
const QList<PaperName>& paperNames() {
    static const QList<PaperName> names = {
        {u"A4", {210, 297}},
        {u"A5", {148, 210}},
        {u"B5", {176, 250}},
        {u"Letter", {215.9, 279.4}},
    };
    return names;
}

// A4 with the landscape flag gives “A4 横向”; a size not in the list is given by its measures.
QString PaperText(const PageSetup& page) {
    const QString side = page.landscape ? u"横向"_s : u"纵向"_s;
    for (const PaperName& n : paperNames())
        if (n.size == page.size)
            return QString::fromUtf16(n.name) + u' ' + side;
    return u"%1×%2 毫米 %3"_s.arg(num(page.size.width()), num(page.size.height()), side);
}

// Returns empty words for a page that can be printed. `advice` may be null, and is filled even
// where no fault is found, so the caller must go by the returned words.
QString PageSetupFault(const PageSetup& p, QString* advice) {
    const QSizeF paper = p.paper();
    const QMarginsF& m = p.margins;
    // Tested apart from the ranges because a value that is not a number passes all comparisons
    // below unnoticed.
    const bool finite = std::isfinite(p.size.width()) && std::isfinite(p.size.height()) &&
                        std::isfinite(m.left()) && std::isfinite(m.top()) && std::isfinite(m.right()) &&
                        std::isfinite(m.bottom());
    // A page with no room inside its margins prints nothing, or endless pages;
    // one beyond any paper takes minutes to lay out.
    if (!finite || p.size.width() < MinPaperMm || p.size.height() < MinPaperMm ||
        p.size.width() > MaxPaperWidthMm || p.size.height() > MaxPaperHeightMm) {
        if (advice)
            *advice = u"请在页面设置里选择别的纸张后再试。"_s;
        return u"纸张大小 %1×%2 毫米无法打印"_s.arg(p.size.width()).arg(p.size.height());
    }
    if (advice)
        *advice = u"请在页面设置里把页边距改小，或选择更大的纸张后再试。"_s;
    // A negative margin would add to the room reckoned below and so slip through those tests.
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return u"页边距（左 %1、上 %2、右 %3、下 %4 毫米）不能小于 0，无法打印"_s.arg(
            num(m.left()), num(m.top()), num(m.right()), num(m.bottom()));
    // The margins are named with the room they leave.
    const auto leaves = [](double room) {
        return room <= 0 ? u"没有留下打印的地方"_s : u"只留下 %1 毫米"_s.arg(num(std::round(room * 10) / 10));
    };
    QStringList faults;
    // Measured on the paper as it is turned. With 210 mm across and margins of 100 and 107, 3 mm
    // remain, under the 5 required. Width and height are judged separately, so one message can
    // name both.
    const double across = paper.width() - m.left() - m.right(), down = paper.height() - m.top() - m.bottom();
    if (across < 5)
        faults << u"宽 %1 毫米，左边距 %2 毫米、右边距 %3 毫米%4"_s.arg(num(paper.width()), num(m.left()),
                                                                        num(m.right()), leaves(across));
    if (down < 5)
        faults << u"高 %1 毫米，上边距 %2 毫米、下边距 %3 毫米%4"_s.arg(num(paper.height()), num(m.top()),
                                                                        num(m.bottom()), leaves(down));
    if (faults.isEmpty())
        return {};
    return u"“%1”纸张%2，无法打印"_s.arg(PaperText(p), faults.join(u'；'));
}

// Moves the memos that begin past the paper's right edge or at or below their band's bottom, where
// nothing of them shows. One that merely sticks out stays where it is. Returns how many were
// moved.
int BringMemosOntoPage(ReportTemplate& layout) {
    const double paperWidth = layout.page.paper().width();
    int moved = 0;
    for (Band& b : layout.bands)
        for (Memo& m : b.memos)
            if (m.rect.left() >= paperWidth || m.rect.top() >= b.height) {
                m.rect = FitMemoRect(m.rect, paperWidth, b.height);
                ++moved;
            }
    return moved;
}

// The factor, at most 1, by which the layout must shrink to fit `paper`; it never enlarges.
// `byHeight` may be null, and tells whether the height rather than the width decided.
double PaperScale(const ReportTemplate& layout, const PageSetup& paper, bool* byHeight) {
    const PageSetup& own = layout.page;
    double right = 0, repeated = 0, tallest = 0;
    for (const Band& b : layout.bands) {
        for (const Memo& m : b.memos)
            right = std::max(right, m.rect.right());
        switch (b.kind) {
        case BandKind::PageHeader:
        case BandKind::ColumnHeader:
        case BandKind::ColumnFooter:
        case BandKind::PageFooter:
            // These bands share a page, so their heights add up; of the others the tallest has to
            // fit beside them.
            repeated += b.height;
            break;
        default:
            tallest = std::max(tallest, b.height);
        }
    }
    double scale = 1;
    // The width in use is the rightmost memo edge plus the right margin, but not more than the
    // layout's own paper unless a memo passes it. Memos reaching 190 mm with a margin of 10 on
    // paper 210 wide need 200; on paper 148 wide that gives 0.74.
    const double across = std::max(right, std::min(own.paper().width(), right + own.margins.right()));
    if (across > paper.paper().width())
        scale = paper.paper().width() / across;
    const auto room = [](const PageSetup& p) {
        return p.paper().height() - p.margins.top() - p.margins.bottom();
    };
    // Capped by the room on the layout's own paper, so a layout too tall even there is not shrunk
    // further on that account.
    const double down = std::min(repeated + tallest, room(own));
    // Height counts only where it asks for more shrinking than width. Needing 50 mm with 40
    // available gives 0.8, which after a width factor of 0.74 changes nothing and leaves
    // `byHeight` false.
    const bool height = down > room(paper) && room(paper) / down < scale;
    if (height)
        scale = room(paper) / down;
    if (byHeight)
        *byHeight = height;
    return scale;
}

// Bands, memos and fonts shrink by the same factor, which keeps their proportions; the page setup
// is left to the caller. A font may end below MinFontPt, and save refuses such a template.
void ScaleLayout(ReportTemplate& layout, double scale) {
    for (Band& b : layout.bands) {
        b.height *= scale;
        for (Memo& m : b.memos) {
            m.rect = QRectF(m.rect.topLeft() * scale, m.rect.size() * scale);
            m.font.size *= scale;
        }
    }
}

QRectF FitMemoRect(const QRectF& rect, double paperWidth, double bandHeight) {
    // A band lower than the smallest memo still gets a memo of that smallest height, which then
    // reaches below it.
    const double maxH = std::max(MinMemoMm, bandHeight);
    // The size is settled before the position, whose range depends on it. The inner max keeps the
    // upper bound from falling below the lower, which std::clamp requires.
    const double w = std::clamp(rect.width(), MinMemoMm, std::max(MinMemoMm, paperWidth));
    const double h = std::clamp(rect.height(), MinMemoMm, maxH);
    // On paper 210 wide, a memo 30 wide at 200 moves left to 180.
    const double x = std::clamp(rect.x(), 0.0, std::max(0.0, paperWidth - w));
    const double y = std::clamp(rect.y(), 0.0, std::max(0.0, maxH - h));
    return QRectF(x, y, w, h);
}

// An estimate in units of one small character: 10 for the memo and 1 for each character. A
// character in a large font, or one too big for the glyph cache at this scale, costs 100 more, but
// only as many as the box can show.
qint64 MemoPaintWork(const MemoFont& font, const QSizeF& sizeMm, qsizetype characters, double scale) {
    qint64 work = 10 + characters;
    if ((font.size >= LargeFontPt || font.size * scale > CachedGlyphPt) && characters > 0) {
        // Points to millimetres: 72 points are 25.4. A box of 100 by 50 then has 8 columns of half
        // an em and 2 lines, cut ones included, so 500 characters of a large 72-point font cost 10
        // + 500 + 1600 = 2110.
        const double em = font.size * 25.4 / 72;
        const double columns = std::floor(std::max(0.0, sizeMm.width()) / (em / 2)) + 1;
        const double lines = std::floor(std::max(0.0, sizeMm.height()) / em) + 1;
        work += 100 * qint64(std::min(double(characters), columns * lines));
    }
    return work;
}

void PaintScaleLimit::add(const MemoFont& font, const QSizeF& sizeMm, qsizetype characters) {
    const qint64 small = MemoPaintWork(font, sizeMm, characters);
    work_ += small;
    // The scale at which this font outgrows the glyph cache: a font half as large as CachedGlyphPt
    // does so at 2. The size must not be 0.
    const double at = CachedGlyphPt / font.size;
    // Twice that scale is surely past the threshold, so the difference is the jump in work there.
    // A font already counted as large has no jump and adds no step.
    const qint64 large = MemoPaintWork(font, sizeMm, characters, 2 * at);
    if (large > small)
        steps_.append({at, large - small});
}

// Goes through the jumps from the smallest scale up and stops at the one that takes the work over
// the limit. If none does, the scale is unbounded. The sum is kept in a local, so the call can be
// repeated.
double PaintScaleLimit::largest() {
    std::sort(steps_.begin(), steps_.end());
    qint64 work = work_;
    for (const auto& [at, more] : std::as_const(steps_))
        if ((work += more) > MaxPaintWork)
            return at * (1 - 1e-9); // at `at` itself the font still fits the cache
    return std::numeric_limits<double>::infinity();
}

// Reckons the memos of all bands together, as if painted on one sheet.
double ReportTemplate::largestPaintScale() const {
    PaintScaleLimit limit;
    for (const Band& b : bands)
        for (const Memo& m : b.memos)
            limit.add(m.font, m.rect.size(), m.text.size());
    return limit.largest();
}

// Turns the file layer's error into a ReportError with the same words, so callers deal with one
// kind.
void WriteReportFile(const QString& path, const QByteArray& bytes, const QString& what) {
    try {
        WriteFileWhole(path, bytes, what);
    } catch (const FileWriteError& e) {
        throw ReportError(e.text());
    }
}

ReportTemplate ReportTemplate::load(const QString& path) {
    QFile f(path);
    // A folder opens as a file of nothing.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw ReportError(u"无法读取报表文件“%1”：%2。"_s.arg(path, FileReadFault(path)));
    // One byte past the limit is enough to tell that the file is too big, without reading the
    // rest.
    const QByteArray bytes = f.read(MaxTemplateBytes + 1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Comes before the size test, so a large file that is plainly no text is refused for that. A
    // character cut by the end of the read is held back by the decoder and raises no error here.
    if (utf8.hasError() || bytes.contains('\0'))
        throw TemplateFormatError(path, u"这不是报表模板文件"_s);
    if (bytes.size() > MaxTemplateBytes)
        refuseOversized(f, path);
    return parse(text, path, true);
}

ReportTemplate ReportTemplate::parse(const QString& text, const QString& source, bool requireEnd) {
    return Parser(source).run(text, requireEnd);
}

// Writes the form that the Parser reads. Settings are written even at their usual values, apart
// from an empty format, so a saved file does not lean on defaults.
QString ReportTemplate::toText() const {
    QStringList out;
    out << comments;
    out << u"[report]"_s << u"title = "_s + quoted(title);
    out << pageComments;
    out << u"[page]"_s;
    auto named = std::find_if(paperNames().begin(), paperNames().end(),
                              [&](const PaperName& n) { return n.size == page.size; });
    out << u"size = "_s + (named != paperNames().end()
                               ? QString::fromUtf16(named->name)
                               : num(page.size.width()) + u' ' + num(page.size.height()));
    out << u"orientation = "_s + (page.landscape ? u"landscape"_s : u"portrait"_s);
    const QMarginsF& mg = page.margins;
    out << u"margins = %1 %2 %3 %4"_s.arg(num(mg.left()), num(mg.top()), num(mg.right()), num(mg.bottom()));
    for (const Band& b : bands) {
        // Comments go in front of the header, because the Parser gives waiting comments to the
        // section that follows.
        out << QString() << b.comments << u"[band %1]"_s.arg(bandKeyword(b.kind))
            << u"height = "_s + num(b.height);
        for (const Memo& m : b.memos) {
            // The name goes out unquoted, so one with a blank in it is refused when save reads the
            // text again.
            out << m.comments << u"[memo %1]"_s.arg(m.name);
            out << u"rect = %1 %2 %3 %4"_s.arg(num(m.rect.x()), num(m.rect.y()), num(m.rect.width()),
                                               num(m.rect.height()));
            QString font = u"font = "_s + quoted(m.font.family) + u' ' + num(m.font.size);
            if (m.font.bold)
                font += u" bold"_s;
            if (m.font.italic)
                font += u" italic"_s;
            out << font;
            // Indexed by the enum's number, so both lists must keep the order of HAlign and
            // VAlign.
            static const char16_t* h[] = {u"left", u"center", u"right"};
            static const char16_t* v[] = {u"top", u"center", u"bottom"};
            out << u"align = %1 %2"_s.arg(QString::fromUtf16(h[int(m.halign)]),
                                          QString::fromUtf16(v[int(m.valign)]));
            QStringList sides;
            if (m.frame == FrameAll)
                sides << u"all"_s;
            else {
                if (m.frame & FrameLeft)
                    sides << u"left"_s;
                if (m.frame & FrameTop)
                    sides << u"top"_s;
                if (m.frame & FrameRight)
                    sides << u"right"_s;
                if (m.frame & FrameBottom)
                    sides << u"bottom"_s;
            }
            out << u"frame = "_s + (sides.isEmpty() ? u"none"_s : sides.join(u' '));
            out << u"wrap = "_s + (m.wrap ? u"yes"_s : u"no"_s);
            out << u"stretch = "_s + (m.stretch ? u"yes"_s : u"no"_s);
            if (!m.format.isEmpty())
                out << u"format = "_s + quoted(m.format);
            // Quoting turns line breaks into \n, so a text of several lines stays on one line of
            // the file.
            out << u"text = "_s + quoted(m.text);
        }
    }
    out << QString() << endComments << u"[end]"_s;
    return out.join(u'\n') + u'\n';
}

void ReportTemplate::save(const QString& path) const {
    // Written only when it loads again: a template the loader refuses would
    // leave the list's print and the designer without it until reinstalled.
    const QString text = toText();
    // The limit is on encoded bytes, not characters; a Chinese character commonly takes three.
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > MaxTemplateBytes)
        throw ReportError(
            u"无法保存报表文件“%1”：文件将大于 %2 MB。"_s.arg(path).arg(MaxTemplateBytes >> 20));
    if (bytes.contains('\0'))
        throw ReportError(u"无法保存报表文件“%1”：文字中有无法保存的空字符。"_s.arg(path));
    // The parsed result is thrown away; what counts is that a refusal throws here, before the file
    // is touched, and leaves the one on disk as it was.
    Parser(path, true).run(text, true);
    WriteReportFile(path, bytes, u"报表文件"_s);
}

// Null when the template has no such band. The pointer holds only until a band is added or
// removed.
Band* ReportTemplate::band(BandKind kind) {
    for (Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const Band* ReportTemplate::band(BandKind kind) const {
    return const_cast<ReportTemplate*>(this)->band(kind);
}

// A band already there is returned unchanged, and `height` is then ignored.
Band& ReportTemplate::addBand(BandKind kind, double height) {
    if (Band* b = band(kind))
        return *b;
    // Placed before the first band of a higher kind, which keeps the list in the order of the enum
    // whatever the order of the calls or the file.
    auto at =
        std::find_if(bands.begin(), bands.end(), [&](const Band& b) { return int(b.kind) > int(kind); });
    Band b;
    b.kind = kind;
    b.height = height;
    return *bands.insert(at, b);
}

void ReportTemplate::removeBand(BandKind kind) {
    bands.removeIf([&](const Band& b) { return b.kind == kind; });
}

// Names are compared without case and need not be unique, so there may be several, in band order.
// The pointers last only until a band or memo list changes.
QList<Memo*> ReportTemplate::findMemos(QStringView name) {
    QList<Memo*> out;
    for (Band& b : bands)
        for (Memo& m : b.memos)
            if (name.compare(m.name, Qt::CaseInsensitive) == 0)
                out << &m;
    return out;
}

// The first match in band order, or null.
const Memo* ReportTemplate::findMemo(QStringView name) const {
    QList<Memo*> all = const_cast<ReportTemplate*>(this)->findMemos(name);
    return all.isEmpty() ? nullptr : all.front();
}

// Takes the lowest free number: with Memo1 and Memo3 present it gives Memo2. The name is not
// reserved, so the memo has to be added before asking for another.
QString ReportTemplate::newMemoName() const {
    for (int n = 1;; ++n) {
        QString name = u"Memo%1"_s.arg(n);
        if (!findMemo(name))
            return name;
    }
}
