/*
 * Turns a bill list's description into its master and detail queries, grid columns, search
 * criteria and tool bar actions. BillListConfig loads the bills into FDQuery1 and their lines into
 * FDQuery2, and the tool handlers work on the current row of the first and the rows of the second.
 * BillSearchGrid rebuilds only the master query, joined with the lines so that conditions on goods
 * can narrow the bills. It keeps the same dataset and plain column names, so the handlers work the
 * same way after a search.
 */
#include "purchase/billlist.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"
#include "purchase/logic/movementcheck.h"
#include "purchase/logic/paymode.h"
#include "purchase/settleopen.h"

using namespace Qt::StringLiterals;

GridColumn BillNumberColumn(const QString& field, const QString& title, const QString& footer, bool centred) {
    GridColumn c{.field = field, .title = title, .width = 120, .footer = GridFooter::label(footer)};
    if (centred)
        c.alignment = Qt::AlignCenter;
    return c;
}

GridColumn BillCountColumn(const QString& field, const QString& title, int width) {
    return {.field = field,
            .title = title,
            .width = width,
            .alignment = Qt::AlignCenter,
            .footer = GridFooter::count()};
}

GridColumn BillTextColumn(const QString& field, const QString& title, int width, bool centred) {
    GridColumn c{.field = field, .title = title, .width = width};
    if (centred)
        c.alignment = Qt::AlignCenter;
    return c;
}

// The format keeps two decimals and has no thousands separator, so 1234.5 reads 1234.50.
GridColumn BillMoneyColumn(const QString& field, const QString& title, int width, bool sum) {
    return {.field = field,
            .title = title,
            .width = width,
            .alignment = Qt::AlignCenter,
            .format = u"###0.00"_s,
            .footer = sum ? GridFooter::sum() : GridFooter::none()};
}

QList<GridColumn> BillTailColumns(const QString& handlerField) {
    return {BillTextColumn(handlerField, u"经手人"_s, 70, true),
            BillTextColumn(u"czy"_s, u"操作员"_s, 70, true), BillTextColumn(u"bz"_s, u"备注"_s, 150)};
}

QList<GridColumn> BillLineColumns(const BillLineLayout& l) {
    // The unit price passes false for its sum because adding prices of different goods means
    // nothing; quantity and amount are the totalled columns. The captions of the first column's
    // footer and the count in the second rely on this order.
    return {BillNumberColumn(l.numberField, l.numberTitle, u"商品合计："_s, l.numberCentred),
            BillCountColumn(u"spbh"_s, u"商品编号"_s, l.codeWidth),
            BillTextColumn(u"spmc"_s, u"商品名称"_s, l.nameWidth),
            BillTextColumn(u"peijian"_s, u"附带配件"_s, 100),
            BillTextColumn(u"ys"_s, u"颜色"_s, 56, true),
            BillTextColumn(u"ch_id"_s, u"串号"_s, 110, l.serialCentred),
            BillMoneyColumn(l.priceField, l.priceTitle, l.priceWidth, false),
            {.field = u"sl"_s,
             .title = u"数量"_s,
             .width = l.quantityWidth,
             .alignment = Qt::AlignCenter,
             .footer = GridFooter::sum()},
            BillMoneyColumn(u"zje"_s, u"总金额"_s, 70),
            BillTextColumn(u"dw"_s, u"单位"_s, 46, true),
            BillTextColumn(u"cd"_s, u"产地"_s, 66, true)};
}

QList<Criterion> BillGoodsCriteria(const QString& lineTable) {
    // Every column is qualified with the line table, since the search query joins it with the
    // header table and a bare name found in both would be ambiguous.
    const QString l = lineTable + u"."_s;
    return {{u"商品编号"_s, l + u"spbh"_s},
            {u"商品名称"_s, l + u"spmc"_s},
            {u"附带配件"_s, l + u"peijian"_s},
            NameCriterion(u"颜色"_s, l + u"ys"_s, ColourNamesSql()),
            NameCriterion(u"单位"_s, l + u"dw"_s, UnitNamesSql()),
            {u"产地"_s, l + u"cd"_s}};
}

QList<Criterion> BillLineCriteria(const QString& headerTable, const QString& lineTable) {
    const QString l = lineTable + u"."_s;
    // The operator is matched on the lines but the remark on the header, so the two table names
    // must not be swapped.
    return BillGoodsCriteria(lineTable)
           << QList<Criterion>{{u"串号"_s, l + u"ch_id"_s, Criterion::Kind::Serial},
                               NameCriterion(u"操作员"_s, l + u"czy"_s, OperatorNamesSql()),
                               {u"备注"_s, headerTable + u".bz"_s}};
}

Criterion NameCriterion(const QString& caption, const QString& column, const QString& itemsQuery) {
    return {.caption = caption, .column = column, .kind = Criterion::Kind::Choice, .itemsQuery = itemsQuery};
}

