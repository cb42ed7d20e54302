/*
 * Takes Enter out of QDialog's default-button handling. Each show strips the buttons of their
 * default role, and keyPressEvent() then decides by the widget that has the focus. Other keys, Esc
 * among them, go on to QDialog.
 */
#include "kit/ui/basedialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

BaseDialog::BaseDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void BaseDialog::showEvent(QShowEvent* event) {
    // Enter belongs to the focus order, not to a default button.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Both are cleared, since QDialog can make an auto-default button the default by itself.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    QDialog::showEvent(event);
}

void BaseDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* w = focusWidget();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->click();
            return;
        }
        if (!qobject_cast<QTextEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w)) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
