#pragma once
// What the price-protection and rebate bills share, supplier and customer:
// the bill frame with a party, a handler and a money mode, lines picked from
// what the party bought or delivered, a save through the logic, and the
// line dialog base that adds or edits one draft line. A side (PpSide) says
// which party and which money; each bill gives its words, its picker, its
// line dialog and its save.
#include "kit/db/currency.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"
#include "purchase/billframe.h"
#include "purchase/billprint.h"
#include "purchase/lineform.h"
#include "purchase/pickerframe.h"
#include "rebate/logic/customer_pp.h"
#include "rebate/logic/supplier_pp.h"

#include <QList>
#include <QString>

#include <optional>

class NumberBox;
class QLabel;
class Row;

// The party a bill stands with and the way its money runs.
struct PpSide {
    BillNameBox (*partyBox)(const NameBoxWords& words);
    NameBoxWords party;            // the header's party box
    QString modeName, modeCaption; // "Cmbtkfs", "退款方式："
    QString partButtonCaption;     // "部分退款"
    QString moneyNoName, partName; // hidden labels of the record number and the part settled now
    BillSeries moneySeries;
    QString partAbove;     // the part settled now is above the total
    QString negativeTotal; // a total below zero can never be settled
    // Refuses the first draft line with a price or rebate below zero, which
    // the total is not weighed with.
    void (*refuseLinesBelowZero)(Db& db, const DraftTable& drafts, const QString& draftKey);
    QString saved;
    // The picker's candidates: the goods table and its party and date
    // columns; the prefix of the candidates' number and summed columns
    // ("rk") and their titles ("入库单号", ...); the price the party paid or
    // was paid ("jhj", "进货单价").
    QString goodsTable, goodsPartyColumn, dateColumn, dateCaption;
    QString goodsPrefix, goodsNumberTitle, goodsDateTitle, goodsQuantityTitle, goodsAmountTitle;
    QString goodsPartyTitle, goodsPrice, goodsPriceTitle;
    QString ppEditEmpty; // the price-protection picker has no line to edit
    bool (*hasGoods)(Db& db, const QString& party);
};
extern const PpSide SupplierSide;
extern const PpSide CustomerSide;

// What a picker and a line dialog need of the bill being entered.
struct PpLineContext {
    QString billNo;
    QString draftKey;
    QString party;
    const PpSide* side = nullptr;
};

// A saved bill printed from the combined list, and the bill being entered.
extern const BillPrint PriceProtectionBillPrint;
extern const BillPrint RebateBillPrint;
extern const BillPrint CustomerPriceProtectionBillPrint;
extern const BillPrint CustomerRebateBillPrint;

// The part settled at once, of the four bills.
inline constexpr PartPaymentMember GhsjbBufentuikuanMember{
    u"供货商价保--部分退款",
    u"价保单号：",
    u"应退金额：",
    u"Lblyingtui",
    u"本次实退：",
    u"未退金额：",
    u"Lblweitui",
    u"本次实退金额不得大于应退金额！",
    u"应退金额【%1】元，本次实退〖%2〗元，还有〖%3〗元未退，是否确认？"};
inline constexpr PartPaymentMember GhsflBufenshoukuanMember{
    u"供货商返利--部分退款",
    u"返利单号：",
    u"应退金额：",
    u"Lblyingtui",
    u"本次实退：",
    u"未退金额：",
    u"Lblweitui",
    u"本次实退金额不得大于应退金额！",
    u"应退金额【%1】元，本次实退〖%2〗元，还有〖%3〗元未退，是否确认？"};
inline constexpr PartPaymentMember KhjbBufenzhifuMember{
    u"客户价保--部分支付",
    u"价保单号：",
    u"应付金额：",
    u"Lblyingfu",
    u"本次实付：",
    u"未付金额：",
    u"Lblweifu",
    u"本次实付金额不得大于应付金额！",
    u"应付金额【%1】元，本次实付〖%2〗元，还有〖%3〗元未付，是否确认？"};
inline constexpr PartPaymentMember KhflBufenzhifuMember{
    u"客户返利--部分支付",
    u"返利单号：",
    u"应付金额：",
    u"Lblyingfu",
    u"本次实付：",
    u"未付金额：",
    u"Lblweifu",
    u"本次实付金额不得大于应付金额！",
    u"应付金额【%1】元，本次实付〖%2〗元，还有〖%3〗元未付，是否确认？"};

