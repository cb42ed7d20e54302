/*
 * Sets up the repair order window as configuration: a master grid on `wxd`, a detail grid on
 * `wxdinfo`, and the command functions that toolbar, popup menus and double clicks call. A command
 * receives the window, checks the current order or its charge lines, explains a refusal in a
 * message, and otherwise opens a dialog or changes data under Msg::guard. The status in `wxzt`
 * decides much of this: once it equals PickedUp, the commands here refuse to add, edit or delete
 * charges and to settle again. The search dialog offers criteria over the same `wxd` columns.
 */
#include "repair/frmwxsl.h"

#include "app/gatedialog.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"
#include "purchase/billlist.h"
#include "repair/frmwxsl_js.h"
#include "repair/frmwxsl_sf.h"
#include "repair/frmwxsl_sl.h"
#include "repair/logic/repair.h"
#include "repair/repairsheet.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Resolves the role stored in the detail configuration, FDQuery2 here, to the dataset behind the
// lower grid. It dereferences `detail`, so it suits only windows that have a detail grid.
DataSet& charges(ListWindow& w) {
    return RoleDataSet(w.config().detail->data);
}

// Judges by the text in the list's current row, so callers first make sure there is one, through
// hasRows() or through charge lines that belong to it.
bool pickedUp(ListWindow& w) {
    return w.list().currentRow().text(u"wxzt") == QStringView(PickedUp);
}

// Takes ownership: the dialog is deleted when OpenModal returns or throws, instead of staying with
// its parent until the window closes. Deleting a child first removes it from its parent, so it is
// not deleted twice.
void show(QDialog* dialog) {
    std::unique_ptr<QDialog> owned(dialog);
    OpenModal(*owned);
}

// Has no row test, since an intake creates an order and works on an empty list too. The dialog
// writes through the list's own dataset.
void takeIn(ListWindow& w) {
    show(new Tfrmwxsl_sl(w.list(), &w));
}

void addCharge(ListWindow& w) {
    if (!w.hasRows())
        return Msg::info(u"没有要进行维修收费的维修单！"_s);
    if (pickedUp(w))
        return Msg::info(u"该维修单客户已取机结算，不能再收费！"_s);
    // Must be set before the dialog is constructed, because its constructor copies the flag and
    // chooses between adding and editing by it.
    RepairChargeAddMode = true;
    show(new Tfrmwxsl_sf(charges(w), w.list().currentRow().text(u"wxdh"), &w));
}

// isOpen() is tested first, so isEmpty() is asked only of an open dataset. The order number comes
// from the charge line itself here, while addCharge() takes it from the master row, as there may
// be no line yet.
void editCharge(ListWindow& w) {
    if (!charges(w).isOpen() || charges(w).isEmpty())
        return Msg::info(u"没有要修改的维修收费记录！"_s);
    if (pickedUp(w))
        return Msg::info(u"该维修单客户已取机结算，不能再修改！"_s);
    RepairChargeAddMode = false;
    show(new Tfrmwxsl_sf(charges(w), charges(w).currentRow().text(u"wxdh"), &w));
}

// Checks in the same order as editCharge() and then asks the user; the removal runs last, under
// the guard with its own busy text.
void deleteCharge(ListWindow& w) {
    if (!charges(w).isOpen() || charges(w).isEmpty())
        return Msg::error(u"没有要删除的维修收费记录！"_s);
    if (pickedUp(w))
        return Msg::info(u"该维修单客户已取机结算，不能再删除！"_s);
    if (Msg::yesNo(u"确实要删除本条收费记录吗？"_s))
        Msg::guard(RepairChargeDeleteBusyText, [&] { RemoveRepairCharge(charges(w)); });
}

