/*
 * Builds the customer and the supplier enquiry windows from one window class and two
 * configurations. A configuration lists ledger pages, each with an itemised and a summary view,
 * and ends with one account page; the constructor turns it into tabs, toolbars, party boxes and
 * grids. A ledger page is narrowed either by the name in its box or by a search condition, and
 * typing a name or running a search clears the other. Loading builds a statement from these and
 * opens it in the dataset that the current view's grid shows. Widget texts are changed with
 * signals blocked, so that one user action does not load twice.
 */
#include "analysis/partyenquiry.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/namelists.h"

#include <QComboBox>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The party column sits third, and its field and title come from the caller: the supplier's sales
// page passes `kh`, because there the supplier is already chosen in the box and the customer is
// what differs from row to row.
QList<GridColumn> ledgerColumns(const QString& partyField, const QString& partyTitle,
                                const QString& dateTitle, bool profit) {
    QList<GridColumn> c = {TextColumn(u"djh"_s, u"单据号"_s, 120, GridFooter::label(u"单据合计："_s)),
                           TextColumn(u"kdrq"_s, dateTitle, 76, GridFooter::count()),
                           TextColumn(partyField, partyTitle, 110),
                           TextColumn(u"spbh"_s, u"商品编号"_s, 80),
                           TextColumn(u"spmc"_s, u"商品名称"_s, 120),
                           TextColumn(u"peijian"_s, u"附带配件"_s, 90),
                           TextColumn(u"ys"_s, u"颜色"_s, 46),
                           TextColumn(u"ch_id"_s, u"串号"_s, 120),
                           MoneyColumn(u"dj"_s, u"单价"_s, 70, false),
                           SumColumn(u"sl"_s, u"数量"_s, 46),
                           MoneyColumn(u"zje"_s, u"总金额"_s)};
    // The profit goes directly after the amount, ahead of the unit and origin columns. The supply
    // ledger passes false and has no `lr` column.
    if (profit)
        c << MoneyColumn(u"lr"_s, u"利润"_s);
    c << TextColumn(u"dw"_s, u"单位"_s, 40) << TextColumn(u"cd"_s, u"产地"_s, 60)
      << TextColumn(u"jsr"_s, u"经手人"_s, 60) << TextColumn(u"czy"_s, u"操作员"_s, 70);
    return c;
}

// `quantity` and `amount`: the titles of the summed quantity and amount ("销售数量", "销售总金额").
QList<GridColumn> summaryColumns(const QString& quantity, const QString& amount, bool profit) {
    QList<GridColumn> c = {TextColumn(u"spbh"_s, u"商品编号"_s, 90, GridFooter::label(u"商品合计："_s)),
                           TextColumn(u"spmc"_s, u"商品名称"_s, 140, GridFooter::count()),
                           TextColumn(u"peijian"_s, u"附带配件"_s, 100),
                           TextColumn(u"ys"_s, u"颜色"_s, 50),
                           TextColumn(u"dw"_s, u"单位"_s, 40),
                           SumColumn(u"sl"_s, quantity, 70),
                           MoneyColumn(u"zje"_s, amount, 90)};
    // The customer's page shows the stock before the profit, the supplier's sales page after it.
    if (profit)
        c << MoneyColumn(u"lr"_s, u"销售利润"_s, 90);
    c << SumColumn(u"kcsl"_s, u"当前库存数量"_s, 90);
    return c;
}

// Puts together one view: its grid, how that is printed and exported, and its report design. The
// account pages pass empty radio names, since they have a single view and nothing to switch.
// `printEmpty` and `exportEmpty` are the messages for a grid without rows, `confirm` the question
// put before an export.
EnquiryView view(const QString& radio, const QString& caption, const QString& grid, DataRole data,
                 const QList<GridColumn>& columns, const QString& templateName, const QString& permission,
                 const QString& printEmpty, const QString& exportEmpty, const QString& confirm,
                 const QString& fileName) {
    EnquiryView v;
    v.radioName = radio;
    v.radioCaption = caption;
    v.grid.name = grid;
    v.grid.data = data;
    v.grid.columns = columns;
    v.grid.printing = {templateName, printEmpty, u"      单据总数："_s, true};
    v.grid.exporting = {.emptyMessage = exportEmpty, .confirmQuestion = confirm, .fileName = fileName};
    // The design gets the same template name as the printing above, so the report being designed
    // is the one that is printed. The two must stay the same.
    v.design = {templateName, permission, DesignOrder::PermissionFirst};
    return v;
}

