#pragma once
// The settle dialogs: the shop pays a supplier against a receipt, a supplier
// refunds a return, price-protection or rebate bill, a customer pays a
// sales-out bill, the shop pays a customer back. One dialog serves the four;
// they differ in their words, the names of their labels and the money-record
// series. The opener (a bill list or an account book) fills it from its
// current row; OK settles through SettleBill and tells the opener, which
// shows the new amounts.
#include "kit/db/currency.h"
#include "kit/ui/basedialog.h"
#include "purchase/logic/billno.h"
#include "purchase/settleopen.h"

#include <QDate>

#include <optional>

class NumberBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct SettleMember {
    SettleKind kind;
    const char16_t* className; // also the dialog's objectName
    const char16_t* caption;
    const char16_t* group;
    BillSeries series; // the money records
    // objectName and caption of: the record number, the bill number, date,
    // party and fourth field, due, done, open, the amount box, the remainder.
    struct Field {
        const char16_t* name;
        const char16_t* caption;
    };
    Field number, bill, date, party, fourth, due, done, open, amount, remaining;
    bool remarkSelectsOnClick;
    const char16_t* missing;
    const char16_t* above;
    // The confirmation: %1 the amount, %2 the remainder.
    const char16_t* confirm;
    const char16_t* success;
};

const SettleMember& SettleMemberOf(SettleKind kind);
// A member by its class name (the combined lists' own captions over a kind).
const SettleMember& SettleMemberNamed(QStringView className);

class SettleDialog : public BaseDialog {
    Q_OBJECT
public:
    SettleDialog(const SettleMember& member, QWidget* parent = nullptr);

    const SettleMember& member() const { return member_; }
    // The bill as its opener shows it; the box proposes the open amount.
    void setRequest(const SettleRequest& request);
    // The date the record carries (today unless a test says otherwise).
    void setToday(const QDate& today) { today_ = today; }
    // Makes the record number and the handler list (once; showing the
    // dialog does it too). False, after the message, when the day has no
    // record number left: the dialog must not open.
    bool prepare();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The amount typed when it may be settled; otherwise the message is
    // shown, the box takes the focus and nothing is returned.
    std::optional<Currency> checkedAmount();
    // What is left open after settling `amount`: the open amount as shown
    // settles it all.
    Currency remainderAfter(Currency amount) const;
    void confirm();

    const SettleMember& member_;
    SettleRequest request_;
    QDate today_;
    std::optional<bool> prepared_;
    QLabel* number_;
    QComboBox* Cmbjsr;
    QLabel *bill_, *date_, *party_, *fourth_, *due_, *done_, *open_, *remaining_;
    NumberBox* amount_;
    QLineEdit* Edtbz;
    QPushButton* Btnok;
    QPushButton* Btnclose;
};

class Tfrmghsyfk_fk : public SettleDialog {
    Q_OBJECT
public:
    explicit Tfrmghsyfk_fk(QWidget* parent = nullptr)
        : SettleDialog(SettleMemberOf(SettleKind::SupplierPayment), parent) {}
};

class Tfrmghsysk_sk : public SettleDialog {
    Q_OBJECT
public:
    explicit Tfrmghsysk_sk(QWidget* parent = nullptr)
        : SettleDialog(SettleMemberOf(SettleKind::SupplierRefund), parent) {}
};

class Tfrmkhysk_sk : public SettleDialog {
    Q_OBJECT
public:
    explicit Tfrmkhysk_sk(QWidget* parent = nullptr)
        : SettleDialog(SettleMemberOf(SettleKind::CustomerCollection), parent) {}
};

class Tfrmkhytk_tk : public SettleDialog {
    Q_OBJECT
public:
    explicit Tfrmkhytk_tk(QWidget* parent = nullptr)
        : SettleDialog(SettleMemberOf(SettleKind::CustomerPayment), parent) {}
};

class Tfrmghsytk_tk : public SettleDialog {
    Q_OBJECT
public:
    explicit Tfrmghsytk_tk(QWidget* parent = nullptr)
        : SettleDialog(SettleMemberNamed(u"Tfrmghsytk_tk"), parent) {}
};

class Tfrmkhyfk_fk : public SettleDialog {
    Q_OBJECT
public:
    explicit Tfrmkhyfk_fk(QWidget* parent = nullptr)
        : SettleDialog(SettleMemberNamed(u"Tfrmkhyfk_fk"), parent) {}
};

// The member's dialog for the kind; the caller owns it.
SettleDialog* NewSettleDialog(SettleKind kind, QWidget* parent = nullptr);
// Fills the member's dialog from the request, shows it modally and frees it.
void ShowSettleDialog(const SettleRequest& request, QWidget* parent);
