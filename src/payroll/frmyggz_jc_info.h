#pragma once
// The bonus and penalty records: every entry with the employee's name and
// position, or those of one employee when the pay window opens it for its
// selected line; searched by one criterion, an entry deleted (its amount
// taken back out of its month's payroll), exported and printed.
#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"

// Set by the pay window before it opens the records: one employee only,
// and that employee's number (kept apart from any search condition).
extern bool JcInfoForEmployee;
extern QString JcInfoEmployeeNo;

const ListConfig& BonusListConfig();
const CriterionSearchConfig& BonusSearchConfig();

class Tfrmyggz_jc_info : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmyggz_jc_info(QWidget* parent = nullptr);

    // The opening list: every entry, or the employee's.
    void reload();
    void removeCurrent();
    bool forEmployee() const { return forEmployee_; }
    const QString& employeeNo() const { return employeeNo_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool forEmployee_;
    QString employeeNo_;
    bool loaded_ = false;
};

class Tfrmyggz_jc_info_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