SearchField dates(const QString& label) {
    return DatesField(label, u"spzhd.kdrq"_s, 30);
}

SearchField colours() {
    return ListField(u"Cmbys"_s, u"颜    色："_s, u"spzhd.ys"_s, ColourNamesSql());
}

// The search dialog's setup for a ledger page. The party fields go between the goods code and the
// goods name: the supplier's sales page gets goods code, supplier, customer, goods name,
// accessories, colour, serial, dates.
EnquirySearch ledgerSearch(const QString& group, const QList<SearchField>& partyFields,
                           const QList<LocateBox>& locates, const QString& dateLabel) {
    EnquirySearch s;
    s.groupCaption = group;
    s.config.buttonName = u"SearchBtn"_s;
    // Pairs with the result of `apply` in search(), which is false when the statement could not be
    // opened, so that the user can correct the entry.
    s.config.stayOpenOnError = true;
    s.config.fields = {TextField(u"Edtspbh"_s, u"商品编号："_s, u"spzhd.spbh"_s)};
    s.config.fields << partyFields;
    s.config.fields << TextField(u"Edtspmc"_s, u"商品名称："_s, u"spzhd.spmc"_s)
                    << TextField(u"Edtpeijian"_s, u"附带配件："_s, u"spzhd.peijian"_s) << colours()
                    << SerialField(u"Edtch"_s, u"串    号："_s, u"spzhd.ch_id"_s) << dates(dateLabel);
    s.locates = locates;
    // The colour field is part of each ledger search, so its locate box is added here and callers
    // pass only those of their party fields.
    s.locates << ColourLocate;
    return s;
}

// The field's name is a parameter because the two windows call it differently: `Cmbkh` in the
// customer's search, `Cmbkhmc` in the supplier's sales search.
SearchField customers(const QString& name) {
    return ListField(name, u"客户名称："_s, u"spzhd.kh"_s, CustomerNamesSql());
}

SearchField suppliers() {
    return ListField(u"Cmbghs"_s, u"供 货 商："_s, u"spzhd.ghs"_s, SupplierNamesSql());
}

// One name column, carrying the total's label in its footer, then a money column for each pair of
// field and title, in the order given.
QList<GridColumn> accountColumns(const QString& key, const QString& keyTitle,
                                 const QList<std::pair<QString, QString>>& figures) {
    QList<GridColumn> c = {TextColumn(key, keyTitle, 140, GridFooter::label(u"合计："_s))};
    for (const auto& [field, title] : figures)
        c << MoneyColumn(field, title, 86);
    return c;
}

