/*
 * Describes four account books, covering what is owed to and by suppliers and customers, and turns
 * each into the configuration of a list window with the bills in the main grid and their money
 * records in a detail grid. BookConfig is the entry: its first call builds all configurations,
 * taking each Book from bookOf and passing it through makeConfig. Several button actions are
 * lambdas that keep a reference to their Book and read it when clicked, so the books have to
 * outlive the configurations. The differences between the books are data in four builder
 * functions; the behaviour is shared.
 */
#include "accounts/books.h"

#include "accounts/booksearch.h"
#include "accounts/lineviewer.h"
#include "app/gatedialog.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"
#include "purchase/billprint.h"
#include "purchase/settleopen.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// Compared as a whole with the payment mode of a bill; makeConfig paints the matching rows red, as
// the captions tell the user.
const QString OnAccount = u"挂帐"_s;

// Which line-details viewer a bill opens: the one viewer of a book of one
// bill kind, or the viewer of the row's bill type.
struct Viewer {
    QString type; // the row's djlx; empty: every row
    QString className;
    QString caption;
};

// What one book is: its bills, its money records and its words.
struct Book {
    // bookOf finds the book by this value, and settle passes it on to the settle dialog's call.
    SettleKind kind;
    QString searchClass;
    QString caption, hint;
    // The bills.
    QString table, select, key, mode, date, party, fourth, due, done, open;
    bool dateAsStored; // the dialog shows the bill date as stored, not reformatted
    // The position counts: withFooters puts the label under the first column and the count under
    // the second, whatever they hold, so a money column in either place would lose its sum.
    QList<GridColumn> columns;
    // The money records.
    QString recordTable, recordSelect, recordFooter;
    // Must not be empty: makeConfig takes the first column's field as the key of the detail grid.
    QList<GridColumn> recordColumns;
    // Settle.
    ListTool settle;
    QString settlePermission, settleEmpty, notOpen;
    // Line details.
    ListTool details, popup;
    QString detailsEmpty;
    // showDetails tries these in order and stops at the first match, so an entry with an empty
    // type hides those after it.
    QList<Viewer> viewers;
    // Print, design, export; `printed` fills the bill's table and columns
    // of `one` from the book's own.
    BillPrint one;
    GridPrint all;
    ListTool printOne, printAll, designOne, designAll;
    QString designOnePermission, designAllPermission;
    GridExport exporting;
};

// Leaves the format empty, and that is what keeps withFooters from summing the column.
GridColumn text(const QString& field, const QString& title, int width = 80) {
    return {.field = field, .title = title, .width = width};
}

// The format does two jobs: it sets two decimals, so 5 reads 5.00, and it marks the column for a
// sum in withFooters.
GridColumn money(const QString& field, const QString& title) {
    return {.field = field,
            .title = title,
            .width = 80,
            .alignment = Qt::AlignRight | Qt::AlignVCenter,
            .format = u"###0.00"_s};
}

// The footers every book shows: the label and the count on the first two
// columns, the sums on the money columns.
QList<GridColumn> withFooters(QList<GridColumn> columns, const QString& label, bool count) {
    for (int i = 0; i < columns.size(); ++i) {
        // The first branch that fits wins. For the supplier payables the label goes under rkid,
        // the count under rkrq and the sums under yfje, yf and wfje. In the grid of money records
        // count is off, so fkrq, which has no format, gets no footer.
        GridColumn& c = columns[i];
        if (i == 0)
            c.footer = GridFooter::label(label);
        else if (i == 1 && count)
            c.footer = GridFooter::count();
        else if (!c.format.isEmpty())
            c.footer = GridFooter::sum();
    }
    return columns;
}

// One call serves all four books, because the second argument maps each role to this book's column
// name: a stock receipt has its due amount in yfje and its open amount in wfje, a sales bill in
// ysje and wsje.
void settle(ListWindow& w, const Book& b) {
    SettleCurrentRow(w, {b.kind, b.settlePermission, b.settleEmpty, b.notOpen},
                     {.number = b.key,
                      .date = b.date,
                      .party = b.party,
                      .mode = b.mode,
                      .due = b.due,
                      .done = b.done,
                      .open = b.open,
                      .fourthColumn = b.fourth,
                      .dateAsStored = b.dateAsStored});
}

