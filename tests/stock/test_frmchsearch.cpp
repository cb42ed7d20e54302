/*
 * Drives the window listing handset serials as a user would, through its buttons, titles and menu
 * actions. Dialogs are answered by handlers queued in advance: a test queues one, clicks, and the
 * handler fills in and closes the dialog before the click returns. The outcome is mostly read from
 * DM->FDQuery1, the data set behind the list, while message boxes are gathered so that a test can
 * check which appeared or that none did.
 */
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "stock/frmchsearch.h"
#include "support/support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Handsets in stock: two P1 in 主仓 and one in 分仓 (one taken back from a
// customer on Oct 9), an O'N model in 东仓.
class SerialDistributionTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.db().execScript(uR"(
            insert into ckxx (ckmc, pyjm) values ('主仓', 'ZC'), ('分仓', 'FC'), ('东仓', 'DC');
            insert into ghsxx (ghsmc, pyjm) values ('S1', 'S1');
            insert into ys (ysmc, pyjm) values ('黑', 'H');
            insert into spch (spbh, spmc, ys, ch_id, rq, ck, ghs) values
                ('P1', '手机甲', '黑', '35001', '2018-10-01', '主仓', 'S1'),
                ('P1', '手机甲', '黑', '35002', '2018-10-05', '主仓', 'S1'),
                ('P1', '手机甲', '白', '35003', '2018-10-09', '分仓', 'S1'),
                ('P9', 'O''N', '', '99001', '2018-10-10', '东仓', 'S2');
        )"_s);
        // Made only after the rows are inserted, since the tests expect all four listed without
        // any search.
        window = std::make_unique<Tfrmchsearch>();
        window->show();
        Settle();
    }

    QStringList serials() {
        QStringList out;
        DataSet& rows = *DM->FDQuery1;
        // A data set that is not open gives an empty list.
        for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
            out << rows.row(i).text(u"ch_id");
        return out;
    }

    // Describes one filling of the search dialog: box is the object name of the single field to
    // fill, and an empty one leaves all fields alone. The end date is used only along with a valid
    // start date.
    struct Search {
        QString box, value;
        bool exact = false;
        QDate from = {}, to = {};
    };
    void search(const Search& s) {
        // Queued before the click below, which opens the dialog and does not return until it is
        // closed. The search is captured by value because the handler is kept for later.
        modals.then([s](QDialog& d) {
            Find<QRadioButton>(&d, s.exact ? u"Opt2"_s : u"Opt1"_s)->setChecked(true);
            if (!s.box.isEmpty()) {
                // Some fields are combo boxes and some line edits. The edit text is set rather
                // than an entry chosen, so that part of a name such as 主 can be typed.
                if (auto* combo = qobject_cast<QComboBox*>(Find(&d, s.box)))
                    combo->setEditText(s.value);
                else
                    Find<QLineEdit>(&d, s.box)->setText(s.value);
            }
            if (s.from.isValid()) {
                Find<QCheckBox>(&d, u"CheckBox1"_s)->setChecked(true);
                Find<QDateEdit>(&d, u"DTP1"_s)->setDate(s.from);
                Find<QDateEdit>(&d, u"DTP2"_s)->setDate(s.to);
            }
            Click(Find(&d, u"BtnSearch"_s));
        });
        Click(Find(window.get(), u"TBtnSearch"_s));
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    // Declared last so that it is destroyed first, while the database and both scripts still
    // exist.
    std::unique_ptr<Tfrmchsearch> window;
};

