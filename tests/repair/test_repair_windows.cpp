/*
 * Drives the repair windows as an operator would: controls are found by object name and typed into
 * or clicked, some methods are called directly, and the outcome is read from labels, messages, the
 * list and the database. MsgScript records message boxes and supplies answers; ModalScript runs
 * queued steps on the dialogs that open, so both must be prepared before the action that needs
 * them. Most tests share a fixture with one shop and one sale; the last builds its own chain of
 * purchases and sales.
 */
#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/numberbox.h"
#include "repair/frmwxgzlx.h"
#include "repair/frmwxsl.h"
#include "repair/frmwxsl_js.h"
#include "repair/frmwxsl_sf.h"
#include "repair/frmwxsl_sf_info.h"
#include "repair/frmwxsl_sl.h"
#include "repair/frmwxsl_sl_select.h"
#include "repair/logic/repair.h"
#include "support/logic/pgserver.h"
#include "support/logic/shopdriver.h"
#include "support/support.h"

#include <sqlcipher/sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A shop that sold phone P1 (serial A, twelve months of warranty) to 王五
// thirteen months ago; employees 张三 and 李四; fault types 不开机 and 屏碎.
class RepairWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.copyReports();
        db().execScript(uR"(
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS'), ('002', '李四', 'LS');
            insert into kcxx (spbh, spmc, pyjm, dw, bxsj) values ('P1', '手机甲', 'SJJ', '台', 12);
            insert into wxgzlx (gzmc, pyjm) values ('不开机', 'BKJ'), ('屏碎', 'PS');
        )"_s);
        db().exec(
            u"insert into xsspinfo (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, ch_id, dj) "
            u"values ('XS201709090001', ?, '李四', '王五', '主仓', 'P1', '手机甲', '充电器', '黑', 'A', 1999)"_s,
            {Sold.toString(u"yyyy-MM-dd"_s)});
    }

    Db& db() { return program.db(); }
    template <typename T = QWidget> T* find(QObject* root, const QString& name) {
        return Find<T>(root, name);
    }

    Tfrmwxsl& openList() {
        list = std::make_unique<Tfrmwxsl>();
        list->show();
        Settle();
        return *list;
    }

    // An order in repair with its charge lines, as the intake and the charge dialog write them.
    void order(const QString& no, const char* prepaid, std::initializer_list<const char*> fees) {
        // wxzfy starts at 0 even when fees are given, because the total is written at pick-up. The
        // charge lines belong to the order through wxdh alone.
        db().exec(u"insert into wxd (wxdh, sxrq, khmc, spbh, spmc, ch_id, wxzt, sxqk, yswxfy, wxzfy) "
                  u"values (?, '2018-10-09', '王五', 'P1', '手机甲', 'A', '在修', '售后维修', ?, 0)"_s,
                  {no, bindable(*Currency::parse(QString::fromLatin1(prepaid)))});
        for (const char* fee : fees)
            db().exec(
                u"insert into wxdinfo (wxdh, wxrq, wxfy, wxr, czy, wxxm) values (?, '2018-10-10', ?, '李四', "
                u"'系统管理员', '换屏')"_s,
                {no, bindable(*Currency::parse(QString::fromLatin1(fee)))});
    }

    const QDate Today = QDate::currentDate();
    // Members are initialised in the order they are declared, so Sold must stay below Today.
    // Thirteen months back puts the end of a twelve-month warranty about a month ago: over today,
    // still running two months ago.
    const QDate Sold = Today.addMonths(-13);
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    // Declared last so that it is destroyed first, while the database and the two scripts still
    // exist.
    std::unique_ptr<Tfrmwxsl> list;
};

