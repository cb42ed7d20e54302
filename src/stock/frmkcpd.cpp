/*
 * Sets up the shared bill frame for counting the stock of one warehouse and supplies its own
 * picking, editing, checking, saving and printing steps. The warehouse, the bill number and the
 * kind of edit travel to the dialogs through globals set before they open. The check for serials
 * can stop the bill by returning false. Saving passes the header and the line ids to
 * saveStocktaking.
 */
#include "stock/frmkcpd.h"

#include "app/logic/dm.h"
#include "app/logic/savedlines.h"
#include "kit/db/dataset.h"
#include "kit/os/os.h"
#include "kit/report/report.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"
#include "purchase/billprint.h"
#include "stock/frmkcpd_pd.h"
#include "stock/frmkcpd_select.h"
#include "stock/logic/stocktaking_lines.h"
#include "stock/logic/stocktaking_save.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

const QString Warehouse = u"Cmbpdck"_s;
const QString Taker = u"Cmbpdr"_s;

BillConfig makeStocktakingConfig() {
    const auto centre = Qt::AlignCenter;
    BillConfig c;
    c.objectName = u"frmkcpd"_s;
    c.caption = u"库存盘点"_s;
    c.heading = u"库存盘点单"_s;
    c.numberName = u"Lblpddh"_s;
    c.numberCaption = u"盘点单号："_s;
    c.dateName = u"DTpdrq"_s;
    c.dateCaption = u"盘点日期："_s;
    c.billSeries = StocktakingNo;
    c.drafts = StocktakingDrafts;
    // Count lines are not kept per serial, so the frame's serial column is emptied; this is also
    // why no text for duplicate serials is set below.
    c.serialColumn.clear();
    c.payment = false;

    // The second text given for the stocktaker is a question, not a refusal: a name that is not on
    // the list may be kept if the operator insists.
    c.boxes = {
        WarehouseBox({Warehouse, u"盘点仓库："_s, u"请选择要盘点的仓库！"_s, u"Meo_pdck"_s}),
        EmployeeBox(
            {Taker, u"盘 点 人："_s, u"请选择盘点人！"_s, u"Meo_pdr"_s},
            u"所填写的盘点人不存在！如果执意填写该盘点人，\n\n将影响到相关信息的准确，确定要这样吗？"_s),
    };
    // The stocktaker stays open to change, because the lines depend on the warehouse alone.
    c.pickLocks = {Warehouse};
    c.pickLocksAtOpen = true;
    c.remarkName = u"Edtbz"_s;
    c.remarkCaption = u"备    注："_s;

    c.columns = CountedLineColumns();
    // Appended to the shared columns of counted lines, so origin and unit come last in the grid.
    c.columns << GridColumn{u"cd"_s, u"产地"_s, 66, centre} << GridColumn{u"dw"_s, u"单位"_s, 46, centre};
    c.gridHint = u"单击鼠标右键，弹出快捷菜单！"_s;
    c.finishCaption = u"执行盘点(&S)"_s;
    // The window opens in the first name box, as the other bills do: digits
    // typed into the date box at once would make a year of them.
    c.tabOrder = {Warehouse,        Taker,           u"Edtbz"_s,   u"BtnAddSP"_s, u"BtnEdtSP"_s,
                  u"BtnDeleteSP"_s, u"BtnPrintSP"_s, u"BtnSure"_s, u"BtnClose"_s, u"DTpdrq"_s,
                  u"DBGridEh1"_s};

    c.noLines = u"还没有选择要盘点的明细商品！"_s;
    c.confirm = u"库存盘点单：%1，保存后将不能再修改，是否确认？"_s;
    c.closeQuestion = u"当前库存盘点单据还未保存，是否要保存？"_s;
    c.editEmpty = u"表格内没有要修改的盘点商品明细信息！"_s;
    c.deleteEmpty = u"表格内没有要删除的盘点明细商品！"_s;
    c.deleteAllEmpty = u"表格内没有要删除的盘点明细商品！"_s;
    c.deleteQuestion = u"确实要删除当前盘点明细商品？"_s;
    c.deleteAllQuestion = u"确实要删除所有的盘点明细商品？"_s;
    c.printEmpty = u"没有要打印的盘点明细数据！"_s;
    c.saved = u"保存成功！如要查询请通过库存盘点单管理查询。"_s;
    c.print = &StocktakingBillPrint();
    return c;
}

BillPrint makeStocktakingPrint() {
    BillPrint p;
    p.templateName = u"kcpdd.rmf"_s;
    p.numberMemo = u"Meo_pddh"_s;
    p.headerTable = u"pdd"_s;
    p.numberColumn = u"pddh"_s;
    p.lineTable = SavedStocktakingLines.view();
    p.headerMemos = {{u"Meo_pdck"_s, u"pdck"_s, WarehouseNameSource},
                     {u"Meo_pdr"_s, u"pdr"_s, EmployeeNameSource},
                     {u"Meo_pdrq"_s, u"pdrq"_s}};
    p.emptyList = u"没有要打印的盘点数据！"_s;
    return p;
}

} // namespace

