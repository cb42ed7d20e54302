/*
 * Shows the goods of purchases or sales in two views, detail lines and a summary, with one window
 * class configured for either side. The configuration is built once and holds the ledger, columns,
 * templates and search descriptions. The window loads the details on first show, reads the summary
 * when its radio is clicked, and applies searches to the view in use. From a detail row the whole
 * bill can be printed again, using two further datasets, so the grid keeps its rows. View 0 is the
 * details and view 1 the summary throughout.
 */
#include "analysis/goodsenquiry.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"

#include <QRadioButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Sales and purchases differ in the party column, the price title and the lr column, which is
// inserted before the unit. The unit price has no sum in its footer, unlike quantity and amount.
QList<GridColumn> detailColumns(bool sales) {
    QList<GridColumn> c = {TextColumn(u"djh"_s, u"单据号"_s, 120, GridFooter::label(u"单据合计："_s)),
                           TextColumn(u"djlx"_s, u"单据类型"_s, 66, GridFooter::count()),
                           TextColumn(u"kdrq"_s, u"开单日期"_s, 76),
                           sales ? TextColumn(u"kh"_s, u"客户名称"_s, 110)
                                 : TextColumn(u"ghs"_s, u"供货商名称"_s, 110),
                           TextColumn(u"ck"_s, u"仓库名称"_s, 76),
                           TextColumn(u"spbh"_s, u"商品编号"_s, 80),
                           TextColumn(u"spmc"_s, u"商品名称"_s, 120),
                           TextColumn(u"peijian"_s, u"附带配件"_s, 90),
                           TextColumn(u"ys"_s, u"颜色"_s, 46),
                           TextColumn(u"ch_id"_s, u"串号"_s, 120),
                           MoneyColumn(u"dj"_s, sales ? u"销售单价"_s : u"采购单价"_s, 70, false),
                           SumColumn(u"sl"_s, u"数量"_s, 46),
                           MoneyColumn(u"zje"_s, u"总金额"_s)};
    if (sales)
        c << MoneyColumn(u"lr"_s, u"利润"_s);
    c << TextColumn(u"dw"_s, u"单位"_s, 40) << TextColumn(u"cd"_s, u"产地"_s, 60)
      << TextColumn(u"jsr"_s, u"经手人"_s, 60) << TextColumn(u"czy"_s, u"操作员"_s, 70);
    return c;
}

// A summary row stands for goods rather than a bill, so there is no number, date or party column
// here, and reprint refuses to work from this view.
QList<GridColumn> summaryColumns(bool sales) {
    QList<GridColumn> c = {TextColumn(u"spbh"_s, u"商品编号"_s, 90, GridFooter::label(u"合计："_s)),
                           TextColumn(u"spmc"_s, u"商品名称"_s, 140, GridFooter::count()),
                           TextColumn(u"peijian"_s, u"附带配件"_s, 100),
                           TextColumn(u"ys"_s, u"颜色"_s, 50),
                           MoneyColumn(u"dj"_s, sales ? u"销售单价"_s : u"采购单价"_s, 80, false),
                           SumColumn(u"sl"_s, sales ? u"销售数量"_s : u"采购数量"_s, 70),
                           MoneyColumn(u"zje"_s, sales ? u"销售总金额"_s : u"采购总金额"_s, 90)};
    if (sales)
        c << MoneyColumn(u"lr"_s, u"销售利润"_s, 90);
    return c;
}

// The words of one of the two enquiries.
struct Words {
    QString detail, summary;  // "采购明细", "采购汇总"
    // Only the stem of a file name: make adds "_ls.rmf" for the details and "_hz.rmf" for the
    // summary, so "cgrk_th" gives "cgrk_th_ls.rmf" and "cgrk_th_hz.rmf".
    QString printTemplate;    // "cgrk_th"
    // A stem as well, completed with "_ls" or "_hz", so the two templates have separate
    // permissions.
    QString designPermission; // "tjcx_cgqk_designer"
    QString detailGroup, summaryGroup;
    LocateBox party; // supplier or customer box of the details search
    QString partyLabel, partyColumn;
    QString partySql;
};

