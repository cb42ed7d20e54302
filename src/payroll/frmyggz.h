#pragma once
// The staff pay and bonuses window: the generated months with their totals
// (DBGridEh1) over the salary lines of the current month (DBGridEh2). From
// it a month is generated, searched or deleted, a bonus or penalty entered
// for the employee of a line, and the records and the detail list opened.
#include "kit/ui/basedialog.h"
#include "masterdata/listwindow.h"
#include "payroll/paymonth.h"

class NumberBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

const ListConfig& PayListConfig();

class Tfrmyggz : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmyggz(QWidget* parent = nullptr);

    void buildPayroll();
    void addBonus();
    void showAllBonuses();
    void showEmployeeBonuses();
    void showDetails();
    void removeMonth();
    // The months whose payroll holds a line of the month (the month search).
    bool applyMonthSearch(const SearchCondition& condition);

private:
    // The months and lines read again after a dialog changed their figures,
    // the search in force and the month and line on screen kept.
    void reread();
};

// A dialog of one pay month: the year and month boxes, back on today at
// every showing, over an action button and 取消(&C).
class PayMonthDialog : public BaseDialog {
    Q_OBJECT
public:
    QString month() const { return boxes_.month(); }

protected:
    PayMonthDialog(const QString& caption, const QString& yearName, QWidget* parent);
    // Lays the month's panel over the buttons; the action button runs `run`.
    void arrange(QWidget* month, const QString& okName, const QString& okCaption, const QString& cancelName,
                 void (PayMonthDialog::*run)());
    void showEvent(QShowEvent* event) override;

    PayMonthBoxes boxes_;
};

// Generates the payroll of the chosen month after its questions.
class Tfrmyggz_build : public PayMonthDialog {
    Q_OBJECT
public:
    explicit Tfrmyggz_build(QWidget* parent = nullptr);
    // True when the month was generated; the dialog then closes.
    bool generate();

private:
    void runGenerate() { generate(); }
};

// Enters bonuses and penalties for one employee, one after the other.
class Tfrmyggz_jc_add : public BaseDialog {
    Q_OBJECT
public:
    Tfrmyggz_jc_add(const QString& employeeNo, const QString& name, QWidget* parent = nullptr);
    // True when the entry was written; the boxes are then empty for the next.
    bool save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString employeeNo_;
    QString name_;
    QDateEdit* date_;
    NumberBox* amount_;
    QLineEdit* reason_;
    QPushButton* ok_;
};

// Picks the month the pay window shows.
class Tfrmyggz_search : public PayMonthDialog {
    Q_OBJECT
public:
    using Apply = std::function<bool(const SearchCondition&)>;
    Tfrmyggz_search(Apply apply, QWidget* parent = nullptr);
    void search();

private:
    Apply apply_;
};
