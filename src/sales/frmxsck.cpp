/*
 * Configures the common bill frame for a sale and supplies the steps that differ from other bills.
 * makeSalesOutConfig holds the names, texts, number series and columns the frame builds the window
 * from. Picking and editing pass their context to the dialogs through globals such as
 * XsckPickWarehouse and XsckPickBillNo, which must be set before the dialog is created. Saving
 * gathers the header from the frame's boxes and leaves the writing to saveSalesOut.
 */
#include "sales/frmxsck.h"

#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "purchase/billprint.h"
#include "purchase/logic/drafts.h"
#include "sales/frmxssp_select.h"
#include "sales/frmxssp_select_edit.h"
#include "sales/logic/sales_save.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

BillConfig makeSalesOutConfig() {
    BillConfig c;
    c.objectName = u"frmxsck"_s;
    c.caption = u"销售出库"_s;
    c.heading = u"销售出库单"_s;
    c.numberName = u"Lblxsdh"_s;
    c.numberCaption = u"销售单号："_s;
    c.dateName = u"DTxsrq"_s;
    c.dateCaption = u"销售日期："_s;
    c.modeName = u"Cmbfkfs"_s;
    c.modeCaption = u"付款方式："_s;
    c.partButtonName = u"Btnzhifubufen"_s;
    c.partButtonCaption = u"部分收款"_s;
    c.partButtonHint = u"收取客户部分销售款"_s;
    c.moneyNoName = u"Lblskdh"_s;
    c.partName = u"Lblyishou"_s;
    c.billSeries = SalesNo;
    c.moneySeries = CustomerCollectionNo;
    c.drafts = SalesDrafts;

    // The quick-add button goes with this box, so the text for an unknown customer points to that
    // button and is shown as information.
    BillNameBox customer =
        WithQuickAdd(CustomerBox({u"Cmbkhmc"_s, u"客户名称："_s, u"请选择或填写客户名称！"_s, u"Meo_khmc"_s}),
                     u"Btnkh_add"_s, u"新增客户资料"_s);
    customer.missingMessage = u"所填写的客户名称未登记，请在下拉列表中选取或点击“新增”按钮录入！"_s;
    customer.missingCaption = u"提醒"_s;
    customer.missingIcon = Msg::Icon::Information;
    // The order customer, warehouse, handler matters outside this window too: the till screen
    // takes these entries by index 0, 1 and 2.
    c.boxes = {
        customer,
        WarehouseBox({u"Cmbchck"_s, u"出货仓库："_s, u"请选择出货仓库！"_s, u"Meo_chck"_s}),
        EmployeeBox({u"Cmbjsr"_s, u"经 手 人："_s, u"请选择经手人！"_s, u"Meo_jsr"_s}),
    };
    // Retail has to stay first, because pickLines treats index 0 as retail and any other index as
    // wholesale.
    c.choices = {{u"Cmbxslx"_s, u"销售类型："_s, {SaleRetail, SaleWholesale}, u"Meo_xslx"_s}};
    c.pickLocks = {u"Cmbchck"_s, u"Cmbxslx"_s};

    c.columns = BillLineColumns(u"dj"_s, u"单价"_s);
    c.gridHint = u"双击修改要销售的商品，单击鼠标右键，弹出快捷菜单！"_s;
    c.tabOrder = {u"Cmbkhmc"_s,     u"Cmbchck"_s,       u"Cmbfkfs"_s,  u"Cmbjsr"_s,
                  u"Cmbxslx"_s,     u"Edtbz"_s,         u"BtnAddSP"_s, u"BtnEdtSP"_s,
                  u"BtnDeleteSP"_s, u"BtnPrintSP"_s,    u"BtnSure"_s,  u"BtnClose"_s,
                  u"Btnkh_add"_s,   u"Btnzhifubufen"_s, u"DTxsrq"_s,   u"DBGridEh1"_s};

    c.noLines = u"还没有选择销售明细商品！"_s;
    c.duplicateSerial = u"选择的销售商品中有重复串号：%1，请检查！"_s;
    c.partAbove = u"部分收款金额不能大于总应收金额！"_s;
    c.confirm = u"销售出库单：%1，保存后将不能再修改，是否确认？"_s;
    c.closeQuestion = u"当前销售出库单据还未保存，是否要保存？"_s;
    c.editEmpty = u"没有要修改的商品明细信息！"_s;
    c.deleteEmpty = u"表格内没有要删除的明细商品！"_s;
    c.deleteAllEmpty = u"表格里没有可删除的商品明细信息！"_s;
    c.partEmpty = u"还没有选择好要销售的商品！"_s;
    c.printEmpty = u"没有要打印的销售明细数据！"_s;
    c.saved = u"保存成功！如要查询请通过销售出库单管理查询。"_s;

    c.print = &SalesOutBillPrint;
    c.printLooksUpNames = false;
    return c;
}

} // namespace

