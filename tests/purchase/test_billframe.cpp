// The frames' options that the receipt does not use, on a test-only bill
// without money (the shape of a stock transfer) and its picker without
// staging, writing the bill's draft lines directly.
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "purchase/billprint.h"
#include "purchase/pickerframe.h"
#include "receiptwindow.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Draft lines sit in dbinfo: dbid holds the bill number, dbid_bak the key from DraftKey that ties
// a line to its bill and computer. The last two names stay empty because a transfer carries no
// money.
const DraftTable TransferDrafts{u"dbinfo", u"dbid", u"dbid_bak", {}, {}};

PickerConfig makePickerConfig() {
    PickerConfig c;
    c.objectName = u"frmtest_select"_s;
    c.caption = u"选择商品"_s;
    PickerSearchBox code;
    code.name = u"Edtspbh"_s;
    code.caption = u"商品编号："_s;
    code.column = u"spbh"_s;
    c.searchBoxes = {code};
    c.goodsTable = u"kcxx"_s;
    c.goodsSelect = u"select * from kcxx"_s;
    c.goodsOrder = u"order by id"_s;
    c.goodsColumns = {{u"spbh"_s, u"商品编号"_s, 80}, {u"kcsl"_s, u"库存"_s, 50}};
    // Without staging a pick goes straight into dbinfo, so the lines outlive the picker unless its
    // close question is answered with No.
    c.staging = false;
    c.drafts = TransferDrafts;
    c.lineColumns = {{u"spbh"_s, u"商品编号"_s, 80},
                     {u"sl"_s, u"数量"_s, 50, Qt::AlignCenter, {}, GridFooter::sum()}};
    // This drives the picker's own duplicate check on OK. It is independent of the bill's
    // serialColumn, which is cleared below.
    c.serialColumn = u"ch_id"_s;
    c.noGoods = u"没有商品！"_s;
    c.editEmpty = u"没有要修改的商品！"_s;
    c.deleteEmpty = u"没有要删除的明细数据！"_s;
    c.duplicateSerial = u"重复串号：%1"_s;
    c.okEmpty = u"还没有选择商品！"_s;
    c.keepQuestion = u"表格内所选商品是否保存？"_s;
    return c;
}

// Lists only goods in stock; a pick writes one draft line of the bill.
class TestPicker : public PickerFrame {
public:
    // The base is constructed before billNo_, and virtual calls made in a base constructor do not
    // reach these overrides. Whatever depends on draftKey() or fixedCondition() therefore has to
    // run after construction.
    TestPicker(const QString& billNo, QWidget* parent = nullptr)
        : PickerFrame(config(), parent), billNo_(billNo) {}
    static const PickerConfig& config() {
        // Built once on first use and kept for the whole run, so the reference handed to the base
        // constructor stays valid.
        static const PickerConfig c = makePickerConfig();
        return c;
    }

protected:
    // Appends a fresh line of quantity 1 on every call, without merging: picking A1 twice gives
    // two lines, not one line of 2. ch_id is left unset.
    void pickGoods(const Row& goods) override {
        lines().append();
        lines().setValue(u"dbid", billNo_);
        lines().setValue(u"dbid_bak", draftKey());
        lines().setValue(u"spbh", goods.text(u"spbh"));
        lines().setValue(u"sl", 1);
        lines().post();
    }
    // Stands in for an entry dialog by raising the quantity by one, which makes an edit visible in
    // the footer sum.
    void editLine(const Row& line) override {
        lines().edit();
        lines().setValue(u"sl", line.integer(u"sl") + 1);
        lines().post();
    }
    // Must match the key under which the bill looks for its drafts, or the picked lines would not
    // show up there.
    QString draftKey() const override { return DraftKey(billNo_, LocalComputerName()); }
    // With the seeded goods, P1 has stock 0 and drops out while A1 has 10 and stays, so row 0 of
    // the goods is A1.
    SearchCondition fixedCondition() const override { return {u"kcsl>?"_s, {0}}; }

private:
    QString billNo_;
};

