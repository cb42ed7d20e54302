/*
 * Builds the number boxes of the line dialogs and checks typed serials. Small event filters, owned
 * by the box they watch, correct the quantity on leaving and select the text on a click.
 * FollowSerialMemo keeps memo and quantity in step during typing, but only CheckSerialMemo can
 * refuse a line, so it has to run before the rows are staged.
 */
#include "purchase/linefields.h"

#include "app/logic/dm.h"
#include "app/logic/serials.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/serialmemo.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Leaving the quantity box: "0" is no quantity, and a pasted text that is no
// whole number is refused. Runs before the box's own handler, which puts the
// default back into a blank box.
class QuantityExit : public QObject {
public:
    explicit QuantityExit(NumberBox* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Does nothing while the window is hidden, for instance when closing it takes the focus
        // away. Each path returns false so that the box still handles the event itself.
        if (watched != box_ || event->type() != QEvent::FocusOut || !box_->window()->isVisible())
            return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        const QString t = box_->text().trimmed();
        if (t.isEmpty() || t == u"0"_s)
            box_->setText(u"1"_s);
        return false;
    }

private:
    NumberBox* box_;
};

// Selects the whole text after a mouse click. The call is queued because the box handles the
// release after this filter, and its own handling could disturb a selection made now.
class ClickSelectsAll : public QObject {
public:
    explicit ClickSelectsAll(QLineEdit* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(box_, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    }

private:
    QLineEdit* box_;
};

} // namespace

void SelectAllOnClick(QLineEdit* box) {
    box->installEventFilter(new ClickSelectsAll(box));
}

NumberBox* MakePriceBox(QWidget* parent, const QString& name) {
    auto* box = new NumberBox(NumberBox::Kind::Money, u"0"_s, parent);
    box->setObjectName(name);
    // A price below zero is refused at the box, as the till's price box does.
    box->refuseSign();
    box->setInvalidMessage(u"输入的不是货币型数据！请检查。"_s);
    box->setSelectAllOnClick(true);
    return box;
}

NumberBox* MakeQuantityBox(QWidget* parent, const QString& name) {
    auto* box = new NumberBox(NumberBox::Kind::Whole, u"1"_s, parent);
    box->setObjectName(name);
    box->setInvalidMessage(u"输入的不是整数！请检查。"_s);
    box->setSelectAllOnClick(true);
    // An installed filter sees the event before the box does, which the quantity rule depends on.
    box->installEventFilter(new QuantityExit(box));
    return box;
}

// The memo is the context of the connection, which ends with it; the quantity box must live as
// long. Three filled lines set the quantity to 3, while emptying the memo leaves the last quantity
// standing.
void FollowSerialMemo(QPlainTextEdit* memo, NumberBox* quantity) {
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, quantity] {
        const QString text = memo->toPlainText();
        const bool blank = text.trimmed().isEmpty();
        const QStringList lines = MemoLines(text);
        if (!blank)
            quantity->setText(QString::number(CountFilledLines(lines)));
        // A memo of text without a countable line could give 0, which is raised to 1. A quantity
        // that cannot be read becomes -1 here and is left alone.
        if (quantity->whole().value_or(-1) == 0)
            quantity->setText(u"1"_s);
        if (blank)
            return;
        if (const auto repeated = FirstRepeatedLine(lines))
            Msg::info(u"输入的有重复串号：%1，请检查！"_s.arg(*repeated), u"提示"_s);
    });
}

// Stops at the first failure, with the checks on the text ahead of those that query the database.
// No lines at all pass the blank, count and repeat checks, so goods without serials can have any
// quantity.
bool CheckSerialMemo(const QStringList& lines, NumberBox* quantity) {
    if (const auto blank = FirstBlankLine(lines)) {
        Msg::info(u"手机串号栏内第“%1”行夹带有空格！"_s.arg(*blank), u"提示"_s);
        return false;
    }
    // The plain line count is enough because blank lines were refused above. Three serials with
    // quantity 2 fail, and so does a quantity that cannot be read.
    if (!lines.isEmpty() && quantity->whole() != std::optional<qint64>(lines.size())) {
        Msg::info(u"手机串号数量与进货数量不相等！"_s, u"提示"_s);
        return false;
    }
    if (const auto repeated = FirstRepeatedLine(lines)) {
        Msg::info(u"输入的有重复串号：%1，请检查！"_s.arg(*repeated), u"提示"_s);
        return false;
    }
    if (const auto inStock = FirstSerialInStock(DM->db(), lines)) {
        Msg::info(u"串号：%1与数据库中已有串号重复！请检查。"_s.arg(*inStock), u"提示"_s);
        return false;
    }
    // Returns a finished message, shown as it is; an empty one means the serials are accepted.
    if (const QString fault = NewSerialFault(DM->db(), lines); !fault.isEmpty()) {
        Msg::info(fault, u"提示"_s);
        return false;
    }
    return true;
}
