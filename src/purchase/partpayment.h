#pragma once
// The part-payment dialog of the bill windows: the operator enters the part
// of the bill's amount settled now (paid to a supplier, refunded by one,
// collected from a customer, paid back to one). OK writes the part into the
// bill window and sets its payment mode: on account when the part differs
// from the amount due, cash when it equals it. The four members are one
// dialog; they differ only in their words and in the names of two labels.
#include "kit/db/currency.h"
#include "kit/ui/basedialog.h"

#include <optional>

class NumberBox;
class QComboBox;
class QLabel;
class QPushButton;

// The amount box of the part-payment and settle dialogs: a money box that
// takes digits and the point only, selects its text on a click and, left
// with a text that is no amount, says "输入的不是货币型数据！请检查。".
NumberBox* NewAmountBox(const QString& name, const QString& defaultText, QWidget* parent);
// That message, for the dialogs' own checks at OK.
QString NotMoneyMessage();
// The bill's lines changed after its part settled now was confirmed: the
// part goes through the dialog again before the bill is saved or printed.
QString PartTotalChanged();

struct PartPaymentMember {
    const char16_t* caption;
    const char16_t* numberCaption; // before the bill number
    const char16_t* dueCaption;
    const char16_t* dueName; // objectName of the due label
    const char16_t* nowCaption;
    const char16_t* openCaption;
    const char16_t* openName;
    const char16_t* aboveDue; // the amount typed is above the amount due
    // The confirmation: %1 the amount due, %2 the amount typed, %3 what stays open.
    const char16_t* confirm;
};

inline constexpr PartPaymentMember ZhifubufenMember{
    u"采购入库--向供货商支付部分款",
    u"入库单号：",
    u"应付金额：",
    u"Lblyingfu",
    u"本次实付：",
    u"未付金额：",
    u"Lblweifu",
    u"本次实付金额不得大于应付金额！",
    u"应付金额【%1】元，本次实付〖%2〗元，还有〖%3〗元未付，是否确认？"};
inline constexpr PartPaymentMember TuikuanbufenMember{
    u"采购退货--供货商部分退款",
    u"退货单号：",
    u"应退金额：",
    u"Lblyingtui",
    u"本次实退：",
    u"未退金额：",
    u"Lblweitui",
    u"本次实退金额不得大于应退金额！",
    u"应退金额【%1】元，本次实退〖%2〗元，还有〖%3〗元未退，是否确认？"};
inline constexpr PartPaymentMember ShoukuanbufenMember{
    u"销售出库--收取客户部分销售款",
    u"销售单号：",
    u"应收金额：",
    u"Lblyingshou",
    u"本次实收：",
    u"未收金额：",
    u"Lblweishou",
    u"本次实收金额不得大于应收金额！",
    u"应收金额【%1】元，本次实收〖%2〗元，还有〖%3〗元未收，是否确认？"};
inline constexpr PartPaymentMember XsthbufentuikuanMember{
    u"销售退货--支付部分退货款",
    u"退售单号：",
    u"应付金额：",
    u"Lblyingfu",
    u"本次实付：",
    u"未付金额：",
    u"Lblweifu",
    u"本次实付金额不得大于应付金额！",
    u"应付金额【%1】元，本次实付〖%2〗元，还有〖%3〗元未付，是否确认？"};

// Where OK writes: the bill window's hidden part label and its payment-mode
// combo (first item cash, second on account), which it also disables.
struct PartPaymentTarget {
    QLabel* part = nullptr;
    QComboBox* mode = nullptr;
};

class PartPaymentDialog : public BaseDialog {
    Q_OBJECT
public:
    PartPaymentDialog(const PartPaymentMember& member, PartPaymentTarget target, QWidget* parent = nullptr);

    // Filled by the bill window before it shows the dialog: the open amount
    // is due - part when a part above 0 was entered before, else the due.
    void setBill(const QString& billNo, Currency due, const QString& partText);
    const PartPaymentMember& member() const { return member_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void amountChanged();
    // The amount typed, or nothing after the box's message.
    std::optional<Currency> checkAmount();
    void confirm();

    const PartPaymentMember& member_;
    PartPaymentTarget target_;
    Currency due_;
    QLabel* Lblid;
    QLabel* due;
    NumberBox* Edtbenci;
    QLabel* open;
    QPushButton* Btnok;
    QPushButton* Btnclose;
};

class Tfrmzhifubufen : public PartPaymentDialog {
    Q_OBJECT
public:
    explicit Tfrmzhifubufen(PartPaymentTarget target, QWidget* parent = nullptr)
        : PartPaymentDialog(ZhifubufenMember, target, parent) {}
};

class Tfrmtuikuanbufen : public PartPaymentDialog {
    Q_OBJECT
public:
    explicit Tfrmtuikuanbufen(PartPaymentTarget target, QWidget* parent = nullptr)
        : PartPaymentDialog(TuikuanbufenMember, target, parent) {}
};

class Tfrmshoukuanbufen : public PartPaymentDialog {
    Q_OBJECT
public:
    explicit Tfrmshoukuanbufen(PartPaymentTarget target, QWidget* parent = nullptr)
        : PartPaymentDialog(ShoukuanbufenMember, target, parent) {}
};

class Tfrmxsthbufentuikuan : public PartPaymentDialog {
    Q_OBJECT
public:
    explicit Tfrmxsthbufentuikuan(PartPaymentTarget target, QWidget* parent = nullptr)
        : PartPaymentDialog(XsthbufentuikuanMember, target, parent) {}
};
