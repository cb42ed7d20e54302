/*
 * Drives the customer, supplier, warehouse and employee list windows through their toolbar buttons
 * and dialogs, then checks messages, grid and database. ListFixture opens a window over a
 * temporary database, MsgScript records the message boxes, and ModalScript runs a queued function
 * on the next modal dialog, so that function must be queued before the click that opens the
 * dialog. Three tables of cases cover the lists, the delete guards and the account enquiries.
 * PartyWindowTest holds what is peculiar to one window, including two tests where a second
 * connection plays another computer.
 */
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/grid/gridmodel.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "masterdata/frmaddygxx.h"
#include "masterdata/frmckxx.h"
#include "masterdata/frmghsxx.h"
#include "masterdata/frmkhxx.h"
#include "masterdata/frmygxx.h"
#include "masterdata/parties.h"
#include "masterdata/partyenquiry.h"
#include "support/logic/pgserver.h"
#include "support/support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <chrono>
#include <memory>
#include <thread>

#include <sqlcipher/sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

using Icon = Msg::Icon;

// What one list window must look like and say. The four texts at the end stand in the order in
// which the empty-list test clicks their buttons.
struct ListCase {
    const char* id;
    // Makes the window only when a test asks for it; a widget cannot be built during static
    // initialisation, before the application object exists.
    DictListWindow* (*make)();
    // Compared with the meta object, and also the name under which the window is registered.
    const char* className;
    QString caption;
    QStringList tools; // objectName=caption, in order
    QStringList titles;
    QString seed; // one entry named 甲
    QString modifyEmpty, deleteEmpty, printEmpty, exportEmpty;
};

// The caller owns the new window; ListFixture::open puts it into its unique_ptr.
DictListWindow* customers() {
    return new Tfrmkhxx;
}
DictListWindow* suppliers() {
    return new Tfrmghsxx;
}
DictListWindow* warehouses() {
    return new Tfrmckxx;
}
DictListWindow* employees() {
    return new Tfrmygxx;
}

// The & in a caption marks its Alt key and is part of the button's text, so it has to be given
// here too. The warehouse and employee lists have no enquiry buttons.
const ListCase listCases[] = {
    {"customers",
     customers,
     "Tfrmkhxx",
     u"客户信息设置"_s,
     {u"TBtnAdd=新增(&N)"_s, u"TBtnModify=修改(&M)"_s, u"TBtnDelete=删除(&D)"_s, u"TBtnSearch=查找(&S)"_s,
      u"TBtnRefresh=刷新(&R)"_s, u"TBtnExport=导出Excel(&E)"_s, u"TBtnPrint=打印(&P)"_s,
      u"TBtnBuyinfo=消费情况(&I)"_s, u"TBtnBill=往来帐务(&B)"_s, u"TBtnClose=关闭(&X)"_s},
     {u"客户名称"_s, u"拼音简码"_s, u"联系人"_s, u"电话"_s, u"传真"_s, u"银行帐号"_s, u"联系地址"_s,
      u"备注"_s},
     u"insert into khxx (khmc, pyjm) values ('甲', 'J')"_s,
     u"表格内没有要修改的客户数据！"_s,
     u"表格里没有可删除的客户数据！"_s,
     u"表格内没有可打印的客户信息数据！"_s,
     u"表格内没有要导出的客户数据！"_s},
    {"suppliers",
     suppliers,
     "Tfrmghsxx",
     u"供货商设置"_s,
     {u"TBtnAdd=新增(&N)"_s, u"TBtnModify=修改(&M)"_s, u"TBtnDelete=删除(&D)"_s, u"TBtnSearch=查找(&S)"_s,
      u"TBtnRefresh=刷新(&R)"_s, u"TBtnExport=导出Excel(&E)"_s, u"TBtnPrint=打印(&P)"_s,
      u"TBtnGhinfo=供货情况(&I)"_s, u"TBtnBill=往来帐务(&B)"_s, u"TBtnClose=关闭(&X)"_s},
     {u"供货商名称"_s, u"拼音简码"_s, u"联系人"_s, u"电话"_s, u"传真"_s, u"银行帐号"_s, u"税号"_s,
      u"联系地址"_s, u"备注"_s},
     u"insert into ghsxx (ghsmc, pyjm) values ('甲', 'J')"_s,
     u"表格内没有要修改的供货商数据！"_s,
     u"表格里没有可删除的供货商数据！"_s,
     u"表格内没有可打印的供货商信息数据！"_s,
     u"表格内没有要导出的供货商数据！"_s},
    {"warehouses",
     warehouses,
     "Tfrmckxx",
     u"仓库信息设置"_s,
     {u"TBtnAdd=新增(&N)"_s, u"TBtnModify=修改(&M)"_s, u"TBtnDelete=删除(&D)"_s, u"TBtnSearch=查找(&S)"_s,
      u"TBtnRefresh=刷新(&R)"_s, u"TBtnExport=导出Excel(&E)"_s, u"TBtnPrint=打印(&P)"_s, u"TBtnClose=关闭(&X)"_s},
     {u"仓库名称"_s, u"拼音简码"_s, u"负责人"_s, u"联系电话"_s, u"备注"_s},
     u"insert into ckxx (ckmc, pyjm) values ('甲', 'J')"_s,
     u"没有要修改的仓库信息数据！"_s,
     u"表格里没有可删除的仓库数据！"_s,
     u"表格内没有要打印的仓库信息数据！"_s,
     u"表格内没有要导出的仓库数据！"_s},
    {"employees",
     employees,
     "Tfrmygxx",
     u"员工设置"_s,
     {u"TBtnAdd=新增(&N)"_s, u"TBtnModify=修改(&M)"_s, u"TBtnDelete=删除(&D)"_s, u"TBtnSearch=查找(&S)"_s,
      u"TBtnRefresh=刷新(&R)"_s, u"TBtnExport=导出Excel(&E)"_s, u"TBtnPrint=打印(&P)"_s,
      u"TBtnClose=关闭(&X)"_s},
     {u"工号"_s, u"姓名"_s, u"姓名简拼"_s, u"性别"_s, u"身份证号"_s, u"职务"_s, u"联系电话"_s, u"住址"_s,
      u"入职日期"_s, u"基本工资"_s, u"补贴工资"_s, u"备注"_s},
     u"insert into ygxx (gh, xm, pyjm, jbgz) values ('0001', '甲', 'J', 1500.5)"_s,
     u"表格内没有要修改的员工数据！"_s,
     u"表格里没有可删除的员工数据！"_s,
     u"表格内没有要打印的员工信息数据！"_s,
     u"表格内没有要导出的员工数据！"_s},
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.id;
}

