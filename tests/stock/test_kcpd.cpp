/*
 * Takes the stocktaking window through counting, correcting, applying, printing and leaving a
 * bill, and checks the stock tables after each outcome. Picking a holding in the picker opens a
 * second dialog for the counted quantity, so the modal script lists the picker's step first and
 * then one step for each pick made inside it. Counts are kept as draft rows in pddinfo until the
 * bill is applied, which is why several tests destroy the window and open it again. The window's
 * lines and the picker's holdings are read from the shared DM queries.
 */
#include "app/windowregistry.h"
#include "kit/os/os.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/numberbox.h"
#include "stock/frmkcpd.h"
#include "stock/register.h"
#include "stocktakingshop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Keeps the database, the scripts and the window of one test, with helpers that act as the
// operator would. Queue the modal steps and answers before the click that needs them.
class StocktakingWindowTest : public ::testing::Test {
protected:
    void SetUp() override { StockShopForCounting(db()); }

    Db& db() { return program.db(); }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return db().count(sql, params); }
    // Book quantity of one holding. The supplier is part of the key because G1 lies in 主仓 under
    // both S1 and S2.
    qint64 held(const QString& code, const QString& supplier = u"S1"_s,
                const QString& warehouse = u"主仓"_s) {
        return db().count(u"select rksl from sprkinfo where spbh=? and ghs=? and ck=?"_s,
                          {code, supplier, warehouse});
    }
    // Quantity of the goods over the whole shop, kept apart from the holdings; applying a count
    // has to change both.
    qint64 total(const QString& code) { return db().count(u"select kcsl from kcxx where spbh=?"_s, {code}); }

    Tfrmkcpd& open() {
        window = std::make_unique<Tfrmkcpd>();
        window->show();
        Settle();
        return *window;
    }
    template <typename T = QWidget> T* find(const QString& name) { return Find<T>(window.get(), name); }
    QString billNo() { return find<QLabel>(u"Lblpddh"_s)->text(); }
    // The lines belong to the shared data module and not to the window, so read them after open()
    // has filled them.
    DataSet& lines() { return *DM->FDQuery1; }
    void click(const QString& name) { Click(find(name)); }
    // The names are set as edit text, not chosen from the list, so a test can also enter a blank
    // or a warehouse without stock.
    void header(const QString& warehouse = u"主仓"_s, const QString& taker = u"张三"_s) {
        find<QComboBox>(u"Cmbpdck"_s)->setEditText(warehouse);
        find<QComboBox>(u"Cmbpdr"_s)->setEditText(taker);
    }

    // Steps of the modal script: in the picker, the holding of `code` from
    // `supplier` picked (the dialog takes the next step).
    static void pick(QDialog& picker, const QString& code, const QString& supplier = u"S1"_s) {
        // The code and supplier must name a row that is listed. If none matches, the current row
        // stays where it was and is the one picked.
        DataSet& holdings = *DM->FDQuery8;
        for (int i = 0; i < holdings.rowCount(); ++i)
            if (holdings.row(i).text(u"spbh") == code && holdings.row(i).text(u"ghs") == supplier)
                holdings.setCurrent(i);
        Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
    }
    // The holding picked, then the picker closed by OK.
    static ModalScript::Step pickOne(const QString& code) {
        // The code is captured by value because the step runs later, when the argument of this
        // call is gone.
        return [code](QDialog& picker) {
            pick(picker, code);
            Click(Find(&picker, u"Btnok"_s));
        };
    }
    // In the counted-quantity dialog, the count typed and OK pressed.
    static ModalScript::Step counted(const QString& qty) {
        return [qty](QDialog& d) {
            auto* box = Find<NumberBox>(&d, u"Edtpdsl"_s);
            // Emptied first so that the typed digits do not join a count already in the box, as
            // when a line is corrected.
            box->clear();
            Type(box, qty);
            Click(Find(&d, u"Btnok"_s));
        };
    }

    // Members are destroyed in reverse order: the window goes first, while the scripts and the
    // database it may still use exist.
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmkcpd> window;
};

