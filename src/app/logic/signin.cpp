/*
 * Answers the sign-in's questions from the operator table; both password checks read through
 * StoredPassword, so an unknown operator gives the same false as a wrong password.
 */
#include "app/logic/signin.h"

#include "app/logic/dm.h"
#include "app/logic/password.h"
#include "app/logic/settings.h"

QStringList OperatorNames(Db& db) {
    QStringList names;
    for (const Row& r : db.query(QStringLiteral("select czy from operator order by id")).rows)
        names << r.text(u"czy");
    return names;
}

std::optional<QString> StoredPassword(Db& db, const QString& czy) {
    std::optional<Row> r = db.first(QStringLiteral("select pass from operator where czy=?"), {czy});
    if (!r)
        return std::nullopt;
    return r->text(u"pass");
}

bool CheckOperatorPassword(Db& db, const QString& czy, const QString& typed) {
    std::optional<QString> stored = StoredPassword(db, czy);
    // Tested first, since an empty optional must not be dereferenced.
    return stored && PasswordMatches(typed, *stored, PasswordKey);
}

bool HasInitialPassword(Db& db, const QString& czy) {
    std::optional<QString> stored = StoredPassword(db, czy);
    // The stored form is decoded, then compared exactly, case included.
    return stored && DecodePassword(*stored, PasswordKey) == QString::fromUtf16(InitialPassword);
}

Db& ConnectedDb() {
    // A null DM is caught before it is followed and ends in the same DbError as a closed
    // connection.
    if (!DM || !DM->connected())
        throw DbError(QStringLiteral("数据库没有连接。"));
    return DM->db();
}
