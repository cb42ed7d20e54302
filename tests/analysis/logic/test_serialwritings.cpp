// One handset however its serial is written. The shop keeps handset
// "A2S13"; an operator, a scanner or a pasted list may give it in lower
// case, with blanks of any kind around it, in full-width forms, with an
// invisible or a control character in it. Every bill that names handsets,
// the till and the serial searches take each writing for that handset, and
// a file an older version wrote keeps its own writing, found the same way.
#include "analysis/logic/invariants.h"
#include "app/logic/serials.h"
#include "app/logic/shopcopy.h"
#include "app/logic/shopschema.h"
#include "app/logic/soldrecords.h"
#include "kit/db/saverefused.h"
#include "kit/text/serial.h"
#include "masterdata/logic/searchwhere.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/serialmemo.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

const QDate Mar1(2025, 3, 1), Mar2(2025, 3, 2), Mar3(2025, 3, 3), Mar4(2025, 3, 4), Mar5(2025, 3, 5);
const QString Kept = u"A2S13"_s;

struct Writing {
    const char* name;
    QString text;
};

void PrintTo(const Writing& w, std::ostream* os) {
    *os << w.name;
}

const Writing Writings[] = {
    {"LowerCase", u"a2S13"_s},
    {"SpaceBeforeIdeographicSpaceAfter", u" A2S13\u3000"_s},
    {"TabBeforeNoBreakSpaceAfter", u"\tA2S13\u00A0"_s},
    {"FullWidthDigit", u"A2S1\uFF13"_s},
    {"FullWidthLowerCase", u"\uFF41\uFF12\uFF53\uFF11\uFF13"_s},
    {"ZeroWidthSpaceInside", u"A2S\u200B13"_s},
    {"ByteOrderMarkInside", u"A2\uFEFFS13"_s},
    {"ControlCharacterAfter", u"A2S13\u0007"_s},
};

TEST(NormalSerial, IsOneFormOfEveryWriting) {
    for (const Writing& w : Writings)
        EXPECT_EQ(NormalSerial(w.text), Kept) << w.name;
    // Nothing visible is no serial; blanks inside stay.
    EXPECT_EQ(NormalSerial(u"\u200B \u3000\r\n"_s), QString());
    EXPECT_EQ(NormalSerial(u"ab 12"_s), u"AB 12"_s);
}

// A pasted list of serials, as the receipt's line dialog takes it.
TEST(NormalSerial, APastedListRepeatsAHandsetInAnyWriting) {
    for (const Writing& w : Writings) {
        EXPECT_EQ(FirstRepeatedLine({Kept, u"B1"_s, w.text}), std::optional<QString>(Kept)) << w.name;
        EXPECT_EQ(CountFilledLines({w.text, u"\u200B"_s}), 1) << w.name;
        EXPECT_EQ(FirstBlankLine({w.text, u"\u200B"_s}), std::optional<int>(2)) << w.name;
    }
}

class SerialWritingTest : public ::testing::TestWithParam<Writing> {
protected:
    void SetUp() override { shop.seedShop(); }
    Db& db() { return program.db(); }
    QString typed() const { return GetParam().text; }

    static QString refusal(const std::function<void()>& save) { return RefusalOf(save); }
    Goods phone(const QString& serial, const char* price = "800") const {
        return {u"P1"_s, price, 1, serial, u"甲"_s};
    }
    // Every row the shop keeps (not the drafts of the bills refused) names
    // the handset as the shop keeps it.
    void expectOneWriting() {
        const char* const kept[] = {"spch", "spzhd", "xsspinfo", "xsjl", "hgjl", "rkinfo where rkrq is not null",
                                    "thinfo where thrq is not null", "xsinfo where xsrq is not null",
                                    "xsthinfo where tsrq is not null", "dbinfo where dbrq is not null"};
        for (const char* rows : kept) {
            const QString sql = u"select count(*) from %1"_s.arg(QLatin1String(rows));
            EXPECT_EQ(db().count(sql + (sql.contains(u"where"_s) ? u" and "_s : u" where "_s) +
                                     u"ch_id is not null and ch_id<>'' and ch_id<>?"_s,
                                 {Kept}),
                      0)
                << rows;
        }
        EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    }

    TempProgram program;
    ShopDriver shop{program.db()};
};

