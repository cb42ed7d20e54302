#pragma once
// The category dialog: adds categories under the catalogue tree's selected
// node (staying open for the next one) or edits the selected category.
// SplbAddMode chooses the mode; in edit mode HandOverKey holds the name
// before editing. After a save it updates the catalogue's tree itself.
#include "kit/ui/basedialog.h"

class NumberBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class Tfrmspzl_lb_add : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmspzl_lb_add(QWidget* parent = nullptr);

    // The catalogue's tree, whose selected node a save adds to or renames.
    void setTree(QTreeWidget* tree) { tree_ = tree; }
    // The text of the parent label ("上级类别：").
    void setParentText(const QString& text);
    // Edit mode: fills the boxes from the category of that name.
    void loadCategory(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void save();
    bool checkBoxes();

    QLabel* Lbllbname;
    QLineEdit* Edtsplb;
    QLineEdit* Edtpyjm;
    NumberBox* Edtgdtcje;
    NumberBox* Edtsjtcl;
    NumberBox* Edtlrtcl;
    QPushButton* BtnSave;
    QPushButton* BtnExit;
    QTreeWidget* tree_ = nullptr;
    bool shown_ = false;
};
