#pragma once
// The employee bill enquiries: every saved sales-out bill and sales return
// (or purchase receipt and purchase return) with its handler, read from the
// scratch list tempygb and, for the bills it does not yet hold as they are,
// from their headers; with the lines of the current bill below, the bills on
// account in red, the reprint of one bill, the print of the list and its
// export. One class, configured twice. While it is open, the window brings
// tempygb up to date a few bills at a time.
#include "analysis/enquirykit.h"
#include "purchase/billprint.h"

#include <QTimer>

#include <memory>

struct EmployeeBillsConfig {
    EmployeeBills kind = EmployeeBills::Sales;
    QString caption;
    EnquiryView list;
    ListGrid lines;
    const BillPrint* outPrint = nullptr;
    const BillPrint* backPrint = nullptr;
    QString printOneName, printAllName;
    std::function<EnquirySearch()> search;
    QString searchClass;
};

const EmployeeBillsConfig& EmployeeSalesConfig();
const EmployeeBillsConfig& EmployeePurchasesConfig();

// The enquiry's list has no sales type: a sales-out bill printed from it
// shows "-----" for the type, across the place of the type's label when the
// template has one (Memo15), which then goes.
void NoSalesTypeOnBill(Report& report);

class EmployeeBillWindow : public EnquiryWindow {
    Q_OBJECT
public:
    EmployeeBillWindow(const EmployeeBillsConfig& config, QWidget* parent = nullptr);

    bool load(const SearchCondition& condition = {});
    void search();
    void printOne();

protected:
    void firstShow() override;

private:
    void reloadLines();
    // Writes the next bills of tempygb, and calls itself again for the rest.
    void writeSome();

    const EmployeeBillsConfig& config_;
    std::unique_ptr<ViewSwitch> views_;
    QTimer writer_;
};

class Tfrmygxs_bill_info : public EmployeeBillWindow {
    Q_OBJECT
public:
    explicit Tfrmygxs_bill_info(QWidget* parent = nullptr)
        : EmployeeBillWindow(EmployeeSalesConfig(), parent) {}
};

class Tfrmygcg_info : public EmployeeBillWindow {
    Q_OBJECT
public:
    explicit Tfrmygcg_info(QWidget* parent = nullptr)
        : EmployeeBillWindow(EmployeePurchasesConfig(), parent) {}
};