void pickUp(ListWindow& w) {
    if (!w.hasRows())
        return Msg::info(u"没有要结算的维修单！"_s);
    if (pickedUp(w))
        return Msg::info(u"该维修单已经修完，客户已取机结算！"_s);
    // Charge lines are not required for a settlement. Without them the user has to confirm once
    // more; with at least one line the && stops early and the question is never shown.
    if ((!charges(w).isOpen() || charges(w).isEmpty()) &&
        !Msg::yesNo(u"该笔维修单还没有进行维修收费，现在就要取机结算吗？"_s))
        return;
    // The window is passed twice: as the list that the dialog reads and refreshes, and as its
    // parent.
    show(new Tfrmwxsl_js(w, &w));
}

// Tests no status, so the question about the charge lines is the one barrier in this function. The
// success message depends on the guard's result and stays away when the removal failed.
void removeOrder(ListWindow& w) {
    if (!w.hasRows())
        return Msg::info(u"没有要删除的维修单！"_s);
    if (!Msg::yesNo(u"如果删除本维修单，此单附带的维修收费记录也会被删除，确认吗？"_s))
        return;
    if (Msg::guard(BusyTexts::Removal, [&] { RemoveRepairOrder(w.list()); }))
        Msg::info(u"该维修单连同其维修收费记录删除成功！"_s);
}

// Prints the current order together with the lines already loaded in the detail dataset. The
// settlement dialog calls the same PrintRepairSheet after a pick-up.
void printSheet(ListWindow& w) {
    if (!w.hasRows())
        return Msg::info(u"表格内没有要打印的维修单数据！"_s);
    Msg::guard([&] { PrintRepairSheet(w.list().db(), w.list().currentRow().text(u"wxdh"), charges(w), &w); });
}

} // namespace

