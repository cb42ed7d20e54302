#pragma once
// The category picker: a lazy tree of `splb` from which the operator
// chooses one category for the dialog that opened it. The root and the
// built-in accessories category cannot be chosen. The choice goes to the
// target registered for each SplbPick... flag that is set; closing clears
// the three flags.
#include "masterdata/categorypicktarget.h"

#include <QDialog>

class CategoryTree;
class QToolButton;
class QTreeWidget;

class Tfrmspzl_select_lb : public QDialog {
    Q_OBJECT
public:
    // Which flag a target answers to.
    enum class Destination { SpzlAdd, SpzlSearch, CgrkNewAdd };

    explicit Tfrmspzl_select_lb(QWidget* parent = nullptr);
    void setTarget(Destination destination, CategoryPickTarget* target);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose();

    QToolButton* TBtnSelect;
    QToolButton* TBtnClose;
    QTreeWidget* TreeView1;
    CategoryTree* tree_;
    CategoryPickTarget* targets_[3] = {nullptr, nullptr, nullptr};
    bool loaded_ = false;
};
