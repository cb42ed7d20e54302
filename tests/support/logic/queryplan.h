#pragma once
// Proof that a save finds its rows through indexes: the statements it runs,
// and the lines of their query plans that would slow down on a big shop.
#include "kit/db/db.h"

#include <QStringList>

#include <functional>

// The statements `work` runs on the connection, each once, in the order
// first run, without BEGIN and COMMIT.
QStringList TracedStatements(Db& db, const std::function<void()>& work);

// Runs `work` and returns the selects the connection's lists read on
// threads of their own meanwhile, each as `text` gives it, every list read
// to its end first.
QStringList StatementsReadApart(Db& db, const std::function<QString(sqlite3_stmt*)>& text,
                                const std::function<void()>& work);

// The lines of the query plan of `sql`, its parameters unbound.
QStringList PlanDetails(Db& db, const QString& sql);

// The plan lines of `sql` that walk a whole table, or that find serials in
// stock (`spch`) other than by the serial itself: by goods item and
// warehouse that is nearly a walk in a shop with thousands of one model.
QStringList SlowPlanLines(Db& db, const QString& sql);

// How often the connection's statements loop while `work` runs (the
// engine's progress check falls on their jumps): roughly the rows they
// visit, counted the same way on any machine.
qint64 VmSteps(Db& db, const std::function<void()>& work);
