/*
 * Runs the employee bill enquiries for sales and purchases as one window class fed by a static
 * configuration. The configuration names the datasets, columns, templates and search fields, and
 * the window builds its bar and two stacked grids from it. A load fills the upper list; its row
 * changes and resets then reload the lines of the current bill below. Apart from that, a
 * single-shot timer writes pending bills in small steps while neither list is being read. The
 * datasets belong to the shared data module, so the window registers them to be closed when it is
 * done.
 */
#include "analysis/employeebills.h"

#include "app/logic/dm.h"
#include "app/logic/savedlines.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"

#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The two kinds share one layout; `sales` picks the party column, the wording, the print templates
// and the extra lr column.
EmployeeBillsConfig make(EmployeeBills kind) {
    const bool sales = kind == EmployeeBills::Sales;
    EmployeeBillsConfig c;
    c.kind = kind;
    c.caption = sales ? u"员工经手销售情况查询     (红色行表示“挂帐”)"_s
                      : u"员工经手商品采购情况查询     (红色行表示“挂帐”)"_s;
    c.list.grid.name = u"DBGridEh1"_s;
    c.list.grid.data = &TDM::FDQuery1;
    c.list.grid.columns = {TextColumn(u"djh"_s, u"单据编号"_s, 120, GridFooter::label(u"单据合计："_s)),
                           TextColumn(u"kdrq"_s, u"开单日期"_s, 76, GridFooter::count()),
                           TextColumn(u"jsr"_s, u"经手员工"_s, 66),
                           TextColumn(u"djlx"_s, u"单据类型"_s, 66),
                           TextColumn(u"fkfs"_s, u"付款方式"_s, 60),
                           sales ? TextColumn(u"kh"_s, u"客户名称"_s, 120)
                                 : TextColumn(u"ghs"_s, u"供货商名称"_s, 120),
                           TextColumn(u"ck"_s, u"仓库名称"_s, 76),
                           MoneyColumn(u"ysje"_s, sales ? u"应收金额"_s : u"应付金额"_s),
                           MoneyColumn(u"ys"_s, sales ? u"已收金额"_s : u"已付金额"_s),
                           MoneyColumn(u"wsje"_s, sales ? u"未收金额"_s : u"未付金额"_s)};
    if (sales)
        c.list.grid.columns << MoneyColumn(u"lr"_s, u"利润"_s);
    c.list.grid.columns << TextColumn(u"czy"_s, u"操作员"_s, 70) << TextColumn(u"bz"_s, u"备注"_s, 120);
    // A bill on account gets red, the others an invalid QColor, which stands for no colour. The
    // field is tested with has() first, so a row without fkfs is left plain.
    c.list.grid.rowColors = [](const Row& r) {
        return RowColors{r.has(u"fkfs") && r.text(u"fkfs") == u"挂帐"_s ? QColor(255, 0, 0) : QColor()};
    };
    c.list.grid.printing = {sales ? u"ygspxsck.rmf"_s : u"ygspcgrk.rmf"_s, u"表格内没有要打印的单据！"_s,
                            u"      单据总数："_s, true};
    c.list.grid.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                             .confirmQuestion = sales ? u"确实要导出员工经手商品销售情况到EXCEL文件吗？"_s
                                                      : u"确实要导出员工经手商品采购情况到EXCEL文件吗？"_s,
                             .fileName = sales ? u"员工经手商品销售情况"_s : u"员工经手商品采购情况"_s};
    c.lines.name = u"DBGridEh2"_s;
    c.lines.data = &TDM::FDQuery2;
    c.lines.columns = {TextColumn(u"djid"_s, u"单据编号"_s, 120, GridFooter::label(u"商品合计："_s)),
                       TextColumn(u"spbh"_s, u"商品编号"_s, 80, GridFooter::count()),
                       TextColumn(u"spmc"_s, u"商品名称"_s, 130),
                       TextColumn(u"peijian"_s, u"附带配件"_s, 90),
                       TextColumn(u"ys"_s, u"颜色"_s, 46),
                       TextColumn(u"ch_id"_s, u"串号"_s, 120),
                       MoneyColumn(u"dj"_s, u"单价"_s, 70, false),
                       SumColumn(u"sl"_s, u"数量"_s, 46),
                       MoneyColumn(u"zje"_s, u"总金额"_s),
                       TextColumn(u"dw"_s, u"单位"_s, 40),
                       TextColumn(u"cd"_s, u"产地"_s, 60)};
    c.outPrint = sales ? &SalesOutBillPrint : &ReceiptBillPrint;
    c.backPrint = sales ? &SalesReturnBillPrint : &ReturnBillPrint;
    c.printOneName = sales ? u"pop_ygxs_bill_info_print_single"_s : u"pop_ygcginfo_print_single"_s;
    c.printAllName = sales ? u"pop_ygxs_bill_info_printall"_s : u"spop_ygcginfo_print_all"_s;
    c.searchClass = sales ? u"Tfrmygxs_billl_info_search"_s : u"Tfrmygcg_info_search"_s;
    // A function rather than a ready value: ListField queries its names when it is called, so each
    // opening of the search reads the dictionaries afresh although the configuration is built
    // once.
    c.search = [sales, kind] {
        EnquirySearch s;
        s.groupCaption = sales ? u"员工经手销售明细信息查询"_s : u"员工经手商品采购情况查询"_s;
        s.config.buttonName = u"SearchBtn"_s;
        s.config.stayOpenOnError = true;
        s.config.fields = {ListField(u"Cmbjsr"_s, u"经手员工："_s, u"jsr"_s, EmployeeNamesSql()),
                           sales ? ListField(u"Cmbkh"_s, u"客户名称："_s, u"kh"_s, CustomerNamesSql())
                                 : ListField(u"Cmbghs"_s, u"供 货 商："_s, u"ghs"_s, SupplierNamesSql()),
                           TextField(u"Edtdjh"_s, u"单 据 号："_s, u"djh"_s),
                           PickField(u"Cmbdjlx"_s, u"单据类型："_s, u"djlx"_s,
                                     {EmployeeBillOut(kind), EmployeeBillBack(kind)}),
                           ListField(u"Cmbck"_s, u"仓库名称："_s, u"ck"_s, WarehouseNamesSql()),
                           ListField(u"Cmbczy"_s, u"操 作 员："_s, u"czy"_s, OperatorNamesSql()),
                           DatesField(u"开单日期："_s, u"kdrq"_s, 7)};
        // These find their boxes by object name, so each must match a field above: Cmbjsr, Cmbkh
        // or Cmbghs, and Cmbck.
        s.locates = {EmployeeLocate, sales ? CustomerLocate : SupplierLocate, WarehouseLocate};
        s.pickOnly = {u"Cmbdjlx"_s};
        return s;
    };
    return c;
}

} // namespace

