/*
 * Shows the goods lines of one bill in a modal list window. A table of Viewer entries, built at
 * the first lookup, holds the list configuration and the bill-number column for each kind of
 * lines. ShowLineViewer finds the entry through findViewer and runs a LineViewer on it, which
 * loads at its first show by filtering on that column. The same column list gives both the grid
 * and the select, so the two cannot drift apart. For price-protection and rebate lines the caption
 * does double duty: it picks the entry and later names the printout and the export file.
 */
#include "accounts/lineviewer.h"

#include "app/logic/savedlines.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/modal.h"
#include "masterdata/listwindow.h"

#include <QHash>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

// These captions are also keys of viewers(), and findViewer compares the book's caption with the
// two price-protection ones exactly. A change here must be matched by the caption the book passes,
// or its price-protection bills open the rebate lines.
const QString SupplierPriceCaption = u"供货商应退款单据_价保明细详单"_s;
const QString SupplierRebateCaption = u"供货商应退款单据_返利明细详单"_s;
const QString CustomerPriceCaption = u"客户应付款单据_价保明细详单"_s;
const QString CustomerRebateCaption = u"客户应付款单据_返利明细详单"_s;

constexpr auto Centre = Qt::AlignCenter;
constexpr auto Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr auto Right = Qt::AlignRight | Qt::AlignVCenter;

GridColumn text(const QString& field, const QString& title, int width, Qt::Alignment align = Centre) {
    return {field, title, width, align};
}
GridColumn price(const QString& field, const QString& title) {
    return {field, title, 70, Right, u"###0.00"_s};
}

// number, party (and date), goods (with the serial when the bill has one),
// price, quantity, total, unit, origin, then the bill's own tail.
QList<GridColumn> lineColumns(const QList<GridColumn>& head, bool serial, const GridColumn& priceColumn,
                              const QList<GridColumn>& tail) {
    // The head needs at least two columns, since the first takes the total's label and the second
    // the row count. A sale has 2 head columns and 2 in its tail, which with the serial makes 15
    // in all; a rebate bill has 3 and 1 and no serial, which makes 14.
    QList<GridColumn> c = head;
    c.first().footer = GridFooter::label(u"商品合计："_s);
    c[1].footer = GridFooter::count();
    c << text(u"spbh"_s, u"商品编号"_s, 80) << text(u"spmc"_s, u"商品名称"_s, 130, Left)
      << text(u"peijian"_s, u"附带配件"_s, 100, Left) << text(u"ys"_s, u"颜色"_s, 50);
    // Left out for price-protection and rebate lines, so their select does not ask for ch_id
    // either.
    if (serial)
        c << text(u"ch_id"_s, u"串号"_s, 130, Left);
    c << priceColumn << GridColumn{u"sl"_s, u"数量"_s, 50, Centre, {}, GridFooter::sum()}
      << GridColumn{u"zje"_s, u"总金额"_s, 80, Right, u"###0.00"_s, GridFooter::sum()}
      << text(u"dw"_s, u"单位"_s, 46) << text(u"cd"_s, u"产地"_s, 66) << tail
      << text(u"czy"_s, u"操作员"_s, 70);
    return c;
}

// The lines' select: the columns' fields, `dj` read from `priceSource`.
QString linesSelect(const QList<GridColumn>& columns, const QString& table, const QString& priceSource) {
    // Only a column named dj is ever renamed. A price-protection viewer passes djc and gets "djc
    // as dj"; a return passes dj and a receipt has jhj as its column, so both are selected under
    // their own names.
    QStringList fields;
    for (const GridColumn& c : columns)
        fields << (c.field == u"dj"_s && priceSource != u"dj"_s ? priceSource + u" as dj"_s : c.field);
    return u"select "_s + fields.join(u',') + u" from "_s + table;
}

// What one viewer reads, shows, prints and exports.
struct Viewer {
    ListConfig config;
    QString key; // the bill number's column in the line table
};

// The settings common to all viewers. The tools' order matters: priceViewer replaces the actions
// of entry 0 (export) and entry 1 (print) by index.
ListConfig viewerConfig(const QString& caption, const QString& select, const QList<GridColumn>& columns,
                        const GridPrint& printing, const GridExport& exporting) {
    ListConfig c;
    c.caption = caption;
    c.resizable = true;
    c.size = QSize(800, 450);
    c.data = &TDM::FDQuery8;
    // Holds no condition: the bill number is added by the search that LineViewer runs when shown.
    c.select = select;
    c.order = u"order by id"_s;
    c.columns = columns;
    c.printing = printing;
    c.exporting = exporting;
    c.tools = {ExportTool(u"导出Excel(&E)"_s), PrintTool(), CloseTool()};
    // The bill's lines, read when shown.
    c.loadOnShow = false;
    return c;
}

// The lines of a receipt, a return or a sale.
struct BillLines {
    QString className, caption, table;
    QString key, keyTitle, party, partyTitle, price, priceTitle, warehouse, warehouseTitle, handler;
    QString templateName, printEmpty, exportEmpty, exportQuestion, fileName;
};

