#pragma once
// A setting of the connection changed for a stretch of work and put back as
// it was however the work ends.
#include "kit/db/db.h"

#include <QString>

class PragmaScope {
public:
    PragmaScope(Db& db, const QString& name, qint64 value)
        : db_(db), name_(name), before_(db.scalar(QStringLiteral("PRAGMA ") + name).toLongLong()) {
        db_.exec(QStringLiteral("PRAGMA %1=%2").arg(name_).arg(value));
    }
    ~PragmaScope() {
        try {
            db_.exec(QStringLiteral("PRAGMA %1=%2").arg(name_).arg(before_));
        } catch (...) {
        }
    }
    PragmaScope(const PragmaScope&) = delete;
    PragmaScope& operator=(const PragmaScope&) = delete;

private:
    Db& db_;
    const QString name_;
    const qint64 before_;
};
