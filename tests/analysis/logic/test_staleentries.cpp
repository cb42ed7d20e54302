// Computers entering bills on one file while others change what those bills
// rest on: a count read before a bill of its holding was removed, goods
// deleted or the data emptied while a bill is in hand. Each save refuses
// what no longer holds, before its first write.
#include "analysis/logic/invariants.h"
#include "app/logic/datamaint.h"
#include "kit/db/saverefused.h"
#include "masterdata/logic/goodsdelete.h"
#include "purchase/logic/receipt_save.h"
#include "stock/logic/stocktaking_lines.h"
#include "stock/logic/stocktaking_save.h"
#include "support/logic/pgserver.h"
#include "support/logic/removalkinds.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

const QDate Day(2019, 3, 4);

// One computer's count of a holding in 总仓 from 甲 (G1 unless named), as its
// picker lists the holding (the book quantity and the newest place in the
// save order, in one reading) and its dialog writes the draft: counted two
// below the book unless told how far from it. A computer picks every
// holding of its count under the number it shows.
struct Count {
    StocktakingHeader header;
    qint64 line = 0;
};
Count listAndCount(Db& db, const QString& pc, const QString& code = u"G1"_s, qint64 off = -2) {
    Count c;
    c.header = {NextBillNo(db, StocktakingNo, Day), Day, Store, u"张三"_s, {}, pc, Admin};
    const Row h = *db.first(u"select h.rksl, k.spmc, k.cbj, "_s + SavedOrderColumn() +
                                u" from sprkinfo h join kcxx k on k.spbh=h.spbh where h.spbh=? and "
                                u"h.ck=? and h.ghs='甲'"_s,
                            {code, Store});
    StocktakingPick p;
    p.billNo = c.header.billNo;
    p.draftKey = DraftKey(p.billNo, pc);
    p.warehouse = Store;
    p.spbh = code;
    p.spmc = h.text(u"spmc");
    p.ghs = u"甲"_s;
    p.cost = h.money(u"cbj");
    p.book = h.integer(u"rksl");
    p.counted = p.book + off;
    p.seenOrder = h.integer(u"pdxh");
    c.line = addStocktakingDraft(db, p);
    return c;
}

qint64 held(Db& db, const QString& code) {
    return db.scalar(u"select rksl from sprkinfo where spbh=? and ck=? and ghs='甲'"_s, {code, Store})
        .toLongLong();
}

qint64 heldG1(Db& db) {
    return held(db, u"G1"_s);
}

// A file of a version that kept the save order without a sequence: the
// newest place, once its bill is removed, was handed out again.
void makeOrderUnsequenced(Db& db) {
    db.execScript(uR"(
        create table djxh_before (id INTEGER PRIMARY KEY, bj TEXT, djh TEXT, zq INTEGER, zh INTEGER);
        insert into djxh_before select id, bj, djh, zq, zh from djxh;
        drop table djxh;
        alter table djxh_before rename to djxh;
        create index idx_djxh_djh on djxh (djh, bj);
    )"_s);
}

