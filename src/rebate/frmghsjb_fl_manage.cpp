#include "rebate/frmghsjb_fl_manage.h"

#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/msg.h"
#include "rebate/logic/supplier_pp.h"
#include "rebate/supplierppframe.h"

#include <QSplitter>

using namespace Qt::StringLiterals;

namespace {

// The rebate lines of the current bill.
DataSet& rebateLines() {
    return *DM->FDQuery3;
}

QList<GridColumn> lineColumns(const QList<GridColumn>& prices, const QString& quantityTitle,
                              const QString& amountTitle) {
    QList<GridColumn> c{
        BillNumberColumn(u"djid"_s, u"单据编号"_s, u"商品合计："_s, true),
        BillCountColumn(u"spbh"_s, u"商品编号"_s, 78), BillTextColumn(u"spmc"_s, u"商品名称"_s, 120),
        BillTextColumn(u"peijian"_s, u"附带配件"_s, 100), BillTextColumn(u"ys"_s, u"颜色"_s, 56, true)};
    c << prices;
    c << GridColumn{.field = u"sl"_s,
                    .title = quantityTitle,
                    .width = 56,
                    .alignment = Qt::AlignCenter,
                    .footer = GridFooter::sum()}
      << BillMoneyColumn(u"zje"_s, amountTitle, 76) << BillTextColumn(u"dw"_s, u"单位"_s, 46, true)
      << BillTextColumn(u"cd"_s, u"产地"_s, 66, true);
    return c;
}

const DetailGrid& rebateDetail() {
    static const DetailGrid d = [] {
        DetailGrid g;
        g.name = u"DBGridEh3"_s;
        g.data = &TDM::FDQuery3;
        g.table = u"ghsflinfo"_s;
        g.select = u"select djid,spbh,spmc,peijian,ys,dj,sl,zje,dw,cd from ghsflinfo"_s;
        g.masterColumn = u"djid"_s;
        g.column = u"djid"_s;
        g.columns =
            lineColumns({BillMoneyColumn(u"dj"_s, u"返利单价"_s, 66, false)}, u"返利数量"_s, u"返利总金额"_s);
        return g;
    }();
    return d;
}

bool isRebate(const ListWindow& w) {
    return w.hasRows() && w.list().currentRow().text(u"djlx") == RebateKind;
}

void printCurrent(ListWindow& w) {
    Msg::guard([&] {
        if (isRebate(w))
            PrintBillReport(RebateBillPrint, w.list(), rebateLines(), &w);
        else
            PrintBillReport(PriceProtectionBillPrint, w.list(), *DM->FDQuery2, &w);
    });
}

bool showRefunds(const QString& billNo, QWidget* parent) {
    if (!LoadMoneyRecords(SupplierPpRefundHistory(), billNo))
        return false;
    if (DM->FDQuery8->isEmpty()) {
        Msg::info(u"该供货商价保、返利单没有退款记录！"_s);
        return true;
    }
    return ShowMoneyHistory<Tfrmghsjbfl_tk_history>(billNo, parent);
}

ListTool designItem(const QString& name, const QString& caption, const ReportDesign& design,
                    std::function<const DataSet*(ListWindow&)> rows) {
    return {.name = name, .caption = caption, .run = [design, rows](ListWindow& w) {
                DesignReportTemplate(design, &w, rows(w));
            }};
}

ListConfig makeConfig() {
    const BillListSpec& spec = SupplierPpListSpec();
    ListConfig c = BillListConfig(spec);
    // Newest first over both kinds, whatever their numbers.
    c.order = u"order by id desc"_s;
    c.printing.emptyMessage = u"表格内没有要打印的供货商价保、返利单据！"_s;
    c.printing.countPrefix = u"      单据总数："_s;
    // The list is one table: its search needs no join with the lines.
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        return new Tfrmghsjb_fl_manage_search(
            SupplierPpListSpec().search,
            [&w](const SearchCondition& condition) { return w.applySearch(condition); }, &w);
    };
    const QString gates = spec.permissions;
    for (ListTool& tool : c.tools) {
        if (tool.name == u"TBtnDelete")
            tool.caption = u"删除(&D)"_s;
        if (tool.name == u"TBtnPrint")
            tool.menu[0].run = printCurrent;
        if (tool.name == u"TBtnDesigner")
            tool.menu = {
                designItem(u"pop_designer_single_jbd"_s, u"设计单个价保单"_s,
                           {u"ghsjbd.rmf"_s, gates + u"_designer_single_jbd"_s, DesignOrder::PermissionFirst},
                           [](ListWindow&) -> const DataSet* { return DM->FDQuery2.get(); }),
                designItem(u"pop_designer_single_fld"_s, u"设计单个返利单"_s,
                           {u"ghsfld.rmf"_s, gates + u"_designer_single_fld"_s, DesignOrder::PermissionFirst},
                           [](ListWindow&) -> const DataSet* { return DM->FDQuery3.get(); }),
                designItem(u"pop_designer_all"_s, u"设计所有价保、返利单"_s,
                           {u"ghsjbfl_all.rmf"_s, gates + u"_designer_all"_s, DesignOrder::PermissionFirst},
                           [](ListWindow& w) -> const DataSet* { return &w.list(); })};
    }
    return c;
}

