#include "app/windowregistry.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "stock/register.h"
#include "transferwindow.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;
using namespace transfer_steps;

namespace {

TEST_F(TransferWindowTest, OpensFromTheRegistryOnTheNextNumber) {
    RegisterStockWindows();
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmkcdb"_s, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), u"Tfrmkcdb"_s);
    made.reset();
    UnregisterWindow(u"Tfrmkcdb"_s);

    open();
    EXPECT_EQ(window->windowTitle(), u"库存调拨"_s);
    EXPECT_EQ(billNo(), u"DB"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"0001"_s);
    EXPECT_EQ(find<QComboBox>(u"Cmbdcck"_s)->count(), 3);
    EXPECT_EQ(window->findChild<QWidget*>(u"Cmbfkfs"_s), nullptr);
}

// Serial X1 ticked and two G1 typed, then finished: the goods are in 分仓
// and the window is ready for the next transfer.
TEST_F(TransferWindowTest, ATransferPickedAndFinished) {
    open();
    header();
    modals
        .then([](QDialog& picker) {
            pick(picker, u"P1"_s);
            pick(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([](QDialog& d) {
            EXPECT_EQ(listed(d), (QStringList{u"X1"_s, u"X2"_s}));
            EXPECT_EQ(Find<QLabel>(&d, u"Lbldqkc"_s)->text(), u"5"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lblghs"_s)->text(), u"S1"_s);
            enter({u"X1"_s})(d);
        })
        .then(enter({}, u"2"_s));
    click(u"BtnAddSP"_s);
    ASSERT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().row(0).text(u"ch_id"), u"X1"_s);
    EXPECT_EQ(lines().row(1).integer(u"sl"), 2);
    EXPECT_EQ(lines().row(1).text(u"ghs"), u"S1"_s);
    EXPECT_FALSE(find(u"Cmbdcck"_s)->isEnabled());

    const QString no = billNo();
    messages.answer(Msg::Answer::Yes);
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.texts(), (QStringList{u"库存调拨单：%1，保存后将不能再修改，是否确认？"_s.arg(no),
                                             u"保存成功！如要查询请通过库存调拨单管理查询。"_s}));
    EXPECT_EQ(held(u"P1"_s, u"分仓"_s), 1);
    EXPECT_EQ(held(u"G1"_s, u"主仓"_s), 1);
    EXPECT_EQ(count(u"select count(*) from spch where ch_id='X1' and ck='分仓'"_s), 1);
    EXPECT_EQ(count(u"select count(*) from dbd where dbid=? and dcck='主仓' and drck='分仓'"_s, {no}), 1);
    EXPECT_TRUE(find(u"Cmbdcck"_s)->isEnabled());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(find<QComboBox>(u"Cmbdcck"_s)->currentText(), QString());
    EXPECT_NE(billNo(), no);
}

TEST_F(TransferWindowTest, FinishChecksTheHeaderInOrder) {
    open();
    draft(u"G1"_s, 1);
    lines().refresh();
    const struct {
        const char* what;
        QString source, destination, handler, text, caption;
    } cases[] = {
        {"no source", u" "_s, u"分仓"_s, u"张三"_s, u"请选择要调出的仓库！"_s, u"提示"_s},
        {"unknown source", u"西仓"_s, u"分仓"_s, u"张三"_s, u"所填写的仓库不存在！"_s, u"错误"_s},
        {"no destination", u"主仓"_s, {}, u"张三"_s, u"请选择要调入的仓库！"_s, u"提示"_s},
        {"same warehouse", u"主仓 "_s, u"主仓"_s, {}, u"调出仓库与调入仓库不能相同！"_s, u"提示"_s},
        {"no handler", u"主仓"_s, u"分仓"_s, {}, u"请选择经手人！"_s, u"提示"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        header(c.source, c.destination, c.handler);
        messages.clear();
        click(u"BtnSure"_s);
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, c.text);
        EXPECT_EQ(messages.last().caption, c.caption);
    }
    EXPECT_EQ(count(u"select count(*) from dbd"_s), 0);
}

TEST_F(TransferWindowTest, ARefusedSaveKeepsTheBill) {
    open();
    header();
    draft(u"G1"_s, 2);
    draft(u"G1"_s, 2); // two openings of the picker, more than the 3 held
    lines().refresh();
    messages.answer(Msg::Answer::Yes);
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.last().text,
              u"商品“耳机”（编号：G1）在调出仓库“主仓”中供货商“S1”的库存为3，少于调拨数量4，不能保存！"_s);
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(held(u"G1"_s, u"主仓"_s), 3);
    EXPECT_EQ(count(u"select count(*) from dbd"_s), 0);
}

TEST_F(TransferWindowTest, DraftsLeftEarlierReappearWithTheSourceLocked) {
    open();
    draft(u"G1"_s, 1);
    window.reset();
    open();
    EXPECT_EQ(lines().rowCount(), 1);
    EXPECT_FALSE(find(u"Cmbdcck"_s)->isEnabled());

    messages.answer(Msg::Answer::Yes);
    click(u"BtnDeleteSP"_s);
    EXPECT_TRUE(find(u"Cmbdcck"_s)->isEnabled());
}

// Lines picked, then the window gone without its close question (or the
// program killed): they come back with the source they were picked from,
// locked, and the transfer can be finished from there.
TEST_F(TransferWindowTest, PickedLinesLeftEarlierComeBackWithTheirSourceAndSave) {
    open();
    header();
    modals
        .then([](QDialog& picker) {
            pick(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then(enter({}, u"2"_s));
    click(u"BtnAddSP"_s);
    ASSERT_EQ(lines().rowCount(), 1);
    window.reset();

    open();
    ASSERT_EQ(lines().rowCount(), 1);
    EXPECT_EQ(find<QComboBox>(u"Cmbdcck"_s)->currentText(), u"主仓"_s);
    EXPECT_FALSE(find(u"Cmbdcck"_s)->isEnabled());
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lbldqkc"_s)->text(), u"3"_s);
        d.reject();
    });
    click(u"BtnEdtSP"_s);

    find<QComboBox>(u"Cmbdrck"_s)->setEditText(u"分仓"_s);
    find<QComboBox>(u"Cmbjsr"_s)->setEditText(u"张三"_s);
    messages.answer(Msg::Answer::Yes);
    click(u"BtnSure"_s);
    EXPECT_EQ(messages.last().text, u"保存成功！如要查询请通过库存调拨单管理查询。"_s);
    EXPECT_EQ(held(u"G1"_s, u"主仓"_s), 1);
    EXPECT_EQ(held(u"G1"_s, u"分仓"_s), 2);
}

// A line changed in its dialog keeps its place when the lines are read again
// (here by a picker opened and cancelled), on the file and on the server
// alike: the bill is checked, saved and printed in the order shown.
TEST_F(TransferWindowTest, AChangedLineKeepsItsPlace) {
    open();
    header();
    draft(u"P1"_s, 1, u"X1"_s);
    draft(u"G1"_s, 1);
    lines().refresh();
    modals.then([](QDialog& d) {
        Type(Find(&d, u"Edtch"_s), u"X2"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    click(u"BtnEdtSP"_s);
    modals.then([](QDialog& picker) { Click(Find(&picker, u"Btnclose"_s)); });
    click(u"BtnAddSP"_s);
    ASSERT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().row(0).text(u"ch_id"), u"X2"_s);
    EXPECT_EQ(lines().row(1).text(u"spbh"), u"G1"_s);
}

TEST_F(TransferWindowTest, AddNeedsASourceWithHoldings) {
    open();
    const struct {
        const char* what;
        QString source, message;
    } cases[] = {
        {"no source", u" "_s, u"请选择要调出的仓库！"_s},
        {"nothing held there", u"空仓"_s, u"调出仓库“空仓”中没有商品！请重新选择调出仓库。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        header(c.source);
        messages.clear();
        click(u"BtnAddSP"_s);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
    }
    EXPECT_TRUE(modals.opened().isEmpty());
}

// The entry dialog refuses a serial already on the transfer, and a quantity
// that is no whole number, staging nothing.
TEST_F(TransferWindowTest, TheEntryDialogRefusesWhatCannotBeStaged) {
    open();
    header();
    draft(u"P1"_s, 1, u"X1"_s);
    lines().refresh();
    modals
        .then([](QDialog& picker) {
            pick(picker, u"P1"_s);
            pick(picker, u"G1"_s);
        })
        .then([](QDialog& d) {
            enter({u"X1"_s})(d);
            EXPECT_TRUE(d.isVisible());
        })
        .then([](QDialog& d) {
            Find<QLineEdit>(&d, u"Edtdbsl"_s)->setText(u"1.5"_s);
            Click(Find(&d, u"Btnok"_s));
            EXPECT_TRUE(d.isVisible());
        });
    click(u"BtnAddSP"_s);
    EXPECT_EQ(messages.texts(),
              (QStringList{u"串号：X1 的商品已经选过了，不能再反复选择！"_s, u"输入的不是整数！请检查。"_s}));
    EXPECT_EQ(count(u"select count(*) from templssp"_s), 0);
    EXPECT_EQ(lines().rowCount(), 1);
}

TEST_F(TransferWindowTest, APickWithOneSerialStartsTicked) {
    db().exec(u"delete from spch where ch_id='X2'"_s);
    open();
    header();
    modals.then([](QDialog& picker) { pick(picker, u"P1"_s); }).then([](QDialog& d) {
        EXPECT_EQ(listed(d), QStringList{u"X1✓"_s});
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtdbsl"_s)->text(), u"1"_s);
    });
    click(u"BtnAddSP"_s);
}

// A holding whose goods item was removed is listed by showing all, but
// neither by "只显示有库存" nor by a search: the save would refuse it.
TEST_F(TransferWindowTest, OnlyShowingAllListsAHoldingWithoutItsGoods) {
    db().exec(u"insert into sprkinfo (spbh, spmc, dw, rksl, ck, ghs) "
              u"values ('D1', '旧机', '台', 2, '主仓', 'S1')"_s);
    open();
    header();
    const auto codes = [] {
        QStringList out;
        for (int i = 0; i < DM->FDQuery8->rowCount(); ++i)
            out << DM->FDQuery8->row(i).text(u"spbh");
        return out;
    };
    modals.then([&](QDialog& picker) {
        EXPECT_EQ(codes(), (QStringList{u"P1"_s, u"G1"_s, u"D1"_s}));
        Find<QCheckBox>(&picker, u"CheckBox1"_s)->setChecked(true);
        EXPECT_EQ(codes(), (QStringList{u"P1"_s, u"G1"_s}));
        Find<QCheckBox>(&picker, u"CheckBox1"_s)->setChecked(false);
        Find<QLineEdit>(&picker, u"Edtspbh"_s)->setText(u"1"_s);
        Click(Find(&picker, u"Btnsearch"_s));
        EXPECT_EQ(codes(), (QStringList{u"P1"_s, u"G1"_s}));
        picker.reject();
    });
    click(u"BtnAddSP"_s);
    EXPECT_TRUE(modals.done());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(TransferWindowTest, PrintsTheTransferBeingEntered) {
    program.copyReports();
    open();
    header();
    find<QLineEdit>(u"Edtdbsm"_s)->setText(u" 补货 "_s);
    draft(u"P1"_s, 1, u"X1"_s);
    lines().refresh();
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        Report& r = preview->report();
        EXPECT_EQ(r.memoText(u"Meo_dbdh"), billNo());
        EXPECT_EQ(r.memoText(u"Meo_dcck"), u"主仓"_s);
        EXPECT_EQ(r.memoText(u"Meo_drck"), u"分仓"_s);
        EXPECT_EQ(r.memoText(u"Meo_jsr"), u"张三"_s);
        EXPECT_EQ(r.memoText(u"Meo_Bz"), u"补货"_s);
        EXPECT_EQ(r.memoText(u"Meo_dbrq"), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    });
    click(u"BtnPrintSP"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"ReportPreview"_s});
    EXPECT_TRUE(messages.shown().isEmpty());
}

} // namespace

// Keys typed behind the Enter that closes a message go to the box the window
// puts the focus in next, as keys behind Enter between boxes do: here the
// box the refusal names. They once went to the closed message and were lost.
TEST_F(TransferWindowTest, KeysTypedBehindAMessageGoWhereTheFocusWent) {
    open();
    ShowActive(window.get());
    BoxTypist typist({u"\rxyz"_s});
    click(u"BtnSure"_s);
    Settle();
    EXPECT_EQ(typist.texts(), QStringList{u"请选择要调出的仓库！"_s});
    auto* source = find<QComboBox>(u"Cmbdcck"_s);
    EXPECT_EQ(source->currentText(), u"xyz"_s);
    EXPECT_TRUE(source->isAncestorOf(window->focusWidget()));
}

// The finish button's Alt key acts before the keys typed behind it, and the
// keys typed at its question and message reach them however busy the window:
// the bill is saved, and the focus ends where the slow typist's does.
TEST_F(TransferWindowTest, KeysTypedInABurstActAsTypedSlowly) {
    QStringList focused;
    for (const bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "in a burst" : "slowly");
        db().exec(u"delete from dbinfo"_s);
        open();
        ShowActive(window.get());
        header();
        draft(u"G1"_s, 1);
        lines().refresh();
        const QString no = billNo();
        find(u"Cmbdcck"_s)->setFocus();
        {
            KeyTypist typist;
            const QStringList keys{u"Alt+S"_s, u"y"_s, u"Return"_s};
            if (burst)
                typist.inBurst(keys);
            else
                typist.slowly(keys);
            EXPECT_EQ(typist.boxes(), (QStringList{u"库存调拨单：%1，保存后将不能再修改，是否确认？"_s.arg(no),
                                                   u"保存成功！如要查询请通过库存调拨单管理查询。"_s}));
        }
        MsgScript quiet;
        EXPECT_EQ(count(u"select count(*) from dbd where dbid=?"_s, {no}), 1);
        QWidget* focus = window->focusWidget();
        if (focus && focus->objectName().isEmpty() && focus->parentWidget())
            focus = focus->parentWidget();
        focused << (focus ? focus->objectName() : QString());
        window.reset();
    }
    EXPECT_EQ(focused[0], focused[1]);
}
