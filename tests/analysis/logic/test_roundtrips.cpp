// The database as a whole on a year of a shop's business (bills of
// every kind, stock, open amounts, pay): the backup opens with the key and
// holds the same rows, a restore brings exactly those rows back, and the
// initialisation leaves an empty shop that is still sound.
#include "analysis/logic/invariants.h"
#include "app/logic/datamaint.h"
#include "app/logic/password.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <QDir>
#include <QMap>

#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

// The number of rows of every table of the database.
QMap<QString, qint64> RowCounts(Db& db) {
    QMap<QString, qint64> counts;
    for (const Row& r :
         db.query(u"select name from sqlite_master where type='table' and name not like 'sqlite_%'"_s).rows) {
        const QString table = r.text(u"name");
        counts.insert(table, db.count(u"select count(*) from \"%1\""_s.arg(table)));
    }
    return counts;
}

// Every row of every table, as text, by table; each table's in one order,
// as a server keeps its rows in none.
QMap<QString, QStringList> AllRows(Db& db) {
    QMap<QString, QStringList> rows;
    for (const Row& t :
         db.query(u"select name from sqlite_master where type='table' and name not like 'sqlite_%'"_s).rows) {
        const QString table = t.text(u"name");
        QStringList& out = rows[table];
        for (const Row& r : db.query(u"select * from \"%1\""_s.arg(table)).rows) {
            QStringList values;
            for (const QVariant& v : r.values())
                values << (v.isNull() ? u"<null>"_s : v.toString());
            out << values.join(u'|');
        }
        out.sort();
    }
    return rows;
}

void ExpectSound(Db& db) {
    // A server checks its own pages.
    if (!db.onServer()) {
        EXPECT_EQ(db.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    }
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

class RoundTrips : public ::testing::Test {
protected:
    void SetUp() override {
        shop.seedShop();
        std::mt19937 rng(11);
        shop.runMonths(rng, QDate(2019, 1, 1), 12);
        ASSERT_EQ(CheckShopInvariants(db()), QStringList());
        backupDir = program.dir() + u"backup/"_s;
        QDir().mkpath(backupDir);
    }

    Db& db() { return program.db(); }

    TempProgram program;
    ShopDriver shop{program.db()};
    QString backupDir;
};

TEST_F(RoundTrips, BackupAndRestoreBringBackTheSameSoundShop) {
    const QMap<QString, qint64> before = RowCounts(db());
    ASSERT_GT(before.value(u"spch"_s), 0);
    const QString copy = RunManualBackup(db(), backupDir, QDateTime(QDate(2020, 1, 1), QTime(18, 0)));
    // The copy carries the backup's own folder and time, as the shop does from then on.
    QMap<QString, QStringList> rows = AllRows(db());
    // The saves' marks are the shop's own, and the backup's record wrote
    // one after the copy was taken.
    const QStringList saveMarks = rows.take(SaveMarksTable);
    {
        Db backup(copy, DatabasePassword());
        ExpectSound(backup);
        QMap<QString, QStringList> copied = AllRows(backup);
        EXPECT_EQ(copied.take(SaveMarksTable).size(), saveMarks.size() - 1);
        EXPECT_EQ(copied, rows);
    }

    // Later business that the restore must undo whole.
    shop.receive(u"乙"_s, {{u"P1"_s, "780", 1, u"LATE"_s, u"乙"_s}}, {}, QDate(2020, 1, 2));
    db().exec(u"delete from ghsxx where ghsmc='乙'"_s);
    ASSERT_NE(RowCounts(db()), before);

    const qint64 handedOut = db().scalar(u"select seq from sqlite_sequence where name='djxh'"_s).toLongLong();
    RestoreShop(db(), copy, DatabasePassword(), backupDir, QDate(2020, 1, 2));
    // The shop is the backup's; only the save order goes on past every place
    // the replaced file handed out, the restore's own noted, so that a book
    // read before the restore is never taken for one of the restored file.
    // The restore keeps the marks of the saves made meanwhile, and adds
    // its own.
    QMap<QString, QStringList> restored = AllRows(db());
    const QStringList marksAfter = restored.take(SaveMarksTable);
    for (const QString& mark : saveMarks)
        EXPECT_TRUE(marksAfter.contains(mark)) << mark.toStdString();
    EXPECT_GT(marksAfter.size(), saveMarks.size() + 1);
    EXPECT_EQ(restored.take(u"djsc"_s).size(), rows.value(u"djsc"_s).size() + 1);
    QMap<QString, QStringList> expected = rows;
    expected.remove(u"djsc"_s);
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(db().scalar(u"select seq from sqlite_sequence where name='djxh'"_s).toLongLong(),
              handedOut + 1);
    EXPECT_EQ(db().scalar(u"select scxh from djsc where bj='hf'"_s).toLongLong(), handedOut + 1);
    ExpectSound(db());
}

TEST_F(RoundTrips, InitialisationLeavesAnEmptySoundShop) {
    const QMap<QString, qint64> before = RowCounts(db());
    for (const char* table : {"kcxx", "spch", "sprkinfo", "rkd", "spzhd"})
        ASSERT_GT(before.value(QString::fromLatin1(table)), 0) << table;
    ClearAllData(db());
    const QMap<QString, qint64> after = RowCounts(db());
    for (auto it = before.begin(); it != before.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        if (ClearAllTables().contains(it.key()))
            EXPECT_EQ(after.value(it.key()), 0);
        else if (it.key() == SaveMarksTable)
            // The saves' marks stay, the emptying's own added.
            EXPECT_EQ(after.value(it.key()), it.value() + 1);
        else
            EXPECT_EQ(after.value(it.key()), it.value());
    }
    ExpectSound(db());
}

} // namespace
