/*
 * Drives the enquiry, ranking and employee bill windows as an operator would and checks the rows,
 * messages, colours and printed memos that come out. The window tests start from the shop that
 * SeedEnquiryShop writes, press buttons by object name and mostly read the result from the
 * datasets of the global DM. The windows share those datasets, so a test that needs several opens
 * them one after another, each in its own block. A handler for a modal dialog is queued before the
 * click that raises it, and KhBillFromMenu or GhsBillFromMenu is set before the window it concerns
 * is built.
 */
#include "analysis/employeebills.h"
#include "analysis/goodsenquiry.h"
#include "analysis/logic/enquiryshop.h"
#include "analysis/partyenquiry.h"
#include "analysis/rankings.h"
#include "analysis/stocksummary.h"
#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "support/support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// googletest builds a new fixture for each test, so rows one test inserts or locks it takes do not
// reach the next. A window is a local of the test body and is therefore destroyed before the
// program and the scripts it uses.
class EnquiryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedEnquiryShop(program.db());
        program.copyReports();
    }

    // Column `field` of every row of the dataset, in grid order.
    static QStringList column(DataSet& rows, const QString& field) {
        QStringList out;
        // A closed dataset gives an empty list instead of a read of its rows, so an expected empty
        // list would not tell "no rows" from "not open".
        for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
            out << rows.row(i).text(field);
        return out;
    }

    // Shows the window and lets pending events run before the test looks at it. Tests that must
    // call showParty before the window appears build it themselves. The caller owns the window,
    // which goes at the end of the caller's scope.
    template <class W> std::unique_ptr<W> open() {
        auto w = std::make_unique<W>();
        w->show();
        Settle();
        return w;
    }

    // Types `text` into every box of the search dialog and searches.
    void searchWithEverywhere(QWidget* window, const QString& button, const QString& text) {
        // Queued before the click, because a modal dialog would hold the click until it closes.
        // The text is captured by value since the handler runs later.
        modals.then([text](QDialog& d) {
            // An editable combo box has a QLineEdit of its own, which this search finds too. It is
            // skipped here and filled through setEditText below.
            for (auto* e : d.findChildren<QLineEdit*>())
                if (!qobject_cast<QComboBox*>(e->parentWidget()))
                    e->setText(text);
            for (auto* c : d.findChildren<QComboBox*>())
                if (c->isEditable())
                    c->setEditText(text);
            for (auto* c : d.findChildren<QCheckBox*>())
                c->setChecked(true);
            Click(Find(&d, u"SearchBtn"_s));
        });
        Click(Find(window, button));
    }

    // Members are destroyed in reverse order, so both scripts are gone before the program and its
    // database.
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

TEST_F(EnquiryWindowTest, CustomerEnquiryFromTheListShowsTheAccountOfThatCustomer) {
    // A global that keeps its value from one test to the next, so each test that builds this
    // window sets it first.
    KhBillFromMenu = false;
    auto w = std::make_unique<Tfrmkhxs_bill_info>();
    w->showParty(u"甲"_s, 1, true);
    // Read before show(): showParty alone must already have cut the accounts down to the one
    // customer.
    EXPECT_EQ(column(*DM->FDQuery3, u"khmc"_s), QStringList{u"甲"_s});
    w->show();
    Settle();
    EXPECT_EQ(w->pages()->currentIndex(), 1);
    // The purchases page already lists that customer's lines.
    EXPECT_EQ(column(*DM->FDQuery1, u"djh"_s), (QStringList{u"TS1"_s, u"XS1"_s}));
    // Clearing the account box lists every customer at once.
    Find<QComboBox>(w.get(), u"Cmbkh_1"_s)->setEditText({});
    // No click and no Settle() comes between the edit and this check, so the box's own change
    // signal has to run the query.
    EXPECT_EQ(column(*DM->FDQuery3, u"khmc"_s), (QStringList{u"甲"_s, u"乙"_s, u"丙"_s}));
}

