/*
 * Follows picked goods from the staging table templssp into draft lines in rkinfo, and those
 * drafts on to a new number, a total or deletion. The helpers write staged and draft rows
 * directly, the functions under test move them, and codesUnder() reads back what lies under one
 * draft key. Computers sharing a database are kept apart by the computer column while lines are
 * staged and by the key, number plus computer name, once they are drafts. Serial checks and new
 * goods saved with their drafts are covered as well.
 */
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/newgoods.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

const QString No1 = u"RK201810080001"_s;
// Built from No1 during static initialisation, which runs in file order, so it must stay below
// No1.
const QString Key1 = DraftKey(No1, u"PC-A"_s);

class DraftsTest : public ::testing::Test {
protected:
    Db& db() { return program.db(); }
    // Without a computer: a row staged before the table kept its computer.
    void stage(const QString& code, const QString& price, qint64 qty, const QVariant& serial,
               const QVariant& computer = {}) {
        // The price must parse, since the result is dereferenced unchecked. The line amount
        // follows from it: 2.25 times 4 gives the 9 expected below.
        const Currency p = *Currency::parse(price);
        db().exec(u"insert into templssp (spbh, spmc, peijian, ys, dw, cd, jhj, sl, zje, ch_id, computer) "
                  u"values (?, ?, '耳机', '黑', '台', '深圳', ?, ?, ?, ?, ?)"_s,
                  {code, code + u"名"_s, bindable(p), qty, bindable(p * qty), serial, computer});
    }
    void draft(const QString& no, const QString& key, const QString& code, const QString& amount) {
        db().exec(u"insert into rkinfo (rkid, rkid_bak, spbh, sl, zje) values (?, ?, ?, 1, ?)"_s,
                  {no, key, code, bindable(*Currency::parse(amount))});
    }
    // Ordering by id gives the order of insertion, which the tests on staging order rely on.
    QStringList codesUnder(const QString& key) {
        QStringList codes;
        for (const Row& r : db().query(u"select spbh from rkinfo where rkid_bak=? order by id"_s, {key}).rows)
            codes << r.text(u"spbh");
        return codes;
    }
    TempProgram program;
};

TEST_F(DraftsTest, StagedLinesBecomeDraftLinesInStagingOrder) {
    // A draft already under the key shows that the copy appends and does not replace.
    draft(No1, Key1, u"OLD"_s, u"1"_s);
    stage(u"P1"_s, u"999.5"_s, 1, u"SN'1"_s);
    stage(u"A1"_s, u"2.25"_s, 4, QVariant());
    stage(u"P1"_s, u"999.5"_s, 1, u"SN2"_s);

    // The result counts lines, not pieces: three lines here, though their quantities add up to 6.
    // The rows carry no computer, yet PC-A takes them.
    EXPECT_EQ(CopyStagedLines(db(), ReceiptDrafts, No1, Key1, u"PC-A"_s), 3);

    EXPECT_EQ(codesUnder(Key1), (QStringList{u"OLD"_s, u"P1"_s, u"A1"_s, u"P1"_s}));
    EXPECT_EQ(db().count(u"select count(*) from templssp"_s), 0);
    const Result r =
        db().query(u"select * from rkinfo where rkid_bak=? and spbh<>'OLD' order by id"_s, {Key1});
    // OLD is filtered out, so row 1 is the accessory, staged second.
    const Row& a1 = r.rows[1];
    EXPECT_EQ(a1.text(u"rkid"), No1);
    EXPECT_EQ(a1.text(u"spmc"), u"A1名"_s);
    EXPECT_EQ(a1.text(u"peijian"), u"耳机"_s);
    EXPECT_EQ(a1.text(u"ys"), u"黑"_s);
    EXPECT_EQ(a1.text(u"dw"), u"台"_s);
    EXPECT_EQ(a1.text(u"cd"), u"深圳"_s);
    EXPECT_EQ(a1.money(u"jhj"), *Currency::parse(u"2.25"));
    EXPECT_EQ(a1.integer(u"sl"), 4);
    EXPECT_EQ(a1.money(u"zje"), Currency(9));
    // An accessory staged with a null serial gets an empty text in its draft. The null check is
    // needed because comparing with QString() treats null and empty alike.
    EXPECT_FALSE(a1.isNull(u"ch_id"));
    EXPECT_EQ(a1.text(u"ch_id"), QString());
    EXPECT_EQ(r.rows[0].text(u"ch_id"), u"SN'1"_s);
    // The save fills these.
    for (const char16_t* column : {u"rkrq", u"rkjsr", u"czy", u"ck", u"ghs"})
        EXPECT_TRUE(a1.isNull(column));
}

