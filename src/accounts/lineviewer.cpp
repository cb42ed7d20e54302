#include "accounts/lineviewer.h"

#include "kit/grid/datagrid.h"
#include "kit/ui/modal.h"
#include "masterdata/listwindow.h"

#include <QHash>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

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

// number, party, goods (with the serial when the bill has one), price,
// quantity, total, unit, origin, then the bill's own tail.
QList<GridColumn> lineColumns(const QList<GridColumn>& head, bool serial, const GridColumn& priceColumn,
                              const QList<GridColumn>& tail) {
    QList<GridColumn> c = head;
    c.first().footer = GridFooter::label(u"商品合计："_s);
    c[1].footer = GridFooter::count();
    c << text(u"spbh"_s, u"商品编号"_s, 80) << text(u"spmc"_s, u"商品名称"_s, 130, Left)
      << text(u"peijian"_s, u"附带配件"_s, 100, Left) << text(u"ys"_s, u"颜色"_s, 50);
    if (serial)
        c << text(u"ch_id"_s, u"串号"_s, 130, Left);
    c << priceColumn << GridColumn{u"sl"_s, u"数量"_s, 50, Centre, {}, GridFooter::sum()}
      << GridColumn{u"zje"_s, u"总金额"_s, 80, Right, u"###0.00"_s, GridFooter::sum()}
      << text(u"dw"_s, u"单位"_s, 46) << text(u"cd"_s, u"产地"_s, 66) << tail
      << text(u"czy"_s, u"操作员"_s, 70);
    return c;
}

// What one viewer reads, shows, prints and exports.
struct Viewer {
    ListConfig config;
    QString key; // the bill number's column in the line table
};

ListConfig viewerConfig(const QString& caption, const QString& select, const QList<GridColumn>& columns,
                        const GridPrint& printing, const GridExport& exporting) {
    ListConfig c;
    c.caption = caption;
    c.resizable = true;
    c.size = QSize(800, 450);
    c.data = &TDM::FDQuery8;
    c.select = select;
    c.columns = columns;
    c.printing = printing;
    c.exporting = exporting;
    c.tools = {ExportTool(u"导出Excel(&E)"_s), PrintTool(), CloseTool()};
    // The bill's lines, read when shown.
    c.loadOnShow = false;
    return c;
}

Viewer billViewer(const QString& caption, const QString& select, const QString& key,
                  const QList<GridColumn>& columns, const GridPrint& printing, const GridExport& exporting) {
    return {viewerConfig(caption, select, columns, printing, exporting), key};
}

// The price-protection and rebate viewers: one table each, the price column
// titled after it; the printout and the export follow the caption the book set.
Viewer priceViewer(const QString& caption, const QString& select, const QString& priceTitle,
                   const QList<GridColumn>& head, const QString& templateName,
                   const QString& exportQuestion) {
    ListConfig c =
        viewerConfig(caption, select,
                     lineColumns(head, false, price(u"dj"_s, priceTitle), {text(u"jsr"_s, u"经手人"_s, 70)}),
                     {templateName, u"表格内没有要打印的数据！"_s, u"    共打印记录数："_s},
                     {.emptyMessage = u"表格内没有要导出的数据！"_s, .confirmQuestion = exportQuestion});
    c.tools[0].run = [](ListWindow& w) {
        GridExport e = w.config().exporting;
        e.fileName = w.windowTitle();
        ExportGridToExcel(*w.grid(), e);
    };
    c.tools[1].run = [](ListWindow& w) {
        const QString title = w.windowTitle();
        const QString memo7 = title.trimmed().contains(u"返利"_s) ? u"返利单价"_s : u"单价差"_s;
        PrintGridReport(w.list(), w.config().printing, &w, title, {{u"Memo7"_s, memo7}});
    };
    return {c, u"djid"_s};
}

