/*
 * Lets the user settle all or part of a bill's open amount, for whichever kind of bill the chosen
 * SettleMember describes. ShowSettleDialog makes the dialog, fills it from the request, has
 * prepare() fetch a record number and the handlers, and only then opens it. Leaving the amount box
 * updates the remainder; OK checks the input, asks for confirmation, saves through SettleBill and
 * calls the opener's callback before closing. The exact amounts stay in request_, while the labels
 * are for display, so calculations start from request_.
 */
#include "accounts/settledialog.h"

#include "app/logic/dm.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/moneybox.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/namelists.h"
#include "purchase/lineform.h"
#include "purchase/partpayment.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString str(const char16_t* s) {
    return QString::fromUtf16(s);
}

// The order matters: SettleMemberOf takes the first entry of a kind, so the four standard dialogs
// must stand before the two at the end that repeat a kind. Those two are reached by class name.
const SettleMember Members[] = {
    {SettleKind::SupplierPayment,
     u"Tfrmghsyfk_fk",
     u"给供货商应付款",
     u"入库商品信息",
     SupplierPaymentNo,
     {u"lblfkdh", u"付款单号："},
     {u"Lblrkdh", u"入库单号："},
     {u"Lblrkrq", u"入库日期："},
     {u"Lblghs", u"供 货 商："},
     {u"Lblshck", u"收货仓库："},
     {u"Lblyfje", u"应付金额："},
     {u"Lblyf", u"已付金额："},
     {u"Lblwfje", u"未付金额："},
     {u"Edtbcfk", u"本次付款："},
     {u"Lblsywf", u"剩余未付："},
     false,
     u"请填写本次付款金额！",
     u"本次付款金额不能超过未付金额！",
     u"本次付款【%1】元，剩余【%2】元未付，是否确认？",
     u"本次付款操作成功！"},
    {SettleKind::SupplierRefund,
     u"Tfrmghsysk_sk",
     u"供货商给我公司退款",
     u"商品信息",
     SupplierRefundNo,
     {u"lbltkdh", u"退款单号："},
     {u"Lbldjid", u"单据编号："},
     {u"Lblkdrq", u"开单日期："},
     {u"Lblghs", u"供 货 商："},
     {u"Lbldjlx", u"单据类型："},
     {u"Lblytje", u"应退金额："},
     {u"Lblyt", u"已退金额："},
     {u"Lblwtje", u"未退金额："},
     {u"Edtbctk", u"本次退款："},
     {u"Lblsywt", u"剩余未退："},
     true,
     u"请填写本次退款金额！",
     u"本次退款金额不能超过未退金额！",
     u"本次退款【%1】元，剩余【%2】元未退，是否确认？",
     u"本次退款操作成功！"},
    {SettleKind::CustomerCollection,
     u"Tfrmkhysk_sk",
     u"客户应收款",
     u"销售商品信息",
     CustomerCollectionNo,
     {u"lblskdh", u"收款单号："},
     {u"Lblxsdh", u"销售单号："},
     {u"Lblxsrq", u"销售日期："},
     {u"Lblkh", u"客    户："},
     {u"Lblchck", u"出货仓库："},
     {u"Lblysje", u"应收金额："},
     {u"Lblys", u"已收金额："},
     {u"Lblwsje", u"未收金额："},
     {u"Edtbcsk", u"本次收款："},
     {u"Lblsyws", u"剩余未收："},
     false,
     u"请填写本次收款金额！",
     u"本次收款金额不能超过未收金额！",
     u"本次收款【%1】元，剩余【%2】元未收，是否确认？",
     u"本次收款操作成功！"},
    {SettleKind::CustomerPayment,
     u"Tfrmkhytk_tk",
     u"我公司给客户付款",
     u"商品信息",
     CustomerPaymentNo,
     {u"lblfkdh", u"付款单号："},
     {u"Lbldjid", u"单据编号："},
     {u"Lblkdrq", u"开单日期："},
     {u"Lblkh", u"客    户："},
     {u"Lbldjlx", u"单据类型："},
     {u"Lblyfje", u"应付金额："},
     {u"Lblyf", u"已付金额："},
     {u"Lblwfje", u"未付金额："},
     {u"Edtbcfk", u"本次付款："},
     {u"Lblsywf", u"剩余未付："},
     true,
     u"请填写本次付款金额！",
     u"本次付款金额不能超过未付金额！",
     u"本次付款【%1】元，剩余【%2】元未付，是否确认？",
     u"本次付款操作成功！"},
    // The refund of a supplier price-protection or rebate bill from its
    // combined list: the refund member under its own caption.
    {SettleKind::SupplierRefund,
     u"Tfrmghsytk_tk",
     u"供货商退款",
     u"商品信息",
     SupplierRefundNo,
     {u"lbltkdh", u"退款单号："},
     {u"Lbldjid", u"单据编号："},
     {u"Lblkdrq", u"开单日期："},
     {u"Lblghs", u"供 货 商："},
     {u"Lbldjlx", u"单据类型："},
     {u"Lblytje", u"应退金额："},
     {u"Lblyt", u"已退金额："},
     {u"Lblwtje", u"未退金额："},
     {u"Edtbctk", u"本次退款："},
     {u"Lblsywt", u"剩余未退："},
     true,
     u"请填写本次退款金额！",
     u"本次退款金额不能超过未退金额！",
     u"本次退款【%1】元，剩余【%2】元未退，是否确认？",
     u"本次退款操作成功！"},
    // The payment of a customer price-protection or rebate bill from its
    // combined list: the payment member under its own caption.
    {SettleKind::CustomerPayment,
     u"Tfrmkhyfk_fk",
     u"给客户付款",
     u"商品信息",
     CustomerPaymentNo,
     {u"lblfkdh", u"付款单号："},
     {u"Lbldjid", u"单据编号："},
     {u"Lblkdrq", u"开单日期："},
     {u"Lblkh", u"客    户："},
     {u"Lbldjlx", u"单据类型："},
     {u"Lblyfje", u"应付金额："},
     {u"Lblyf", u"已付金额："},
     {u"Lblwfje", u"未付金额："},
     {u"Edtbcfk", u"本次付款："},
     {u"Lblsywf", u"剩余未付："},
     true,
     u"请填写本次付款金额！",
     u"本次付款金额不能超过未付金额！",
     u"本次付款【%1】元，剩余【%2】元未付，是否确认？",
     u"本次付款操作成功！"},
};