BillListSpec makeSpec() {
    BillListSpec s;
    s.caption = BillListCaption(u"供货商价保、返利综合查询"_s);
    s.size = QSize(900, 560);
    s.hint = u"双击未退款的单据所在行进行退款操作！"_s;
    s.permissions = u"jbfl_ghsjbfl_manage"_s;
    s.headerTable = u"ghsjbfldtemp"_s;
    s.headerFields = {u"djid"_s, u"kdrq"_s, u"djlx"_s, u"ghsmc"_s, u"tkfs"_s, u"ytje"_s,
                      u"yt"_s,   u"wtje"_s, u"jsr"_s,  u"czy"_s,   u"bz"_s};
    s.numberColumn = u"djid"_s;
    s.dateColumn = u"kdrq"_s;
    s.partyColumn = u"ghsmc"_s;
    s.modeColumn = u"tkfs"_s;
    s.dueColumn = u"ytje"_s;
    s.doneColumn = u"yt"_s;
    s.openColumn = u"wtje"_s;
    s.columns = {BillNumberColumn(u"djid"_s, u"单据编号"_s, u"单据合计："_s, true),
                 BillCountColumn(u"kdrq"_s, u"开单日期"_s, 80),
                 BillTextColumn(u"djlx"_s, u"单据类型"_s, 60, true),
                 BillTextColumn(u"ghsmc"_s, u"供货商名称"_s, 150),
                 BillTextColumn(u"tkfs"_s, u"退款方式"_s, 60, true),
                 BillMoneyColumn(u"ytje"_s, u"应退金额"_s, 70),
                 BillMoneyColumn(u"yt"_s, u"已退金额"_s, 70),
                 BillMoneyColumn(u"wtje"_s, u"未退金额"_s, 70)};
    s.columns << BillTailColumns(u"jsr"_s);

    s.lineTable = u"ghsjbinfo"_s;
    s.lineFields = {u"djid"_s, u"spbh"_s, u"spmc"_s, u"peijian"_s, u"ys"_s, u"yjj"_s,
                    u"xjj"_s,  u"djc"_s,  u"sl"_s,   u"zje"_s,     u"dw"_s, u"cd"_s};
    s.lineColumns = lineColumns({BillMoneyColumn(u"yjj"_s, u"原单价"_s, 62, false),
                                 BillMoneyColumn(u"xjj"_s, u"现单价"_s, 62, false),
                                 BillMoneyColumn(u"djc"_s, u"单价差"_s, 62, false)},
                                u"价保数量"_s, u"价保总金额"_s);

    s.settle = BillSettleAction{.name = u"TBtnTuikuan"_s,
                                .caption = u"退款(&T)"_s,
                                .hint = u"供货商退款"_s,
                                .permission = u"jbfl_ghsjbfl_manage_tk"_s,
                                .kind = SettleKind::SupplierComboRefund,
                                .fourthColumn = u"djlx"_s,
                                .emptyMessage = u"表格内没有要退款的单据！"_s,
                                .doneMessage = u"该单据已经退过款了！"_s};
    s.records = BillRecordsAction{.name = u"TBtnTuikuaninfo"_s,
                                  .caption = u"退款记录(&I)"_s,
                                  .hint = u"供货商退款记录"_s,
                                  .emptyMessage = u"没有供货商价保、返利单据，无法查询！"_s,
                                  .show = showRefunds};
    s.removal = {.hint = u"删除当前选中的单据！"_s,
                 .emptyMessage = u"没有要删除的供货商价保、返利单数据！"_s,
                 .lineChecks = {},
                 .records = u"退款记录"_s,
                 .remove = &removeSupplierPpBill};

    s.billPrint = &PriceProtectionBillPrint;
    s.printOne = {u"ghsjbfl_manage_print"_s, u"打印单个价保、返利单"_s};
    s.printAll = {u"ghsjbfl_manage_printall"_s, u"打印所有价保、返利单"_s};
    s.printAllTemplate = u"ghsjbfl_all.rmf"_s;
    s.exporting.confirmQuestion = u"确实要导出供货商价保、返利单数据到EXCEL文件吗？"_s;
    s.exporting.fileName = u"供货商价保返利数据"_s;

    s.search.groupCaption = u"供货商价保、返利查询"_s;
    s.search.comboName = u"Cmbdjlx"_s;
    s.search.criteria = {{u"单据编号"_s, u"djid"_s},
                         {.caption = u"开单日期"_s, .column = u"kdrq"_s, .kind = Criterion::Kind::Dates},
                         NameCriterion(u"供货商名称"_s, u"ghsmc"_s, u"select ghsmc from ghsxx order by id"_s),
                         {.caption = u"单据类型"_s,
                          .column = u"djlx"_s,
                          .kind = Criterion::Kind::Choice,
                          .items = {PriceProtectionKind.toString(), RebateKind.toString()}},
                         PayModeCriterion(u"退款方式"_s, u"tkfs"_s),
                         NameCriterion(u"经手人"_s, u"jsr"_s, u"select xm from ygxx order by id"_s),
                         NameCriterion(u"操作员"_s, u"czy"_s, u"select czy from operator order by id"_s),
                         {u"备注"_s, u"bz"_s}};
    return s;
}