TEST_F(SerialDistributionTest, SearchesByAnyFieldAndRefreshListsAllAgain) {
    EXPECT_EQ(window->windowTitle(), u"手机串号分布"_s);
    EXPECT_EQ(serials(), (QStringList{u"35001"_s, u"35002"_s, u"35003"_s, u"99001"_s}));
    struct Case {
        const char* what;
        Search search;
        QStringList found;
    };
    // Both ends of a date range count: October 5 to 9 finds 35002 and 35003, dated on exactly
    // those days. A backwards range finds nothing and, as checked after the loop, brings up no
    // message.
    const Case cases[] = {
        {"nothing filled", {}, {u"35001"_s, u"35002"_s, u"35003"_s, u"99001"_s}},
        {"part of a warehouse", {u"Cmbckmc"_s, u"主"_s}, {u"35001"_s, u"35002"_s}},
        {"part of a serial, exact", {u"Edtch"_s, u"3500"_s, true}, {}},
        {"a whole serial, exact", {u"Edtch"_s, u"35003"_s, true}, {u"35003"_s}},
        {"a quote is a character", {u"Edtspmc"_s, u"O'N"_s}, {u"99001"_s}},
        {"both ends of the range",
         {{}, {}, false, QDate(2018, 10, 5), QDate(2018, 10, 9)},
         {u"35002"_s, u"35003"_s}},
        {"a range backwards", {{}, {}, false, QDate(2018, 10, 9), QDate(2018, 10, 5)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search(c.search);
        EXPECT_EQ(serials(), c.found);
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
    // One search dialog per case and no other dialog in between.
    EXPECT_EQ(modals.opened(), QStringList(std::size(cases), u"Tfrmchsearch_search"_s));

    // The last case left the list empty, so the four rows can only come from loading again without
    // the search.
    Click(Find(window.get(), u"TBtnRefresh"_s));
    EXPECT_EQ(serials().size(), 4);
}

TEST_F(SerialDistributionTest, EveryTitleButTheGoodsCodeSortsTheRows) {
    auto* grid = Find<DataGrid>(window.get(), u"DBGridEh1"_s);
    // Column 0 is the goods code, the one title that must not sort.
    grid->titleClicked(0, false);
    EXPECT_TRUE(grid->sortKeys().isEmpty());
    EXPECT_EQ(serials(), (QStringList{u"35001"_s, u"35002"_s, u"35003"_s, u"99001"_s}));
    grid->titleClicked(4, false); // 串号
    // The second click on the same title reverses the order, which brings 99001 to the top. It
    // must change the existing key and not add another, hence the count of one.
    grid->titleClicked(4, false);
    ASSERT_EQ(grid->sortKeys().size(), 1);
    EXPECT_EQ(grid->sortKeys()[0].column, u"ch_id"_s);
    EXPECT_EQ(grid->cellText(0, 4), u"99001"_s);
}

// A serial is found however it is typed: blanks around it, lower case,
// full-width characters of a Chinese input method.
TEST_F(SerialDistributionTest, FindsASerialInAnyWriting) {
    // Inserted after the window has loaded its list, so the searches have to read the database
    // again to find it.
    program.db().exec(
        u"insert into spch (spbh, ch_id, rq, ck, ghs) values ('P2', 'AB004', '2018-10-11', '主仓', 'S1')"_s);
    // The stored serial is upper case and half width, so what is typed has to be brought to that
    // form for whole and partial matches alike.
    const struct {
        const char* what;
        Search search;
    } cases[] = {
        {"lower case, exact", {u"Edtch"_s, u" ab004 "_s, true}},
        {"full width, exact", {u"Edtch"_s, u"ＡＢ００４"_s, true}},
        {"a lower-case part", {u"Edtch"_s, u"b00"_s}},
        {"a full-width part", {u"Edtch"_s, u"ｂ０"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        search(c.search);
        EXPECT_EQ(serials(), QStringList{u"AB004"_s});
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(SerialDistributionTest, SearchDialogOpensOnTheLastThirtyDaysUnticked) {
    // The checks run inside the handler because the dialog exists only while the click is in
    // progress.
    modals.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"查询"_s);
        EXPECT_FALSE(Find<QCheckBox>(&d, u"CheckBox1"_s)->isChecked());
        const QDate today = QDate::currentDate();
        EXPECT_EQ(Find<QDateEdit>(&d, u"DTP1"_s)->date(), today.addDays(-30));
        EXPECT_EQ(Find<QDateEdit>(&d, u"DTP2"_s)->date(), today);
        // The words between the two pickers.
        auto* between = Find<QDateEdit>(&d, u"DTP1"_s)->parentWidget()->findChild<QLabel*>();
        ASSERT_NE(between, nullptr);
        EXPECT_EQ(between->text(), u"到"_s);
        // The dialog has to be closed here for the click to return; cancelling must leave the list
        // as it was.
        Click(Find(&d, u"BtnCancel"_s));
    });
    Click(Find(window.get(), u"TBtnSearch"_s));
    EXPECT_EQ(serials().size(), 4);
}

TEST_F(SerialDistributionTest, PrintsTheRowsListed) {
    program.copyReports();
    // Leaves 35001 and 35002, the two records the printed total has to show.
    search({u"Cmbckmc"_s, u"主仓"_s, true});
    modals.then([](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        // The leading blanks are part of the expected text.
        EXPECT_EQ(r.memoText(u"Meo_hj"), u"   共打印记录数：2"_s);
    });
    Find<QAction>(window.get(), u"pop_print"_s)->trigger();
    EXPECT_EQ(modals.opened(), (QStringList{u"Tfrmchsearch_search"_s, u"ReportPreview"_s}));

    // Nothing matches, so printing brings a message instead of a preview, and no handler is queued
    // for one.
    search({u"Edtch"_s, u"none"_s});
    Find<QAction>(window.get(), u"pop_print"_s)->trigger();
    EXPECT_EQ(messages.texts(), QStringList{u"表格内没有要打印的数据！"_s});
}

} // namespace
