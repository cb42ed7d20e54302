/*
 * Sets up the shared bill frame for moving stock between two warehouses and supplies the steps
 * that differ from other bills. The settings and the print description are built once and handed
 * out by reference. Picking and editing pass the bill number and the source warehouse to their
 * dialogs through globals, which must be set before each dialog opens. Saving gathers the header
 * from the window and hands it, with the ids of the lines, to saveTransfer.
 */
#include "stock/frmkcdb.h"

#include "app/logic/dm.h"
#include "app/logic/savedlines.h"
#include "kit/db/dataset.h"
#include "kit/os/os.h"
#include "kit/report/report.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"
#include "purchase/billprint.h"
#include "stock/frmdbsp_select.h"
#include "stock/logic/transfer_save.h"
#include "stock/transferlinedialog.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

// Each constant declares its box, places it in the tab order and finds it again through nameBox
// and nameText, so the spelling cannot differ between those uses.
const QString Source = u"Cmbdcck"_s;
const QString Destination = u"Cmbdrck"_s;
const QString Handler = u"Cmbjsr"_s;

BillConfig makeTransferConfig() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    BillConfig c;
    c.objectName = u"frmkcdb"_s;
    c.caption = u"库存调拨"_s;
    c.heading = u"库存调拨单"_s;
    c.numberName = u"Lbldbdh"_s;
    c.numberCaption = u"调拨单号："_s;
    c.dateName = u"DTdbrq"_s;
    c.dateCaption = u"调拨日期："_s;
    c.billSeries = TransferNo;
    c.drafts = TransferDrafts;
    c.payment = false;

    c.boxes = {
        WarehouseBox({Source, u"调出仓库："_s, u"请选择要调出的仓库！"_s, u"Meo_dcck"_s}),
        WarehouseBox({Destination, u"调入仓库："_s, u"请选择要调入的仓库！"_s, u"Meo_drck"_s}),
        EmployeeBox({Handler, u"经 手 人："_s, u"请选择经手人！"_s, u"Meo_jsr"_s}),
    };
    c.distinctBoxes = {{Source, Destination, u"调出仓库与调入仓库不能相同！"_s}};
    // Only the source is locked by picked lines. The destination is not stored in a global or used
    // for picking; saveBill reads it at the end, so it may still change.
    c.pickLocks = {Source};
    c.pickLocksAtOpen = true;
    c.remarkName = u"Edtdbsm"_s;
    c.remarkCaption = u"备    注："_s;

    // The footers label the total, count the lines and add up the quantities: two lines of 3 and 5
    // pieces show 2 under spmc and 8 under sl.
    c.columns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"ch_id"_s, u"串号"_s, 130, left},
        {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
    c.gridHint = u"双击修改要调拨的商品，单击鼠标右键，弹出快捷菜单！"_s;
    // The window opens in the first name box, as the other bills do: digits
    // typed into the date box at once would make a year of them.
    c.tabOrder = {Source,        Destination,   Handler,          u"Edtdbsm"_s,
                  u"BtnAddSP"_s, u"BtnEdtSP"_s, u"BtnDeleteSP"_s, u"BtnPrintSP"_s,
                  u"BtnSure"_s,  u"BtnClose"_s, u"DTdbrq"_s,      u"DBGridEh1"_s};

    c.noLines = u"还没有选择调拨明细商品！"_s;
    c.duplicateSerial = u"选择的调拨商品中有重复串号：%1，请检查！"_s;
    c.confirm = u"库存调拨单：%1，保存后将不能再修改，是否确认？"_s;
    c.closeQuestion = u"当前调拨单据还未保存，是否要保存？"_s;
    c.editEmpty = u"没有要修改的调拨商品明细信息！"_s;
    c.deleteEmpty = u"表格内没有要删除的调拨明细商品！"_s;
    c.deleteAllEmpty = u"表格里没有可删除的调明细信息！"_s;
    c.deleteQuestion = u"确实要删除当前调拨明细商品？"_s;
    c.deleteAllQuestion = u"确实要删除所有的调拨明细商品？"_s;
    c.printEmpty = u"没有要打印的调拨明细数据！"_s;
    c.saved = u"保存成功！如要查询请通过库存调拨单管理查询。"_s;
    // A plain pointer is enough here, because TransferBillPrint returns a local static that lives
    // until the program ends.
    c.print = &TransferBillPrint();
    return c;
}