// Everything that differs between the two sides is decided here from `sales`; the window itself
// works from the configuration.
GoodsEnquiryConfig make(bool sales) {
    // The values are matched to the members by position, so a member added to or moved in Words
    // needs the same change in both lists.
    const Words w = sales ? Words{u"销售明细"_s,
                                  u"销售汇总"_s,
                                  u"xsck_ts"_s,
                                  u"tjcx_xsqk_designer"_s,
                                  u"商品销售明细信息查询"_s,
                                  u"商品销售汇总信息查询"_s,
                                  CustomerLocate,
                                  u"客户名称："_s,
                                  u"kh"_s,
                                  CustomerNamesSql()}
                          : Words{u"采购明细"_s,
                                  u"采购汇总"_s,
                                  u"cgrk_th"_s,
                                  u"tjcx_cgqk_designer"_s,
                                  u"商品采购明细信息查询"_s,
                                  u"商品采购汇总信息查询"_s,
                                  SupplierLocate,
                                  u"供 货 商："_s,
                                  u"ghs"_s,
                                  SupplierNamesSql()};
    GoodsEnquiryConfig c;
    c.caption = sales ? u"商品销售情况查询    (红色行表示“销售退货单”)"_s
                      : u"商品采购情况查询     (红色行表示“采购退货单”)"_s;
    c.ledger = sales ? &SalesLedger : &PurchaseLedger;
    // Must be the code LedgerBillKind returns for an outgoing sale or a receipt, because reprint
    // compares the two to choose the template.
    c.receiptCode = sales ? u"xs"_s : u"rk"_s;
    // Compared with djlx to colour a row red, so it has to be spelled exactly as the rows carry
    // it. The same word is the second choice in the search's type list.
    c.returnType = sales ? u"销售退货"_s : u"采购退货"_s;
    c.outPrint = sales ? &SalesOutBillPrint : &ReceiptBillPrint;
    c.backPrint = sales ? &SalesReturnBillPrint : &ReturnBillPrint;
    c.summaryGuard = sales ? u"汇总显示下不能查看详单！请转到“销售明细”显示。"_s
                           : u"汇总显示下不能查看详单！请转到“采购明细”显示。"_s;
    c.emptyGuard = sales ? u"销售明细中没有数据！"_s : u"采购明细中没有数据！"_s;

    EnquiryView details;
    details.radioName = u"Rdo1"_s;
    details.radioCaption = w.detail;
    details.grid.name = u"DBGridEh1"_s;
    details.grid.data = &TDM::FDQuery1;
    details.grid.hint = u"双击查看单据！"_s;
    details.grid.columns = detailColumns(sales);
    // The word is copied into the lambda, as `c` is a local that is gone when the grid asks for
    // colours. A row without djlx stays uncoloured.
    details.grid.rowColors = [red = c.returnType](const Row& r) {
        return RowColors{r.has(u"djlx") && r.text(u"djlx") == red ? QColor(255, 0, 0) : QColor()};
    };
    details.grid.printing = {w.printTemplate + u"_ls.rmf"_s,
                             sales ? u"销售明细表格内没有要打印的数据！"_s
                                   : u"采购明细表格内没有要打印的数据！"_s,
                             u"      单据总数："_s, true};
    details.grid.exporting = {.emptyMessage = sales ? u"销售明细表格内没有要导出的数据！"_s
                                                    : u"采购明细表格内没有要导出的数据！"_s,
                              .confirmQuestion = sales ? u"确实要导出商品销售明细数据到EXCEL文件吗？"_s
                                                       : u"确实要导出商品采购明细数据到EXCEL文件吗？"_s,
                              .fileName = sales ? u"商品销售明细数据"_s : u"商品采购明细数据"_s};
    // Names the same template file as the printing above, so what is designed is what the print
    // uses.
    details.design = {w.printTemplate + u"_ls.rmf"_s, w.designPermission + u"_ls"_s,
                      DesignOrder::PermissionFirst};

    EnquiryView summary;
    summary.radioName = u"Rdo2"_s;
    summary.radioCaption = w.summary;
    summary.grid.name = u"DBGridEh2"_s;
    summary.grid.data = &TDM::FDQuery2;
    summary.grid.columns = summaryColumns(sales);
    summary.grid.printing = {w.printTemplate + u"_hz.rmf"_s,
                             sales ? u"销售汇总表格内没有要打印的数据！"_s
                                   : u"采购汇总表格内没有要打印的数据！"_s,
                             u"      单据总数："_s, true};
    summary.grid.exporting = {.emptyMessage = sales ? u"销售汇总表格内没有要导出的数据！"_s
                                                    : u"采购汇总表格内没有要导出的数据！"_s,
                              .confirmQuestion = sales ? u"确实要导出商品销售汇总数据到EXCEL文件吗？"_s
                                                       : u"确实要导出商品采购汇总数据到EXCEL文件吗？"_s,
                              .fileName = sales ? u"商品销售汇总数据"_s : u"商品采购汇总数据"_s};
    summary.design = {w.printTemplate + u"_hz.rmf"_s, w.designPermission + u"_hz"_s,
                      DesignOrder::PermissionFirst};
    // The order matters: the window takes index 0 for the details and 1 for the summary when it
    // loads, searches, refreshes and reprints.
    c.views = {details, summary};

    const QStringList kinds =
        sales ? QStringList{u"销售出库"_s, u"销售退货"_s} : QStringList{u"采购入库"_s, u"采购退货"_s};
    // Captures by value because `w` and `kinds` end with this function while the configuration
    // stays. The SQL texts are fixed here, but the names they select are read each time the lambda
    // runs, that is, each time a search is opened.
    c.detailSearch = [w, kinds] {
        EnquirySearch s;
        s.groupCaption = w.detailGroup;
        s.config.buttonName = u"SearchBtn"_s;
        s.config.stayOpenOnError = true;
        s.config.fields = {TextField(u"Edtspbh"_s, u"商品编号："_s, u"spbh"_s),
                           TextField(u"Edtspmc"_s, u"商品名称："_s, u"spmc"_s),
                           TextField(u"Edtpeijian"_s, u"附带配件："_s, u"peijian"_s),
                           ListField(u"Cmbys"_s, u"颜    色："_s, u"ys"_s, ColourNamesSql()),
                           SerialField(u"Edtch"_s, u"串    号："_s, u"ch_id"_s),
                           TextField(u"Edtdjh"_s, u"单 据 号："_s, u"djh"_s),
                           PickField(u"Cmbdjlx"_s, u"单据类型："_s, u"djlx"_s, kinds),
                           TextField(u"Edtcd"_s, u"产    地："_s, u"cd"_s),
                           ListField(w.party.name, w.partyLabel, w.partyColumn, w.partySql),
                           ListField(u"Cmbck"_s, u"仓库名称："_s, u"ck"_s, WarehouseNamesSql()),
                           ListField(u"Cmbjsr"_s, u"经 手 人："_s, u"jsr"_s, EmployeeNamesSql()),
                           ListField(u"Cmbczy"_s, u"操 作 员："_s, u"czy"_s, OperatorNamesSql()),
                           DatesField(u"开单日期："_s, u"kdrq"_s, 7)};
        // Each entry is found by its box name, so a box renamed in the fields above needs the same
        // name here; w.party supplies both for the customer or supplier.
        s.locates = {ColourLocate, WarehouseLocate, w.party, EmployeeLocate};
        s.pickOnly = {u"Cmbdjlx"_s};
        return s;
    };
    // Offers only goods, colour and date fields, as the summary has no column for a bill, party,
    // warehouse or employee to search by.
    c.summarySearch = [w] {
        EnquirySearch s;
        s.groupCaption = w.summaryGroup;
        s.config.buttonName = u"SearchBtn"_s;
        s.config.stayOpenOnError = true;
        s.config.fields = {TextField(u"Edtspbh"_s, u"商品编号："_s, u"spbh"_s),
                           TextField(u"Edtspmc"_s, u"商品名称："_s, u"spmc"_s),
                           TextField(u"Edtpeijian"_s, u"附带配件："_s, u"peijian"_s),
                           ListField(u"Cmbys"_s, u"颜    色："_s, u"ys"_s, ColourNamesSql()),
                           DatesField(u"开单日期："_s, u"kdrq"_s, 7)};
        s.locates = {ColourLocate};
        return s;
    };
    return c;
}

} // namespace