PartyEnquiryConfig customerConfig() {
    PartyEnquiryConfig c;
    c.caption = u"客户销售情况及帐务查询"_s;
    c.fromMenu = &KhBillFromMenu;
    c.partySql = CustomerNamesSql();
    LedgerPageConfig p;
    p.tabName = u"TabSheet1"_s;
    p.caption = u"客户商品购买情况"_s;
    p.boxName = u"Cmbkh"_s;
    p.heldName = u"LblSearchStr"_s;
    p.ledger = &CustomerSalesView;
    p.itemised = &KhBillItemisedView;
    // The order matters: loadView() and search() take view 0 as the itemised one and any other as
    // the summary, so the itemised view has to come first.
    p.views = {view(u"Rdo1"_s, u"流水显示"_s, u"DBGridEh1"_s, &TDM::FDQuery1,
                    ledgerColumns(u"kh"_s, u"客户名称"_s, u"销售日期"_s, true), u"khxsinfo_ls.rmf"_s,
                    u"tjcx_khbill_designer_xs_ls"_s, u"表格内没有要打印的客户购买情况流水数据！"_s,
                    u"表格内没有要导出的客户购买情况流水数据！"_s,
                    u"确实要导出客户购买情况流水数据到EXCEL文件吗？"_s, u"客户购买情况流水数据"_s),
               view(
                   u"Rdo2"_s, u"汇总显示"_s, u"DBGridEh2"_s, &TDM::FDQuery2,
                   [] {
                       // The stock column comes before the profit here.
                       QList<GridColumn> s = summaryColumns(u"销售数量"_s, u"销售总金额"_s, false);
                       // With false above, summaryColumns() leaves the profit out and ends on the
                       // stock; adding it here gives `zje`, `kcsl`, `lr`. Passing true would give
                       // `zje`, `lr`, `kcsl`.
                       s << MoneyColumn(u"lr"_s, u"销售利润"_s, 90);
                       return s;
                   }(),
                   u"khxsinfo_hz.rmf"_s, u"tjcx_khbill_designer_xs_hz"_s,
                   u"表格内没有要打印的客户购买情况汇总数据！"_s,
                   u"表格内没有要导出的客户购买情况汇总数据！"_s,
                   u"确实要导出客户购买情况汇总数据到EXCEL文件吗？"_s, u"客户购买情况汇总数据"_s)};
    p.search = [] {
        return ledgerSearch(u"客户商品购买情况查询"_s, {customers(u"Cmbkh"_s)}, {CustomerLocate},
                            u"销售日期："_s);
    };
    p.searchClass = u"Tfrmkhxs_bill_info_search"_s;
    // The page is copied into the list here, so a field of `p` set after this line would not reach
    // the window.
    c.ledgers = {p};
    c.account = {u"TabSheet2"_s,
                 u"客户帐务情况"_s,
                 u"1"_s,
                 u"Cmbkh_1"_s,
                 view({}, {}, u"DBGridEh3"_s, &TDM::FDQuery3,
                      accountColumns(u"khmc"_s, u"客户名称"_s,
                                     {{u"xszje"_s, u"销售总金额"_s},
                                      {u"tszje"_s, u"退售总金额"_s},
                                      {u"xs_ts_zje"_s, u"合计金额"_s},
                                      {u"yszje"_s, u"应收总金额"_s},
                                      {u"ys"_s, u"已收总金额"_s},
                                      {u"wszje"_s, u"未收总金额"_s},
                                      {u"yfzje"_s, u"应付总金额"_s},
                                      {u"yf"_s, u"已付总金额"_s},
                                      {u"wfzje"_s, u"未付总金额"_s}}),
                      u"khxsbillinfo.rmf"_s, u"tjcx_khbill_designer_billinfo"_s,
                      u"表格内没有要打印的客户帐务情况数据！"_s, u"表格内没有要导出的客户帐务情况数据！"_s,
                      u"确实要导出客户帐务情况数据到EXCEL文件吗？"_s, u"客户帐务情况数据"_s),
                 &CustomerAccount};
    // view() gives its grids the text for a number of bills (单据总数), but the rows here are headed
    // by a party's name, not a bill number. It can only be switched off after the account page has
    // been assigned above.
    c.account.view.grid.printing.countMemo = false;
    return c;
}

