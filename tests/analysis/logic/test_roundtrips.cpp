// The database as a whole on a shop with bills, stock and open amounts:
// the backup opens with the key and holds the same rows, a restore brings
// exactly those rows back, and the initialisation leaves an empty shop
// that is still sound.
#include "analysis/logic/invariants.h"
#include "app/logic/datamaint.h"
#include "app/logic/password.h"
#include "purchase/logic/billfixture.h"
#include "purchase/logic/settle.h"

#include <QDir>
#include <QMap>

using namespace Qt::StringLiterals;
using namespace billfixture;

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

void ExpectSound(Db& db) {
    EXPECT_EQ(db.scalar(u"pragma integrity_check"_s).toString(), u"ok"_s);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

class RoundTrips : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        db().execScript(uR"(
            insert into ckxx (ckmc, pyjm) values ('总仓', 'ZC');
            insert into ghsxx (ghsmc, pyjm) values ('甲', 'J'), ('乙', 'Y');
        )"_s);
        receipt =
            receive(u"甲"_s, {{u"P1"_s, "800", 1, u"A"_s}, {u"P1"_s, "800", 1, u"B"_s}, {u"G1"_s, "6", 20}},
                    OnAccount(u"300"_s), Oct8);
        receive(u"乙"_s, {{u"G1"_s, "5", 10, {}, u"乙"_s}}, {}, Oct8);
        returnToSupplier(u"甲"_s, {{u"P1"_s, "800", 1, u"B"_s}, {u"G1"_s, "6", 2}}, OnAccount());
        SettleBill(db(),
                   {SettleKind::SupplierPayment,
                    receipt,
                    NextMoneyRecordNo(db(), SupplierPaymentNo, Oct9),
                    u"张三"_s,
                    {},
                    money("200")},
                   Oct9);
        ASSERT_EQ(CheckShopInvariants(db()), QStringList());
        backupDir = program.dir() + u"backup/"_s;
        QDir().mkpath(backupDir);
    }

    QString receipt;
    QString backupDir;
};

TEST_F(RoundTrips, BackupAndRestoreBringBackTheSameSoundShop) {
    const QMap<QString, qint64> before = RowCounts(db());
    ASSERT_GT(before.value(u"spch"_s), 0);
    const QString copy = RunManualBackup(db(), program.dbPath(), backupDir, QDateTime(Oct9, QTime(18, 0)));
    {
        Db backup(copy, DatabasePassword());
        ExpectSound(backup);
        EXPECT_EQ(RowCounts(backup), before);
    }

    // Later business that the restore must undo whole.
    receive(u"乙"_s, {{u"P1"_s, "780", 1, u"C"_s, u"乙"_s}}, {}, Oct10);
    db().exec(u"delete from ghsxx where ghsmc='乙'"_s);
    ASSERT_NE(RowCounts(db()), before);

    RestoreDatabase(program.dm(), copy, program.dbPath(), DatabasePassword(), backupDir, Oct10);
    program.dm().connect();
    EXPECT_EQ(RowCounts(db()), before);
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
        else
            EXPECT_EQ(after.value(it.key()), it.value());
    }
    ExpectSound(db());
}

} // namespace