// 刷新 on the account page reads the accounts again also when the box is
// already blank: another computer may have saved since.
TEST_F(EnquiryWindowTest, AccountPageRefreshReadsAgainWithABlankBox) {
    KhBillFromMenu = true;
    auto w = open<Tfrmkhxs_bill_info>();
    w->pages()->setCurrentIndex(1);
    EXPECT_EQ(column(*DM->FDQuery3, u"khmc"_s), (QStringList{u"甲"_s, u"乙"_s, u"丙"_s}));
    // Written straight to the table, behind the window's back. The box is blank already and
    // clearing it again would signal no change, so the button has to read again by itself.
    program.db().exec(u"insert into khxx (khmc, pyjm) values ('丁','D')"_s);
    Click(Find(w.get(), u"TBtnRefresh1"_s));
    EXPECT_EQ(column(*DM->FDQuery3, u"khmc"_s), (QStringList{u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s}));
}

// The date range of every enquiry's search reads "from 至 to".
TEST_F(EnquiryWindowTest, SearchDatesAreJoinedByTheWordTo) {
    const auto texts = [](QDialog& d) {
        QStringList out;
        for (auto* l : d.findChildren<QLabel*>())
            out << l->text();
        return out;
    };
    auto w = open<Tfrmsprkinfo>();
    QStringList labels;
    // The label texts are copied while the dialog exists. Rejecting it leaves the window without a
    // search.
    modals.then([&](QDialog& d) {
        labels = texts(d);
        d.reject();
    });
    Click(Find(w.get(), u"TBtnSearch"_s));
    // contains() compares whole strings, so the word must be a label of its own.
    EXPECT_TRUE(labels.contains(u"至"_s)) << labels.join(u'|').toStdString();
    EXPECT_FALSE(labels.contains(u"~"_s));
}

TEST_F(EnquiryWindowTest, CustomerEnquiryKeepsItsSearchAcrossViews) {
    KhBillFromMenu = true;
    auto w = open<Tfrmkhxs_bill_info>();
    EXPECT_EQ(w->pages()->currentIndex(), 0);
    EXPECT_EQ(column(*DM->FDQuery1, u"djh"_s).size(), 3);
    // The search for P1 cuts three lines to two, TS1 and XS1. The summary then has to show P1
    // alone, its two lines folded into one row, although the search was made in the detail view.
    modals.then([](QDialog& d) {
        Find<QRadioButton>(&d, u"Opt2"_s)->setChecked(true);
        Find<QLineEdit>(&d, u"Edtspbh"_s)->setText(u"P1"_s);
        Click(Find(&d, u"SearchBtn"_s));
    });
    Click(Find(w.get(), u"TBtnSearch"_s));
    EXPECT_EQ(column(*DM->FDQuery1, u"djh"_s), (QStringList{u"TS1"_s, u"XS1"_s}));
    Click(Find(w.get(), u"Rdo2"_s));
    EXPECT_EQ(column(*DM->FDQuery2, u"sl"_s), QStringList{u"1"_s});
    EXPECT_TRUE(Find(w.get(), u"DBGridEh2"_s)->isVisible());
    // A party typed wins over the held search.
    Find<QComboBox>(w.get(), u"Cmbkh"_s)->setEditText(u"乙"_s);
    // If the typed party were added to the held search for P1, P2 could not appear. The row shows
    // that the search was dropped.
    EXPECT_EQ(column(*DM->FDQuery2, u"spbh"_s), QStringList{u"P2"_s});
}

// Thousands of customers: every party box of the window shows the one list of
// names read once, and a name typed is looked for, never added to it.
TEST_F(EnquiryWindowTest, CustomerEnquiryBoxesShareTheNamesAndAddNone) {
    KhBillFromMenu = true;
    auto w = open<Tfrmkhxs_bill_info>();
    const QList<QComboBox*> boxes = w->findChildren<QComboBox*>(QRegularExpression(u"^Cmbkh"_s));
    // With a single box the comparison of models below would hold trivially, and with none first()
    // would have nothing to return.
    ASSERT_GE(boxes.size(), 2);
    QComboBox* typed = boxes.first();
    typed->setEditText(u"丁"_s);
    // By default an editable QComboBox inserts the typed text into its list on Return. Press and
    // release go to the line edit, where real typing would land, to show that this does not happen
    // here.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent enter(type, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(typed->lineEdit(), &enter);
    }
    Settle();
    for (QComboBox* box : boxes) {
        // The same model pointer means one list in memory, not equal copies. The count stays at
        // the three seeded customers.
        EXPECT_EQ(box->model(), boxes.first()->model()) << box->objectName().toStdString();
        EXPECT_EQ(box->count(), 3) << box->objectName().toStdString();
        EXPECT_EQ(box->findText(u"丁"_s), -1) << box->objectName().toStdString();
    }
}

