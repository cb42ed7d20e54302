/*
 * Takes a supplier price-protection or rebate bill from picking its lines to saving it. The frame
 * checks the supplier and opens the picker, the picker opens the line dialog on a chosen row, and
 * the save passes a header to the bill's own function. A PpLineContext with bill number, draft key
 * and supplier travels along that path and ties the steps to one bill. Draft lines are kept in the
 * database under the draft key, so whoever opens a line dialog refreshes its own lines afterwards.
 */
#include "rebate/supplierppframe.h"

#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/logic/paymode.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The two bills differ in template, number memo and line table; the rest is common. Memo names
// refer to objects in the report template and column names to fields of the header table, so a
// renaming on either side must be repeated here.
BillPrint supplierPpPrint(const QString& templateName, const QString& numberMemo, const QString& lineTable) {
    BillPrint p;
    p.templateName = templateName;
    p.numberMemo = numberMemo;
    p.modeMemo = u"Meo_tkfs"_s;
    p.dueMemo = u"Meo_ytje"_s;
    p.settledMemo = u"Meo_yt"_s;
    p.openMemo = u"Meo_wtje"_s;
    // A saved bill prints from its combined-list row, which holds its amounts.
    p.headerTable = u"ghsjbfldtemp"_s;
    p.numberColumn = u"djid"_s;
    p.lineTable = lineTable;
    p.modeColumn = u"tkfs"_s;
    p.dueColumn = u"ytje"_s;
    p.settledColumn = u"yt"_s;
    p.openColumn = u"wtje"_s;
    p.headerMemos = {{u"Meo_Ghs"_s, u"ghsmc"_s}, {u"Meo_jsr"_s, u"jsr"_s}};
    p.emptyList = u"没有要打印的供货商价保、返利商品明细数据！"_s;
    return p;
}

} // namespace

// Built from literals alone, so these globals do not depend on the initialisation order of other
// files. BillConfig refers to a form by pointer, which is why they are objects with static
// lifetime.
const BillPrint PriceProtectionBillPrint = supplierPpPrint(u"ghsjbd.rmf"_s, u"Meo_jbdh"_s, u"ghsjbinfo"_s);
const BillPrint RebateBillPrint = supplierPpPrint(u"ghsfld.rmf"_s, u"Meo_fldh"_s, u"ghsflinfo"_s);

BillConfig SupplierPpConfig(const SupplierPpWords& w) {
    BillConfig c;
    c.objectName = w.objectName;
    c.caption = w.caption;
    c.heading = w.heading;
    c.numberName = w.numberName;
    c.numberCaption = w.numberCaption;
    c.dateName = u"DTkdrq"_s;
    c.dateCaption = u"开单日期："_s;
    c.billSeries = w.series;
    c.drafts = w.drafts;
    // These bills name no serial column, so whatever BillConfig starts with is emptied.
    c.serialColumn.clear();
    c.boxes = {SupplierBox({u"Cmbghs"_s, u"供 货 商："_s, u"请选择供货商！"_s, u"Meo_Ghs"_s}),
               EmployeeBox({u"Cmbjsr"_s, u"经 手 人："_s, u"请选择经手人！"_s, u"Meo_jsr"_s})};
    // The picker lists the receipts of one supplier and the duplicate check looks lines up by
    // supplier, so a change of supplier after picking would leave lines that no longer fit the
    // bill.
    c.pickLocks = {u"Cmbghs"_s};
    c.remarkCaption = u"备    注："_s;
    c.columns = w.columns;
    c.gridHint = w.gridHint;
    c.tabOrder = {u"Cmbghs"_s,        u"Cmbjsr"_s,      u"Edtbz"_s,      u"Cmbtkfs"_s, u"BtnAddSP"_s,
                  u"BtnEdtSP"_s,      u"BtnDeleteSP"_s, u"BtnPrintSP"_s, u"BtnSure"_s, u"BtnClose"_s,
                  u"Btnzhifubufen"_s, u"DTkdrq"_s,      u"DBGridEh1"_s};
    c.modeName = u"Cmbtkfs"_s;
    c.modeCaption = u"退款方式："_s;
    c.partButtonName = u"Btnzhifubufen"_s;
    c.partButtonCaption = u"部分退款"_s;
    c.partButtonHint = w.partHint;
    c.moneyNoName = u"Lbltkdh"_s;
    c.partName = u"Lblyitui"_s;
    c.moneySeries = SupplierRefundNo;

    c.noLines = w.noLines;
    c.partAbove = PartAboveTotal;
    c.confirm = w.confirm;
    c.closeQuestion = w.closeQuestion;
    c.editEmpty = u"表格内没有要修改的商品明细信息！"_s;
    c.deleteEmpty = u"表格内没有要删除的明细商品！"_s;
    c.deleteAllEmpty = w.deleteAllEmpty;
    c.deleteAllQuestion = w.deleteAllQuestion;
    c.partEmpty = w.partEmpty;
    c.printEmpty = w.printEmpty;
    c.saved = u"保存成功！如要查询请通过供货商价保返利综合记录查询。"_s;
    c.print = w.print;
    return c;
}

