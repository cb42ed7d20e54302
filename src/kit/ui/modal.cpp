#include "kit/ui/modal.h"

namespace {
ModalHandler& modalHandler() {
    static ModalHandler h;
    return h;
}
} // namespace

void setModalHandler(ModalHandler handler) {
    modalHandler() = std::move(handler);
}

int OpenModal(QDialog& dialog) {
    if (modalHandler()) {
        // The handler may install another while it runs (a dialog opening a
        // dialog), so call a copy.
        ModalHandler h = modalHandler();
        return h(dialog);
    }
    return dialog.exec();
}