// Built on the first call and kept until the program ends. The window stores only a reference, so
// the configuration has to outlive it.
const EmployeeBillsConfig& EmployeeSalesConfig() {
    static const EmployeeBillsConfig c = make(EmployeeBills::Sales);
    return c;
}

const EmployeeBillsConfig& EmployeePurchasesConfig() {
    static const EmployeeBillsConfig c = make(EmployeeBills::Purchases);
    return c;
}

EmployeeBillWindow::EmployeeBillWindow(const EmployeeBillsConfig& config, QWidget* parent)
    : EnquiryWindow(config.caption, QSize(900, 580), parent), config_(config) {
    QToolBar* bar = toolBar();
    AddTool(bar, u"TBtnSearch"_s, u"查找(&S)"_s, [this] { search(); });
    AddTool(bar, u"TBtnRefresh"_s, u"刷新(&R)"_s, [this] { load(); });
    AddTool(bar, u"TBtnExport"_s, u"导出Excel(&E)"_s, [this] { views_->exportGrid(); });
    // The button's own handler is empty because InstantPopup opens the menu on a press; the menu's
    // two actions do the printing.
    QToolButton* print = AddTool(bar, u"TBtnPrint"_s, u"打印(&P)"_s, [] {});
    auto* menu = new QMenu(print);
    menu->setObjectName(u"PopupMenu2"_s);
    menu->addAction(u"打印单个单据"_s, this, [this] { printOne(); })->setObjectName(config_.printOneName);
    menu->addAction(u"打印所有单据"_s, this, [this] { views_->print(this); })
        ->setObjectName(config_.printAllName);
    print->setMenu(menu);
    print->setPopupMode(QToolButton::InstantPopup);
    AddTool(bar, u"TBtnClose"_s, u"关闭(&X)"_s, [this] { close(); });

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    auto* top = new QWidget(split);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // No radio layout is passed: the list has no radioName, so ViewSwitch never touches that
    // pointer. A view with a radio would need a real layout here.
    views_ = std::make_unique<ViewSwitch>(QList<EnquiryView>{config_.list}, top, nullptr, topLayout);
    split->addWidget(top);
    split->addWidget(MakeListGrid(config_.lines, split));
    split->setStretchFactor(0, 1);
    body()->addWidget(split, 1);
    closeOnDone(views_.get());
    // ViewSwitch closes only the list's dataset. The lines and the two datasets that printOne
    // opens must be named here to be closed with the window.
    for (DataRole r : {config_.lines.data, &TDM::FDQuery8, &TDM::FDQuery9})
        closeOnDone(r);

    writer_.setSingleShot(true);
    connect(&writer_, &QTimer::timeout, this, [this] { writeSome(); });
    DataSet& list = views_->data(0);
    // Moving to another row and replacing the whole list can both change the bill whose lines
    // belong below, so both signals lead to the same reload.
    connect(&list, &DataSet::currentChanged, this, [this] { reloadLines(); });
    connect(&list, &DataSet::reset, this, [this] { reloadLines(); });
}

