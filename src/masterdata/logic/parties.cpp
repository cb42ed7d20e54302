/*
 * Carries a changed name through the tables that repeat it, tells whether a name is still used,
 * and proposes the next employee number. Renames and usage checks run from lists of table and
 * column names. The proposal reads its settings and the newest number from the database, then
 * leaves the counting to an overload that touches none.
 */
#include "masterdata/logic/parties.h"

#include "app/logic/settings.h"

#include <QRegularExpression>

#include <limits>

static_assert(std::size(CustomerRename) == 21);
static_assert(std::size(SupplierRename) == 25);
static_assert(std::size(WarehouseRename) == 24);
static_assert(std::size(EmployeeRename) == 42);

namespace {

QString str(const char16_t* s) {
    return QString::fromUtf16(s);
}

} // namespace

void RunRename(Db& db, std::span<const RenameStep> steps, const Row& before, const FieldValues& after) {
    for (const RenameStep& s : steps) {
        // Table and column names come from the tables above, never from input.
        QString sql = QStringLiteral("update %1 set %2=?").arg(str(s.table), str(s.column));
        QVariantList params{FieldValue(after, str(s.key)).toString()};
        if (s.also) {
            sql += QStringLiteral(",%1=?").arg(str(s.also));
            params << FieldValue(after, str(s.alsoKey)).toString();
        }
        // Rows are found by the old value from `before`, so `before` must be read ahead of the
        // change.
        sql += QStringLiteral(" where %1=?").arg(str(s.column));
        params << before.text(str(s.key));
        db.exec(sql, params);
    }
}

// The lambda copies the span, not the steps: their array must outlive the returned cascade.
RenameCascade RenameCascadeOf(std::span<const RenameStep> steps) {
    return
        [steps](Db& db, const Row& before, const FieldValues& after) { RunRename(db, steps, before, after); };
}

bool IsInUse(Db& db, std::span<const UsageCheck> checks, const QString& name) {
    for (const UsageCheck& c : checks)
        if (CountByKey(db, str(c.table), str(c.column), name) > 0)
            return true;
    return false;
}

namespace {

// Optionally signed decimal digits within 32 bits, as the numbers were
// always read.
std::optional<qint64> readInt32(const QString& text) {
    // toLongLong alone would also accept surrounding blanks.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return v;
}

} // namespace

// `length` counts the digits after the prefix: newest A009 with prefix A and length 3 gives A010.
std::optional<QString> ProposeEmployeeNumber(const std::optional<QString>& newest, qint64 length,
                                             const QString& prefix) {
    if (!newest) {
        if (length < 1 || length > 10)
            return std::nullopt;
        return prefix + QString(length - 1, u'0') + u'1';
    }
    const QString& n = *newest;
    const QString tail = n.mid(prefix.size());
    std::optional<qint64> counter;
    // A number that carries the prefix counts on after it, also when the
    // prefix is made of digits (88 then 005, not 88005 as a whole).
    if (!prefix.isEmpty() && n.startsWith(prefix))
        counter = readInt32(tail);
    // An older number without the prefix counts as a whole.
    if (!counter)
        counter = readInt32(n);
    // Last try, for a changed prefix of the same size: A009 under prefix B is no number as a
    // whole, but its tail 009 counts on to B010.
    if (!counter)
        counter = readInt32(tail);
    if (!counter)
        return std::nullopt;
    const QString d = QString::number(*counter + 1);
    // A counter that outgrows `length` is kept whole: 999 at length 3 becomes 1000, unpadded.
    const qint64 shortfall = length - d.size();
    if (shortfall >= 10)
        return std::nullopt;
    return prefix + (shortfall > 0 ? QString(shortfall, u'0') : QString()) + d;
}

std::optional<QString> ProposeEmployeeNumber(Db& db) {
    const qint64 length = ReadBaseSetInt(db, u"yggh_len");
    const QString prefix = ReadBaseSetText(db, u"yggh_first");
    std::optional<QString> newest;
    // Newest means the highest id, not the highest number.
    if (auto r = db.first(QStringLiteral("select gh from ygxx order by id desc")))
        newest = r->text(u"gh");
    return ProposeEmployeeNumber(newest, length, prefix);
}

bool EmployeeNumberAuto(Db& db) {
    return ReadBaseSetInt(db, u"yggh_auto") == 1;
}