const ListConfig& RepairOrderListConfig() {
    static const ListConfig config = [] {
        ListConfig c;
        c.caption = u"维修受理与结算       (红色行表示“在修”)"_s;
        c.resizable = true;
        c.size = QSize(980, 620);
        c.data = &TDM::FDQuery1;
        c.table = u"wxd"_s;
        // Code outside the grid reads these columns by name as well: `wxzt` for the row colour and
        // pickedUp(), `wxdh` for charging and printing, and `id` in the settlement dialog.
        // Dropping one from the select breaks more than a column on screen.
        c.select = u"select id,wxzt,sxqk,wxdh,sxrq,khmc,lxdh,spbh,spmc,peijian,ys,"
                   u"ch_id,sj,gmrq,chck,sfgb,gmjsr,sxjsr,yswxfy,wxzfy,qjrq,qjjsr,"
                   u"gzxx,bz from wxd"_s;
        c.order = u"order by id desc"_s;
        c.columns = {
            BillNumberColumn(u"wxzt"_s, u"维修状态"_s, u"单据合计："_s, true),
            BillCountColumn(u"sxqk"_s, u"送修情况"_s, 64),
            BillTextColumn(u"wxdh"_s, u"维修单号"_s, 110),
            BillTextColumn(u"sxrq"_s, u"送修日期"_s, 76),
            BillTextColumn(u"khmc"_s, u"客户名称"_s, 90),
            BillTextColumn(u"lxdh"_s, u"联系电话"_s, 90),
            BillTextColumn(u"spbh"_s, u"送修商品编号"_s, 90),
            BillTextColumn(u"spmc"_s, u"送修商品名称"_s, 110),
            BillTextColumn(u"peijian"_s, u"附带配件"_s, 80),
            BillTextColumn(u"ys"_s, u"颜色"_s, 50),
            BillTextColumn(u"ch_id"_s, u"串号"_s, 120),
            BillMoneyColumn(u"sj"_s, u"售价"_s, 70, false),
            BillTextColumn(u"gmrq"_s, u"购买日期"_s, 76),
            BillTextColumn(u"chck"_s, u"出货仓库"_s, 70),
            BillTextColumn(u"sfgb"_s, u"是否过保"_s, 76),
            BillTextColumn(u"gmjsr"_s, u"购买经手人"_s, 70),
            BillTextColumn(u"sxjsr"_s, u"送修经手人"_s, 70),
            BillMoneyColumn(u"yswxfy"_s, u"预收维修费用"_s, 84, true),
            BillMoneyColumn(u"wxzfy"_s, u"维修总费用"_s, 84, true),
            BillTextColumn(u"qjrq"_s, u"取机日期"_s, 76),
            BillTextColumn(u"qjjsr"_s, u"取机经手人"_s, 70),
            BillTextColumn(u"gzxx"_s, u"故障现象"_s, 160),
            BillTextColumn(u"bz"_s, u"备注"_s, 120),
        };
        c.hint = u"双击进行维修收费，单击右键弹出高级菜单！"_s;
        // Compares with the same InRepair constant that the search offers as a choice. A row with
        // another status gets the default colours.
        c.rowColors = [](const Row& r) {
            return r.text(u"wxzt") == QStringView(InRepair) ? RowColors{Qt::red} : RowColors{};
        };
        c.exporting = {.emptyMessage = u"表格内没有要导出的维修单数据！"_s,
                       .confirmQuestion = u"确实要导出维修单数据到EXCEL文件吗？"_s,
                       .fileName = u"维修单数据"_s};

        // These four tools are named so that the popup entries and the double click below can take
        // over their permission; the same command then asks for the same right wherever it is
        // started.
        const ListTool intake{u"TBtnWxsl"_s, u"维修受理(&W)"_s, takeIn, {}, {}, {}, u"sjwx_sljs_wxsl"_s};
        const ListTool charge{u"TBtnWxsf"_s, u"维修收费(&A)"_s, addCharge, {}, {}, {}, u"sjwx_sljs_wxsf"_s};
        const ListTool settle{u"TBtnQjjs"_s, u"取机结算(&J)"_s, pickUp, {}, {}, {}, u"sjwx_sljs_qjjs"_s};
        const ListTool remove{u"TBtnDeletewsd"_s,   u"删除维修单(&D)"_s, removeOrder, {}, {}, {},
                              u"sjwx_sljs_delete"_s};
        c.tools = {intake,
                   charge,
                   settle,
                   remove,
                   Separator(),
                   SearchTool(),
                   RefreshTool(),
                   ExportTool(u"导出Excel(&E)"_s),
                   {u"TBtnPrint"_s, u"报表打印(&P)"_s, printSheet},
                   DesignTool(u"TBtnDesign"_s, u"报表设计(&G)"_s,
                              {QString::fromUtf16(RepairSheetTemplate), u"sjwx_sljs_designer"_s,
                               DesignOrder::PermissionFirst}),
                   Separator(),
                   CloseTool()};
        // A double click charges as the button does, behind the same gate.
        c.activate = [permission = charge.permission](ListWindow& w) {
            // `permission` was copied into the lambda because `charge` is a local of the builder
            // and no longer exists when a double click arrives.
            if (CheckPermission(permission))
                addCharge(w);
        };
        c.popup = {{u"SubMenu_Wxsl"_s, u"维修受理(&W)"_s, takeIn, {}, {}, {}, intake.permission},
                   {u"SubMenu_Wxsf"_s, u"新增维修收费(&A)"_s, addCharge, {}, {}, {}, charge.permission},
                   {u"SubMenu_Qjjs"_s, u"取机结算(&J)"_s, pickUp, {}, {}, {}, settle.permission},
                   Separator(),
                   {u"SubMenu_Deletewxd"_s, u"删除当前维修单"_s, removeOrder, {}, {}, {}, remove.permission}};
        // The callback holds the window by reference. That window is also the dialog's parent, so
        // it outlives the dialog.
        c.makeSearch = [](ListWindow& w) -> QDialog* {
            return new Tfrmwxsl_search([&w](const SearchCondition& s) { return w.applySearch(s); }, &w);
        };

        DetailGrid d;
        d.name = u"DBGridEh2"_s;
        d.data = &TDM::FDQuery2;
        d.table = u"wxdinfo"_s;
        d.select = u"select id,wxrq,wxdh,wxfy,wxr,czy,wxxm from wxdinfo"_s;
        d.order = u"order by id"_s;
        // Master and detail are joined by the order number: the lower grid holds the `wxdinfo`
        // rows whose `wxdh` equals that of the current order. The two `id` columns play no part in
        // the link.
        d.masterColumn = u"wxdh"_s;
        d.column = u"wxdh"_s;
        d.columns = {
            BillNumberColumn(u"wxrq"_s, u"维修日期"_s, u"维修记录合计："_s, true),
            BillCountColumn(u"wxdh"_s, u"维修单号"_s, 110),
            BillMoneyColumn(u"wxfy"_s, u"维修费用"_s, 80, true),
            BillTextColumn(u"wxr"_s, u"维修人"_s, 70),
            BillTextColumn(u"czy"_s, u"操作员"_s, 70),
            BillTextColumn(u"wxxm"_s, u"维修项目"_s, 260),
        };
        d.hint = u"双击修改维修收费记录，单击右键弹出高级菜单！"_s;
        d.height = 170;
        // A double click in the lower grid edits the line, whereas one in the upper grid adds a
        // charge.
        d.activate = editCharge;
        d.popup = {{u"SubMenu_AddWxjl"_s, u"新增维修记录"_s, addCharge, {}, {}, {}, charge.permission},
                   {u"SubMenu_EditWxjl"_s, u"修改维修记录"_s, editCharge},
                   {u"SubMenu_DeleteWxjl"_s, u"删除维修记录"_s, deleteCharge}};
        c.detail = d;
        return c;
    }();
    return config;
}