// The object name comes from the member's field, so the same label is called Lblyfje in one dialog
// and Lblytje in another.
QLabel* valueLabel(QWidget* parent, const SettleMember::Field& field, const QString& style, bool bold) {
    auto* l = new QLabel(parent);
    l->setObjectName(str(field.name));
    l->setStyleSheet(style);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->setMinimumWidth(Scaled(120));
    return l;
}

// Leaving is not a switch to another window or a popup opening.
bool leaves(QEvent* event) {
    // The cast below is valid only for focus events, so the type is tested first. Tab or a click
    // on another field counts as leaving; Alt+Tab to another program does not, so no message
    // appears on the way out.
    if (event->type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

// An unknown name yields the first entry, the supplier payment, so a mistyped class name gives
// that dialog and no error.
const SettleMember& SettleMemberNamed(QStringView className) {
    for (const SettleMember& m : Members)
        if (m.className == className)
            return m;
    return Members[0];
}

// Finds the standard dialog of a kind, never one of the two later entries that share it.
const SettleMember& SettleMemberOf(SettleKind kind) {
    for (const SettleMember& m : Members)
        if (m.kind == kind)
            return m;
    return Members[0];
}

// Keeps a reference to the member, which must therefore outlive the dialog; the entries of Members
// do. The date is fixed here too, so a dialog left open past midnight still numbers and saves its
// record under the day it was made.
SettleDialog::SettleDialog(const SettleMember& member, QWidget* parent)
    : BaseDialog(parent), member_(member), today_(QDate::currentDate()) {
    setObjectName(str(member.className));
    setWindowTitle(str(member.caption));
    MakeFixedDialog(this);

    const QString red = u"color: red;"_s;
    const QString navy = u"color: navy;"_s;
    auto* group = new QGroupBox(str(member.group), this);
    // Belongs to the dialog itself, as it stands in the row above the group box; the bill's own
    // values belong to the group.
    number_ = valueLabel(this, member.number, red, true);
    Cmbjsr = new QComboBox(group);
    Cmbjsr->setObjectName(u"Cmbjsr"_s);
    Cmbjsr->setEditable(false);
    // Sized before its names are listed (at the show): wide enough for a
    // name, as the labels beside it are.
    Cmbjsr->setMinimumWidth(Scaled(120));
    bill_ = valueLabel(group, member.bill, navy, false);
    date_ = valueLabel(group, member.date, navy, false);
    party_ = valueLabel(group, member.party, navy, false);
    fourth_ = valueLabel(group, member.fourth, navy, false);
    due_ = valueLabel(group, member.due, red, true);
    done_ = valueLabel(group, member.done, red, true);
    open_ = valueLabel(group, member.open, red, true);
    remaining_ = valueLabel(group, member.remaining, red, true);
    for (QLabel* l : {due_, done_, open_, remaining_})
        l->setText(u"0.00"_s);
    amount_ = NewAmountBox(str(member.amount.name), u"0.00"_s, group);
    Edtbz = new QLineEdit(group);
    Edtbz->setObjectName(u"Edtbz"_s);
    Btnok = new QPushButton(u"确定(&O)"_s, this);
    Btnok->setObjectName(u"Btnok"_s);
    Btnclose = new QPushButton(u"取消(&C)"_s, this);
    Btnclose->setObjectName(u"Btnclose"_s);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(str(member.number.caption), this));
    head->addWidget(number_, 1);
    head->addWidget(new QLabel(u"经 手 人："_s, this));
    head->addWidget(Cmbjsr);

    auto* form = new QGridLayout(group);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    // The column counts pairs of caption and value, so it is doubled for the grid. The done amount
    // at row 2, column 1 has its caption in grid column 2 and its value in column 3.
    const struct {
        const SettleMember::Field& field;
        QWidget* value;
        int row, column;
    } cells[] = {
        {member.bill, bill_, 0, 0},     {member.date, date_, 0, 1},     {member.party, party_, 1, 0},
        {member.fourth, fourth_, 1, 1}, {member.due, due_, 2, 0},       {member.done, done_, 2, 1},
        {member.open, open_, 3, 0},     {member.amount, amount_, 4, 0}, {member.remaining, remaining_, 4, 1}};
    for (const auto& c : cells) {
        form->addWidget(new QLabel(str(c.field.caption), group), c.row, c.column * 2,
                        Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(c.value, c.row, c.column * 2 + 1);
    }
    form->addWidget(new QLabel(u"备    注："_s, group), 5, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Spans grid columns 1 to 3, the full width beside its caption.
    form->addWidget(Edtbz, 5, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btnok);
    buttons->addWidget(Btnclose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's preferred size, so it fits its contents and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(Cmbjsr, amount_);
    setTabOrder(amount_, Edtbz);
    setTabOrder(Edtbz, Btnok);
    setTabOrder(Btnok, Btnclose);
    // Qt runs the filter installed last first, so this one, added after NewAmountBox has finished
    // the box, sees an event ahead of filters the box was given there.
    amount_->installEventFilter(this);
    // Without the filter a click in the remark just places the cursor, as usual.
    if (member.remarkSelectsOnClick)
        Edtbz->installEventFilter(this);
    connect(Btnok, &QPushButton::clicked, this, &SettleDialog::confirm);
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

// Call it before the dialog is shown: the checks and the save use the request stored here, which
// is empty until then.
void SettleDialog::setRequest(const SettleRequest& request) {
    request_ = request;
    bill_->setText(request.billNo);
    date_->setText(request.billDate);
    party_->setText(request.party);
    fourth_->setText(request.fourth);
    due_->setText(request.due.toString2());
    done_->setText(request.done.toString2());
    open_->setText(request.open.toString2());
    // Proposes settling the bill in full, which agrees with the 0.00 the remainder label has from
    // the constructor.
    SetMoney(amount_, request.open);
}

// Runs its work once and keeps the outcome: no value means not tried yet, false means tried and
// failed, true means ready. ShowSettleDialog calls it first, and the call from showEvent then gets
// the stored answer without a second query or message. A test that sets another date must do so
// before this.
bool SettleDialog::prepare() {
    if (prepared_)
        return *prepared_;
    // Assumed failed until the last step is reached, so an error halfway through leaves false
    // behind.
    prepared_ = false;
    const bool ok = Msg::guard([this] {
        Db& db = DM->db();
        const QString number = NextMoneyRecordNo(db, member_.series, today_);
        // A number no save accepts is refused before anyone sees it.
        if (const auto usedUp = NumbersUsedUp(member_.series, number)) {
            Msg::warning(*usedUp, u"错误"_s);
            return;
        }
        number_->setText(number);
        Cmbjsr->clear();
        for (const Row& r : db.query(EmployeeNamesSql()).rows)
            Cmbjsr->addItem(r.text(u"xm"));
        // Filling an empty combo box selects its first item by itself. Clearing that makes the
        // user choose a handler, which confirm() insists on.
        Cmbjsr->setCurrentIndex(-1);
        prepared_ = true;
    });
    // Both are needed: running out of numbers is an ordinary return from the lambda, which shows
    // in prepared_ and not as an error.
    return ok && *prepared_;
}

void SettleDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (!prepare()) {
        // Queued, because the dialog is still being shown at this point; the rejection then
        // arrives once the event loop runs and can end it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    Cmbjsr->setFocus();
}

bool SettleDialog::eventFilter(QObject* watched, QEvent* event) {
    // Done on release, because the press has by then placed the cursor; a selection made at the
    // press would be cleared by it.
    if (watched == Edtbz && event->type() == QEvent::MouseButtonRelease)
        Edtbz->selectAll();
    // Runs before the box's own check: a text that is no amount is the box's
    // to report; an amount above the open amount is this dialog's.
    if (watched == amount_ && leaves(event) && isVisible()) {
        // An empty box counts as zero here, so the remainder shows the whole open amount; whether
        // an empty box is acceptable is left to checkedAmount(). Text that is no amount and
        // negative amounts are passed over. The isVisible() test above skips focus changes while
        // the dialog is not on screen.
        const QString t = amount_->text().trimmed();
        const auto amount = t.isEmpty() ? std::optional<Currency>(Currency()) : amount_->money();
        if (amount && *amount >= Currency()) {
            if (remainderAfter(*amount) < Currency()) {
                Msg::info(str(member_.above));
                amount_->setFocus();
            } else {
                remaining_->setText(remainderAfter(*amount).toString2());
            }
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

// A negative result is how both callers detect too large an amount. With 100.00 open, 30.00 leaves
// 70.00 and exactly 100.00 leaves zero, which is allowed, while 100.01 gives -0.01 and is refused.
Currency SettleDialog::remainderAfter(Currency amount) const {
    // The box gives the exact open amount for its two-decimal figure.
    return request_.open - amount;
}

// Repeats the check made on leaving the box, since OK can be triggered by its shortcut or the
// Enter key while the box still has the focus. Blanks alone count as empty. The accepted range
// runs from zero up to and including the open amount.
std::optional<Currency> SettleDialog::checkedAmount() {
    const QString t = amount_->text().trimmed();
    if (t.isEmpty()) {
        Msg::info(str(member_.missing));
        amount_->setFocus();
        return std::nullopt;
    }
    const auto amount = amount_->money();
    // The test for a missing value must come first, as the comparison reads the value.
    if (!amount || *amount < Currency()) {
        Msg::error(NotMoneyMessage(), u"提示"_s);
        amount_->setFocus();
        return std::nullopt;
    }
    if (remainderAfter(*amount) < Currency()) {
        Msg::info(str(member_.above));
        amount_->setFocus();
        return std::nullopt;
    }
    return amount;
}

// Checks, question and save follow in that order, and stopping at any of them leaves the dialog
// open with the input kept.
void SettleDialog::confirm() {
    const auto amount = checkedAmount();
    if (!amount)
        return;
    // Covers both no choice at all and an employee whose name is blank.
    if (Cmbjsr->currentIndex() < 0 || Cmbjsr->currentText().isEmpty()) {
        Msg::info(u"请填写经手人！"_s);
        Cmbjsr->setFocus();
        return;
    }
    // The remainder of the amount in the box now, whether or not the box
    // was left since it was typed, exactly: less than a cent is still open.
    remaining_->setText(PriceBoxText(remainderAfter(*amount)));
    // Both places are filled in one call, so the typed text is not searched for placeholders
    // itself. With 100.00 open and 30.00 typed, the question names 30.00 and the remainder 70.00.
    const QString question = str(member_.confirm).arg(amount_->text().trimmed(), remaining_->text());
    if (!Msg::yesNo(question))
        return;
    // Takes the exact amount that was checked, not the text of the box or a label.
    Settlement s;
    s.kind = member_.kind;
    s.billNo = request_.billNo;
    s.recordNo = number_->text();
    s.handler = Cmbjsr->currentText();
    s.remark = Edtbz->text().trimmed();
    s.amount = *amount;
    Settled done;
    // The hourglass belongs to the lambda's scope, so an error thrown by the save ends it before
    // the guard handles the error.
    const bool ok = Msg::guard(BusyTexts::Settlement, [&] {
        HourglassGuard hourglass;
        done = SettleBill(DM->db(), s, today_);
    });
    if (!ok)
        return;
    // The labels now show what the save reports, which replaces the number proposed by prepare()
    // and the remainder worked out from the request.
    number_->setText(done.recordNo);
    remaining_->setText(done.open.toString2());
    Msg::info(str(member_.success));
    // The callback is optional. It runs after a successful save and before the dialog closes, so
    // the opener can refresh its amounts; a failed save never reaches it.
    if (request_.settled)
        request_.settled();
    accept();
}

// Covers the four standard dialogs; the two that share a kind are chosen by name in
// ShowSettleDialog. The null return is reached only with a value outside the enumeration.
SettleDialog* NewSettleDialog(SettleKind kind, QWidget* parent) {
    switch (kind) {
    case SettleKind::SupplierPayment:
        return new Tfrmghsyfk_fk(parent);
    case SettleKind::SupplierRefund:
        return new Tfrmghsysk_sk(parent);
    case SettleKind::CustomerCollection:
        return new Tfrmkhysk_sk(parent);
    case SettleKind::CustomerPayment:
        return new Tfrmkhytk_tk(parent);
    }
    return nullptr;
}

// The dialog name in the request takes precedence over its kind: "Tfrmkhyfk_fk" opens the combined
// list's payment dialog, and a name other than the two tested here leaves the choice to the kind.
// The unique_ptr may own a dialog that has a parent, because a deleted QObject removes itself from
// its parent's children.
void ShowSettleDialog(const SettleRequest& request, QWidget* parent) {
    std::unique_ptr<SettleDialog> dialog(request.dialog == u"Tfrmghsytk_tk"_s ? new Tfrmghsytk_tk(parent)
                                         : request.dialog == u"Tfrmkhyfk_fk"_s
                                             ? new Tfrmkhyfk_fk(parent)
                                             : NewSettleDialog(request.kind, parent));
    dialog->setRequest(request);
    // Prepared before opening, so when no number can be had the user sees the message and no
    // dialog at all; the early return frees it.
    if (!dialog->prepare())
        return;
    OpenModal(*dialog);
}