// A list window opened as from the menu, with scripts for messages and dialogs.
class ListFixture {
protected:
    // Takes ownership and destroys the window opened before, so a test may open several in turn.
    // The new window is already built when the old one goes.
    void open(DictListWindow* w) {
        list.reset(w);
        list->show();
        Settle();
    }
    DataGrid* grid() { return Find<DataGrid>(list.get(), u"DBGridEh1"_s); }
    QToolButton* tool(const QString& name) { return Find<QToolButton>(list.get(), name); }
    void click(const QString& name) { Click(tool(name)); }
    // Gives the cells as displayed, top to bottom, so a test sees the grid's order and formatting
    // rather than the stored values.
    QStringList shown(int column = 0) {
        QStringList out;
        for (int r = 0; r < grid()->gridModel()->rowCount(); ++r)
            out << grid()->cellText(r, column);
        return out;
    }

    // Members are destroyed in reverse order: the window goes first, while the scripts and the
    // database it uses still exist.
    TempProgram tp;
    MsgScript msgs;
    ModalScript modal;
    std::unique_ptr<DictListWindow> list;
};

class PartyListTest : public ListFixture, public ::testing::TestWithParam<ListCase> {
protected:
    const ListCase& c() const { return GetParam(); }
};

// The entry is seeded before the window opens, so it is there at the first load and the footer
// counts 1.
TEST_P(PartyListTest, ShowsCaptionToolsAndColumns) {
    tp.db().exec(c().seed);
    open(c().make());
    EXPECT_STREQ(list->metaObject()->className(), c().className);
    EXPECT_EQ(list->windowTitle(), c().caption);
    // Collected by name prefix and compared as an ordered list, so a button that is added,
    // dropped, renamed or moved fails the test.
    QStringList tools;
    for (QToolButton* b : list->findChildren<QToolButton*>())
        if (b->objectName().startsWith(u"TBtn"_s))
            tools << b->objectName() + u'=' + b->text();
    EXPECT_EQ(tools, c().tools);
    QStringList titles;
    // Titles are read through the model's header data, which is what the header displays.
    for (int i = 0; i < grid()->columns().size(); ++i)
        titles << grid()->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(titles, c().titles);
    EXPECT_EQ(grid()->footerText(0), u"合计："_s);
    EXPECT_EQ(grid()->footerText(1), u"1"_s);
    EXPECT_EQ(shown().size(), 1);
}

// Each click must give exactly one message and go no further.
TEST_P(PartyListTest, AnEmptyListRefusesModifyDeletePrintAndExport) {
    open(c().make());
    for (const char* t : {"TBtnModify", "TBtnDelete", "TBtnPrint", "TBtnExport"})
        click(QString::fromLatin1(t));
    EXPECT_EQ(msgs.texts(), (QStringList{c().modifyEmpty, c().deleteEmpty, c().printEmpty, c().exportEmpty}));
    for (const Msg::Record& r : msgs.shown()) {
        EXPECT_EQ(r.caption, u"提示"_s);
        EXPECT_EQ(r.icon, Icon::Information);
    }
    // Neither an edit dialog nor a preview may open after the refusal.
    EXPECT_TRUE(modal.opened().isEmpty());
}

// The report templates are copied in before the click, as the preview is built from one of them.
TEST_P(PartyListTest, PrintShowsTheListThroughItsTemplate) {
    tp.copyReports();
    tp.db().exec(c().seed);
    open(c().make());
    QString count;
    // The text is taken while the preview is open, because the dialog may be gone once the click
    // returns. The cast to a reference throws if some other dialog opened.
    modal.then([&](QDialog& d) { count = dynamic_cast<ReportPreview&>(d).report().memoText(u"Meo_hj"); });
    click(u"TBtnPrint"_s);
    EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.last().text.toStdString();
    EXPECT_EQ(modal.opened(), QStringList{u"ReportPreview"_s});
    // One seeded entry gives the count 1; the leading spaces belong to the text.
    EXPECT_EQ(count, u"    共打印记录数：1"_s);
}

// Opens the window by its name alone, as code without its header would.
TEST_P(PartyListTest, IsRegisteredByClassName) {
    RegisterPartyWindows();
    std::unique_ptr<QDialog> w(CreateWindow(QString::fromLatin1(c().className), nullptr));
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->metaObject()->className(), c().className);
}

INSTANTIATE_TEST_SUITE_P(Parties, PartyListTest, ::testing::ValuesIn(listCases),
                         [](const auto& p) { return std::string(p.param.id); });

// Delete guards: an entry named 甲 with one row of another table naming it.
struct GuardCase {
    const char* id;
    DictListWindow* (*make)();
    QString entry;
    // Split at the dot into the table and the column that will hold 甲.
    QString reference; // table.column
    // Also chooses the branch of the test: a case fills in either this or the question, not both.
    QString refusal;   // empty: deleted after the question
    QString question;
};