TEST_F(StocktakingWindowTest, OpensFromTheRegistryOnTheNextNumber) {
    RegisterStockWindows();
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmkcpd"_s, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), u"Tfrmkcpd"_s);
    made.reset();
    UnregisterWindow(u"Tfrmkcpd"_s);

    open();
    EXPECT_EQ(window->windowTitle(), u"库存盘点"_s);
    EXPECT_EQ(billNo(), u"PD"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"0001"_s);
    EXPECT_EQ(find<QPushButton>(u"BtnSure"_s)->text(), u"执行盘点(&S)"_s);
    EXPECT_EQ(window->findChild<QWidget*>(u"Cmbfkfs"_s), nullptr);
}

// The operator's road: P1 counted 3 (book 5, cost 12.3456) and G1 as booked,
// the serial warning answered, the count applied.
TEST_F(StocktakingWindowTest, ACountPickedAndApplied) {
    open();
    header();
    // Each pick returns when its count dialog has closed, so the picker's OK is pressed after both
    // counts have been entered.
    modals
        .then([](QDialog& picker) {
            EXPECT_EQ(DM->FDQuery8->rowCount(), 3); // 主仓 only, the empty holding too
            pick(picker, u"P1"_s);
            pick(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([](QDialog& d) {
            // The cost 12.3456 is rounded to 12.35 before it is multiplied. Two pieces short
            // therefore make -24.70, where the unrounded cost would give -24.69.
            EXPECT_EQ(Find<QLabel>(&d, u"Lblcbj"_s)->text(), u"12.35"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblkcsl"_s)->text(), u"5"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblghs"_s)->text(), u"S1"_s);
            Type(Find(&d, u"Edtpdsl"_s), u"3"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblyksl"_s)->text(), u"-2"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblykje"_s)->text(), u"-24.70"_s);
            // The labels are for the eye: OK works from the values.
            Find<QLabel>(&d, u"Lblykje"_s)->setText(u"0.00"_s);
            Click(Find(&d, u"Btnok"_s));
        })
        .then(counted(u"3"_s));
    click(u"BtnAddSP"_s);
    ASSERT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().row(0).money(u"cbj").toString(), u"12.35"_s);
    EXPECT_EQ(lines().row(0).integer(u"kcsl"), 5);
    EXPECT_EQ(lines().row(0).integer(u"yksl"), -2);
    EXPECT_EQ(lines().row(0).money(u"ykje").toString2(), u"-24.70"_s);
    // G1 was counted 3 against a book quantity of 3; the line stays in the bill with no
    // difference.
    EXPECT_EQ(lines().row(1).integer(u"yksl"), 0);
    // The lines were worked out from this warehouse's book quantities, so it must not change while
    // they exist.
    EXPECT_FALSE(find(u"Cmbpdck"_s)->isEnabled());

    const QString no = billNo();
    // One Yes for the serial warning and one for the confirmation. The third message just reports
    // success.
    messages.answer(Msg::Answer::Yes).answer(Msg::Answer::Yes);
    click(u"BtnSure"_s);
    ASSERT_EQ(messages.shown().size(), 3);
    EXPECT_TRUE(messages.shown()[0].text.contains(u"手机甲（P1）"_s));
    EXPECT_EQ(messages.shown()[0].icon, Msg::Icon::Warning);
    EXPECT_EQ(messages.shown()[1].text, u"库存盘点单：%1，保存后将不能再修改，是否确认？"_s.arg(no));
    EXPECT_EQ(messages.shown()[2].text, u"保存成功！如要查询请通过库存盘点单管理查询。"_s);
    // Two missing pieces take the shop's total from 8 to 6 and the holding in 主仓 from 5 to 3,
    // while G1 stays at 3.
    EXPECT_EQ(total(u"P1"_s), 6);
    EXPECT_EQ(held(u"P1"_s), 3);
    EXPECT_EQ(total(u"G1"_s), 3);
    EXPECT_EQ(count(u"select count(*) from pdd where pddh=? and pdck='主仓' and pdr='张三'"_s, {no}), 1);
    // After applying, the window starts a new bill: no lines, the warehouse free to choose and
    // another number.
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(find(u"Cmbpdck"_s)->isEnabled());
    EXPECT_NE(billNo(), no);
}