// Computer B saves the shop's newest bill; computer A lists the holding and
// counts; computer C removes B's bill; B lists (before or after the removal)
// and saves its count. A's count was read before B's was saved: A is
// refused, whatever place the removal left free. A count B listed before the
// removal of a bill of the holding is refused as well: its book held the
// bill. On an upgraded file the removal was made by the earlier version,
// and the file upgraded before B's count: a count B listed before the
// upgrade is refused as one listed before a restore would be.
TEST(StaleEntriesTest, ACountReadBeforeTheNewestBillWasRemovedIsRefusedAfterAnotherCount) {
    struct Newest {
        const char* name;
        std::function<QString(ShopDriver&)> save;
        void (*remove)(Db&, const QString&);
        bool ofTheHolding = true; // the bill moved the G1 holding counted
    };
    const Newest newest[] = {
        {"sale",
         [](ShopDriver& d) {
             return d.sell({{u"G1"_s, "60", 1}}, {}, Day);
         },
         &RemoveSalesOut},
        {"receipt",
         [](ShopDriver& d) {
             return d.receive(u"甲"_s, {{u"G1"_s, "10", 1}}, {}, Day);
         },
         &RemoveReceipt},
        {"transfer",
         [](ShopDriver& d) {
             return d.transfer({{u"G1"_s, "0", 1}}, Day);
         },
         &removeTransfer},
        {"count of other goods", [](ShopDriver& d) { return d.stocktake(u"G2"_s, u"甲"_s, 4, Day); },
         &removeStocktaking, false},
    };
    enum class File { New, Upgraded };
    for (const Newest& n : newest)
        for (const bool bListsFirst : {false, true})
            for (const File file : {File::New, File::Upgraded}) {
                // An older file's table made again: the file's own history.
                if (file == File::Upgraded && OnTestServer())
                    continue;
                SCOPED_TRACE(std::string(n.name) + (bListsFirst ? ", B listed before the removal" : "") +
                             (file == File::Upgraded ? ", upgraded file" : ""));
                TempProgram program;
                ShopDriver(program.db()).seedShop();
                ShopDriver(program.db()).receive(u"甲"_s, {{u"G1"_s, "10", 10}, {u"G2"_s, "10", 5}}, {}, Day);
                const std::unique_ptr<Db> bOwn = program.openDb();
                Db& b = *bOwn;
                const std::unique_ptr<Db> cOwn = program.openDb();
                Db& c = *cOwn;
                if (file == File::Upgraded)
                    makeOrderUnsequenced(program.db());

                ShopDriver onB(b, u"PC-B"_s);
                const QString billNo = n.save(onB);
                const Count a = listAndCount(program.db(), u"PC-A"_s);
                std::optional<Count> counted;
                if (bListsFirst)
                    counted = listAndCount(b, u"PC-B"_s);
                n.remove(c, billNo);
                if (file == File::Upgraded) {
                    program.dm().disconnect();
                    program.dm().connect();
                }
                if (!bListsFirst)
                    counted = listAndCount(b, u"PC-B"_s);
                if (bListsFirst && n.ofTheHolding) {
                    const qint64 held = heldG1(b);
                    for (const auto& [on, count] : {std::pair<Db*, const Count*>{&b, &*counted},
                                                    std::pair<Db*, const Count*>{&program.db(), &a}}) {
                        try {
                            saveStocktaking(*on, count->header, {count->line});
                            ADD_FAILURE() << "a count read before the removal was applied";
                        } catch (const SaveRefused& e) {
                            EXPECT_TRUE(e.text().contains(billNo)) << e.text().toStdString();
                        }
                    }
                    EXPECT_EQ(heldG1(program.db()), held);
                    continue;
                }
                if (bListsFirst && file == File::Upgraded) {
                    try {
                        saveStocktaking(b, counted->header, {counted->line});
                        ADD_FAILURE() << "a count read before the upgrade was applied";
                    } catch (const SaveRefused& e) {
                        EXPECT_TRUE(e.text().contains(u"升级"_s)) << e.text().toStdString();
                    }
                    continue;
                }
                const QString bCount = saveStocktaking(b, counted->header, {counted->line});
                const qint64 held = heldG1(b);

                try {
                    saveStocktaking(program.db(), a.header, {a.line});
                    ADD_FAILURE() << "a count read before another saved was applied";
                } catch (const SaveRefused& e) {
                    EXPECT_TRUE(e.text().contains(bCount)) << e.text().toStdString();
                }
                EXPECT_EQ(heldG1(program.db()), held);
            }
}

// A bill of the G1 holding (总仓, 甲) of each kind that moves stock. Computer
// B lists the holding before the bill is saved, A after it; C removes the
// bill; D lists after the removal. A's book held the bill the removal took
// out: its count is refused, naming the bill, before any write. B's book
// never held it, so its count stands beside what was saved since; D's is
// of the holding as it is.
TEST(StaleEntriesTest, ACountReadWhileARemovedBillStoodIsRefused) {
    const QSet<QByteArray> movingStock{"receipt",      "purchase return", "sale", "till sale",
                                       "sales return", "transfer",        "count"};
    for (const removals::Kind& k : removals::Kinds()) {
        if (!movingStock.contains(k.name))
            continue;
        SCOPED_TRACE(k.name);
        TempProgram program;
        Db& c = program.db();
        ShopDriver shop(c);
        shop.seedShop();
        removals::AddStock(shop, Day);
        const std::unique_ptr<Db> aOwn = program.openDb(), bOwn = program.openDb(), dOwn = program.openDb();
        Db &a = *aOwn, &b = *bOwn, &d = *dOwn;

        const Count fromB = listAndCount(b, u"PC-B"_s);
        const QString bill = k.save(shop, c, Day);
        const Count fromA = listAndCount(a, u"PC-A"_s);
        k.remove(c, bill);
        const qint64 held = heldG1(c);

        const auto shopNow = [&] {
            return TablesSnapshot(c, {"kcxx", "sprkinfo", "pdd", "pddinfo", "djxh"});
        };
        const QString before = shopNow();
        try {
            saveStocktaking(a, fromA.header, {fromA.line});
            ADD_FAILURE() << "a count read while the removed bill stood was applied";
        } catch (const SaveRefused& e) {
            EXPECT_TRUE(e.text().startsWith(
                u"商品“配件乙”（编号：G1）在仓库“总仓”中供货商“甲”的库存在本明细盘点之后因删除"_s))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(u"“%1”而改变"_s.arg(bill))) << e.text().toStdString();
        }
        EXPECT_EQ(shopNow(), before);

        saveStocktaking(b, fromB.header, {fromB.line});
        EXPECT_EQ(heldG1(c), held - 2);
        const Count fromD = listAndCount(d, u"PC-D"_s);
        saveStocktaking(d, fromD.header, {fromD.line});
        EXPECT_EQ(heldG1(c), held - 4);
        EXPECT_EQ(CheckShopInvariants(c), QStringList());
    }
}