// Two computers pick at once on one file: each counts, empties and copies
// only what its own pickers staged (and rows from before computers were
// kept apart, which are every computer's).
TEST_F(DraftsTest, EachComputerCopiesAndEmptiesOnlyItsOwnStagedLines) {
    stage(u"A1"_s, u"10"_s, 1, u"SN-A"_s, u"PC-A"_s);
    stage(u"B1"_s, u"20"_s, 1, u"SN-B"_s, u"PC-B"_s);
    stage(u"A1"_s, u"10"_s, 2, QVariant(), u"PC-A"_s);
    stage(u"B1"_s, u"20"_s, 5, QVariant(), u"PC-B"_s);

    // This sums quantities, 1 + 2, while the copy below reports 2 for the same two rows.
    EXPECT_EQ(StagedQuantity(db(), u"A1"_s, u"PC-A"_s), 3);
    EXPECT_EQ(StagedQuantity(db(), u"B1"_s, u"PC-A"_s), 0);
    ClearStaging(db(), u"PC-C"_s); // a picker opens on a third computer
    EXPECT_EQ(CopyStagedLines(db(), ReceiptDrafts, No1, Key1, u"PC-A"_s), 2);
    EXPECT_EQ(codesUnder(Key1), (QStringList{u"A1"_s, u"A1"_s}));
    EXPECT_EQ(db().count(u"select count(*) from templssp where computer='PC-B'"_s), 2);
    ClearStaging(db(), u"PC-B"_s);
    EXPECT_EQ(db().count(u"select count(*) from templssp"_s), 0);
}

TEST_F(DraftsTest, AFailedCopyKeepsTheStagedLinesAndAddsNoDraft) {
    stage(u"P1"_s, u"10"_s, 1, u"SN1"_s);
    // Emptying the staging table now fails, so the copied drafts must be undone with it. If they
    // stayed, the next attempt would copy the same staged lines again.
    db().execScript(
        u"create trigger keep before delete on templssp begin select raise(abort, 'locked'); end;"_s);
    EXPECT_THROW(CopyStagedLines(db(), ReceiptDrafts, No1, Key1, u"PC-A"_s), DbError);
    EXPECT_EQ(db().count(u"select count(*) from templssp"_s), 1);
    EXPECT_EQ(db().count(u"select count(*) from rkinfo"_s), 0);
}

TEST_F(DraftsTest, ADateChangeMovesTheWindowsDraftsOnly) {
    // The other computer's draft shows the same bill number, so a move that matched on rkid
    // instead of the key would take its line too.
    const QString otherPc = DraftKey(No1, u"PC-B"_s);
    draft(No1, Key1, u"A"_s, u"10.5"_s);
    draft(No1, Key1, u"B"_s, u"20"_s);
    draft(No1, otherPc, u"C"_s, u"99"_s);
    const QString no2 = u"RK201810070004"_s;
    const QString key2 = DraftKey(no2, u"PC-A"_s);

    EXPECT_EQ(MoveDraftLines(db(), ReceiptDrafts, Key1, no2, key2), 2);

    EXPECT_EQ(codesUnder(key2), (QStringList{u"A"_s, u"B"_s}));
    // Number and key must change together, or the lines would be found under the new key with the
    // old number.
    EXPECT_EQ(db().count(u"select count(*) from rkinfo where rkid=? and rkid_bak=?"_s, {no2, key2}), 2);
    EXPECT_EQ(codesUnder(Key1), QStringList());
    EXPECT_EQ(codesUnder(otherPc), QStringList{u"C"_s});
    EXPECT_EQ(DraftTotal(db(), ReceiptDrafts, key2), *Currency::parse(u"30.5"));
    // With no lines left the total is zero.
    EXPECT_EQ(DraftTotal(db(), ReceiptDrafts, Key1), Currency());

    EXPECT_EQ(DeleteDraftLines(db(), ReceiptDrafts, key2), 2);
    EXPECT_EQ(codesUnder(key2), QStringList());
    EXPECT_EQ(codesUnder(otherPc), QStringList{u"C"_s});
}

