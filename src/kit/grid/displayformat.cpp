#include "kit/grid/displayformat.h"

#include "kit/db/heldamount.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <optional>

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

QString DisplayFormat::apply(const QVariant& value) const {
    if (value.isNull())
        return {};
    const bool exact = value.metaType() == QMetaType::fromType<Currency>();
    if (plain_)
        return exact ? value.value<Currency>().toString() : PlainText(value);
    bool ok = exact;
    double d = exact ? value.value<Currency>().toDouble() : value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return value.toString();

    QString digits; // the rounded absolute value without a point
    bool negative = false;
    // Amounts are stored to four places: round from those, a half away from
    // zero, so 2.675 shows as 2.68 rather than by its binary tail. The four
    // places are read as money reads them, exactly; a sum given as money is
    // taken as it is, also past what a double holds to four places.
    std::optional<Currency> money = maxDecimals_ > 4 ? std::nullopt
                                    : exact          ? std::optional(value.value<Currency>())
                                                     : Currency::nearest(d);
    // A figure with more places than an amount (a margin, a quotient) is
    // rounded once, from the fifteen digits a double holds for sure: taken to
    // four places first, a margin of 12.34495 showed as 12.35 from the
    // server's figure, just above the half, and as 12.34 from the file's.
    if (!exact && money && money->toDouble() != d && std::fabs(d) < 1e14) {
        money.reset();
        char m[32];
        const auto end = std::to_chars(m, m + sizeof m, std::fabs(d), std::chars_format::scientific, 14).ptr;
        // d.dddddddddddddde±x: the fifteen digits, the point after the
        // first, moved by the exponent.
        const QByteArrayView text(m, end - m);
        const qsizetype e = text.indexOf('e');
        QByteArray mantissa = text.first(e).toByteArray();
        mantissa.remove(1, 1);
        int exponent = 0;
        std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.end(), exponent);
        // The digits kept are those before the point of d * 10^maxDecimals_.
        const qsizetype kept = exponent + 1 + maxDecimals_;
        quint64 q = 0;
        for (qsizetype i = 0; i < kept && i < mantissa.size(); ++i)
            q = q * 10 + quint64(mantissa[i] - '0');
        for (qsizetype i = mantissa.size(); i < kept; ++i)
            q *= 10;
        if (kept >= 0 && kept < mantissa.size() && mantissa[kept] >= '5')
            ++q;
        negative = d < 0 && q != 0;
        digits = QString::number(q);
    } else if (money) {
        const qint64 raw = money->raw();
        negative = raw < 0;
        // Unsigned, so the largest amounts of either sign neither wrap nor overflow.
        const quint64 a = negative ? 0 - static_cast<quint64>(raw) : static_cast<quint64>(raw);
        quint64 unit = 1;
        for (int i = maxDecimals_; i < 4; ++i)
            unit *= 10;
        const quint64 q = a / unit + (a % unit >= unit / 2 && unit > 1 ? 1 : 0);
        negative = negative && q != 0;
        digits = QString::number(q);
    } else if (digits.isEmpty()) {
        negative = d < 0;
        digits = QString::number(std::fabs(d), 'f', maxDecimals_);
        digits.remove(u'.');
        negative = negative && digits.count(u'0') != digits.size();
    }
    while (digits.size() <= maxDecimals_)
        digits.prepend(u'0');
    QString intPart = digits.left(digits.size() - maxDecimals_);
    QString frac = digits.right(maxDecimals_);
    while (frac.size() > minDecimals_ && frac.endsWith(u'0'))
        frac.chop(1);
    // Leading zeros beyond the required integer digits go.
    int strip = 0;
    while (strip < intPart.size() && intPart.size() - strip > minIntDigits_ && intPart[strip] == u'0')
        ++strip;
    intPart = intPart.mid(strip);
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