// parts is kept by reference and its functions are called for as long as the frame lives, so it
// must outlive the frame.
SupplierPpFrame::SupplierPpFrame(const BillConfig& config, const SupplierPpParts& parts, QWidget* parent)
    : BillFrame(config, parent), parts_(parts) {}

// Built afresh on each call, so it holds the supplier chosen at that moment.
PpLineContext SupplierPpFrame::context() const {
    return {billNo(), draftKey(), nameText(u"Cmbghs"_s)};
}

void SupplierPpFrame::pickLines() {
    QComboBox* supplier = nameBox(u"Cmbghs"_s);
    if (supplier->currentText().trimmed().isEmpty()) {
        Msg::info(u"请选择供货商！"_s, u"提示"_s);
        supplier->setFocus();
        return;
    }
    // The lookup uses the trimmed name, while the message repeats the text as it stands in the
    // box. Both refusals put the focus back on the supplier.
    if (!SupplierHasReceipts(DM->db(), supplier->currentText().trimmed())) {
        Msg::info(parts_.noReceipts.arg(supplier->currentText()), u"提示"_s);
        supplier->setFocus();
        return;
    }
    parts_.showPicker(context(), this);
}

void SupplierPpFrame::editCurrentLine() {
    // false marks the row as a draft line, so ShowLineDialog fills the dialog with fillFromLine
    // instead of fillFromPicked.
    parts_.showLineDialog(context(), lines().currentRow(), false, this);
    lines().refresh();
}

void SupplierPpFrame::saveBill(const QList<qint64>&) {
    // The save reads the lines by the draft key, in the order entered.
    SupplierPpHeader h;
    h.billNo = billNo();
    h.refundNo = moneyNo();
    h.date = billDate();
    h.supplier = nameText(u"Cmbghs"_s);
    h.handler = nameText(u"Cmbjsr"_s);
    h.remark = remark();
    h.refundMode = paymentMode();
    h.partRefunded = partText();
    h.computerName = LocalComputerName();
    h.operatorName = CurrentOperator;
    parts_.save(DM->db(), h);
}

bool SupplierPpFrame::totalBelowZero() {
    // Currency() is zero, so a total of exactly 0 passes and -0.01 is refused. The message is
    // shown here; callers only need to stop.
    if (DraftTotal(DM->db(), config().drafts, draftKey()) >= Currency())
        return false;
    Msg::warning(NegativeTotalOnAccount, u"提示"_s);
    return true;
}

// Returns null when the total is below zero, with the message already shown. Otherwise the dialog
// is created with the frame as its parent.
PartPaymentDialog* SupplierPpFrame::makePartPayment(PartPaymentTarget target) {
    if (totalBelowZero())
        return nullptr;
    return parts_.makePartDialog(target, this);
}

// True means that the check passes. With a total of -20, printing passes in every refund mode and
// saving passes unless the mode is on account. Printing is tested first, so it does not read the
// draft total here.
bool SupplierPpFrame::extraHeaderChecks(Check check) {
    // A bill on account below zero would stay open for ever; a price rise
    // paid at once is a bill like any other.
    if (check == Check::Print || paymentMode() != PayOnAccount)
        return true;
    return !totalBelowZero();
}

PickerConfig SupplierPpPickerConfig(const DraftTable& drafts) {
    PickerConfig c;
    c.searchBoxes = {SearchBox(u"Edtspbh"_s, u"商品编号："_s, u"spbh"_s),
                     SearchBox(u"Edtspmc"_s, u"商品名称："_s, u"spmc"_s)};
    c.dateColumn = u"rkrq"_s;
    c.dateCaption = u"进货日期："_s;
    c.dateNote = u"←可选择时间段"_s;
    c.goodsTable = u"rkinfo"_s;
    // No staging: pickGoods opens the line dialog on the picked row at once.
    c.staging = false;
    c.drafts = drafts;
    c.deleteEmpty = u"没有要删除的明细数据！"_s;
    return c;
}

// The context is copied, so the picker keeps the supplier and draft key it was opened with.
SupplierPpPicker::SupplierPpPicker(const PickerConfig& config, LineDialogOpener showLineDialog,
                                   const PpLineContext& context, QWidget* parent)
    : PickerFrame(config, parent), showLineDialog_(showLineDialog), context_(context) {}

// Limits the goods to receipts of the bill's supplier. The name is bound as a parameter, so a
// quote mark in it cannot break the SQL.
SearchCondition SupplierPpPicker::fixedCondition() const {
    return {u"ghs=?"_s, {context_.supplier}};
}

void SupplierPpPicker::pickGoods(const Row& goods) {
    // true marks a receipt row that becomes a new line; editLine passes false for a line already
    // on the bill. Both refresh afterwards, even if the dialog was cancelled.
    showLineDialog_(context_, goods, true, this);
    lines().refresh();
}

void SupplierPpPicker::editLine(const Row& line) {
    showLineDialog_(context_, line, false, this);
    lines().refresh();
}

