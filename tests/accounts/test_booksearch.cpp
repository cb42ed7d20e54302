/*
 * Checks the search dialogs of the account books, and a search run from end to end on a small
 * payables book. The fixture stores three receipts with one payment each and shows the book;
 * search() then fills in the dialog from inside the modal call and presses its button. The result
 * is read from the data sets behind the window, FDQuery1 for the bills and FDQuery2 for the
 * payments of the current one. The last test leaves the window aside and looks only at query
 * plans.
 */
#include "accounts/booksearch.h"
#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"
#include "support/support.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The supplier payables book as far as its search needs it: receipts newest
// first, their payments below.
const ListConfig& payablesBook() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for every window made from it.
    static const ListConfig config = [] {
        ListConfig c;
        // A pointer to member: it names the data set without needing a data module yet. listed()
        // reads the same member.
        c.data = &TDM::FDQuery1;
        c.table = u"rkd"_s;
        c.select = u"select rkid,rkrq,ghs,fkfs,shck,yfje,yf,wfje,rkjsr,czy,bz from rkd"_s;
        c.order = u"order by rkid desc"_s;
        c.key = u"rkid"_s;
        c.columns = {{.field = u"rkid"_s, .title = u"入库单号"_s},
                     {.field = u"ghs"_s, .title = u"供货商名称"_s}};
        // The window hands itself over when it asks for its search dialog.
        c.makeSearch = [](ListWindow& w) { return MakeBookSearch(u"Tfrmghsyfk_search"_s, w); };
        DetailGrid d;
        d.name = u"DBGridEh2"_s;
        d.data = &TDM::FDQuery2;
        d.select = u"select fkid,fkrq,ghs,fkje,jsr,czy,bz,rkid from ghsyfkinfo"_s;
        // The link between the grids: the rkid of the current bill is the value looked up in the
        // rkid column of the payments.
        d.masterColumn = u"rkid"_s;
        d.column = u"rkid"_s;
        d.columns = {{.field = u"fkid"_s, .title = u"付款单号"_s}};
        c.detail = d;
        c.loadOnShow = true;
        return c;
    }();
    return config;
}

class BookSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only this supplier is on file. The other name used below appears on a receipt alone,
        // which the search for a name outside the list depends on.
        db().exec(u"insert into ghsxx (ghsmc) values ('华兴数码')"_s);
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        for (const char* no : {"RK2024010001", "RK2024010002", "RK2024020001"}) {
            // no[7] is the last digit of the month: '1' in RK2024010001, '2' in RK2024020001. Only
            // the third receipt therefore goes to the second supplier.
            db().exec(u"insert into rkd (rkid, rkrq, ghs, fkfs) values (?, ?, ?, '挂帐')"_s,
                      {QString::fromLatin1(no), today, no[7] == '2' ? u"远方通讯"_s : u"华兴数码"_s});
            db().exec(u"insert into ghsyfkinfo (fkid, rkid, fkje) values (?, ?, 10)"_s,
                      {u"FK"_s + QString::fromLatin1(no), QString::fromLatin1(no)});
        }
        // Created after the rows are stored, because showing the window is what loads them.
        book = std::make_unique<ListWindow>(payablesBook());
        book->show();
        Settle();
    }
    Db& db() { return program.db(); }
    QStringList listed() {
        QStringList l;
        DataSet& rows = *program.dm().FDQuery1;
        // A closed data set counts as an empty list.
        for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
            l << rows.row(i).text(u"rkid");
        return l;
    }
    // Searches the book through its dialog; true when the dialog closed.
    bool search(const QString& criterion, const QString& value, bool exact) {
        bool closed = false;
        // Runs inside book->search() below, so capturing the locals by reference is sound.
        modals.then([&](QDialog& d) {
            Find<QRadioButton>(&d, exact ? u"Opt2"_s : u"Opt1"_s)->setChecked(true);
            auto* criteria = Find<QComboBox>(&d, u"TiaoJianCmb"_s);
            // Chosen before the value is entered, because the criterion decides whether the combo
            // box or the plain edit is visible.
            criteria->setCurrentIndex(criteria->findText(criterion));
            auto* values = Find<QComboBox>(&d, u"Cmbfkfs"_s);
            if (values->isVisibleTo(&d))
                Type(values, value);
            else
                Type(Find<QLineEdit>(&d, u"SearchStrEdt"_s), value);
            Click(Find<QPushButton>(&d, u"SearchBtn"_s));
            // Read straight after the click. It stays false if the dialog remained open or never
            // appeared.
            closed = !d.isVisible();
        });
        book->search();
        return closed;
    }

    // Members are destroyed in reverse order, so the window goes first and the program whose data
    // it uses goes last.
    TempProgram program;
    MsgScript msgs;
    ModalScript modals;
    std::unique_ptr<ListWindow> book;
};

