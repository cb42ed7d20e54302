#pragma once
// The add/edit dialog of a dictionary. In add mode it appends to the list's
// dataset and stays open for the next entry; in edit mode it rewrites the
// list's current row (with the dictionary's rename cascade, in one
// transaction) and closes. The mode is the dictionary's flag, read at show.
#include "kit/ui/basedialog.h"
#include "masterdata/dictconfig.h"

#include <QHash>

class QPushButton;
class DataSet;

class DictEditDialog : public BaseDialog {
    Q_OBJECT
public:
    DictEditDialog(const DictionaryConfig& config, QWidget* parent = nullptr);

    bool adding() const { return adding_; }
    void save();

protected:
    void showEvent(QShowEvent* event) override;
    // The box of a column.
    QWidget* box(const QString& column) const { return boxes_.value(column); }
    QString boxText(const QString& column) const;
    void setBoxText(const QString& column, const QString& text);
    // After an add: every box emptied, the focus on the first key.
    virtual void clearAfterAdd();
    // Trimmed texts of every box, as the row is written.
    virtual FieldValues values() const;

    const DictionaryConfig& config_;
    DataSet& list() const;

private:
    void focusKey(const EditKey& key);

    bool adding_ = true;
    QHash<QString, QWidget*> boxes_;
    QPushButton* save_;
    QPushButton* exit_;
};