// Tabs come out as 0 supply, 1 sales, 2 account. The five views use five different datasets
// (FDQuery1 to 4, and 7): two views of this window on one dataset would overwrite each other's
// rows.
PartyEnquiryConfig supplierConfig() {
    PartyEnquiryConfig c;
    c.caption = u"供货商供货情况及帐务查询"_s;
    c.fromMenu = &GhsBillFromMenu;
    c.partySql = SupplierNamesSql();
    LedgerPageConfig supply;
    supply.tabName = u"TabSheet1"_s;
    supply.caption = u"供货商供货情况"_s;
    supply.boxName = u"Cmbghs"_s;
    supply.heldName = u"LblSearchStr"_s;
    supply.ledger = &SupplierSupplyView;
    supply.itemised = &GhsBillSupplyItemisedView;
    supply.views = {view(u"Rdo1"_s, u"流水显示"_s, u"DBGridEh1"_s, &TDM::FDQuery1,
                         ledgerColumns(u"ghs"_s, u"供货商名称"_s, u"开单日期"_s, false),
                         u"ghsghinfo_ls.rmf"_s, u"tjcx_ghsbill_designer_gh_ls"_s,
                         u"表格内没有要打印的供货流水数据！"_s, u"表格内没有要导出的供货流水数据！"_s,
                         u"确实要导出供货商供货流水数据到EXCEL文件吗？"_s, u"供货商供货流水数据"_s),
                    view(u"Rdo2"_s, u"汇总显示"_s, u"DBGridEh2"_s, &TDM::FDQuery2,
                         summaryColumns(u"供货数量"_s, u"供货总金额"_s, false), u"ghsghinfo_hz.rmf"_s,
                         u"tjcx_ghsbill_designer_gh_hz"_s, u"表格内没有要打印的供货汇总数据！"_s,
                         u"表格内没有要导出的供货汇总数据！"_s,
                         u"确实要导出供货商供货汇总数据到EXCEL文件吗？"_s, u"供货商供货汇总数据"_s)};
    supply.search = [] {
        return ledgerSearch(u"供货商供货情况查询"_s, {suppliers()}, {SupplierLocate}, u"开单日期："_s);
    };
    supply.searchClass = u"Tfrmghsgh_bill_info_search"_s;

    LedgerPageConfig sales;
    sales.tabName = u"TabSheet2"_s;
    sales.caption = u"供货商商品销售情况"_s;
    // Added to the names of the page's toolbar and buttons, as in `TBtnSearch1`. The supply page
    // has none and the account page has 2; a repeated suffix would give two buttons of the window
    // the same name.
    sales.suffix = u"1"_s;
    sales.boxName = u"Cmbghs_1"_s;
    sales.heldName = u"LblSearchStr_1"_s;
    sales.ledger = &SupplierSalesView;
    sales.itemised = &GhsBillSalesItemisedView;
    sales.views = {view(u"Rdo3"_s, u"流水显示"_s, u"DBGridEh3"_s, &TDM::FDQuery3,
                        ledgerColumns(u"kh"_s, u"客户名称"_s, u"开单日期"_s, true), u"ghsxsinfo_ls.rmf"_s,
                        u"tjcx_ghsbill_designer_xs_ls"_s, u"表格内没有要打印的销售流水数据！"_s,
                        u"表格内没有要导出的销售流水数据！"_s, u"确实要导出销售流水数据到EXCEL文件吗？"_s,
                        u"商品销售流水数据"_s),
                   view(u"Rdo4"_s, u"汇总显示"_s, u"DBGridEh4"_s, &TDM::FDQuery4,
                        summaryColumns(u"销售数量"_s, u"销售总金额"_s, true), u"ghsxsinfo_hz.rmf"_s,
                        u"tjcx_ghsbill_designer_xs_hz"_s, u"表格内没有要打印的销售汇总数据！"_s,
                        u"表格内没有要导出的销售汇总数据！"_s, u"确实要导出商品销售汇总数据到EXCEL文件吗？"_s,
                        u"商品销售汇总数据"_s)};
    sales.search = [] {
        // The customer field is named `Cmbkhmc` here, so the shared customer locate box is renamed
        // with it; the two names have to change together.
        return ledgerSearch(u"供货商商品销售情况查询"_s, {suppliers(), customers(u"Cmbkhmc"_s)},
                            {SupplierLocate, Renamed(CustomerLocate, u"Cmbkhmc"_s)}, u"开单日期："_s);
    };
    sales.searchClass = u"Tfrmghsgh_bill_sellinfo_search"_s;
    c.ledgers = {supply, sales};
    c.account = {u"TabSheet3"_s,
                 u"供货商帐务情况"_s,
                 u"2"_s,
                 u"Cmbghs_2"_s,
                 view({}, {}, u"DBGridEh5"_s, &TDM::FDQuery7,
                      accountColumns(u"ghsmc"_s, u"供货商名称"_s,
                                     {{u"xszje"_s, u"销售总金额"_s},
                                      {u"tszje"_s, u"退售总金额"_s},
                                      {u"xs_ts_zje"_s, u"合计金额"_s},
                                      {u"jhzje"_s, u"应付总金额"_s},
                                      {u"yfzje"_s, u"已付总金额"_s},
                                      {u"wfzje"_s, u"未付总金额"_s},
                                      {u"thzje"_s, u"应退总金额"_s},
                                      {u"ytzje"_s, u"已退总金额"_s},
                                      {u"wtzje"_s, u"未退总金额"_s}}),
                      u"ghsbillinfo.rmf"_s, u"tjcx_ghsbill_designer_billinfo"_s,
                      u"表格内没有要打印的供货商帐务情况数据！"_s,
                      u"表格内没有要导出的供货商帐务情况数据！"_s,
                      u"确实要导出供货商帐务情况数据到EXCEL文件吗？"_s, u"供货商帐务情况数据"_s),
                 &SupplierAccount};
    c.account.view.grid.printing.countMemo = false;
    return c;
}

