/*
 * Gives a stock bill list its bill mode and its detail mode. FinishModeList turns a partly filled
 * ModeListShape into a complete one by building the queries, tool bar and search, and ModeList
 * then runs a window from that shape, which it holds by reference. Tool clicks come back through
 * onList to the ModeList methods. Both modes keep their own loaded data; detailMode_ decides which
 * is visible and which one reload and export work on, while a search is applied to both.
 */
#include "stock/modelist.h"

#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/report/report.h"
#include "kit/ui/basedialog.h"
#include "purchase/billprint.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

const QString BillModeOnly = u"请点击左上角按钮，切换到“单据模式”下再打印！"_s;
const QString DetailModeOnly = u"请点击左上角按钮，切换到“详细模式”下再打印！"_s;

// Wraps a ModeList method as a tool handler. The cast is not checked at run time, so a finished
// configuration may be given to a ModeList window and to no other ListWindow.
template <class F> std::function<void(ListWindow&)> onList(F member) {
    return [member](ListWindow& w) { (static_cast<ModeList&>(w).*member)(); };
}

ListTool item(const BillMenuItem& i, std::function<void(ListWindow&)> run) {
    return {.name = i.name, .caption = i.caption, .run = std::move(run)};
}

} // namespace

ModeListShape::Design ModeListDesign(const QString& name, const QString& caption, const QString& file,
                                     const QString& permission, DataRole rows) {
    return {{name, caption}, {file, permission, DesignOrder::PermissionFirst}, rows};
}

// Works on its own copy of the shape and returns it. The caller must have set list.detail, which
// is dereferenced here, and the table names, number column and header fields, from which the
// statements are put together.
ModeListShape FinishModeList(ModeListShape shape) {
    const QString header = shape.headerTable + u"."_s;
    const QString join = header + shape.numberColumn + u"="_s + shape.lineTable + u"."_s + shape.numberColumn;
    ListConfig& bills = shape.list;
    bills.name = u"DBGridEh1"_s;
    bills.data = &TDM::FDQuery1;
    bills.table = shape.headerTable;
    bills.select = u"select "_s + shape.headerFields.join(u',') + u" from "_s + shape.headerTable;
    bills.order = u"order by "_s + shape.numberColumn + u" desc"_s;
    bills.key = shape.numberColumn;
    DetailGrid& lines = *bills.detail;
    lines.name = u"DBGridEh2"_s;
    lines.data = &TDM::FDQuery2;
    lines.table = shape.lineTable;
    lines.order = u"order by id"_s;
    lines.masterColumn = shape.numberColumn;
    lines.column = shape.numberColumn;

    // Copied once the bill grid's name, data and key are set, so the search fills the same grid;
    // the select, the join and the order are then replaced.
    shape.searchedBills = bills;
    QStringList fields;
    for (const QString& f : shape.headerFields)
        // Named plainly: joined with a view, a qualified column keeps its table in its name.
        fields << header + f + u" as "_s + f;
    // The join gives a bill once for each matching line, so a bill with three matching lines would
    // be listed three times without distinct.
    shape.searchedBills.select = u"select distinct "_s + fields.join(u',') + u" from "_s + shape.headerTable +
                                 u","_s + shape.lineTable;
    // The two tables are listed with a comma, so this condition is what ties each line to its
    // bill.
    shape.searchedBills.fixed = {join};
    shape.searchedBills.order = u"order by "_s + header + shape.numberColumn + u" desc"_s;

    ListGrid& details = shape.details;
    details.name = u"DBGridEh3"_s;
    details.data = &TDM::FDQuery3;
    details.fixed = {join};
    details.order = u"order by "_s + header + shape.numberColumn + u" desc, "_s + shape.lineTable + u".id"_s;
    details.key = shape.numberColumn;

    ListTool change{.name = u"TBtnChange"_s, .caption = u"切换显示模式(&M)"_s};
    change.menu = {item({u"pop_show_danju"_s, u"单据模式"_s}, onList(&ModeList::showBills)),
                   item({u"pop_show_xiangxi"_s, u"详细模式"_s}, onList(&ModeList::showDetails))};
    ListTool print{.name = u"TBtnPrint"_s, .caption = u"报表打印(&P)"_s};
    print.menu = {item(shape.printOne, onList(&ModeList::printOne)),
                  item(shape.printAll, onList(&ModeList::printAll)),
                  item(shape.printDetails, onList(&ModeList::printDetails))};
    ListTool designer{.name = u"TBtnDesigner"_s, .caption = u"报表设计(&G)"_s};
    // The handler copies the design and the rows' role because it runs long after this loop, when
    // the reference d is no longer valid.
    for (const ModeListShape::Design& d : shape.designs)
        designer.menu << item(d.item, [design = d.design, rows = d.rows](ListWindow& w) {
            DesignReportTemplate(design, &w, &RoleDataSet(rows));
        });

    shape.list.tools = {
        change,
        Separator(),
        SearchTool(),
        {.name = u"TBtnRefresh"_s, .caption = u"刷新(&R)"_s, .run = onList(&ModeList::reload)},
        {.name = u"TBtnDelete"_s,
         .caption = u"删除(&D)"_s,
         .run = onList(&ModeList::removeCurrent),
         .permission = shape.deletePermission},
        Separator(),
        {.name = u"TBtnExport"_s, .caption = u"导出Excel(&E)"_s, .run = onList(&ModeList::exportShown)},
        print,
        designer,
        Separator(),
        CloseTool()};
    // The search configuration and its maker are captured by value, since the local shape they
    // come from is gone when the user opens the search.
    shape.list.makeSearch = [config = shape.search, make = shape.makeSearch](ListWindow& w) -> QDialog* {
        auto& list = static_cast<ModeList&>(w);
        return make(
            config, [&list](const SearchCondition& condition) { return list.applyModeSearch(condition); },
            &w);
    };
    return shape;
}