// A count so large that its gain, valued at the cost, is past any amount the
// program keeps: typing it works the quantity out, and OK refuses it.
TEST_F(StocktakingWindowTest, ACountTooLargeToValueShowsNoAmountAndIsRefused) {
    open();
    header();
    // Set inside the step so the test can tell that the count was really typed. A dialog that
    // never opened would otherwise leave several of the later checks passing.
    bool typed = false;
    modals
        .then([](QDialog& picker) {
            pick(picker, u"P1"_s);
            Click(Find(&picker, u"Btnclose"_s));
        })
        .then([this, &typed](QDialog& d) {
            Type(Find(&d, u"Edtpdsl"_s), u"99999999999999"_s);
            typed = true;
            // 99999999999999 - 5 = 99999999999994 still fits the quantity. Multiplied by 12.35 it
            // passes the limit for amounts, so the amount label is left empty.
            EXPECT_EQ(Find<QLabel>(&d, u"Lblyksl"_s)->text(), u"99999999999994"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblykje"_s)->text(), QString());
            Click(Find(&d, u"Btnok"_s));
            EXPECT_TRUE(d.isVisible());
            ASSERT_EQ(messages.shown().size(), 1);
            EXPECT_TRUE(messages.shown()[0].text.startsWith(u"盈亏金额太大"_s))
                << messages.shown()[0].text.toStdString();
            // The refused dialog is still open and has to be closed here before the picker can go
            // on.
            Click(Find(&d, u"Btnclose"_s));
        });
    click(u"BtnAddSP"_s);
    EXPECT_TRUE(typed);
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(count(u"select count(*) from pddinfo"_s), 0);
    EXPECT_TRUE(lines().isEmpty());
}

// A count too large to convert is said to be so, naming the box, when the
// box is left and again at OK; nothing is written.
TEST_F(StocktakingWindowTest, ACountPastTheRangeIsRefusedNamingTheBox) {
    open();
    header();
    const QString refusal = u"“盘点数量”超出计算范围！请输入不超过 9223372036854775807 的整数。"_s;
    modals.then(pickOne(u"P1"_s)).then([&](QDialog& d) {
        auto* box = Find<NumberBox>(&d, u"Edtpdsl"_s);
        Type(box, u"99999999999999999999"_s);
        // The focus does not really move in the test, so the event is sent by hand to act as
        // leaving the box. sendEvent delivers it at once, which puts the first refusal before the
        // one from OK.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
        Click(Find(&d, u"Btnok"_s));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(messages.texts(), (QStringList{refusal, refusal}));
    });
    click(u"BtnAddSP"_s);
    EXPECT_EQ(count(u"select count(*) from pddinfo"_s), 0);
}

TEST_F(StocktakingWindowTest, NoToTheSerialWarningAppliesNothing) {
    open();
    header();
    // A count of 6 against 5 in the books is a gain of one, so the serial warning is checked for a
    // surplus as well as for a shortage.
    modals.then(pickOne(u"P1"_s)).then(counted(u"6"_s));
    click(u"BtnAddSP"_s);
    messages.answer(Msg::Answer::No);
    click(u"BtnSure"_s);
    // Just the warning was shown: No stops before the confirmation is asked. Stock stays as it was
    // and the line remains for correction.
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(total(u"P1"_s), 8);
    EXPECT_EQ(count(u"select count(*) from pdd"_s), 0);
    EXPECT_EQ(lines().rowCount(), 1);
}

TEST_F(StocktakingWindowTest, AHoldingIsPickedOnceAndItsCountCorrectedInTheBill) {
    open();
    header();
    modals.then(pickOne(u"G1"_s)).then(counted(u"4"_s));
    click(u"BtnAddSP"_s);
    // Both picks open the count dialog. The 1 goes to G1 from S1, which is already in the bill and
    // is refused at OK; the 2 goes to G1 from S2 and becomes the new line. Holdings are told apart
    // by supplier, not by code alone.
    modals
        .then([](QDialog& picker) {
            EXPECT_EQ(DM->FDQuery2->rowCount(), 1); // the line of the first opening
            pick(picker, u"G1"_s);
            pick(picker, u"G1"_s, u"S2"_s);
        })
        .then(counted(u"1"_s))
        .then(counted(u"2"_s));
    click(u"BtnAddSP"_s);
    EXPECT_EQ(messages.texts(),
              (QStringList{u"商品编号：G1，名称：耳机 \r\n\r\n已经选中了，请直接修改其盘点数量！"_s,
                           u"表格内所选要盘点的商品是否保存？"_s}));
    ASSERT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().row(1).text(u"ghs"), u"S2"_s);
    EXPECT_EQ(lines().row(1).integer(u"yksl"), 2); // an empty holding counted: a gain

    // The edit button works on the current line, G1 from S1. Its count changes from 4 to 2 against
    // a book quantity of 3, so a gain of 1 becomes a loss of 1, worth -6.00 at a cost of 6.00.
    lines().setCurrent(0);
    modals.then(counted(u"2"_s));
    click(u"BtnEdtSP"_s);
    EXPECT_EQ(lines().row(0).integer(u"pdsl"), 2);
    EXPECT_EQ(lines().row(0).integer(u"yksl"), -1);
    EXPECT_EQ(lines().row(0).money(u"ykje").toString2(), u"-6.00"_s);
}