BillConfig makeBillConfig() {
    BillConfig c;
    c.objectName = u"frmtest"_s;
    c.caption = u"库存调拨"_s;
    c.heading = u"库存调拨单"_s;
    c.numberName = u"Lbldbdh"_s;
    c.numberCaption = u"调拨单号："_s;
    c.dateName = u"DTdbrq"_s;
    c.dateCaption = u"调拨日期："_s;
    c.billSeries = TransferNo;
    c.drafts = TransferDrafts;
    // An empty name turns off the bill's serial checks, although the ch_id column is still
    // displayed.
    c.serialColumn.clear();
    c.payment = false;
    // The fourth value of a box names the report memo that receives its text. The target warehouse
    // leaves it empty and is printed through extraPrintMemos instead.
    c.boxes = {
        WarehouseBox({u"Cmbdcck"_s, u"调出仓库："_s, u"请选择要调出的仓库！"_s, u"Meo_Ghs"_s}),
        WarehouseBox({u"Cmbdrck"_s, u"调入仓库："_s, u"请选择要调入的仓库！"_s, {}}),
        EmployeeBox({u"Cmbjsr"_s, u"经 手 人："_s, u"请选择经手人！"_s, u"Meo_jsr"_s}),
    };
    // Once the bill has lines, the source warehouse can't be changed; saving frees it again.
    c.pickLocks = {u"Cmbdcck"_s};
    c.remarkName = u"Edtdbsm"_s;
    c.columns = {{u"spbh"_s, u"商品编号"_s, 80}, {u"ch_id"_s, u"串号"_s, 100}, {u"sl"_s, u"数量"_s, 50}};
    c.finishCaption = u"执行盘点(&S)"_s;
    c.noLines = u"还没有选择明细商品！"_s;
    c.confirm = u"调拨单：%1，保存后将不能再修改，是否确认？"_s;
    c.closeQuestion = u"当前调拨单据还未保存，是否要保存？"_s;
    c.saved = u"保存成功！"_s;
    // The transfer borrows the receipt's print form, which is why the source warehouse lands in
    // the memo Meo_Ghs.
    c.print = &ReceiptBillPrint;
    return c;
}

// A minimal bill on BillFrame: it opens TestPicker for the current number, rejects equal
// warehouses, and records what the frame hands over for saving instead of moving stock.
class TestBill : public BillFrame {
public:
    TestBill() : BillFrame(config()) {}
    static const BillConfig& config() {
        static const BillConfig c = makeBillConfig();
        return c;
    }
    // Ids of the draft lines passed to the last save; still empty means that no save got through.
    QList<qint64> saved;

protected:
    void pickLines() override {
        TestPicker picker(billNo(), this);
        OpenModal(picker);
    }
    void editCurrentLine() override {}
    void saveBill(const QList<qint64>& ids) override {
        saved = ids;
        DM->db().exec(u"insert into dbd (dbid) values (?)"_s, {billNo()});
    }
    // Returning false stops the action after the message has been shown. The kind of check is
    // ignored, so the rule is the same for each.
    bool extraHeaderChecks(Check) override {
        if (nameText(u"Cmbdcck"_s) != nameText(u"Cmbdrck"_s))
            return true;
        Msg::warning(u"调出仓库和调入仓库不能相同！"_s, u"错误"_s);
        return false;
    }
    void extraPrintMemos(Report& report) override { report.setMemo(u"Meo_Shck", nameText(u"Cmbdrck"_s)); }
};

// Reuses the receipt fixture's database, scripts and lines(), but leaves its window null. Widgets
// must therefore be looked up with in(), not with the inherited find() or click().
class BillFrameTest : public ReceiptWindowTest {
protected:
    void SetUp() override {
        ReceiptWindowTest::SetUp();
        // A second warehouse is needed because a transfer between equal ones is refused.
        db().exec(u"insert into ckxx (ckmc, pyjm) values ('分仓库', 'FCK')"_s);
    }
    TestBill& openBill() {
        bill = std::make_unique<TestBill>();
        bill->show();
        Settle();
        return *bill;
    }
    template <typename T = QWidget> T* in(const QString& name) { return Find<T>(bill.get(), name); }
    qint64 drafts(const QString& key) {
        return count(u"select count(*) from dbinfo where dbid_bak=?"_s, {key});
    }

    // As a member of the derived class it is destroyed before the inherited program, so the bill
    // goes while the database is still there.
    std::unique_ptr<TestBill> bill;
};

