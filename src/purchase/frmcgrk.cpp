/*
 * Fits the shared bill entry frame to purchase receipts: a configuration of names, texts and
 * boxes, plus the steps that differ from other bills. Those steps open the dialogs for picking,
 * editing and creating goods, and gather the header fields for saving. The control names in the
 * configuration tie the parts together, since saveBill reads the boxes by the same names. The
 * goods dialogs also depend on shared variables that are set just before they are created.
 */
#include "purchase/frmcgrk.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "purchase/billprint.h"
#include "purchase/frmcgrk_new_add.h"
#include "purchase/frmrksp_select.h"
#include "purchase/frmrksp_select_edit.h"
#include "purchase/logic/receipt_save.h"

using namespace Qt::StringLiterals;

namespace {

BillConfig makeReceiptConfig() {
    BillConfig c;
    c.objectName = u"frmcgrk"_s;
    c.caption = u"采购入库"_s;
    c.heading = u"采购入库单"_s;
    c.numberName = u"Lblrkdh"_s;
    c.numberCaption = u"入库单号："_s;
    c.dateName = u"DTrkrq"_s;
    c.dateCaption = u"入库日期："_s;
    c.modeName = u"Cmbfkfs"_s;
    c.modeCaption = u"付款方式："_s;
    c.partButtonName = u"Btnzhifubufen"_s;
    c.partButtonCaption = u"部分支付"_s;
    c.partButtonHint = u"采购入库部分支付货款"_s;
    c.moneyNoName = u"Lblfkdh"_s;
    c.partName = u"Lblyifu"_s;
    c.billSeries = ReceiptNo;
    c.moneySeries = SupplierPaymentNo;
    c.drafts = ReceiptDrafts;

    // Each box gives its control name, label, prompt and report memo. The control names are used
    // again in tabOrder and saveBill, and the memo names match the header memos of
    // ReceiptBillPrint, so a change here has to be made there too.
    c.boxes = {
        WithQuickAdd(SupplierBox({u"Cmbgys"_s, u"供 货 商："_s, u"请选择供货商！"_s, u"Meo_Ghs"_s}),
                     u"Btngys_add"_s, u"新增供货商资料"_s),
        WithQuickAdd(WarehouseBox({u"Cmbshck"_s, u"收货仓库："_s, u"请选择收货仓库！"_s, u"Meo_Shck"_s}),
                     u"Btnck_add"_s, u"新增收货仓库资料"_s),
        WithQuickAdd(EmployeeBox({u"Cmbjsr"_s, u"经 手 人："_s, u"请选择经手人！"_s, u"Meo_jsr"_s}),
                     u"Btnjsr_add"_s, u"新增经手人员工资料"_s),
    };

    c.columns = BillLineColumns(u"jhj"_s, u"进价"_s);
    c.gridHint = u"双击修改商品，单击鼠标右键，弹出快捷菜单！"_s;
    c.newGoodsButton = true;
    c.tabOrder = {u"Cmbgys"_s,    u"Cmbshck"_s,       u"Cmbjsr"_s,      u"Edtbz"_s,      u"Cmbfkfs"_s,
                  u"BtnAddSP"_s,  u"BtnEdtSP"_s,      u"BtnDeleteSP"_s, u"BtnPrintSP"_s, u"BtnAddNew"_s,
                  u"BtnSure"_s,   u"BtnClose"_s,      u"Btngys_add"_s,  u"Btnck_add"_s,  u"Btnjsr_add"_s,
                  u"DBGridEh1"_s, u"Btnzhifubufen"_s, u"DTrkrq"_s};

    c.noLines = u"还没有选择入库明细商品！"_s;
    c.duplicateSerial = u"选择的入库商品中有重复串号：%1，请检查！"_s;
    c.serialsMustBeNew = true;
    c.partAbove = u"部分付款金额不能大于总应付金额！"_s;
    // The %1 stands for the number of the bill; in duplicateSerial above it is the repeated
    // serial.
    c.confirm = u"入库单：%1，保存后将不能再修改，是否确认？"_s;
    c.closeQuestion = u"当前入库单据还未保存，是否要保存？"_s;
    c.editEmpty = u"表格里没有可修改的商品明细信息！"_s;
    c.deleteEmpty = u"表格里没有可删除的商品明细信息！"_s;
    c.deleteAllEmpty = u"表格里没有可删除的商品明细信息！"_s;
    c.partEmpty = u"还没有选择好要入库的商品！"_s;
    c.printEmpty = u"没有要打印的入库明细数据！"_s;
    c.saved = u"保存成功！如要查询请通过采购入库单管理查询。"_s;

    // Only the address is kept, which is fine for a constant that lives as long as the program.
    c.print = &ReceiptBillPrint;
    return c;
}

} // namespace

const BillConfig& ReceiptBillConfig() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for each frame.
    static const BillConfig config = makeReceiptConfig();
    return config;
}

Tfrmcgrk::Tfrmcgrk(QWidget* parent) : BillFrame(ReceiptBillConfig(), parent) {}

void Tfrmcgrk::pickLines() {
    // Set before the picker is constructed, so the number is already there if its constructor
    // reads it.
    CgrkPickBillNo = billNo();
    Tfrmrksp_select picker(this);
    OpenModal(picker);
}

void Tfrmcgrk::editCurrentLine() {
    RkspEditFromBill = true;
    // Reads the current row, so the grid must have one when this is called. The values are copied
    // out before the dialog exists and then handed to it by fill.
    const ReceiptLineValues v = ReceiptLineValuesOf(DM->db(), lines().currentRow());
    Tfrmrksp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

void Tfrmcgrk::openNewGoods() {
    // Checked first, so a refused operator leaves the shared bill number unchanged.
    if (!CheckPermission(u"cggl_cgrk_addnew"))
        return;
    CgrkPickBillNo = billNo();
    Tfrmcgrk_new_add dlg(this);
    OpenModal(dlg);
}

void Tfrmcgrk::saveBill(const QList<qint64>& lineIds) {
    ReceiptHeader h;
    h.billNo = billNo();
    h.paymentNo = moneyNo();
    h.date = billDate();
    // The names must be exactly those given to the boxes in makeReceiptConfig; the compiler cannot
    // notice a mismatch between the strings.
    h.supplier = nameText(u"Cmbgys"_s);
    h.warehouse = nameText(u"Cmbshck"_s);
    h.handler = nameText(u"Cmbjsr"_s);
    h.paymentMode = paymentMode();
    h.remark = remark();
    // Handed on as the text the frame returns; no conversion or range check takes place here.
    h.partPaid = partText();
    h.computerName = LocalComputerName();
    h.operatorName = CurrentOperator;
    saveReceipt(DM->db(), h, lineIds);
}

PartPaymentDialog* Tfrmcgrk::makePartPayment(PartPaymentTarget target) {
    // The frame is passed as the parent, so under Qt's ownership rules the dialog is destroyed
    // with it at the latest.
    return new Tfrmzhifubufen(target, this);
}
