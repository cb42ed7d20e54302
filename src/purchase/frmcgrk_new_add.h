#pragma once
// A goods item that is not in the catalogue yet, entered from the purchase
// receipt: the item is added and received on the receipt (CgrkPickBillNo)
// as draft lines, one per serial number, in one transaction.
#include "kit/ui/basedialog.h"
#include "masterdata/categorypicktarget.h"

class NumberBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class Tfrmcgrk_new_add : public BaseDialog, public CategoryPickTarget {
    Q_OBJECT
public:
    explicit Tfrmcgrk_new_add(QWidget* parent = nullptr);
    void setPickedCategory(const QString& name, const std::optional<CategoryRates>& rates) override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void proposeCode();
    void pickCategory();
    void save();

    QLineEdit* Edtspbh;
    QToolButton* BitBtn1;
    QLineEdit* Edtspmc;
    QLineEdit* Edtpyjm;
    QLineEdit* Edtpeijian;
    QComboBox* Cmblb;
    QToolButton* btnBtnSelectSplb;
    QComboBox* Cmbdw;
    QComboBox* Cmbys;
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
    NumberBox* Edtjhjg;
    NumberBox* Edtjhsl;
    QPlainTextEdit* Meoch;
    QPushButton* Btnsave;
    QPushButton* Btnexit;
    bool shown_ = false;
};