void EmployeeBillWindow::firstShow() {
    load();
    // Once the list is painted.
    writer_.start(0);
}

// One link of a chain: a run writes a small portion and restarts the single-shot timer if more is
// left, so the event loop gets its turn in between. A hidden window, an error other than busy, or
// nothing left to write ends the chain, since only this method and firstShow start the timer.
void EmployeeBillWindow::writeSome() {
    if (!isVisible())
        return;
    // Never while a list of the window is read: the write's commit would
    // wait for that reading, and the window with it.
    if (views_->data(0).isLoading() || RoleDataSet(config_.lines.data).isLoading()) {
        // Looks again in 50 ms; nothing has been written in this run.
        writer_.start(50);
        return;
    }
    bool more = false;
    try {
        // Another computer's save or reading holds the window a moment at
        // most: the bills are written a little later instead.
        const WaitAtMost brief(DM->db(), 100);
        // The shortened wait belongs to this block, so it has ended before a handler below runs or
        // shows a message.
        more = UpdateSomeEmployeeBills(DM->db());
    } catch (const DbError& e) {
        // A busy database is retried after a second without a message. Other failures are shown
        // once, as the timer is not restarted for them.
        if (e.busy())
            writer_.start(1000);
        else
            Msg::exception(e);
        return;
    }
    if (more)
        writer_.start(0);
}

// The refresh button and firstShow pass the empty default, so a refresh does not repeat the
// condition of an earlier search. The result tells the search dialog whether the statement opened.
bool EmployeeBillWindow::load(const SearchCondition& condition) {
    return OpenStatement(&TDM::FDQuery1, EmployeeBillList(config_.kind, condition));
}

