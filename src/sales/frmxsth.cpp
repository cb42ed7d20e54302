/*
 * Runs the sales return bill on the shared bill frame, which gets its words, boxes, number series
 * and draft set from one configuration. Picking lines first checks that the customer exists and
 * has bought something, then passes the customer and bill number to the picker through shared
 * XsthPick values. Editing a line sets the same values plus flags that tell the line dialog where
 * the line comes from. Saving gathers the window's fields into one header and hands it over with
 * the ids of the draft lines.
 */
#include "sales/frmxsth.h"

#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "purchase/billprint.h"
#include "sales/frmxsth_select.h"
#include "sales/frmxsth_select_add.h"
#include "sales/logic/sales_return_save.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

BillConfig makeSalesReturnConfig() {
    BillConfig c;
    c.objectName = u"frmxsth"_s;
    c.caption = u"销售退货"_s;
    c.heading = u"销售退货单"_s;
    c.numberName = u"Lbltsdh"_s;
    c.numberCaption = u"退售单号："_s;
    c.dateName = u"DTtsrq"_s;
    c.dateCaption = u"退售日期："_s;
    c.modeName = u"Cmbfkfs"_s;
    c.modeCaption = u"付款方式："_s;
    c.partButtonName = u"Btnzhifubufen"_s;
    c.partButtonCaption = u"部分付款"_s;
    c.partButtonHint = u"向客户支付部分退货款"_s;
    c.moneyNoName = u"Lblfkdh"_s;
    c.partName = u"Lblyifu"_s;
    // Two series are in play: the return's own number and that of the payment made to the
    // customer, who gets money back here.
    c.billSeries = SalesReturnNo;
    c.moneySeries = CustomerPaymentNo;
    c.drafts = SalesReturnDrafts;

    BillNameBox customer = CustomerBox({u"Cmbkhmc"_s, u"客户名称："_s, u"请选择客户名称！"_s, u"Meo_Khmc"_s});
    customer.hint = u"输入客户名称的拼音简码可以快速定位到该会员！"_s;
    customer.missingMessage = u"所填写的客户名称不存在！"_s;
    c.boxes = {
        customer,
        WarehouseBox({u"Cmbshck"_s, u"收货仓库："_s, u"请选择收货仓库！"_s, u"Meo_Shck"_s}),
        EmployeeBox({u"Cmbjsr"_s, u"经 手 人："_s, u"请选择经手人！"_s, u"Meo_jsr"_s}),
    };
    // The customer box is the one locked by picked lines, since `pickLines` and `editCurrentLine`
    // both take the customer from it.
    c.pickLocks = {u"Cmbkhmc"_s};

    c.columns = BillLineColumns(u"dj"_s, u"单价"_s);
    c.gridHint = u"双击修改要退售的商品，单击鼠标右键，弹出快捷菜单！"_s;
    c.tabOrder = {u"Cmbkhmc"_s,  u"Cmbshck"_s,       u"Cmbjsr"_s,     u"Edtbz"_s,    u"BtnAddSP"_s,
                  u"BtnEdtSP"_s, u"BtnDeleteSP"_s,   u"BtnPrintSP"_s, u"BtnSure"_s,  u"BtnClose"_s,
                  u"Cmbfkfs"_s,  u"Btnzhifubufen"_s, u"DTtsrq"_s,     u"DBGridEh1"_s};

    c.noLines = u"还没有选择销售退货明细商品！"_s;
    c.duplicateSerial = u"选择的退货商品中有重复串号：%1，请检查！"_s;
    c.partAbove = u"部分付款金额不能大于总应付金额！"_s;
    c.confirm = u"销售退货单：%1，保存后将不能再修改，是否确认？"_s;
    c.closeQuestion = u"当前销售退货单据还未保存，是否要保存？"_s;
    c.editEmpty = u"没有要修改的商品明细信息！"_s;
    c.deleteEmpty = u"表格内没有要删除的明细商品！"_s;
    c.deleteAllEmpty = u"表格里没有可删除的商品明细信息！"_s;
    c.partEmpty = u"还没有选择好要销售退货的商品！"_s;
    c.printEmpty = u"没有要打印的销售退货明细数据！"_s;
    c.saved = u"保存成功！如要查询请通过销售退货单管理查询。"_s;

    c.print = &SalesReturnBillPrint;
    return c;
}

} // namespace