// The choices are a fixed pair built from the same constants that the row colouring in
// BillListConfig compares with, so no dictionary query is needed.
Criterion PayModeCriterion(const QString& caption, const QString& column) {
    return {.caption = caption,
            .column = column,
            .kind = Criterion::Kind::Choice,
            .items = {PayCash.toString(), PayOnAccount.toString()}};
}

namespace {

// The detail grid's query: the lines of the current bill.
DataSet& billLines() {
    // Must stay the dataset that BillListConfig gives to the detail grid; otherwise the delete
    // checks and the single print would read other rows than those displayed.
    return *DM->FDQuery2;
}

QString currentNumber(ListWindow& w, const BillListShape& shape) {
    return w.list().currentRow().text(shape.numberColumn);
}

void settleCurrent(ListWindow& w, const BillListShape& shape) {
    // The optional is dereferenced without a test: this handler is wired up only when the shape
    // has a settle action.
    const BillSettleAction& a = *shape.settle;
    SettleCurrentRow(w, {a.kind, a.permission, a.emptyMessage, a.doneMessage, a.dialog},
                     {.number = shape.numberColumn,
                      .date = shape.dateColumn,
                      .party = shape.partyColumn,
                      .mode = shape.modeColumn,
                      .due = shape.dueColumn,
                      .done = shape.doneColumn,
                      .open = shape.openColumn,
                      .fourthColumn = a.fourthColumn,
                      .fourthText = a.fourthText});
}

void showRecords(ListWindow& w, const BillListShape& shape) {
    // As with settling, the tool exists only when the shape has a records action, so the optional
    // holds a value here.
    const BillRecordsAction& a = *shape.records;
    if (!w.hasRows()) {
        Msg::info(a.emptyMessage);
        return;
    }
    a.show(currentNumber(w, shape), &w);
}

// The first line whose goods have moved on since, with the message to show.
std::optional<QString> blockedLine(const BillListShape& shape) {
    // Goes line by line and, within a line, through the checks in their listed order, stopping at
    // the first movement found. With two checks and a movement only for the second line's second
    // check, four lookups are made and that check's message is returned. A shape without checks
    // blocks nothing.
    const DataSet& lines = billLines();
    if (!lines.isOpen())
        return std::nullopt;
    for (const Row& line : lines.rows()) {
        for (const BillLineCheck& check : shape.removal.lineChecks) {
            // The two-argument form of arg fills both places in one pass, so a goods code that
            // itself contains a percent sign and a digit is not substituted again.
            if (HasMovement(lines.db(), check.mark, line.text(u"spbh"), line.text(u"ch_id")))
                return check.message.arg(line.text(u"spbh"), line.text(u"spmc"));
        }
    }
    return std::nullopt;
}

// The order matters: an empty list and a blocked line are reported before the question, so the
// operator is not asked to confirm a removal that is then refused.
void deleteCurrent(ListWindow& w, const BillListShape& shape) {
    const BillDeleteAction& a = shape.removal;
    if (!w.hasRows()) {
        Msg::info(a.emptyMessage, a.emptyCaption);
        return;
    }
    if (const auto blocked = blockedLine(shape)) {
        Msg::error(*blocked, u"提示"_s);
        return;
    }
    // Kept as a copy, so the question and the removal name the same bill whatever happens to the
    // current row in between.
    const QString number = currentNumber(w, shape);
    if (!Msg::yesNo(a.question.arg(number)))
        return;
    // An unset remove ends here silently. When guard returns false the success message and the
    // refresh are skipped.
    if (!a.remove || !Msg::guard(BusyTexts::Removal, [&] { a.remove(DM->db(), number); }))
        return;
    Msg::info(u"单据删除成功！"_s);
    // The same query again: a search in force stays.
    Msg::guard([&w] { w.list().refresh(); });
}

ListTool menuItem(const BillMenuItem& item, std::function<void(ListWindow&)> run) {
    return {.name = item.name, .caption = item.caption, .run = std::move(run)};
}

} // namespace

ListGrid BillSearchGrid(const BillListShape& shape) {
    // What a load reads; the grid's look stays the list's own.
    ListGrid grid;
    grid.data = &TDM::FDQuery1;
    grid.table = shape.headerTable;
    QStringList fields;
    // With header table rkd and field rkid this yields "rkd.rkid as rkid", so a lookup by the
    // plain name finds the column.
    for (const QString& f : shape.headerFields)
        // Named plainly: joined with a view, a qualified column keeps its table in its name.
        fields << shape.headerTable + u"."_s + f + u" as "_s + f;
    // The join returns one row per line, so a bill with three matching lines would appear three
    // times without distinct.
    grid.select = u"select distinct "_s + fields.join(u',') + u" from "_s + shape.headerTable + u","_s +
                  shape.lineTable;
    // The join condition, which has to hold besides whatever the operator searches for. Without it
    // each bill would be paired with the lines of all the others.
    grid.fixed = {shape.headerTable + u"."_s + shape.numberColumn + u"="_s + shape.lineTable + u"."_s +
                  shape.numberColumn};
    grid.order = u"order by "_s + shape.headerTable + u"."_s + shape.numberColumn + u" desc"_s;
    return grid;
}