// These strings must stay above the tables that copy them, since variables of one source file are
// initialised in the order they are defined.
const QString Customer = u"insert into khxx (khmc) values ('甲')"_s;
const QString Supplier = u"insert into ghsxx (ghsmc) values ('甲')"_s;
const QString Warehouse = u"insert into ckxx (ckmc) values ('甲')"_s;
const QString Employee = u"insert into ygxx (gh, xm) values ('0001', '甲')"_s;
const QString CustomerBusy = u"该客户已产生过业务，暂时不能删除！"_s;
const QString SupplierBusy = u"该供货商已产生过业务，暂时不能删除！"_s;
const QString WarehouseBusy = u"该仓库还存有商品，暂时不能删除！"_s;
const QString EmployeeBusy = u"该员工已参与过业务，暂时不能删除！"_s;

// The guards differ by dictionary. A ledger row holds a customer, a supplier or an employee but
// not a warehouse, which is held by a stock lot instead. Bills alone hold none of them.
const GuardCase guardCases[] = {
    {"customer_ledger", customers, Customer, u"spzhd.kh"_s, CustomerBusy, {}},
    {"customer_rebate_list", customers, Customer, u"khjbfldtemp.khmc"_s, CustomerBusy, {}},
    {"customer_sale_bill_only", customers, Customer, u"xsd.khmc"_s, {}, u"确实要删除客户〖甲〗吗？"_s},
    {"customer_repairs_only", customers, Customer, u"wxd.khmc"_s, {}, u"确实要删除客户〖甲〗吗？"_s},
    {"supplier_ledger", suppliers, Supplier, u"spzhd.ghs"_s, SupplierBusy, {}},
    {"supplier_rebate_list", suppliers, Supplier, u"ghsjbfldtemp.ghsmc"_s, SupplierBusy, {}},
    {"supplier_money_only", suppliers, Supplier, u"ghsyfkinfo.ghs"_s, {}, u"确实要删除供货商〖甲〗吗？"_s},
    {"warehouse_stock_lot", warehouses, Warehouse, u"sprkinfo.ck"_s, WarehouseBusy, {}},
    {"warehouse_ledger_only", warehouses, Warehouse, u"spzhd.ck"_s, {}, u"确实要删除仓库信息〖甲〗吗？"_s},
    {"warehouse_sale_only", warehouses, Warehouse, u"xsd.chck"_s, {}, u"确实要删除仓库信息〖甲〗吗？"_s},
    {"employee_ledger", employees, Employee, u"spzhd.jsr"_s, EmployeeBusy, {}},
    {"employee_supplier_rebate_list", employees, Employee, u"ghsjbfldtemp.jsr"_s, EmployeeBusy, {}},
    {"employee_customer_rebate_list", employees, Employee, u"khjbfldtemp.jsr"_s, EmployeeBusy, {}},
    {"employee_repairs_only", employees, Employee, u"wxd.sxjsr"_s, {}, u"确实要删除员工〖甲〗吗？"_s},
    {"employee_salary_only", employees, Employee, u"ygz_info.xm"_s, {}, u"确实要删除员工〖甲〗吗？"_s},
};

void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.id;
}

class DeleteGuardTest : public ListFixture, public ::testing::TestWithParam<GuardCase> {};

// The expected message tells the two outcomes apart: a refusal comes in place of the question, so
// there is a single message either way.
TEST_P(DeleteGuardTest, RefusesOrDeletes) {
    const GuardCase& c = GetParam();
    tp.db().exec(c.entry);
    const QStringList ref = c.reference.split(u'.');
    // A stock lot of nothing still holds the warehouse.
    tp.db().exec(u"insert into %1 (%2) values ('甲')"_s.arg(ref[0], ref[1]));
    open(c.make());
    // Taken from the window's own configuration, so the cases need not repeat the table.
    const QString table = list->config().table;
    click(u"TBtnDelete"_s);
    ASSERT_EQ(msgs.shown().size(), 1);
    const Msg::Record& r = msgs.last();
    if (!c.refusal.isEmpty()) {
        EXPECT_EQ(r.text, c.refusal);
        EXPECT_EQ(r.caption, u"删除错误"_s);
        EXPECT_EQ(r.icon, Icon::Error);
        // A refused delete leaves the entry both in the table and in the list.
        EXPECT_EQ(tp.db().count(u"select count(*) from %1"_s.arg(table)), 1);
        EXPECT_EQ(shown().size(), 1);
    } else {
        // The script answers the question with Yes, so by now the entry is deleted.
        EXPECT_EQ(r.text, c.question);
        EXPECT_EQ(r.buttons, Msg::Buttons::YesNo);
        EXPECT_EQ(tp.db().count(u"select count(*) from %1"_s.arg(table)), 0);
        EXPECT_TRUE(shown().isEmpty());
        // The bill keeps the name.
        EXPECT_EQ(tp.db().count(u"select count(*) from %1 where %2='甲'"_s.arg(ref[0], ref[1])), 1);
    }
}

