#include "kit/grid/displayformat.h"

#include "kit/db/heldamount.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isPlaceholder(QChar c) {
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// Literal text of a format section: quoted runs lose their quotes.
QString literal(QStringView s) {
    QString out;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

DisplayFormat::DisplayFormat(const QString& pattern) {
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (first < 0)
                first = i;
            last = i;
        } else if ((c == u'.' || c == u',') && first >= 0) {
            last = i;
        } else if (c == u'.' && first < 0) {
            first = last = i;
        }
    }
    if (first < 0)
        return;
    plain_ = false;
    prefix_ = literal(QStringView(pattern).left(first));
    suffix_ = literal(QStringView(pattern).mid(last + 1));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        QChar c = pattern[i];
        if (!isPlaceholder(c))
            continue;
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            thousands_ = true;
        } else if (afterPoint) {
            ++maxDecimals_;
            if (c == u'0')
                minDecimals_ = maxDecimals_;
        } else if (c == u'0') {
            ++minIntDigits_;
        }
    }
}

namespace {

// A figure as decimal digits, exactly as held: the whole part and the
// fraction, without sign or leading zeros.
struct Digits {
    bool negative = false;
    QString whole;
    QString fraction;
};

Digits fromUnsigned(bool negative, quint64 magnitude, int decimals) {
    QString all = QString::number(magnitude).rightJustified(decimals + 1, u'0');
    return {negative, all.left(all.size() - decimals), all.right(decimals)};
}

Digits fromSigned(qint64 value, int decimals) {
    // Unsigned, so the largest figures of either sign neither wrap nor overflow.
    const bool negative = value < 0;
    return fromUnsigned(negative, negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value),
                        decimals);
}

// A real that is no amount shows the fifteen digits a double holds for
// sure, zeros past them: the rest is binary noise (a margin of
// -549755813887999808 was printed with its last three digits so).
Digits fromReal(double d) {
    char m[32];
    const auto end = std::to_chars(m, m + sizeof m, std::fabs(d), std::chars_format::scientific, 14).ptr;
    // d.dddddddddddddde±x: the fifteen digits, the point after the first,
    // moved by the exponent.
    const QByteArrayView text(m, end - m);
    const qsizetype e = text.indexOf('e');
    QString digits = QString::fromLatin1(text.first(e));
    digits.remove(1, 1);
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.end(), exponent);
    const qsizetype point = exponent + 1; // digits before the point
    Digits out{d < 0, {}, {}};
    if (point <= 0) {
        out.fraction = QString(-point, u'0') + digits;
    } else if (point >= digits.size()) {
        out.whole = digits + QString(point - digits.size(), u'0');
    } else {
        out.whole = digits.left(point);
        out.fraction = digits.mid(point);
    }
    return out;
}

// A text that writes a number plainly ("12.5", "-3"), read digit by digit.
std::optional<Digits> fromText(const QString& text) {
    static const QRegularExpression number(uR"(^\s*([-+]?)(\d*)(?:\.(\d*))?\s*$)"_s);
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    return Digits{m.captured(1) == u"-", m.captured(2), m.captured(3)};
}

// The figure a value holds, exactly: money to its ten-thousandth, whole
// numbers to their last digit (never through a double, which loses them
// past 2^53), a REAL as the amount it holds or else its fifteen digits.
std::optional<Digits> digitsOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return fromSigned(value.toLongLong(), 0);
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return fromUnsigned(false, value.toULongLong(), 0);
    case QMetaType::QString:
        if (auto digits = fromText(value.toString()))
            return digits;
        break;
    default:
        if (value.metaType() == QMetaType::fromType<Currency>())
            return fromSigned(value.value<Currency>().raw(), 4);
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    if (const std::optional<Currency> amount = HeldAmount(d))
        return fromSigned(amount->raw(), 4);
    return fromReal(d);
}

// The digits to `places` decimals, an exact half away from zero.
void roundTo(Digits& x, int places) {
    if (x.fraction.size() <= places) {
        x.fraction = x.fraction.leftJustified(places, u'0');
        return;
    }
    const bool up = x.fraction[places] >= u'5';
    x.fraction.truncate(places);
    if (!up)
        return;
    QString all = x.whole + x.fraction;
    qsizetype i = all.size() - 1;
    for (; i >= 0 && all[i] == u'9'; --i)
        all[i] = u'0';
    if (i < 0)
        all.prepend(u'1');
    else
        all[i] = QChar(all[i].unicode() + 1);
    x.whole = all.left(all.size() - places);
    x.fraction = all.right(places);
}

} // namespace

QString DisplayFormat::apply(const QVariant& value) const {
    if (value.isNull())
        return {};
    const bool exact = value.metaType() == QMetaType::fromType<Currency>();
    if (plain_)
        return exact ? value.value<Currency>().toString() : PlainText(value);
    std::optional<Digits> held = digitsOf(value);
    if (!held)
        return value.toString();
    // Rounded once, from the figure as held: an amount of 2.675 shows as
    // 2.68, a margin of 12.34495 as 12.34 whichever side of it the engine's
    // double lies, and places past an amount's fourth show zeros.
    Digits x = *held;
    roundTo(x, maxDecimals_);
    QString intPart = x.whole;
    QString frac = x.fraction;
    const bool negative = x.negative && (intPart + frac).contains(QRegularExpression(u"[1-9]"_s));
    while (frac.size() > minDecimals_ && frac.endsWith(u'0'))
        frac.chop(1);
    // Leading zeros beyond the required integer digits go; missing ones come.
    int strip = 0;
    while (strip < intPart.size() && intPart.size() - strip > minIntDigits_ && intPart[strip] == u'0')
        ++strip;
    intPart = intPart.mid(strip).rightJustified(minIntDigits_, u'0');
    if (thousands_) {
        for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    }
    QString text = intPart;
    if (!frac.isEmpty())
        text += u'.' + frac;
    return (negative ? QStringLiteral("-") : QString()) + prefix_ + text + suffix_;
}

QString PlainText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toString();
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return value.toString();
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return value.toString();
    // An amount shows as the money it is (what the program reads of it);
    // any other REAL shows every digit it holds, never a neighbour rounded
    // to fewer.
    if (const std::optional<Currency> money = HeldAmount(d))
        return money->toString();
    const double a = std::fabs(d);
    return a >= 1e-6 && a < 1e16 ? QString::number(d, 'f', QLocale::FloatingPointShortest)
                                 : QString::number(d, 'g', QLocale::FloatingPointShortest).toUpper();
}
