// Every goods picker by keyboard: Enter (the main or the keypad one) or Space
// on a row of the goods grid opens the picker's line dialog on it, as a
// double click does, instead of the window's default button (a search); the
// grid is reached by its Alt key and by Enter in a search box.
#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/grid/gridmodel.h"
#include "kit/os/os.h"
#include "purchase/frmrksp_select.h"
#include "purchase/frmthsp_select.h"
#include "purchase/returnlinedialog.h"
#include "rebate/frmghsfl.h"
#include "rebate/frmghsjb.h"
#include "rebate/frmkhfl.h"
#include "rebate/frmkhjb.h"
#include "sales/frmxssp_select.h"
#include "sales/frmxsth_select.h"
#include "sales/frmxsth_select_add.h"
#include "sales/salelinedialog.h"
#include "stock/frmdbsp_select.h"
#include "stock/frmkcpd_pd.h"
#include "stock/frmkcpd_select.h"
#include "stock/transferlinedialog.h"
#include "support/logic/shopdriver.h"
#include "support/support.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct PickerCase {
    const char* what;
    std::function<PickerFrame*()> make;
    QString lineDialog; // the class the pick opens
};

PpLineContext context(const QString& billNo, const QString& party, const PpSide& side) {
    return {billNo, billNo + LocalComputerName(), party, &side};
}

// G1 received from 甲 into 总仓 today and one of them sold to 王五: every
// picker lists it, as goods, holding, sold line or the party's goods.
class PickerKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        shop.seedShop();
        const QDate today = QDate::currentDate();
        shop.receive(u"甲"_s, {{u"G1"_s, "20", 5}}, {}, today);
        shop.sell({{u"G1"_s, "30", 1}}, {}, today, shop::Customer);
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    shop::ShopDriver shop{program.db()};
};

// Every picker, each with the bill it picks for.
QList<PickerCase> everyPicker() {
    CgrkPickBillNo = u"RK0001"_s;
    CgthPickBillNo = u"TH0001"_s;
    CgthPickSupplier = u"甲"_s;
    CgthPickWarehouse = shop::Store;
    XsckPickBillNo = u"XS0001"_s;
    XsckPickWarehouse = shop::Store;
    XsthPickCustomer = shop::Customer;
    DbSourceWarehouse = shop::Store;
    PdWarehouse = shop::Store;
    return {
        {"receipt", [] { return new Tfrmrksp_select; }, u"Tfrmrksp_select_add"_s},
        {"purchase return", [] { return new Tfrmthsp_select; }, u"Tfrmthsp_select_add"_s},
        {"sale", [] { return new Tfrmxssp_select; }, u"Tfrmxssp_select_add"_s},
        {"sales return", [] { return new Tfrmxsth_select; }, u"Tfrmxsth_select_add"_s},
        {"transfer", [] { return new Tfrmdbsp_select; }, u"Tfrmdbsp_select_add"_s},
        {"stocktaking", [] { return new Tfrmkcpd_select; }, u"Tfrmkcpd_pd"_s},
        {"supplier price protection",
         [] { return new Tfrmghsjb_select(context(u"JB0001"_s, u"甲"_s, SupplierSide)); },
         u"Tfrmghsjb_select_add"_s},
        {"supplier rebate", [] { return new Tfrmghsfl_select(context(u"FL0001"_s, u"甲"_s, SupplierSide)); },
         u"Tfrmghsfl_select_add"_s},
        {"customer price protection",
         [] { return new Tfrmkhjb_select(context(u"KJ0001"_s, shop::Customer, CustomerSide)); },
         u"Tfrmkhjb_select_add"_s},
        {"customer rebate",
         [] { return new Tfrmkhfl_select(context(u"KF0001"_s, shop::Customer, CustomerSide)); },
         u"Tfrmkhfl_select_add"_s},
    };
}

QString focused(QWidget* window) {
    QWidget* f = window->focusWidget();
    while (f && f->objectName().isEmpty() && f->parentWidget())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

} // namespace