TEST_F(BookSearchTest, EachBookOffersItsCriteriaAndLists) {
    // combo names the value box of the dialog, listed the criterion to choose, and items what the
    // box must then offer.
    struct Case {
        QString className, group, combo;
        bool editable;
        QStringList criteria;
        QString listed;
        QStringList items;
    };
    const Case cases[] = {
        {u"Tfrmghsyfk_search"_s,
         u"供货商应付款查询"_s,
         u"Cmbfkfs"_s,
         true,
         {u"入库单号"_s, u"入库日期"_s, u"供货商名称"_s, u"付款方式"_s, u"收货仓库"_s, u"经手人"_s,
          u"操作员"_s, u"备注"_s},
         u"付款方式"_s,
         {u"现付"_s, u"挂帐"_s}},
        {u"Tfrmghsysk_search"_s,
         u"供货商应退款查询"_s,
         u"Cmbfkfs"_s,
         true,
         {u"单据编号"_s, u"开单日期"_s, u"供货商名称"_s, u"退款方式"_s, u"单据类型"_s, u"经手人"_s,
          u"操作员"_s, u"备注"_s},
         u"单据类型"_s,
         {u"退货单"_s, u"价保单"_s, u"返利单"_s}},
        {u"Tfrmkhysk_search"_s,
         u"客户应收款查询"_s,
         u"Cmblx"_s,
         true,
         {u"销售单号"_s, u"销售日期"_s, u"客户名称"_s, u"付款方式"_s, u"销售类型"_s, u"出货仓库"_s,
          u"经手人"_s, u"操作员"_s, u"备注"_s},
         u"销售类型"_s,
         {u"零售"_s, u"批发"_s}},
        {u"Tfrmkhytk_search"_s,
         u"客户应退款查询"_s,
         u"Cmbfkfs"_s,
         false,
         {u"单据编号"_s, u"开单日期"_s, u"客户名称"_s, u"付款方式"_s, u"单据类型"_s, u"经手人"_s, u"操作员"_s,
          u"备注"_s},
         u"付款方式"_s,
         {u"现付"_s, u"挂帐"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString());
        // The test owns the dialog and deletes it at the end of each turn. The same payables
        // window serves all four, since the class name alone selects the dialog.
        std::unique_ptr<QDialog> d(MakeBookSearch(c.className, *book));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->objectName(), c.className);
        EXPECT_EQ(d->windowTitle(), u"查询"_s);
        EXPECT_EQ(Find<QGroupBox>(d.get(), u"GroupBox1"_s)->title(), c.group);
        auto* criteria = Find<QComboBox>(d.get(), u"TiaoJianCmb"_s);
        QStringList offered;
        for (int i = 0; i < criteria->count(); ++i)
            offered << criteria->itemText(i);
        // Compares the order as well as the names.
        EXPECT_EQ(offered, c.criteria);
        auto* values = Find<QComboBox>(d.get(), c.combo);
        EXPECT_EQ(values->isEditable(), c.editable);
        // One box can serve several criteria, so its items are read only after the choice is made.
        criteria->setCurrentIndex(criteria->findText(c.listed));
        QStringList items;
        for (int i = 0; i < values->count(); ++i)
            items << values->itemText(i);
        EXPECT_EQ(items, c.items);
    }
    // An unknown name yields no dialog rather than a default one.
    EXPECT_EQ(MakeBookSearch(u"Tfrmother_search"_s, *book), nullptr);
}