MoneyHistory makeHistory() {
    MoneyHistory h = MoneyHistoryOf(MoneyHistoryKind::ReturnRefunds);
    h.config.caption = u"供货商价保、返利退款记录"_s;
    h.config.columns[0].footer = GridFooter::label(u"退款单合计："_s);
    h.config.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                          .confirmQuestion = u"确实要导出供货商价保、返利退款数据到EXCEL文件吗？"_s,
                          .fileName = u"供货商价保、返利退款记录"_s};
    h.config.printing.templateName = u"ghsjbfl_tkinfo.rmf"_s;
    return h;
}

} // namespace

const BillListSpec& SupplierPpListSpec() {
    static const BillListSpec spec = makeSpec();
    return spec;
}

const ListConfig& SupplierPpListConfig() {
    static const ListConfig config = makeConfig();
    return config;
}

const MoneyHistory& SupplierPpRefundHistory() {
    static const MoneyHistory history = makeHistory();
    return history;
}

Tfrmghsjb_fl_manage::Tfrmghsjb_fl_manage(QWidget* parent) : ListWindow(SupplierPpListConfig(), parent) {
    const DetailGrid& d = rebateDetail();
    DBGridEh3 = new DataGrid(this);
    DBGridEh3->setObjectName(d.name);
    DBGridEh3->setColumns(d.columns);
    DBGridEh3->setDataSet(&rebateLines());
    DBGridEh3->hide();
    // The two line grids share the place under the splitter; one shows.
    if (auto* split = qobject_cast<QSplitter*>(detailGrid()->parentWidget()))
        split->addWidget(DBGridEh3);
    DataSet& master = list();
    connect(&master, &DataSet::currentChanged, this, [this] { showLines(); });
    connect(&master, &DataSet::rowChanged, this, [this, &master](int row) {
        if (row == master.current())
            showLines();
    });
}

void Tfrmghsjb_fl_manage::showLines() {
    if (!hasRows()) {
        rebateLines().close();
        DBGridEh3->hide();
        detailGrid()->show();
        return;
    }
    const Row& row = list().currentRow();
    if (row.text(u"djlx") == RebateKind) {
        const DetailGrid& d = rebateDetail();
        LoadGrid(d, {d.column + u"=?"_s, {row.value(d.masterColumn)}});
        detailGrid()->hide();
        DBGridEh3->show();
    } else if (row.text(u"djlx") == PriceProtectionKind) {
        DBGridEh3->hide();
        detailGrid()->show();
    }
}

void Tfrmghsjb_fl_manage::done(int result) {
    DBGridEh3->clearSort();
    rebateLines().close();
    ListWindow::done(result);
}