const QHash<QString, Viewer>& viewers() {
    static const QHash<QString, Viewer> all = [] {
        const QList<GridColumn> supplierPriceHead = {text(u"djid"_s, u"单据单号"_s, 100),
                                                     text(u"kdrq"_s, u"开单日期"_s, 80),
                                                     text(u"ghsmc"_s, u"供货商"_s, 110, Left)};
        const QList<GridColumn> customerPriceHead = {text(u"djid"_s, u"单据单号"_s, 100),
                                                     text(u"kdrq"_s, u"开单日期"_s, 80),
                                                     text(u"khmc"_s, u"客户名称"_s, 110, Left)};
        QHash<QString, Viewer> v;
        v.insert(
            u"Tfrmghsfk_rkinfo"_s,
            billViewer(
                u"供货商应付款单据_采购入库明细详单"_s,
                u"select rkid,ghs,spbh,spmc,peijian,ys,ch_id,jhj,sl,zje,dw,cd,ck,rkjsr,czy from rkinfo"_s,
                u"rkid"_s,
                lineColumns({text(u"rkid"_s, u"入库单号"_s, 100), text(u"ghs"_s, u"供货商"_s, 110, Left)},
                            true, price(u"jhj"_s, u"进货价"_s),
                            {text(u"ck"_s, u"收货仓库"_s, 80), text(u"rkjsr"_s, u"经手人"_s, 70)}),
                {u"cgrkinfo.rmf"_s, u"没有要打印的采购商品入库明细数据！"_s, u"    共打印记录数："_s},
                {.emptyMessage = u"表格内没有要导出的入库明细数据！"_s,
                 .confirmQuestion = u"确实要导出采购商品入库明细数据到EXCEL文件吗？"_s,
                 .fileName = u"采购商品入库明细数据"_s}));
        v.insert(
            u"Tfrmghsysk_thinfo"_s,
            billViewer(
                u"供货商应退款单据_采购退货明细详单"_s,
                u"select thid,ghs,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,dw,cd,ck,thjsr,czy from thinfo"_s,
                u"thid"_s,
                lineColumns({text(u"thid"_s, u"退货单号"_s, 100), text(u"ghs"_s, u"供货商"_s, 110, Left)},
                            true, price(u"dj"_s, u"单价"_s),
                            {text(u"ck"_s, u"退货仓库"_s, 80), text(u"thjsr"_s, u"经手人"_s, 70)}),
                {u"cgthinfo.rmf"_s, u"没有要打印的采购商品退货明细数据！"_s, u"    共打印记录数："_s},
                {.emptyMessage = u"表格内没有要导出的采购退货明细数据！"_s,
                 .confirmQuestion = u"确实要导出采购退货明细数据到EXCEL文件吗？"_s,
                 .fileName = u"采购退货商品明细数据"_s}));
        v.insert(
            u"Tfrmkhytk_thinfo"_s,
            billViewer(
                u"客户应退款单据_销售退货明细详单"_s,
                u"select tsid,khmc,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,dw,cd,shck,thjsr,czy from xsthinfo"_s,
                u"tsid"_s,
                lineColumns(
                    {text(u"tsid"_s, u"销售退货单号"_s, 100), text(u"khmc"_s, u"退货客户"_s, 110, Left)},
                    true, price(u"dj"_s, u"单价"_s),
                    {text(u"shck"_s, u"收货仓库"_s, 80), text(u"thjsr"_s, u"经手人"_s, 70)}),
                {u"xsthinfo.rmf"_s, u"没有要打印的销售商品退货明细数据！"_s, u"    共打印记录数："_s},
                {.emptyMessage = u"表格内没有要导出的销售退货明细数据！"_s,
                 .confirmQuestion = u"确实要导出销售退货明细数据到EXCEL文件吗？"_s,
                 .fileName = u"销售退货商品明细数据"_s}));
        v.insert(
            u"Tfrmkhysk_xsinfo"_s,
            billViewer(
                u"客户应收款单据_销售出库明细详单"_s,
                u"select xsid,khmc,spbh,spmc,peijian,ys,ch_id,dj,sl,zje,dw,cd,chck,xsjsr,czy from xsinfo"_s,
                u"xsid"_s,
                lineColumns({text(u"xsid"_s, u"销售单号"_s, 100), text(u"khmc"_s, u"客户名称"_s, 110, Left)},
                            true, price(u"dj"_s, u"单价"_s),
                            {text(u"chck"_s, u"出货仓库"_s, 80), text(u"xsjsr"_s, u"经手人"_s, 70)}),
                {u"xsckinfo.rmf"_s, u"没有要打印的商品销售明细数据！"_s, u"    共打印记录数："_s},
                {.emptyMessage = u"表格内没有要导出的销售明细数据！"_s,
                 .confirmQuestion = u"确实要导出商品销售明细数据到EXCEL文件吗？"_s,
                 .fileName = u"商品销售明细数据"_s}));
        // The price-protection lines show their difference `djc` as `dj`, so
        // one column serves both kinds.
        v.insert(
            SupplierPriceCaption,
            priceViewer(
                SupplierPriceCaption,
                u"select djid,kdrq,ghsmc,spbh,spmc,peijian,ys,djc as dj,sl,zje,dw,cd,jsr,czy from ghsjbinfo"_s,
                u"单价差"_s, supplierPriceHead, u"ghsjbflinfo.rmf"_s,
                u"确实要导出供货商价保明细数据到EXCEL文件吗？"_s));
        v.insert(SupplierRebateCaption,
                 priceViewer(
                     SupplierRebateCaption,
                     u"select djid,kdrq,ghsmc,spbh,spmc,peijian,ys,dj,sl,zje,dw,cd,jsr,czy from ghsflinfo"_s,
                     u"返利单价"_s, supplierPriceHead, u"ghsjbflinfo.rmf"_s,
                     u"确实要导出供货商返利明细数据到EXCEL文件吗？"_s));
        v.insert(
            CustomerPriceCaption,
            priceViewer(
                CustomerPriceCaption,
                u"select djid,kdrq,khmc,spbh,spmc,peijian,ys,djc as dj,sl,zje,dw,cd,jsr,czy from khjbinfo"_s,
                u"单价差"_s, customerPriceHead, u"khjbflinfo.rmf"_s,
                u"确实要导出客户价保明细数据到Excel文件吗？"_s));
        v.insert(
            CustomerRebateCaption,
            priceViewer(CustomerRebateCaption,
                        u"select djid,kdrq,khmc,spbh,spmc,peijian,ys,dj,sl,zje,dw,cd,jsr,czy from khflinfo"_s,
                        u"返利单价"_s, customerPriceHead, u"khjbflinfo.rmf"_s,
                        u"确实要导出客户返利明细数据到Excel文件吗？"_s));
        return v;
    }();
    return all;
}

// The viewer's entry in viewers(): its class name, or for the two
// price-protection and rebate viewers the caption's kind.
const Viewer* findViewer(const QString& className, const QString& caption) {
    QString entry = className;
    if (className == u"Tfrmghsysk_jbinfo"_s)
        entry = caption == SupplierPriceCaption ? SupplierPriceCaption : SupplierRebateCaption;
    else if (className == u"Tfrmkhytk_jbinfo"_s)
        entry = caption == CustomerPriceCaption ? CustomerPriceCaption : CustomerRebateCaption;
    const auto found = viewers().constFind(entry);
    return found == viewers().constEnd() ? nullptr : &*found;
}

class LineViewer : public ListWindow {
public:
    LineViewer(const Viewer& viewer, const QString& billNo, QWidget* parent)
        : ListWindow(viewer.config, parent), key_(viewer.key), billNo_(billNo) {}

protected:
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
    const Viewer* viewer = findViewer(className, caption);
    if (!viewer)
        return;
    LineViewer window(*viewer, billNo, parent);
    window.setObjectName(className);
    if (className.endsWith(u"_jbinfo"_s))
        window.setWindowTitle(caption);
    OpenModal(window);
}