// Creates the goods labels but does not arrange them. A derived dialog has to call layOut once its
// own boxes exist.
SupplierLineDialog::SupplierLineDialog(const PpLineContext& context, const QString& name,
                                       const QString& caption, QWidget* parent)
    : BaseDialog(parent), context_(context) {
    setObjectName(name);
    setWindowTitle(caption);
    // With CustomizeWindowHint only the listed parts of the frame appear, so there are no minimise
    // or maximise buttons. The fixed-size hint has an effect on Windows only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Lblspbh = MakeValueLabel(this, u"Lblspbh"_s);
    Lblspmc = MakeValueLabel(this, u"Lblspmc"_s);
    Lblpeijian = MakeValueLabel(this, u"Lblpeijian"_s);
    Lblys = MakeValueLabel(this, u"Lblys"_s);
    Lbldw = MakeValueLabel(this, u"Lbldw"_s);
    Lblcd = MakeValueLabel(this, u"Lblcd"_s);
}

// The labels are also the dialog's store of the goods: goods() reads them back. Text formatted for
// display here would end up in the line and in the duplicate check.
void SupplierLineDialog::setGoods(const Row& row) {
    Lblspbh->setText(row.text(u"spbh"));
    Lblspmc->setText(row.text(u"spmc"));
    Lblpeijian->setText(row.text(u"peijian"));
    Lblys->setText(row.text(u"ys"));
    Lbldw->setText(row.text(u"dw"));
    Lblcd->setText(row.text(u"cd"));
}

PpGoods SupplierLineDialog::goods() const {
    return {Lblspbh->text(), Lblspmc->text(), Lblpeijian->text(),
            Lblys->text(),   Lbldw->text(),   Lblcd->text()};
}

// Call it once, because a widget accepts only one top-level layout. The goods cells come first,
// followed by the bill's own cells in the order given.
void SupplierLineDialog::layOut(const QString& group, const QString& accessoriesCaption,
                                const QList<LineFormCell>& own) {
    auto* box = new QGroupBox(group, this);
    QList<LineFormCell> cells{{u"商品编号："_s, Lblspbh},       {u"商品名称："_s, Lblspmc},
                              {accessoriesCaption, Lblpeijian}, {u"颜　　色："_s, Lblys},
                              {u"单　　位："_s, Lbldw},         {u"产　　地："_s, Lblcd}};
    for (const LineFormCell& c : own) {
        c.box->setParent(box);
        cells << c;
    }
    // The labels were created as children of the dialog and move into the group box, which then
    // owns and shows them.
    for (QLabel* l : {Lblspbh, Lblspmc, Lblpeijian, Lblys, Lbldw, Lblcd})
        l->setParent(box);
    LayOutLineForm(box, cells, Lblcd);

    auto* Btnok = new QPushButton(u"确定(&O)"_s, this);
    Btnok->setObjectName(u"Btnok"_s);
    auto* Btnclose = new QPushButton(u"取消(&C)"_s, this);
    Btnclose->setObjectName(u"Btnclose"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btnok);
    buttons->addWidget(Btnclose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    // Holds the dialog at the size its contents need, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // confirm is virtual and is called at the click, when the derived dialog is complete. Cancel
    // goes straight to reject and bypasses it.
    connect(Btnok, &QPushButton::clicked, this, [this] { Msg::guard([this] { confirm(); }); });
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

// Needs setGoods first, because the goods number comes from the labels. The look-up uses draft
// key, goods number and supplier; name and colour play no part. Any text other than the
// price-protection kind selects the rebate drafts.
bool SupplierLineDialog::pickedBefore(const QString& what) {
    const PpGoods g = goods();
    const DraftTable& drafts =
        what == PriceProtectionKind ? SupplierPriceProtectionDrafts : SupplierRebateDrafts;
    if (!DraftLineOf(DM->db(), drafts, context_.draftKey, g.spbh, context_.supplier))
        return false;
    Msg::warning(u"商品编号："_s + g.spbh + u"，名称："_s + g.spmc + u" \r\r已经选中了，请直接修改其"_s +
                     what + u"信息！"_s,
                 u"提醒"_s);
    return true;
}

// Compares text, not a number: blanks and "0" become "1", while "5" stays.
void SupplierLineDialog::oneForNothing(NumberBox* box) {
    const QString t = box->text().trimmed();
    if (t.isEmpty() || t == u"0")
        box->setText(u"1"_s);
}

bool SupplierLineDialog::leaves(QObject* watched, const QWidget* box, QEvent* event) const {
    // The visibility test drops the focus change that comes when the dialog closes. The type test
    // must precede the cast below, which is valid only for a focus event.
    if (watched != box || event->type() != QEvent::FocusOut || !isVisible())
        return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching to another window or opening a popup such as a context menu also takes the focus,
    // but the operator has not finished with the box.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

NumberBox* NewQuantityBox(const QString& name, QWidget* parent) {
    auto* box = new NumberBox(NumberBox::Kind::Whole, u"1"_s, parent);
    box->setObjectName(name);
    box->setInvalidMessage(NotWholeMessage());
    // A click selects the whole number, so typing replaces it instead of adding digits to it.
    box->setSelectAllOnClick(true);
    return box;
}

QString NotWholeMessage() {
    return u"输入的不是整数！请检查。"_s;
}
