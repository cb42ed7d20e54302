#pragma once
// The quick-add dialogs of the bill windows: a supplier, warehouse or
// handler from the purchase receipt, a customer from the sales windows.
// Each adds rows to its dictionary's table under the dictionary's own name
// rules (no edit, no cascade) and hands the names to a box of the window
// that opened it, through that window's QuickAddTarget.
#include "masterdata/dicteditdialog.h"
#include "masterdata/quickaddtarget.h"

#include <optional>

class QComboBox;

// Refills the box with the names, keeping its current text, without
// signalling a change.
void ReloadQuickAddBox(QComboBox* box, const QStringList& names);
// Appends the name to the box's items and makes it the current text.
void AppendQuickAddName(QComboBox* box, const QString& name);

class QuickAddDialog : public DictEditDialog {
    Q_OBJECT
protected:
    // `reload`: the opener's box refilled, whenever the dialog closes, with
    // the names of `reloadSql` (every name of the table by id).
    struct Reload {
        QuickAddBox box;
        QString sql;
    };
    QuickAddDialog(const DictionaryConfig& dictionary, const EditorConfig& editor, QuickAddTarget* opener,
                   std::optional<Reload> reload, QWidget* parent);

    bool readAddMode() const override { return true; }
    void insertEntry(const FieldValues& values) override;
    void done(int result) override;
    // The opener's box of that kind; nullptr without an opener or such a box.
    QComboBox* openerBox(QuickAddBox kind) const;

private:
    QuickAddTarget* opener_;
    std::optional<Reload> reload_;
};

// The quick-add boxes and caption of each dictionary.
const EditorConfig& QuickAddSupplierEditor();
const EditorConfig& QuickAddWarehouseEditor();
const EditorConfig& QuickAddEmployeeEditor();
const EditorConfig& QuickAddCustomerEditor();
