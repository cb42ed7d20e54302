// Shops saved by a version that kept no save order, opened by this one, and
// their bills removed in many orders, each removal tried in step on the same
// shop as this version saves it (its places kept): the upgraded file never
// allows what that file refuses, and what both allow leaves them equal.
// Where the upgraded file refuses what the other allows, the refusal is
// counted by its cause and printed. QY_OLDER_ORDERS sets the orders walked
// per shop.
#include "kit/db/saverefused.h"
#include "purchase/logic/bill_remove.h"
#include "rebate/logic/supplier_pp.h"
#include "sales/logic/sales_remove.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/transfer_remove.h"
#include "support/logic/shopdriver.h"
#include "support/logic/pgserver.h"
#include "support/logic/support.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

using Removal = void (*)(Db&, const QString&);

Removal removalOf(const QString& mark) {
    static const QMap<QString, Removal> removals{
        {u"rk"_s, &RemoveReceipt},       {u"tk"_s, &RemovePurchaseReturn}, {u"xs"_s, &RemoveSalesOut},
        {u"ts"_s, &RemoveSalesReturn},   {u"db"_s, &removeTransfer},       {u"pd"_s, &removeStocktaking},
        {u"jb"_s, &removeSupplierPpBill}};
    return removals.value(mark);
}

// Every table a bill, its stock or its money write, as rows of text without
// row ids. Left out: the save order and what an older version did not keep
// (a receipt's cost and stock before it, a sale's handset date, a count's
// place when listed).
QStringList shopRows(Db& db) {
    static const QStringList Tables{
        u"kcxx"_s,         u"sprkinfo"_s,    u"spch"_s,      u"spzhd"_s,  u"rkd"_s,        u"rkinfo"_s,
        u"thd"_s,          u"thinfo"_s,      u"xsd"_s,       u"xsinfo"_s, u"xsthd"_s,      u"xsthinfo"_s,
        u"xsjl"_s,         u"xsspinfo"_s,    u"xsthjl"_s,    u"dbd"_s,    u"dbinfo"_s,     u"pdd"_s,
        u"pddinfo"_s,      u"ygz_tc_info"_s, u"ghsyfyt"_s,   u"khysyf"_s, u"ghsyfkinfo"_s, u"ghsytkinfo"_s,
        u"ghsytk"_s,       u"khyskinfo"_s,   u"khyfkinfo"_s, u"khyfk"_s,  u"ghsjbd"_s,     u"ghsjbinfo"_s,
        u"ghsjbfldtemp"_s, u"hgjl"_s};
    static const QStringList Left{u"id"_s, u"qcbj"_s, u"qkcsl"_s, u"qrq"_s, u"pdxh"_s, u"yid"_s};
    QStringList rows;
    for (const QString& t : Tables)
        for (const Row& row : db.query(u"select * from %1"_s.arg(t)).rows) {
            if (t == u"sprkinfo"_s && row.integer(u"rksl") == 0)
                continue;
            QString s = t;
            for (int i = 0; i < row.columns().size(); ++i)
                if (!Left.contains(row.columns().names()[i].toLower()))
                    s += u'|' + (row.value(i).isNull() ? u"<null>"_s : row.value(i).toString());
            rows << s;
        }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A removal tried inside a transaction of the test's own: kept or undone.
struct Tried {
    std::unique_ptr<Transaction> t;
    std::optional<QString> refused;
};
Tried tryRemoval(Db& db, const QString& mark, const QString& billNo) {
    Tried out{std::make_unique<Transaction>(db), std::nullopt};
    try {
        removalOf(mark)(db, billNo);
    } catch (const SaveRefused& e) {
        out.refused = e.text();
    }
    return out;
}

struct OlderShop {
    unsigned seed;
    int backDating;
};

// About 36 bills of every kind on the days from Mar 1, one action in eight
// a supplier's price protection or rebate.
void runShop(Db& db, const OlderShop& c) {
    db.exec(u"pragma synchronous=off"_s);
    ShopDriver shop(db);
    shop.seedShop();
    shop.backDating = c.backDating;
    std::mt19937 rng(c.seed);
    shop.randomStockDays(rng, QDate(2019, 3, 1), 200, 8,
                         [&db] { return db.count(u"select count(*) from djxh"_s) >= 36; });
}

// Why the upgraded file refused: the figure it could not work out, or the
// kind of the bill whose order against the removed one (of kind `mark`) it
// could not tell.
QString causeOf(const QString& refusal, const QString& mark) {
    if (refusal.contains(u"没有记下入库前"_s))
        return u"empty kept cost"_s;
    if (refusal.contains(u"退回库存的日期"_s))
        return u"day a sales return was entered unknown"_s;
    if (!refusal.contains(u"由旧版本保存"_s))
        return u"other: "_s + mark;
    static const QRegularExpression named(
        u"(采购入库单|采购退货单|销售出库单|销售退货单|库存调拨单|价保单|库存盘点单)“"_s);
    static const QMap<QString, QString> marks{{u"采购入库单"_s, u"rk"_s}, {u"采购退货单"_s, u"tk"_s},
                                              {u"销售出库单"_s, u"xs"_s}, {u"销售退货单"_s, u"ts"_s},
                                              {u"库存调拨单"_s, u"db"_s}, {u"价保单"_s, u"jb"_s},
                                              {u"库存盘点单"_s, u"pd"_s}};
    return u"order unknown: "_s + mark + u" against "_s +
           marks.value(named.match(refusal).captured(1), u"?"_s);
}

struct Figures {
    int tried = 0, allowedKeptRefuses = 0, allowedButDifferent = 0, bothAllowed = 0;
    int lastTried = 0, lastRefused = 0;
    QMap<QString, int> overRefused; // by cause
};

void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to));
}

