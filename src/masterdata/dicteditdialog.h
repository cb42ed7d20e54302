#pragma once
// The add/edit dialog of a dictionary. In add mode it appends to the list's
// dataset and stays open for the next entry; in edit mode it rewrites the
// list's current row (with the dictionary's rename cascade, in one
// transaction) and closes. The mode is the dictionary's flag, read at show.
// The quick-add dialogs build on it with their own boxes and their own
// insert.
#include "kit/ui/basedialog.h"
#include "masterdata/dictconfig.h"

#include <QHash>

class QGridLayout;
class QPushButton;
class DataSet;

class DictEditDialog : public BaseDialog {
    Q_OBJECT
public:
    DictEditDialog(const DictionaryConfig& config, QWidget* parent = nullptr);

    bool adding() const { return adding_; }
    void save();

protected:
    // Boxes and messages other than the dictionary's own (the quick-add dialogs).
    DictEditDialog(const DictionaryConfig& config, const EditorConfig& editor, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    // The box of a column.
    QWidget* box(const QString& column) const { return boxes_.value(column); }
    QString boxText(const QString& column) const;
    void setBoxText(const QString& column, const QString& text);
    // Puts a control to the right of a column's box.
    void addBeside(const QString& column, QWidget* control);
    // The mode at show: the dictionary's flag unless overridden.
    virtual bool readAddMode() const;
    // Writes a new entry; the list's dataset unless overridden.
    virtual void insertEntry(const FieldValues& values);
    // After the "added" message: the boxes are made ready for the next entry.
    virtual void afterAdd(const QString& name);
    // Boxes emptied (money "0", dates today) unless kept, the focus on the first key.
    virtual void clearAfterAdd();
    // Trimmed texts of every box, money as amounts, as the row is written.
    virtual FieldValues values() const;

    const DictionaryConfig& config_;
    const EditorConfig& editor_;
    DataSet& list() const;

private:
    void focusKey(const EditKey& key);
    bool checkMoneyBoxes();

    bool adding_ = true;
    QHash<QString, QWidget*> boxes_;
    QHash<QString, int> rows_;
    QGridLayout* form_;
    QPushButton* save_;
    QPushButton* exit_;
};
