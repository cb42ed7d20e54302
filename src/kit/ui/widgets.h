#pragma once
// Small helpers for windows that build their controls in code.
#include "kit/db/db.h"

#include <QComboBox>
#include <QSize>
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

// Sizes are laid out in pixels of a design font whose digit is 6 px wide.
// On this platform they grow by the ratio of the application font's digit
// to that (never shrink), so columns and boxes hold what they were made to
// hold and windows keep their proportions.
double DesignScale();
int Scaled(int designPixels);
QSize Scaled(QSize designSize);
// The design size of pixels on screen: stored layouts keep design pixels,
// so every computer on the file shows them at its own font.
int Unscaled(int screenPixels);
