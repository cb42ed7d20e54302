/*
 * Builds the bill windows, goods pickers and line dialogs for price protection and rebates, on the
 * supplier and the customer side, from records of texts, column names and functions rather than
 * from a class per bill. A PpSide holds what depends on the party and a PpWords what depends on
 * the bill; the config functions merge the two. PpFrame gathers bill number, draft key, party and
 * side into a PpLineContext, which goes to the picker and on to the line dialog. The dialog writes
 * its draft line to the database at OK, so the grids are read again after it closes. The save
 * therefore gets a header alone and finds the lines by the draft key.
 */
#include "rebate/ppframe.h"

#include "app/logic/dm.h"
#include "app/logic/savedlines.h"
#include "kit/db/dataset.h"
#include "kit/os/os.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/moneybox.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "masterdata/logic/namelists.h"
#include "purchase/logic/paymode.h"
#include "purchase/partpayment.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Pairs the memos of a supplier print template with the columns of the combined-list row that fill
// them: mode, amount due, settled part and open part each need both a memo and a column. The
// supplier's two bills differ in template, number memo and line table, which is why these are the
// parameters.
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
    p.headerMemos = {{u"Meo_Ghs"_s, u"ghsmc"_s, SupplierNameSource},
                     {u"Meo_jsr"_s, u"jsr"_s, EmployeeNameSource}};
    p.emptyList = u"没有要打印的供货商价保、返利商品明细数据！"_s;
    return p;
}

// The same pairing for customer bills, over `khjbfldtemp` and with that table's own column names.
// A field added to one of the two functions has to be considered for the other as well.
BillPrint customerPpPrint(const QString& templateName, const QString& numberMemo, const QString& lineTable) {
    BillPrint p;
    p.templateName = templateName;
    p.numberMemo = numberMemo;
    p.modeMemo = u"Meo_fkfs"_s;
    p.dueMemo = u"Meo_yfje"_s;
    p.settledMemo = u"Meo_yf"_s;
    p.openMemo = u"Meo_wfje"_s;
    p.headerTable = u"khjbfldtemp"_s;
    p.numberColumn = u"djid"_s;
    p.lineTable = lineTable;
    p.modeColumn = u"fkfs"_s;
    p.dueColumn = u"yfje"_s;
    p.settledColumn = u"yf"_s;
    p.openColumn = u"wfje"_s;
    p.headerMemos = {{u"Meo_Khmc"_s, u"khmc"_s, CustomerNameSource},
                     {u"Meo_jsr"_s, u"jsr"_s, EmployeeNameSource}};
    p.emptyList = u"没有要打印的客户价保、返利商品明细数据！"_s;
    return p;
}

} // namespace

// These objects have static storage and are built before main runs, so whatever they copy from
// other headers must be initialised by then.
const BillPrint PriceProtectionBillPrint = supplierPpPrint(u"ghsjbd.rmf"_s, u"Meo_jbdh"_s, SavedSupplierPpLines.view());
const BillPrint RebateBillPrint = supplierPpPrint(u"ghsfld.rmf"_s, u"Meo_fldh"_s, SavedSupplierRebateLines.view());
const BillPrint CustomerPriceProtectionBillPrint =
    customerPpPrint(u"khjbd.rmf"_s, u"Meo_jbdh"_s, SavedCustomerPpLines.view());
const BillPrint CustomerRebateBillPrint = customerPpPrint(u"khfld.rmf"_s, u"Meo_fldh"_s, SavedCustomerRebateLines.view());

// The values are matched to the fields of PpSide by position. Most neighbours are plain strings,
// so two swapped entries still compile and show up as a wrong caption or a wrong column in a
// query. The prefix "rk" is joined with a suffix by the picker configs: it gives `rkid`, `rksl`
// and `rkzje`.
const PpSide SupplierSide{&SupplierBox,
                          {u"Cmbghs"_s, u"供 货 商："_s, u"请选择供货商！"_s, u"Meo_Ghs"_s},
                          u"Cmbtkfs"_s,
                          u"退款方式："_s,
                          u"部分退款"_s,
                          u"Lbltkdh"_s,
                          u"Lblyitui"_s,
                          SupplierRefundNo,
                          PartAboveTotal,
                          NegativeTotalOnAccount,
                          &RefuseSupplierPpLinesBelowZero,
                          u"保存成功！如要查询请通过供货商价保返利综合记录查询。"_s,
                          SavedReceiptLines.view(),
                          u"ghs"_s,
                          u"rkrq"_s,
                          u"进货日期："_s,
                          u"rk"_s,
                          u"入库单号"_s,
                          u"入库日期"_s,
                          u"入库数量"_s,
                          u"入库总金额"_s,
                          u"供货商"_s,
                          u"jhj"_s,
                          u"进货单价"_s,
                          u"没有可修改的价保明细商品！"_s,
                          &SupplierHasReceipts};
