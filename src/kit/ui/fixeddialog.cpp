#include "kit/ui/fixeddialog.h"

#include "kit/ui/screenfit.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>

namespace {

class FixSizeOnShow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::LayoutRequest && dialog->isVisible()) {
            // Something shown later (a count, a hint) widens the frame: the
            // layout has just been told, and the size grows to hold it.
            const QSize wanted = FitOnScreen(dialog->size().expandedTo(dialog->sizeHint()), dialog);
            if (dialog->minimumSize() != wanted || dialog->maximumSize() != wanted)
                dialog->setFixedSize(wanted);
            return false;
        }
        if (event->type() != QEvent::Show)
            return false;
        // Fixed before the dialog's own show, which centres it by its size,
        // and again after it, which may fill lists or show a hint that the
        // size has to hold.
        fix(dialog);
        watched->event(event);
        fix(dialog);
        return true;
    }

private:
    static void fix(QWidget* dialog) {
        if (QLayout* layout = dialog->layout())
            layout->activate();
        dialog->setFixedSize(FitOnScreen(dialog->size().expandedTo(dialog->sizeHint()), dialog));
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