TEST_P(SerialWritingTest, AReceiptTakesItInOnce) {
    EXPECT_EQ(refusal([&] { shop.receive(u"甲"_s, {phone(Kept), phone(typed())}, {}, Mar1); }),
              u"选择的入库商品中有重复串号：A2S13，请检查！"_s);
    shop.receive(u"甲"_s, {phone(typed())}, {}, Mar1);
    EXPECT_EQ(refusal([&] { shop.receive(u"乙"_s, {phone(Kept)}, {}, Mar2); }), u"串号“A2S13”已在库存中，不能保存！"_s);
    EXPECT_EQ(refusal([&] { shop.receive(u"乙"_s, {phone(typed())}, {}, Mar2); }),
              u"串号“A2S13”已在库存中，不能保存！"_s);
    EXPECT_EQ(db().count(u"select kcsl from kcxx where spbh='P1'"_s), 1);
    expectOneWriting();
}

TEST_P(SerialWritingTest, AReceiptBuysItBackFromItsCustomer) {
    shop.receive(u"甲"_s, {phone(Kept)}, {}, Mar1);
    shop.sell({phone(Kept, "999")}, {}, Mar2);
    EXPECT_EQ(refusal([&] { shop.receive(u"乙"_s, {phone(Kept), phone(typed())}, {}, Mar3); }),
              u"选择的入库商品中有重复串号：A2S13，请检查！"_s);
    shop.receive(u"乙"_s, {phone(typed(), "700")}, {}, Mar3);
    // Back in stock once, and no longer its customer's.
    EXPECT_EQ(db().count(u"select count(*) from spch"_s), 1);
    EXPECT_EQ(db().count(u"select count(*) from xsspinfo"_s), 0);
    EXPECT_EQ(db().count(u"select kcsl from kcxx where spbh='P1'"_s), 1);
    expectOneWriting();
}

// Transferred, sold, taken back and returned to its supplier, each time
// named in the writing, and each bill refusing it named twice.
TEST_P(SerialWritingTest, EveryBillTakesItOutAndBackInAnyWriting) {
    const QString twice = u"中有重复串号：A2S13，请检查！"_s;
    shop.receive(u"甲"_s, {phone(Kept)}, {}, Mar1);

    EXPECT_EQ(refusal([&] { shop.transfer({phone(Kept), phone(typed())}, Mar2); }), u"选择的调拨商品"_s + twice);
    shop.transfer({phone(typed())}, Mar2);
    EXPECT_EQ(db().scalar(u"select ck from spch"_s).toString(), Branch);

    EXPECT_EQ(refusal([&] { shop.sell({phone(Kept, "999"), phone(typed(), "999")}, {}, Mar3, Customer, Branch); }),
              u"选择的销售商品"_s + twice);
    const QString sale = shop.sell({phone(typed(), "999")}, {}, Mar3, Customer, Branch);
    EXPECT_EQ(db().count(u"select count(*) from spch"_s), 0);

    EXPECT_EQ(
        refusal([&] {
            shop.takeBack(sale, {phone(Kept, "999"), phone(typed(), "999")}, {}, Mar4, Customer, Branch);
        }),
        u"选择的退货商品"_s + twice);
    shop.takeBack(sale, {phone(typed(), "999")}, {}, Mar4, Customer, Branch);
    EXPECT_EQ(db().count(u"select count(*) from xsspinfo"_s), 0);

    EXPECT_EQ(refusal([&] { shop.returnToSupplier(u"甲"_s, {phone(Kept), phone(typed())}, {}, Mar5, Branch); }),
              u"选择的退货商品"_s + twice);
    shop.returnToSupplier(u"甲"_s, {phone(typed())}, {}, Mar5, Branch);
    EXPECT_EQ(db().count(u"select count(*) from spch"_s), 0);
    EXPECT_EQ(db().count(u"select kcsl from kcxx where spbh='P1'"_s), 0);
    expectOneWriting();
}

TEST_P(SerialWritingTest, TheTillFindsItScanned) {
    shop.receive(u"甲"_s, {phone(Kept)}, {}, Mar1);
    const QString sale = NextPosSaleNo(db(), Mar2, u"PC-A"_s);
    ASSERT_EQ(shop.enter(sale, typed()), QString());
    EXPECT_EQ(db().scalar(u"select ch_id from temp_xsinfo"_s).toString(), Kept);
    EXPECT_EQ(shop.enter(sale, Kept), u"该串号的商品已经输入了！"_s);
    shop.checkout(sale, Mar2);
    EXPECT_EQ(db().scalar(u"select ch_id from xsspinfo"_s).toString(), Kept);
    expectOneWriting();
}