TEST_F(EnquiryWindowTest, SupplierSalesPageListsTheSalesOfTheSuppliersGoods) {
    GhsBillFromMenu = false;
    auto w = std::make_unique<Tfrmghsgh_bill_info>();
    // Opens on page 0, the supplier's receipts and returns. Pages 1 and 2 are read right after the
    // switch, so their rows must be there without further events, and still for S1.
    w->showParty(u"S1"_s, 0, false);
    w->show();
    Settle();
    EXPECT_EQ(column(*DM->FDQuery1, u"djh"_s), (QStringList{u"TH1"_s, u"RK1"_s}));
    w->pages()->setCurrentIndex(1);
    EXPECT_EQ(column(*DM->FDQuery3, u"djh"_s), (QStringList{u"TS1"_s, u"XS2"_s, u"XS1"_s}));
    w->pages()->setCurrentIndex(2);
    EXPECT_EQ(column(*DM->FDQuery7, u"ghsmc"_s), QStringList{u"S1"_s});
}

TEST_F(EnquiryWindowTest, GoodsEnquiryReprintsTheWholeReturnFromItsLine) {
    auto w = open<Tfrmsprkinfo>();
    EXPECT_EQ(column(*DM->FDQuery1, u"djh"_s), (QStringList{u"TH1"_s, u"RK1"_s}));
    QString words, number;
    // The memos are copied out inside the handler, while the preview and its report still exist.
    modals.then([&](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        words = r.memoText(u"Meo_Hj");
        number = r.memoText(u"Meo_Thdh");
    });
    Click(Find(w.get(), u"TBtnDJinfo"_s));
    // The total in capital numerals: 贰仟 is 2000 and 肆佰 is 400, so 2400 yuan, with 整 for no
    // fraction.
    EXPECT_EQ(words, u"贰仟肆佰元整"_s);
    EXPECT_EQ(number, u"TH1"_s);

    Click(Find(w.get(), u"Rdo2"_s));
    EXPECT_EQ(column(*DM->FDQuery2, u"sl"_s), QStringList{u"7"_s});
    // A summary row adds up several bills, here TH1 and RK1, so there is no single bill to
    // reprint. A message is expected in place of a preview.
    Click(Find(w.get(), u"TBtnDJinfo"_s));
    EXPECT_EQ(messages.last().text, u"汇总显示下不能查看详单！请转到“采购明细”显示。"_s);
}

TEST_F(EnquiryWindowTest, RankingChecksItsCountAndRanksAfterASearch) {
    auto w = open<Tfrmkhxs_index>();
    EXPECT_EQ(w->countBox()->text(), u"10"_s);
    EXPECT_EQ(column(*DM->FDQuery1, u"khmc"_s).first(), u"乙"_s);
    // Two zeros, so the check must go by the number's value: a comparison with the text "0" would
    // let this through.
    w->countBox()->setText(u"00"_s);
    Click(Find(w.get(), u"BtnSearch"_s));
    EXPECT_EQ(messages.last().text, u"输入的排行数值不能为0！"_s);
    w->countBox()->setText(u"1"_s);
    // 乙 leads in the list as opened, but 甲 leads from 1 to 5 January with 2 pieces. With the count
    // at 1, the dates must be applied before the ranking is cut: cutting first would keep 乙.
    modals.then([](QDialog& d) {
        Find<QDateEdit>(&d, u"DTP1"_s)->setDate(QDate(2024, 1, 1));
        Find<QDateEdit>(&d, u"DTP2"_s)->setDate(QDate(2024, 1, 5));
        Click(Find(&d, u"BtnSave"_s));
    });
    Click(Find(w.get(), u"TBtnSearch"_s));
    EXPECT_EQ(column(*DM->FDQuery1, u"khmc"_s), QStringList{u"甲"_s});
    EXPECT_EQ(column(*DM->FDQuery1, u"sl"_s), QStringList{u"2"_s});
}