void showDetails(ListWindow& w, const Book& b) {
    // This check has to come first, as the current row is read right after it.
    if (!w.hasRows()) {
        Msg::info(b.detailsEmpty);
        return;
    }
    const Row& r = w.list().currentRow();
    for (const Viewer& v : b.viewers) {
        // The empty type is tested first, so the books whose select has no djlx column, rkd and
        // xsd, do not look it up. A bill type that no viewer lists ends the loop with nothing
        // opened and no message.
        if (v.type.isEmpty() || r.text(u"djlx") == v.type) {
            ShowLineViewer(v.className, v.caption, r.text(b.key), &w);
            return;
        }
    }
}

// The bill of the current row, printed with its money records as the lines.
BillPrint printed(const Book& b) {
    // Works on a copy, so the shared book stays as it is. The fields set below replace whatever
    // the book's own `one` holds for them, which keeps the printed bill on the same table and
    // columns as the list and the settle dialog.
    BillPrint p = b.one;
    p.headerTable = b.table;
    p.numberColumn = b.key;
    p.lineTable = b.recordTable;
    p.modeColumn = b.mode;
    p.dueColumn = b.due;
    p.settledColumn = b.done;
    p.openColumn = b.open;
    return p;
}

// The printed lines come from the data set of the detail grid, so this relies on makeConfig having
// given the window one.
void printOne(ListWindow& w, const Book& b) {
    DataGrid* records = w.detailGrid();
    Msg::guard([&] { PrintBillReport(printed(b), w.list(), *records->dataSet(), &w); });
}

// The book must live as long as the result: the settle, details and single print actions capture
// it by reference, and a Book on the caller's stack would leave them dangling. The row colour, the
// search and the single design action copy what they need instead.
ListConfig makeConfig(const Book& b) {
    ListConfig c;
    c.name = u"DBGridEh1"_s;
    c.data = &TDM::FDQuery1;
    c.table = b.table;
    c.select = b.select;
    c.order = u"order by %1 desc"_s.arg(b.key);
    c.key = b.key;
    c.columns = withFooters(b.columns, u"单据合计："_s, true);
    c.hint = b.hint;
    // The colour is decided from the row itself, so the book's select has to fetch the mode
    // column, fkfs or tkfs depending on the book.
    c.rowColors = [mode = b.mode](const Row& r) {
        return r.text(mode) == OnAccount ? RowColors{Qt::red} : RowColors{};
    };
    c.exporting = b.exporting;
    c.printing = b.all;
    c.caption = b.caption;
    c.resizable = true;
    c.size = QSize(960, 600);

    DetailGrid d;
    d.name = u"DBGridEh2"_s;
    d.data = &TDM::FDQuery2;
    d.table = b.recordTable;
    d.select = b.recordSelect;
    d.order = u"order by id"_s;
    // The first record column is the number of the money record: fkid, tkid or skid. The order
    // goes by id, which the record selects do not fetch but the record tables must have.
    d.key = b.recordColumns.first().field;
    d.columns = withFooters(b.recordColumns, b.recordFooter, false);
    // Both sides of the link have the same name, because a record table keeps the bill's number
    // under the name it has in the bill table: rkid stands in rkd and in ghsyfkinfo. A record
    // table that named it differently would need its own field in Book.
    d.masterColumn = b.key;
    d.column = b.key;
    d.height = 180;
    c.detail = d;

    // The book is const and holds just the names and captions of its tools, so each tool is copied
    // and the action is added to the copy.
    ListTool settleTool = b.settle;
    settleTool.run = [&b](ListWindow& w) { settle(w, b); };
    ListTool detailsTool = b.details;
    detailsTool.run = [&b](ListWindow& w) { showDetails(w, b); };
    ListTool popupItem = b.popup;
    // The popup entry has its own name and caption but shares the button's action, so a change to
    // showDetails reaches both.
    popupItem.run = detailsTool.run;
    ListTool one = b.printOne;
    one.run = [&b](ListWindow& w) { printOne(w, b); };
    ListTool all = b.printAll;
    // Printing the whole list needs nothing from the book at click time, so the window's own print
    // is bound directly.
    all.run = &ListWindow::print;
    const ReportDesign designOne{b.one.templateName, b.designOnePermission, DesignOrder::PermissionFirst};
    ListTool designOneItem = b.designOne;
    // Captured by value, so this action does not depend on the book's lifetime. The designer gets
    // the detail grid's data set, the same one printOne takes its lines from, so the template is
    // designed against the fields it is printed with.
    designOneItem.run = [designOne](ListWindow& w) {
        DesignReportTemplate(designOne, &w, w.detailGrid()->dataSet());
    };
    ListTool designAllItem =
        DesignTool(b.designAll.name, b.designAll.caption,
                   ReportDesign{b.all.templateName, b.designAllPermission, DesignOrder::PermissionFirst});

    // Print and design each hold two entries, the single bill first and then the whole list; the
    // parent tools get no action of their own here.
    ListTool print{u"TBtnPrint"_s, u"报表打印(&P)"_s};
    print.menu = {one, all};
    ListTool design{u"TBtnDesigner"_s, u"报表设计(&G)"_s};
    design.menu = {designOneItem, designAllItem};
    c.tools = {
        settleTool,  detailsTool, Separator(), SearchTool(), RefreshTool(), ExportTool(u"导出Excel(&E)"_s),
        Separator(), print,       design,      Separator(),  CloseTool()};
    c.popup = {popupItem};
    // The hints tell the user to double-click a bill to settle it, so activating a row runs the
    // same action as the settle button, with the same permission and messages.
    c.activate = settleTool.run;
    // The class name is copied into the lambda, and the search is made for the window that asks
    // for it.
    c.makeSearch = [cls = b.searchClass](ListWindow& w) { return MakeBookSearch(cls, w); };
    return c;
}