QToolBar* pageTools(QWidget* page, const QString& suffix) {
    auto* bar = new QToolBar(page);
    bar->setObjectName(u"ToolBar"_s + suffix);
    return bar;
}

// A page's party box. The boxes share one list of names: a name typed is
// looked for, never added, and a box is as wide as its own minimum, not as
// its longest name (measuring thousands of names held up the first rows).
QComboBox* partyBox(QToolBar* bar, const QString& name) {
    auto* box = new QComboBox(bar);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumWidth(Scaled(160));
    bar->addWidget(box);
    return box;
}

} // namespace

// Built at the first call and kept until the program ends, so a reference to it, or to one of its
// pages, stays valid however long a window is open.
const PartyEnquiryConfig& CustomerEnquiryConfig() {
    static const PartyEnquiryConfig c = customerConfig();
    return c;
}

const PartyEnquiryConfig& SupplierEnquiryConfig() {
    static const PartyEnquiryConfig c = supplierConfig();
    return c;
}

// Makes the ledger pages in the order of the configuration and the account page after them. Tab
// `i` is therefore ledger `i`, and the account's tab index equals the number of ledgers, which
// pageChanged() relies on.
PartyEnquiryWindow::PartyEnquiryWindow(const PartyEnquiryConfig& config, QWidget* parent)
    : EnquiryWindow(config.caption, QSize(960, 580), parent), config_(config) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(u"RzPageControl1"_s);
    body()->addWidget(tabs_);
    closeOnDone(&TDM::FDQuery9);

    for (int i = 0; i < config_.ledgers.size(); ++i) {
        const LedgerPageConfig& pc = config_.ledgers.at(i);
        // Shared, because the button handlers below keep the page as well as `ledgers_`. They are
        // made before its box, label and views exist and look them up only when clicked, so these
        // must be filled in before this pass of the loop ends.
        auto page = std::make_shared<LedgerPage>();
        auto* tab = new QWidget(tabs_);
        tab->setObjectName(pc.tabName);
        auto* v = new QVBoxLayout(tab);
        v->setContentsMargins(0, 0, 0, 0);
        QToolBar* bar = pageTools(tab, pc.suffix);
        v->addWidget(bar);
        AddTool(bar, u"TBtnSearch"_s + pc.suffix, u"查找(&S)"_s, [this, i] { search(i); });
        // Drops both the search and the name, then loads the current view again. The load is
        // called outright because the box's handler ignores blank text, so clearing the box would
        // not bring it about.
        AddTool(bar, u"TBtnRefresh"_s + pc.suffix, u"刷新(&R)"_s, [this, i, page] {
            page->condition = {};
            page->held->clear();
            const QSignalBlocker quiet(page->box);
            page->box->setEditText({});
            loadView(i);
        });
        AddTool(bar, u"TBtnExport"_s + pc.suffix, u"导出Excel(&E)"_s, [page] { page->views->exportGrid(); });
        AddTool(bar, u"TBtnPrint"_s + pc.suffix, u"报表打印(&P)"_s, [this, page] { page->views->print(this); });
        AddTool(bar, u"TBtnDesigner"_s + pc.suffix, u"报表设计(&G)"_s,
                [this, page] { page->views->design(this); });
        AddTool(bar, u"TBtnClose"_s + pc.suffix, u"关闭(&X)"_s, [this] { close(); });
        bar->addSeparator();
        page->box = partyBox(bar, pc.boxName);
        // Never shown: it carries the text of the search condition in force, and is set and
        // cleared together with `page->condition`.
        page->held = new QLabel(tab);
        page->held->setObjectName(pc.heldName);
        page->held->hide();
        auto* radios = new QHBoxLayout;
        auto* radioPanel = new QWidget(bar);
        radioPanel->setLayout(radios);
        bar->addWidget(radioPanel);
        page->views = std::make_unique<ViewSwitch>(pc.views, tab, radios, v);
        // Takes the index and not the page: the page owns the view switch that stores this
        // function, so a shared pointer held here would form a ring and the page would never be
        // freed.
        page->views->changed = [this, i](int) { loadView(i); };
        closeOnDone(page->views.get());
        connect(page->box, &QComboBox::editTextChanged, this, [this, i, page](const QString& text) {
            // Each keystroke lists the text typed so far; a cleared box keeps the rows.
            if (text.trimmed().isEmpty())
                return;
            // A typed name replaces the last search. If the condition stayed, loadView() would
            // pass both on and the name would be looked for only within the old search.
            page->condition = {};
            page->held->clear();
            loadView(i);
        });
        tabs_->addTab(tab, pc.caption);
        ledgers_ << page;
    }

    const AccountPageConfig& ac = config_.account;
    auto* tab = new QWidget(tabs_);
    tab->setObjectName(ac.tabName);
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(0, 0, 0, 0);
    QToolBar* bar = pageTools(tab, ac.suffix);
    v->addWidget(bar);
    AddTool(bar, u"TBtnRefresh"_s + ac.suffix, u"刷新(&R)"_s, [this] {
        // Every party, read again also when the box was blank already.
        {
            // Blocked only for the clearing. Otherwise emptying a filled box would load through
            // pageChanged() and then a second time below.
            const QSignalBlocker quiet(accountBox_);
            accountBox_->setEditText({});
        }
        loadAccount();
    });
    AddTool(bar, u"TBtnExport"_s + ac.suffix, u"导出Excel(&E)"_s, [this] { account_->exportGrid(); });
    AddTool(bar, u"TBtnPrint"_s + ac.suffix, u"报表打印(&P)"_s, [this] { account_->print(this); });
    AddTool(bar, u"TBtnDesigner"_s + ac.suffix, u"报表设计(&G)"_s, [this] { account_->design(this); });
    AddTool(bar, u"TBtnClose"_s + ac.suffix, u"关闭(&X)"_s, [this] { close(); });
    bar->addSeparator();
    accountBox_ = partyBox(bar, ac.boxName);
    // No radio layout is passed, as there is only this one view.
    account_ = std::make_unique<ViewSwitch>(QList<EnquiryView>{ac.view}, tab, nullptr, v);
    closeOnDone(account_.get());
    // Unlike the ledger boxes, a blank text counts here too: clearing the box by hand loads the
    // accounts again without a name.
    connect(accountBox_, &QComboBox::editTextChanged, this, [this] { pageChanged(); });
    tabs_->addTab(tab, ac.caption);
    // Connected after the last tab is added. A tab widget makes its first tab current as it is
    // added and signals that, which would run pageChanged() on a window still half built.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
}

