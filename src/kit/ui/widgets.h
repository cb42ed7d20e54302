#pragma once
// Small helpers for windows that build their controls in code.
#include "kit/db/db.h"

#include <QComboBox>
#include <QStringView>

// Gives a control its component name, so tests and the window find it.
template <typename T> T* Named(T* w, QStringView name) {
    w->setObjectName(name.toString());
    return w;
}

// An editable name box that takes only what is typed (quick locate fills it).
QComboBox* NameCombo(QWidget* parent, QStringView name, const QString& hint);

// Replaces the items with the first column of the rows; the text shown stays.
void SetComboItems(QComboBox* box, const Result& rows);
