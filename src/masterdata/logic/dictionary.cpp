/*
 * Writes dictionary entries by two routes: through a list's DataSet, and by a direct insert that
 * needs no list. SaveEntryEdit fixes the order of an edit: compare the stored keys, run the
 * cascade, post the row, commit. Both DataSet routes end in postValues, which cancels the pending
 * row on failure and passes the error on.
 */
#include "masterdata/logic/dictionary.h"

#include "kit/db/saverefused.h"

#include <QStringList>

qint64 CountByKey(Db& db, const QString& table, const QString& column, const QString& value) {
    // Table and column come from the dictionary's own description, never from input.
    return db.count(QStringLiteral("select count(*) from %1 where %2=?").arg(table, column), {value});
}

// The first pair with that column wins; a column that is absent gives an invalid QVariant.
QVariant FieldValue(const FieldValues& values, const QString& column) {
    for (const auto& [c, v] : values)
        if (c == column)
            return v;
    return {};
}

namespace {

// Must follow append() or edit() on the same list, as it only fills and posts the pending row.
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
    // The three lists grow in step, so columns a and b give "(a,b) values (?,?)" with two
    // parameters in that order.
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

void RequireEntryAsRead(DataSet& list, const QStringList& keys, const QString& refusal) {
    if (keys.isEmpty())
        return;
    const Row before = list.currentRow();
    const auto stored =
        list.db().first(QStringLiteral("select %1 from %2 where id=?").arg(keys.join(u','), list.table()),
                        {before.value(u"id")});
    // Values are compared as text, and a row that has vanished is refused like a changed one.
    // Without keys the function has returned earlier and nothing is checked.
    for (const QString& k : keys)
        if (!stored || stored->text(k) != before.text(k))
            throw SaveRefused(refusal);
}

void SaveEntryEdit(DataSet& list, const FieldValues& values, const RenameCascade& cascade,
                   const QStringList& keys) {
    Transaction tx(list.db());
    list.db().nameSave(QStringLiteral("修改资料"));
    // Read under the save's lock, so nobody renames it between here and the commit.
    RequireEntryAsRead(list, keys,
                       QStringLiteral("这条资料已被另一台电脑修改或删除，没有保存。请关闭本窗口，"
                                      "刷新列表后再修改。"));
    // Copied before edit() and the new values touch the row, so the cascade still sees the old
    // key.
    const Row before = list.currentRow();
    if (cascade)
        cascade(list.db(), before, values);
    list.edit();
    postValues(list, values);
    tx.commit();
}