// Made on first use and never destroyed before the program ends, which the window relies on: it
// keeps a reference, and its search and print read from it later.
const GoodsEnquiryConfig& PurchaseEnquiryConfig() {
    static const GoodsEnquiryConfig config = make(false);
    return config;
}

const GoodsEnquiryConfig& SalesEnquiryConfig() {
    static const GoodsEnquiryConfig config = make(true);
    return config;
}

// The bar is filled first, then the views are built, since their radios go into a panel on that
// bar. The button handlers use views_ only when clicked, by which time it is set.
GoodsEnquiry::GoodsEnquiry(const GoodsEnquiryConfig& config, QWidget* parent)
    : EnquiryWindow(config.caption, QSize(900, 560), parent), config_(config) {
    QToolBar* bar = toolBar();
    AddTool(bar, u"TBtnSearch"_s, u"查找(&S)"_s, [this] { search(); });
    AddTool(bar, u"TBtnRefresh"_s, u"刷新(&R)"_s, [this] { refresh(); });
    AddTool(bar, u"TBtnExport"_s, u"导出Excel(&E)"_s, [this] { views_->exportGrid(); });
    AddTool(bar, u"TBtnPrint"_s, u"报表打印(&P)"_s, [this] { views_->print(this); });
    AddTool(bar, u"TBtnDesigner"_s, u"报表设计(&D)"_s, [this] { views_->design(this); });
    AddTool(bar, u"TBtnDJinfo"_s, u"查看详单(&V)"_s, [this] { reprint(); });
    AddTool(bar, u"TBtnClose"_s, u"关闭(&X)"_s, [this] { close(); });
    // Made without a parent; setLayout below hands it to the panel. It is still empty there and
    // receives its radios from the ViewSwitch constructor.
    auto* radios = new QHBoxLayout;
    auto* radioPanel = new QWidget(bar);
    radioPanel->setLayout(radios);
    bar->addWidget(radioPanel);
    views_ = std::make_unique<ViewSwitch>(config_.views, this, radios, body());
    closeOnDone(views_.get());
    // These two are opened only by reprint and belong to no view, so the view switch would not
    // close them.
    closeOnDone(&TDM::FDQuery8);
    closeOnDone(&TDM::FDQuery9);
    // Reached only by a click on a radio, after the grid has been switched. Clicking back to the
    // details therefore keeps the result of their last search, while the summary loses its own.
    views_->changed = [this](int view) {
        // The summary is read afresh, all goods; the details keep what they show.
        if (view == 1)
            loadSummary();
    };
    connect(views_->grid(0), &DataGrid::rowDoubleClicked, this, [this] { reprint(); });
}

