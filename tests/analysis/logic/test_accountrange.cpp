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
        {"cash sales", sale("900719925474.0991", {}), sale("0.01", {}), u"客户“王五”的应收款"_s,
         "select ysje, ys, wsje from khysyf where khmc='王五'", u"900719925474.0991|900719925474.0991|0"_s},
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
                                    u"累计金额将超出本软件能准确记录的范围（最大为 900719925474.0991），"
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

} // namespace