// Each bill's window checked the customer, supplier or warehouses it names;
// another computer then removed or renamed one. The save refuses in the
// window's words before its first write: a bill under a name no entry has
// would be owed to, or keep its stock in, a list the shop no longer shows.
TEST(StaleEntriesTest, ABillWhoseNameLeftItsListIsRefusedWithNothingWritten) {
    const QString supplierGone = u"所填写的供货商不存在！"_s;
    const QString warehouseGone = u"所填写的仓库不存在！"_s;
    const QString customerGone = u"所填写的客户不存在！"_s;
    const QString saleCustomerGone = u"所填写的客户名称未登记，请在下拉列表中选取或点击“新增”按钮录入！"_s;
    const struct {
        const char* kind; // of removals::Kinds()
        const char* change;
        QString message;
    } cases[] = {
        {"receipt", "delete from ghsxx where ghsmc='甲'", supplierGone},
        {"receipt", "update ckxx set ckmc='总仓库' where ckmc='总仓'", warehouseGone},
        {"purchase return", "update ghsxx set ghsmc='甲方' where ghsmc='甲'", supplierGone},
        {"purchase return", "delete from ckxx where ckmc='总仓'", warehouseGone},
        {"sale", "delete from khxx where khmc='王五'", saleCustomerGone},
        {"sale", "update ckxx set ckmc='总仓库' where ckmc='总仓'", warehouseGone},
        {"till sale", "update khxx set khmc='王小五' where khmc='王五'", saleCustomerGone},
        {"till sale", "delete from ckxx where ckmc='总仓'", warehouseGone},
        {"sales return", "update khxx set khmc='王小五' where khmc='王五'",
         u"客户“王五”已不存在，可能已被其他电脑删除或改名。请删除所有明细，重新选择客户后再选取要退货的商品！"_s},
        {"sales return", "delete from ckxx where ckmc='总仓'",
         u"收货仓库“总仓”已不存在，可能已被其他电脑删除或改名，请重新选择收货仓库！"_s},
        {"transfer", "delete from ckxx where ckmc='总仓'", warehouseGone},
        {"transfer", "update ckxx set ckmc='分店二' where ckmc='分店'", warehouseGone},
        {"count", "update ckxx set ckmc='总仓库' where ckmc='总仓'", warehouseGone},
        {"supplier price protection", "delete from ghsxx where ghsmc='甲'", supplierGone},
        {"supplier rebate", "update ghsxx set ghsmc='甲方' where ghsmc='甲'", supplierGone},
        {"customer price protection", "delete from khxx where khmc='王五'", customerGone},
        {"customer rebate", "update khxx set khmc='王小五' where khmc='王五'", customerGone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.change);
        const auto kind = std::find_if(removals::Kinds().begin(), removals::Kinds().end(),
                                       [&](const removals::Kind& k) { return qstrcmp(k.name, c.kind) == 0; });
        ASSERT_NE(kind, removals::Kinds().end());
        TempProgram program;
        Db& db = program.db();
        ShopDriver shop(db);
        shop.seedShop();
        removals::AddStock(shop, Day);
        // Everything a save writes; its draft lines are written before it.
        const auto written = [&] {
            return TablesSnapshot(db, {"kcxx", "sprkinfo", "spch", "spzhd", "djxh", "rkd", "thd", "xsd", "xsthd",
                                       "xsjl", "ygz_tc_info", "dbd", "pdd", "ghsjbd", "ghsfld", "khjbd", "khfld",
                                       "ghsjbfldtemp", "khjbfldtemp", "ghsyfyt", "khysyf", "ghsytk", "khyfk"});
        };
        const std::unique_ptr<Db> otherOwn = program.openDb();
        otherOwn->exec(QString::fromUtf8(c.change));
        const QString before = written();
        try {
            kind->save(shop, db, Day);
            ADD_FAILURE() << "saved";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(written(), before);
    }
}

// Computer A lists its count; the owner then restores a backup made before
// the last bills, which takes the save order back. A's book was read from a
// file that is gone: its count is refused before any write, whatever places
// the restored file hands out next; a count listed after the restore stands.
TEST(StaleEntriesTest, ACountReadBeforeARestoreIsRefused) {
    TempProgram program;
    Db& db = program.db();
    ShopDriver shop(db);
    shop.seedShop();
    shop.receive(u"甲"_s, {{u"G1"_s, "10", 10}}, {}, Day);
    const QString copy = program.dir() + u"before.db"_s;
    WriteBackupCopy(db, copy);
    shop.sell({{u"G1"_s, "20", 2}}, {}, Day);
    shop.receive(u"甲"_s, {{u"G1"_s, "10", 5}}, {}, Day);
    // A's picker has read the holding (the place below) when the restore comes.
    const std::unique_ptr<Db> aOwn = program.openDb();
    Db& a = *aOwn;
    const qint64 seen = a.scalar(u"select "_s + NewestOrderPlace.toString()).toLongLong();
    const QString backupDir = program.dir() + u"backup/"_s;
    QDir().mkpath(backupDir);
    RestoreShop(db, copy, DatabasePassword(), backupDir, Day);
    // The restored file hands out places again, up to and past A's.
    for (int i = 0; i < 3; ++i)
        shop.sell({{u"G1"_s, "20", 1}}, {}, Day);
    const Count fromA = listAndCount(a, u"PC-A"_s);
    a.exec(u"update pddinfo set pdxh=? where id=?"_s, {seen, fromA.line});
    const qint64 held = heldG1(db);
    try {
        saveStocktaking(a, fromA.header, {fromA.line});
        ADD_FAILURE() << "a count read before the restore was applied";
    } catch (const SaveRefused& e) {
        EXPECT_TRUE(e.text().contains(u"数据已被恢复"_s)) << e.text().toStdString();
    }
    EXPECT_EQ(heldG1(db), held);
    const Count fromB = listAndCount(db, u"PC-B"_s);
    saveStocktaking(db, fromB.header, {fromB.line});
    EXPECT_EQ(heldG1(db), held - 2);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

// 10 of G1 and 10 of G2 received; count A finds 10 of G1 and 9 of G2.
// Four computers list G1 (its book 10) and count 7, 9, 6 and 8; a fifth
// lists G2. A is removed: it changed no G1 stock, so the first G1 count
// saved goes through and the three after it are refused, naming that one;
// the G2 count, whose book held the piece A took away, is refused naming A.
TEST(StaleEntriesTest, ACountBesideARemovedCountWithoutDifferenceStands) {
    TempProgram program;
    Db& db = program.db();
    ShopDriver shop(db);
    shop.seedShop();
    shop.receive(u"甲"_s, {{u"G1"_s, "10", 10}, {u"G2"_s, "10", 10}}, {}, Day);
    const qint64 g1 = heldG1(db), g2 = held(db, u"G2"_s);
    const Count a = listAndCount(db, u"PC-A"_s, u"G1"_s, 0);
    const Count aG2 = listAndCount(db, u"PC-A"_s, u"G2"_s, -1);
    ASSERT_EQ(aG2.header.billNo, a.header.billNo);
    const QString counted = saveStocktaking(db, a.header, {a.line, aG2.line});
    ASSERT_EQ(held(db, u"G2"_s), g2 - 1);

    QList<Count> onG1;
    for (const auto& [pc, off] : {std::pair{"PC-1", -3}, {"PC-2", -1}, {"PC-3", -4}, {"PC-4", -2}})
        onG1 << listAndCount(db, QString::fromLatin1(pc), u"G1"_s, off);
    const Count onG2 = listAndCount(db, u"PC-5"_s, u"G2"_s, -2);
    removeStocktaking(db, counted);
    EXPECT_EQ(heldG1(db), g1);
    EXPECT_EQ(held(db, u"G2"_s), g2);

    const QString first = saveStocktaking(db, onG1[0].header, {onG1[0].line});
    EXPECT_EQ(heldG1(db), g1 - 3);
    for (qsizetype i = 1; i < onG1.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            saveStocktaking(db, onG1[i].header, {onG1[i].line});
            ADD_FAILURE() << "a count read before another of its holding was applied";
        } catch (const SaveRefused& e) {
            EXPECT_TRUE(e.text().contains(u"已被库存盘点单“%1”盘点"_s.arg(first))) << e.text().toStdString();
        }
    }
    try {
        saveStocktaking(db, onG2.header, {onG2.line});
        ADD_FAILURE() << "a count read while the removed count stood was applied";
    } catch (const SaveRefused& e) {
        EXPECT_TRUE(e.text().contains(u"因删除库存盘点单“%1”而改变"_s.arg(counted))) << e.text().toStdString();
    }
    EXPECT_EQ(heldG1(db), g1 - 3);
    EXPECT_EQ(held(db, u"G2"_s), g2);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

// A file of the version before removals noted the holdings they changed: A
// lists G1 (its book holding a receipt of 3), and that version removes the
// receipt, noting nothing. This version opens the file and upgrades it in
// place: A's count, listed before the upgrade, is refused as one listed
// before a restore, and the holding stays; a count listed after stands.
TEST(StaleEntriesTest, ACountListedBeforeAnUpgradeInPlaceIsRefused) {
    TempProgram program;
    ShopDriver(program.db()).seedShop();
    ShopDriver(program.db()).receive(u"甲"_s, {{u"G1"_s, "10", 60}}, {}, Day);
    const QString receipt = ShopDriver(program.db()).receive(u"甲"_s, {{u"G1"_s, "10", 3}}, {}, Day);
    const std::unique_ptr<Db> aOwn = program.openDb();
    Db& a = *aOwn;
    const Count fromA = listAndCount(a, u"PC-A"_s);
    RemoveReceipt(program.db(), receipt);
    program.db().exec(u"drop table djsc"_s);
    const qint64 before = heldG1(program.db());

    program.dm().disconnect();
    program.dm().connect();
    Db& db = program.db();
    ASSERT_EQ(db.count(u"select count(*) from djsc where bj='sj'"_s), 1);
    try {
        saveStocktaking(a, fromA.header, {fromA.line});
        ADD_FAILURE() << "a count read before the upgrade was applied";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"商品“配件乙”（编号：G1）在仓库“总仓”中供货商“甲”的库存在本明细盘点之后可能已经改变"
                            u"（数据文件已被新版本程序升级），请删除该明细后重新盘点，不能执行盘点！"_s);
    }
    EXPECT_EQ(heldG1(db), before);
    const Count fromB = listAndCount(db, u"PC-B"_s);
    saveStocktaking(db, fromB.header, {fromB.line});
    EXPECT_EQ(heldG1(db), before - 2);
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

// A removal of a sale and the save of a count listed before it, on two
// connections at one instant, round after round: one of them goes through,
// never both, and the holding is what that one leaves.
TEST(StaleEntriesTest, ARemovalAndACountListedBeforeItAtOneInstantDoNotBothGoThrough) {
    TempProgram program;
    Db& db = program.db();
    ShopDriver shop(db);
    shop.seedShop();
    shop.receive(u"甲"_s, {{u"G1"_s, "10", 100}}, {}, Day);
    constexpr int Rounds = 8;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        const QString sale = shop.sell({{u"G1"_s, "20", 2}}, {}, Day);
        const Count count = listAndCount(db, u"PC-A"_s);
        const qint64 held = heldG1(db);
        std::atomic<int> ready{0};
        bool removed = false, counted = false;
        const auto atOnce = [&](const std::function<void(Db&)>& work) {
            const std::unique_ptr<Db> ownOwn = program.openDb();
            Db& own = *ownOwn;
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            try {
                work(own);
            } catch (const SaveRefused&) {
            }
        };
        std::thread remover(atOnce, [&](Db& on) {
            RemoveSalesOut(on, sale);
            removed = true;
        });
        std::thread counter(atOnce, [&](Db& on) {
            saveStocktaking(on, count.header, {count.line});
            counted = true;
        });
        remover.join();
        counter.join();
        EXPECT_NE(removed, counted);
        EXPECT_EQ(heldG1(db), removed ? held + 2 : held - 2);
        // A refused count is counted again.
        db.exec(u"delete from pddinfo where pdrq is null"_s);
    }
    EXPECT_EQ(CheckShopInvariants(db), QStringList());
}

// Computer B has a receipt in hand (its picker read the goods) when computer
// A empties the data, or deletes a goods item without business: B's receipt
// of those goods is refused, naming the item, and writes nothing.
TEST(StaleEntriesTest, AReceiptOfGoodsGoneMeanwhileIsRefused) {
    struct Case {
        const char* name;
        QList<Goods> goods;
        std::function<void(Db&)> meanwhile;
        QString named;
    };
    const Case cases[] = {
        {"data emptied",
         {{u"P1"_s, "900", 1, u"SN-1"_s}, {u"G1"_s, "10", 4}},
         [](Db& a) { ClearAllData(a); },
         u"P1"_s},
        {"goods item deleted",
         {{u"G1"_s, "10", 2}, {u"G3"_s, "30", 3}},
         [](Db& a) {
             ASSERT_FALSE(GoodsHasBusiness(a, u"G3"_s));
             a.exec(u"delete from kcxx where spbh='G3'"_s);
         },
         u"G3"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgram program;
        ShopDriver(program.db()).seedShop();
        const std::unique_ptr<Db> bOwn = program.openDb();
        Db& b = *bOwn;
        c.meanwhile(program.db());
        const QString before =
            TablesSnapshot(b, {"kcxx", "sprkinfo", "spch", "spzhd", "rkd", "ghsyfyt", "ghsyfkinfo", "djxh"});
        try {
            ShopDriver(b, u"PC-B"_s).receive(u"甲"_s, c.goods, OnAccount(), Day);
            ADD_FAILURE() << "saved goods that are gone";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), u"商品“%1”（编号：%1）在商品库存资料中不存在，不能保存！"_s.arg(c.named));
        }
        EXPECT_EQ(
            TablesSnapshot(b, {"kcxx", "sprkinfo", "spch", "spzhd", "rkd", "ghsyfyt", "ghsyfkinfo", "djxh"}),
            before);
    }
}

