// The invariant checker: a shop built by the real saves passes it, and every
// rule, broken by one hand-made change, is reported.
#include "analysis/logic/invariants.h"
#include "purchase/logic/billfixture.h"

using namespace Qt::StringLiterals;
using namespace billfixture;

namespace {

// Two handsets and five accessories received from 甲, two accessories sent back.
class InvariantsTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        receipt = receive(
            u"甲"_s, {{u"P1"_s, "1000", 1, u"SN1"_s}, {u"P1"_s, "1000", 1, u"SN2"_s}, {u"G1"_s, "10", 5}},
            OnAccount(u"500"_s));
        refund = returnToSupplier(u"甲"_s, {{u"G1"_s, "10", 2}}, OnAccount());
    }
    QString receipt, refund;
};

TEST_F(InvariantsTest, ShopSavedByTheBillsIsSound) {
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

struct Broken {
    const char* name;
    const char* sql; // %R the receipt's number, %T the return's
    const char* reported;
};

TEST_F(InvariantsTest, EachBrokenRuleIsReported) {
    const Broken cases[] = {
        {"stock total", "update kcxx set kcsl=kcsl+1 where spbh='G1'", "kcxx G1: kcsl 4, holdings 3"},
        {"holding of no goods item",
         "insert into sprkinfo (spbh, rksl, ck, ghs) values ('X9', 1, '总仓', '甲')",
         "sprkinfo X9: no goods item"},
        {"holding twice", "insert into sprkinfo (spbh, rksl, ck, ghs) values ('G1', 0, '总仓', '甲')",
         "sprkinfo G1/总仓/甲: 2 rows"},
        {"negative holding",
         "update sprkinfo set rksl=-1 where spbh='G1'; update kcxx set kcsl=-1 where spbh='G1'",
         "sprkinfo G1/总仓/甲: rksl -1"},
        {"serial twice", "insert into spch (spbh, ch_id, ck, ghs) values ('P1', 'SN1', '总仓', '甲')",
         "spch SN1: 2 times in stock"},
        {"serial outside its holding", "update spch set ck='分仓' where ch_id='SN2'",
         "spch SN2: no holding P1/分仓/甲"},
        {"more serials than stock",
         "update sprkinfo set rksl=1 where spbh='P1'; update kcxx set kcsl=1 where spbh='P1'",
         "sprkinfo P1/总仓/甲: 2 serials, rksl 1"},
        {"receipt", "update rkd set yf=yf+1 where rkid='%R'", "rkd %R: yfje"},
        {"purchase return", "update thd set wtje=wtje+1 where thid='%T'", "thd %T: ytje"},
        {"sale", "insert into xsd (xsid, ysje, ys, wsje) values ('XS1', 100, 30, 60)", "xsd XS1: ysje 100"},
        {"sales return", "insert into xsthd (tsid, yfje, yf, wfje) values ('TS1', 100, 30, 60)",
         "xsthd TS1: yfje 100"},
        {"supplier book", "update ghsytk set yt=yt+0.01", "ghsytk %T: ytje"},
        {"customer book", "insert into khyfk (djlx, djid, yfje, yf, wfje) values ('返利单', 'KF1', 9, 0, 0)",
         "khyfk KF1: yfje 9"},
        {"supplier combined list", "insert into ghsjbfldtemp (djid, ytje, yt, wtje) values ('GJ1', 9, 1, 1)",
         "ghsjbfldtemp GJ1: ytje 9"},
        {"customer combined list", "insert into khjbfldtemp (djid, yfje, yf, wfje) values ('KJ1', 9, 1, 1)",
         "khjbfldtemp KJ1: yfje 9"},
        {"supplier payables account", "update ghsyfyt set yf=yf+1", "ghsyfyt 甲: yfje"},
        {"supplier refunds account", "update ghsyfyt set wtje=wtje+1", "ghsyfyt 甲: ytje"},
        {"customer receivables account",
         "insert into khysyf (khmc, ysje, ys, wsje) values ('丙', 100, 30, 60)", "khysyf 丙: ysje 100"},
        {"customer payables account", "insert into khysyf (khmc, yfje, yf, wfje) values ('丙', 100, 30, 60)",
         "khysyf 丙: yfje 100"},
        {"twins differ", "update ghsytk set yt=yt+1, wtje=wtje-1", "thd %T: differs from its ghsytk row"},
        {"twin missing", "delete from ghsytk", "thd %T: no ghsytk row"},
        {"combined list without its book row",
         "insert into khjbfldtemp (djid, djlx, yfje, yf, wfje) values ('KJ1', '返利单', 9, 0, 9)",
         "khjbfldtemp KJ1: no khyfk row"},
        {"book row without its bill",
         "insert into khyfk (djlx, djid, yfje, yf, wfje) values ('退货单', 'TS9', 0, 0, 0)",
         "khyfk TS9 (退货单): no bill"},
        {"bill without lines", "delete from thinfo where thid='%T'", "thd %T: no lines"},
        {"transfer without lines", "insert into dbd (dbid) values ('DB1')", "dbd DB1: no lines"},
        {"rebate without lines", "insert into khfld (flid) values ('KF1')", "khfld KF1: no lines"},
        {"bill without ledger rows", "delete from spzhd where bj='rk'", "rkd %R: no ledger rows"},
        {"ledger row without its bill", "insert into spzhd (bj, djh) values ('xs', 'XS404')",
         "spzhd XS404 (xs): no bill"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fill = [&](const char* s) {
            return QString::fromUtf8(s).replace(u"%R"_s, receipt).replace(u"%T"_s, refund);
        };
        db().exec(u"savepoint broken"_s);
        db().execScript(fill(c.sql));
        const QStringList found = CheckShopInvariants(db());
        db().exec(u"rollback to broken"_s);
        db().exec(u"release broken"_s);
        const QString expected = fill(c.reported);
        EXPECT_TRUE(
            std::any_of(found.begin(), found.end(), [&](const QString& v) { return v.startsWith(expected); }))
            << expected.toStdString() << " not in:\n"
            << found.join(u'\n').toStdString();
    }
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

} // namespace