TEST_F(RepairWindowTest, IntakeOfAPhoneSoldHereFollowsTheIntakeDateAndSaves) {
    openList();
    modals.then([&](QDialog& d) {
        // The cast to a reference throws when another dialog opened, so a wrong window fails the
        // test instead of being driven on.
        auto& intake = dynamic_cast<Tfrmwxsl_sl&>(d);
        Type(find<QLineEdit>(&d, u"Edtch"_s), u"A"_s);
        intake.lookUpSerial();
        EXPECT_EQ(find<QLabel>(&d, u"Lblkhmc"_s)->text(), u"王五"_s);
        EXPECT_EQ(find<QLabel>(&d, u"Lblbxsj"_s)->text(), u"12个月"_s);
        EXPECT_EQ(find<QLabel>(&d, u"Lblsfgb"_s)->text(), u"已过保修期"_s);
        EXPECT_EQ(find<QLabel>(&d, u"Lblwxdh"_s)->text(),
                  u"WX"_s + Today.toString(u"yyyyMMdd"_s) + u"0001"_s);

        // Taken in two months ago, the phone was still under warranty.
        find<QDateEdit>(&d, u"DTsxrq"_s)->setDate(Today.addMonths(-2));
        EXPECT_EQ(find<QLabel>(&d, u"Lblsfgb"_s)->text(), u"在保修期内"_s);

        find<QListWidget>(&d, u"CheckListGz"_s)->item(1)->setCheckState(Qt::Checked);
        // Clicked twice: the second click must not write 屏碎 into the text again.
        Click(find(&d, u"BitBtn1"_s));
        Click(find(&d, u"BitBtn1"_s));
        EXPECT_EQ(find<QPlainTextEdit>(&d, u"MeoGZ"_s)->toPlainText(), u"屏碎，"_s);

        // Refused for want of a handler, and the dialog stays open with its entries, so naming one
        // and pressing again saves.
        Click(find(&d, u"Btnok"_s));
        EXPECT_EQ(messages.last().text, u"请选择送修受理经手人！"_s);
        find<QComboBox>(&d, u"Cmbjsr"_s)->setEditText(u"张三"_s);
        find<NumberBox>(&d, u"Edtysfy"_s)->setText(u"50"_s);
        Click(find(&d, u"Btnok"_s));
    });
    Click(find(list.get(), u"TBtnWxsl"_s));

    EXPECT_TRUE(modals.done());
    EXPECT_EQ(messages.last().text, u"本店售出手机维修受理成功！"_s);
    EXPECT_EQ(messages.last().caption, u"成功"_s);
    ASSERT_EQ(list->list().rowCount(), 1);
    const auto row = db().first(u"select * from wxd"_s);
    EXPECT_EQ(row->text(u"sfgb"), u"在保修期内"_s);
    // The number follows the intake date, not today: the label began with today's date, but the
    // order is saved under the date of two months ago, with a count starting at 0001.
    EXPECT_EQ(row->text(u"wxdh"), u"WX"_s + Today.addMonths(-2).toString(u"yyyyMMdd"_s) + u"0001"_s);
    EXPECT_EQ(row->text(u"gzxx"), u"屏碎，"_s);
    // Raw amounts count ten-thousandths, so 50 is 500000.
    EXPECT_EQ(row->money(u"yswxfy"), Currency::fromRaw(500000));
    EXPECT_EQ(row->text(u"gmrq"), Sold.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(list->list().currentRow().text(u"wxzt"), u"在修"_s);
}

// Enter in the serial box looks it up: found, the phone is next; not found
// or empty, the serial box keeps the focus for another try.
TEST_F(RepairWindowTest, EnterInTheSerialBoxLooksItUpAndMovesOnOnlyWhenFound) {
    openList();
    Tfrmwxsl_sl intake(list->list());
    // Keyboard focus needs an active window, so the dialog is made active before any key is sent.
    ShowActive(&intake);
    auto* serial = find<QLineEdit>(&intake, u"Edtch"_s);
    // Asks for the focused widget at each press, so repeated presses walk through the form as the
    // focus moves.
    const auto pressEnter = [] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(QApplication::focusWidget(), &enter);
        Settle();
    };
    // A blank counts as empty. The serial that is found comes last, because the walk below starts
    // from the phone box, where it leaves the focus.
    const struct {
        QString typed, message, focus;
    } cases[] = {
        {u" "_s, u"请填写要维修的手机串号！"_s, u"Edtch"_s},
        {u"ZZ"_s, u"在销售商品中没有该符合该串号条件的商品！"_s, u"Edtch"_s},
        {u"A"_s, {}, u"Edtphone"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        messages.clear();
        serial->setFocus();
        serial->setText(c.typed);
        pressEnter();
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), find(&intake, c.focus));
    }
    EXPECT_EQ(find<QLabel>(&intake, u"Lblkhmc"_s)->text(), u"王五"_s);
    // From the phone on, Enter goes where the operator writes next.
    for (const QString& next : {u"Cmbjsr"_s, u"Edtysfy"_s, u"Edtbz"_s, u"CheckListGz"_s}) {
        pressEnter();
        QWidget* at = find(&intake, next);
        // A combo or number box may pass the focus to an editor inside it, so a box that contains
        // the focused widget counts as reached.
        EXPECT_TRUE(at == QApplication::focusWidget() || at->isAncestorOf(QApplication::focusWidget()))
            << next.toStdString();
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

// Enter in the picker's criterion box goes on to the words to look for, and
// Enter there searches.
TEST_F(RepairWindowTest, ThePickersEnterGoesFromTheCriterionToTheWordsAndSearches) {
    Tfrmwxsl_sl_select picker;
    ShowActive(&picker);
    auto* criterion = find<QComboBox>(&picker, u"CmbTj"_s);
    auto* words = find<QLineEdit>(&picker, u"EdtSearch"_s);
    criterion->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QApplication::sendEvent(criterion, &enter);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), words);
    // The only seeded sale is to 王五, so a search for 赵 must end with no rows. The picker must also
    // still be open, as Enter in a dialog can press its default button.
    words->setText(u"赵"_s);
    QApplication::sendEvent(words, &enter);
    Settle();
    EXPECT_EQ(find<DataGrid>(&picker, u"DBGridEh1"_s)->dataSet()->rowCount(), 0);
    EXPECT_TRUE(picker.isVisible());
}

