#pragma once
// A setting of the connection changed for a stretch of work and put back as
// it was however the work ends. Not the wait for other computers
// (busy_timeout): see WaitAtMost.
#include "kit/db/db.h"

#include <QString>

#include <stdexcept>

class PragmaScope {
public:
    PragmaScope(Db& db, const QString& name, qint64 value)
        : db_(db), name_(name), before_(read(db, name)) {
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
    static qint64 read(Db& db, const QString& name) {
        if (name.compare(QLatin1String("busy_timeout"), Qt::CaseInsensitive) == 0)
            throw std::logic_error("PRAGMA busy_timeout would drop the connection's own wait: use WaitAtMost");
        return db.scalar(QStringLiteral("PRAGMA ") + name).toLongLong();
    }
    Db& db_;
    const QString name_;
    const qint64 before_;
};