QString hint(const QString& first, const QString& second) {
    return first + u"\n\n"_s + second;
}

// Bills are the rows of rkd and payments those of ghsyfkinfo, linked by rkid. The columns given
// for the roles, from key to open, all occur in the select and must stay there, since the row
// colour and the details read the current row by these names. Renaming a column means changing the
// select, the role and the grid column together.
Book supplierPayables() {
    Book b;
    b.kind = SettleKind::SupplierPayment;
    b.searchClass = u"Tfrmghsyfk_search"_s;
    b.caption = u"供货商应付款——我公司应该付给供货商的款项   (红色行表示“挂帐”)"_s;
    b.hint = hint(u"双击未付款的入库单所在行进行付款操作！"_s, u"单击右键，查看进货商品详单！"_s);
    b.table = u"rkd"_s;
    b.select = u"select rkid,rkrq,ghs,fkfs,shck,yfje,yf,wfje,rkjsr,czy,bz from rkd"_s;
    b.key = u"rkid"_s;
    b.mode = u"fkfs"_s;
    b.date = u"rkrq"_s;
    b.party = u"ghs"_s;
    b.fourth = u"shck"_s;
    b.due = u"yfje"_s;
    b.done = u"yf"_s;
    b.open = u"wfje"_s;
    b.dateAsStored = false;
    b.columns = {text(u"rkid"_s, u"入库单号"_s, 120),  text(u"rkrq"_s, u"入库日期"_s),
                 text(u"ghs"_s, u"供货商名称"_s, 120), text(u"fkfs"_s, u"付款方式"_s),
                 text(u"shck"_s, u"收货仓库"_s),       money(u"yfje"_s, u"应付金额"_s),
                 money(u"yf"_s, u"已付金额"_s),        money(u"wfje"_s, u"未付金额"_s),
                 text(u"rkjsr"_s, u"经手人"_s),        text(u"czy"_s, u"操作员"_s),
                 text(u"bz"_s, u"备注"_s, 160)};
    b.recordTable = u"ghsyfkinfo"_s;
    b.recordFooter = u"付款金额合计："_s;
    b.recordSelect = u"select fkid,fkrq,ghs,fkje,jsr,czy,bz,rkid from ghsyfkinfo"_s;
    b.recordColumns = {text(u"fkid"_s, u"付款单号"_s, 120),  text(u"fkrq"_s, u"付款日期"_s),
                       text(u"ghs"_s, u"供货商名称"_s, 120), money(u"fkje"_s, u"付款金额"_s),
                       text(u"jsr"_s, u"经手人"_s),          text(u"czy"_s, u"操作员"_s),
                       text(u"bz"_s, u"备注"_s, 160),        text(u"rkid"_s, u"入库单号"_s, 120)};
    b.settle = {u"TBtnFukuan"_s, u"付款(&F)"_s};
    b.settlePermission = u"cwgl_ghsyfk_fk"_s;
    b.settleEmpty = u"表格内没有要付款的入库单数据！"_s;
    b.notOpen = u"该笔入库单已经付过款了！"_s;
    b.details = {u"TBtnRkdinfo"_s, u"进货详单(&I)"_s};
    b.popup = {u"SubMenu_ViewRKinfo"_s, u"查看进货商品详单"_s};
    b.detailsEmpty = u"表格内没有相关的入库单数据，无法查看！"_s;
    // One viewer with an empty type serves every row. The outer braces are the list and the next
    // pair is the viewer, whose type and caption stay empty.
    b.viewers = {{{}, u"Tfrmghsfk_rkinfo"_s, {}}};
    // The table and the bill's columns are absent here because printed() fills them in.
    // lineAmountColumn names the amount in the record table, here fkje, the same column the detail
    // grid sums.
    b.one = {.templateName = u"ghsyfkinfo.rmf"_s,
             .numberMemo = u"Meo_Rkdh"_s,
             .modeMemo = u"Meo_fkfs"_s,
             .dueMemo = u"Meo_yfje"_s,
             .settledMemo = u"Meo_yf"_s,
             .openMemo = u"Meo_wfje"_s,
             .headerMemos = {{u"Meo_Ghs"_s, u"ghs"_s, SupplierNameSource},
                             {u"Meo_Shck"_s, u"shck"_s, WarehouseNameSource}},
             .emptyList = u"没有要打印的供货商应付款明细数据！"_s,
             .lineAmountColumn = u"fkje"_s};
    b.all = {u"ghsyfk.rmf"_s, u"表格内没有要打印的供货商应付款单据！"_s, u"      单据总数："_s, true};
    b.printOne = {u"pop_ghsyfk_print_single"_s, u"打印单个供货商应付款"_s};
    b.printAll = {u"pop_ghsyfk_print_all"_s, u"打印所有供货商应付款"_s};
    b.designOne = {u"pop_designer_single_ghsyfk"_s, u"设计单个供货商应付款"_s};
    b.designAll = {u"pop_designer_all_ghsyfk"_s, u"设计所有供货商应付款"_s};
    b.designOnePermission = u"cwgl_ghsyfk_designer_single"_s;
    b.designAllPermission = u"cwgl_ghsyfk_designer_all"_s;
    b.exporting = {.emptyMessage = u"表格内没有要导出的供货商应付款数据！"_s,
                   .confirmQuestion = u"确实要导出供货商应付款数据到EXCEL文件吗？"_s,
                   .fileName = u"供货商应付款数据"_s};
    return b;
}

