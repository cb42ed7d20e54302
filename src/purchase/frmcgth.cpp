/*
 * Configures the shared bill frame as a purchase return and supplies the steps that are special to
 * it. Choosing or editing lines first copies the return's number, supplier and warehouse into
 * globals through handOver(), then opens a modal dialog. Saving collects the header from the
 * frame's boxes and passes it with the line ids to saveReturn.
 */
#include "purchase/frmcgth.h"

#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "purchase/billprint.h"
#include "purchase/frmthsp_select.h"
#include "purchase/frmthsp_select_edit.h"
#include "purchase/logic/return_save.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

BillConfig makeReturnConfig() {
    BillConfig c;
    c.objectName = u"frmcgth"_s;
    c.caption = u"采购退货"_s;
    c.heading = u"采购退货单"_s;
    c.numberName = u"Lblthdh"_s;
    c.numberCaption = u"退货单号："_s;
    c.dateName = u"DTthrq"_s;
    c.dateCaption = u"退货日期："_s;
    c.modeName = u"Cmbtkfs"_s;
    c.modeCaption = u"退款方式："_s;
    c.partButtonName = u"Btntuikuanbufen"_s;
    c.partButtonCaption = u"部分退款"_s;
    c.partButtonHint = u"采购退货供货商部分退款"_s;
    c.moneyNoName = u"Lbltkdh"_s;
    c.partName = u"Lblyitui"_s;
    // A return draws on two number series: one for the bill itself and one for the refund, which
    // saveBill passes on as refundNo.
    c.billSeries = PurchaseReturnNo;
    c.moneySeries = SupplierRefundNo;
    c.drafts = ReturnDrafts;

    // The object names are keys as well: pickLocks, tabOrder and the nameText and nameBox calls
    // below find the boxes by them, so a rename has to reach all of these.
    c.boxes = {
        SupplierBox({u"Cmbgys"_s, u"供 货 商："_s, u"请选择供货商！"_s, u"Meo_Ghs"_s}),
        WarehouseBox({u"Cmbthck"_s, u"退货仓库："_s, u"请选择退货仓库！"_s, u"Meo_thck"_s}),
        EmployeeBox({u"Cmbjsr"_s, u"经 手 人："_s, u"请选择经手人！"_s, u"Meo_jsr"_s}),
    };
    c.pickLocks = {u"Cmbgys"_s, u"Cmbthck"_s};

    c.columns = BillLineColumns(u"dj"_s, u"单价"_s);
    c.gridHint = u"双击修改商品，单击鼠标右键，弹出快捷菜单！"_s;
    c.tabOrder = {u"Cmbgys"_s,   u"Cmbthck"_s,         u"Cmbjsr"_s,      u"Edtbz"_s,      u"Cmbtkfs"_s,
                  u"BtnAddSP"_s, u"BtnEdtSP"_s,        u"BtnDeleteSP"_s, u"BtnPrintSP"_s, u"BtnSure"_s,
                  u"BtnClose"_s, u"Btntuikuanbufen"_s, u"DTthrq"_s,      u"DBGridEh1"_s};

    c.noLines = u"还没有选择要退货的明细商品！"_s;
    c.duplicateSerial = u"选择的退货商品中有重复串号：%1，请检查！"_s;
    c.partAbove = u"部分退款金额不能大于总应退金额！"_s;
    c.confirm = u"采购退货单：%1，保存后将不能再修改，是否确认？"_s;
    c.closeQuestion = u"当前采购退货单据还未保存，是否要保存？"_s;
    c.editEmpty = u"没有要修改的商品明细信息！"_s;
    c.deleteEmpty = u"表格内没有要删除的明细商品！"_s;
    c.deleteAllEmpty = u"表格里没有可删除的商品明细信息！"_s;
    c.partEmpty = u"还没有选择好要退货的商品！"_s;
    c.printEmpty = u"没有要打印的退货明细数据！"_s;
    c.saved = u"保存成功！如要查询请通过采购退货单管理查询。"_s;

    c.print = &ReturnBillPrint;
    return c;
}

} // namespace

const BillConfig& ReturnBillConfig() {
    static const BillConfig config = makeReturnConfig();
    return config;
}

Tfrmcgth::Tfrmcgth(QWidget* parent) : BillFrame(ReturnBillConfig(), parent) {}

// Has to run before a dialog is opened. The globals hold the values of that moment, so each
// opening copies them afresh.
void Tfrmcgth::handOver() {
    CgthPickBillNo = billNo();
    CgthPickSupplier = nameText(u"Cmbgys"_s);
    CgthPickWarehouse = nameText(u"Cmbthck"_s);
}

// Supplier and warehouse are checked before the query because it filters on both. Each refusal
// puts the focus on the box to correct, and the globals stay untouched until all checks have
// passed.
void Tfrmcgth::pickLines() {
    const QString supplier = nameText(u"Cmbgys"_s);
    const QString warehouse = nameText(u"Cmbthck"_s);
    if (supplier.isEmpty()) {
        Msg::info(u"请选择供货商！"_s, u"提示"_s);
        nameBox(u"Cmbgys"_s)->setFocus();
        return;
    }
    if (warehouse.isEmpty()) {
        Msg::info(u"请选择退货仓库！"_s, u"提示"_s);
        nameBox(u"Cmbthck"_s)->setFocus();
        return;
    }
    // A holding emptied by sales still counts: the picker lists it.
    if (DM->db().count(u"select count(*) as RK_Count from sprkinfo where ghs=? and ck=?"_s,
                       {supplier, warehouse}) == 0) {
        Msg::info(u"选中的仓库中找不到对应供货商的商品！请重新选择。"_s, u"提示"_s);
        nameBox(u"Cmbgys"_s)->setFocus();
        return;
    }
    handOver();
    Tfrmthsp_select picker(this);
    OpenModal(picker);
}

// Needs a current row in lines(). The flag is set before the dialog is built, to mark that the
// edit starts from a line already on the return.
void Tfrmcgth::editCurrentLine() {
    handOver();
    ThspEditFromBill = true;
    const Row& line = lines().currentRow();
    // StockLineValuesOf supplies the values to start from; price, quantity and serial are then set
    // from the line itself, with numbers turned into text for the dialog.
    ReturnLineValues v = StockLineValuesOf(line);
    v.price = line.money(u"dj").toString();
    v.quantity = QString::number(line.integer(u"sl"));
    v.serial = line.text(u"ch_id");
    // The holding's whole quantity: the dialog's OK counts the return's lines.
    v.available = ReturnHolding(DM->db(), v.spbh);
    Tfrmthsp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

// Lines are passed by id only, while the header travels as values. The part refund goes along as
// the text that partText() gives, not as a number.
void Tfrmcgth::saveBill(const QList<qint64>& lineIds) {
    ReturnHeader h;
    h.billNo = billNo();
    h.refundNo = moneyNo();
    h.date = billDate();
    h.supplier = nameText(u"Cmbgys"_s);
    h.warehouse = nameText(u"Cmbthck"_s);
    h.handler = nameText(u"Cmbjsr"_s);
    h.paymentMode = paymentMode();
    h.remark = remark();
    h.partRefunded = partText();
    h.computerName = LocalComputerName();
    h.operatorName = CurrentOperator;
    saveReturn(DM->db(), h, lineIds);
}

// The dialog is created on the heap with this window as its parent and handed to the caller.
PartPaymentDialog* Tfrmcgth::makePartPayment(PartPaymentTarget target) {
    return new Tfrmtuikuanbufen(target, this);
}