// A local static lives until the program ends, so the reference the frame receives in the
// constructor does not dangle.
const BillConfig& StocktakingBillConfig() {
    static const BillConfig config = makeStocktakingConfig();
    return config;
}

const BillPrint& StocktakingBillPrint() {
    static const BillPrint print = makeStocktakingPrint();
    return print;
}

Tfrmkcpd::Tfrmkcpd(QWidget* parent) : BillFrame(StocktakingBillConfig(), parent) {}

void Tfrmkcpd::showEvent(QShowEvent* event) {
    // Runs before the lines are looked at, so that the warehouse is set over whatever the base
    // class put in the box. One row is enough: locking keeps the lines of a bill in one warehouse.
    BillFrame::showEvent(event);
    // Lines left from an earlier opening were counted in their own warehouse:
    // the box shows it, locked, so they are applied there and nowhere else.
    if (lines().isOpen() && !lines().isEmpty())
        nameBox(Warehouse)->setEditText(lines().row(0).text(u"ck"));
}

// Both refusals put the focus back on the warehouse box and return before a global is changed.
void Tfrmkcpd::pickLines() {
    const QString warehouse = nameText(Warehouse);
    if (warehouse.isEmpty()) {
        Msg::info(u"请选择要进行盘点的仓库！"_s, u"提示"_s);
        nameBox(Warehouse)->setFocus();
        return;
    }
    // Holdings of quantity 0 count: they may be found and counted.
    if (DM->db().count(u"select count(*) as CK_Count from sprkinfo where ck=?"_s, {warehouse}) == 0) {
        Msg::info(u"没有找到该仓库的商品！请重新选择仓库。"_s, u"提示"_s);
        nameBox(Warehouse)->setFocus();
        return;
    }
    // Set before the picker exists, since it may read them while it is being built. The two flags
    // for the kind of edit are not touched here.
    PdWarehouse = warehouse;
    PdBillNo = billNo();
    Tfrmkcpd_select picker(this);
    OpenModal(picker);
}

void Tfrmkcpd::editCurrentLine() {
    PdLineEditInBill = true;
    // This is the flag the dialog's OK tests. Left true from an earlier pick, it would add a new
    // line instead of recounting the current one.
    PdLineAddFromPicker = false;
    PdBillNo = billNo();
    Tfrmkcpd_pd dlg(this);
    dlg.fillFromLine(lines().currentRow());
    // OK has already written the new count to the database, so the grid must read its lines again.
    // After a cancel there is nothing new to read.
    if (OpenModal(dlg) == QDialog::Accepted)
        lines().refresh();
}

// Returns the ids in the order of the grid, and an empty list when there are no lines.
QList<qint64> Tfrmkcpd::lineIds() const {
    QList<qint64> ids;
    for (const Row& r : lines().rows())
        ids << r.integer(u"id");
    return ids;
}

bool Tfrmkcpd::extraHeaderChecks(Check check) {
    // Printing changes no stock and closed lines cannot be listed, so neither runs the query; true
    // lets the bill go on.
    if (check == Check::Print || !lines().isOpen())
        return true;
    // A count corrects quantities only: the serials of a holding that gains
    // or loses stay as they are, and the operator corrects them apart.
    const QStringList withSerials = StocktakingLinesWithSerials(DM->db(), lineIds(), nameText(Warehouse));
    if (withSerials.isEmpty())
        return true;
    // The names stand one below the other in the question. The answer is the result of the check:
    // yes goes on, no stops the bill with its lines untouched.
    return Msg::yesNo(
        u"以下盘点商品有手机串号：\r\n%1\r\n\r\n执行盘点只调整库存数量，不会增减手机串号，请另行核对这些商品的串号。确定要执行盘点吗？"_s
            .arg(withSerials.join(u"\r\n"_s)),
        u"提示"_s, Msg::Icon::Warning);
}

// Uses the ids it is given and does not collect them again. An exception from saveStocktaking is
// not caught here and reaches the caller.
void Tfrmkcpd::saveBill(const QList<qint64>& ids) {
    StocktakingHeader h;
    h.billNo = billNo();
    h.date = billDate();
    h.warehouse = nameText(Warehouse);
    h.taker = nameText(Taker);
    h.remark = remark();
    h.computerName = LocalComputerName();
    h.operatorName = CurrentOperator;
    saveStocktaking(DM->db(), h, ids);
}

void Tfrmkcpd::extraPrintMemos(Report& report) {
    report.setMemo(u"Meo_pdrq", billDate().toString(u"yyyy-MM-dd"_s));
}
