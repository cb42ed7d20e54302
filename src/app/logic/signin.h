#pragma once
// The reads of the sign-in windows on table `operator`: the operator list
// and the password check. Names are bound, never joined into SQL text.
#include "kit/db/db.h"

#include <QStringList>

#include <optional>

// The data module's connection; throws when it is closed.
Db& ConnectedDb();
// Every `czy`, in `id` order.
QStringList OperatorNames(Db& db);
// The stored (encoded) `pass` of the operator; nullopt when there is no such operator.
std::optional<QString> StoredPassword(Db& db, const QString& czy);
// The typed password against the operator's stored one under `PasswordKey`;
// an operator that does not exist never passes.
bool CheckOperatorPassword(Db& db, const QString& czy, const QString& typed);
// True while the operator still has the password the shipped rows start with.
bool HasInitialPassword(Db& db, const QString& czy);
