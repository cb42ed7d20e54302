#include "masterdata/logic/goodscode.h"

#include "app/logic/settings.h"

namespace {

// A whole number as the original rule reads one: a 32-bit integer, an
// optional sign, nothing else.
std::optional<qint64> wholeNumber(const QString& s) {
    if (s.isEmpty())
        return std::nullopt;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s.at(i);
        bool sign = i == 0 && (c == u'+' || c == u'-') && s.size() > 1;
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    bool ok = false;
    int n = s.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

QString FillDigits(qint64 n, int length) {
    QString digits = QString::number(n);
    if (digits.size() < length)
        digits.prepend(QString(length - digits.size(), u'0'));
    return digits;
}

std::optional<QString> ProposeGoodsCode(const GoodsCodeRule& rule, const std::optional<QString>& newest) {
    const QString& p = rule.prefix;
    if (!newest) {
        // Without a usable length an empty table gets no proposal.
        if (rule.length < 1 || rule.length > 10)
            return std::nullopt;
        return p + FillDigits(1, rule.length);
    }
    const QString& c = *newest;
    // A code that already carries the prefix continues its own number, so a
    // numeric prefix is not put in front a second time.
    if (!p.isEmpty() && c.startsWith(p)) {
        if (auto s = wholeNumber(c.mid(p.size())))
            return p + FillDigits(*s + 1, rule.length);
    }
    if (auto n = wholeNumber(c))
        return p + FillDigits(*n + 1, rule.length);
    if (auto s = wholeNumber(c.mid(p.size())))
        return p + FillDigits(*s + 1, rule.length);
    return std::nullopt;
}

GoodsCodeRule ReadGoodsCodeRule(Db& db) {
    return {ReadBaseSetText(db, u"spbh_first"), static_cast<int>(ReadBaseSetInt(db, u"spbh_len"))};
}

bool GoodsCodeIsAutomatic(Db& db) {
    return ReadBaseSetInt(db, u"spbh_auto") == 1;
}

std::optional<QString> NextGoodsCode(Db& db) {
    std::optional<QString> newest;
    if (auto row = db.first(QStringLiteral("select spbh from kcxx order by id desc limit 1")))
        newest = row->text(u"spbh");
    return ProposeGoodsCode(ReadGoodsCodeRule(db), newest);
}