TEST_F(RepairWindowTest, ChargesAddWhileTheDialogStaysOpen) {
    order(u"WX201810090001"_s, "0", {});
    openList();
    modals.then([&](QDialog& d) {
        auto& dialog = dynamic_cast<Tfrmwxsl_sf&>(d);
        EXPECT_EQ(d.windowTitle(), u"新增维修收费记录"_s);
        EXPECT_EQ(find<QLabel>(&d, u"Lblkhmc"_s)->text(), u"王五"_s);
        find<QComboBox>(&d, u"Cmbjsr"_s)->setEditText(u"李四"_s);
        // A fee of 0 is accepted like any other. The dialog stays open after each save, so the
        // second charge goes in without opening it again.
        for (const QString& fee : {u"80.005"_s, u"0"_s}) {
            find<NumberBox>(&d, u"Edtwxfy"_s)->setText(fee);
            dialog.save();
            EXPECT_EQ(messages.last().text, u"该笔维修收费记录保存完毕！"_s);
        }
        EXPECT_TRUE(d.isVisible());
    });
    Click(find(list.get(), u"TBtnWxsf"_s));
    EXPECT_EQ(db().count(u"select count(*) from wxdinfo where wxdh='WX201810090001' and czy='系统管理员'"_s),
              2);
    EXPECT_EQ(list->detailGrid()->dataSet()->rowCount(), 2);
    // Compared at full precision: the third decimal of 80.005 must not be rounded away on saving.
    EXPECT_EQ(list->detailGrid()->dataSet()->sum(u"wxfy"), *Currency::parse(u"80.005"));
}

TEST_F(RepairWindowTest, PickUpStoresTheExactTotalShowsWhatIsToPayAndPrintsTheSheet) {
    db().exec(u"update baseset set IsPrintRepair=1, Repairxyinfo='保修三十天'"_s);
    order(u"WX201810090001"_s, "50", {"80.005", "19.990"});
    openList();
    modals.then([&](QDialog& d) {
        auto& settle = dynamic_cast<Tfrmwxsl_js&>(d);
        // The charges add up to 99.995 and the balance is 50 - 99.995 = -49.995. Both labels round
        // to two places, while the row checked at the end keeps 99.995.
        EXPECT_EQ(find<QLabel>(&d, u"Lblwxzfy"_s)->text(), u"100.00"_s);
        EXPECT_EQ(find<QLabel>(&d, u"Lbljyje"_s)->text(), u"-50.00"_s);
        EXPECT_EQ(find<QLabel>(&d, u"Lblhint"_s)->text(), u"需再补交〖50.00〗元！"_s);
        settle.settle();
        EXPECT_EQ(messages.last().text, u"请选择取机经手人！"_s);
        find<QComboBox>(&d, u"Cmbqjjsr"_s)->setEditText(u"张三"_s);
        messages.answer(Msg::Answer::Yes).answer(Msg::Answer::Yes);
        settle.settle();
    });
    QString page;
    // The same click opens a second dialog: the preview comes after the settlement, so its sheet
    // must already show the order as picked up. The page text is copied out for the check after
    // the click.
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->report().memoText(u"Meo_wxzfy"), u"100.00"_s);
        EXPECT_EQ(preview->report().memoText(u"Meo_wxzt"), u"取机"_s);
        EXPECT_EQ(preview->report().memoText(u"Meo_qjjsr"), u"张三"_s);
        EXPECT_EQ(preview->report().memoText(u"Meo_wxxy"), u"保修三十天"_s);
        page = preview->report().pageText(0);
    });
    Click(find(list.get(), u"TBtnQjjs"_s));

    EXPECT_TRUE(modals.done());
    EXPECT_TRUE(messages.texts().contains(
        u"总维修费【100.00】元，预收维修费〖50.00〗元，需再补交〖50.00〗元，是否确认？"_s));
    EXPECT_TRUE(page.contains(u"换屏"_s)) << page.toStdString();
    const auto row = db().first(u"select * from wxd"_s);
    EXPECT_EQ(row->money(u"wxzfy"), *Currency::parse(u"99.995"));
    EXPECT_EQ(row->text(u"wxzt"), u"取机"_s);
    EXPECT_EQ(row->text(u"qjrq"), Today.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(list->list().currentRow().text(u"wxzt"), u"取机"_s);

    // Settled: no more charges and no second settlement.
    messages.clear();
    // Buttons and messages are in the same order. No dialog step is queued, as neither button may
    // open a dialog now.
    for (const char16_t* button : {u"TBtnWxsf", u"TBtnQjjs"})
        Click(find(list.get(), QString::fromUtf16(button)));
    EXPECT_EQ(messages.texts(), QStringList({u"该维修单客户已取机结算，不能再收费！"_s,
                                             u"该维修单已经修完，客户已取机结算！"_s}));
}