// Every kind of bill of goods, with its goods item deleted from the catalogue
// (while its stock and bills stay: a file of an earlier version, or a
// fault) once the bill's line was entered: refused before its first write,
// naming the item.
TEST(StaleEntriesTest, EveryBillOfGoodsGoneMeanwhileIsRefused) {
    if (OnTestServer())
        GTEST_SKIP() << "a temporary trigger of the file's own connection";
    // Where each kind enters its lines.
    const QHash<QByteArray, QString> entered{{"receipt", u"rkinfo"_s},
                                             {"purchase return", u"thinfo"_s},
                                             {"sale", u"xsinfo"_s},
                                             {"till sale", u"temp_xsinfo"_s},
                                             {"sales return", u"xsthinfo"_s},
                                             {"transfer", u"dbinfo"_s},
                                             {"count", u"pddinfo"_s},
                                             {"supplier price protection", u"ghsjbinfo"_s},
                                             {"supplier rebate", u"ghsflinfo"_s},
                                             {"customer price protection", u"khjbinfo"_s},
                                             {"customer rebate", u"khflinfo"_s}};
    for (const removals::Kind& k : removals::Kinds()) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(entered.contains(k.name));
        TempProgram program;
        Db& db = program.db();
        ShopDriver d(db);
        d.seedShop();
        removals::AddStock(d, Day);
        const auto shop = [&] {
            return TablesSnapshot(db,
                                  {"sprkinfo", "spch",  "spzhd",        "rkd",         "thd",     "xsd",
                                   "xsthd",    "xsjl",  "dbd",          "pdd",         "ghsjbd",  "ghsfld",
                                   "khjbd",    "khfld", "ghsjbfldtemp", "khjbfldtemp", "ghsyfyt", "khysyf",
                                   "ghsytk",   "khyfk", "ygz_tc_info",  "djxh"});
        };
        const QString before = shop();
        db.exec(u"create temp trigger goods_gone after insert on main.%1 begin "
                u"delete from kcxx where spbh='G1'; end"_s.arg(entered.value(k.name)));
        try {
            k.save(d, db, Day);
            ADD_FAILURE() << "saved goods that are gone";
        } catch (const SaveRefused& e) {
            EXPECT_TRUE(e.text().contains(u"（编号：G1）在商品库存资料中不存在，"_s))
                << e.text().toStdString();
        }
        EXPECT_EQ(db.count(u"select count(*) from kcxx where spbh='G1'"_s), 0);
        EXPECT_EQ(shop(), before);
    }
}

} // namespace
