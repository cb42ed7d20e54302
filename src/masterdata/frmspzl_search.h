#pragma once
// The goods search: text conditions (fuzzy or exact), the last receipt date
// range and comparisons on the number columns, combined into the search
// condition with every value bound; the catalogue's grid query is loaded
// again with it.
#include "kit/ui/basedialog.h"
#include "masterdata/categorypicktarget.h"

#include <QList>

class NumberBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class Tfrmspzl_search : public BaseDialog, public CategoryPickTarget {
    Q_OBJECT
public:
    explicit Tfrmspzl_search(QWidget* parent = nullptr);

    void search();
    void setPickedCategory(const QString& name, const std::optional<CategoryRates>& rates) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct NumberCondition {
        QString column;
        QComboBox* op;
        NumberBox* value;
        QString missing; // asked for when an operator has no value
        bool whole;
    };
    void addNumber(QGridLayout* grid, const QString& label, const QString& column, bool whole,
                   const QString& defaultText, const QString& missing, const QString& invalid,
                   const QString& unit = {});
    void pickCategory();

    QLineEdit* Edtspbh;
    QLineEdit* Edtspmc;
    QLineEdit* Edtpyjm;
    QLineEdit* Edtpeijian;
    QComboBox* Cmbsplb;
    QToolButton* BtnSelectSplb;
    QComboBox* Cmbdw;
    QLineEdit* Edtcd;
    QLineEdit* Edtbz;
    QCheckBox* Check1;
    QDateEdit* DT_Zjjhrq_1;
    QDateEdit* DT_Zjjhrq_2;
    QRadioButton* Opt1;
    QRadioButton* Opt2;
    QPushButton* BtnSearch;
    QPushButton* CancelBtn;
    QList<NumberCondition> numbers_;
    bool shown_ = false;
};