// Puts one name into the boxes of all pages and turns to `page`, silently, then loads at most
// once. With `load` false only the texts and the tab are set; firstShow() keeps those texts when
// it fills the boxes.
void PartyEnquiryWindow::showParty(const QString& name, int page, bool load) {
    {
        // Blocks only the tab widget's own signal; the page still turns. Unblocked, the new page
        // would load with the name its box held before.
        const QSignalBlocker quietTabs(tabs_);
        tabs_->setCurrentIndex(page);
    }
    for (const auto& p : ledgers_) {
        const QSignalBlocker quiet(p->box);
        p->box->setEditText(name);
    }
    {
        const QSignalBlocker quiet(accountBox_);
        accountBox_->setEditText(name);
    }
    if (load)
        pageChanged();
}

void PartyEnquiryWindow::firstShow() {
    HourglassGuard hourglass;
    // Opened from the menu, the window starts on its first tab; otherwise the tab chosen by
    // showParty() stays.
    if (*config_.fromMenu) {
        const QSignalBlocker quietTabs(tabs_);
        tabs_->setCurrentIndex(0);
    }
    // Thousands of parties: one list of names serves every box, instead of
    // an item of each name made for each box before the first rows show.
    auto* names = new QStringListModel(NameList(config_.partySql), this);
    QList<QComboBox*> boxes{accountBox_};
    for (const auto& p : ledgers_) {
        p->condition = {};
        p->held->clear();
        boxes << p->box;
    }
    for (QComboBox* box : boxes) {
        // The opener's text stays.
        const QSignalBlocker quiet(box);
        // Giving a combo box a model selects the first entry and writes it into the edit field.
        // The text is therefore saved and put back, and the signals are blocked so that the first
        // name in the list does not start a load.
        const QString text = box->currentText();
        box->setModel(names);
        box->setEditText(text);
    }
    ledgers_.first()->views->show(0);
    // Loads the first ledger whichever tab is in front, since pageChanged() does not load that
    // page when the user turns to it later.
    loadView(0);
}

