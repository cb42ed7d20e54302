/*
 * Checks the window that looks up a handset's serial in the ledger and reprints the bill behind a
 * row. The fixture stores a receipt, a sale and four ledger rows, then opens the window; find()
 * types a serial and searches, and the tests read the rows from DM's FDQuery1. Viewing acts on the
 * current row of that query, so a search has to come first. Previews are examined by callbacks
 * queued before the click.
 */
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "stock/frmviewch_history.h"
#include "support/logic/savedlines_fixture.h"
#include "support/support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two handsets received on one receipt; the first sold, then taken back.
// Another computer left a draft under the receipt's number.
class SerialHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The receipt adds up: 2 × 1230 = 2460, of which 1000 is paid and 1460 still owed. Three
        // ledger rows belong to 35001 and one to 35002. The return TS201810030001 has a ledger row
        // but no bill, which the reprint test needs.
        program.db().execScript(uR"(
            insert into rkd (rkid, rkrq, ghs, shck, fkfs, yfje, yf, wfje, rkjsr, czy, bz) values
                ('RK201810010001', '2018-10-01', 'S1', '主仓', '挂帐', 2460, 1000, 1460, '张三', '系统管理员', '首批');
            insert into rkinfo (rkid, spbh, spmc, ch_id, jhj, sl, zje) values
                ('RK201810010001', 'P1', '手机甲', '35001', 1230, 1, 1230),
                ('RK201810010001', 'P1', '手机甲', '35002', 1230, 1, 1230);
            insert into xsd (xsid, xsrq, khmc, chck, fkfs, xslx, ysje, ys, wsje, xsjsr) values
                ('XS201810020001', '2018-10-02', 'K1', '主仓', '现付', '零售', 1500, 1500, 0, '李四');
            insert into xsinfo (xsid, spbh, spmc, ch_id, dj, sl, zje) values
                ('XS201810020001', 'P1', '手机甲', '35001', 1500, 1, 1500);
            insert into spzhd (bj, djlx, djh, kdrq, ch_id, ghs, kh, spbh, spmc, jsr) values
                ('rk', '采购入库', 'RK201810010001', '2018-10-01', '35001', 'S1', '', 'P1', '手机甲', '张三'),
                ('rk', '采购入库', 'RK201810010001', '2018-10-01', '35002', 'S1', '', 'P1', '手机甲', '张三'),
                ('xs', '销售出库', 'XS201810020001', '2018-10-02', '35001', '', 'K1', 'P1', '手机甲', '李四'),
                ('ts', '销售退货', 'TS201810030001', '2018-10-03', '35001', '', 'K1', 'P1', '手机甲', '李四');
        )"_s);
        // Has to run before the draft is inserted, so that the lines above count as saved and the
        // draft does not.
        FileFixtureLinesAsSaved(program.db());
        // Another computer's draft under the receipt's number, saved meanwhile.
        program.db().exec(u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, ch_id, jhj, sl, zje) values "
                          u"('RK201810010001', 'RK201810010001PC-B', 'P1', '手机甲', '35009', 700, 1, 700)"_s);
        window = std::make_unique<Tfrmviewch_history>();
        window->show();
        Settle();
    }

    // Gives each row as its kind and serial, in the order of the query, so the checks cover the
    // sorting too. A closed query gives an empty list.
    QStringList listed() {
        QStringList out;
        DataSet& rows = *DM->FDQuery1;
        for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
            out << rows.row(i).text(u"bj") + u':' + rows.row(i).text(u"ch_id");
        return out;
    }
    // Sets the tick box on every call, so no search depends on the one before it. With fuzzy set,
    // a part of the serial is enough.
    void find(const QString& serial, bool fuzzy) {
        Find<QLineEdit>(window.get(), u"EdtCh"_s)->setText(serial);
        Find<QCheckBox>(window.get(), u"CheckBox1"_s)->setChecked(fuzzy);
        Click(Find(window.get(), u"BtnSearch"_s));
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmviewch_history> window;
};

TEST_F(SerialHistoryTest, ListsTheLedgerRowsOfTheSerialOldestFirst) {
    EXPECT_TRUE(Find<QCheckBox>(window.get(), u"CheckBox1"_s)->isChecked());
    // Nothing has been searched yet, so viewing asks for a serial, just as a search for blanks
    // does. That makes the same message twice.
    Click(Find(window.get(), u"TBtnViewDJ"_s));
    find(u"  "_s, true);
    EXPECT_EQ(messages.texts(), QStringList(2, u"请输入要查询的手机串号！"_s));

    // The same four digits find nothing as a whole serial, but as a part they match all four
    // ledger rows, those of 35002 included.
    find(u"3500"_s, false);
    EXPECT_EQ(listed(), QStringList());
    find(u"35001"_s, false);
    EXPECT_EQ(listed(), (QStringList{u"rk:35001"_s, u"xs:35001"_s, u"ts:35001"_s}));
    find(u"3500"_s, true);
    EXPECT_EQ(listed().size(), 4);
    find(u"3'5"_s, true); // a quote is only looked for
    EXPECT_EQ(listed(), QStringList());
    // After a search that found nothing the view button reports an empty grid instead of asking
    // for a serial.
    Click(Find(window.get(), u"TBtnViewDJ"_s));
    EXPECT_EQ(messages.texts().last(), u"表格内没有要查看的单据数据！"_s);

    Click(Find(window.get(), u"TBtnRefresh"_s));
    // Refresh closes the query rather than listing the whole ledger.
    EXPECT_FALSE(DM->FDQuery1->isOpen());
    EXPECT_EQ(Find<QLineEdit>(window.get(), u"EdtCh"_s)->text(), QString());
}