// The price column carries its own field name here, so the same b.price serves as column and as
// price source and no alias arises.
Viewer billViewer(const BillLines& b) {
    const QList<GridColumn> columns =
        lineColumns({text(b.key, b.keyTitle, 100), text(b.party, b.partyTitle, 110, Left)}, true,
                    price(b.price, b.priceTitle),
                    {text(b.warehouse, b.warehouseTitle, 80), text(b.handler, u"经手人"_s, 70)});
    return {viewerConfig(
                b.caption, linesSelect(columns, b.table, b.price), columns,
                {b.templateName, b.printEmpty, u"    共打印记录数："_s},
                {.emptyMessage = b.exportEmpty, .confirmQuestion = b.exportQuestion, .fileName = b.fileName}),
            b.key};
}

// The lines of a price-protection or rebate bill: the price column titled
// after the kind; the printout and the export follow the caption the book set.
struct PriceLines {
    QString caption, table, priceSource, priceTitle, party, partyTitle, templateName, exportQuestion;
};

// The grid column is dj for both kinds, while p.priceSource says which table column fills it. No
// file name is given to the export, because the replaced export action supplies it.
Viewer priceViewer(const PriceLines& p) {
    const QList<GridColumn> columns =
        lineColumns({text(u"djid"_s, u"单据单号"_s, 100), text(u"kdrq"_s, u"开单日期"_s, 80),
                     text(p.party, p.partyTitle, 110, Left)},
                    false, price(u"dj"_s, p.priceTitle), {text(u"jsr"_s, u"经手人"_s, 70)});
    ListConfig c =
        viewerConfig(p.caption, linesSelect(columns, p.table, p.priceSource), columns,
                     {p.templateName, u"表格内没有要打印的数据！"_s, u"    共打印记录数："_s},
                     {.emptyMessage = u"表格内没有要导出的数据！"_s, .confirmQuestion = p.exportQuestion});
    // Works on a copy of the export settings and puts in the window's title as it stands at the
    // click, so the shared configuration keeps its empty file name.
    c.tools[0].run = [](ListWindow& w) {
        GridExport e = w.config().exporting;
        e.fileName = w.windowTitle();
        ExportGridToExcel(*w.grid(), e);
    };
    // The printed price heading is chosen from the title: one containing 返利, such as
    // 供货商应退款单据_返利明细详单, gives 返利单价, and any other gives 单价差. Both agree with the grid's price title
    // for the captions defined above.
    c.tools[1].run = [](ListWindow& w) {
        const QString title = w.windowTitle();
        const QString memo7 = title.trimmed().contains(u"返利"_s) ? u"返利单价"_s : u"单价差"_s;
        PrintGridReport(w.list(), w.config().printing, &w, title, {{u"Memo7"_s, memo7}});
    };
    return {c, u"djid"_s};
}

