#include "kit/ui/numberbox.h"

#include "kit/db/currency.h"
#include "kit/ui/msg.h"

#include <QFocusEvent>
#include <QKeyEvent>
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

std::optional<Currency> NumberBox::money() const {
    return Currency::parse(text().trimmed());
}

std::optional<qint64> NumberBox::whole() const {
    bool ok = false;
    qint64 n = text().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

bool NumberBox::checkValue() {
    bool ok = kind_ == Kind::Money ? money().has_value() : whole().has_value();
    if (ok)
        return true;
    Msg::error(invalidMessage_, QStringLiteral("提示"));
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
    if (kind_ == Kind::Money) {
        checking_ = true;
        checkValue();
        checking_ = false;
    }
}

void NumberBox::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (selectAllOnClick_)
        selectAll();
}