ModeList::ModeList(const ModeListShape& shape, QWidget* parent)
    : ListWindow(shape.list, parent), shape_(shape) {
    DBGridEh3 = new DataGrid(this);
    DBGridEh3->setObjectName(shape.details.name);
    DBGridEh3->setColumns(shape.details.columns);
    DBGridEh3->setDataSet(&RoleDataSet(shape.details.data));
    DBGridEh3->hide();
    addAboveGrids(DBGridEh3);
}

// Loads the detail rows at the first showing. The flag is set before the load, so showing the
// window again does not load them a second time, even after a failure.
void ModeList::showEvent(QShowEvent* event) {
    ListWindow::showEvent(event);
    if (!detailsLoaded_) {
        detailsLoaded_ = true;
        LoadGrid(shape_.details);
    }
}

// The data set belongs to the data module and not to this window, so it is closed here, after the
// grid's sort has been cleared.
void ModeList::done(int result) {
    DBGridEh3->clearSort();
    RoleDataSet(shape_.details.data).close();
    ListWindow::done(result);
}

void ModeList::setMode(bool details) {
    detailMode_ = details;
    // The bill grid and its lines share one splitter.
    grid()->parentWidget()->setVisible(!details);
    DBGridEh3->setVisible(details);
}

bool ModeList::inMode(bool details, const QString& message, Msg::Icon icon) {
    if (detailMode_ == details)
        return true;
    Msg::show({message, u"提示"_s, icon, Msg::Buttons::Ok});
    return false;
}

void ModeList::showBills() {
    if (!detailMode_) {
        Msg::info(u"已经是单据模式显示了！"_s, u"提示"_s);
        return;
    }
    setMode(false);
}

void ModeList::showDetails() {
    if (detailMode_) {
        Msg::info(u"已经是详细模式显示了！"_s, u"提示"_s);
        return;
    }
    setMode(true);
}

void ModeList::reload() {
    if (detailMode_)
        LoadGrid(shape_.details);
    else
        load();
}

// The detail rows are searched first; if that load fails, the bills are not searched and false is
// returned.
bool ModeList::applyModeSearch(const SearchCondition& condition) {
    return LoadGrid(shape_.details, condition) && LoadGrid(shape_.searchedBills, condition);
}

// Removes the current bill after the mode, the empty list and the user's answer have each had a
// chance to stop it. The number is read before the question, so the bill named there is the one
// removed.
void ModeList::removeCurrent() {
    if (!inMode(false, shape_.deleteInDetailMode, Msg::Icon::Warning))
        return;
    if (!hasRows()) {
        Msg::info(shape_.deleteEmpty, u"提示"_s);
        return;
    }
    const QString number = list().currentRow().text(shape_.list.key);
    if (!Msg::yesNo(shape_.deleteQuestion.arg(number), u"提示"_s))
        return;
    if (!Msg::guard(BusyTexts::Removal, [&] {
            // Lives inside the guarded call, so the hourglass has ended before the success message
            // appears.
            HourglassGuard hourglass;
            shape_.remove(DM->db(), number);
        }))
        return;
    Msg::info(u"单据删除成功！"_s, u"提示"_s);
    // The same queries again: a search in force stays.
    Msg::guard([this] {
        list().refresh();
        DataSet& details = RoleDataSet(shape_.details.data);
        // The detail query may not be open, for example after a failed load, and then there is
        // nothing to refresh.
        if (details.isOpen())
            details.refresh();
    });
}

void ModeList::printOne() {
    if (!inMode(false, BillModeOnly, shape_.wrongModeIcon))
        return;
    const BillPrint& member = *shape_.billPrint;
    if (!hasRows()) {
        Msg::info(member.emptyList, u"提示"_s);
        return;
    }
    // A copy of the row, from which the number, the remark, the memos and the operator are all
    // taken, so the printed header describes one bill.
    const Row bill = list().currentRow();
    DraftBill d;
    d.number = bill.text(member.numberColumn);
    d.remark = bill.text(u"bz");
    d.payment = false;
    for (const BillPrintColumn& c : member.headerMemos)
        d.memos.append({c.memo, bill.text(c.column)});
    Msg::guard([&] {
        PrintDraftBillReport(member, d, RoleDataSet(shape_.list.detail->data), this,
                             [&](Report& r) { r.setMemo(u"Meo_czy", bill.text(u"czy")); });
    });
}

void ModeList::printAll() {
    if (!inMode(false, BillModeOnly, shape_.wrongModeIcon))
        return;
    Msg::guard([&] { PrintGridReport(list(), shape_.printAllGrid, this); });
}

void ModeList::printDetails() {
    if (!inMode(true, DetailModeOnly, shape_.wrongModeIcon))
        return;
    // Prints the rows as they are loaded now, so a search in force limits the report too.
    Msg::guard([&] { PrintGridReport(RoleDataSet(shape_.details.data), shape_.details.printing, this); });
}

void ModeList::exportShown() {
    Msg::guard([&] {
        if (detailMode_)
            ExportGridToExcel(*DBGridEh3, shape_.details.exporting);
        else
            ExportGridToExcel(*grid(), shape_.billExport);
    });
}
