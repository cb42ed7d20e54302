#include "masterdata/logic/dictionary.h"

#include <QStringList>

qint64 CountByKey(Db& db, const QString& table, const QString& column, const QString& value) {
    // Table and column come from the dictionary's own description, never from input.
    return db.count(QStringLiteral("select count(*) from %1 where %2=?").arg(table, column), {value});
}

QVariant FieldValue(const FieldValues& values, const QString& column) {
    for (const auto& [c, v] : values)
        if (c == column)
            return v;
    return {};
}

namespace {

void postValues(DataSet& list, const FieldValues& values) {
    try {
        for (const auto& [column, value] : values)
            list.setValue(column, value);
        list.post();
    } catch (...) {
        list.cancel();
        throw;
    }
}

} // namespace

void AppendEntry(DataSet& list, const FieldValues& values) {
    list.append();
    postValues(list, values);
}

void InsertEntry(Db& db, const QString& table, const FieldValues& values) {
    QStringList columns, marks;
    QVariantList params;
    for (const auto& [column, value] : values) {
        columns << column;
        marks << QStringLiteral("?");
        params << value;
    }
    // Table and columns come from the dictionary's own description.
    db.exec(
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), marks.join(u',')),
        params);
}

void SaveEntryEdit(DataSet& list, const FieldValues& values, const RenameCascade& cascade) {
    Transaction tx(list.db());
    const Row before = list.currentRow();
    if (cascade)
        cascade(list.db(), before, values);
    list.edit();
    postValues(list, values);
    tx.commit();
}
