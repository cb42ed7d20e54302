#pragma once
// What the supplier price-protection and rebate bills share: the bill frame
// with a supplier, a handler and a refund mode, lines picked from what the
// supplier delivered, a save through the logic of supplier_pp, and the line
// dialog base that adds or edits one draft line. Each bill gives its words,
// its picker, its line dialog and its save.
#include "kit/db/currency.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"
#include "purchase/billframe.h"
#include "purchase/billprint.h"
#include "purchase/lineform.h"
#include "purchase/pickerframe.h"
#include "rebate/logic/supplier_pp.h"

#include <QList>
#include <QString>

#include <optional>

class NumberBox;
class QLabel;
class Row;

// What a picker and a line dialog need of the bill being entered.
struct PpLineContext {
    QString billNo;
    QString draftKey;
    QString supplier;
};

// A saved bill printed from the combined list, and the bill being entered.
extern const BillPrint PriceProtectionBillPrint;
extern const BillPrint RebateBillPrint;

// The part refunded at once, of the two bills.
inline constexpr PartPaymentMember GhsjbBufentuikuanMember{
    u"供货商价保--部分退款",
    u"价保单号：",
    u"应退金额：",
    u"Lblyingtui",
    u"本次实退：",
    u"未退金额：",
    u"Lblweitui",
    u"本次实退金额不得大于应退金额！",
    {u"应退金额【", u"】元，本次实退〖", u"〗元，还有〖", u"〗元未退，是否确认？"}};
inline constexpr PartPaymentMember GhsflBufenshoukuanMember{
    u"供货商返利--部分退款",
    u"返利单号：",
    u"应退金额：",
    u"Lblyingtui",
    u"本次实退：",
    u"未退金额：",
    u"Lblweitui",
    u"本次实退金额不得大于应退金额！",
    {u"应退金额【", u"】元，本次实退〖", u"〗元，还有〖", u"〗元未退，是否确认？"}};

// The words of one of the two bills; the rest of its BillConfig is shared.
struct SupplierPpWords {
    QString objectName, caption, heading;
    QString numberName, numberCaption;
    BillSeries series;
    DraftTable drafts;
    QList<GridColumn> columns;
    QString gridHint, partHint;
    QString noLines, confirm, closeQuestion, deleteAllEmpty, deleteAllQuestion, partEmpty, printEmpty;
    const BillPrint* print = nullptr;
};
BillConfig SupplierPpConfig(const SupplierPpWords& words);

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
struct SupplierPpParts {
    QString noReceipts; // %1: the supplier as typed, who never delivered
    void (*showPicker)(const PpLineContext& context, QWidget* parent);
    LineDialogOpener showLineDialog;
    SupplierPpSaved (*save)(Db& db, const SupplierPpHeader& header);
    PartPaymentDialog* (*makePartDialog)(PartPaymentTarget target, QWidget* parent);
};

template <class D> void ShowPicker(const PpLineContext& context, QWidget* parent) {
    D picker(context, parent);
    OpenModal(picker);
}
template <class D> PartPaymentDialog* NewPartDialog(PartPaymentTarget target, QWidget* parent) {
    return new D(target, parent);
}

class SupplierPpFrame : public BillFrame {
    Q_OBJECT
public:
    SupplierPpFrame(const BillConfig& config, const SupplierPpParts& parts, QWidget* parent = nullptr);

    PpLineContext context() const;

protected:
    void pickLines() override;
    void editCurrentLine() override;
    void saveBill(const QList<qint64>& lineIds) override;
    PartPaymentDialog* makePartPayment(PartPaymentTarget target) override;
    bool extraHeaderChecks(Check check) override;

private:
    // A total below zero can never be refunded: refused (with the message)
    // on account, and for a part refunded now.
    bool totalBelowZero();

    const SupplierPpParts& parts_;
};

// The picker of the two bills: what the bill's supplier delivered, over a
// date range, and the bill's draft lines below, both through the bill's
// line dialog.
// What the two pickers share: the search boxes, the date range, the
// supplier's receipt lines above and the bill's draft lines below.
PickerConfig SupplierPpPickerConfig(const DraftTable& drafts);

class SupplierPpPicker : public PickerFrame {
    Q_OBJECT
public:
    SupplierPpPicker(const PickerConfig& config, LineDialogOpener showLineDialog,
                     const PpLineContext& context, QWidget* parent = nullptr);

protected:
    void pickGoods(const Row& goods) override;
    void editLine(const Row& line) override;
    QString draftKey() const override { return context_.draftKey; }
    SearchCondition fixedCondition() const override;

private:
    LineDialogOpener showLineDialog_;
    PpLineContext context_;
};

// The line dialog of the two bills: the goods of one line, shown in the
// group box, and the bill's own boxes below them. It adds a line from a
// picked row or edits a draft line, writing it through the logic, and
// closes; the opener reads its lines again.
class SupplierLineDialog : public BaseDialog {
    Q_OBJECT
public:
    const PpLineContext& context() const { return context_; }
    // The draft line edited; none when the dialog adds one.
    std::optional<qint64> lineId() const { return lineId_; }

protected:
    SupplierLineDialog(const PpLineContext& context, const QString& name, const QString& caption,
                       QWidget* parent);
    // The goods labels from a picked row or a line.
    void setGoods(const Row& row);
    PpGoods goods() const;
    void setLineId(qint64 id) { lineId_ = id; }
    // The group box `group` of the goods (accessories captioned as given)
    // and then the bill's own cells; OK runs `confirm`.
    void layOut(const QString& group, const QString& accessoriesCaption, const QList<LineFormCell>& own);
    // The goods are on the bill already: the warning naming `what` ("价保")
    // has been shown; true then.
    bool pickedBefore(const QString& what);
    // Leaving a quantity box with nothing or "0" in it puts "1".
    static void oneForNothing(NumberBox* box);
    // The operator moves the focus out of `box` (not a switch of window or
    // a popup) while the dialog is shown.
    bool leaves(QObject* watched, const QWidget* box, QEvent* event) const;
    virtual void confirm() = 0;

private:
    PpLineContext context_;
    std::optional<qint64> lineId_;
    QLabel *Lblspbh, *Lblspmc, *Lblpeijian, *Lblys, *Lbldw, *Lblcd;
};

// The quantity box of a line dialog: digits only, "1" when left empty.
NumberBox* NewQuantityBox(const QString& name, QWidget* parent);
// "输入的不是整数！请检查。"
QString NotWholeMessage();