// Has to keep the same order of entries as SupplierSide. Here the goods come from sales lines
// instead of receipts, the price is read from `dj`, and the prefix "xs" gives `xsid`, `xssl` and
// `xszje`.
const PpSide CustomerSide{&CustomerBox,
                          {u"Cmbkhmc"_s, u"客户名称："_s, u"请选择客户！"_s, u"Meo_Khmc"_s},
                          u"Cmbfkfs"_s,
                          u"支付方式："_s,
                          u"部分支付"_s,
                          u"Lblfkdh"_s,
                          u"Lblyifu"_s,
                          CustomerPaymentNo,
                          CustomerPartAboveTotal,
                          CustomerNegativeTotalOnAccount,
                          &RefuseCustomerPpLinesBelowZero,
                          u"保存成功！如要查询请通过客户价保返利综合记录查询。"_s,
                          SavedSalesLines.view(),
                          u"khmc"_s,
                          u"xsrq"_s,
                          u"销售日期："_s,
                          u"xs"_s,
                          u"销售单号"_s,
                          u"销售日期"_s,
                          u"销售数量"_s,
                          u"销售总金额"_s,
                          u"客户名称"_s,
                          u"dj"_s,
                          u"销售单价"_s,
                          u"没有要修改的价保明细商品！"_s,
                          &CustomerHasSales};

// Merges side and words into the config of the bill window. Texts that hold for both bills of a
// side come from the side, those that change with the bill come from the words, and the literals
// here are common to all of them.
BillConfig PpConfig(const PpWords& w) {
    const PpSide& side = *w.side;
    BillConfig c;
    c.objectName = w.objectName;
    c.caption = w.caption;
    c.heading = w.heading;
    c.numberName = w.rebate ? u"Lblfldh"_s : u"Lbljbdh"_s;
    c.numberCaption = w.numberCaption;
    c.dateName = u"DTkdrq"_s;
    c.dateCaption = u"开单日期："_s;
    c.billSeries = w.series;
    c.drafts = w.drafts;
    c.serialColumn.clear();
    // The party box must stay first: the lines below reach it as `boxes[0]` to set its print
    // message and hint, and another order would put these on the handler box.
    c.boxes = {side.partyBox(side.party),
               EmployeeBox({u"Cmbjsr"_s, u"经 手 人："_s, u"请选择经手人！"_s, u"Meo_jsr"_s})};
    c.boxes[0].printEmptyMessage = w.printPartyEmpty;
    if (!w.partyHint.isEmpty())
        c.boxes[0].hint = w.partyHint;
    // Names the party box alone: the picker filters its goods by that party and the add is passed
    // that party, while the handler plays no part in the lines.
    c.pickLocks = {side.party.name};
    c.remarkCaption = u"备    注："_s;
    c.columns = w.columns;
    c.gridHint = w.gridHint;
    c.deleteAllItem = u"删除所有明细(&Z)"_s;
    // The entries are object names, so renaming a widget means changing it here too. The mode box
    // and the part payment button are named again just below and must match.
    c.tabOrder = {side.party.name,    u"Cmbjsr"_s,      u"Edtbz"_s,      side.modeName, u"BtnAddSP"_s,
                  u"BtnEdtSP"_s,      u"BtnDeleteSP"_s, u"BtnPrintSP"_s, u"BtnSure"_s,  u"BtnClose"_s,
                  u"Btnzhifubufen"_s, u"DTkdrq"_s,      u"DBGridEh1"_s};
    c.modeName = side.modeName;
    // The words may replace the side's caption; an empty one falls back to it.
    c.modeCaption = w.modeCaption.isEmpty() ? side.modeCaption : w.modeCaption;
    c.partButtonName = u"Btnzhifubufen"_s;
    c.partButtonCaption = side.partButtonCaption;
    c.partButtonHint = w.partHint;
    c.moneyNoName = side.moneyNoName;
    c.partName = side.partName;
    c.moneySeries = side.moneySeries;

    c.noLines = w.noLines;
    c.partAbove = side.partAbove;
    c.confirm = w.confirm;
    c.closeQuestion = w.closeQuestion;
    c.editEmpty = u"表格内没有要修改的商品明细信息！"_s;
    c.deleteEmpty = u"表格内没有要删除的明细商品！"_s;
    c.deleteAllEmpty = w.deleteAllEmpty;
    c.deleteAllQuestion = w.deleteAllQuestion;
    c.partEmpty = w.partEmpty;
    c.printEmpty = w.printEmpty;
    c.saved = side.saved;
    c.print = w.print;
    return c;
}

