/*
 * Lets the operator split a bill's amount into a part settled now and a rest left open. setBill
 * stores the amount due and fills the labels, amountChanged recalculates the rest at each
 * keystroke, and eventFilter refuses too large an amount on leaving the box. confirm repeats the
 * check through checkAmount, asks, and only then writes into the bill window's widgets and closes.
 */
#include "purchase/partpayment.h"

#include "kit/ui/msg.h"
#include "kit/ui/moneybox.h"
#include "kit/ui/numberbox.h"
#include "purchase/lineform.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the box's own check and the check at OK, so both say the same.
const QString NotMoney = u"输入的不是货币型数据！请检查。"_s;

QString str(const char16_t* s) {
    return QString::fromUtf16(s);
}

} // namespace

NumberBox* NewAmountBox(const QString& name, const QString& defaultText, QWidget* parent) {
    auto* box = new NumberBox(NumberBox::Kind::Money, defaultText, parent);
    box->setObjectName(name);
    box->setInvalidMessage(NotMoney);
    box->setSelectAllOnClick(true);
    return box;
}

QString NotMoneyMessage() {
    return NotMoney;
}

QString PartTotalChanged() {
    return u"明细商品的总金额已经改变，请重新确认本次的部分金额！"_s;
}

// `member_` is kept as a reference, so the member passed in has to outlive the dialog. The four
// subclasses pass constants that live as long as the program.
PartPaymentDialog::PartPaymentDialog(const PartPaymentMember& member, PartPaymentTarget target,
                                     QWidget* parent)
    : BaseDialog(parent), member_(member), target_(target) {
    setWindowTitle(str(member.caption));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Lblid = new QLabel(this);
    Lblid->setObjectName(u"Lblid"_s);
    QFont bold = Lblid->font();
    bold.setBold(true);
    Lblid->setFont(bold);
    Lblid->setStyleSheet(u"color: red;"_s);
    due = new QLabel(this);
    due->setObjectName(str(member.dueName));
    Edtbenci = NewAmountBox(u"Edtbenci"_s, u"0"_s, this);
    open = new QLabel(this);
    open->setObjectName(str(member.openName));
    Btnok = new QPushButton(u"确定(&O)"_s, this);
    Btnok->setObjectName(u"Btnok"_s);
    Btnclose = new QPushButton(u"退出(&X)"_s, this);
    Btnclose->setObjectName(u"Btnclose"_s);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    const struct {
        const char16_t* caption;
        QWidget* value;
    } rows[] = {{member.numberCaption, Lblid},
                {member.dueCaption, due},
                {member.nowCaption, Edtbenci},
                {member.openCaption, open}};
    int row = 0;
    for (const auto& r : rows) {
        form->addWidget(new QLabel(str(r.caption), this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(r.value, row++, 1);
    }
    form->setColumnMinimumWidth(1, 160);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btnok);
    buttons->addWidget(Btnclose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window follows its layout's size hint, so it grows with a long bill number or amount and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(Edtbenci, Btnok);
    setTabOrder(Btnok, Btnclose);
    Edtbenci->setFocus();
    Edtbenci->installEventFilter(this);
    connect(Edtbenci, &QLineEdit::textChanged, this, &PartPaymentDialog::amountChanged);
    connect(Btnok, &QPushButton::clicked, this, &PartPaymentDialog::confirm);
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

// Has to run before the operator types: the rest and the upper bound are both worked out from
// `due_`.
void PartPaymentDialog::setBill(const QString& billNo, Currency dueAmount, const QString& partText) {
    due_ = dueAmount;
    AlsoStandsFor(Edtbenci, dueAmount);
    Lblid->setText(billNo);
    due->setText(dueAmount.toString2());
    // A blank or unreadable part counts as 0. With 500 due, a part of "120" leaves 380.00 open,
    // while "" and "-5" both show the full 500.00.
    const Currency part = Currency::parse(partText.trimmed()).value_or(Currency());
    open->setText((part > Currency() ? dueAmount - part : dueAmount).toString2());
    // After the open label, whose text the change would otherwise rewrite.
    // A part of more than two decimals is shown with two and kept exact.
    const QSignalBlocker block(Edtbenci);
    SetMoneyText(Edtbenci, partText);
}

// Blank or unfinished input leaves the last rest standing. With 500 due, typing 6 shows 494.00 and
// then 60 shows 440.00. An amount above the due gives a negative rest until the box is left or OK
// is pressed.
void PartPaymentDialog::amountChanged() {
    const QString t = Edtbenci->text().trimmed();
    if (t.isEmpty())
        return;
    if (const auto amount = Edtbenci->money())
        open->setText((due_ - *amount).toString2());
}

bool PartPaymentDialog::eventFilter(QObject* watched, QEvent* event) {
    // Runs before the box's own check (blank, not money): this one adds the
    // amount due as the upper bound.
    if (watched == Edtbenci && event->type() == QEvent::FocusOut && isVisible()) {
        // Switching to another window or opening a popup is not leaving the box, so neither brings
        // up the message. The visibility test above keeps it quiet while the dialog is being
        // hidden.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const auto amount = Edtbenci->money();
            if (amount && *amount > due_) {
                Msg::error(str(member_.aboveDue), u"错误"_s);
                SetMoney(Edtbenci, due_);
                Edtbenci->setFocus();
            }
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

// Blank is rewritten to 0 first, so OK on an empty box means nothing is settled now. A negative
// amount gets the same message as text that is no amount.
std::optional<Currency> PartPaymentDialog::checkAmount() {
    if (Edtbenci->text().trimmed().isEmpty())
        Edtbenci->setText(u"0"_s);
    const auto amount = Edtbenci->money();
    if (!amount || *amount < Currency()) {
        Msg::error(NotMoney, u"提示"_s);
        Edtbenci->setFocus();
        return std::nullopt;
    }
    if (*amount > due_) {
        Msg::error(str(member_.aboveDue), u"错误"_s);
        // The amount due is put in as a proposal, but nothing is returned: the operator has to
        // press OK again to accept it.
        SetMoney(Edtbenci, due_);
        Edtbenci->setFocus();
        return std::nullopt;
    }
    return amount;
}

void PartPaymentDialog::confirm() {
    // The amount is checked again here: OK reached by its accelerator never
    // left the box.
    const auto amount = checkAmount();
    if (!amount)
        return;
    // Read after checkAmount, which may have replaced a blank by 0.
    const QString typed = Edtbenci->text().trimmed();
    // What stays open exactly: less than a cent is still open on account.
    const QString question = str(member_.confirm).arg(due->text(), typed, PriceBoxText(due_ - *amount));
    // A No leaves the dialog open with nothing written to the bill.
    if (!Msg::yesNo(question, u"提示"_s))
        return;
    // The bill keeps the part exact: a figure that stood for the exact
    // amount due (or a part kept from before) is written as that amount.
    if (target_.part)
        target_.part->setText(Currency::parse(typed) == amount ? typed : amount->toString());
    // With 500 due, 120 selects item 1 (on account) and 500 selects item 0 (cash). The combo is
    // then locked so that the mode cannot drift from the confirmed part. Either target pointer may
    // be null and is then skipped.
    if (target_.mode) {
        target_.mode->setCurrentIndex(*amount != due_ ? 1 : 0);
        target_.mode->setEnabled(false);
    }
    // Comes last, so the bill window finds the part and mode in place once the dialog has closed.
    accept();
}
