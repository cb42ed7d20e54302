#include "kit/ui/numberbox.h"

#include "kit/ui/moneybox.h"

#include "kit/db/currency.h"
#include "kit/ui/msg.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

NumberBox::NumberBox(Kind kind, const QString& defaultText, QWidget* parent)
    : QLineEdit(defaultText, parent), kind_(kind), defaultText_(defaultText) {
    // The key filter does not see a paste or a drop; the validator refuses
    // any edit that would leave something other than digits. Money boxes
    // check their text on leaving instead.
    if (kind_ == Kind::Whole)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

void NumberBox::refuseSign() {
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this));
}

namespace {

// The exact values behind a money box, the latest first.
const char* const ExactProperty = "exactMoney";

QList<Currency> exactValues(const NumberBox* box) {
    return box->property(ExactProperty).value<QList<Currency>>();
}

void keepExact(NumberBox* box, Currency value, bool first) {
    QList<Currency> values = exactValues(box);
    if (first)
        values.removeAll(value);
    else if (values.contains(value))
        return;
    if (first)
        values.prepend(value);
    else
        values.append(value);
    box->setProperty(ExactProperty, QVariant::fromValue(values));
}

} // namespace

void SetMoney(NumberBox* box, Currency value) {
    keepExact(box, value, true);
    box->setText(value.toString2());
}

void SetMoneyText(NumberBox* box, const QString& exactText) {
    const auto value = Currency::parse(exactText.trimmed());
    if (value && *value != value->rounded(2)) {
        SetMoney(box, *value);
        return;
    }
    if (value)
        keepExact(box, *value, true);
    box->setText(exactText);
}

void AlsoStandsFor(NumberBox* box, Currency value) {
    keepExact(box, value, false);
}

std::optional<Currency> NumberBox::money() const {
    // The two-decimal figure of an exact value kept behind the box is that
    // value; any other text is the amount it says.
    const auto typed = Currency::parse(text().trimmed());
    if (typed)
        for (Currency exact : exactValues(this))
            if (*typed == exact.rounded(2))
                return exact;
    return typed;
}

std::optional<qint64> NumberBox::whole() const {
    bool ok = false;
    qint64 n = text().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString NumberBox::caption() const {
    // The label laid out for the box, as the form shows it ("进货数量：").
    for (const QLabel* label : window()->findChildren<QLabel*>())
        if (label->buddy() == this) {
            QString word = label->text();
            word.remove(u'&');
            word.remove(u'：');
            word.remove(u':');
            word.remove(u' ');
            word.remove(u'　');
            return word;
        }
    return {};
}

QString NumberBox::invalidMessage() const {
    // Digits (with at most four decimals) that still do not convert are a
    // figure too large, not a typing slip: said so, naming the box.
    // ASCII digits only: a full-width digit is no figure at all.
    static const QRegularExpression amount(QStringLiteral("^([0-9]+\\.?[0-9]{0,4}|\\.[0-9]{1,4})$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString t = text().trimmed();
    const QString box = caption();
    if (kind_ == Kind::Money && amount.match(t).hasMatch() && !Currency::parse(t))
        return (box.isEmpty() ? QStringLiteral("输入的金额") : u'“' + box + QStringLiteral("”的金额")) +
               QStringLiteral("超出计算范围！请输入不超过 %1 的金额。")
                   .arg(Currency::fromRaw(INT64_MAX).toString());
    if (kind_ == Kind::Whole && digits.match(t).hasMatch() && !whole())
        return (box.isEmpty() ? QStringLiteral("输入的整数") : u'“' + box + u'”') +
               QStringLiteral("超出计算范围！请输入不超过 %1 的整数。").arg(INT64_MAX);
    return invalidMessage_;
}

bool NumberBox::checkValue() {
    bool ok = kind_ == Kind::Money ? money().has_value() : whole().has_value();
    if (ok)
        return true;
    if (!reportOnce_ || reported_ != text()) {
        reported_ = text();
        Msg::error(invalidMessage(), QStringLiteral("提示"));
    }
    setFocus();
    return false;
}

void NumberBox::keyPressEvent(QKeyEvent* event) {
    // Only typed characters are filtered; editing and moving keys, Enter and
    // Esc go on as usual.
    const QString t = event->text();
    if (t.size() == 1 && t.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar c = t.at(0);
        bool allowed = c.isDigit() || (kind_ == Kind::Money && c == u'.');
        if (!allowed || c.unicode() > 127) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void NumberBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Switching to another window or opening a popup is not leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (checking_ || !window()->isVisible())
        return;
    if (text().trimmed().isEmpty()) {
        setText(defaultText_);
        return;
    }
    // A whole-number box lets only digits in: what does not convert is a
    // figure too large, said as the money box says its slips.
    checking_ = true;
    checkValue();
    checking_ = false;
}

void NumberBox::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (selectAllOnClick_)
        selectAll();
}
