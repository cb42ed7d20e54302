/*
 * Adds dictionary entries from a bill window and passes names back to that window's combo box. An
 * entry goes straight into the dictionary's table; on closing, the names can be queried again to
 * refill the box. The editor configurations are altered copies of the dictionaries' own, built on
 * first use and then kept.
 */
#include "masterdata/quickadddialog.h"

#include "app/logic/dm.h"
#include "masterdata/frmckxx.h"
#include "masterdata/frmghsxx.h"
#include "masterdata/frmkhxx.h"
#include "masterdata/frmygxx.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

void ReloadQuickAddBox(QComboBox* box, const QStringList& names) {
    if (!box)
        return;
    // Clearing and refilling would otherwise signal changes to the opener, although the text is
    // meant to stay the same.
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(names);
    // When the old text is not among the names, findText gives -1 and no item is selected; an
    // editable box then gets its text back below.
    box->setCurrentIndex(box->findText(text));
    if (box->isEditable())
        box->setEditText(text);
}

void AppendQuickAddName(QComboBox* box, const QString& name) {
    if (!box)
        return;
    box->addItem(name);
    // Selects by position, so a name that is already in the list still picks the item just added.
    // Signals are not blocked here.
    box->setCurrentIndex(box->count() - 1);
    if (box->isEditable())
        box->setEditText(name);
}

QuickAddDialog::QuickAddDialog(const DictionaryConfig& dictionary, const EditorConfig& editor,
                               QuickAddTarget* opener, std::optional<Reload> reload, QWidget* parent)
    : DictEditDialog(dictionary, editor, parent), opener_(opener), reload_(std::move(reload)) {}

void QuickAddDialog::insertEntry(const FieldValues& values) {
    InsertEntry(DM->db(), config_.table, values);
}

QComboBox* QuickAddDialog::openerBox(QuickAddBox kind) const {
    return opener_ ? opener_->quickAddBox(kind) : nullptr;
}

void QuickAddDialog::done(int result) {
    // Also after Exit or Esc: the entries saved so far stand last in the list.
    if (reload_) {
        if (QComboBox* box = openerBox(reload_->box)) {
            // The names are collected before the box is touched, so a failed query leaves its
            // items as they were. The error is shown and goes no further, which lets the dialog
            // still close.
            try {
                QStringList names;
                for (const Row& r : DM->db().query(reload_->sql).rows)
                    names << r.value(0).toString();
                ReloadQuickAddBox(box, names);
            } catch (const std::exception& e) {
                Msg::error(QString::fromUtf8(e.what()));
            }
        }
    }
    DictEditDialog::done(result);
}

namespace {

EditorConfig quickEditor(const DictionaryConfig& dictionary, const QString& caption) {
    // A copy, so the new caption and the emptied cascade do not reach the dictionary's own editor.
    EditorConfig e = dictionary.editor;
    e.addCaption = caption;
    e.cascade = {};
    return e;
}

} // namespace

const EditorConfig& QuickAddSupplierEditor() {
    static const EditorConfig e = quickEditor(SupplierDictionary(), u"新增供货商"_s);
    return e;
}

const EditorConfig& QuickAddWarehouseEditor() {
    static const EditorConfig e = quickEditor(WarehouseDictionary(), u"新增仓库信息"_s);
    return e;
}

const EditorConfig& QuickAddEmployeeEditor() {
    static const EditorConfig e = [] {
        EditorConfig c = quickEditor(EmployeeDictionary(), u"新增员工信息"_s);
        // Only the field on column xb gets another name; the other fields keep the dictionary's.
        for (EditField& f : c.fields)
            if (f.column == u"xb"_s)
                f.name = u"Cmbsex"_s;
        return c;
    }();
    return e;
}

const EditorConfig& QuickAddCustomerEditor() {
    static const EditorConfig e = quickEditor(CustomerDictionary(), u"新增客户信息"_s);
    return e;
}