// While the question waits for the operator, another computer saves
// business under the entry, or renames it (its bills going along): the
// answer Yes removes nothing, and says why.
TEST_P(DeleteGuardTest, WhatAnotherComputerDidWhileTheQuestionWaitedStillCounts) {
    const GuardCase& c = GetParam();
    // Cases that allow the delete have no business that could arrive in time to stop it.
    if (c.refusal.isEmpty())
        return;
    const QStringList ref = c.reference.split(u'.');
    tp.db().exec(c.entry);
    open(c.make());
    const QString table = list->config().table;
    // The column that holds 甲; the rename below and the restoring at the end both go by it.
    const QString name = list->config().keyColumn;
    // In the second variant 甲 becomes 乙 and the business names 乙. A check for business under 甲
    // would find none, so the delete has to notice that the entry itself is no longer as read.
    const struct {
        const char* id;
        QStringList meanwhile;
        QString said;
    } cases[] = {
        {"business saved", {u"insert into %1 (%2) values ('甲')"_s.arg(ref[0], ref[1])}, c.refusal},
        {"renamed with its business",
         {u"update %1 set %2='乙' where %2='甲'"_s.arg(table, name),
          u"insert into %1 (%2) values ('乙')"_s.arg(ref[0], ref[1])},
         u"这条资料已被另一台电脑修改或删除，没有删除。请刷新列表后再删除。"_s},
    };
    for (const auto& m : cases) {
        SCOPED_TRACE(m.id);
        QStringList said;
        // Replaces the script's handler, because the other computer's statements must run inside
        // the question: after the first check and before the answer.
        Msg::setHandler([&](const Msg::Record& r) {
            said << r.text;
            // A box with only an OK button is the closing explanation and changes nothing.
            if (r.buttons == Msg::Buttons::Ok)
                return Msg::Answer::Ok;
            for (const QString& sql : m.meanwhile)
                tp.db().exec(sql);
            return Msg::Answer::Yes;
        });
        click(u"TBtnDelete"_s);
        // First the question, then the reason why nothing was deleted.
        ASSERT_EQ(said.size(), 2);
        EXPECT_EQ(said[1], m.said);
        EXPECT_EQ(tp.db().count(u"select count(*) from %1"_s.arg(table)), 1);
        EXPECT_EQ(shown().size(), 1);
        // Giving up after the answer must also end the transaction.
        EXPECT_FALSE(tp.db().inTransaction());
        // Back to 甲 without business for the next variant. The update needs no condition, as the
        // table holds one entry.
        tp.db().exec(u"delete from %1"_s.arg(ref[0]));
        tp.db().exec(u"update %1 set %2='甲'"_s.arg(table, name));
    }
}

INSTANTIATE_TEST_SUITE_P(Guards, DeleteGuardTest, ::testing::ValuesIn(guardCases),
                         [](const auto& p) { return std::string(p.param.id); });

// The account enquiry buttons of the customer and supplier lists.
class StandInEnquiry : public QDialog, public PartyEnquiry {
public:
    // Writes the arguments down as one line, so 甲 on page 1 with loading becomes 甲|1|load.
    void showParty(const QString& name, int page, bool load) override {
        calls << u"%1|%2|%3"_s.arg(name).arg(page).arg(load ? u"load"_s : u"-"_s);
    }
    // Static because the list creates the window through the registry, and the test never holds
    // the object. It outlives each test and has to be cleared.
    static inline QStringList calls;
};

// One enquiry button: what it needs before it works and what it must then pass on.
struct EnquiryCase {
    const char* id;
    DictListWindow* (*make)();
    QString seed;
    QString button;
    QString windowClass;
    // The column of the operator table that allows this enquiry.
    QString permission;
    // A global flag of the program; the test sets it and expects the click to clear it.
    bool* flag;
    QString empty;
    QString call;
};

// Both buttons of a list share window, permission and flag, and differ only in the page and in
// whether to load. The accounts are page 1 for customers but page 2 for suppliers.
const EnquiryCase enquiryCases[] = {
    {"customer_purchases", customers, Customer, u"TBtnBuyinfo"_s, u"Tfrmkhxs_bill_info"_s, u"tjcx_khbill"_s,
     &KhBillFromMenu, u"表格内没有要查询的客户数据！"_s, u"甲|0|-"_s},
    {"customer_accounts", customers, Customer, u"TBtnBill"_s, u"Tfrmkhxs_bill_info"_s, u"tjcx_khbill"_s,
     &KhBillFromMenu, u"表格内没有要查询的客户数据！"_s, u"甲|1|load"_s},
    {"supplier_supplies", suppliers, Supplier, u"TBtnGhinfo"_s, u"Tfrmghsgh_bill_info"_s, u"tjcx_ghsbill"_s,
     &GhsBillFromMenu, u"表格内没有要查询的供货商数据！"_s, u"甲|0|-"_s},
    {"supplier_accounts", suppliers, Supplier, u"TBtnBill"_s, u"Tfrmghsgh_bill_info"_s, u"tjcx_ghsbill"_s,
     &GhsBillFromMenu, u"表格内没有要查询的供货商数据！"_s, u"甲|2|load"_s},
};

void PrintTo(const EnquiryCase& c, std::ostream* os) {
    *os << c.id;
}

class EnquiryButtonTest : public ListFixture, public ::testing::TestWithParam<EnquiryCase> {
protected:
    // The registry and the recorded calls are shared by the whole process, so what a test leaves
    // there would reach the next one.
    void TearDown() override {
        UnregisterWindow(GetParam().windowClass);
        StandInEnquiry::calls.clear();
    }
    void registerStandIn() {
        RegisterWindow(GetParam().windowClass, [](QWidget*) { return new StandInEnquiry; });
    }
};

// The button's state is settled when the list opens, hence the second open after registering.
TEST_P(EnquiryButtonTest, StaysDisabledUntilTheEnquiryIsRegistered) {
    UnregisterWindow(GetParam().windowClass);
    open(GetParam().make());
    EXPECT_FALSE(tool(GetParam().button)->isEnabled());
    registerStandIn();
    open(GetParam().make());
    EXPECT_TRUE(tool(GetParam().button)->isEnabled());
}

// The checks run in a fixed order: permission, then an entry to ask about, then the window. At the
// first click the list is empty too, yet only the permission is mentioned.
TEST_P(EnquiryButtonTest, GateThenEmptyListThenTheWindowOnItsPage) {
    const EnquiryCase& c = GetParam();
    registerStandIn();
    tp.db().exec(u"update operator set %1=0 where czy=?"_s.arg(c.permission), {CurrentOperator});
    open(c.make());
    click(c.button);
    EXPECT_EQ(msgs.texts(), QStringList{u"对不起，您没有这个权限！"_s});

    // Granted while the list stays open, so the permission has to be read at each click.
    tp.db().exec(u"update operator set %1=1 where czy=?"_s.arg(c.permission), {CurrentOperator});
    msgs.clear();
    click(c.button);
    EXPECT_EQ(msgs.texts(), QStringList{c.empty});
    EXPECT_TRUE(modal.opened().isEmpty());

    tp.db().exec(c.seed);
    // The entry was added behind the list's back and is seen only after a refresh.
    click(u"TBtnRefresh"_s);
    msgs.clear();
    *c.flag = true;
    // The flag was set just before so that the click has something to clear: this time the window
    // is opened from the list and not from the menu.
    click(c.button);
    EXPECT_TRUE(msgs.shown().isEmpty());
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(modal.opened(), QStringList{u"QDialog"_s});
    EXPECT_EQ(StandInEnquiry::calls, QStringList{c.call});
}