BillPrint makeTransferPrint() {
    BillPrint p;
    p.templateName = u"kcdbd.rmf"_s;
    p.numberMemo = u"Meo_dbdh"_s;
    p.headerTable = u"dbd"_s;
    p.numberColumn = u"dbid"_s;
    p.lineTable = SavedTransferLines.view();
    // Each entry pairs a memo with a column of dbd. The first three also name a source for names;
    // the date has none.
    p.headerMemos = {{u"Meo_dcck"_s, u"dcck"_s, WarehouseNameSource},
                     {u"Meo_drck"_s, u"drck"_s, WarehouseNameSource},
                     {u"Meo_jsr"_s, u"jsr"_s, EmployeeNameSource},
                     {u"Meo_dbrq"_s, u"dbrq"_s}};
    p.emptyList = u"没有要打印的调拨数据！"_s;
    return p;
}

} // namespace

// The settings are built at the first call and not at program start, so they do not depend on the
// order in which globals of other source files are initialised.
const BillConfig& TransferBillConfig() {
    static const BillConfig config = makeTransferConfig();
    return config;
}

const BillPrint& TransferBillPrint() {
    static const BillPrint print = makeTransferPrint();
    return print;
}

Tfrmkcdb::Tfrmkcdb(QWidget* parent) : BillFrame(TransferBillConfig(), parent) {}

void Tfrmkcdb::showEvent(QShowEvent* event) {
    // The base class goes first, so the test below sees the lines in the state it leaves them. The
    // first row can speak for the rest because the source stays locked while there are lines.
    BillFrame::showEvent(event);
    // Lines left from an earlier opening come out of the warehouse they were
    // picked from: the box shows it, locked, so they can be saved from there.
    if (lines().isOpen() && !lines().isEmpty())
        nameBox(Source)->setEditText(lines().row(0).text(u"dcck"));
}

void Tfrmkcdb::pickLines() {
    const QString source = nameText(Source);
    if (source.isEmpty()) {
        Msg::info(u"请选择要调出的仓库！"_s, u"提示"_s);
        nameBox(Source)->setFocus();
        return;
    }
    // Holdings emptied by earlier movements still count: the picker lists them.
    if (DM->db().count(u"select count(*) as RK_Count from sprkinfo where ck=?"_s, {source}) == 0) {
        Msg::info(u"调出仓库“%1”中没有商品！请重新选择调出仓库。"_s.arg(source), u"提示"_s);
        nameBox(Source)->setFocus();
        return;
    }
    // Both globals are set only after the two checks, so a refused attempt leaves them as they
    // were, and before the picker is constructed, so it can read them from its constructor on.
    DbSourceWarehouse = source;
    DbBillNo = billNo();
    Tfrmdbsp_select picker(this);
    OpenModal(picker);
}

// Needs a current line, since the values for the dialog are taken from it.
void Tfrmkcdb::editCurrentLine() {
    DbLineEditInBill = true;
    DbBillNo = billNo();
    DbSourceWarehouse = nameText(Source);
    const Row& line = lines().currentRow();
    StockLineValues v = StockLineValuesOf(line, true);
    v.quantity = QString::number(line.integer(u"sl"));
    v.serial = line.text(u"ch_id");
    // The stock figure is queried at each edit, not taken from the line. It needs v.spbh and
    // v.supplier, so StockLineValuesOf must have filled v before.
    v.available = HoldingQuantity(DM->db(), v.spbh, v.supplier, DbSourceWarehouse);
    Tfrmdbsp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

// Nothing is caught here: an exception from saveTransfer reaches the caller, which can then tell
// that the bill was not saved.
void Tfrmkcdb::saveBill(const QList<qint64>& lineIds) {
    TransferHeader h;
    h.billNo = billNo();
    h.date = billDate();
    h.source = nameText(Source);
    h.destination = nameText(Destination);
    h.handler = nameText(Handler);
    h.remark = remark();
    h.computerName = LocalComputerName();
    h.operatorName = CurrentOperator;
    saveTransfer(DM->db(), h, lineIds);
}

void Tfrmkcdb::extraPrintMemos(Report& report) {
    report.setMemo(u"Meo_dbrq", billDate().toString(u"yyyy-MM-dd"_s));
}