// One of the four bills; the rest of its BillConfig, its words included,
// follows from its side and its kind.
struct PpWords {
    const PpSide* side = nullptr;
    bool rebate = false;
    QString objectName; // "frmghsjb"; the picker's is "<objectName>_select"
    BillSeries series;
    DraftTable drafts;
    QList<GridColumn> columns;
    QString partHint;
    QString modeCaption; // none: the side's
    QString partyHint;   // none: the side's
    const BillPrint* print = nullptr;
    // The bill's own texts, each whole.
    QString caption;       // "供货商价保"
    QString heading;       // "供货商价保单"
    QString numberCaption; // "价保单号："
    QString gridHint, noLines, closeQuestion, deleteAllEmpty, deleteAllQuestion, partEmpty, printEmpty;
    QString confirm;         // %1: the bill number
    QString printPartyEmpty; // the party box is empty when the bill is printed
    // Its picker's texts.
    QString pickerCaption, pickerNoGoods, pickerOkEmpty, pickerKeepQuestion;
    QString pickerDeleteQuestion, pickerDeleteAllQuestion;
};
BillConfig PpConfig(const PpWords& words);

// A bill's configs, made once from its words: the window's and its picker's.
struct PpBillConfigs {
    BillConfig bill;
    PickerConfig picker;
};
PpBillConfigs MakePpBillConfigs(const PpWords& words);

// The line columns of a price-protection bill and its picker: old and new
// price, titled as given ("原单价", "现单价", "单价差").
struct PriceColumns {
    QString oldColumn, newColumn;
    QString oldTitle, newTitle, differenceTitle, amountTitle;
};
QList<GridColumn> PriceProtectionLineColumns(const PriceColumns& price);
// The price-protection picker: one row per line the party bought or delivered.
PickerConfig PriceProtectionPickerConfig(const PpWords& words);

// Shows the bill's line dialog D modally: on a row picked in the picker
// (a new line) or on a draft line.
using LineDialogOpener = void (*)(const PpLineContext& context, const Row& row, bool picked, QWidget* parent);
template <class D>
void ShowLineDialog(const PpLineContext& context, const Row& row, bool picked, QWidget* parent) {
    D dialog(context, parent);
    if (picked)
        dialog.fillFromPicked(row);
    else
        dialog.fillFromLine(row);
    OpenModal(dialog);
}

// What a bill brings to the frame besides its config.
struct PpParts {
    const PpSide* side;
    QString noGoods; // %1: the party as typed, who never bought or delivered
    void (*showPicker)(const PpLineContext& context, QWidget* parent);
    LineDialogOpener showLineDialog;
    PpBillSaved (*save)(Db& db, const PpBillHeader& header);
    PartPaymentDialog* (*makePartDialog)(PartPaymentTarget target, QWidget* parent);
};

template <class D> void ShowPicker(const PpLineContext& context, QWidget* parent) {
    D picker(context, parent);
    OpenModal(picker);
}
template <class D> PartPaymentDialog* NewPartDialog(PartPaymentTarget target, QWidget* parent) {
    return new D(target, parent);
}

class PpFrame : public BillFrame {
    Q_OBJECT
public:
    PpFrame(const BillConfig& config, const PpParts& parts, QWidget* parent = nullptr);

    PpLineContext context() const;

protected:
    void pickLines() override;
    void editCurrentLine() override;
    void saveBill(const QList<qint64>& lineIds) override;
    PartPaymentDialog* makePartPayment(PartPaymentTarget target) override;
    bool extraHeaderChecks(Check check) override;

private:
    // A total below zero can never be settled: refused (with the message)
    // on account, and for a part settled now; a line below zero that makes
    // it so is refused naming the line.
    bool totalBelowZero();

    const PpParts& parts_;
};

// What the pickers share: the search boxes, the date range, the party's
// bought or delivered goods above and the bill's draft lines below, both
// through the bill's line dialog.
PickerConfig PpPickerConfig(const DraftTable& drafts, const PpSide& side);

// The line columns of a rebate bill and of its picker's lower grid.
QList<GridColumn> RebateLineColumns(const QString& quantityTitle);
// A rebate picker: one row per goods code, what the party bought or
// delivered of it in the range, summed as `<goodsPrefix>sl` and `zje`.
PickerConfig RebatePickerConfig(const PpWords& words);

class PpPicker : public PickerFrame {
    Q_OBJECT
public:
    PpPicker(const PickerConfig& config, LineDialogOpener showLineDialog, const PpLineContext& context,
             QWidget* parent = nullptr);

protected:
    void pickGoods(const Row& goods) override;
    void editLine(const Row& line) override;
    QString draftKey() const override { return context_.draftKey; }
    SearchCondition fixedCondition() const override;

private:
    LineDialogOpener showLineDialog_;
    PpLineContext context_;
};