TEST_F(BookSearchTest, ASearchLoadsTheBookWithTheMatchingBills) {
    struct Case {
        const char* name;
        QString criterion, value;
        bool exact;
        QStringList found;
    };
    // 202401 is part of RK2024010001 and RK2024010002 but not of RK2024020001, and the matches
    // come newest first. As an exact value it equals no number. The quote must be taken as plain
    // text and simply match nothing.
    const Case cases[] = {
        {"part of a number", u"入库单号"_s, u"202401"_s, false, {u"RK2024010002"_s, u"RK2024010001"_s}},
        {"exact needs the whole number", u"入库单号"_s, u"202401"_s, true, {}},
        {"a name not in the list", u"供货商名称"_s, u"远方"_s, false, {u"RK2024020001"_s}},
        {"a quote", u"入库单号"_s, u"O'N"_s, false, {}},
    };
    // The cases share one window, and each search replaces the one before: the third finds a bill
    // although the second left the list empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog closes even when nothing matches.
        EXPECT_TRUE(search(c.criterion, c.value, c.exact));
        EXPECT_EQ(listed(), c.found);
        DataSet& payments = *program.dm().FDQuery2;
        // With no bill listed the payments must be closed, not left showing those of the previous
        // search.
        if (c.found.isEmpty()) {
            EXPECT_FALSE(payments.isOpen());
        } else {
            ASSERT_TRUE(payments.isOpen());
            ASSERT_EQ(payments.rowCount(), 1);
            // The first bill found becomes the current one, so the single payment listed is its
            // own.
            EXPECT_EQ(payments.row(0).text(u"rkid"), c.found.first());
        }
    }
    EXPECT_TRUE(msgs.shown().isEmpty());
    // A refresh drops the last search, which had found nothing, and all three receipts return.
    book->refresh();
    EXPECT_EQ(listed().size(), 3);
}

// The criteria that name a bill, its date, its party or its handler find
// their bills through an index in every book.
TEST_F(BookSearchTest, IndexedCriteriaAvoidAWalkOfTheBook) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans";
    // key is the column the book is sorted by, so the plan is judged with the sort included.
    struct Case {
        QString table, column, key;
    };
    const Case cases[] = {
        {u"rkd"_s, u"rkid"_s, u"rkid"_s},   {u"rkd"_s, u"ghs"_s, u"rkid"_s},
        {u"rkd"_s, u"rkjsr"_s, u"rkid"_s},  {u"ghsytk"_s, u"djid"_s, u"djid"_s},
        {u"ghsytk"_s, u"ghs"_s, u"djid"_s}, {u"ghsytk"_s, u"jsr"_s, u"djid"_s},
        {u"xsd"_s, u"xsid"_s, u"xsid"_s},   {u"xsd"_s, u"khmc"_s, u"xsid"_s},
        {u"xsd"_s, u"xsjsr"_s, u"xsid"_s},  {u"khyfk"_s, u"djid"_s, u"djid"_s},
        {u"khyfk"_s, u"khmc"_s, u"djid"_s}, {u"khyfk"_s, u"jsr"_s, u"djid"_s},
    };
    for (const Case& c : cases) {
        // The second case, for example, becomes: select * from rkd where ghs=? order by rkid desc.
        const QString sql = u"select * from %1 where %2=? order by %3 desc"_s.arg(c.table, c.column, c.key);
        EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
    }
}

} // namespace
