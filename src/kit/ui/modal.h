#pragma once
// Every modal window is shown through OpenModal, so that tests can fill and
// close a dialog instead of blocking in its event loop.
#include <QDialog>

#include <functional>

using ModalHandler = std::function<int(QDialog&)>;

// Shows the dialog modally and returns its result.
int OpenModal(QDialog& dialog);
// Replaces the modal loop (tests); an empty handler puts it back.
void setModalHandler(ModalHandler handler);