// The line dialog of the bills: the goods of one line, shown in the group
// box, and the bill's own boxes below them. It adds a line from a picked
// row or edits a draft line, writing it through the logic, and closes; the
// opener reads its lines again.
class PpLineDialog : public BaseDialog {
    Q_OBJECT
public:
    const PpLineContext& context() const { return context_; }
    // The draft line edited; none when the dialog adds one.
    std::optional<qint64> lineId() const { return lineId_; }

protected:
    PpLineDialog(const PpLineContext& context, const QString& name, const QString& caption, QWidget* parent);
    // The goods labels from a picked row or a line.
    void setGoods(const Row& row);
    PpGoods goods() const;
    void setLineId(qint64 id) { lineId_ = id; }
    // The group box `group` of the goods (accessories captioned as given)
    // and then the bill's own cells; OK runs `confirm`.
    void layOut(const QString& group, const QString& accessoriesCaption, const QList<LineFormCell>& own);
    // Leaving a quantity box with nothing or "0" in it puts "1".
    static void oneForNothing(NumberBox* box);
    // The operator moves the focus out of `box` (not a switch of window or
    // a popup) while the dialog is shown.
    bool leaves(QObject* watched, const QWidget* box, QEvent* event) const;
    virtual void confirm() = 0;

private:
    PpLineContext context_;
    std::optional<qint64> lineId_;
    GoodsLabels goods_;
};

// The price-protection line dialog, supplier and customer: the new price
// and the quantity protected of one line, beside the goods' stock.
struct PriceProtectionLineWords {
    QString name, caption;
    QString oldName, oldCaption, newName, newCaption, differenceName, differenceCaption;
    QString pickedOldColumn; // the picked row's price: the old price of a new line
    QString oldColumn, newColumn;
    // The supplier can only protect what is still in stock.
    bool stockCaps = false;
    QString zeroQuantity; // the refusal of a quantity that reads as 0
    qint64 (*add)(Db& db, const QString& billNo, const QString& draftKey, const QString& party,
                  const PpGoods& goods, Currency oldPrice, Currency newPrice, qint64 quantity);
    void (*edit)(Db& db, qint64 lineId, Currency newPrice, qint64 quantity);
    const DraftTable* drafts;
};

class PriceProtectionLineDialog : public PpLineDialog {
    Q_OBJECT
public:
    // A new line from a picked line: its price is the old and, at first,
    // the new price; quantity 1.
    void fillFromPicked(const Row& picked);
    // A draft line of the bill.
    void fillFromLine(const Row& line);

protected:
    PriceProtectionLineDialog(const PriceProtectionLineWords& words, const PpLineContext& context,
                              QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void confirm() override;

private:
    void showDifference();
    void showStock(const QString& spbh);
    // The quantity when it may be saved; otherwise the message has been
    // shown and the box has the focus.
    std::optional<qint64> checkedQuantity();

    const PriceProtectionLineWords& words_;
    Currency oldPrice_;
    qint64 stock_ = 0;
    QLabel* Lbldqkc;
    QLabel* oldLabel_;
    QLabel* differenceLabel_;
    NumberBox* newBox_;
    NumberBox* Edtjbsl;
};

// The rebate line dialog, supplier and customer: rebate quantity and
// rebate per unit of one line, beside what the party bought or delivered
// of the goods.
struct RebateLineWords {
    QString name, caption, accessoriesCaption;
    QString partyQuantityName, partyQuantityCaption; // "Lblrksl", "入库数量："
    QString pickedQuantityColumn;                    // the picker's summed quantity
    qint64 (*partyQuantity)(Db& db, const QString& party, const QString& spbh);
    qint64 (*add)(Db& db, const QString& billNo, const QString& draftKey, const QString& party,
                  const PpGoods& goods, qint64 quantity, Currency perUnit);
    void (*edit)(Db& db, qint64 lineId, qint64 quantity, Currency perUnit);
    const DraftTable* drafts;
};

class RebateLineDialog : public PpLineDialog {
    Q_OBJECT
public:
    // A new line from a goods row of the picker: quantity 1, nothing per unit.
    void fillFromPicked(const Row& goods);
    // A draft line of the bill; the party's quantity is over all dates.
    void fillFromLine(const Row& line);

protected:
    RebateLineDialog(const RebateLineWords& words, const PpLineContext& context, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void confirm() override;

private:
    void showAmount();

    const RebateLineWords& words_;
    QLabel* partyQuantity_;
    QLabel* Lblzje;
    NumberBox* Edtflsl;
    NumberBox* Edtfldj;
};

// The quantity box of a line dialog: digits only, "1" when left empty.
NumberBox* NewQuantityBox(const QString& name, QWidget* parent);
// "输入的不是整数！请检查。"
QString NotWholeMessage();