// Closing the lines when there is no current bill keeps those of the previous one from staying on
// screen. The type goes along with the number because the list mixes outgoing bills and returns.
void EmployeeBillWindow::reloadLines() {
    DataSet& list = views_->data(0);
    if (!list.isOpen() || list.current() < 0) {
        RoleDataSet(config_.lines.data).close();
        return;
    }
    const Row& row = list.currentRow();
    OpenStatement(config_.lines.data, EmployeeBillLines(config_.kind, row.text(u"djlx"), row.text(u"djh")));
}

// The description returned by config_.search() is a temporary. The dialog may outlive it because
// it copies the search configuration and uses the rest within its constructor.
void EmployeeBillWindow::search() {
    EnquirySearchDialog dialog(
        config_.search(), [this](const SearchCondition& c) { return load(c); }, this);
    dialog.setObjectName(config_.searchClass);
    OpenModal(dialog);
}

// Both texts are set first, so a template with only one of the two memos still gets its text; the
// layout is changed only when both exist.
void NoSalesTypeOnBill(Report& report) {
    report.setMemo(u"Memo15", QString());
    report.setMemo(u"Meo_xslx", u"-----"_s);
    ReportTemplate& layout = report.layout();
    const QList<Memo*> label = layout.findMemos(u"Memo15");
    const QList<Memo*> type = layout.findMemos(u"Meo_xslx");
    if (label.isEmpty() || type.isEmpty())
        return;
    // The dashes run across the label's place too, and the label goes.
    const QRectF place = label.first()->rect;
    // A reference, so the memo itself is resized. With the label at left 400, width 60, and the
    // type at left 460, width 100, the type ends up at left 400, width 160, with its own top and
    // height.
    QRectF& rect = type.first()->rect;
    rect = QRectF(place.left(), rect.top(), rect.width() + place.width(), rect.height());
    // Removal comes last, since taking entries out of these lists may invalidate the memo pointers
    // found above. Every Memo15 of every band goes, not just the one measured.
    for (Band& band : layout.bands)
        band.memos.removeIf(
            [](const Memo& m) { return m.name.compare(u"Memo15", Qt::CaseInsensitive) == 0; });
}

void EmployeeBillWindow::printOne() {
    DataSet& list = views_->data(0);
    if (!list.isOpen() || list.isEmpty()) {
        Msg::info(u"表格内没有要打印的单据！"_s, u"提示"_s);
        return;
    }
    Msg::guard([&] {
        const Row& row = list.currentRow();
        const QString djh = row.text(u"djh");
        // Any type other than the outgoing one is handled as a return; this choice decides both
        // the template and the header table.
        const bool out = row.text(u"djlx") == EmployeeBillOut(config_.kind);
        const BillPrint& member = out ? *config_.outPrint : *config_.backPrint;
        DataSet& header = RoleDataSet(&TDM::FDQuery9);
        header.close();
        // Table and column names cannot be bound as parameters, so they come from the BillPrint
        // description, while the bill number is bound.
        header.open(u"select * from %1 where %2=?"_s.arg(member.headerTable, member.numberColumn), {djh});
        // Unless replaced below, the lines printed are those of the dataset reloadLines fills for
        // the current row, without another query.
        DataSet* lines = &RoleDataSet(config_.lines.data);
        if (out && config_.kind == EmployeeBills::Purchases) {
            // The receipt template prints the purchase price as jhj.
            lines = &RoleDataSet(&TDM::FDQuery8);
            // A dataset of its own leaves the grid's lines as they are. rkid is returned as djid,
            // the name the lines grid uses too.
            lines->close();
            lines->open(
                u"select rkid as djid,spbh,spmc,peijian,ys,ch_id,jhj,sl,zje,dw,cd from %1 where rkid=?"_s.arg(
                    SavedReceiptLines.name),
                {djh});
        }
        // Only a sales-out bill has its layout adjusted; a sales return and both purchase bills
        // print the template unchanged.
        if (out && config_.kind == EmployeeBills::Sales)
            PrintBillReport(member, header, *lines, this, &NoSalesTypeOnBill);
        else
            PrintBillReport(member, header, *lines, this);
    });
}
