#include "kit/ui/datebox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

class CalendarKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (QDateTimeEdit* box = boxOfCalendar(watched))
                chooseOnly(box, watched);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        if (choosesBySpace(watched, static_cast<QKeyEvent*>(event)))
            return true;
        if (leavesByTab(watched, static_cast<QKeyEvent*>(event)))
            return true;
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        if (!box || !box->calendarPopup())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        const bool opens =
            key->key() == Qt::Key_F4 || (alt && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
        if (!opens)
            return false;
        if (!box->isReadOnly())
            openCalendar(box);
        return true;
    }

private:
    // The box whose calendar `watched` is: the pop-up window the box shows.
    static QDateTimeEdit* boxOfCalendar(QObject* watched) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || w->windowType() != Qt::Popup)
            return nullptr;
        auto* box = qobject_cast<QDateTimeEdit*>(w->parentWidget());
        return box && box->calendarPopup() ? box : nullptr;
    }

    // The pop-up sets the box from the highlight as it moves, and its Esc
    // puts back the date the box had last: the highlighted one. Cut that
    // link, and the box takes only a chosen day (the pop-up's own
    // activation), while Esc puts back the date it opened with.
    static void chooseOnly(QDateTimeEdit* box, QObject* popup) {
        QObject::disconnect(popup, SIGNAL(newDateSelected(QDate)), box, SLOT(setDate(QDate)));
    }

    // Space on a day of a date box's calendar chooses it, as Enter does.
    static bool choosesBySpace(QObject* watched, const QKeyEvent* key) {
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
            return false;
        auto* days = qobject_cast<QAbstractItemView*>(watched);
        if (!days || !boxOfCalendar(days->window()))
            return false;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(days, &enter);
        return true;
    }

    // Tab and Shift+Tab leave a date box as they leave every other box; left
    // to itself the box took them to step through its year, month and day,
    // which the arrow keys and typing reach as well.
    static bool leavesByTab(QObject* watched, const QKeyEvent* key) {
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        if (!box || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        const bool backTab = key->key() == Qt::Key_Backtab ||
                             (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (key->key() != Qt::Key_Tab && !backTab)
            return false;
        QWidget* parent = box->parentWidget();
        if (!parent)
            return false;
        // The box's parent moves the focus on from the box, as from any
        // other child: the box's own step through its sections is passed by.
        struct Mover : QWidget {
            using QWidget::focusNextPrevChild;
        };
        bool (QWidget::*move)(bool) = &Mover::focusNextPrevChild;
        (parent->*move)(!backTab);
        return true;
    }

    // The box opens its calendar only from a press on its arrow: the press
    // is made there, so the calendar opens where and as a click opens it.
    static void openCalendar(QDateTimeEdit* box) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        const QPointF at = arrow.center();
        QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    }
};

} // namespace

void OpenCalendarsByKey() {
    const QString name = QStringLiteral("CalendarKeys");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* keys = new CalendarKeys(qApp);
    keys->setObjectName(name);
    qApp->installEventFilter(keys);
}
