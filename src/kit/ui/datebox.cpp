#include "kit/ui/datebox.h"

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
        if (event->type() != QEvent::KeyPress)
            return false;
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
