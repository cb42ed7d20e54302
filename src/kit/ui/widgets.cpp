/*
 * Makes editable combo boxes, refills them without losing typed text, and converts between design
 * and screen pixels through one cached font ratio.
 */
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>

QComboBox* NameCombo(QWidget* parent, QStringView name, const QString& hint) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(hint);
    return box;
}

void SetComboItems(QComboBox* box, const Result& rows) {
    const QString text = box->currentText();
    box->clear();
    for (const Row& r : rows.rows)
        box->addItem(r.value(0).toString());
    // Adding to an empty box selects its first item; dropping that selection clears the edit
    // field, so the saved text must go back last.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

double DesignScale() {
    // Measured once per font: the application font rarely changes, and
    // every grid asks for each column.
    static QString key;
    static double scale = 1.0;
    const QFont font = QApplication::font();
    if (font.key() != key) {
        key = font.key();
        // A 9 px digit gives 1.5, a 5 px one 1.0.
        scale = std::max(1.0, QFontMetricsF(font).horizontalAdvance(u'0') / 6.0);
    }
    return scale;
}

int Scaled(int designPixels) {
    return static_cast<int>(std::lround(designPixels * DesignScale()));
}

QSize Scaled(QSize designSize) {
    return {Scaled(designSize.width()), Scaled(designSize.height())};
}

// Undoes Scaled exactly, as the scale is at least 1; the reverse can drift: at 1.5, 100 gives 67,
// then 101.
int Unscaled(int screenPixels) {
    return static_cast<int>(std::lround(screenPixels / DesignScale()));
}