TEST_F(BillFrameTest, ABillWithoutMoneyPicksLocksChecksPrintsAndSaves) {
    program.copyReports();
    openBill();
    for (const char* name : {"Cmbfkfs", "Btnzhifubufen", "Lblyifu", "Lblfkdh", "Btngys_add"})
        EXPECT_EQ(bill->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(in<QPushButton>(u"BtnSure"_s)->text(), u"执行盘点(&S)"_s);
    EXPECT_TRUE(in<QLabel>(u"Lbldbdh"_s)->text().startsWith(u"DB"_s));

    // The picker lists only what its fixed condition lets through.
    modals.then([](QDialog& picker) {
        EXPECT_EQ(DM->FDQuery8->rowCount(), 1);
        receipt_steps::pick(picker, 0);
        receipt_steps::pick(picker, 0);
        Click(Find(&picker, u"Btnok"_s));
    });
    Click(in(u"BtnAddSP"_s));
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_FALSE(in(u"Cmbdcck"_s)->isEnabled());
    EXPECT_TRUE(in(u"Cmbdrck"_s)->isEnabled());

    // Equal serials pass: the bill has no serial checks.
    db().exec(u"update dbinfo set ch_id='S1'"_s);
    lines().refresh();
    bill->findChild<QComboBox*>(u"Cmbdcck"_s)->setEditText(u"主仓库"_s);
    bill->findChild<QComboBox*>(u"Cmbdrck"_s)->setEditText(u"主仓库"_s);
    bill->findChild<QComboBox*>(u"Cmbjsr"_s)->setEditText(u"张三"_s);
    messages.clear();
    Click(in(u"BtnSure"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"调出仓库和调入仓库不能相同！"_s});
    EXPECT_TRUE(bill->saved.isEmpty());

    bill->findChild<QComboBox*>(u"Cmbdrck"_s)->setEditText(u"分仓库"_s);
    modals.then([](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        EXPECT_EQ(r.memoText(u"Meo_Shck"), u"分仓库"_s);
        EXPECT_EQ(r.memoText(u"Meo_Ghs"), u"主仓库"_s);
    });
    messages.clear();
    Click(in(u"BtnPrintSP"_s));
    EXPECT_EQ(modals.opened().last(), u"ReportPreview"_s);
    EXPECT_TRUE(messages.shown().isEmpty());

    // Number and ids are read before saving, since a successful save moves the window on to a new
    // bill.
    const QString number = in<QLabel>(u"Lbldbdh"_s)->text();
    const QList<qint64> ids{lines().row(0).integer(u"id"), lines().row(1).integer(u"id")};
    Click(in(u"BtnSure"_s));
    EXPECT_EQ(messages.texts(),
              (QStringList{u"调拨单：%1，保存后将不能再修改，是否确认？"_s.arg(number), u"保存成功！"_s}));
    EXPECT_EQ(bill->saved, ids);
    EXPECT_TRUE(in(u"Cmbdcck"_s)->isEnabled());
    EXPECT_NE(in<QLabel>(u"Lbldbdh"_s)->text(), number);
}

TEST_F(BillFrameTest, APickerWithoutStagingWritesAndKeepsTheBillsDraftLines) {
    const QString number = u"DB201810080001"_s;
    const QString key = DraftKey(number, LocalComputerName());
    // The second row belongs to another bill and must survive everything done under this key.
    db().exec(
        u"insert into dbinfo (dbid, dbid_bak, spbh, sl) values (?, ?, 'A1', 1), ('X', 'other', 'A1', 1)"_s,
        {number, key});
    auto open = [&] {
        auto p = std::make_unique<TestPicker>(number);
        p->show();
        Settle();
        return p;
    };

    // Lines of an earlier opening are shown and kept; a pick adds one.
    auto p = open();
    EXPECT_EQ(DM->FDQuery2->rowCount(), 1);
    receipt_steps::pick(*p, 0);
    EXPECT_EQ(drafts(key), 2);
    Find<QAction>(p.get(), u"SubMenu_Edit"_s)->trigger();
    // Column 1 is the quantity: 1 from the earlier line, 1 from the pick and 1 from the edit make
    // 3.
    EXPECT_EQ(Find<DataGrid>(p.get(), u"DBGridEh2"_s)->footerText(1), u"3"_s);

    // OK refuses a serial picked twice, then closes without a question.
    db().exec(u"update dbinfo set ch_id='S1' where dbid_bak=?"_s, {key});
    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"重复串号：S1"_s});
    EXPECT_TRUE(p->isVisible());
    // Two lines without a serial do not count as duplicates, so OK now passes.
    db().exec(u"update dbinfo set ch_id=null where dbid_bak=?"_s, {key});
    messages.clear();
    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_EQ(drafts(key), 2);

    // Closing unconfirmed asks; No removes every draft line of the bill, and
    // only of this bill.
    p = open();
    messages.answer(Msg::Answer::Cancel);
    p->close();
    EXPECT_TRUE(p->isVisible());
    messages.answer(Msg::Answer::No);
    p->close();
    EXPECT_FALSE(p->isVisible());
    // The question appears once per close attempt: first for Cancel, which keeps the picker open,
    // then for No.
    EXPECT_EQ(messages.texts(), (QStringList{u"表格内所选商品是否保存？"_s, u"表格内所选商品是否保存？"_s}));
    EXPECT_EQ(drafts(key), 0);
    EXPECT_EQ(drafts(u"other"_s), 1);

    // Without lines OK says so, and closing asks nothing.
    p = open();
    messages.clear();
    Click(Find(p.get(), u"Btnok"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"还没有选择商品！"_s});
    p->close();
    EXPECT_FALSE(p->isVisible());
    // The one message is still the refusal from OK; closing added none.
    EXPECT_EQ(messages.shown().size(), 1);
}

} // namespace
