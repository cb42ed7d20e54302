#include "salewindow.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>

using namespace Qt::StringLiterals;
using namespace sale_steps;

namespace {

// Each holding offers its own supplier's serials; what is free counts what
// is staged and drafted of the goods item already.
TEST_F(SaleWindowTest, PickerOffersEachHoldingsOwnSerials) {
    open();
    header();
    QStringList fromJia, fromYi;
    QString freeJia, freeYi;
    modals
        .then([](QDialog& picker) {
            EXPECT_EQ(DM->FDQuery8->rowCount(), 5); // 总仓's holdings, the empty X1 too
            pick(picker, u"P1"_s, u"甲"_s);
            pick(picker, u"P1"_s, u"乙"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([&](QDialog& d) {
            fromJia = listed(d);
            freeJia = Find<QLabel>(&d, u"Lbldqkc"_s)->text();
            enter(u"999"_s, {u"A"_s, u"C"_s})(d);
        })
        .then([&](QDialog& d) {
            fromYi = listed(d);
            freeYi = Find<QLabel>(&d, u"Lbldqkc"_s)->text();
            EXPECT_EQ(Find<QLabel>(&d, u"Lblghs"_s)->text(), u"乙"_s);
            Click(Find(&d, u"Btnclose"_s));
        });
    click(u"BtnAddSP"_s);
    EXPECT_EQ(fromJia, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(fromYi, QStringList{u"D"_s});
    EXPECT_EQ(freeJia, u"3"_s);
    EXPECT_EQ(freeYi, u"-1"_s); // 1 held by 乙 less the 2 staged from 甲
    ASSERT_EQ(lines().rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines().row(i).integer(u"sl"), 1);
        EXPECT_EQ(lines().row(i).money(u"zje"), Currency(999));
        EXPECT_EQ(lines().row(i).text(u"ghs"), u"甲"_s);
        EXPECT_EQ(lines().row(i).text(u"xsid"), billNo());
    }
    EXPECT_EQ(count(u"select count(*) from templssp"_s), 0);
}

// The holdings come in the order they were first stocked, on any plan the
// engine picks for the listing (a server's changes with its statistics and
// with rows rewritten by sales; here the quantity's index drives it).
TEST_F(SaleWindowTest, HoldingsAreListedInTheOrderTheyWereStocked) {
    // The file's planner told that another index is better, which shuffles a
    // list left to the plan; a server is left to its own.
    if (!db().onServer())
        db().execScript(uR"(
            analyze;
            delete from sqlite_stat1 where tbl='sprkinfo';
            insert into sqlite_stat1 (tbl, idx, stat) values
                ('sprkinfo', 'idx_sprkinfo_ck', '1000000 1000000'),
                ('sprkinfo', 'idx_sprkinfo_rksl', '1000000 1');
            analyze sqlite_master;
        )"_s);
    open();
    header();
    QStringList all, inStock;
    const auto holdings = [] {
        QStringList out;
        for (const Row& r : DM->FDQuery8->rows())
            out << r.text(u"spbh") + u'/' + r.text(u"ghs");
        return out;
    };
    modals.then([&](QDialog& picker) {
        all = holdings();
        Find<QCheckBox>(&picker, u"CheckBox1"_s)->setChecked(true);
        inStock = holdings();
        picker.reject();
    });
    click(u"BtnAddSP"_s);
    EXPECT_EQ(all, (QStringList{u"X1/甲"_s, u"P1/甲"_s, u"G1/甲"_s, u"P1/乙"_s, u"G1/乙"_s}));
    EXPECT_EQ(inStock, (QStringList{u"P1/甲"_s, u"G1/甲"_s, u"P1/乙"_s, u"G1/乙"_s}));
}

TEST_F(SaleWindowTest, SaleTypeProposesTheRetailOrTheWholesalePrice) {
    const struct {
        int saleType;
        QString code, price;
    } cases[] = {
        {0, u"P1"_s, u"999"_s},
        {1, u"P1"_s, u"950"_s},
        {0, u"G1"_s, u"20"_s},
        {1, u"G1"_s, u"15"_s},
    };
    open();
    header();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price.toStdString());
        find<QComboBox>(u"Cmbxslx"_s)->setCurrentIndex(c.saleType);
        QString proposed;
        modals.then([&](QDialog& picker) { pick(picker, c.code); }).then([&](QDialog& d) {
            proposed = Find<QLineEdit>(&d, u"Edtxsjg"_s)->text();
        });
        click(u"BtnAddSP"_s);
        EXPECT_EQ(proposed, c.price);
    }
}

TEST_F(SaleWindowTest, EntryRefusesWhatTheHoldingCannotGive) {
    open();
    header();
    const struct {
        const char* what;
        QString code, qty;
        QStringList ticked;
        QString message;
    } cases[] = {
        {"an empty holding", u"X1"_s, {}, {}, u"库存数量为0，暂时不能售出！"_s},
        {"more than held", u"G1"_s, u"11"_s, {}, u"销售数量不能大于库存数量！"_s},
        {"serials not ticked",
         u"P1"_s,
         u"1"_s,
         {},
         u"请选择要售出的手机串号！\r\n\r\n在表内用↑、↓键选中串号后按空格键打勾，"
         "或在“直接输入要售出的手机串号”栏内输入串号后按回车键。"_s},
        {"ticked and quantity differ",
         u"P1"_s,
         u"1"_s,
         {u"A"_s, u"B"_s},
         u"选取销售的手机串号数量与销售手机数量不相等！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        modals.then([&](QDialog& picker) { pick(picker, c.code); });
        if (!c.qty.isEmpty()) // the entry dialog opens
            modals.then([&](QDialog& d) {
                tick(d, c.ticked);
                Type(Find(&d, u"Edtxssl"_s), c.qty);
                Click(Find(&d, u"Btnok"_s));
                EXPECT_TRUE(d.isVisible());
            });
        click(u"BtnAddSP"_s);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
    }
    EXPECT_EQ(lines().rowCount(), 0);
}

// A price or an amount the file cannot keep exactly is refused at OK in
// words that name the goods, the figure and the box to change, and nothing
// is staged; a price below zero pasted into the box is refused by the box,
// as the till's price box does.
TEST_F(SaleWindowTest, EntryNamesAFigurePastTheRangeAndItsBox) {
    open();
    header();
    const QString past = u"太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999）！"_s;
    const struct {
        const char* what;
        QString price, qty, message;
    } cases[] = {
        {"the price", u"549755813888"_s, u"1"_s,
         u"商品“耳机”（编号：G1）的销售单价 549755813888 "_s + past + u"没有保存，请修改销售单价。"_s},
        {"the amount", u"300000000000"_s, u"2"_s,
         u"商品“耳机”（编号：G1）的金额 600000000000 "_s + past + u"没有保存，请修改销售单价或销售数量。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        bool open = false;
        modals.then([&](QDialog& picker) { pick(picker, u"G1"_s); }).then([&](QDialog& d) {
            Type(Find(&d, u"Edtxsjg"_s), c.price);
            Type(Find(&d, u"Edtxssl"_s), c.qty);
            Click(Find(&d, u"Btnok"_s));
            open = d.isVisible();
        });
        click(u"BtnAddSP"_s);
        EXPECT_TRUE(open);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
    }
    EXPECT_EQ(lines().rowCount(), 0);

    QString pasted;
    modals.then([&](QDialog& picker) { pick(picker, u"G1"_s); }).then([&](QDialog& d) {
        auto* price = Find<QLineEdit>(&d, u"Edtxsjg"_s);
        price->setText(u"20"_s);
        price->selectAll();
        QApplication::clipboard()->setText(u"-549755813887.9999"_s);
        price->paste();
        pasted = price->text();
        d.reject();
    });
    click(u"BtnAddSP"_s);
    EXPECT_EQ(pasted, u"20"_s);
}

// From the keyboard: Enter walks from the price and the quantity to the box
// for typing a serial (it once skipped it for the list), Tab goes on to the
// list, where the arrows choose a serial and Space ticks it.
TEST_F(SaleWindowTest, TheSerialsAreReachedAndTickedFromTheKeyboard) {
    open();
    header();
    const auto press = [](QWidget* w, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? u" "_s : QString());
        QApplication::sendEvent(w, &event);
    };
    QStringList walked, ticked;
    QString quantity;
    modals.then([&](QDialog& picker) { pick(picker, u"P1"_s); }).then([&](QDialog& d) {
        QApplication::setActiveWindow(&d);
        Settle();
        for (int step = 0; step < 2; ++step) {
            walked << d.focusWidget()->objectName();
            press(d.focusWidget(), Qt::Key_Return);
        }
        walked << d.focusWidget()->objectName();
        press(d.focusWidget(), Qt::Key_Tab);
        walked << d.focusWidget()->objectName();
        press(d.focusWidget(), Qt::Key_Down);
        press(d.focusWidget(), Qt::Key_Space);
        auto* list = Find<QListWidget>(&d, u"CheckList"_s);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                ticked << list->item(i)->text();
        quantity = Find<QLineEdit>(&d, u"Edtxssl"_s)->text();
    });
    click(u"BtnAddSP"_s);
    EXPECT_EQ(walked, (QStringList{u"Edtxsjg"_s, u"Edtxssl"_s, u"Edtch"_s, u"CheckList"_s}));
    EXPECT_EQ(ticked.size(), 1);
    EXPECT_EQ(quantity, u"1"_s);
}

// A staged line is weighed against its own supplier's holding, not the
// first holding of the goods item found in the warehouse (甲 holds 10 G1,
// 乙 holds 2).
TEST_F(SaleWindowTest, EditingAStagedLineWeighsItsOwnHolding) {
    const struct {
        QString supplier, shown;
        bool accepted;
    } cases[] = {
        {u"乙"_s, u"2"_s, false},
        {u"甲"_s, u"10"_s, true},
    };
    open();
    header();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.supplier.toStdString());
        QString shown;
        bool refused = false;
        modals
            .then([&](QDialog& picker) {
                pick(picker, u"G1"_s, c.supplier);
                DM->FDQy_Temp->setCurrent(0);
                Find<QAction>(&picker, u"SubMenu_Edit"_s)->trigger();
                Click(Find(&picker, u"Btnok"_s));
            })
            .then(enter(u"20"_s, {}, u"2"_s))
            .then([&](QDialog& d) {
                shown = Find<QLabel>(&d, u"Lbldqkc"_s)->text();
                Type(Find(&d, u"Edtxssl"_s), u"3"_s);
                Click(Find(&d, u"Btnok"_s));
                refused = d.isVisible();
            });
        messages.clear();
        click(u"BtnAddSP"_s);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(refused, !c.accepted);
        const auto line = db().first(u"select * from xsinfo where ghs=?"_s, {c.supplier});
        ASSERT_TRUE(line);
        EXPECT_EQ(line->integer(u"sl"), c.accepted ? 3 : 2);
        if (!c.accepted) {
            EXPECT_EQ(messages.texts(),
                      (QStringList{u"确实不输入串号吗？"_s, u"销售数量不能大于库存数量！"_s}));
        }
    }
}

// Leaving the price box below the cost price (800 after the receipts) only
// points it out: the line is still entered at that price.
TEST_F(SaleWindowTest, PriceBelowCostIsPointedOutAndAccepted) {
    const struct {
        QString price;
        bool warned;
    } cases[] = {{u"799.99"_s, true}, {u"800"_s, false}, {u"0"_s, true}};
    open();
    header();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price.toStdString());
        messages.clear();
        modals.then([](QDialog& picker) { pick(picker, u"P1"_s, u"乙"_s); }).then([&](QDialog& d) {
            auto* price = Find<QLineEdit>(&d, u"Edtxsjg"_s);
            QApplication::setActiveWindow(&d);
            price->setFocus();
            Settle();
            Type(price, c.price);
            price->clearFocus();
            Settle();
            tick(d, {u"D"_s});
            Click(Find(&d, u"Btnok"_s));
        });
        click(u"BtnAddSP"_s);
        EXPECT_EQ(messages.texts().contains(u"提醒：当前这个销售单价低于成本价！"_s), c.warned);
        const auto line = db().first(u"select * from xsinfo where ch_id='D'"_s);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->money(u"dj"), *Currency::parse(c.price));
        window->findChild<QAction*>(u"SubMenu_DeleteAll"_s)->trigger();
    }
}

} // namespace