// A serial typed, scanned or pasted in another writing names the same handset.
TEST_F(SerialHistoryTest, FindsTheSerialInAnyWriting) {
    // These cover an ideographic space, full-width digits, a zero-width space between digits, tab
    // and line ends, and a byte order mark with a no-break space. All five must be read as 35001.
    const QString writings[] = {u" 35001\u3000"_s, u"\uFF13\uFF15\uFF10\uFF10\uFF11"_s, u"350\u200B01"_s,
                                u"\t35001\r\n"_s, u"\uFEFF35001\u00A0"_s};
    for (const QString& w : writings) {
        find(w, false);
        EXPECT_EQ(listed(), (QStringList{u"rk:35001"_s, u"xs:35001"_s, u"ts:35001"_s})) << w.toStdString();
        // Dropping the last character takes off a trailing blank or the final digit, leaving 35001
        // or 3500. Either one is found as a part.
        find(w.left(w.size() - 1), true);
        EXPECT_FALSE(listed().isEmpty()) << w.toStdString();
    }
    // Characters that are all stripped leave nothing, so this counts as an empty box.
    find(u"\u200B\u3000"_s, true);
    EXPECT_EQ(messages.texts().last(), u"请输入要查询的手机串号！"_s);
}

TEST_F(SerialHistoryTest, ReprintsTheWholeReceiptBehindARowWithItsCapitalWords) {
    program.copyReports();
    find(u"35001"_s, false);
    // The search leaves the receipt row current. The print shows the whole receipt with both
    // handsets, though one serial was looked up. Had the draft for 35009 been taken in, there
    // would be three rows.
    modals.then([](QDialog& d) {
        const Report& r = qobject_cast<ReportPreview*>(&d)->report();
        EXPECT_EQ(r.memoText(u"Meo_Rkdh"), u"RK201810010001"_s);
        EXPECT_EQ(r.memoText(u"Meo_Ghs"), u"S1"_s);
        EXPECT_EQ(r.memoText(u"Meo_Hj"), u"贰仟肆佰陆拾元整"_s);
        EXPECT_EQ(r.memoText(u"Meo_wfje"), u"1460.00"_s);
        // Inside a lambda a failed ASSERT leaves just the lambda, which is enough to keep the next
        // line from using a null pointer.
        ASSERT_NE(r.dataSet(), nullptr);
        EXPECT_EQ(r.dataSet()->rowCount(), 2);
    });
    Click(Find(window.get(), u"TBtnViewDJ"_s));

    // The sale of the same handset, by a double click on its row.
    DM->FDQuery1->setCurrent(1);
    modals.then([](QDialog& d) {
        const Report& r = qobject_cast<ReportPreview*>(&d)->report();
        EXPECT_EQ(r.memoText(u"Meo_xsdh"), u"XS201810020001"_s);
        EXPECT_EQ(r.memoText(u"Meo_Hj"), u"壹仟伍佰元整"_s);
    });
    // The same button serves both kinds of bill; the current ledger row decides which one is
    // printed.
    Click(Find(window.get(), u"TBtnViewDJ"_s));
    EXPECT_EQ(modals.opened(), QStringList(2, u"ReportPreview"_s));
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();

    // A bill that is gone is said to be gone, not printed empty.
    DM->FDQuery1->setCurrent(2);
    Click(Find(window.get(), u"TBtnViewDJ"_s));
    // The count of previews stays at 2, and the single message is the one about the return.
    EXPECT_EQ(modals.opened().size(), 2);
    EXPECT_EQ(messages.shown().size(), 1);
}

} // namespace

TEST_F(SerialHistoryTest, OpensReadyForASerialToBeTyped) {
    // Asks the window for its focus widget, not the application, so the check holds even when the
    // window is not the active one.
    EXPECT_EQ(window->focusWidget(), Find(window.get(), u"EdtCh"_s));
}

TEST_F(SerialHistoryTest, AClickInTheSerialBoxSelectsTheSerialLookedUp) {
    find(u"35001"_s, false);
    auto* box = Find<QLineEdit>(window.get(), u"EdtCh"_s);
    // Clears any selection left by the search, so that what is selected at the end comes from the
    // click.
    box->deselect();
    const QPointF at = box->rect().center();
    // Both halves of the click are sent, because a selection made on the press could be lost again
    // on the release. On release no button is held any more, hence NoButton in the button state.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, box->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box, &click);
    }
    Settle();
    EXPECT_EQ(box->selectedText(), u"35001"_s);
}