// Built at the first call and kept for the whole run, so callers may hold on to the reference.
const BillConfig& SalesOutBillConfig() {
    static const BillConfig config = makeSalesOutConfig();
    return config;
}

Tfrmxsck::Tfrmxsck(QWidget* parent) : BillFrame(SalesOutBillConfig(), parent) {}

QString Tfrmxsck::saleType() const {
    return choiceBox(u"Cmbxslx"_s)->currentText();
}

// Both early exits put the focus on the warehouse box, since lines can only come from a warehouse
// that has holding records.
void Tfrmxsck::pickLines() {
    const QString warehouse = nameText(u"Cmbchck"_s);
    if (warehouse.isEmpty()) {
        Msg::info(u"请选择出货仓库！"_s, u"提示"_s);
        nameBox(u"Cmbchck"_s)->setFocus();
        return;
    }
    // Holdings emptied by earlier sales still count: the picker lists them.
    if (DM->db().count(u"select count(*) as RK_Count from sprkinfo where ck=?"_s, {warehouse}) == 0) {
        Msg::info(u"出货仓库“%1”中没有库存商品！请重新选择仓库。"_s.arg(warehouse), u"提示"_s);
        nameBox(u"Cmbchck"_s)->setFocus();
        return;
    }
    // The picker's constructor takes nothing but the parent; warehouse, bill number and price kind
    // reach it through these globals, so they are set first.
    XsckPickWarehouse = warehouse;
    XsckPickBillNo = billNo();
    XsckPickWholesale = choiceBox(u"Cmbxslx"_s)->currentIndex() != 0;
    Tfrmxssp_select picker(this);
    OpenModal(picker);
}

// XsspEditFromBill tells the shared edit dialog that it was opened from the bill. The dialog is
// filled from the current line, with the price and quantity as text for its boxes.
void Tfrmxsck::editCurrentLine() {
    XsspEditFromBill = true;
    XsckPickBillNo = billNo();
    XsckPickWarehouse = nameText(u"Cmbchck"_s);
    const Row& line = lines().currentRow();
    SaleLineValues v = StockLineValuesOf(line, true);
    v.price = PriceBoxText(line.money(u"dj"));
    v.quantity = QString::number(line.integer(u"sl"));
    v.serial = line.text(u"ch_id");
    // The line's own holding: the dialog's OK counts the bill's lines on it.
    v.available = HoldingQuantity(DM->db(), v.spbh, v.supplier, XsckPickWarehouse);
    Tfrmxssp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

// The header is read from the window at the moment of saving. partCollected stays the text of the
// box, and the sale type is saved as the words shown, not as an index.
void Tfrmxsck::saveBill(const QList<qint64>& lineIds) {
    SalesHeader h;
    h.billNo = billNo();
    h.collectionNo = moneyNo();
    h.date = billDate();
    h.customer = nameText(u"Cmbkhmc"_s);
    h.warehouse = nameText(u"Cmbchck"_s);
    h.handler = nameText(u"Cmbjsr"_s);
    h.paymentMode = paymentMode();
    h.saleType = saleType();
    h.remark = remark();
    h.partCollected = partText();
    h.computerName = LocalComputerName();
    h.operatorName = CurrentOperator;
    saveSalesOut(DM->db(), h, lineIds);
}

PartPaymentDialog* Tfrmxsck::makePartPayment(PartPaymentTarget target) {
    return new Tfrmshoukuanbufen(target, this);
}