TEST_F(EnquiryWindowTest, EmployeeSalesListFollowsItsCurrentBillAndPrintsIt) {
    auto w = open<Tfrmygxs_bill_info>();
    EXPECT_EQ(column(*DM->FDQuery1, u"djh"_s), (QStringList{u"TS1"_s, u"XS2"_s, u"XS1"_s}));
    EXPECT_EQ(column(*DM->FDQuery2, u"djid"_s), QStringList{u"TS1"_s});
    // Moving the current row is all the test does; the lines in FDQuery2 have to follow by
    // themselves.
    DM->FDQuery1->setCurrent(1);
    EXPECT_EQ(column(*DM->FDQuery2, u"spbh"_s), QStringList{u"P2"_s});
    // Another computer's draft under XS1 is no line of it.
    DM->FDQuery1->setCurrent(2);
    EXPECT_EQ(column(*DM->FDQuery2, u"spbh"_s), QStringList{u"P1"_s});
    // On account: red.
    auto* grid = Find<DataGrid>(w.get(), u"DBGridEh1"_s);
    // Row 1 is XS2 while the current row is 2, so the colour must come from the row's own data and
    // not from the current bill.
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 0), Qt::ForegroundRole).value<QColor>(),
              QColor(255, 0, 0));
}

// While another computer saves, the list is read all the same; its scratch
// list is written once the file is free, without a word to the operator.
TEST_F(EnquiryWindowTest, EmployeeBillListIsShownAtOnceAndWrittenWhenTheFileIsFree) {
    Db other(program.dbPath(), DatabasePassword());
    // SQLite's "begin immediate" takes the write lock at once while others may still read, so the
    // window can list its bills but cannot write its scratch list.
    other.exec(u"begin immediate"_s);
    auto w = open<Tfrmygcg_info>();
    EXPECT_EQ(column(*DM->FDQuery1, u"djh"_s), (QStringList{u"TH1"_s, u"RK1"_s}));
    EXPECT_EQ(program.db().count(u"select count(*) from tempygb_state"_s), 0);
    other.exec(u"commit"_s);
    QElapsedTimer waited;
    waited.start();
    // Events are pumped so that the window can retry its write. The limit of ten seconds turns a
    // write that does not come into a failed count instead of a hang. A row in tempygb_state is
    // taken as the sign that tempygb is filled.
    while (program.db().count(u"select count(*) from tempygb_state"_s) == 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(program.db().count(u"select count(*) from tempygb"_s), 5);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// The employee bill list read to its end, its scratch list written, and
// closed: right after, while two other computers save one after another,
// the program's own saves and reads wait their turn instead of being
// refused, and the list's reading holds nothing open.
TEST_F(EnquiryWindowTest, SavesRightAfterTheEmployeeBillListClosesWaitForOtherComputers) {
    {
        auto w = open<Tfrmygxs_bill_info>();
        QElapsedTimer waited;
        waited.start();
        while (program.db().count(u"select count(*) from tempygb_state"_s) == 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The close must come after the scratch list is written, or the test would not cover a
        // list read to its end.
        ASSERT_EQ(program.db().count(u"select count(*) from tempygb_state"_s), 1);
        w->close();
    }
    // Created before the threads start, since their first insert needs the table.
    program.db().execScript(u"create table saves (computer text, n integer)"_s);
    std::atomic<bool> stop{false};
    // Each thread opens its own connection, as another computer would. It holds its transaction
    // for about 3 ms and rests for about 2, so with two of them the file is seldom free for long.
    const auto computer = [&](const QString& name) {
        Db db(program.dbPath(), DatabasePassword());
        for (int n = 0; !stop; ++n) {
            Transaction t(db);
            db.exec(u"insert into saves values (?, ?)"_s, {name, n});
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            t.commit();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    std::thread b(computer, u"B"_s), c(computer, u"C"_s);
    int refused = 0;
    for (int n = 0; n < 20; ++n) {
        // A refusal is counted, not let out: an exception leaving this scope would destroy threads
        // not yet joined, which ends the process. The read after the commit is inside too, so a
        // refused read also counts.
        try {
            Transaction t(program.db());
            program.db().exec(u"insert into saves values ('A', ?)"_s, {n});
            t.commit();
            program.db().count(u"select count(*) from saves"_s);
        } catch (const DbError&) {
            ++refused;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Set before the joins, as the threads loop until they see it. They use locals of this test by
    // reference and must end before it does.
    stop = true;
    b.join();
    c.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(program.db().count(u"select count(*) from saves where computer='A'"_s), 20);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// The rankings and the account pages print their rows without a count;
// the employee bill enquiry reprints a sales-out bill without its type.
TEST_F(EnquiryWindowTest, PrintsFillOnlyTheMemosTheyOwn) {
    // The start value tells an empty memo from a handler that did not run, since it differs from
    // the empty string expected later.
    QString count = u"unset"_s, company;
    auto capture = [&](QDialog& d) {
        Report& r = qobject_cast<ReportPreview*>(&d)->report();
        count = r.memoText(u"Meo_hj");
        company = r.memoText(u"Meo_Name");
    };
    {
        auto w = open<Tfrmkhxs_index>();
        modals.then(capture);
        Click(Find(w.get(), u"TBtnPrint"_s));
        EXPECT_EQ(count, QString());
        EXPECT_TRUE(company.startsWith(u"制表单位："_s));
    }
    {
        KhBillFromMenu = false;
        auto w = std::make_unique<Tfrmkhxs_bill_info>();
        w->showParty(u"甲"_s, 1, true);
        w->show();
        Settle();
        ASSERT_EQ(w->pages()->currentIndex(), 1);
        QWidget* print = nullptr;
        // The button is looked for on the current page by the start of its name, because other
        // pages may have print buttons of their own.
        for (auto* b : w->pages()->currentWidget()->findChildren<QWidget*>())
            if (b->objectName().startsWith(u"TBtnPrint"_s))
                print = b;
        ASSERT_NE(print, nullptr);
        count = u"unset"_s;
        modals.then(capture);
        Click(print);
        EXPECT_EQ(count, QString());
    }
    {
        auto w = open<Tfrmygxs_bill_info>();
        DM->FDQuery1->setCurrent(1); // XS2, a sales-out bill
        QString type;
        modals.then(
            [&](QDialog& d) { type = qobject_cast<ReportPreview*>(&d)->report().memoText(u"Meo_xslx"); });
        // The menu entry is triggered directly, without opening the popup menu.
        Find<QAction>(w.get(), u"pop_ygxs_bill_info_print_single"_s)->trigger();
        EXPECT_EQ(type, u"-----"_s);
    }
    EXPECT_TRUE(modals.done());
}

// A sales-out template with a label before the type: the dashes run across
// both places and the label goes.
TEST(EmployeeBillPrint, TheTypesDashesTakeTheLabelsPlace) {
    Report r;
    r.loadFromText(uR"([report]
title = "t"
[page]
size = A4
[band title]
height = 20
[memo Memo15]
rect = 150 10 18 6
text = "销售类型："
[memo Meo_xslx]
rect = 168 10 32 6
text = ""
)"_s);
    NoSalesTypeOnBill(r);
    EXPECT_FALSE(r.hasMemo(u"Memo15"));
    ASSERT_TRUE(r.hasMemo(u"Meo_xslx"));
    // The label runs from 150 to 168 and the type from 168 to 200, so the joined place starts at
    // 150 and is 18 + 32 = 50 wide. Top and height stay the same.
    EXPECT_EQ(r.layout().findMemo(u"Meo_xslx")->rect, QRectF(150, 10, 50, 6));
    EXPECT_EQ(r.memoText(u"Meo_xslx"), u"-----"_s);
}

TEST_F(EnquiryWindowTest, AQuoteInEverySearchBoxIsSearchedForWithoutAnError) {
    {
        // A quote pasted into an SQL literal would end it early and make the statement fail. The
        // same text goes through four search dialogs, each window destroyed before the next opens.
        auto w = open<Tfrmkhxs_bill_info>();
        searchWithEverywhere(w.get(), u"TBtnSearch"_s, u"a'b"_s);
    }
    {
        auto w = open<Tfrmxsspinfo>();
        searchWithEverywhere(w.get(), u"TBtnSearch"_s, u"a'b"_s);
    }
    {
        auto w = open<Tfrmspjxczhinfo>();
        searchWithEverywhere(w.get(), u"TBtnSearch"_s, u"a'b"_s);
    }
    {
        auto w = open<Tfrmygcg_info>();
        searchWithEverywhere(w.get(), u"TBtnSearch"_s, u"a'b"_s);
    }
    // Leaving a quick-locate box with a quote is refused; nothing else is said.
    for (const Msg::Record& r : messages.shown())
        EXPECT_EQ(r.caption, u"定位失败"_s) << r.text.toStdString();
    EXPECT_TRUE(modals.done());
}

} // namespace