// One table holds several kinds of bill, told apart by djlx, so that column takes the fourth role,
// where the stock receipts have their warehouse. It also comes first in the grid, which puts the
// footer label under the bill type and the count under the bill number djid.
Book supplierRefunds() {
    Book b;
    b.kind = SettleKind::SupplierRefund;
    b.searchClass = u"Tfrmghsysk_search"_s;
    b.caption = u"供货商应退款——供货商应退还我公司的款项   (红色行表示“挂帐”)"_s;
    b.hint = hint(u"双击未退款的单据所在行进行退款操作！"_s, u"单击右键，查看单据的详单！"_s);
    b.table = u"ghsytk"_s;
    b.select = u"select djlx,djid,kdrq,ghs,tkfs,ytje,yt,wtje,jsr,czy,bz from ghsytk"_s;
    b.key = u"djid"_s;
    b.mode = u"tkfs"_s;
    b.date = u"kdrq"_s;
    b.party = u"ghs"_s;
    b.fourth = u"djlx"_s;
    b.due = u"ytje"_s;
    b.done = u"yt"_s;
    b.open = u"wtje"_s;
    b.dateAsStored = false;
    b.columns = {text(u"djlx"_s, u"单据类型"_s), text(u"djid"_s, u"单据编号"_s, 120),
                 text(u"kdrq"_s, u"开单日期"_s), text(u"ghs"_s, u"供货商名称"_s, 120),
                 text(u"tkfs"_s, u"退款方式"_s), money(u"ytje"_s, u"应退金额"_s),
                 money(u"yt"_s, u"已退金额"_s),  money(u"wtje"_s, u"未退金额"_s),
                 text(u"jsr"_s, u"经手人"_s),    text(u"czy"_s, u"操作员"_s),
                 text(u"bz"_s, u"备注"_s, 160)};
    b.recordTable = u"ghsytkinfo"_s;
    b.recordFooter = u"退款金额合计："_s;
    b.recordSelect = u"select tkid,tkrq,ghs,tkje,jsr,czy,bz,djid from ghsytkinfo"_s;
    b.recordColumns = {text(u"tkid"_s, u"退款单号"_s, 120),  text(u"tkrq"_s, u"退款日期"_s),
                       text(u"ghs"_s, u"供货商名称"_s, 120), money(u"tkje"_s, u"退款金额"_s),
                       text(u"jsr"_s, u"经手人"_s),          text(u"czy"_s, u"操作员"_s),
                       text(u"bz"_s, u"备注"_s, 160),        text(u"djid"_s, u"单据编号"_s, 120)};
    b.settle = {u"TBtnShouKuan"_s, u"退款(&T)"_s};
    b.settlePermission = u"cwgl_ghsytk_tk"_s;
    b.settleEmpty = u"表格内没有要退款的单据！"_s;
    b.notOpen = u"该笔单据已经退过款了！"_s;
    b.details = {u"TBtnSkInfo"_s, u"明细详单(&I)"_s, {}, {}, u"查看单据明细详单"_s};
    b.popup = {u"SubMenu_ViewMingxi"_s, u"查看明细详单"_s};
    b.detailsEmpty = u"表格内没有相关的单据，无法查看明细！"_s;
    // The types must equal the stored djlx exactly. Two of them open the same class and differ in
    // the caption alone: for a 返利单 the first two entries fail and the third opens
    // Tfrmghsysk_jbinfo with the caption for rebates.
    b.viewers = {{u"退货单"_s, u"Tfrmghsysk_thinfo"_s, {}},
                 {u"价保单"_s, u"Tfrmghsysk_jbinfo"_s, u"供货商应退款单据_价保明细详单"_s},
                 {u"返利单"_s, u"Tfrmghsysk_jbinfo"_s, u"供货商应退款单据_返利明细详单"_s}};
    // The bill type is printed with no name source beside it, unlike the supplier, whose entry
    // names SupplierNameSource.
    b.one = {.templateName = u"ghsytkinfo.rmf"_s,
             .numberMemo = u"Meo_djdh"_s,
             .modeMemo = u"Meo_tkfs"_s,
             .dueMemo = u"Meo_ytje"_s,
             .settledMemo = u"Meo_yt"_s,
             .openMemo = u"Meo_wtje"_s,
             .headerMemos = {{u"Meo_Ghs"_s, u"ghs"_s, SupplierNameSource}, {u"Meo_djlx"_s, u"djlx"_s}},
             .emptyList = u"没有要打印的供货商应退款明细数据！"_s,
             .lineAmountColumn = u"tkje"_s};
    b.all = {u"ghsytk.rmf"_s, u"表格内没有要打印的供货商应退款单据！"_s, u"      单据总数："_s, true};
    b.printOne = {u"pop_ghsysk_print_single"_s, u"打印单个供货商应退款"_s};
    b.printAll = {u"pop_ghsysk_print_all"_s, u"打印所有供货商应退款"_s};
    b.designOne = {u"pop_designer_single_ghsysk"_s, u"设计单个供货商应退款"_s};
    b.designAll = {u"pop_designer_all_ghsysk"_s, u"设计所有供货商应退款"_s};
    b.designOnePermission = u"cwgl_ghsytk_designer_single"_s;
    b.designAllPermission = u"cwgl_ghsytk_designer_all"_s;
    b.exporting = {.emptyMessage = u"表格内没有要导出的供货商应退款数据！"_s,
                   .confirmQuestion = u"确实要导出供货商应退款数据到EXCEL文件吗？"_s,
                   .fileName = u"供货商应退款数据"_s};
    return b;
}