const BillConfig& SalesReturnBillConfig() {
    static const BillConfig config = makeSalesReturnConfig();
    return config;
}

Tfrmxsth::Tfrmxsth(QWidget* parent) : BillFrame(SalesReturnBillConfig(), parent) {}

void Tfrmxsth::pickLines() {
    const QString customer = nameText(u"Cmbkhmc"_s);
    // The checks run from cheap to costly and each puts the focus back on the customer box. An
    // empty name stops here, before any query.
    if (customer.isEmpty()) {
        Msg::info(u"请选择要退货的客户名称！也可以输入客户的拼音简码来快速定位。"_s, u"提示"_s);
        nameBox(u"Cmbkhmc"_s)->setFocus();
        return;
    }
    Db& db = DM->db();
    // The box may hold typed text that matches no customer.
    if (db.count(u"select count(*) as KH_Count from khxx where khmc=?"_s, {customer}) == 0) {
        Msg::error(u"填写的客户名称不存在，请在下拉框中选取！"_s, u"错误"_s);
        nameBox(u"Cmbkhmc"_s)->setFocus();
        return;
    }
    // A customer without a single sales record has nothing to return, so the picker is not opened.
    if (db.count(u"select count(*) as TS_Count from xsjl where khmc=?"_s, {customer}) == 0) {
        Msg::info(u"客户“%1”中没有购买有商品！请重新选择客户。"_s.arg(customer), u"提示"_s);
        nameBox(u"Cmbkhmc"_s)->setFocus();
        return;
    }
    // Both values must be set before the picker is constructed and opened, as they tell it whose
    // sales to offer and for which bill.
    XsthPickCustomer = customer;
    XsthPickBillNo = billNo();
    Tfrmxsth_select picker(this);
    OpenModal(picker);
}

void Tfrmxsth::editCurrentLine() {
    // All three flags are set each time, because they are shared and would otherwise keep the
    // state of an earlier dialog.
    XsthAddFromPicker = false;
    XsthEditFromPicker = false;
    XsthEditFromBill = true;
    XsthPickBillNo = billNo();
    // The lines were picked for the customer the box is locked on.
    XsthPickCustomer = nameText(u"Cmbkhmc"_s);
    Tfrmxsth_select_add dlg(this);
    // The price is read from `dj`, and `xsid` ties the line to the sale it came from.
    dlg.fillSold(PickedLineOf(lines().currentRow(), u"dj"_s, u"xsid"_s));
    OpenModal(dlg);
}

// The customer, warehouse and handler are read by the boxes' object names, so these must match the
// names given in the configuration.
void Tfrmxsth::saveBill(const QList<qint64>& lineIds) {
    SalesReturnHeader h;
    h.billNo = billNo();
    h.refundNo = moneyNo();
    h.date = billDate();
    h.customer = nameText(u"Cmbkhmc"_s);
    h.warehouse = nameText(u"Cmbshck"_s);
    h.handler = nameText(u"Cmbjsr"_s);
    h.paymentMode = paymentMode();
    h.remark = remark();
    // The partial refund is passed on as the text the window holds, without being converted here.
    h.partRefunded = partText();
    h.computerName = LocalComputerName();
    h.operatorName = CurrentOperator;
    saveSalesReturn(DM->db(), h, lineIds);
}

// Returns a newly allocated dialog, made with this window as an argument.
PartPaymentDialog* Tfrmxsth::makePartPayment(PartPaymentTarget target) {
    return new Tfrmxsthbufentuikuan(target, this);
}