// Opens the statement for the page's current view, from both the box's text and the held
// condition, in that view's own dataset. It also sets the page's itemised flag, a variable outside
// the window that the configuration points to, so the flag follows the view last loaded.
void PartyEnquiryWindow::loadView(int page) {
    const LedgerPageConfig& pc = config_.ledgers.at(page);
    LedgerPage& p = *ledgers_.at(page);
    const int view = p.views->current();
    *pc.itemised = view == 0;
    const QString party = p.box->currentText();
    const Statement s = view == 0 ? LedgerItemised(*pc.ledger, party, p.condition)
                                  : LedgerSummary(*pc.ledger, party, p.condition);
    OpenStatement(pc.views.at(view).grid.data, s);
}

void PartyEnquiryWindow::loadAccount() {
    OpenStatement(config_.account.view.grid.data, config_.account.statement(accountBox_->currentText()));
}

void PartyEnquiryWindow::pageChanged() {
    // Example for the supplier's window with its two ledgers: index 2 is the account, index 1 the
    // sales ledger, and index 0 opens nothing here and keeps the rows it has.
    const int page = tabs_->currentIndex();
    if (page == ledgers_.size()) {
        loadAccount();
        return;
    }
    // A later ledger page opens on its itemised view for its party box alone;
    // its held condition waits for the view buttons.
    if (page > 0) {
        LedgerPage& p = *ledgers_.at(page);
        const LedgerPageConfig& pc = config_.ledgers.at(page);
        // Back to the itemised view first, so that the selected view agrees with the flag and the
        // dataset used below.
        p.views->show(0);
        *pc.itemised = true;
        OpenStatement(pc.views.at(0).grid.data, LedgerItemised(*pc.ledger, p.box->currentText(), {}));
    }
}

void PartyEnquiryWindow::search(int page) {
    const LedgerPageConfig& pc = config_.ledgers.at(page);
    auto p = ledgers_.at(page);
    *pc.itemised = p->views->current() == 0;
    // Runs while the dialog is open, which is modal, so the reference to the page's configuration
    // outlives it. The view is read afresh on each call.
    auto apply = [p, &pc](const SearchCondition& c) {
        const int view = p->views->current();
        // The party is left blank on purpose: a search stands for itself and is not narrowed by a
        // name still in the box.
        const Statement s = view == 0 ? LedgerItemised(*pc.ledger, {}, c) : LedgerSummary(*pc.ledger, {}, c);
        if (!OpenStatement(pc.views.at(view).grid.data, s))
            return false;
        // Reached only once the rows are open. After a failed search the earlier condition, its
        // label and the name in the box are unchanged, and the view buttons go on using them.
        p->condition = c;
        p->held->setText(c.where);
        const QSignalBlocker quiet(p->box);
        p->box->setEditText({});
        return true;
    };
    EnquirySearchDialog dialog(pc.search(), apply, this);
    dialog.setObjectName(pc.searchClass);
    OpenModal(dialog);
}
