/*
 * Watches what a piece of work does on a database connection by hooking into SQLite while it runs,
 * and reads the query plans of single statements. The watchers share one shape: set the hook, run
 * the work, take the hook off again on the normal path and on an exception alike. TracedStatements
 * nests StatementsReadApart inside its own trace, so it sees the connection's own statements and
 * those its lists read on other threads.
 */
#include "support/logic/queryplan.h"

#include <sqlcipher/sqlite3.h>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

int traceStatement(unsigned, void* ctx, void* stmt, void*) {
    static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
    return 0;
}

// Zero lets the statement go on; any other result from a progress handler interrupts it.
int countStep(void* ctx) {
    ++*static_cast<qint64*>(ctx);
    return 0;
}

} // namespace

qint64 VmSteps(Db& db, const std::function<void()>& work) {
    qint64 steps = 0;
    sqlite3_progress_handler(db.handle(), 1, countStep, &steps);
    try {
        work();
    } catch (...) {
        // The hook holds the address of the local `steps`, so it must be off before the function
        // is left.
        sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    return steps;
}

QStringList StatementsReadApart(Db& db, const std::function<QString(sqlite3_stmt*)>& text,
                                const std::function<void()>& work) {
    struct Apart {
        std::mutex m;
        QStringList statements;
    };
    // Each copy of the callback shares ownership, so a reader thread still holding one never
    // writes into a list that is gone.
    auto apart = std::make_shared<Apart>();
    db.watchApart([apart, text](sqlite3_stmt* st) {
        const QString sql = text(st);
        std::lock_guard lock(apart->m);
        if (!sql.isEmpty())
            apart->statements << sql;
    });
    try {
        work();
        // Every list still being read has been stepped once it is all in.
        db.finishOpenReads();
    } catch (...) {
        db.watchApart({});
        throw;
    }
    db.watchApart({});
    std::lock_guard lock(apart->m);
    return apart->statements;
}

QStringList TracedStatements(Db& db, const std::function<void()>& work) {
    QStringList statements;
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, traceStatement, &statements);
    QStringList apart;
    try {
        apart = StatementsReadApart(
            db, [](sqlite3_stmt* st) { return QString::fromUtf8(sqlite3_sql(st)); }, work);
    } catch (...) {
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    statements << apart;
    statements.removeDuplicates();
    statements.removeIf([](const QString& sql) { return sql.startsWith(u"BEGIN"_s) || sql.startsWith(u"COMMIT"_s); });
    return statements;
}

// Each question mark gets one empty value: two of them bind two.
QStringList PlanDetails(Db& db, const QString& sql) {
    QStringList details;
    for (const Row& r : db.query(u"EXPLAIN QUERY PLAN "_s + sql, QVariantList(sql.count(u'?'))).rows)
        details << r.text(u"detail");
    return details;
}

QStringList SlowPlanLines(Db& db, const QString& sql) {
    QStringList slow;
    const Result plan = db.query(u"EXPLAIN QUERY PLAN "_s + sql, QVariantList(sql.count(u'?')));
    for (const Row& r : plan.rows) {
        const QString detail = r.text(u"detail");
        if (detail.startsWith(u"SCAN"_s) || (detail.contains(u"TABLE spch"_s) && !detail.contains(u"idx_spch_ch_id"_s)))
            slow << detail;
    }
    return slow;
}