// Another computer settled the order after this list read it: its charges
// stay as the settled total counted them.
TEST_F(RepairWindowTest, AChargeOfAnOrderSettledElsewhereIsNotDeleted) {
    order(u"WX201810090001"_s, "0", {"10", "20"});
    openList();
    // Called on the database directly, so the open list still holds the order as in repair. The
    // refusal has to come from a fresh look at the order, since the row on screen would allow the
    // deletion.
    SettlePickUp(db(), list->list().currentRow().integer(u"id"), Today, u"张三"_s);
    messages.answer(Msg::Answer::Yes);
    Find<QAction>(list.get(), u"SubMenu_DeleteWxjl"_s)->trigger();
    Settle();
    EXPECT_EQ(messages.last().text, u"该维修单客户已取机结算，不能再删除！"_s);
    EXPECT_EQ(db().count(u"select count(*) from wxdinfo"_s), 2);
    EXPECT_EQ(list->detailGrid()->dataSet()->rowCount(), 2);
}

TEST_F(RepairWindowTest, ADoubleClickChargesOnlyWithThePermissionToCharge) {
    order(u"WX201810090001"_s, "0", {});
    openList();
    // The permission is changed while the list is open, both times, so it must be read at the
    // double click and not when the window opens.
    db().exec(u"update operator set sjwx_sljs_wxsf=0 where czy=?"_s, {CurrentOperator});
    emit list->grid()->rowDoubleClicked(0);
    EXPECT_EQ(messages.last().text, u"对不起，您没有这个权限！"_s);
    EXPECT_TRUE(modals.done());

    db().exec(u"update operator set sjwx_sljs_wxsf=1 where czy=?"_s, {CurrentOperator});
    bool opened = false;
    modals.then([&](QDialog& d) {
        // The pointer form of the cast gives null for another dialog, which leaves the flag false.
        // The dialog is then rejected, so no charge is entered.
        opened = dynamic_cast<Tfrmwxsl_sf*>(&d) != nullptr;
        d.reject();
    });
    emit list->grid()->rowDoubleClicked(0);
    EXPECT_TRUE(opened);
}