const QHash<QString, Viewer>& viewers() {
    // The initializing lambda runs once, at the first lookup, and the table does not change
    // afterwards.
    static const QHash<QString, Viewer> all = [] {
        const BillLines bills[] = {
            {u"Tfrmghsfk_rkinfo"_s, u"供货商应付款单据_采购入库明细详单"_s, SavedReceiptLines.view(), u"rkid"_s,
             u"入库单号"_s, u"ghs"_s, u"供货商"_s, u"jhj"_s, u"进货价"_s, u"ck"_s, u"收货仓库"_s, u"rkjsr"_s,
             u"cgrkinfo.rmf"_s, u"没有要打印的采购商品入库明细数据！"_s,
             u"表格内没有要导出的入库明细数据！"_s, u"确实要导出采购商品入库明细数据到EXCEL文件吗？"_s,
             u"采购商品入库明细数据"_s},
            {u"Tfrmghsysk_thinfo"_s, u"供货商应退款单据_采购退货明细详单"_s, SavedReturnLines.view(), u"thid"_s,
             u"退货单号"_s, u"ghs"_s, u"供货商"_s, u"dj"_s, u"单价"_s, u"ck"_s, u"退货仓库"_s, u"thjsr"_s,
             u"cgthinfo.rmf"_s, u"没有要打印的采购商品退货明细数据！"_s,
             u"表格内没有要导出的采购退货明细数据！"_s, u"确实要导出采购退货明细数据到EXCEL文件吗？"_s,
             u"采购退货商品明细数据"_s},
            {u"Tfrmkhytk_thinfo"_s, u"客户应退款单据_销售退货明细详单"_s, SavedSalesReturnLines.view(), u"tsid"_s,
             u"销售退货单号"_s, u"khmc"_s, u"退货客户"_s, u"dj"_s, u"单价"_s, u"shck"_s, u"收货仓库"_s,
             u"thjsr"_s, u"xsthinfo.rmf"_s, u"没有要打印的销售商品退货明细数据！"_s,
             u"表格内没有要导出的销售退货明细数据！"_s, u"确实要导出销售退货明细数据到EXCEL文件吗？"_s,
             u"销售退货商品明细数据"_s},
            {u"Tfrmkhysk_xsinfo"_s, u"客户应收款单据_销售出库明细详单"_s, SavedSalesLines.view(), u"xsid"_s,
             u"销售单号"_s, u"khmc"_s, u"客户名称"_s, u"dj"_s, u"单价"_s, u"chck"_s, u"出货仓库"_s,
             u"xsjsr"_s, u"xsckinfo.rmf"_s, u"没有要打印的商品销售明细数据！"_s,
             u"表格内没有要导出的销售明细数据！"_s, u"确实要导出商品销售明细数据到EXCEL文件吗？"_s,
             u"商品销售明细数据"_s},
        };
        // The price-protection lines show their difference `djc` as `dj`, so
        // one column serves both kinds.
        const PriceLines prices[] = {
            {SupplierPriceCaption, SavedSupplierPpLines.view(), u"djc"_s, u"单价差"_s, u"ghsmc"_s, u"供货商"_s,
             u"ghsjbflinfo.rmf"_s, u"确实要导出供货商价保明细数据到EXCEL文件吗？"_s},
            {SupplierRebateCaption, SavedSupplierRebateLines.view(), u"dj"_s, u"返利单价"_s, u"ghsmc"_s, u"供货商"_s,
             u"ghsjbflinfo.rmf"_s, u"确实要导出供货商返利明细数据到EXCEL文件吗？"_s},
            {CustomerPriceCaption, SavedCustomerPpLines.view(), u"djc"_s, u"单价差"_s, u"khmc"_s, u"客户名称"_s,
             u"khjbflinfo.rmf"_s, u"确实要导出客户价保明细数据到Excel文件吗？"_s},
            {CustomerRebateCaption, SavedCustomerRebateLines.view(), u"dj"_s, u"返利单价"_s, u"khmc"_s, u"客户名称"_s,
             u"khjbflinfo.rmf"_s, u"确实要导出客户返利明细数据到Excel文件吗？"_s},
        };
        // Two kinds of key share the table: the four bill viewers go in under their class names,
        // the four price viewers under their captions, because one class name stands for two of
        // those.
        QHash<QString, Viewer> v;
        for (const BillLines& b : bills)
            v.insert(b.className, billViewer(b));
        for (const PriceLines& p : prices)
            v.insert(p.caption, priceViewer(p));
        return v;
    }();
    return all;
}

// The viewer's entry in viewers(): its class name, or for the two
// price-protection and rebate viewers the caption's kind.
const Viewer* findViewer(const QString& className, const QString& caption) {
    // For example, Tfrmkhytk_jbinfo with the caption 客户应付款单据_价保明细详单 finds the price-protection
    // entry, and with any other caption the rebate entry. Other class names are looked up as they
    // are.
    QString entry = className;
    if (className == u"Tfrmghsysk_jbinfo"_s)
        entry = caption == SupplierPriceCaption ? SupplierPriceCaption : SupplierRebateCaption;
    else if (className == u"Tfrmkhytk_jbinfo"_s)
        entry = caption == CustomerPriceCaption ? CustomerPriceCaption : CustomerRebateCaption;
    const auto found = viewers().constFind(entry);
    // The pointer leads into the static table and so stays valid after the return.
    return found == viewers().constEnd() ? nullptr : &*found;
}

// Adds to the list window the one load it needs, limited to the bill it was made for.
class LineViewer : public ListWindow {
public:
    LineViewer(const Viewer& viewer, const QString& billNo, QWidget* parent)
        : ListWindow(viewer.config, parent), key_(viewer.key), billNo_(billNo) {}

protected:
    // A window can get more than one show event, for instance when restored after being minimized,
    // so loaded_ lets only the first one load. It is set before the load, which means a failed
    // load is not tried again. The bill number is passed as a value for the placeholder, as in
    // "rkid=?", and never becomes part of the SQL text.
    void showEvent(QShowEvent* event) override {
        ListWindow::showEvent(event);
        if (loaded_)
            return;
        loaded_ = true;
        // Errors are shown by the load; the grid then stays empty.
        applySearch({key_ + u"=?"_s, {billNo_}});
    }

private:
    QString key_;
    QString billNo_;
    bool loaded_ = false;
};

} // namespace

void ShowLineViewer(const QString& className, const QString& caption, const QString& billNo,
                    QWidget* parent) {
    // An unknown name ends here, before any window is made.
    const Viewer* viewer = findViewer(className, caption);
    if (!viewer)
        return;
    // Lives on the stack and is destroyed when OpenModal has returned.
    LineViewer window(*viewer, billNo, parent);
    window.setObjectName(className);
    // Must come before the window opens, since the title is what its print and export actions
    // read.
    if (className.endsWith(u"_jbinfo"_s))
        window.setWindowTitle(caption);
    OpenModal(window);
}