TEST_F(PickerKeysTest, EnterOrSpaceOnAGoodsRowPicksItInEveryPicker) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Space, Qt::NoModifier}};

    for (const PickerCase& c : everyPicker()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PickerFrame> picker(c.make());
        picker->show();
        Settle();
        auto* goods = Find<DataGrid>(picker.get(), u"DBGridEh1"_s);
        ASSERT_GT(goods->gridModel()->rowCount(), 0);
        goods->setFocus();
        const qsizetype before = modals.opened().size();
        for (const auto& k : keys) {
            QKeyEvent press(QEvent::KeyPress, k.key, k.mods);
            QApplication::sendEvent(goods, &press);
            Settle();
        }
        EXPECT_EQ(modals.opened().mid(before), QStringList(std::size(keys), c.lineDialog));
        EXPECT_EQ(messages.texts(), QStringList());
        picker->reject();
        Settle();
    }
}

// The goods grid, behind every search box and button in the Tab order, is
// reached by Alt+G from wherever the focus is. Enter in a search box lists
// what it finds and goes on to the grid, where the next Enter picks; a
// search that finds nothing keeps the focus in its box.
TEST_F(PickerKeysTest, TheGoodsGridIsReachedByItsAltKeyAndByEnterInASearchBox) {
    for (const PickerCase& c : everyPicker()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PickerFrame> picker(c.make());
        ShowActive(picker.get());
        const QString opened = focused(picker.get());
        EXPECT_NE(opened, u"DBGridEh1"_s);
        QTest::keyClick(picker->windowHandle(), Qt::Key_G, Qt::AltModifier);
        Settle();
        EXPECT_EQ(focused(picker.get()), u"DBGridEh1"_s);

        auto* goods = Find<DataGrid>(picker.get(), u"DBGridEh1"_s);
        auto* code = Find<QLineEdit>(picker.get(), u"Edtspbh"_s);
        const struct {
            QString typed;
            bool found;
        } searches[] = {{u"NOSUCH"_s, false}, {u"G1"_s, true}};
        for (const auto& typed : searches) {
            SCOPED_TRACE(typed.typed.toStdString());
            code->setFocus();
            code->setText(typed.typed);
            QTest::keyClick(code, Qt::Key_Return);
            Settle();
            EXPECT_EQ(goods->gridModel()->rowCount() > 0, typed.found);
            EXPECT_EQ(focused(picker.get()), typed.found ? u"DBGridEh1"_s : u"Edtspbh"_s);
        }
        const qsizetype before = modals.opened().size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(modals.opened().mid(before), QStringList{c.lineDialog});
        EXPECT_EQ(messages.texts(), QStringList());
        picker->reject();
        Settle();
    }
}

// A category typed by its initials becomes its name before the search, as
// leaving the box makes it, and the list shows that category's goods.
TEST_F(PickerKeysTest, EnterInTheCategoryBoxLooksItUpFirst) {
    program.db().execScript(uR"(
        insert into splb (pid, lb_name, pyjm, haschild) values (0, '手机类', 'SJL', 0);
        update kcxx set lbmc='手机类' where spbh in ('P1', 'P2');
    )"_s);
    CgrkPickBillNo = u"RK0001"_s;
    Tfrmrksp_select picker;
    ShowActive(&picker);
    auto* category = Find<QComboBox>(&picker, u"Cmbsplb"_s);
    category->setFocus();
    category->setEditText(u"sjl"_s);
    QTest::keyClick(category, Qt::Key_Return);
    Settle();
    EXPECT_EQ(category->currentText(), u"手机类"_s);
    QStringList listed;
    for (const Row& r : DM->FDQuery8->rows())
        listed << r.text(u"spbh");
    EXPECT_EQ(listed, (QStringList{u"P1"_s, u"P2"_s}));
    EXPECT_EQ(focused(&picker), u"DBGridEh1"_s);
    EXPECT_EQ(messages.texts(), QStringList());
    picker.reject();
}

// On a picked line Enter opens the edit dialog, as a double click does.
TEST_F(PickerKeysTest, EnterOnAPickedLineEditsIt) {
    CgrkPickBillNo = u"RK0001"_s;
    Tfrmrksp_select picker;
    picker.show();
    Settle();
    program.db().exec(u"insert into templssp (spbh, spmc, sl, computer) values ('G1', '耳机', 1, ?)"_s,
                      {LocalComputerName()});
    DM->FDQy_Temp->refresh();
    auto* lines = Find<DataGrid>(&picker, u"DBGridEh2"_s);
    ASSERT_EQ(lines->gridModel()->rowCount(), 1);
    lines->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(lines, &press);
    Settle();
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmrksp_select_edit"_s});
    messages.answer(Msg::Answer::No);
    picker.reject();
}