// The serial search (handsets in stock) and the serial history (the
// ledger), by the whole serial and by a part of it.
TEST_P(SerialWritingTest, TheSearchesFindIt) {
    shop.receive(u"甲"_s, {phone(Kept)}, {}, Mar1);
    for (const MatchMode mode : {MatchMode::Exact, MatchMode::Fuzzy})
        for (const char* table : {"spch", "spzhd"}) {
            const SearchCondition where = SearchWhereBuilder(mode).serial(u"ch_id"_s, typed()).result();
            EXPECT_EQ(db().count(u"select count(*) from %1 where "_s.arg(QLatin1String(table)) + where.where,
                                 where.params),
                      1)
                << table << (mode == MatchMode::Exact ? " exact" : " fuzzy");
        }
    const SearchCondition part = SearchWhereBuilder(MatchMode::Fuzzy).serial(u"ch_id"_s, typed().mid(2)).result();
    EXPECT_EQ(db().count(u"select count(*) from spch where "_s + part.where, part.params), 1);
}

INSTANTIATE_TEST_SUITE_P(Writings, SerialWritingTest, ::testing::ValuesIn(Writings),
                         [](const auto& c) { return std::string(c.param.name); });

// A file an older version wrote: the handset stands as "a2s13 " in its
// rows, as typed then. The rows stay; the saves and searches take it for
// A2S13, and the checker names a second writing of it.
class OlderWritingTest : public ::testing::Test {
protected:
    void SetUp() override {
        shop.seedShop();
        shop.receive(u"甲"_s, {{u"P1"_s, "800", 1, Kept, u"甲"_s}}, {}, Mar1);
        for (const char* table : {"spch", "spzhd", "rkinfo"})
            db().exec(u"update %1 set ch_id=? where ch_id=?"_s.arg(QLatin1String(table)), {Older, Kept});
        // As the upgrade lists it.
        for (const auto& [form, writing] : OlderSerialWritings(db()))
            db().exec(u"insert into chxf (gfch, ch_id) values (?,?)"_s, {form, writing});
    }
    Db& db() { return program.db(); }
    static QStringList listed(Db& db) {
        QStringList out;
        for (const Row& r : db.query(u"select gfch, ch_id from chxf order by id"_s).rows)
            out << r.text(u"gfch") + u'=' + r.text(u"ch_id");
        return out;
    }

    const QString Older = u"a2s13 "_s;
    TempProgram program;
    ShopDriver shop{program.db()};
};