// A blank name counts as no warehouse, and a warehouse without holdings gets a message of its own.
// In both cases the picker must not open.
TEST_F(StocktakingWindowTest, AddNeedsAWarehouseWithHoldings) {
    open();
    const struct {
        const char* what;
        QString warehouse, message;
    } cases[] = {
        {"no warehouse", u" "_s, u"请选择要进行盘点的仓库！"_s},
        {"nothing held there", u"空仓"_s, u"没有找到该仓库的商品！请重新选择仓库。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        header(c.warehouse);
        messages.clear();
        click(u"BtnAddSP"_s);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
    }
    EXPECT_TRUE(modals.opened().isEmpty());
}

// Drafts left at an earlier opening keep the warehouse they were counted in.
TEST_F(StocktakingWindowTest, DraftsLeftEarlierReappearInTheirWarehouseLocked) {
    open();
    header(u"分仓"_s);
    modals.then(pickOne(u"P1"_s)).then(counted(u"2"_s));
    click(u"BtnAddSP"_s);
    window->hide(); // left without the close question, as a crash would leave it
    window.reset();

    open();
    EXPECT_EQ(lines().rowCount(), 1);
    EXPECT_EQ(find<QComboBox>(u"Cmbpdck"_s)->currentText(), u"分仓"_s);
    EXPECT_FALSE(find(u"Cmbpdck"_s)->isEnabled());
    // The person counting is entered again, while the warehouse has come back from the drafts.
    find<QComboBox>(u"Cmbpdr"_s)->setEditText(u"张三"_s);
    messages.answer(Msg::Answer::Yes);
    click(u"BtnSure"_s);
    // The count of 2 lands in 分仓. The same goods in 主仓 keep their 5, which shows that the restored
    // warehouse was used for applying.
    EXPECT_EQ(held(u"P1"_s, u"S1"_s, u"分仓"_s), 2);
    EXPECT_EQ(held(u"P1"_s), 5);
}

// A count left under tomorrow's number (the program killed mid-entry) and
// today's count of the same holding meet when the date moves to tomorrow:
// the bill shows both, and applying it is refused instead of counting the
// holding twice.
TEST_F(StocktakingWindowTest, AHoldingCountedTwiceAfterADateChangeIsNotApplied) {
    // The date is part of the bill number, so a count entered under tomorrow's date is filed under
    // another number than today's.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    open();
    header();
    find<QDateEdit>(u"DTpdrq"_s)->setDate(tomorrow);
    modals.then(pickOne(u"G1"_s)).then(counted(u"16"_s));
    click(u"BtnAddSP"_s);
    window->hide();
    window.reset();

    open();
    // Today's number has no drafts; the count of 16 is still waiting under tomorrow's.
    EXPECT_TRUE(lines().isEmpty());
    header();
    modals.then(pickOne(u"G1"_s)).then(counted(u"13"_s));
    click(u"BtnAddSP"_s);
    // Moving the date takes today's line along to tomorrow's number, where it meets the earlier
    // one. Against a book quantity of 3 they claim gains of 13 and 10 for the same holding.
    find<QDateEdit>(u"DTpdrq"_s)->setDate(tomorrow);
    ASSERT_EQ(lines().rowCount(), 2);
    messages.answer(Msg::Answer::Yes);
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.last().text,
              u"盘点明细商品“耳机”（编号：G1，供货商：S1）被盘点了两次，请删除其中一条后再执行盘点！"_s);
    EXPECT_EQ(held(u"G1"_s), 3);
    EXPECT_EQ(total(u"G1"_s), 3);
    EXPECT_EQ(count(u"select count(*) from pdd"_s), 0);
    // Both lines are kept, so that the operator can choose which count to delete.
    EXPECT_EQ(lines().rowCount(), 2);
}

