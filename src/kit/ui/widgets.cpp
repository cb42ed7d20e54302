#include "kit/ui/widgets.h"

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
    box->setCurrentIndex(-1);
    box->setEditText(text);
}
