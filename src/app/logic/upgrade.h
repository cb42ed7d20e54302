#pragma once
// A file made by an earlier version of the program (in use, or restored
// from an older backup) gets what db/schema.sql holds and it lacks: tables,
// columns (null in every old row), indexes, and the saved-line views, so
// that it keeps opening, and lists stay fast, after an update. A table the
// program keeps from the rows of others is filled as it is made, and mends
// those rows where the earlier version kept them otherwise (the sold records
// of handsets bought back). On a file of years the new indexes take seconds;
// several computers may start at once.
#include <QList>
#include <QString>

#include <functional>

class Db;

// The schema as this program makes a new file: an empty database in memory,
// built once from the db/schema.sql the program holds.
Db& SchemaDatabase();

// The statements that would bring the file up to the schema, in order; none
// when it has every table, column, index, view and trigger. Reads only.
QStringList UpgradeStatements(Db& db);

// One step of the upgrade: what the notice says of it, and its work, which
// calls `tick` now and then while it runs.
struct UpgradeStep {
    QString what;
    std::function<void(Db& db, const std::function<void()>& tick)> run;
};
// The steps that would bring the file up to this version, in order: the
// statements above, and places in the save order for bills saved before it
// was kept (see olderbills.h); none when it is up to date. Reads only.
QList<UpgradeStep> UpgradeSteps(Db& db);

// Whether an older file of this program may lack the table (column empty)
// or the column: added by a later version, the upgrade adds it, so a backup
// made before it is still a whole file of this program.
bool AddedByALaterVersion(const QString& table, const QString& column = {});

// Whether an object of an older file (by its key in SchemaCatalogue, as
// "index idx_kcxx_spbh") is one an earlier version made and this one's
// upgrade drops: none of someone else's.
bool MadeByAnEarlierVersion(const QString& key);

// What the start-up shows while it waits: `text` says what is going on; an
// empty text ends the notice.
using UpgradeNotice = std::function<void(const QString& text)>;

inline const QString UpgradingText = QStringLiteral(
    "正在升级数据库文件，以便新版本的程序使用。较旧的数据文件第一次打开需要一些时间，请稍候……");
inline const QString WaitingForUpgradeText =
    QStringLiteral("另一台电脑正在升级数据库文件，请稍候，升级完成后本软件会接着打开……");
// What the notice says while step `step` of `steps` (from 1) runs, `ms` into
// the upgrade, to the tenth of a second: a step may take seconds on a file of
// years, and the notice moves on several times a second meanwhile.
QString UpgradeNoticeText(int step, int steps, const QString& what, qint64 ms);

// Adds what the file lacks, all in one transaction, and says so through
// `notice` meanwhile: the step and the seconds since the upgrade began, by
// `clock` (ms; none: the time passing); false when nothing was missing
// (nothing is written).
// The upgrade notes its place in the save order (UpgradeMark): a count
// listed before it was read under the earlier version.
// Another computer upgrading the same file at once is waited for, up to
// `waitMs`; after it there is nothing left to do. Past it, throws DbError
// (busy) with BusyTexts::Start.
// An upgrade that failed once begun: its words say the file is unchanged and
// what to do before the next start; a caller with words of its own (a
// restore) takes the failure itself from cause().
class UpgradeFailed : public DbError {
public:
    UpgradeFailed(const QString& message, const DbError& cause)
        : DbError(message, cause.code(), cause.sql()), cause_(cause) {}
    const DbError& cause() const { return cause_; }

private:
    DbError cause_;
};

bool UpgradeDatabase(Db& db, const UpgradeNotice& notice = {}, int waitMs = 120000,
                     std::function<qint64()> clock = {});