// The config drives the base frame, while `parts` holds what this class calls itself: picker, line
// dialog, save and side. Both must belong to the same bill, because the draft table is taken from
// the config and the functions that work on it from the parts.
PpFrame::PpFrame(const BillConfig& config, const PpParts& parts, QWidget* parent)
    : BillFrame(config, parent), parts_(parts) {}

// Put together afresh at each call, so a picker or dialog gets the bill number and party as they
// stand when it opens.
PpLineContext PpFrame::context() const {
    return {billNo(), draftKey(), nameText(parts_.side->party.name), parts_.side};
}

// Opens the picker after two checks: a party is entered, and that party has goods at all. Either
// failure puts the focus back on the party box.
void PpFrame::pickLines() {
    const PpSide& side = *parts_.side;
    QComboBox* party = nameBox(side.party.name);
    if (party->currentText().trimmed().isEmpty()) {
        Msg::info(side.party.emptyMessage, u"提示"_s);
        party->setFocus();
        return;
    }
    // Asked before the picker opens, so the user reads a message naming the party instead of
    // facing an empty goods list. The query gets the trimmed text, as stray spaces would match no
    // party.
    if (!side.hasGoods(DM->db(), party->currentText().trimmed())) {
        Msg::info(parts_.noGoods.arg(party->currentText()), u"提示"_s);
        party->setFocus();
        return;
    }
    parts_.showPicker(context(), this);
}

// The `false` tells the opener that the row is a line already on the bill, not goods being picked.
// The grid is read again because the dialog changes the draft table directly.
void PpFrame::editCurrentLine() {
    parts_.showLineDialog(context(), lines().currentRow(), false, this);
    lines().refresh();
}

// Collects the header from the window and passes it to the save of this bill. Nothing is caught
// here: a refusal or a database fault thrown by the save goes on to the caller.
void PpFrame::saveBill(const QList<qint64>&) {
    // The save reads the lines by the draft key, in the order entered.
    PpBillHeader e;
    e.billNo = billNo();
    e.moneyNo = moneyNo();
    e.date = billDate();
    e.party = nameText(parts_.side->party.name);
    e.handler = nameText(u"Cmbjsr"_s);
    e.remark = remark();
    e.mode = paymentMode();
    e.partText = partText();
    // Part of the draft key together with the bill number, so it has to be the name the lines were
    // entered under; with another one the save would find no lines.
    e.computerName = LocalComputerName();
    e.operatorName = CurrentOperator;
    parts_.save(DM->db(), e);
}

// Returns true when the bill must not go on, which includes a refused line and a failed query, not
// just a negative total. Example: an old price of 100, a new price of 120 and a quantity of 2 give
// a difference of -20 and an amount of -40; as the sole line it makes the total negative, so the
// warning appears and the result is true.
bool PpFrame::totalBelowZero() {
    // The lines are checked before the total, so that a line with a negative price is reported as
    // such and not as the negative total it causes.
    if (!Msg::guard([&] { parts_.side->refuseLinesBelowZero(DM->db(), config().drafts, draftKey()); }))
        return true;
    // A total of exactly zero passes.
    if (DraftTotal(DM->db(), config().drafts, draftKey()) >= Currency())
        return false;
    Msg::warning(parts_.side->negativeTotal, u"提示"_s);
    return true;
}

// Returns null when the total is below zero, since no part of such a total can be settled; the
// user has had the message by then. Unlike the header check, this does not look at the payment
// mode.
PartPaymentDialog* PpFrame::makePartPayment(PartPaymentTarget target) {
    if (totalBelowZero())
        return nullptr;
    return parts_.makePartDialog(target, this);
}

// True lets the action go on. Printing and bills settled at once pass without a look at the lines;
// for a save of the latter, the save's own refusals still apply.
bool PpFrame::extraHeaderChecks(Check check) {
    // A bill on account below zero would stay open for ever; a price rise
    // settled at once is a bill like any other.
    if (check == Check::Print || paymentMode() != PayOnAccount)
        return true;
    return !totalBelowZero();
}

