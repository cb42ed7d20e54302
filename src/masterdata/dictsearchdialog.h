#pragma once
// The search dialog of a dictionary: its criteria build the search condition
// (SearchWhere and its values) in fuzzy or exact mode, preset from the
// settings, and the list's dataset is loaded again with it.
#include "kit/ui/basedialog.h"
#include "masterdata/dictconfig.h"
#include "masterdata/logic/searchwhere.h"

class QGridLayout;
class QPushButton;
class QRadioButton;

class DictSearchDialog : public BaseDialog {
    Q_OBJECT
public:
    DictSearchDialog(const DictionaryConfig& config, QWidget* parent = nullptr);

    MatchMode mode() const;
    void search();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Criteria a dictionary adds after the configured ones (amount
    // comparisons, ...); false refuses the search, the dialog stays open.
    virtual bool addCriteria(SearchWhereBuilder& builder);
    // Puts a labelled control under the configured criteria.
    void addRow(const QString& label, QWidget* control);

    const DictionaryConfig& config_;

private:
    QGridLayout* form_;
    QList<QWidget*> inputs_; // one per configured criterion
    QRadioButton* fuzzy_;
    QRadioButton* exact_;
    QPushButton* searchButton_;
};
