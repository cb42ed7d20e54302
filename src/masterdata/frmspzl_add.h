#pragma once
// The goods dialog. Add mode (SpzlAddMode) appends items to the catalogue's
// grid dataset and stays open for the next one, keeping category and rates;
// edit mode rewrites the grid's current item, carries a new code and texts
// into every table that copies them, and closes.
#include "kit/ui/basedialog.h"
#include "masterdata/categorypicktarget.h"

class DataSet;
class NumberBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
struct GoodsItem;

class Tfrmspzl_add : public BaseDialog, public CategoryPickTarget {
    Q_OBJECT
public:
    // `grid` is the catalogue's grid dataset (DM->FDQuery8), open on `kcxx`
    // with its `id`; in edit mode its current row is the item edited.
    explicit Tfrmspzl_add(DataSet& grid, QWidget* parent = nullptr);

    // What the catalogue fills in before an add: the category of its
    // selected node (left empty for the root and the accessories) and that
    // node's rates.
    void presetCategory(const QString& name, const CategoryRates& rates);
    void setPickedCategory(const QString& name, const std::optional<CategoryRates>& rates) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillLists();
    void fillFromGrid();
    void proposeCode();
    void pickCategory();
    void save();
    bool checkBoxes(GoodsItem& item);
    void clearForNext();
    void setRates(const CategoryRates& rates);

    DataSet& grid_;
    QLineEdit* Edtspbh;
    QLineEdit* Edtspmc;
    QLineEdit* Edtpyjm;
    QLineEdit* Edtpeijian;
    QComboBox* Edtlb;
    QComboBox* Edtdw;
    QLineEdit* Edtcd;
    NumberBox* Edtbxsj;
    NumberBox* Edtjj;
    NumberBox* Edtsj;
    NumberBox* Edtpfj;
    NumberBox* Edtkcsx;
    NumberBox* Edtkcxx;
    NumberBox* Edtgdtcje;
    NumberBox* Edtsjtcl;
    NumberBox* Edtlrtcl;
    QLineEdit* Edtbz;
    QPushButton* BtnSave;
    QPushButton* BtnExit;
    QToolButton* BtnSelectSplb;
    QToolButton* BitBtn1;
    bool shown_ = false;
};
