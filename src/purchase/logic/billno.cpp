#include "purchase/logic/billno.h"

#include "kit/db/saverefused.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int DateDigits = 8;
constexpr int SequenceDigits = 4;

QString dayKey(const BillSeries& series, const QDate& date) {
    return series.prefix.toString() + date.toString(u"yyyyMMdd"_s);
}

QString sequenceText(qint64 sequence) {
    return QString::number(sequence).rightJustified(SequenceDigits, u'0');
}

bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

QString usedUpText(const BillSeries& series, const QDate& date) {
    return u"%1的单据编号（%2）已用完，每天最多%3个，不能再保存！"_s
        .arg(date.toString(u"yyyy-MM-dd"_s), series.prefix.toString())
        .arg(MaxDailySequence);
}

} // namespace

std::optional<QString> NumbersUsedUp(const BillSeries& series, const QString& number) {
    const int prefixLength = static_cast<int>(series.prefix.size());
    if (number.size() <= prefixLength + DateDigits + SequenceDigits)
        return std::nullopt;
    return usedUpText(series, QDate::fromString(number.mid(prefixLength, DateDigits), u"yyyyMMdd"_s));
}

QString NextBillNo(Db& db, const BillSeries& series, const QDate& date) {
    const QString key = dayKey(series, date);
    // Numbers of one day sort as text in sequence order, so the number
    // column's index yields the day's highest at once. The newest row is not
    // used: an older row may carry a higher sequence.
    const QString sql = u"select %2 from %1 where %2>=? and %2<=? and length(%2)=? "
                        u"and substr(%2,?,4) glob '[0-9][0-9][0-9][0-9]' order by %2 desc limit 1"_s.arg(
                            series.table, series.column);
    const QVariant highest =
        db.scalar(sql, {key + u"0000"_s, key + u"9999"_s, key.size() + SequenceDigits, key.size() + 1});
    if (highest.isNull())
        return key + sequenceText(1);
    return key + sequenceText(highest.toString().mid(key.size()).toLongLong() + 1);
}

QString BumpBillNoIfTaken(Db& db, const BillSeries& series, const QString& shown) {
    const int prefixLength = static_cast<int>(series.prefix.size());
    const QDate date = QDate::fromString(shown.mid(prefixLength, DateDigits), u"yyyyMMdd"_s);
    const QStringView sequencePart = QStringView(shown).mid(prefixLength + DateDigits);
    if (!shown.startsWith(series.prefix) || !date.isValid() || sequencePart.size() < SequenceDigits ||
        !allDigits(sequencePart))
        throw std::invalid_argument("not a bill number of its series: " + shown.toStdString());

    const QString key = dayKey(series, date);
    const QString sql = u"select count(*) as ID_Sum from %1 where %2=?"_s.arg(series.table, series.column);
    // Another computer may have saved under the shown number, and under the
    // one after it: look until a free one is found.
    for (qint64 sequence = sequencePart.toLongLong();; ++sequence) {
        if (sequence > MaxDailySequence)
            throw SaveRefused(usedUpText(series, date), u"错误"_s, SaveRefused::Kind::Warning);
        const QString number = key + sequenceText(sequence);
        if (db.count(sql, {number}) == 0) {
            // What a commit in doubt says the save was doing; the number
            // once it is found saved.
            db.nameSave(u"保存"_s + series.name.toString());
            db.nameBill(number);
            return number;
        }
    }
}