// Sales bills come from xsd and collections from khyskinfo, linked by xsid. The roles follow the
// supplier payables, with the customer khmc as the party and the warehouse in chck. A bill of
// 20000 that is fully collected has 20000 in ysje, 20000 in ys and 0 in wsje.
Book customerReceivables() {
    Book b;
    b.kind = SettleKind::CustomerCollection;
    b.searchClass = u"Tfrmkhysk_search"_s;
    b.caption = u"客户应收款——我公司应该收取客户的相关款项   (红色行表示“挂帐”)"_s;
    b.hint = hint(u"双击未收款的销售单所在行进行收款操作！"_s, u"单击右键，查看销售商品详单！"_s);
    b.table = u"xsd"_s;
    b.select = u"select xsid,xsrq,chck,fkfs,khmc,xslx,ysje,ys,wsje,xsjsr,czy,bz from xsd"_s;
    b.key = u"xsid"_s;
    b.mode = u"fkfs"_s;
    b.date = u"xsrq"_s;
    b.party = u"khmc"_s;
    b.fourth = u"chck"_s;
    b.due = u"ysje"_s;
    b.done = u"ys"_s;
    b.open = u"wsje"_s;
    b.dateAsStored = false;
    b.columns = {text(u"xsid"_s, u"销售单号"_s, 120), text(u"xsrq"_s, u"销售日期"_s),
                 text(u"chck"_s, u"出货仓库"_s),      text(u"fkfs"_s, u"付款方式"_s),
                 text(u"khmc"_s, u"客户名称"_s, 120), text(u"xslx"_s, u"销售类型"_s),
                 money(u"ysje"_s, u"应收金额"_s),     money(u"ys"_s, u"已收金额"_s),
                 money(u"wsje"_s, u"未收金额"_s),     text(u"xsjsr"_s, u"经手人"_s),
                 text(u"czy"_s, u"操作员"_s),         text(u"bz"_s, u"备注"_s, 160)};
    b.recordTable = u"khyskinfo"_s;
    b.recordFooter = u"付款金额合计："_s;
    b.recordSelect = u"select skid,skrq,khmc,skje,jsr,czy,bz,xsid from khyskinfo"_s;
    b.recordColumns = {text(u"skid"_s, u"收款单号"_s, 120), text(u"skrq"_s, u"收款日期"_s),
                       text(u"khmc"_s, u"客户名称"_s, 120), money(u"skje"_s, u"收款金额"_s),
                       text(u"jsr"_s, u"经手人"_s),         text(u"czy"_s, u"操作员"_s),
                       text(u"bz"_s, u"备注"_s, 160),       text(u"xsid"_s, u"销售单号"_s, 120)};
    b.settle = {u"TBtnShoukuan"_s, u"收款(&K)"_s};
    b.settlePermission = u"cwgl_khysk_sk"_s;
    b.settleEmpty = u"表格内没有要收款的销售单数据！"_s;
    b.notOpen = u"该笔销售单已经收过款了！"_s;
    b.details = {u"TBtnXsdinfo"_s, u"销售详单(&I)"_s};
    b.popup = {u"SubMenu_ViewXSinfo"_s, u"查看销售商品详单"_s};
    b.detailsEmpty = u"表格内没有相关的销售单数据，无法查看！"_s;
    // The empty type is needed here: the select of xsd fetches no djlx that an entry could be
    // matched with.
    b.viewers = {{{}, u"Tfrmkhysk_xsinfo"_s, {}}};
    b.one = {.templateName = u"khyskinfo.rmf"_s,
             .numberMemo = u"Meo_xsdh"_s,
             .modeMemo = u"Meo_fkfs"_s,
             .dueMemo = u"Meo_ysje"_s,
             .settledMemo = u"Meo_ys"_s,
             .openMemo = u"Meo_wsje"_s,
             .headerMemos = {{u"Meo_Khmc"_s, u"khmc"_s, CustomerNameSource},
                             {u"Meo_chck"_s, u"chck"_s, WarehouseNameSource}},
             .emptyList = u"没有要打印的客户应收款明细数据！"_s,
             .lineAmountColumn = u"skje"_s};
    b.all = {u"khysk.rmf"_s, u"表格内没有要打印的客户应收款单据！"_s, u"      单据总数："_s, true};
    b.printOne = {u"pop_khysk_print_single"_s, u"打印单个客户应收款"_s};
    b.printAll = {u"pop_khysk_print_all"_s, u"打印所有客户应收款"_s};
    b.designOne = {u"pop_designer_single_khysk"_s, u"设计单个客户应收款"_s};
    b.designAll = {u"pop_designer_all_khysk"_s, u"设计所有客户应收款"_s};
    b.designOnePermission = u"cwgl_khysk_designer_single"_s;
    b.designAllPermission = u"cwgl_khysk_designer_all"_s;
    b.exporting = {.emptyMessage = u"表格内没有要导出的客户应收款数据！"_s,
                   .confirmQuestion = u"确实要导出客户应收款数据到EXCEL文件吗？"_s,
                   .fileName = u"客户应收款数据"_s};
    return b;
}

