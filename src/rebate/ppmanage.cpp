/*
 * Builds the combined list of price-protection and rebate bills from one side's words, together
 * with the window that shows it. The words become a shape, a list config, a rebate line grid and a
 * money history, and PpManageWindow is made from the list config and the rebate grid. Both kinds
 * of bill share one list, and the djlx text of the current row decides which line grid shows and
 * which form prints. Rebate lines live in the data module's FDQuery3, which the window loads for a
 * rebate row and closes at the end, while price-protection lines are printed from FDQuery2.
 */
#include "rebate/ppmanage.h"

#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"
#include "rebate/logic/supplier_pp.h"

#include <QSplitter>

using namespace Qt::StringLiterals;

namespace {

// The rebate lines of the current bill.
DataSet& rebateLines() {
    // The data module holds this data set, not a window. PpRebateDetail names the same one, so the
    // grid, the printing and the loading work on one set of rows, and a load elsewhere would
    // replace them.
    return *DM->FDQuery3;
}

// Puts a side's price columns between five fixed columns and four fixed ones. With the single
// rebate price this gives ten columns, in the order of the select in PpRebateDetail.
QList<GridColumn> lineColumns(const QList<GridColumn>& prices, const QString& accessoriesTitle,
                              const QString& quantityTitle, const QString& amountTitle) {
    QList<GridColumn> c{
        BillNumberColumn(u"djid"_s, u"单据编号"_s, u"商品合计："_s, true),
        BillCountColumn(u"spbh"_s, u"商品编号"_s, 78), BillTextColumn(u"spmc"_s, u"商品名称"_s, 120),
        BillTextColumn(u"peijian"_s, accessoriesTitle, 100), BillTextColumn(u"ys"_s, u"颜色"_s, 56, true)};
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

bool isRebate(const ListWindow& w) {
    // hasRows is tested first so that currentRow is not asked of an empty list. An empty list
    // therefore counts as no rebate.
    return w.hasRows() && w.list().currentRow().text(u"djlx") == RebateKind;
}

ListTool designItem(const QString& name, const QString& caption, const ReportDesign& design,
                    std::function<const DataSet*(ListWindow&)> rows) {
    // Captured by copy, because the menu item runs long after this function has returned. The data
    // set is asked for at the click, not when the menu is built.
    return {.name = name, .caption = caption, .run = [design, rows](ListWindow& w) {
                DesignReportTemplate(design, &w, rows(w));
            }};
}

} // namespace

DetailGrid PpRebateDetail(const PpManageWords& w) {
    DetailGrid g;
    g.name = u"DBGridEh3"_s;
    g.data = &TDM::FDQuery3;
    g.table = w.rebateLineTable;
    // A table name cannot be bound as a parameter, so it is joined into the text from the side's
    // words. A field added to lineColumns must be added here too.
    g.select = u"select djid,spbh,spmc,peijian,ys,dj,sl,zje,dw,cd from "_s + w.rebateLineTable;
    g.order = u"order by id"_s;
    // masterColumn is read from the bill's row and column is matched in the line table. Here both
    // are djid, but showLines uses each for its own purpose.
    g.masterColumn = u"djid"_s;
    g.column = u"djid"_s;
    g.columns = lineColumns({BillMoneyColumn(u"dj"_s, u"返利单价"_s, 66, false)}, w.rebateAccessoriesTitle,
                            u"返利数量"_s, u"返利总金额"_s);
    return g;
}

BillListShape PpManageShape(const PpManageWords& w) {
    BillListShape s;
    s.caption = w.caption;
    s.size = QSize(900, 560);
    s.hint = w.hint;
    // The base name of the permissions: the prefix "ghsjbfl" gives "jbfl_ghsjbfl_manage", to which
    // PpManageConfig appends endings such as "_designer_all".
    s.permissions = u"jbfl_"_s + w.prefix + u"_manage"_s;
    s.headerTable = w.headerTable;
    s.headerFields = {u"djid"_s,    u"kdrq"_s,    u"djlx"_s, w.partyColumn, w.modeColumn, w.dueColumn,
                      w.doneColumn, w.openColumn, u"jsr"_s,  u"czy"_s,      u"bz"_s};
    s.numberColumn = u"djid"_s;
    s.dateColumn = u"kdrq"_s;
    s.partyColumn = w.partyColumn;
    s.modeColumn = w.modeColumn;
    s.dueColumn = w.dueColumn;
    s.doneColumn = w.doneColumn;
    s.openColumn = w.openColumn;
    s.columns = {BillNumberColumn(u"djid"_s, u"单据编号"_s, u"单据合计："_s, true),
                 BillCountColumn(u"kdrq"_s, u"开单日期"_s, 80),
                 BillTextColumn(u"djlx"_s, u"单据类型"_s, 60, true),
                 BillTextColumn(w.partyColumn, w.partyTitle, 150),
                 BillTextColumn(w.modeColumn, w.modeTitle, 60, true),
                 BillMoneyColumn(w.dueColumn, w.dueTitle, 70),
                 BillMoneyColumn(w.doneColumn, w.doneTitle, 70),
                 BillMoneyColumn(w.openColumn, w.openTitle, 70)};
    s.columns << BillTailColumns(u"jsr"_s);

    s.lineTable = w.ppLineTable;
    s.lineFields = {u"djid"_s, u"spbh"_s, u"spmc"_s, u"peijian"_s, u"ys"_s};
    // The price fields come from the same list as the price columns below, so a price that is
    // shown is also among the fields named for the lines.
    for (const GridColumn& p : w.prices)
        s.lineFields << p.field;
    s.lineFields << u"sl"_s << u"zje"_s << u"dw"_s << u"cd"_s;
    s.lineColumns = lineColumns(w.prices, u"附带配件"_s, u"价保数量"_s, u"价保总金额"_s);

    s.settle = w.settle;
    s.records = BillRecordsAction{.name = w.settle.name + u"info"_s,
                                  .caption = w.recordsCaption,
                                  .hint = w.recordsHint,
                                  .emptyMessage = w.noBills,
                                  .show = w.showRecords};
    s.removal = {.hint = u"删除当前选中的单据！"_s,
                 .emptyMessage = w.deleteEmpty,
                 .emptyCaption = u"提示"_s,
                 .lineChecks = {},
                 .question = w.deleteQuestion,
                 .remove = w.remove};

    // This form covers price protection only. PpManageConfig replaces the action of the first
    // print item with one that chooses the form by the bill's kind.
    s.billPrint = w.ppPrint;
    s.printOne = {w.prefix + u"_manage_print"_s, u"打印单个价保、返利单"_s};
    s.printAll = {w.prefix + u"_manage_printall"_s, u"打印所有价保、返利单"_s};
    s.printAllTemplate = w.prefix + u"_all.rmf"_s;
    s.exporting.confirmQuestion = w.exportQuestion;
    s.exporting.fileName = w.exportFileName;

    s.search.groupCaption = w.searchGroup;
    s.search.comboName = u"Cmbdjlx"_s;
    // The two choices of djlx come from the same constants that isRebate and showLines compare
    // with, so the search and the window agree on the spelling of a kind.
    s.search.criteria = {{u"单据编号"_s, u"djid"_s},
                         {.caption = u"开单日期"_s, .column = u"kdrq"_s, .kind = Criterion::Kind::Dates},
                         NameCriterion(w.partyTitle, w.partyColumn, w.partyItems),
                         {.caption = u"单据类型"_s,
                          .column = u"djlx"_s,
                          .kind = Criterion::Kind::Choice,
                          .items = {PriceProtectionKind.toString(), RebateKind.toString()}},
                         PayModeCriterion(w.modeTitle, w.modeColumn),
                         NameCriterion(u"经手人"_s, u"jsr"_s, u"select xm from ygxx order by id"_s),
                         NameCriterion(u"操作员"_s, u"czy"_s, OperatorNamesSql()),
                         {u"备注"_s, u"bz"_s}};
    return s;
}

ListConfig PpManageConfig(const PpManageWords& w, const BillListShape& shape,
                          std::function<QDialog*(ListWindow&)> search) {
    ListConfig c = BillListConfig(shape);
    // Newest first over both kinds, whatever their numbers.
    c.order = u"order by id desc"_s;
    c.printing.emptyMessage = w.printEmpty;
    c.printing.countPrefix = u"      单据总数："_s;
    c.makeSearch = std::move(search);
    const QString gates = shape.permissions;
    // Only the pointers are copied into the menu actions, which dereference them at the click.
    // Both must be set, and the forms must live as long as the config is used.
    const BillPrint* pp = w.ppPrint;
    const BillPrint* rebate = w.rebatePrint;
    // Tools are found by object name. If a name changes in the shared list, its branch no longer
    // matches and the shared behaviour stays, with no error.
    for (ListTool& tool : c.tools) {
        if (tool.name == u"TBtnDelete")
            tool.caption = u"删除(&D)"_s;
        if (tool.name == u"TBtnPrint")
            tool.menu[0].run = [pp, rebate](ListWindow& lw) {
                // The kind is read at the click, so one menu item serves both. The rebate branch
                // prints the rows that showLines loaded for the current bill.
                Msg::guard([&] {
                    if (isRebate(lw))
                        PrintBillReport(*rebate, lw.list(), rebateLines(), &lw);
                    else
                        PrintBillReport(*pp, lw.list(), *DM->FDQuery2, &lw);
                });
            };
        // Replaces the whole menu, since one design for a single bill is not enough here. The two
        // single designs get the line data sets and the last one gets the list itself.
        if (tool.name == u"TBtnDesigner")
            tool.menu = {
                designItem(
                    u"pop_designer_single_jbd"_s, u"设计单个价保单"_s,
                    {pp->templateName, gates + u"_designer_single_jbd"_s, DesignOrder::PermissionFirst},
                    [](ListWindow&) -> const DataSet* { return DM->FDQuery2.get(); }),
                designItem(
                    u"pop_designer_single_fld"_s, u"设计单个返利单"_s,
                    {rebate->templateName, gates + u"_designer_single_fld"_s, DesignOrder::PermissionFirst},
                    [](ListWindow&) -> const DataSet* { return DM->FDQuery3.get(); }),
                designItem(u"pop_designer_all"_s, u"设计所有价保、返利单"_s,
                           {shape.printAllTemplate, gates + u"_designer_all"_s, DesignOrder::PermissionFirst},
                           [](ListWindow& lw) -> const DataSet* { return &lw.list(); })};
    }
    return c;
}

MoneyHistory PpMoneyHistory(const PpManageWords& w, MoneyHistoryKind kind, const QString& templateName) {
    MoneyHistory h = MoneyHistoryOf(kind);
    h.config.caption = w.historyCaption;
    // Relies on the history config having at least one column; the footer label goes under the
    // first.
    h.config.columns[0].footer = GridFooter::label(w.historyFooter);
    h.config.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                          .confirmQuestion = w.historyExportQuestion,
                          .fileName = w.historyFileName};
    h.config.printing.templateName = templateName;
    return h;
}