INSTANTIATE_TEST_SUITE_P(Enquiries, EnquiryButtonTest, ::testing::ValuesIn(enquiryCases),
                         [](const auto& p) { return std::string(p.param.id); });

class PartyWindowTest : public ListFixture, public ::testing::Test {};

// Follows one customer from the add dialog through a refused rename to a good one, with bills
// written in between.
TEST_F(PartyWindowTest, CustomerAddThenRenameCarriesTheNameIntoTheBills) {
    tp.db().exec(u"insert into khxx (khmc) values ('李四')"_s);
    open(new Tfrmkhxx);
    modal.then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"新增客户信息"_s);
        // The spaces around the name must be trimmed; the message and the query below expect the
        // bare name.
        Type(Find<QLineEdit>(&d, u"Edtkhmc"_s), u" 张三 "_s);
        Type(Find<QLineEdit>(&d, u"Edtphone"_s), u"0571'88"_s); // only the name is guarded
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        // After a good save the add dialog stays open and empties its boxes for the next entry.
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(Find<QLineEdit>(&d, u"Edtphone"_s)->text().isEmpty());
    });
    click(u"TBtnAdd"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"客户〖张三〗信息录入成功！"_s});
    // ZS was never typed; it is made from the name. The doubled quote is SQL for the single one
    // that was typed.
    EXPECT_EQ(tp.db().count(u"select count(*) from khxx where khmc='张三' and pyjm='ZS' and dh='0571''88'"_s),
              1);

    tp.db().exec(u"insert into xsd (khmc) values ('张三')"_s);
    tp.db().exec(u"insert into wxd (khmc) values ('张三')"_s);
    // Modify works on the current row, and the new customer is in row 1, below 李四.
    grid()->setCurrentIndex(grid()->gridModel()->index(1, 0));
    msgs.clear();
    modal.then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"修改客户信息"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtphone"_s)->text(), u"0571'88"_s);
        // 李四 is taken, so the first save is refused and the dialog stays. The second name is free,
        // and an edit, unlike an add, closes the dialog.
        Type(Find<QLineEdit>(&d, u"Edtkhmc"_s), u"李四"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_TRUE(d.isVisible());
        Type(Find<QLineEdit>(&d, u"Edtkhmc"_s), u"张三丰"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_FALSE(d.isVisible());
    });
    click(u"TBtnModify"_s);
    ASSERT_EQ(msgs.shown().size(), 2);
    EXPECT_EQ(msgs.shown()[0].text, u"客户名称重复，请检查！"_s);
    EXPECT_EQ(msgs.shown()[0].icon, Icon::Error);
    EXPECT_EQ(msgs.shown()[1].text, u"该客户资料修改成功！"_s);
    EXPECT_EQ(shown(), (QStringList{u"李四"_s, u"张三丰"_s}));
    // Both bills were written under 张三 and must have followed the rename.
    EXPECT_EQ(tp.db().count(u"select count(*) from xsd where khmc='张三丰'"_s), 1);
    EXPECT_EQ(tp.db().count(u"select count(*) from wxd where khmc='张三丰'"_s), 1);
}