TEST(SerialChecksTest, FirstSerialThatALaterLineRepeatsInAnyWriting) {
    struct Case {
        QStringList serials;
        std::optional<QString> duplicate;
    };
    // Serials are compared without case, outer spaces, zero-width characters or full-width forms,
    // and the answer is given in that cleaned form. Those that end up blank never count as
    // duplicates. In A, B, B, A the answer is A: its first line comes earliest, even though B
    // repeats sooner.
    const Case cases[] = {
        {{}, std::nullopt},
        {{u""_s, u"A"_s, u""_s}, std::nullopt},
        {{u"A"_s, u"B"_s, u"a"_s, u"A "_s}, u"A"_s},
        {{u"A"_s, u"b\u200B"_s, u"\uFF22"_s}, u"B"_s},
        {{u"\u200B"_s, u" "_s, u"A"_s}, std::nullopt},
        {{u"A"_s, u"B"_s, u"B"_s, u"A"_s}, u"A"_s},
        {{u"X"_s, u"C"_s, u"D"_s, u"C"_s}, u"C"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serials.join(u'|').toStdString());
        EXPECT_EQ(FirstDuplicateSerial(c.serials), c.duplicate);
    }
}

TEST_F(DraftsTest, FirstSerialInStockIsLookedUpTrimmed) {
    db().exec(u"insert into spch (spbh, ch_id) values ('P1', 'SN''2'), ('P1', 'SN3')"_s);
    // The order of the list decides, not that of the table: SN3 is asked for before SN'2, though
    // SN'2 was inserted first. The answer comes back trimmed.
    EXPECT_EQ(FirstSerialInStock(db(), {u""_s, u"SN1"_s, u" SN3 "_s, u"SN'2"_s}), u"SN3"_s);
    EXPECT_EQ(FirstSerialInStock(db(), {u"SN'2"_s}), u"SN'2"_s);
    EXPECT_EQ(FirstSerialInStock(db(), {u""_s, u"SN1"_s}), std::nullopt);
}

// A goods item new to the catalogue comes with its draft lines, serials in
// their one form; a code another computer took meanwhile writes nothing.
TEST_F(DraftsTest, ANewGoodsItemComesWithItsDraftLinesOrNotAtAll) {
    GoodsItem item;
    item.spbh = u"N1"_s;
    item.spmc = u"新机"_s;
    item.lbmc = u"手机"_s;
    NewGoodsLine line;
    line.price = *Currency::parse(u"800"_s);
    // Each serial becomes its own line of quantity 1 at the full price, so two serials give two
    // lines of 800.
    line.serials = {u" ab-1 "_s, u"ｃｄ２"_s};
    EXPECT_TRUE(AddNewGoodsWithDrafts(db(), item, line, No1, Key1));
    QStringList serials;
    for (const Row& r :
         db().query(u"select ch_id, sl, zje from rkinfo where rkid_bak=? order by id"_s, {Key1}).rows) {
        serials << r.text(u"ch_id");
        EXPECT_EQ(r.integer(u"sl"), 1);
        EXPECT_EQ(r.money(u"zje"), line.price);
    }
    EXPECT_EQ(serials, (QStringList{u"AB-1"_s, u"CD2"_s}));

    // The code N1 now exists, so a second add from PC-B returns false without throwing.
    item.spmc = u"别的"_s;
    line.serials = {u"EF3"_s};
    EXPECT_FALSE(AddNewGoodsWithDrafts(db(), item, line, No1, DraftKey(No1, u"PC-B"_s)));
    EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh='N1'"_s), 1);
    // Both lines are from the first add; EF3 was not written.
    EXPECT_EQ(db().count(u"select count(*) from rkinfo"_s), 2);
    // The refused add must also close its transaction, or later writes on this connection would
    // end up inside it.
    EXPECT_FALSE(db().inTransaction());
}

} // namespace