// The base shared by the pickers of both sides and both kinds. Callers must still add the goods
// query, the columns and the texts.
PickerConfig PpPickerConfig(const DraftTable& drafts, const PpSide& side) {
    PickerConfig c;
    c.searchBoxes = {SearchBox(u"Edtspbh"_s, u"商品编号："_s, u"spbh"_s),
                     SearchBox(u"Edtspmc"_s, u"商品名称："_s, u"spmc"_s)};
    c.dateColumn = side.dateColumn;
    c.dateCaption = side.dateCaption;
    c.dateNote = u"←可选择时间段"_s;
    c.goodsTable = side.goodsTable;
    // The line dialog writes straight to the draft table, so the picker has no chosen rows to hold
    // back until its OK.
    c.staging = false;
    c.drafts = drafts;
    c.deleteEmpty = u"没有要删除的明细数据！"_s;
    return c;
}

namespace {
// Shared by the grids below: money is aligned right, names and accessories left, codes, dates,
// quantities and units centred.
const auto centre = Qt::AlignCenter;
const auto left = Qt::AlignLeft | Qt::AlignVCenter;
const auto right = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

// The footer puts the total label under the code, the row count under the name, and sums under
// quantity and amount; the rebate per unit has no sum, as adding unit prices means nothing. The
// two-decimal format affects the display, not the stored value, which may be finer.
QList<GridColumn> RebateLineColumns(const QString& quantityTitle) {
    return {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dj"_s, u"返利单价"_s, 70, right, u"###0.00"_s},
        {u"sl"_s, quantityTitle, 60, centre, {}, GridFooter::sum()},
        {u"zje"_s, u"返利总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
    };
}

namespace {
// What the two pickers of a side and kind share.
PickerConfig billPicker(const PpWords& w) {
    // Derives the picker's object name from the bill's by adding "_select", so it follows a rename
    // of the bill window.
    PickerConfig c = PpPickerConfig(w.drafts, *w.side);
    c.objectName = w.objectName + u"_select"_s;
    c.caption = w.pickerCaption;
    c.noGoods = w.pickerNoGoods;
    c.okEmpty = w.pickerOkEmpty;
    c.keepQuestion = w.pickerKeepQuestion;
    c.deleteQuestion = w.pickerDeleteQuestion;
    c.deleteAllQuestion = w.pickerDeleteAllQuestion;
    return c;
}
} // namespace

// The old and new price columns are passed by name because the line tables call them differently.
// Difference, quantity and amount must be `djc`, `sl` and `zje` in every table used here; the line
// dialog reads them under these names too.
QList<GridColumn> PriceProtectionLineColumns(const PriceColumns& p) {
    return {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {p.oldColumn, p.oldTitle, 70, right, u"###0.00"_s},
        {p.newColumn, p.newTitle, 70, right, u"###0.00"_s},
        {u"djc"_s, p.differenceTitle, 70, right, u"###0.00"_s},
        {u"sl"_s, u"价保数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"zje"_s, p.amountTitle, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
    };
}

// Lists the receipt or sales lines one by one, without grouping, because the protected price is
// that of one particular line and may differ between lines of the same goods.
PickerConfig PriceProtectionPickerConfig(const PpWords& w) {
    const PpSide& side = *w.side;
    PickerConfig c = billPicker(w);
    const QString number = side.goodsPrefix + u"id"_s;
    // Stops before the where clause: the party condition comes from PpPicker::fixedCondition and
    // the order is kept apart in goodsOrder. For a supplier the start reads `select
    // id,rkid,rkrq,spbh`, with `jhj` as the price. The column the dialog takes its old price from
    // must be among those selected.
    c.goodsSelect = u"select id,%1,%2,spbh,spmc,peijian,ys,sl,%3,dw,cd from %4"_s.arg(
        number, side.dateColumn, side.goodsPrice, side.goodsTable);
    c.goodsOrder = u"order by id"_s;
    c.goodsColumns = {
        {number, side.goodsNumberTitle, 110, centre, {}, GridFooter::label(u"合计："_s)},
        {side.dateColumn, side.goodsDateTitle, 80, centre, {}, GridFooter::count()},
        {u"spbh"_s, u"商品编号"_s, 80, centre},
        {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"sl"_s, side.goodsQuantityTitle, 60, centre, {}, GridFooter::sum()},
        {side.goodsPrice, side.goodsPriceTitle, 70, right, u"###0.00"_s},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
    c.lineColumns = w.columns;
    c.editEmpty = side.ppEditEmpty;
    return c;
}

// Lists one row per goods code with its quantities and amounts added up, since a rebate is given
// per goods item and not per receipt or sale. Two receipt lines of the same code with quantities 3
// and 5 appear as one row with `rksl` 8.
PickerConfig RebatePickerConfig(const PpWords& w) {
    const PpSide& side = *w.side;
    PickerConfig c = billPicker(w);
    // These names serve as aliases in the query, as grid columns and as what the rebate dialog
    // reads from a picked row, so all three have to agree.
    const QString quantity = side.goodsPrefix + u"sl"_s;
    const QString amount = side.goodsPrefix + u"zje"_s;
    // One row per goods item: its texts are the same on every line of it
    // (a rename rewrites them all), and the party is the one asked for.
    c.goodsSelect = u"select spbh,max(spmc) as spmc,max(peijian) as peijian,max(ys) as ys,max(cd) as cd,"
                    u"max(dw) as dw,(case when count(*)>0 then sum(sl) else 0 end) as %1,"
                    u"(case when count(*)>0 then money_sum(zje) else 0 end) as %2,max(%3) as %3 from %4"_s.arg(
                        quantity, amount, side.goodsPartyColumn, side.goodsTable);
    // The grouping sits in the order text because SQL wants it after the where clause, which is
    // added separately.
    c.goodsOrder = u"group by spbh order by spbh"_s;
    c.goodsColumns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {quantity, side.goodsQuantityTitle, 60, centre, {}, GridFooter::sum()},
        {amount, side.goodsAmountTitle, 80, right, u"###0.00"_s, GridFooter::sum()},
        {side.goodsPartyColumn, side.goodsPartyTitle, 120, left},
    };
    // Built here and not taken from the words as in the price protection picker: this grid also
    // shows the place of origin, and its quantity title is a plain one.
    c.lineColumns = RebateLineColumns(u"数量"_s);
    c.lineColumns << GridColumn{u"cd"_s, u"产地"_s, 66, centre};
    c.editEmpty = u"表格内没有要修改的商品明细！"_s;
    return c;
}

// Makes window and picker from the same words, which keeps their draft table, side and object
// names in step.
PpBillConfigs MakePpBillConfigs(const PpWords& w) {
    return {PpConfig(w), w.rebate ? RebatePickerConfig(w) : PriceProtectionPickerConfig(w)};
}

// Holds no rules about lines: it passes goods and lines to the dialog opener with the context it
// was given, and the dialog does the checking and writing.
PpPicker::PpPicker(const PickerConfig& config, LineDialogOpener showLineDialog, const PpLineContext& context,
                   QWidget* parent)
    : PickerFrame(config, parent), showLineDialog_(showLineDialog), context_(context) {}

// Limits the goods to the party of the bill. The party's name is bound as a value, so quotes in it
// do no harm to the SQL; the column name cannot be bound and comes from the side, giving `ghs=?`
// for a supplier.
SearchCondition PpPicker::fixedCondition() const {
    return {context_.side->goodsPartyColumn + u"=?"_s, {context_.party}};
}

// The `true` marks a goods row, from which a new line is to be made; the other openers pass
// `false` with an existing line.
void PpPicker::pickGoods(const Row& goods) {
    showLineDialog_(context_, goods, true, this);
    lines().refresh();
}

void PpPicker::editLine(const Row& line) {
    showLineDialog_(context_, line, false, this);
    lines().refresh();
}

// Makes the goods labels but does not arrange anything yet: a derived constructor has to create
// its own boxes first and then call layOut, which also adds the buttons.
PpLineDialog::PpLineDialog(const PpLineContext& context, const QString& name, const QString& caption,
                           QWidget* parent)
    : BaseDialog(parent), context_(context) {
    setObjectName(name);
    setWindowTitle(caption);
    MakeFixedDialog(this);
    goods_ = GoodsLabels::make(this);
}

void PpLineDialog::setGoods(const Row& row) {
    goods_.show(row);
}

// Reads the goods back from the labels, so what they show is what the add receives. Shortening or
// decorating a label's text would change the stored line. The order must match the fields of
// PpGoods.
PpGoods PpLineDialog::goods() const {
    return {goods_.spbh->text(), goods_.spmc->text(), goods_.peijian->text(),
            goods_.ys->text(),   goods_.dw->text(),   goods_.cd->text()};
}

// Puts the goods cells first and the dialog's own cells after them, in the order given. The
// widgets were created as children of the dialog; both loops move them into the group box before
// the form is laid out.
void PpLineDialog::layOut(const QString& group, const QString& accessoriesCaption,
                          const QList<LineFormCell>& own) {
    auto* box = new QGroupBox(group, this);
    QList<LineFormCell> cells = goods_.cells(accessoriesCaption);
    for (const LineFormCell& c : own) {
        c.box->setParent(box);
        cells << c;
    }
    // This second set of cells is fetched just to reach the label widgets, so its captions do not
    // matter.
    for (const LineFormCell& c : goods_.cells())
        c.box->setParent(box);
    LayOutLineForm(box, cells, goods_.cd);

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
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // An exception from the add or edit ends in this guard before accept is reached, so the dialog
    // stays open with its input intact.
    connect(Btnok, &QPushButton::clicked, this, [this] { Msg::guard([this] { confirm(); }); });
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

// Turns an empty box or a 0 into 1, the usual quantity. Other text, such as a negative number or
// something unreadable, is left for the check at OK.
void PpLineDialog::oneForNothing(NumberBox* box) {
    const QString t = box->text().trimmed();
    if (t.isEmpty() || t == u"0")
        box->setText(u"1"_s);
}

// Tells whether the user has really left the box. Switching to another window or opening a popup
// such as the context menu also sends a focus-out, but must not rewrite a half-typed quantity or
// bring up a warning; the visibility test leaves out events sent while the dialog is hidden.
bool PpLineDialog::leaves(QObject* watched, const QWidget* box, QEvent* event) const {
    if (watched != box || event->type() != QEvent::FocusOut || !isVisible())
        return false;
    // The cast is valid because the event type has been tested above.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// The message set here is also the one the OK checks show, read back through invalidMessage.
NumberBox* NewQuantityBox(const QString& name, QWidget* parent) {
    auto* box = new NumberBox(NumberBox::Kind::Whole, u"1"_s, parent);
    box->setObjectName(name);
    box->setInvalidMessage(NotWholeMessage());
    box->setSelectAllOnClick(true);
    return box;
}

QString NotWholeMessage() {
    return u"输入的不是整数！请检查。"_s;
}

namespace {

// Changes a copy of the label's own font, so family and size stay, and returns the label so the
// call can wrap its creation.
QLabel* redBold(QLabel* label) {
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(u"color: red;"_s);
    return label;
}

} // namespace

PriceProtectionLineDialog::PriceProtectionLineDialog(const PriceProtectionLineWords& words,
                                                     const PpLineContext& context, QWidget* parent)
    : PpLineDialog(context, words.name, words.caption, parent), words_(words) {
    Lbldqkc = MakeValueLabel(this, u"Lbldqkc"_s);
    oldLabel_ = MakeValueLabel(this, words.oldName);
    differenceLabel_ = MakeValueLabel(this, words.differenceName);
    differenceLabel_->setText(u"0.00"_s);
    newBox_ = NewAmountBox(words.newName, u"0"_s, this);
    // A price is never below zero: a pasted sign is refused at the box.
    newBox_->refuseSign();
    Edtjbsl = NewQuantityBox(u"Edtjbsl"_s, this);
    // Must come after all the boxes exist, as their pointers are copied into the cells here.
    layOut(u"价保商品信息"_s, u"附带配件："_s,
           {{u"库存数量："_s, Lbldqkc},
            {words.oldCaption, oldLabel_},
            {words.newCaption, newBox_},
            {words.differenceCaption, differenceLabel_},
            {u"价保数量："_s, Edtjbsl}});
    setTabOrder(newBox_, Edtjbsl);
    // The filter catches the focus leaving the quantity box, where the default of 1 and the early
    // stock warning are applied.
    Edtjbsl->installEventFilter(this);
    connect(newBox_, &QLineEdit::textChanged, this, &PriceProtectionLineDialog::showDifference);
}

// Keeps the stock as it was when the dialog was filled; the dialog's checks use this figure and do
// not ask again.
void PriceProtectionLineDialog::showStock(const QString& spbh) {
    stock_ = GoodsStock(DM->db(), spbh);
    Lbldqkc->setText(QString::number(stock_));
}

// Prepares a new line. No line id is set, and that is how confirm knows to add. The new price
// starts at the old one, so the difference starts at zero.
void PriceProtectionLineDialog::fillFromPicked(const Row& picked) {
    setGoods(picked);
    // Has to be set before the new price box, whose change signal computes the difference from it.
    oldPrice_ = picked.money(words_.pickedOldColumn);
    showStock(picked.text(u"spbh"));
    oldLabel_->setText(oldPrice_.toString());
    SetMoneyText(newBox_, oldPrice_.toString());
    Edtjbsl->setText(u"1"_s);
}

// Prepares the edit of an existing line; the line id set here makes confirm rewrite that line
// instead of adding one.
void PriceProtectionLineDialog::fillFromLine(const Row& line) {
    setGoods(line);
    setLineId(line.integer(u"id"));
    oldPrice_ = line.money(words_.oldColumn);
    showStock(line.text(u"spbh"));
    oldLabel_->setText(oldPrice_.toString());
    SetMoneyText(newBox_, line.money(words_.newColumn).toString());
    Edtjbsl->setText(QString::number(line.integer(u"sl")));
    // Comes last because filling the price box may already have written a computed difference; the
    // stored one is to be shown.
    differenceLabel_->setText(line.money(u"djc").toString2());
}

// Follows the typing in the new price box: old 100 and new 92.5 show 7.50, new 105 shows -5.00.
// While the text is no amount, the last difference stays on show.
void PriceProtectionLineDialog::showDifference() {
    const auto price = newBox_->money();
    if (!price)
        return;
    // A difference past what the program computes shows none; OK says why.
    try {
        differenceLabel_->setText((oldPrice_ - *price).toString2());
    } catch (const MoneyOverflow&) {
        differenceLabel_->clear();
    }
}

// Warns as soon as the user leaves the box, ahead of the check at OK. With a stock of 4, a
// quantity of 4 passes and 5 warns. The event is still handed to the base class, so the box
// finishes its own focus handling.
bool PriceProtectionLineDialog::eventFilter(QObject* watched, QEvent* event) {
    if (leaves(watched, Edtjbsl, event)) {
        // Runs before the quantity is read, so an emptied box counts as 1 in the stock test.
        oneForNothing(Edtjbsl);
        const auto quantity = Edtjbsl->whole();
        if (words_.stockCaps && quantity && *quantity > stock_) {
            Msg::warning(u"价保数量不能大于库存数量！"_s, u"提示"_s);
            Edtjbsl->setFocus();
        }
    }
    return PpLineDialog::eventFilter(watched, event);
}

// Returns the quantity, or nothing once a message has been shown and the focus put back, so the
// caller can simply stop.
std::optional<qint64> PriceProtectionLineDialog::checkedQuantity() {
    const auto quantity = Edtjbsl->whole();
    if (!quantity) {
        Msg::error(Edtjbsl->invalidMessage(), u"提示"_s);
        Edtjbsl->setFocus();
        return std::nullopt;
    }
    // Leaving the box turns 0 into 1, but OK can run while the focus is still in it, so 0 is
    // tested here again.
    if (*quantity == 0) {
        Msg::info(words_.zeroQuantity, u"提示"_s);
        Edtjbsl->setFocus();
        return std::nullopt;
    }
    if (words_.stockCaps) {
        // The 0 that this rule also refuses has been handled above with the bill's own wording, so
        // what remains for it is a quantity above the stock.
        if (const auto refusal = PriceProtectionQuantityRefusal(*quantity, stock_)) {
            Msg::warning(*refusal, u"提示"_s);
            Edtjbsl->setFocus();
            return std::nullopt;
        }
    }
    return quantity;
}

// Checks the quantity, then the price, and writes nothing unless both hold.
void PriceProtectionLineDialog::confirm() {
    const auto quantity = checkedQuantity();
    if (!quantity)
        return;
    const auto newPrice = CheckedLinePrice(newBox_);
    if (!newPrice)
        return;
    if (lineId()) {
        // The edit takes no old price: the difference is worked out from the one stored with the
        // line.
        words_.edit(DM->db(), *lineId(), *newPrice, *quantity);
    } else {
        // Goods already on the bill are refused by the add, with their message.
        words_.add(DM->db(), context().billNo, context().draftKey, context().party, goods(), oldPrice_,
                   *newPrice, *quantity);
    }
    accept();
}

// Both boxes feed the amount label, so a change to either recomputes it.
RebateLineDialog::RebateLineDialog(const RebateLineWords& words, const PpLineContext& context,
                                   QWidget* parent)
    : PpLineDialog(context, words.name, words.caption, parent), words_(words) {
    // Shown for the user's information; the checks at OK do not compare the rebate quantity with
    // it.
    partyQuantity_ = redBold(MakeValueLabel(this, words.partyQuantityName));
    Lblzje = redBold(MakeValueLabel(this, u"Lblzje"_s));
    Lblzje->setText(u"0.00"_s);
    Edtflsl = NewQuantityBox(u"Edtflsl"_s, this);
    Edtfldj = NewAmountBox(u"Edtfldj"_s, u"0"_s, this);
    Edtfldj->refuseSign();
    layOut(u"返利商品信息"_s, words.accessoriesCaption,
           {{words.partyQuantityCaption, partyQuantity_},
            {u"数    量："_s, Edtflsl},
            {u"返利单价："_s, Edtfldj},
            {u"总 金 额："_s, Lblzje}});
    setTabOrder(Edtflsl, Edtfldj);
    Edtflsl->installEventFilter(this);
    connect(Edtflsl, &QLineEdit::textChanged, this, &RebateLineDialog::showAmount);
    connect(Edtfldj, &QLineEdit::textChanged, this, &RebateLineDialog::showAmount);
}

// The party's quantity is taken from the picked row, where the picker's query has already added it
// up. As no line id is set, confirm adds a line.
void RebateLineDialog::fillFromPicked(const Row& goodsRow) {
    setGoods(goodsRow);
    partyQuantity_->setText(QString::number(goodsRow.integer(words_.pickedQuantityColumn)));
    Edtflsl->setText(u"1"_s);
    Edtfldj->setText(u"0"_s);
    Lblzje->setText(u"0.00"_s);
}

void RebateLineDialog::fillFromLine(const Row& line) {
    setGoods(line);
    setLineId(line.integer(u"id"));
    // Queried again here, because this row is a bill line and not the summed goods row that a pick
    // starts from.
    partyQuantity_->setText(
        QString::number(words_.partyQuantity(DM->db(), context().party, line.text(u"spbh"))));
    Edtflsl->setText(QString::number(line.integer(u"sl")));
    // Shown with two decimals; an OK without a change keeps the exact value.
    SetMoney(Edtfldj, line.money(u"dj"));
    // Set after both boxes, whose change signals may have put a computed amount here; the stored
    // amount is to be shown.
    Lblzje->setText(PriceBoxText(line.money(u"zje")));
}

// Shows the amount by the same rule that stores it, with half cents going to the even cent: 3 ×
// 1.235 = 3.705 shows 3.70, while 3 × 1.245 = 3.735 shows 3.74. If either box holds no valid
// number, the last amount stays.
void RebateLineDialog::showAmount() {
    const auto quantity = Edtflsl->whole();
    const auto perUnit = Edtfldj->money();
    if (!quantity || !perUnit)
        return;
    // Typed figures whose product the program cannot compute show no
    // amount; OK refuses them naming the boxes.
    try {
        Lblzje->setText(PriceBoxText(RebateLineAmount(*quantity, *perUnit)));
    } catch (const MoneyOverflow&) {
        Lblzje->clear();
    }
}

// Fills in the default quantity when the box is left; rebates have no stock limit, so there is no
// warning to give.
bool RebateLineDialog::eventFilter(QObject* watched, QEvent* event) {
    if (leaves(watched, Edtflsl, event))
        oneForNothing(Edtflsl);
    return PpLineDialog::eventFilter(watched, event);
}

// Same course as in the price protection dialog: quantity first, then the rebate per unit, each
// stopping the OK with the focus or message on its box.
void RebateLineDialog::confirm() {
    const auto quantity = Edtflsl->whole();
    if (!quantity) {
        Msg::error(Edtflsl->invalidMessage(), u"提示"_s);
        Edtflsl->setFocus();
        return;
    }
    if (*quantity == 0) {
        Msg::info(u"返利手机数量不能为0！"_s, u"提示"_s);
        Edtflsl->setFocus();
        return;
    }
    const auto perUnit = CheckedLinePrice(Edtfldj);
    if (!perUnit)
        return;
    // The quantity goes before the rebate per unit in these calls, the reverse of the price
    // protection ones, where the price comes first.
    if (lineId()) {
        words_.edit(DM->db(), *lineId(), *quantity, *perUnit);
    } else {
        // Goods already on the bill are refused by the add, with their message.
        words_.add(DM->db(), context().billNo, context().draftKey, context().party, goods(), *quantity,
                   *perUnit);
    }
    accept();
}
