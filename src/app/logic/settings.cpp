/*
 * Reads and writes columns of the `baseset` row with the lowest id. Column names pass
 * checkedColumn before they enter SQL text, while written values are bound. The typed readers
 * convert what ReadBaseSet returns.
 */
#include "app/logic/settings.h"

#include <array>

namespace {

constexpr std::array<const char16_t*, 25> BaseSetColumns = {
    u"gs_name",       u"gs_fr",        u"gs_dh",       u"gs_dz",
    u"searchdefault", u"spbh_len",     u"spbh_first",  u"spbh_auto",
    u"yggh_len",      u"yggh_first",   u"yggh_auto",   u"spzl_treeview_width",
    u"isprint_pos",   u"printtitle1",  u"printtitle2", u"printend1",
    u"printend2",     u"print_name",   u"IsPrintSell", u"Sellxyinfo",
    u"IsPrintRepair", u"Repairxyinfo", u"backpath",    u"LastBackDate",
    u"back_hint",
};

// A column name cannot be a bound parameter, so it is matched ignoring case and the list's own
// spelling returned: ISPRINTSELL gives IsPrintSell. Others throw before any statement runs.
QString checkedColumn(QStringView column) {
    for (const char16_t* c : BaseSetColumns)
        if (column.compare(QStringView(c), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(c);
    throw DbError(QStringLiteral("no such setting: ") + column.toString());
}

} // namespace

QVariant ReadBaseSet(Db& db, QStringView column) {
    return db.scalar(QStringLiteral("select %1 from baseset order by id limit 1").arg(checkedColumn(column)));
}

QString ReadBaseSetText(Db& db, QStringView column) {
    return ReadBaseSet(db, column).toString();
}

// Null or non-numeric text gives 0.
qint64 ReadBaseSetInt(Db& db, QStringView column) {
    return ReadBaseSet(db, column).toLongLong();
}

bool ReadBaseSetBool(Db& db, QStringView column) {
    return ReadBaseSet(db, column).toLongLong() != 0;
}

std::optional<Row> ReadBaseSetRow(Db& db) {
    return db.first(QStringLiteral("select * from baseset order by id limit 1"));
}

// On an empty table min(id) is null, so no row matches and nothing is written.
void WriteBaseSet(Db& db, QStringView column, const QVariant& value) {
    db.exec(QStringLiteral("update baseset set %1=? where id=(select min(id) from baseset)")
                .arg(checkedColumn(column)),
            {value});
}