// Built like the supplier refunds, with several bill types in one table and djid as the link, but
// with the customer as the party and the payment columns fkfs, yfje, yf and wfje in place of tkfs,
// ytje, yt and wtje.
Book customerPayables() {
    Book b;
    b.kind = SettleKind::CustomerPayment;
    b.searchClass = u"Tfrmkhytk_search"_s;
    b.caption = u"客户应付款——我公司应该付给客户的相关款项   (红色行表示“挂帐”)"_s;
    b.hint = hint(u"双击未付款的单据所在行进行付款操作！"_s, u"单击右键，查看单据的详单！"_s);
    b.table = u"khyfk"_s;
    b.select = u"select djlx,djid,kdrq,khmc,fkfs,yfje,yf,wfje,jsr,czy,bz from khyfk"_s;
    b.key = u"djid"_s;
    b.mode = u"fkfs"_s;
    b.date = u"kdrq"_s;
    b.party = u"khmc"_s;
    b.fourth = u"djlx"_s;
    b.due = u"yfje"_s;
    b.done = u"yf"_s;
    b.open = u"wfje"_s;
    // The one book that sets this, so the settle dialog shows kdrq in the form the table holds,
    // while the other three have their date reformatted.
    b.dateAsStored = true;
    b.columns = {text(u"djlx"_s, u"单据类型"_s), text(u"djid"_s, u"单据编号"_s, 120),
                 text(u"kdrq"_s, u"开单日期"_s), text(u"khmc"_s, u"客户名称"_s, 120),
                 text(u"fkfs"_s, u"付款方式"_s), money(u"yfje"_s, u"应付金额"_s),
                 money(u"yf"_s, u"已付金额"_s),  money(u"wfje"_s, u"未付金额"_s),
                 text(u"jsr"_s, u"经手人"_s),    text(u"czy"_s, u"操作员"_s),
                 text(u"bz"_s, u"备注"_s, 160)};
    b.recordTable = u"khyfkinfo"_s;
    b.recordFooter = u"付款金额合计："_s;
    b.recordSelect = u"select fkid,fkrq,khmc,fkje,jsr,czy,bz,djid from khyfkinfo"_s;
    b.recordColumns = {text(u"fkid"_s, u"付款单号"_s, 120), text(u"fkrq"_s, u"付款日期"_s),
                       text(u"khmc"_s, u"客户名称"_s, 120), money(u"fkje"_s, u"付款金额"_s),
                       text(u"jsr"_s, u"经手人"_s),         text(u"czy"_s, u"操作员"_s),
                       text(u"bz"_s, u"备注"_s, 160),       text(u"djid"_s, u"单据编号"_s, 120)};
    b.settle = {u"BtnFukuan"_s, u"付款(&F)"_s};
    b.settlePermission = u"cwgl_khyfk_fk"_s;
    b.settleEmpty = u"表格内没有要付款的单据！"_s;
    b.notOpen = u"该笔单据已经付过款了！"_s;
    b.details = {u"TBtnTKInfo"_s, u"明细详单(&I)"_s};
    b.popup = {u"SubMenu_ViewMXinfo"_s, u"查看明细详单"_s};
    b.detailsEmpty = u"表格内没有相关的单据，无法查看明细！"_s;
    // The same three types as in the supplier refunds, but with viewer classes of their own. A
    // further bill type in khyfk needs an entry here, or its details button does nothing.
    b.viewers = {{u"退货单"_s, u"Tfrmkhytk_thinfo"_s, {}},
                 {u"价保单"_s, u"Tfrmkhytk_jbinfo"_s, u"客户应付款单据_价保明细详单"_s},
                 {u"返利单"_s, u"Tfrmkhytk_jbinfo"_s, u"客户应付款单据_返利明细详单"_s}};
    b.one = {.templateName = u"khyfkinfo.rmf"_s,
             .numberMemo = u"Meo_djdh"_s,
             .modeMemo = u"Meo_fkfs"_s,
             .dueMemo = u"Meo_yfje"_s,
             .settledMemo = u"Meo_yf"_s,
             .openMemo = u"Meo_wfje"_s,
             .headerMemos = {{u"Meo_Khmc"_s, u"khmc"_s, CustomerNameSource}, {u"Meo_djlx"_s, u"djlx"_s}},
             .emptyList = u"没有要打印的客户应付款明细数据！"_s,
             .lineAmountColumn = u"fkje"_s};
    b.all = {u"khyfk.rmf"_s, u"表格内没有要打印的客户应付款单据！"_s, u"      单据总数："_s, true};
    b.printOne = {u"pop_khyfk_print_single"_s, u"打印单个客户应付款"_s};
    b.printAll = {u"pop_khyfk_print_all"_s, u"打印所有客户应付款"_s};
    b.designOne = {u"pop_designer_single_khyfk"_s, u"设计单个客户应付款"_s};
    b.designAll = {u"pop_designer_all_khyfk"_s, u"设计所有客户应付款"_s};
    b.designOnePermission = u"cwgl_khyfk_designer_single"_s;
    b.designAllPermission = u"cwgl_khyfk_designer_all"_s;
    b.exporting = {.emptyMessage = u"表格内没有要导出的客户应付款数据！"_s,
                   .confirmQuestion = u"确实要导出客户应付款数据到EXCEL文件吗？"_s,
                   .fileName = u"客户应付款数据"_s};
    return b;
}

// The books are built once, on the first call, and stay until the program ends, so the returned
// reference can be kept, as the actions from makeConfig do. The search goes by kind, so the order
// in the array is free except for the first place: a kind that no book has gets the supplier
// payables.
const Book& bookOf(SettleKind kind) {
    static const Book books[] = {supplierPayables(), supplierRefunds(), customerReceivables(),
                                 customerPayables()};
    for (const Book& b : books)
        if (b.kind == kind)
            return b;
    return books[0];
}

} // namespace

// All four configurations are built together on the first call, and later calls return the same
// objects. The books are finished while this array is still being built, so at program end they
// are destroyed after it and the references in the actions hold to the last.
const ListConfig& BookConfig(SettleKind kind) {
    static const ListConfig configs[] = {
        makeConfig(bookOf(SettleKind::SupplierPayment)), makeConfig(bookOf(SettleKind::SupplierRefund)),
        makeConfig(bookOf(SettleKind::CustomerCollection)), makeConfig(bookOf(SettleKind::CustomerPayment))};
    // The enum value is the index, with no range check, so the array above must follow the numeric
    // order of SettleKind from 0. A new kind needs its configuration at the matching position
    // here, as well as a book in bookOf.
    return configs[static_cast<int>(kind)];
}