ListConfig BillListConfig(const BillListShape& shape) {
    ListConfig c;
    c.caption = shape.caption;
    c.resizable = true;
    c.size = shape.size;
    c.name = u"DBGridEh1"_s;
    c.data = &TDM::FDQuery1;
    c.table = shape.headerTable;
    c.select = u"select "_s + shape.headerFields.join(u',') + u" from "_s + shape.headerTable;
    c.order = u"order by "_s + shape.numberColumn + u" desc"_s;
    c.key = shape.numberColumn;
    c.columns = shape.columns;
    c.hint = shape.hint;
    // A list without a mode column gets no colouring at all. For rows in another mode the default
    // QColor is invalid, which in Qt means no colour is set.
    if (!shape.modeColumn.isEmpty())
        c.rowColors = [mode = shape.modeColumn](const Row& r) {
            return RowColors{r.text(mode) == PayOnAccount.toString() ? QColor(Qt::red) : QColor()};
        };
    c.exporting = shape.exporting;
    // billPrint is dereferenced here and again for the designs, so the shape must have it set
    // before this call. Handlers copy only the pointer, so the object must outlive the window; the
    // constants in billprint.cpp do.
    c.printing = {shape.printAllTemplate, shape.billPrint->emptyList, u"单据总数："_s, true};

    DetailGrid d;
    d.name = u"DBGridEh2"_s;
    d.data = &TDM::FDQuery2;
    d.table = shape.lineTable;
    d.select = u"select "_s + shape.lineFields.join(u',') + u" from "_s + shape.lineTable;
    d.order = u"order by id"_s;
    // Both sides of the master-detail link use the same column name, so the header and line tables
    // must each have it, and it must be among headerFields.
    d.masterColumn = shape.numberColumn;
    d.column = shape.numberColumn;
    d.columns = shape.lineColumns;
    c.detail = d;

    QList<ListTool> tools;
    if (shape.settle) {
        // Handlers capture the shape by value because they run on a later click, when the caller's
        // object may be gone.
        tools << ListTool{.name = shape.settle->name,
                          .caption = shape.settle->caption,
                          .run = [shape](ListWindow& w) { settleCurrent(w, shape); },
                          .hint = shape.settle->hint};
        // Activating a row runs the same handler as the button; a list without settlement gets no
        // activation handler from here.
        c.activate = [shape](ListWindow& w) { settleCurrent(w, shape); };
    }
    if (shape.records)
        tools << ListTool{.name = shape.records->name,
                          .caption = shape.records->caption,
                          .run = [shape](ListWindow& w) { showRecords(w, shape); },
                          .hint = shape.records->hint};
    // Only needed when something stands before the delete button; otherwise the bar would start
    // with a separator.
    if (!tools.isEmpty())
        tools << Separator();
    tools << ListTool{.name = u"TBtnDelete"_s,
                      .caption = u"删除单据(&D)"_s,
                      .run = [shape](ListWindow& w) { deleteCurrent(w, shape); },
                      .hint = shape.removal.hint,
                      .permission = shape.permissions + u"_delete"_s};
    tools << Separator() << SearchTool() << RefreshTool() << Separator() << ExportTool(u"导出Excel(&E)"_s);

    ListTool print{.name = u"TBtnPrint"_s, .caption = u"报表打印(&P)"_s};
    print.menu << menuItem(shape.printOne, [shape](ListWindow& w) {
        // The guard is needed because PrintBillReport throws when the bill no longer exists in the
        // database.
        Msg::guard([&] { PrintBillReport(*shape.billPrint, w.list(), billLines(), &w); });
    });
    // Goes through the window's own print, which works from the printing settings made above, not
    // from billPrint's template.
    print.menu << menuItem(shape.printAll, &ListWindow::print);
    ListTool design{.name = u"TBtnDesigner"_s, .caption = u"报表设计(&G)"_s};
    const ReportDesign one{shape.billPrint->templateName, shape.permissions + u"_designer_single"_s,
                           DesignOrder::PermissionFirst};
    const ReportDesign all{shape.printAllTemplate, shape.permissions + u"_designer_all"_s,
                           DesignOrder::PermissionFirst};
    // The single bill's template prints the lines; the list's the bills.
    design.menu << menuItem(shape.designOne,
                            [one](ListWindow& w) { DesignReportTemplate(one, &w, &billLines()); });
    design.menu << menuItem(shape.designAll,
                            [all](ListWindow& w) { DesignReportTemplate(all, &w, &w.list()); });
    tools << print << design << Separator() << CloseTool();
    c.tools = tools;

    if (shape.makeSearch)
        c.makeSearch = [shape](ListWindow& w) -> QDialog* {
            // The grid description is built when the dialog is made and copied into the apply
            // callback, so each search starts from the full join and not from the previous
            // condition.
            const ListGrid grid = BillSearchGrid(shape);
            return shape.makeSearch(
                shape.search, [grid](const SearchCondition& condition) { return LoadGrid(grid, condition); },
                &w);
        };
    return c;
}