// Another computer holding the file past the wait: the customer is not "本单",
// and the words say whether that computer reads or saves; nothing is written.
TEST_F(PartyWindowTest, ACustomerHeldOffByAnotherComputerSaysWhoAndWhatWasNotDone) {
    if (OnTestServer())
        GTEST_SKIP() << "the file's locks: on a server computers reading hold no save off";
    tp.db().exec(u"insert into khxx (khmc) values ('李四')"_s);
    open(new Tfrmkhxx);
    Db other(tp.dbPath(), DatabasePassword());
    // Shortens the program's own wait to a tenth of a second, so that each case runs into the busy
    // error quickly.
    sqlite3_busy_timeout(tp.db().handle(), 100);
    // A plain begin takes no lock in SQLite; the first select does, and keeps it until the
    // rollback.
    const auto reads = [&] {
        other.exec(u"begin"_s);
        other.count(u"select count(*) from khxx"_s);
    };
    // Takes the write lock at once, without writing anything.
    const auto saves = [&] { other.exec(u"begin immediate"_s); };
    // After the failed save the dialog must still hold the typed name, so the operator can try
    // again.
    const auto add = [&] {
        modal.then([&](QDialog& d) {
            Type(Find<QLineEdit>(&d, u"Edtkhmc"_s), u"张三"_s);
            Click(Find<QPushButton>(&d, u"BtnSave"_s));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtkhmc"_s)->text(), u"张三"_s);
        });
        click(u"TBtnAdd"_s);
    };
    const auto remove = [&] { click(u"TBtnDelete"_s); };
    const QString reading = u"另一台电脑正在读取数据（查询、打印、备份或检查），数据库忙，"_s;
    const QString saving = u"另一台电脑正在保存数据，数据库忙，"_s;
    struct Case {
        const char* name;
        std::function<void()> hold, run;
        QString text;
    };
    // With a rollback journal a reader lets a save begin and stops it at the commit, while a
    // writer stops it at the start. Both must end in a clear message.
    const Case cases[] = {
        {"an add while another reads", reads, add, reading + u"客户〖张三〗没有保存。请稍后再保存一次。"_s},
        {"an add while another saves", saves, add, saving + u"客户〖张三〗没有保存。请稍后再保存一次。"_s},
        {"a delete while another reads", reads, remove, reading + u"客户〖李四〗没有删除。请稍后再删除一次。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        c.hold();
        c.run();
        // The lock is given up before the checks, so that they read without waiting.
        other.exec(u"rollback"_s);
        ASSERT_FALSE(msgs.shown().isEmpty());
        // Only the last message counts here, because a delete asks its question first.
        EXPECT_EQ(msgs.last().text, c.text);
        EXPECT_EQ(msgs.last().caption, u"提示"_s);
        EXPECT_EQ(msgs.last().icon, Icon::Warning);
        EXPECT_EQ(shown(), QStringList{u"李四"_s});
        // Neither the add nor the delete got through: 李四 is still the only customer.
        EXPECT_EQ(tp.db().count(u"select count(*) from khxx"_s), 1);
        EXPECT_FALSE(tp.db().inTransaction());
    }
}

// Another computer adds the same name while this one saves: the look-up
// waits for that save, finds the name taken and adds nothing.
TEST_F(PartyWindowTest, ANameAnotherComputerAddsMeanwhileIsRefused) {
    // Two connections and a thread play out the race; the order of the steps below matters.
    open(new Tfrmkhxx);
    const auto other = tp.db().another();
    // Held by pointer so that the thread can commit it later.
    auto saving = std::make_unique<Transaction>(*other);
    // Not committed yet, so the name is invisible to the program while the write lock is held.
    other->exec(u"insert into khxx (khmc) values ('张三')"_s);
    // Long enough for the save to start and wait on the other computer.
    std::thread commit([&] {
        // If the commit came before the save began, the test would still pass but show nothing
        // about waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        saving->commit();
    });
    // Until the join only the thread uses the other connection.
    modal.then([&](QDialog& d) {
        Type(Find<QLineEdit>(&d, u"Edtkhmc"_s), u"张三"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_TRUE(d.isVisible());
    });
    click(u"TBtnAdd"_s);
    // Destroying a thread that is not joined ends the process, and the thread refers to local
    // variables of this test.
    commit.join();
    // One message only: the look-up ran after the other commit, so no success was reported first.
    EXPECT_EQ(msgs.texts(), QStringList{u"客户名称重复，请检查！"_s});
    EXPECT_EQ(tp.db().count(u"select count(*) from khxx where khmc='张三'"_s), 1);
}

// Three saves in one dialog: without a name, with a free one, and with the name just taken. The
// dialog stays open throughout, so one queued function is enough.
TEST_F(PartyWindowTest, SupplierDialogHasTheTaxNumberAndItsOwnTexts) {
    open(new Tfrmghsxx);
    modal.then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"新增供货商资料"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        Type(Find<QLineEdit>(&d, u"Edtghsmc"_s), u"华强"_s);
        Type(Find<QLineEdit>(&d, u"Edtshuihao"_s), u"91440300"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        Type(Find<QLineEdit>(&d, u"Edtghsmc"_s), u"华强"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
    });
    click(u"TBtnAdd"_s);
    EXPECT_EQ(msgs.texts(), (QStringList{u"供货商名称没有填写！"_s, u"供货商〖华强〗信息录入成功！"_s,
                                         u"供货商名称重复，请检查！"_s}));
    // The third save was refused, so the tax number is stored once.
    EXPECT_EQ(tp.db().count(u"select count(*) from ghsxx where shuihao='91440300'"_s), 1);
}

TEST_F(PartyWindowTest, WarehouseSearchMatchesTheRemarkByMode) {
    // Three remarks: one equal to 门店, one that contains it and one without it.
    for (const char* sql : {"insert into ckxx (ckmc, bz) values ('一号', '门店')",
                            "insert into ckxx (ckmc, bz) values ('二号', '东门店')",
                            "insert into ckxx (ckmc, bz) values ('三号', '仓库')"})
        tp.db().exec(QString::fromUtf8(sql));
    open(new Tfrmckxx);
    // Opt1 looks for the text anywhere in the remark and Opt2 for the whole remark, so 东门店 is
    // found by the first and not by the second.
    auto search = [&](bool exact) {
        modal.then([&](QDialog& d) {
            EXPECT_STREQ(d.metaObject()->className(), "Tfrmckxx_search");
            Find<QRadioButton>(&d, exact ? u"Opt2"_s : u"Opt1"_s)->setChecked(true);
            Type(Find<QLineEdit>(&d, u"Edtbz"_s), u"门店"_s);
            Click(Find<QPushButton>(&d, u"BtnSearch"_s));
        });
        click(u"TBtnSearch"_s);
    };
    search(false);
    EXPECT_EQ(shown(), (QStringList{u"一号"_s, u"二号"_s}));
    search(true);
    EXPECT_EQ(shown(), QStringList{u"一号"_s});
}

TEST_F(PartyWindowTest, EmployeeAddProposesNumbersAndKeepsSexAndDate) {
    // Prefix YG and three digits give YG001 as the first number. The settings are written before
    // the dialog opens, as it proposes the number on opening.
    WriteBaseSet(tp.db(), u"yggh_len", 3);
    WriteBaseSet(tp.db(), u"yggh_first", u"YG"_s);
    WriteBaseSet(tp.db(), u"yggh_auto", 1);
    open(new Tfrmygxx);
    const QDate hired(2023, 3, 1);
    modal.then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"新增员工资料"_s);
        auto* number = Find<QLineEdit>(&d, u"Edtgh"_s);
        EXPECT_EQ(number->text(), u"YG001"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjbgz"_s)->text(), u"0"_s);
        EXPECT_EQ(Find<QDateEdit>(&d, u"DTDate"_s)->date(), QDate::currentDate());
        EXPECT_EQ(Find<QToolButton>(&d, u"BitBtn1"_s)->toolTip(), u"自动生成工号"_s);
        Type(Find<QLineEdit>(&d, u"Edtname"_s), u"王五"_s);
        // Filled in from the name while it is typed, before any save.
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtpyjm"_s)->text(), u"WW"_s);
        Type(Find<QComboBox>(&d, u"Edtsex"_s), u"女"_s);
        Find<QDateEdit>(&d, u"DTDate"_s)->setDate(hired);
        Type(Find<QLineEdit>(&d, u"Edtjbgz"_s), u"3000.5"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        // Ready for the next: the number after the one saved, sex and date kept.
        EXPECT_EQ(number->text(), u"YG002"_s);
        EXPECT_TRUE(Find<QLineEdit>(&d, u"Edtname"_s)->text().isEmpty());
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjbgz"_s)->text(), u"0"_s);
        EXPECT_EQ(Find<QComboBox>(&d, u"Edtsex"_s)->currentText(), u"女"_s);
        EXPECT_EQ(Find<QDateEdit>(&d, u"DTDate"_s)->date(), hired);
        // A taken name is refused although the number is new.
        Type(Find<QLineEdit>(&d, u"Edtname"_s), u"王五"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        // A taken number is refused before the name is looked at.
        Type(number, u"YG001"_s);
        Type(Find<QLineEdit>(&d, u"Edtname"_s), u"赵六"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_TRUE(d.isVisible());
    });
    click(u"TBtnAdd"_s);
    // One success and two refusals, in the order of the three saves.
    ASSERT_EQ(msgs.shown().size(), 3);
    EXPECT_EQ(msgs.shown()[0].text, u"员工〖王五〗资料录入成功！"_s);
    EXPECT_EQ(msgs.shown()[1].text,
              u"员工姓名【王五】有重复，可能会影响到该员工计算提成金额，请区分一下！"_s);
    EXPECT_EQ(msgs.shown()[1].caption, u"姓名重复"_s);
    EXPECT_EQ(msgs.shown()[1].icon, Icon::Error);
    EXPECT_EQ(msgs.shown()[2].text, u"员工的工号重复，请检查！"_s);
    auto row = tp.db().first(u"select * from ygxx"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"gh"), u"YG001"_s);
    EXPECT_EQ(row->text(u"xb"), u"女"_s);
    EXPECT_EQ(row->text(u"rzrq"), u"2023-03-01"_s);
    // A Currency counts in units of 0.0001, so 3000.5 is 30005000 raw.
    EXPECT_EQ(row->money(u"jbgz"), Currency::fromRaw(30005000));
    EXPECT_EQ(row->money(u"btgz"), Currency(0));
    // Column 9 is the basic pay, which the grid shows with two decimals.
    EXPECT_EQ(grid()->cellText(0, 9), u"3000.50"_s);
}

TEST_F(PartyWindowTest, EmployeeEditShowsStoredValuesAndNumberButtonReplacesTheNumber) {
    // Turns off the automatic proposal; the button in the dialog must still work.
    WriteBaseSet(tp.db(), u"yggh_auto", 0);
    // W5 is not what the name would give (WW), so seeing it in the dialog proves that opening an
    // entry does not work the code out again.
    tp.db().exec(
        u"insert into ygxx (gh, xm, pyjm, rzrq, jbgz, btgz) values ('0007', '王五', 'W5', '2020-05-06', 1500.5, 0)"_s);
    open(new Tfrmygxx);
    modal.then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"修改员工资料"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtgh"_s)->text(), u"0007"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtpyjm"_s)->text(), u"W5"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjbgz"_s)->text(), u"1500.5"_s);
        EXPECT_EQ(Find<QDateEdit>(&d, u"DTDate"_s)->date(), QDate(2020, 5, 6));
        Click(Find<QToolButton>(&d, u"BitBtn1"_s));
        // The number after 0007, with the leading zeros kept.
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtgh"_s)->text(), u"0008"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
    });
    click(u"TBtnModify"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"该员工资料修改成功！"_s});
    EXPECT_EQ(tp.db().count(u"select count(*) from ygxx where gh='0008' and jbgz=1500.5"_s), 1);

    // Without automatic numbers the add dialog opens with an empty number.
    modal.then([&](QDialog& d) { EXPECT_TRUE(Find<QLineEdit>(&d, u"Edtgh"_s)->text().isEmpty()); });
    // The entry saved above does not matter here; only the setting decides whether a number is
    // proposed.
    click(u"TBtnAdd"_s);
}