TEST_F(StocktakingWindowTest, ClosingWithLinesAndNoDeletesTheDrafts) {
    open();
    header();
    modals.then(pickOne(u"G1"_s)).then(counted(u"3"_s));
    click(u"BtnAddSP"_s);
    // Worked out while the window still shows its number. Drafts are told apart by number and
    // computer name together, and the row inserted next has a different key to show that closing
    // leaves it alone.
    const QString key = billNo() + LocalComputerName();
    db().exec(u"insert into pddinfo (pddh, pddh_bak, spbh) values ('PD1', 'PD1other', 'G1')"_s);
    messages.answer(Msg::Answer::No);
    window->close();
    EXPECT_EQ(messages.texts(), QStringList{u"当前库存盘点单据还未保存，是否要保存？"_s});
    EXPECT_EQ(count(u"select count(*) from pddinfo where pddh_bak=?"_s, {key}), 0);
    EXPECT_EQ(count(u"select count(*) from pddinfo"_s), 1);
}

TEST_F(StocktakingWindowTest, EmptyingThePickerAndCancellingUnlocksTheWarehouse) {
    open();
    header();
    modals.then(pickOne(u"G1"_s)).then(counted(u"3"_s));
    click(u"BtnAddSP"_s);
    ASSERT_FALSE(find(u"Cmbpdck"_s)->isEnabled());
    // Deleting inside the picker takes effect at once: closing it by cancel does not bring the
    // lines back. With the bill empty, the warehouse can be chosen again.
    modals.then([](QDialog& picker) {
        Find<QAction>(&picker, u"SubMenu_DeleteAll"_s)->trigger();
        Click(Find(&picker, u"Btnclose"_s));
    });
    messages.answer(Msg::Answer::Yes);
    click(u"BtnAddSP"_s);
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(find(u"Cmbpdck"_s)->isEnabled());
}

TEST_F(StocktakingWindowTest, PrintsTheBillBeingCounted) {
    program.copyReports();
    open();
    header();
    find<QLineEdit>(u"Edtbz"_s)->setText(u"月末"_s);
    modals.then(pickOne(u"P1"_s)).then(counted(u"3"_s));
    click(u"BtnAddSP"_s);
    const QString no = billNo();
    // The bill has not been applied, so the report has to take its header from the boxes of the
    // window. The number is captured by value for use inside the step.
    modals.then([no](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        EXPECT_EQ(r.memoText(u"Meo_pddh"), no);
        EXPECT_EQ(r.memoText(u"Meo_pdck"), u"主仓"_s);
        EXPECT_EQ(r.memoText(u"Meo_pdr"), u"张三"_s);
        EXPECT_EQ(r.memoText(u"Meo_Bz"), u"月末"_s);
        EXPECT_EQ(r.memoText(u"Meo_pdrq"), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        EXPECT_EQ(r.memoText(u"Meo_czy"), CurrentOperator);
    });
    click(u"BtnPrintSP"_s);
    // The picker and the count dialog were opened earlier in this test, so just the last dialog is
    // compared.
    EXPECT_EQ(modals.opened().last(), u"ReportPreview"_s);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
}

} // namespace
