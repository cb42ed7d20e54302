#include "kit/ui/fixeddialog.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>

namespace {

class FixSizeOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        // The dialog's own show runs first: it may fill lists or show a hint
        // that the fixed size has to hold.
        watched->event(event);
        auto* dialog = static_cast<QWidget*>(watched);
        if (QLayout* layout = dialog->layout())
            layout->activate();
        dialog->setFixedSize(dialog->size().expandedTo(dialog->sizeHint()));
        return true;
    }
};

} // namespace

void MakeFixedDialog(QDialog* dialog, TitleButtons buttons) {
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (buttons == TitleButtons::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    const QString name = QStringLiteral("FixSizeOnShow");
    if (!dialog->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        auto* filter = new FixSizeOnShow(dialog);
        filter->setObjectName(name);
        dialog->installEventFilter(filter);
    }
}
