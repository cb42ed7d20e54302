/*
 * Checks the stock value window, which lists each holding with its quantity times the item's cost,
 * filters that list, changes a cost price and shows the serials behind a holding. The fixture
 * fills a temporary database and then opens the window, and tests read the listed values back from
 * DM's FDQuery1. Dialogs are handled by callbacks queued before the click that opens them.
 */
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "stock/frmkctj.h"
#include "support/support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// P1 at cost 12.3456 held in 主仓 (no origin given) and 分仓, two of its
// handsets in 主仓 from two suppliers.
class StockValueWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The values follow from the quantities: 5 × 12.3456 = 61.73 and 3 × 12.3456 = 37.04 after
        // rounding. The null cd is there on purpose, as a filter on an empty box must not drop
        // that row.
        program.db().execScript(uR"(
            insert into ckxx (ckmc, pyjm) values ('主仓', 'ZC'), ('分仓', 'FC');
            insert into kcxx (spbh, spmc, kcsl, cbj) values ('P1', '手机甲', 8, 12.3456);
            insert into sprkinfo (spbh, spmc, peijian, ys, dw, cd, ck, ghs, rksl) values
                ('P1', '手机甲', '充电器', '黑', '台', null, '主仓', 'S1', 5),
                ('P1', '手机甲', '充电器', '黑', '台', '国产', '分仓', 'S2', 3);
            insert into spch (spbh, ch_id, ck, ghs) values ('P1', '35001', '主仓', 'S1'),
                ('P1', '35002', '主仓', 'S2'), ('P1', '35003', '分仓', 'S2');
        )"_s);
        // The window is made after the rows are inserted because it already lists the holdings on
        // opening.
        window = std::make_unique<Tfrmkctj>();
        window->show();
        Settle();
    }

    // Warehouse and stock cost of each row listed.
    QStringList listed() {
        // Sorting goes by character code, which puts 主仓 before 分仓. Expected lists have to be
        // written in that order.
        QStringList out;
        DataSet& rows = *DM->FDQuery1;
        for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
            out << rows.row(i).text(u"ck") + u'=' + rows.row(i).money(u"kccb").toString2();
        out.sort(); // the list has no order of its own
        return out;
    }

    // Declared first so that it is destroyed last, after the window that uses its database.
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmkctj> window;
};

TEST_F(StockValueWindowTest, ComputingWithEmptyBoxesListsWhatOpeningListed) {
    EXPECT_EQ(window->windowTitle(), u"商品库存统计"_s);
    const QStringList all{u"主仓=61.73"_s, u"分仓=37.04"_s};
    EXPECT_EQ(listed(), all);
    Click(Find(window.get(), u"Btntongji"_s));
    EXPECT_EQ(listed(), all);

    // A part of the text is enough: 国 finds 国产. The row whose cd is null does not match.
    Find<QLineEdit>(window.get(), u"Edtcd"_s)->setText(u"国"_s);
    Click(Find(window.get(), u"Btntongji"_s));
    EXPECT_EQ(listed(), QStringList{u"分仓=37.04"_s});

    // Refresh both clears the box and lists everything again.
    Click(Find(window.get(), u"BtnRefresh"_s));
    EXPECT_EQ(Find<QLineEdit>(window.get(), u"Edtcd"_s)->text(), QString());
    EXPECT_EQ(listed(), all);
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(StockValueWindowTest, ANewCostPriceIsCheckedAtOkAndValuesEveryHolding) {
    // A refused entry leaves the dialog open, so one callback can press OK three times: with
    // nothing, with 1.2.3 and with 12.5. Between them the list is checked to be unchanged.
    modals.then([this](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lblcbj"_s)->text(), u"12.35"_s);
        auto* box = Find<QLineEdit>(&d, u"EdtCbj"_s);
        Click(Find(&d, u"BtnSure"_s));
        EXPECT_EQ(messages.last().text, u"请填写新成本价！"_s);
        box->setText(u"1.2.3"_s);
        Click(Find(&d, u"BtnSure"_s));
        EXPECT_EQ(messages.last().text, u"输入的不是货币型数据！请检查。"_s);
        EXPECT_EQ(listed(), (QStringList{u"主仓=61.73"_s, u"分仓=37.04"_s}));
        box->setText(u"12.5"_s);
        Click(Find(&d, u"BtnSure"_s));
    });
    Click(Find(window.get(), u"BtnEditCbj"_s));
    EXPECT_TRUE(modals.done());
    // Skips the two refusals already checked inside the dialog.
    EXPECT_EQ(messages.texts().mid(2),
              (QStringList{u"确实要该商品将成本价由原来的【12.35】元调整为现在的【12.5】吗？"_s,
                           u"成本价调整成功！"_s}));
    // The cost belongs to the item, so both warehouses are revalued: 5 × 12.5 = 62.50 and 3 × 12.5
    // = 37.50.
    EXPECT_EQ(listed(), (QStringList{u"主仓=62.50"_s, u"分仓=37.50"_s}));
}

TEST_F(StockValueWindowTest, SerialsOfTheHoldingsItemInItsWarehouseWhateverTheSupplier) {
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lblspbh"_s)->text(), u"P1"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lbl_ch"_s)->text(), u"【主仓】里的串号信息："_s);
        // The holding is from S1, yet 35002 from S2 is listed as well. 35003 is left out because
        // it lies in 分仓.
        EXPECT_EQ(Find<QPlainTextEdit>(&d, u"MeoCh"_s)->toPlainText(), u"35001\n35002"_s);
    });
    // The row is found by its warehouse, since the list has no fixed order to rely on.
    DataSet& rows = *DM->FDQuery1;
    for (int i = 0; i < rows.rowCount(); ++i)
        if (rows.row(i).text(u"ck") == u"主仓"_s)
            rows.setCurrent(i);
    Find<QAction>(window.get(), u"C1"_s)->trigger();
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmkcdb_chinfo"_s});

    // An empty grid still opens the dialog, with nothing in it.
    Find<QLineEdit>(window.get(), u"Edtspbh"_s)->setText(u"none"_s);
    Click(Find(window.get(), u"Btntongji"_s));
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lbl_ch"_s)->text(), u"【】里的串号信息："_s);
        EXPECT_EQ(Find<QPlainTextEdit>(&d, u"MeoCh"_s)->toPlainText(), QString());
    });
    Find<QAction>(window.get(), u"C1"_s)->trigger();
    Click(Find(window.get(), u"BtnEditCbj"_s));
    // With no row to change, the cost button answers with this message and opens no dialog.
    EXPECT_EQ(messages.texts(), QStringList{u"表格内没有要修改成本价的数据！"_s});
}

} // namespace
