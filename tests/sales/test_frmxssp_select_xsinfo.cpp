/*
 * Seeds sales and a return straight into spzhd, then reads the history dialog's rows and footer
 * while it is open and compares them after the click returns.
 */
#include "kit/grid/datagrid.h"
#include "salewindow.h"

using namespace Qt::StringLiterals;
using namespace sale_steps;

namespace {

// The goods item's sales and sales returns from the entry dialog, net in
// the footer, narrowed to a customer.
TEST_F(SaleWindowTest, SalesHistoryOfTheGoodsBeingSold) {
    // The return carries a negative quantity, so the net is 2 + 1 - 1 = 2; P1 gets no row.
    db().execScript(uR"(
        insert into spzhd (bj, djh, kdrq, spbh, dj, sl, zje, kh) values
            ('xs', 'XS1', '2018-10-09', 'G1', 20, 2, 40, '王五'),
            ('xs', 'XS2', '2018-10-10', 'G1', 20, 1, 20, '李四'),
            ('ts', 'TS1', '2018-10-11', 'G1', 20, -1, -20, '王五');
    )"_s);
    open();
    header();
    int all = 0, narrowed = 0;
    QString net, caption;
    // Steps run in order across both clicks: the first uses two, since P1 opens no history, the
    // second the other three.
    modals.then([](QDialog& picker) { pick(picker, u"P1"_s); })
        .then([](QDialog& d) { Click(Find(&d, u"BitBtn1"_s)); })
        .then([](QDialog& picker) { pick(picker, u"G1"_s); })
        .then([](QDialog& d) { Click(Find(&d, u"BitBtn1"_s)); })
        .then([&](QDialog& h) {
            caption = h.windowTitle();
            all = DM->FDQuery7->rowCount();
            net = Find<DataGrid>(&h, u"DBGridEh1"_s)->footerText(6);
            // Part of a name is enough: 王 keeps 王五's sale and return and drops 李四's sale.
            Find<QComboBox>(&h, u"Cmbkhmc"_s)->setEditText(u"王"_s);
            narrowed = DM->FDQuery7->rowCount();
        });
    click(u"BtnAddSP"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"没有该商品的销售记录！"_s}); // P1 was never sold
    click(u"BtnAddSP"_s);
    EXPECT_EQ(caption, u"商品“耳机”的销售历史记录"_s);
    EXPECT_EQ(all, 3);
    EXPECT_EQ(net, u"2"_s);
    EXPECT_EQ(narrowed, 2);
}

} // namespace
