// Every goods picker by keyboard: Enter (the main or the keypad one) or Space
// on a row of the goods grid opens the picker's line dialog on it, as a
// double click does, instead of the window's default button (a search).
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
#include <QKeyEvent>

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

} // namespace

// G1 received from 甲 into 总仓 today and one of them sold to 王五: every
// picker lists it, as goods, holding, sold line or the party's goods.
TEST(PickerKeysTest, EnterOrSpaceOnAGoodsRowPicksItInEveryPicker) {
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    shop::ShopDriver shop{program.db()};
    shop.seedShop();
    const QDate today = QDate::currentDate();
    shop.receive(u"甲"_s, {{u"G1"_s, "20", 5}}, {}, today);
    shop.sell({{u"G1"_s, "30", 1}}, {}, today, shop::Customer);

    CgrkPickBillNo = u"RK0001"_s;
    CgthPickBillNo = u"TH0001"_s;
    CgthPickSupplier = u"甲"_s;
    CgthPickWarehouse = shop::Store;
    XsckPickBillNo = u"XS0001"_s;
    XsckPickWarehouse = shop::Store;
    XsthPickCustomer = shop::Customer;
    DbSourceWarehouse = shop::Store;
    PdWarehouse = shop::Store;
    const PickerCase cases[] = {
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
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Space, Qt::NoModifier}};

    for (const PickerCase& c : cases) {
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

// On a picked line Enter opens the edit dialog, as a double click does.
TEST(PickerKeysTest, EnterOnAPickedLineEditsIt) {
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    shop::ShopDriver shop{program.db()};
    shop.seedShop();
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
