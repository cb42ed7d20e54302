#pragma once
// Operator maintenance: the rights of one operator as the permission tree
// shows them, adding and deleting operators, and changing a password. Every
// name and password is bound; permission column names come only from the
// permission table.
#include "kit/db/db.h"

#include <QSet>
#include <QString>

#include <optional>

// The permission columns the operator holds (a null reads as not granted).
QSet<QString> ReadGrantedPermissions(Db& db, const QString& operatorName);
// Writes every permission column of the operator's row: true for the
// columns in `granted`, false for the rest. Throws DbError when no row has
// that name.
void WritePermissions(Db& db, const QString& operatorName, const QSet<QString>& granted);

// A refused operator edit: the message, its caption and icon, and the box
// that takes the focus.
struct OperatorRefusal {
    QString text;
    QString caption;
    bool warningIcon = false; // information otherwise
    bool errorIcon = false;
    QString focus;
};

// Adds an operator named name (trimmed) with the password as typed.
std::optional<OperatorRefusal> AddOperator(Db& db, const QString& name, const QString& password);
// Refuses the signed-in operator and the system administrator.
std::optional<OperatorRefusal> CheckOperatorDelete(const QString& name, const QString& signedIn);
void DeleteOperator(Db& db, const QString& name);
// Checks the old password and the two new texts, then stores the first new
// text as typed.
std::optional<OperatorRefusal> ChangePassword(Db& db, const QString& name, const QString& oldPassword,
                                              const QString& newPassword, const QString& confirmation);