// The criteria are assembled by a lambda called inside the initialiser, because the base class
// needs the finished configuration before this constructor's body runs.
Tfrmwxsl_search::Tfrmwxsl_search(Apply apply, QWidget* parent)
    : CriterionSearchDialog(
          [] {
              using K = Criterion::Kind;
              // One query text serves the three employee criteria, `sxjsr`, `gmjsr` and `qjjsr`.
              const QString employees = EmployeeNamesSql();
              CriterionSearchConfig c;
              c.groupCaption = u"售后维修受理与结算查询"_s;
              // An entry with just a title and a column keeps the default kind. A Choice takes its
              // values either from a fixed list in fourth place, as `wxzt` does, or from a query
              // in fifth place, as `khmc` does with an empty list before it.
              c.criteria = {
                  {u"维修状态"_s,
                   u"wxzt"_s,
                   K::Choice,
                   {QString::fromUtf16(InRepair), QString::fromUtf16(PickedUp)}},
                  {u"送修情况"_s, u"sxqk"_s},
                  {u"维修单号"_s, u"wxdh"_s},
                  {u"送修日期"_s, u"sxrq"_s, K::Dates},
                  {u"送修经手"_s, u"sxjsr"_s, K::Choice, {}, employees},
                  {u"客户名称"_s, u"khmc"_s, K::Choice, {}, CustomerNamesSql()},
                  {u"联系电话"_s, u"lxdh"_s},
                  {u"商品编号"_s, u"spbh"_s},
                  {u"商品名称"_s, u"spmc"_s},
                  {u"附带配件"_s, u"peijian"_s},
                  {u"颜色"_s, u"ys"_s, K::Choice, {}, ColourNamesSql()},
                  {u"串号"_s, u"ch_id"_s, K::Serial},
                  {u"购买日期"_s, u"gmrq"_s, K::Dates},
                  {u"购买经手"_s, u"gmjsr"_s, K::Choice, {}, employees},
                  {u"出货仓库"_s, u"chck"_s, K::Choice, {}, WarehouseNamesSql()},
                  {u"是否过保"_s,
                   u"sfgb"_s,
                   K::Choice,
                   {QString::fromUtf16(InWarranty), QString::fromUtf16(OutOfWarranty)}},
                  {u"取机日期"_s, u"qjrq"_s, K::Dates},
                  {u"取机经手"_s, u"qjjsr"_s, K::Choice, {}, employees},
                  {u"故障现象"_s, u"gzxx"_s},
                  {u"备注"_s, u"bz"_s},
              };
              return c;
          }(),
          std::move(apply), parent) {}