// An order's text far too long for its memo (a restored or imported file
// may hold one) prints its start in the least size and "…", where the
// print was once refused as too heavy.
TEST_F(RepairWindowTest, AnOrdersTextTooLongToPrintEndsInASign) {
    order(u"WX201810090001"_s, "0", {"80"});
    openList();
    const struct {
        const char16_t* column;
        const char16_t* memo;
    } cases[] = {
        {u"sxqk", u"Meo_sxqk"},
        {u"khmc", u"Meo_khmc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.column).toStdString());
        // Both columns go back to short texts first, so the long one of the round before does not
        // count in this one.
        db().exec(u"update wxd set sxqk='售后维修', khmc='王五'"_s);
        const QString update = u"update wxd set %1=?"_s.arg(QString::fromUtf16(c.column));
        if (OnTestServer() && c.column == std::u16string_view(u"khmc")) {
            // The server's index of customers' names refuses one this long.
            try {
                db().exec(update, {QString(1000000, u'修')});
                ADD_FAILURE() << "a name of a million characters written";
            } catch (const DbError& e) {
                EXPECT_EQ(e.text(), u"写入数据失败：有一项文字太长，数据库服务器无法保存，请把它改短后再试"_s);
            }
            // Nothing was written, so there is no long text to print; leaving before a step is
            // queued keeps modals.done() true at the end.
            continue;
        }
        // The list was opened before this update, so the print has to read the order again to show
        // the long text.
        db().exec(update, {QString(1000000, u'修')});
        messages.clear();
        QStringList printed;
        modals.then([&](QDialog& d) {
            for (const PageItem& item : qobject_cast<ReportPreview*>(&d)->report().pages()[0].items)
                if (item.style.name == QStringView(c.memo))
                    printed << item.text;
        });
        Click(find(list.get(), u"TBtnPrint"_s));
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.last().text.toStdString();
        // One item only: the text is not carried on in further items of the page. Of a million
        // characters fewer than 1000 are printed, the sign included.
        ASSERT_EQ(printed.size(), 1);
        EXPECT_TRUE(printed[0].endsWith(u"修…"_s)) << printed[0].left(100).toStdString();
        EXPECT_LT(printed[0].size(), 1000);
    }
    EXPECT_TRUE(modals.done());
}

TEST_F(RepairWindowTest, ChargeRecordsPrintWithTheirCaptionAndNoCount) {
    order(u"WX201810090001"_s, "0", {"80", "20"});
    Tfrmwxsl_sf_info charges;
    charges.show();
    Settle();
    // Starts as a word that is not empty, so an empty result proves that the memo was read and was
    // blank.
    QString title, count = u"unset"_s;
    modals.then([&](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        title = r.memoText(u"Meo_title");
        count = r.memoText(u"Meo_hj");
    });
    Click(find(&charges, u"TBtnPrint"_s));
    EXPECT_TRUE(modals.done());
    EXPECT_EQ(title, charges.windowTitle());
    EXPECT_EQ(count, QString());
}

TEST_F(RepairWindowTest, DeletingAnOrderTakesItsLinesAndTheDetailFollows) {
    order(u"WX201810090001"_s, "0", {"10"});
    order(u"WX201810090002"_s, "0", {"20", "30"});
    openList();
    // The list opens on the newest order, the one with two charges. Its removal leaves one line,
    // and the detail must move to the order that is now current.
    ASSERT_EQ(list->list().currentRow().text(u"wxdh"), u"WX201810090002"_s);
    Click(find(list.get(), u"TBtnDeletewsd"_s));
    EXPECT_EQ(messages.last().text, u"该维修单连同其维修收费记录删除成功！"_s);
    EXPECT_EQ(db().count(u"select count(*) from wxdinfo"_s), 1);
    EXPECT_EQ(list->list().rowCount(), 1);
    EXPECT_EQ(list->detailGrid()->dataSet()->currentRow().text(u"wxdh"), u"WX201810090001"_s);
}

// Another computer is saving: deleting a charge says the charge was not
// deleted, not that a bill was not saved, and deletes it once the file is free.
TEST_F(RepairWindowTest, ABusyFileKeepsTheChargeAndSaysSo) {
    order(u"WX201810090001"_s, "0", {"10", "20"});
    openList();
    const auto other = db().another();
    // A transaction held open on a second connection plays the other computer. It is destroyed
    // before the second try, which frees the file; the same action on the same open list then
    // removes one of the two charges.
    auto saving = std::make_unique<Transaction>(*other);
    other->awaitWrites();
    const WaitAtMost brief(db(), 100);
    Find<QAction>(list.get(), u"SubMenu_DeleteWxjl"_s)->trigger();
    Settle();
    EXPECT_EQ(messages.last().text, RepairChargeDeleteBusyText);
    EXPECT_EQ(db().count(u"select count(*) from wxdinfo"_s), 2);
    saving.reset();
    Find<QAction>(list.get(), u"SubMenu_DeleteWxjl"_s)->trigger();
    Settle();
    EXPECT_EQ(db().count(u"select count(*) from wxdinfo"_s), 1);
}

TEST_F(RepairWindowTest, AnEmptyListSaysThereIsNothingToActOn) {
    openList();
    const struct {
        const char16_t* button;
        const char16_t* message;
    } cases[] = {
        {u"TBtnWxsf", u"没有要进行维修收费的维修单！"},
        {u"TBtnQjjs", u"没有要结算的维修单！"},
        {u"TBtnDeletewsd", u"没有要删除的维修单！"},
        {u"TBtnPrint", u"表格内没有要打印的维修单数据！"},
    };
    for (const auto& c : cases) {
        messages.clear();
        Click(find(list.get(), QString::fromUtf16(c.button)));
        EXPECT_EQ(messages.last().text, QString::fromUtf16(c.message));
    }
}

TEST_F(RepairWindowTest, AFaultTypeIsAddedOnce) {
    Tfrmwxgzlx types;
    types.show();
    Settle();
    FaultTypeAddMode = true;
    modals.then([&](QDialog& d) {
        // The dialog stays open after the first save, so the same name can be entered twice in one
        // go; the second is refused. The code JS is filled in from the initials of jin shui.
        for (int i = 0; i < 2; ++i) {
            Type(find<QLineEdit>(&d, u"Edtgzmc"_s), u"进水"_s);
            EXPECT_EQ(find<QLineEdit>(&d, u"Edtpyjm"_s)->text(), u"JS"_s);
            Click(find(&d, u"BtnSave"_s));
        }
    });
    Click(find(&types, u"TBtnAdd"_s));
    EXPECT_EQ(messages.texts(),
              QStringList({u"故障类型〖进水〗信息录入成功！"_s, u"故障类型名称重复，请检查！"_s}));
    EXPECT_EQ(db().count(u"select count(*) from wxgzlx where gzmc='进水'"_s), 1);
    EXPECT_EQ(types.list().rowCount(), 3);
}

// Handset XSP9 (twelve months of warranty) received on 2025-03-01, sold to
// 王五 on 03-02, bought back from 乙 on 03-03 and sold to 赵六 on 03-04:
// taken in for repair, it is 赵六's, bought on 03-04, so still under
// warranty on 2026-03-03.
TEST(RepairIntakeTest, AHandsetBoughtBackAndSoldAgainIsItsLastCustomers) {
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    shop::ShopDriver shop{program.db()};
    shop.seedShop();
    shop.receive(u"甲"_s, {{u"P1"_s, "800", 1, u"XSP9"_s, u"甲"_s}}, {}, QDate(2025, 3, 1));
    shop.sell({{u"P1"_s, "999", 1, u"XSP9"_s, u"甲"_s}}, {}, QDate(2025, 3, 2), u"王五"_s);
    shop.receive(u"乙"_s, {{u"P1"_s, "700", 1, u"XSP9"_s, u"乙"_s}}, {}, QDate(2025, 3, 3));
    const QString sale = shop.sell({{u"P1"_s, "1099", 1, u"XSP9"_s, u"乙"_s}}, {}, QDate(2025, 3, 4), u"赵六"_s);

    Tfrmwxsl list;
    list.show();
    Settle();
    modals.then([&](QDialog& d) {
        // Twelve months from the last sale end on 2026-03-04, so this is the last day covered.
        // Reckoned from the first sale on 2025-03-02 they would end on 2026-03-02, and the label
        // would say the warranty was over.
        Find<QDateEdit>(&d, u"DTsxrq"_s)->setDate(QDate(2026, 3, 3));
        Type(Find<QLineEdit>(&d, u"Edtch"_s), u"XSP9"_s);
        dynamic_cast<Tfrmwxsl_sl&>(d).lookUpSerial();
        EXPECT_EQ(Find<QLabel>(&d, u"Lblkhmc"_s)->text(), u"赵六"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblgmrq"_s)->text(), u"2025-03-04"_s);
        // The first sale was at 999, so the price also tells the two sales apart.
        EXPECT_EQ(Find<QLabel>(&d, u"Lblsj"_s)->text(), u"1099.00"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblsfgb"_s)->text(), u"在保修期内"_s);
        d.reject();
    });
    Click(Find(&list, u"TBtnWxsl"_s));
    EXPECT_TRUE(modals.done());
    // group_concat would join several numbers with commas, so equality with this one number shows
    // that the earlier sale of the handset no longer has a row here.
    EXPECT_EQ(program.db().scalar(u"select group_concat(xsid) from xsspinfo where ch_id='XSP9'"_s).toString(), sale);
}

} // namespace