PpManageConfigs MakePpManageConfigs(const PpManageWords& w, MoneyHistoryKind records,
                                    const QString& recordsTemplate, PpSearchMaker makeSearch) {
    PpManageConfigs c;
    // The shape comes first because both the list config and the search are derived from it.
    c.shape = PpManageShape(w);
    // The list is one table: its search needs no join with the lines.
    c.list = PpManageConfig(w, c.shape, [search = c.shape.search, makeSearch](ListWindow& lw) -> QDialog* {
        // The search callback holds a reference to the list window, which is also passed as the
        // parent, so the dialog must not outlive that window.
        return makeSearch(
            search, [&lw](const SearchCondition& condition) { return lw.applySearch(condition); }, &lw);
    });
    c.rebate = PpRebateDetail(w);
    c.history = PpMoneyHistory(w, records, recordsTemplate);
    return c;
}

bool NoPpMoneyRecords(const PpManageWords& w) {
    // Reads what LoadMoneyRecords left in FDQuery8, so the load must come first.
    // ShowPpMoneyRecords treats a true result as handled: the message has been shown and no window
    // opens.
    if (!DM->FDQuery8->isEmpty())
        return false;
    Msg::info(w.noRecords);
    return true;
}

// rebate is kept by reference and used at each change of row, so the caller's DetailGrid must
// outlive the window. A temporary must not be passed.
PpManageWindow::PpManageWindow(const ListConfig& config, const DetailGrid& rebate, QWidget* parent)
    : ListWindow(config, parent), rebate_(rebate) {
    DBGridEh3 = new DataGrid(this);
    DBGridEh3->setObjectName(rebate.name);
    DBGridEh3->setColumns(rebate.columns);
    DBGridEh3->setDataSet(&rebateLines());
    // Hidden until showLines meets a rebate row.
    DBGridEh3->hide();
    // The two line grids share the place under the splitter; one shows.
    if (auto* split = qobject_cast<QSplitter*>(detailGrid()->parentWidget()))
        split->addWidget(DBGridEh3);
    DataSet& master = list();
    // Two signals are needed: one for a move to another row, one for new content in the same row.
    // A change in row 5 while row 2 is current reloads nothing.
    connect(&master, &DataSet::currentChanged, this, [this] { showLines(); });
    connect(&master, &DataSet::rowChanged, this, [this, &master](int row) {
        if (row == master.current())
            showLines();
    });
}

void PpManageWindow::showLines() {
    if (!hasRows()) {
        // Without this the rebate lines of the last bill would stay loaded after the list has
        // become empty.
        rebateLines().close();
        DBGridEh3->hide();
        detailGrid()->show();
        return;
    }
    const Row& row = list().currentRow();
    if (row.text(u"djlx") == RebateKind) {
        // The lines are loaded before the grids are swapped, so the rebate grid appears with its
        // own bill's rows. The condition is "djid=?" with the bill number bound to it.
        LoadGrid(rebate_, {rebate_.column + u"=?"_s, {row.value(rebate_.masterColumn)}});
        detailGrid()->hide();
        DBGridEh3->show();
    } else if (row.text(u"djlx") == PriceProtectionKind) {
        // Only the grids are swapped here; FDQuery3 keeps the rows of the last rebate bill,
        // unseen. A row of neither kind leaves the grids as they were.
        DBGridEh3->hide();
        detailGrid()->show();
    }
}

// QDialog sends both accept and reject through done, so the clean-up runs either way. The sort is
// cleared while the data set is still open, then the shared data set is closed, and the base class
// finishes last.
void PpManageWindow::done(int result) {
    DBGridEh3->clearSort();
    rebateLines().close();
    ListWindow::done(result);
}
