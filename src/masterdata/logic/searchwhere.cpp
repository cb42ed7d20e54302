/*
 * Builds a search condition as two parallel halves: text with ? marks, and the values for those
 * marks. Each criterion appends its piece, led by " and ", together with its values, so marks and
 * values stay in the same order. The finished text goes into a select through FilteredQuery, while
 * SetSearchWhere keeps both halves in shared variables.
 */
#include "masterdata/logic/searchwhere.h"

#include "app/logic/dm.h"
#include "app/logic/serials.h"
#include "kit/text/serial.h"

#include <stdexcept>

SearchWhereBuilder& SearchWhereBuilder::text(const QString& column, const QString& input, EmptyInput empty) {
    const QString value = input.trimmed();
    // With EmptyInput::Match an empty value goes on: fuzzy binds "%%", which fits any non-null
    // text, and exact looks for an empty text.
    if (value.isEmpty() && empty == EmptyInput::Skip)
        return *this;
    if (mode_ == MatchMode::Fuzzy) {
        pieces_ += QStringLiteral(" and ") + column + QStringLiteral(" like ?");
        params_ << QStringLiteral("%") + value + QStringLiteral("%");
    } else {
        pieces_ += QStringLiteral(" and ") + column + QStringLiteral("=?");
        params_ << value;
    }
    return *this;
}

SearchWhereBuilder& SearchWhereBuilder::serial(const QString& column, const QString& input) {
    const QString form = NormalSerial(input);
    if (form.isEmpty())
        return *this;
    const bool fuzzy = mode_ == MatchMode::Fuzzy;
    pieces_ += QStringLiteral(" and ") + (fuzzy ? SerialLike(column) : SerialIs(column));
    // The values come from SerialParams, so their number has to agree with the marks SerialLike or
    // SerialIs wrote.
    params_ << SerialParams(fuzzy ? QStringLiteral("%") + form + QStringLiteral("%") : form);
    return *this;
}

SearchWhereBuilder& SearchWhereBuilder::equals(const QString& column, const QString& input) {
    const QString value = input.trimmed();
    if (value.isEmpty())
        return *this;
    pieces_ += QStringLiteral(" and ") + column + QStringLiteral("=?");
    params_ << value;
    return *this;
}

SearchWhereBuilder& SearchWhereBuilder::dateRange(const QString& column, const QDate& from, const QDate& to) {
    pieces_ += QStringLiteral(" and ") + column + QStringLiteral(" between ? and ?");
    // Between includes both ends, and zero-padded text with the year first sorts in date order.
    params_ << from.toString(QStringLiteral("yyyy-MM-dd")) << to.toString(QStringLiteral("yyyy-MM-dd"));
    return *this;
}

SearchWhereBuilder& SearchWhereBuilder::compare(const QString& column, const QString& op,
                                                const QVariant& amount) {
    if (op.isEmpty())
        return *this;
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                                    QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")};
    // The operator goes into the statement text, where no mark can stand for it. Checking before
    // the append leaves the builder unchanged on a throw.
    if (!ops.contains(op))
        throw std::invalid_argument("not a comparison: " + op.toStdString());
    pieces_ += QStringLiteral(" and ") + column + op + QStringLiteral("?");
    params_ << amount;
    return *this;
}

// " and a=? and b=?" becomes "a=? and b=?"; a builder without pieces gives an empty text.
SearchCondition SearchWhereBuilder::result() const {
    // Every piece starts with " and "; the first one loses it.
    return {pieces_.mid(5), params_};
}

QString FilteredQuery(const QString& select, const QString& where, const QStringList& fixed,
                      const QString& order) {
    // The parts are joined with a plain "and", so one containing "or" has to bring its own
    // brackets, as StockAlertFixed does.
    QStringList conditions;
    if (!where.isEmpty())
        conditions << where;
    conditions << fixed;
    QString sql = select;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    if (!order.isEmpty())
        sql += u' ' + order;
    return sql;
}

void SetSearchWhere(const SearchCondition& condition) {
    SearchWhere = condition.where;
    SearchParams = condition.params;
}
