// A party's running totals add up every bill of the party: bills each within
// the range the file keeps exactly may together go past it. The save that
// would take a running sum past it is refused before its first write, as a
// bill's own figures are, and the sums already kept stay exact.
#include "kit/db/saverefused.h"
#include "support/logic/removalkinds.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

const QDate Day(2019, 3, 4);

TEST(AccountRangeTest, ASaveTakingARunningSumPastTheRangeKeptIsRefused) {
    using Save = std::function<void(ShopDriver&)>;
    const auto sale = [](const char* price, const Pay& pay) {
        return Save([=](ShopDriver& d) { d.sell({{u"G1"_s, price, 1}}, pay, Day); });
    };
    const auto receipt = [](const char* price) {
        return Save([=](ShopDriver& d) { d.receive(u"甲"_s, {{u"G1"_s, price, 1}}, OnAccount(), Day); });
    };
    const auto purchaseReturn = [](const char* price) {
        return Save([=](ShopDriver& d) {
            d.returnToSupplier(u"甲"_s, {{u"G1"_s, price, 1}}, OnAccount(), Day);
        });
    };
    const auto rebate = [](const char* each) {
        return Save([=](ShopDriver& d) {
            d.supplierPp(false, u"甲"_s, removals::Goods, Currency(),
                         *Currency::parse(QString::fromLatin1(each)), 1, OnAccount(), Day);
        });
    };
    const struct {
        const char* name;
        Save first, second;
        QString account;  // as the refusal names it
        const char* sums; // the stored sums the refusal leaves: the first bill's, exactly
        QString kept;
    } cases[] = {
        {"sales on account", sale("500000000000.0001", OnAccount()), sale("500000000000.0002", OnAccount()),
         u"客户“王五”的应收款"_s, "select ysje, ys, wsje from khysyf where khmc='王五'",
         u"500000000000.0001|0|500000000000.0001"_s},
        {"cash sales", sale("549755813887.9999", {}), sale("0.01", {}), u"客户“王五”的应收款"_s,
         "select ysje, ys, wsje from khysyf where khmc='王五'", u"549755813887.9999|549755813887.9999|0"_s},
        {"receipts on account", receipt("500000000000.0001"), receipt("500000000000.0002"),
         u"供货商“甲”的应付款"_s, "select yfje, yf, wfje from ghsyfyt where ghs='甲'",
         u"500000000100.0001|100|500000000000.0001"_s},
        {"purchase returns on account", purchaseReturn("500000000000.0001"),
         purchaseReturn("500000000000.0002"), u"供货商“甲”的应退款"_s,
         "select ytje, yt, wtje from ghsyfyt where ghs='甲'", u"500000000000.0001|0|500000000000.0001"_s},
        {"supplier rebates on account", rebate("500000000000.0001"), rebate("500000000000.0002"),
         u"供货商“甲”的应退款"_s, "select ytje, yt, wtje from ghsyfyt where ghs='甲'",
         // a rebate line keeps its amount to the cent
         u"500000000000|0|500000000000"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgram program;
        Db& db = program.db();
        ShopDriver d(db);
        d.seedShop();
        d.receive(u"甲"_s, {{u"G1"_s, "10", 10}}, {}, Day);
        c.first(d);
        const QString before =
            TablesSnapshot(db, {"kcxx", "sprkinfo", "spzhd", "rkd", "thd", "xsd", "ghsjbfldtemp", "ghsytk",
                                "ghsyfyt", "khysyf", "ghsyfkinfo", "khyskinfo", "ghsytkinfo", "djxh"});
        try {
            c.second(d);
            ADD_FAILURE() << "a running sum went past the range kept exactly";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), c.account +
                                    u"累计金额将超出本软件能准确记录的范围（最大为 549755813887.9999），"
                                    u"不能保存！"_s);
        }
        EXPECT_EQ(
            TablesSnapshot(db, {"kcxx", "sprkinfo", "spzhd", "rkd", "thd", "xsd", "ghsjbfldtemp", "ghsytk",
                                "ghsyfyt", "khysyf", "ghsyfkinfo", "khyskinfo", "ghsytkinfo", "djxh"}),
            before);
        const Row sums = *db.first(QString::fromUtf8(c.sums));
        QStringList kept;
        for (int i = 0; i < 3; ++i)
            kept << Currency::fromDouble(sums.value(i).toDouble()).toString();
        EXPECT_EQ(kept.join(u'|'), c.kept);
    }
}

// Eight sales on account to one customer and eight receipts on account from
// one supplier, each of 68719476735.9999, build the running accounts to
// 549755813887.9992, just under the top of the range: every sum reads back
// to the last 0.0001, as do figures a double once read back one off. A
// settlement of a bill's open amount as read back settles it in full and
// takes exactly that out of the account.
TEST(AccountRangeTest, RunningSumsBuiltToTheTopOfTheRangeReadBackExactly) {
    TempProgram program;
    Db& db = program.db();
    ShopDriver d(db);
    d.seedShop();
    d.receive(u"甲"_s, {{u"G1"_s, "10", 10}}, {}, Day);
    const char* const eighth = "68719476735.9999";
    QStringList sales;
    for (int i = 0; i < 8; ++i) {
        sales << d.sell({{u"G1"_s, eighth, 1}}, OnAccount(), Day);
        d.receive(u"乙"_s, {{u"G2"_s, eighth, 1}}, OnAccount(), Day);
    }
    d.sell({{u"G1"_s, "300000000000.0004", 1}}, OnAccount(), Day, u"赵六"_s);
    d.sell({{u"G1"_s, "300000000000.0015", 1}}, OnAccount(), Day, u"孙七"_s);
    const auto figures = [&](const char* sql, const QVariantList& params = {}) {
        const Row r = *db.first(QString::fromUtf8(sql), params);
        QStringList kept;
        for (int i = 0; i < r.columns().size(); ++i)
            kept << r.money(r.columns().names().at(i)).toString();
        return kept.join(u'|');
    };
    const char* const customer = "select ysje, ys, wsje from khysyf where khmc=?";
    EXPECT_EQ(figures(customer, {u"王五"_s}), u"549755813887.9992|0|549755813887.9992"_s);
    EXPECT_EQ(figures("select yfje, yf, wfje from ghsyfyt where ghs='乙'"),
              u"549755813887.9992|0|549755813887.9992"_s);
    EXPECT_EQ(figures(customer, {u"赵六"_s}), u"300000000000.0004|0|300000000000.0004"_s);
    EXPECT_EQ(figures(customer, {u"孙七"_s}), u"300000000000.0015|0|300000000000.0015"_s);

    const char* const bill = "select ysje, ys, wsje from xsd where xsid=?";
    const Currency open = db.first(u"select wsje from xsd where xsid=?"_s, {sales[3]})->money(u"wsje");
    EXPECT_EQ(open.toString(), QString::fromLatin1(eighth));
    const Settled settled = d.settle(SettleKind::CustomerCollection, sales[3], open, Day);
    EXPECT_TRUE(settled.inFull);
    EXPECT_EQ(settled.amount, open);
    EXPECT_EQ(figures(bill, {sales[3]}), u"68719476735.9999|68719476735.9999|0"_s);
    EXPECT_EQ(figures(customer, {u"王五"_s}), u"549755813887.9992|68719476735.9999|481036337151.9993"_s);
}

} // namespace