TEST_F(OlderWritingTest, ItsRowsStayAndAreTheHandset) {
    ASSERT_EQ(listed(db()), QStringList{u"A2S13=a2s13 "_s});
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
    try {
        shop.receive(u"乙"_s, {{u"P1"_s, "700", 1, u"A2S13"_s, u"乙"_s}}, {}, Mar2);
        ADD_FAILURE() << "received twice";
    } catch (const SaveRefused& e) {
        EXPECT_EQ(e.text(), u"串号“a2s13 ”已在库存中，不能保存！"_s);
    }
    const SearchCondition where = SearchWhereBuilder(MatchMode::Exact).serial(u"ch_id"_s, u"Ａ２Ｓ１３"_s).result();
    EXPECT_EQ(db().count(u"select count(*) from spch where "_s + where.where, where.params), 1);
    const QString sale = NextPosSaleNo(db(), Mar2, u"PC-A"_s);
    ASSERT_EQ(shop.enter(sale, u"A2S13"_s), QString());
    shop.checkout(sale, Mar2);
    // Sold under the writing it stood in, its history in one writing.
    EXPECT_EQ(db().scalar(u"select ch_id from xsspinfo"_s).toString(), Older);
    EXPECT_EQ(db().count(u"select count(*) from spzhd where ch_id=?"_s, {Older}), 2);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

TEST_F(OlderWritingTest, TheCheckerNamesASecondWritingAndOneNotListed) {
    db().exec(u"insert into wxd (wxdh, ch_id) values ('WX1', 'A2S13')"_s);
    db().exec(u"delete from chxf"_s);
    const QStringList found = CheckShopInvariants(db());
    EXPECT_TRUE(found.contains(u"serial A2S13: one handset stored in 2 writings: \"A2S13\" (wxd), "
                               u"\"a2s13 \" (spch, spzhd, rkinfo)"_s))
        << found.join(u'\n').toStdString();
    EXPECT_TRUE(found.contains(u"serial \"a2s13 \" (spch, spzhd, rkinfo): not in its one form \"A2S13\" and "
                               u"not listed in chxf"_s))
        << found.join(u'\n').toStdString();
}

TEST_F(OlderWritingTest, TheUpgradeListsItsWritings) {
    if (OnTestServer())
        GTEST_SKIP() << "a shop on a server is made by this version; an older file is upgraded as a file "
                        "before it moves";
    db().exec(u"drop table chxf"_s);
    program.dm().disconnect();
    program.dm().connect();
    Db& opened = program.db();
    EXPECT_EQ(listed(opened), QStringList{u"A2S13=a2s13 "_s});
    // Looked up on its index, as every save and search looks it up.
    EXPECT_EQ(
        SlowPlanLines(opened, u"select gfch, ch_id from chxf where gfch in (?,?) order by gfch, ch_id"_s),
        QStringList());
    EXPECT_EQ(SlowPlanLines(opened, u"select count(*) from spzhd where "_s + SerialIs(u"ch_id")),
              QStringList());
}

// A file the earlier version of this program upgraded listed its older
// writings under the form of that version, which kept what shows nothing
// but takes no room: opened now, it lists them again under the form that
// stands.
TEST_F(OlderWritingTest, AFileListedByTheEarlierFormIsListedAgain) {
    if (OnTestServer())
        GTEST_SKIP() << "a shop on a server is made by this version; an older file is upgraded as a file "
                        "before it moves";
    const QString older = u"A2S13\uFE0F"_s;
    db().exec(u"update spch set ch_id=?"_s, {older});
    db().exec(u"delete from chxf"_s);
    db().exec(u"insert into chxf (gfch, ch_id) values ('A2S13', 'a2s13 ')"_s);
    db().exec(u"update schema_version set version=1"_s);
    program.dm().disconnect();
    program.dm().connect();
    EXPECT_EQ(listed(program.db()), (QStringList{u"A2S13="_s + older, u"A2S13=a2s13 "_s}));
    EXPECT_EQ(SchemaVersionOf(program.db()), ShopSchemaVersion);
}

// Files of the earlier build that stored every serial as typed at each
// bill, blanks and case included, opened by this build: each handset's
// rows are found, compared and put back by the serial's form, whatever the
// writing each of them keeps.
class OlderWritingsAtEachBillTest : public ::testing::Test {
protected:
    void SetUp() override { shop.seedShop(); }
    Db& db() { return program.db(); }
    // The rows of the handset `form` as the earlier build wrote them: every
    // table's rows of the bills given, as typed there.
    void typedAs(const QString& writing, const QStringList& bills) {
        for (const char* table : {"spch", "xsspinfo", "xsjl"})
            db().exec(u"update %1 set ch_id=? where ch_id=?"_s.arg(QLatin1String(table)),
                      {writing, NormalSerial(writing)});
        const std::pair<const char*, const char*> lines[] = {{"spzhd", "djh"},     {"rkinfo", "rkid"},
                                                             {"thinfo", "thid"},   {"xsinfo", "xsid"},
                                                             {"xsthinfo", "tsid"}, {"dbinfo", "dbid"}};
        for (const QString& bill : bills)
            for (const auto& [table, number] : lines)
                db().exec(u"update %1 set ch_id=? where %2=? and ch_id=?"_s.arg(QLatin1String(table),
                                                                                QLatin1String(number)),
                          {writing, bill, NormalSerial(writing)});
        listed();
    }
    // As the upgrade lists the older writings.
    void listed() {
        db().exec(u"delete from chxf"_s);
        for (const auto& [form, writing] : OlderSerialWritings(db()))
            db().exec(u"insert into chxf (gfch, ch_id) values (?,?)"_s, {form, writing});
    }
    static QString refusal(const std::function<void()>& save) { return RefusalOf(save); }
    Goods phone(const QString& serial, const char* price = "800", const QString& supplier = u"甲"_s) const {
        return {u"P1"_s, price, 1, serial, supplier};
    }

    const QString Held = u" AB02-X\u3000"_s;
    TempProgram program;
    ShopDriver shop{program.db()};
};

TEST_F(OlderWritingsAtEachBillTest, AHeldHandsetIsTransferredAndNotSoldBeforeItCameIn) {
    typedAs(Held, {shop.receive(u"甲"_s, {phone(u"AB02-X"_s)}, {}, QDate(2024, 5, 1))});
    EXPECT_TRUE(refusal([&] { shop.sell({phone(u"ab02-x"_s, "999")}, {}, QDate(2024, 4, 20)); })
                    .startsWith(u"串号“ AB02-X\u3000”（商品编号：P1）于2024-05-01由采购入库单“RK202405010001”"
                                u"进入仓库“总仓”，本单日期2024-04-20早于该日期，"_s));
    EXPECT_EQ(refusal([&] { shop.transfer({phone(u"AB02-X"_s)}, QDate(2024, 5, 2)); }), QString());
    EXPECT_EQ(db().scalar(u"select ck from spch where ch_id=?"_s, {Held}).toString(), Branch);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

TEST_F(OlderWritingsAtEachBillTest, ASalesReturnOfAHandsetIsRemoved) {
    const QString receipt = shop.receive(u"甲"_s, {phone(u"AB02-X"_s)}, {}, Mar1);
    const QString sale = shop.sell({phone(u"AB02-X"_s, "999")}, {}, Mar2);
    const QString back = shop.takeBack(sale, {phone(u"AB02-X"_s, "999")}, {}, Mar3);
    typedAs(Held, {receipt, sale, back});
    EXPECT_EQ(refusal([&] { RemoveSalesReturn(db(), back); }), QString());
    EXPECT_EQ(db().scalar(u"select ch_id from xsspinfo"_s).toString(), Held);
    EXPECT_EQ(db().count(u"select count(*) from spch"_s), 0);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// A purchase return's removal puts the handset back as its row stood:
// found by the till and refused by a receipt in any writing.
TEST_F(OlderWritingsAtEachBillTest, APurchaseReturnsRemovalPutsTheRowBackAsItWas) {
    const QString older = u"ab07 "_s;
    const QString receipt = shop.receive(u"甲"_s, {phone(u"AB07"_s)}, {}, Mar1);
    typedAs(older, {receipt});
    const QString held = TablesSnapshot(db(), {"spch"});
    const QString ret = shop.returnToSupplier(u"甲"_s, {phone(u"AB07"_s)}, {}, Mar2);
    EXPECT_EQ(db().scalar(u"select ch_id from thinfo where thid=?"_s, {ret}).toString(), older);
    RemovePurchaseReturn(db(), ret);
    EXPECT_EQ(TablesSnapshot(db(), {"spch"}).section(u'|', 1), held.section(u'|', 1));
    EXPECT_EQ(db().scalar(u"select ch_id from spch"_s).toString(), older);
    EXPECT_EQ(refusal([&] { shop.receive(u"乙"_s, {phone(u"AB07"_s, "700", u"乙"_s)}, {}, Mar3); }),
              u"串号“ab07 ”已在库存中，不能保存！"_s);
    EXPECT_EQ(db().count(u"select kcsl from kcxx where spbh='P1'"_s), 1);
    EXPECT_EQ(refusal([&] { RemoveReceipt(db(), receipt); }), QString());
    const QString sale = NextPosSaleNo(db(), Mar3, u"PC-A"_s);
    EXPECT_NE(shop.enter(sale, u"AB07"_s), QString());
}

TEST_F(OlderWritingsAtEachBillTest, TheTillFindsAHandsetPutBackByARemoval) {
    const QString older = u"ab07 "_s;
    typedAs(older, {shop.receive(u"甲"_s, {phone(u"AB07"_s)}, {}, Mar1)});
    RemovePurchaseReturn(db(), shop.returnToSupplier(u"甲"_s, {phone(u"AB07"_s)}, {}, Mar2));
    const QString sale = NextPosSaleNo(db(), Mar3, u"PC-A"_s);
    ASSERT_EQ(shop.enter(sale, u"AB07"_s), QString());
    shop.checkout(sale, Mar3);
    EXPECT_EQ(db().scalar(u"select ch_id from xsspinfo"_s).toString(), older);
    EXPECT_EQ(CheckShopInvariants(db()), QStringList());
}

// A serial stored before the rule that a person cannot tell from another
// (a gap inside) stays the handset: found, sold and named by the checker.
TEST_F(OlderWritingsAtEachBillTest, AStoredSerialAgainstTheRuleStaysSellableAndIsNamed) {
    const QString gap = u"AB 12"_s;
    shop.receive(u"甲"_s, {phone(u"AB12X"_s)}, {}, Mar1);
    for (const char* table : {"spch", "spzhd", "rkinfo"})
        db().exec(u"update %1 set ch_id=? where ch_id='AB12X'"_s.arg(QLatin1String(table)), {gap});
    EXPECT_EQ(
        CheckShopInvariants(db()),
        QStringList{u"serial \"AB 12\" (spch, spzhd, rkinfo): cannot be told apart: "_s + SerialFault(gap)});
    EXPECT_EQ(refusal([&] { shop.receive(u"乙"_s, {phone(u"ab 12"_s, "700", u"乙"_s)}, {}, Mar2); }),
              u"串号“AB 12”已在库存中，不能保存！"_s);
    const SearchCondition where =
        SearchWhereBuilder(MatchMode::Exact).serial(u"ch_id"_s, u"ab\u00A012"_s).result();
    EXPECT_EQ(db().count(u"select count(*) from spch where "_s + where.where, where.params), 1);
    EXPECT_EQ(refusal([&] { shop.sell({phone(u"ab 12"_s, "999")}, {}, Mar2); }), QString());
    EXPECT_EQ(db().scalar(u"select ch_id from xsspinfo"_s).toString(), gap);
}

// The earlier build bought back under another writing ("ab07 " for a sale
// of AB07) and left the sale's records with its customer: the upgrade
// pairs the receipt with the sale by the serial's form, on the file and on
// a server the file then moves to.
TEST_F(OlderWritingsAtEachBillTest, TheUpgradePairsABuyBackByTheForm) {
    TempProgram file{TempProgram::Engine::File};
    ShopDriver older{file.db()};
    older.seedShop();
    Db& made = file.db();
    older.receive(u"甲"_s, {phone(u"AB07"_s)}, {}, Mar1);
    older.sell({phone(u"AB07"_s, "999")}, {}, Mar2, u"王五"_s);
    const QString back = older.receive(u"乙"_s, {phone(u"AB07"_s, "700", u"乙"_s)}, {}, Mar3);
    // The records a receipt keeps, left with the customer; the receipt's rows as typed.
    for (const SoldRecordTable& r : SoldRecordTables)
        made.exec(u"insert into %1 (%2) select %2 from hgjl where bm='%1'"_s.arg(r.table, r.columns));
    made.exec(u"drop table hgjl"_s);
    made.exec(u"drop table chxf"_s);
    for (const auto& [table, number] : {std::pair{"spch", "ch_id"}, {"spzhd", "djh"}, {"rkinfo", "rkid"}})
        made.exec(
            u"update %1 set ch_id='ab07 ' where %2=?"_s.arg(QLatin1String(table), QLatin1String(number)),
            {QString::fromLatin1(table) == u"spch"_s ? u"AB07"_s : back});
    ASSERT_EQ(made.count(u"select count(*) from xsspinfo"_s), 1);
    file.dm().disconnect();
    file.dm().connect();

    std::unique_ptr<Db> server;
    QString conninfo;
    if (OnTestServer()) {
        conninfo = TestServer::shared().newDatabase();
        server = std::make_unique<Db>(ServerAddress{conninfo});
        CopyShop(file.db(), *server);
    }
    Db& opened = server ? *server : file.db();
    EXPECT_EQ(opened.count(u"select count(*) from xsspinfo"_s), 0);
    EXPECT_EQ(opened.count(u"select count(*) from xsjl"_s), 0);
    EXPECT_EQ(opened.count(u"select count(*) from hgjl where rkid=?"_s, {back}), 2);
    // The repair look-up names no customer: the shop holds the handset.
    EXPECT_EQ(opened.count(u"select count(*) from xsspinfo where "_s + SerialIs(u"ch_id"),
                           SerialParams(NormalSerial(u"AB07"_s))),
              0);
    // Its rows stay in the writings they were typed in, as the checker says.
    EXPECT_EQ(CheckShopInvariants(opened),
              QStringList{u"serial AB07: one handset stored in 2 writings: \"AB07\" "
                          u"(spzhd, hgjl, rkinfo, xsinfo), \"ab07 \" (spch, spzhd, rkinfo)"_s});
    server.reset();
    if (!conninfo.isEmpty())
        TestServer::shared().drop(conninfo);
}

} // namespace