// A row stored without a date the box can show keeps what it held through an
// edit that leaves the date alone, and takes the date once one is picked.
TEST_F(PartyWindowTest, EmployeeEditKeepsAHireDateTheBoxCannotShow) {
    WriteBaseSet(tp.db(), u"yggh_auto", 0);
    // One row without a date, and one with a date written in a form the box does not take.
    const QStringList stored = {u""_s, u"2020/1/5"_s};
    for (const QString& held : stored) {
        SCOPED_TRACE(held.toStdString());
        tp.db().exec(u"delete from ygxx"_s);
        tp.db().exec(u"insert into ygxx (gh, xm, pyjm, rzrq, jbgz, btgz) values ('0007', '王五', 'W5', ?, 0, 0)"_s,
                     {held});
        // The round without a pick comes first and must leave the stored text as it was, so the
        // second round starts from the same value.
        for (const bool pick : {false, true}) {
            open(new Tfrmygxx);
            modal.then([&](QDialog& d) {
                auto* date = Find<QDateEdit>(&d, u"DTDate"_s);
                // The box has to look empty rather than show some other date; trimmed accepts a
                // blank made of spaces.
                EXPECT_EQ(date->text().trimmed(), QString());
                if (pick)
                    date->setDate(QDate(2021, 2, 3));
                Click(Find<QPushButton>(&d, u"BtnSave"_s));
            });
            click(u"TBtnModify"_s);
            const QString want = pick ? u"2021-02-03"_s : held;
            EXPECT_EQ(tp.db().first(u"select rzrq from ygxx"_s)->text(u"rzrq"), want);
            // Puts the old text back after the picked date was saved.
            if (pick)
                tp.db().exec(u"update ygxx set rzrq=?"_s, {held});
        }
    }
}