// The ViewSwitch constructor shows the first grid but checks no radio, so show(0) is needed for
// that. It does not run `changed`, and the details are loaded explicitly.
void GoodsEnquiry::firstShow() {
    views_->show(0);
    loadDetails();
}

// Without an argument the condition is empty; firstShow and refresh use it that way.
void GoodsEnquiry::loadDetails(const SearchCondition& condition) {
    OpenStatement(&TDM::FDQuery1, GoodsDetails(*config_.ledger, condition));
}

void GoodsEnquiry::loadSummary(const SearchCondition& condition) {
    OpenStatement(&TDM::FDQuery2, GoodsSummary(*config_.ledger, condition));
}

// The view is read once, so the search fields, the statement and the target dataset all belong to
// the same view.
void GoodsEnquiry::search() {
    const bool details = views_->current() == 0;
    const EnquirySearch s = details ? config_.detailSearch() : config_.summarySearch();
    // Opens the statement directly instead of calling loadDetails or loadSummary, because those
    // return nothing and the dialog needs to know whether the search succeeded.
    auto apply = [this, details](const SearchCondition& c) {
        return OpenStatement(details ? &TDM::FDQuery1 : &TDM::FDQuery2,
                             details ? GoodsDetails(*config_.ledger, c) : GoodsSummary(*config_.ledger, c));
    };
    EnquirySearchDialog dialog(s, apply, this);
    // metaObject() gives the class of the actual window, so a derived window's dialogs get its own
    // name: the class name plus "_search" for the details or "_search_1" for the summary.
    dialog.setObjectName(QString::fromLatin1(metaObject()->className()) +
                         (details ? u"_search"_s : u"_search_1"_s));
    OpenModal(dialog);
}

// Reloads only the view shown, and with an empty condition, so the limits of an earlier search are
// not repeated.
void GoodsEnquiry::refresh() {
    if (views_->current() == 0)
        loadDetails();
    else
        loadSummary();
}

// Serves both the toolbar button and a double click on a detail row. The checks come before any
// dataset is touched: first that the details are shown, then that they hold a row.
void GoodsEnquiry::reprint() {
    if (views_->current() != 0) {
        Msg::info(config_.summaryGuard, u"提示"_s);
        return;
    }
    DataSet& rows = views_->data(0);
    if (!rows.isOpen() || rows.isEmpty()) {
        Msg::info(config_.emptyGuard, u"提醒"_s);
        return;
    }
    Msg::guard([&] {
        // The number is copied out of the row, so it no longer depends on the grid's dataset while
        // the others are opened.
        const QString djh = rows.currentRow().text(u"djh");
        // The kind is looked up in the database by bill number instead of being taken from the
        // row's type text. Any code other than receiptCode is printed as a return.
        const bool out = LedgerBillKind(DM->db(), djh) == config_.receiptCode;
        const BillPrint& member = out ? *config_.outPrint : *config_.backPrint;
        // The bill is printed whole from its header and its ledger lines,
        // whatever limits the grid.
        DataSet& lines = RoleDataSet(&TDM::FDQuery8);
        DataSet& header = RoleDataSet(&TDM::FDQuery9);
        // The second argument is true only for a purchase receipt. For a sales-out bill `out` is
        // true, but receiptCode is "xs", so it is false, as it is for returns on both sides.
        const Statement l = LedgerBillLines(djh, out && config_.receiptCode == u"rk"_s);
        lines.close();
        lines.open(l.sql, l.params);
        header.close();
        // The table and its number column come from the chosen BillPrint, as names cannot be
        // bound; the bill number is passed as the parameter.
        header.open(u"select * from %1 where %2=?"_s.arg(member.headerTable, member.numberColumn), {djh});
        PrintBillReport(member, header, lines, this);
    });
}