// One order: passes over the bills left, in the order drawn, until a pass
// removes none.
void walk(const QString& keptFile, const QString& olderFile, const QString& dir, std::mt19937& rng,
          Figures& f) {
    copyFile(keptFile, dir + u"kept-walk.db"_s);
    copyFile(olderFile, dir + u"older-walk.db"_s);
    Db kept(dir + u"kept-walk.db"_s, DatabasePassword());
    Db older(dir + u"older-walk.db"_s, DatabasePassword());
    // Scratch copies: no need to wait for the disk.
    kept.exec(u"pragma synchronous=off"_s);
    older.exec(u"pragma synchronous=off"_s);
    struct Bill {
        QString mark, number;
    };
    std::vector<Bill> left;
    for (const Row& r : kept.query(u"select bj, djh from djxh where djh is not null order by id"_s).rows)
        left.push_back({r.text(u"bj"), r.text(u"djh")});
    std::vector<size_t> order(left.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<char> gone(left.size());
    for (bool removed = true; removed;) {
        removed = false;
        for (const size_t i : order) {
            if (gone[i])
                continue;
            const Bill& b = left[i];
            size_t last = 0;
            for (size_t k = 0; k < left.size(); ++k)
                if (!gone[k])
                    last = k;
            ++f.tried;
            f.lastTried += last == i;
            Tried inKept = tryRemoval(kept, b.mark, b.number);
            Tried inOlder = tryRemoval(older, b.mark, b.number);
            if (inOlder.refused) {
                f.lastRefused += last == i;
                if (!inKept.refused) {
                    ++f.overRefused[causeOf(*inOlder.refused, b.mark)];
                }
                continue;
            }
            if (inKept.refused) {
                ++f.allowedKeptRefuses;
                ADD_FAILURE() << b.mark.toStdString() << ' ' << b.number.toStdString()
                              << " removed where the kept places refuse: " << inKept.refused->toStdString();
                continue;
            }
            inKept.t->commit();
            inOlder.t->commit();
            gone[i] = 1;
            removed = true;
            ++f.bothAllowed;
            const QStringList a = shopRows(older), want = shopRows(kept);
            if (a != want) {
                ++f.allowedButDifferent;
                QStringList extra, missing;
                for (const QString& r : a)
                    if (!want.contains(r))
                        extra << r;
                for (const QString& r : want)
                    if (!a.contains(r))
                        missing << r;
                ADD_FAILURE() << b.mark.toStdString() << ' ' << b.number.toStdString()
                              << " left the shop different:\n"
                              << extra.join(u'\n').toStdString() << "\nwhere the kept places have:\n"
                              << missing.join(u'\n').toStdString();
                return; // the two files part here
            }
        }
    }
}

// The shop of `program` as this version saved it, and as an older version
// of `kind` did and this one upgraded: two files in its folder. The
// program's file is left as the older one.
struct Files {
    QString kept, older;
};
Files savedBothWays(TempProgram& program, OlderFile kind = OlderFile::Unordered) {
    const Files f{program.dir() + u"kept.db"_s, program.dir() + u"older-%1.db"_s.arg(int(kind))};
    program.dm().disconnect();
    copyFile(program.dbPath(), f.kept);
    program.dm().connect();
    MakeSavedBeforeTheOrder(program.db(), kind);
    program.dm().disconnect();
    program.dm().connect();
    program.dm().disconnect();
    copyFile(program.dbPath(), f.older);
    program.dm().connect();
    return f;
}

// Older shops whose rows tell which bill was saved last, against its date:
// the upgrade places the bills in the order saved, and that bill goes as it
// goes in the file that kept the places.
struct SavedLast {
    const char* name;
    std::function<QStringList(ShopDriver&)> save; // the bills' numbers, in the order saved
};

void PrintTo(const SavedLast& c, std::ostream* os) {
    *os << c.name;
}

class SavedLastTest : public ::testing::TestWithParam<SavedLast> {};

TEST_P(SavedLastTest, IsPlacedLastAndRemoved) {
    if (OnTestServer())
        GTEST_SKIP() << "a shop on a server is made by this version; an older file is upgraded as a file before it moves";
    TempProgram program;
    ShopDriver shop(program.db());
    shop.seedShop();
    const QStringList bills = GetParam().save(shop);
    const QString last = bills.back();
    const QString mark = program.db().scalar(u"select bj from djxh where djh=?"_s, {last}).toString();
    const Files files = savedBothWays(program);
    Db kept(files.kept, DatabasePassword()), older(files.older, DatabasePassword());
    EXPECT_EQ(older
                  .scalar(u"select group_concat(djh, ' ') from (select djh from djxh where djh is not null "
                          u"order by id)"_s)
                  .toString()
                  .toStdString(),
              bills.join(u' ').toStdString());
    Tried inKept = tryRemoval(kept, mark, last), inOlder = tryRemoval(older, mark, last);
    ASSERT_FALSE(inKept.refused);
    ASSERT_FALSE(inOlder.refused) << inOlder.refused->toStdString();
    inKept.t->commit();
    inOlder.t->commit();
    EXPECT_EQ(shopRows(older), shopRows(kept));
}

const PpGoods G1{u"G1"_s, u"G1"_s, {}, {}, {}, {}};

const SavedLast SavedLastCases[] = {
    // A price protection and a purchase return each write a row of the
    // refunds-due book as they are saved.
    {"AReturnAfterAProtectionDatedLater",
     [](ShopDriver& s) {
         return QStringList{
             s.receive(u"甲"_s, {{u"G1"_s, "100", 10}}, {}, QDate(2019, 5, 2)),
             s.returnToSupplier(u"甲"_s, {{u"G1"_s, "100", 1}}, {}, QDate(2019, 5, 9)),
             s.supplierPp(true, u"甲"_s, G1, Currency(100), Currency(3), 5, {}, QDate(2019, 5, 10)),
             s.returnToSupplier(u"甲"_s, {{u"G1"_s, "100", 1}}, {}, QDate(2019, 5, 5))};
     }},
    // The count kept the cost before the receipt averaged a new price in.
    {"AReceiptAfterACountDatedLater",
     [](ShopDriver& s) {
         return QStringList{s.receive(u"甲"_s, {{u"G1"_s, "100", 10}}, {}, QDate(2019, 5, 2)),
                            s.stocktake(u"G1"_s, u"甲"_s, 9, QDate(2019, 5, 10)),
                            s.receive(u"甲"_s, {{u"G1"_s, "130", 5}}, {}, QDate(2019, 5, 5))};
     }},
    // The receipt averaged its price into the cost the protection lowered:
    // the goods item's cost tells.
    {"AReceiptAfterAProtectionDatedLater",
     [](ShopDriver& s) {
         return QStringList{
             s.receive(u"甲"_s, {{u"G1"_s, "100", 10}}, {}, QDate(2019, 5, 2)),
             s.supplierPp(true, u"甲"_s, G1, Currency(100), Currency(3), 5, {}, QDate(2019, 5, 10)),
             s.receive(u"甲"_s, {{u"G1"_s, "130", 5}}, {}, QDate(2019, 5, 5))};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SavedLastTest, ::testing::ValuesIn(SavedLastCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Both kinds of older file: as the version before the save order wrote
// it, and as this one does with only the places lost (its receipts' kept
// costs then tell more, and must not be taken for an order they do not tell).
TEST(OlderRemovals, NoneIsAllowedThatTheKeptPlacesRefuseAndEachLeavesTheSameShop) {
    if (OnTestServer())
        GTEST_SKIP() << "walks copies of older files";
    const int orders =
        qEnvironmentVariableIsSet("QY_OLDER_ORDERS") ? qEnvironmentVariableIntValue("QY_OLDER_ORDERS") : 3;
    // Seed 1 dated back a day: a protection whose span opens before a
    // receipt into no stock, which the protection's removal took for one
    // saved after it.
    const OlderShop shops[] = {{1, 0}, {2, 3}, {3, 5}, {4, 2}, {5, 6}, {6, 4}, {7, 0}, {8, 5}, {1, 1}};
    const struct {
        OlderFile kind;
        const char* name;
    } kinds[] = {{OlderFile::Unordered, "written before the save order"},
                 {OlderFile::PlacesEmptied, "their places emptied"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Figures f;
        for (const OlderShop& c : shops) {
            SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", dated back " << c.backDating);
            TempProgram program;
            runShop(program.db(), c);
            const Files files = savedBothWays(program, kind.kind);
            std::mt19937 rng(c.seed * 7919u);
            for (int o = 0; o < orders && !HasFailure(); ++o)
                walk(files.kept, files.older, program.dir(), rng, f);
        }
        EXPECT_EQ(f.allowedKeptRefuses, 0);
        EXPECT_EQ(f.allowedButDifferent, 0);
        int over = 0;
        for (const int n : f.overRefused)
            over += n;
        std::cout << "older files " << kind.name << ": removals tried " << f.tried << ", allowed in both "
                  << f.bothAllowed << ", allowed where the kept places refuse " << f.allowedKeptRefuses
                  << ", allowed but different " << f.allowedButDifferent << "\nover-refused " << over << ':';
        for (auto it = f.overRefused.cbegin(); it != f.overRefused.cend(); ++it)
            std::cout << ' ' << it.key().toStdString() << ' ' << it.value() << ';';
        std::cout << "\nthe bill saved last refused " << f.lastRefused << " of " << f.lastTried << std::endl;
    }
}

} // namespace
