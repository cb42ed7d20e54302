#pragma once
// The writes of the dictionaries (colours, units, customers, ...): an entry
// is appended to or edited in the list's dataset, which writes its table by
// `id`; an edit runs the dictionary's rename cascade in the same transaction.
#include "kit/db/dataset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

using FieldValues = QList<QPair<QString, QVariant>>;

// Rewrites the old key in other tables; runs inside the edit's transaction.
// `before` is the list row as loaded, `after` the values about to be saved.
using RenameCascade = std::function<void(Db& db, const Row& before, const FieldValues& after)>;

// Rows of `table` whose `column` equals `value` exactly (case counts).
qint64 CountByKey(Db& db, const QString& table, const QString& column, const QString& value);

QVariant FieldValue(const FieldValues& values, const QString& column);

// Appends a row with the values and posts it: the row is written at once.
void AppendEntry(DataSet& list, const FieldValues& values);
// Inserts one row straight into the table, as the quick-add dialogs do
// (their caller's list is not this table's).
void InsertEntry(Db& db, const QString& table, const FieldValues& values);
// Inside the caller's transaction: throws SaveRefused with `refusal` unless
// the current row's `keys` still hold, in its table, what the list read.
void RequireEntryAsRead(DataSet& list, const QStringList& keys, const QString& refusal);
// Edits the list's current row: cascade, then the row, in one transaction.
// On failure nothing is written and the row stays as it was. The row's
// `keys` must still hold what the list read: an entry another computer has
// renamed or removed since is refused (SaveRefused), as a rename from the
// name on screen would leave that computer's rows under a name no entry has.
void SaveEntryEdit(DataSet& list, const FieldValues& values, const RenameCascade& cascade = {},
                   const QStringList& keys = {});