// A pay the file cannot keep to the last 0.0001 is refused at the box; the
// largest it keeps is saved and reads back as typed.
TEST_F(PartyWindowTest, EmployeePayBeyondWhatTheFileKeepsIsRefused) {
    tp.db().exec(u"insert into ygxx (gh, xm, pyjm, jbgz, btgz) values ('0007', '王五', 'W5', 1500.5, 0)"_s);
    open(new Tfrmygxx);
    modal.then([&](QDialog& d) {
        auto* pay = Find<QLineEdit>(&d, u"Edtjbgz"_s);
        // This is 2 to the power of 39. From there on neighbouring doubles lie about 0.00012
        // apart, wider than the 0.0001 to be kept; just below it they lie half as far apart.
        Type(pay, u"549755813888"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_TRUE(d.isVisible());
        // The largest amount accepted, 0.0001 below the one refused.
        Type(pay, u"549755813887.9999"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
    });
    click(u"TBtnModify"_s);
    ASSERT_EQ(msgs.shown().size(), 2);
    EXPECT_EQ(msgs.shown()[0].text,
              u"基本工资 549755813888 太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999）！没有保存，请检查基本工资。"_s);
    EXPECT_EQ(msgs.shown()[1].text, u"该员工资料修改成功！"_s);
    // Compared as Currency, so a difference in the last of the four decimals would show.
    EXPECT_EQ(tp.db().first(u"select jbgz from ygxx"_s)->money(u"jbgz"),
              *Currency::parse(u"549755813887.9999"));
}

// The key filter drops a typed minus; a pasted one is refused as well, in
// the dictionary's dialog and in the receipt's quick add alike.
TEST_F(PartyWindowTest, EmployeePayTakesNoPastedSign) {
    tp.db().exec(u"insert into ygxx (gh, xm, jbgz, btgz) values ('0007', '王五', 1500, 200)"_s);
    // Shared by both dialogs, as their pay boxes have the same names.
    const auto pasteSigns = [](QDialog& d) {
        for (const QString& name : {u"Edtjbgz"_s, u"Edtbtgz"_s}) {
            auto* pay = Find<QLineEdit>(&d, name);
            pay->setFocus();
            // With everything selected the paste would replace the whole amount, so the minus
            // would come first, where a sign is valid.
            pay->selectAll();
            QApplication::clipboard()->setText(u"-300"_s);
            pay->paste();
            // Only the minus must stay out; what else becomes of the pasted text is left open.
            EXPECT_FALSE(pay->text().contains(u'-')) << name.toStdString();
        }
    };
    open(new Tfrmygxx);
    modal.then([&](QDialog& d) {
        pasteSigns(d);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
    });
    click(u"TBtnModify"_s);
    EXPECT_EQ(tp.db().count(u"select count(*) from ygxx where jbgz<0 or btgz<0"_s), 0);

    // The quick add dialog is neither shown nor run, as pasting into its boxes needs no event
    // loop.
    Tfrmaddygxx quick(nullptr);
    pasteSigns(quick);
}

TEST_F(PartyWindowTest, EmployeeSearchComparesSalariesAsNumbersWithinTheHireDates) {
    // Of the four, 2999 is too low, 3000 is not above 3000, and 5000 was hired in 2025, outside
    // the range. Only 丙 with 12000 passes both conditions.
    for (const char* sql : {"insert into ygxx (gh, xm, rzrq, jbgz) values ('1', '甲', '2024-01-10', 2999)",
                            "insert into ygxx (gh, xm, rzrq, jbgz) values ('2', '乙', '2024-02-10', 3000)",
                            "insert into ygxx (gh, xm, rzrq, jbgz) values ('3', '丙', '2024-03-10', 12000)",
                            "insert into ygxx (gh, xm, rzrq, jbgz) values ('4', '丁', '2025-01-10', 5000)"})
        tp.db().exec(QString::fromUtf8(sql));
    open(new Tfrmygxx);
    modal.then([&](QDialog& d) {
        // The defaults: the amount is 0, the dates do not count until the box is ticked, and the
        // range starts a week ago.
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjbgz"_s)->text(), u"0"_s);
        EXPECT_FALSE(Find<QCheckBox>(&d, u"Chk_rzrq"_s)->isChecked());
        EXPECT_EQ(Find<QDateEdit>(&d, u"DT_Rzrq1"_s)->date(), QDate::currentDate().addDays(-7));
        auto* op = Find<QComboBox>(&d, u"Cmbbtgz_tj"_s);
        EXPECT_FALSE(op->isEditable());
        EXPECT_EQ(op->count(), 7);
        // A comparison without an amount is refused and the dialog stays.
        Type(Find<QComboBox>(&d, u"Cmbjbgz_tj"_s), u">"_s);
        // An operator has been chosen and its amount is now empty, which the search must not read
        // as 0.
        Find<QLineEdit>(&d, u"Edtjbgz"_s)->clear();
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_TRUE(d.isVisible());
        Type(Find<QLineEdit>(&d, u"Edtjbgz"_s), u"3000"_s);
        Find<QCheckBox>(&d, u"Chk_rzrq"_s)->setChecked(true);
        Find<QDateEdit>(&d, u"DT_Rzrq1"_s)->setDate(QDate(2024, 1, 1));
        Find<QDateEdit>(&d, u"DT_Rzrq2"_s)->setDate(QDate(2024, 12, 31));
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
    });
    click(u"TBtnSearch"_s);
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().text, u"请输入基本工资查询！"_s);
    EXPECT_EQ(msgs.last().caption, u"提示"_s);
    // 12000 is above 3000 as a number, though not as a text.
    EXPECT_EQ(shown(1), QStringList{u"丙"_s});
    // The values stay out of the text as placeholders, so they have to be bound in this order:
    // both dates, then the amount.
    EXPECT_EQ(SearchWhere, u"rzrq between ? and ? and jbgz>?"_s);
}

} // namespace
