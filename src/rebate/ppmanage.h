#pragma once
// The combined lists of price-protection and rebate bills, supplier and
// customer: the shared bill list over the side's combined-list table, with
// the lines of a price-protection bill (DBGridEh2) or of a rebate bill
// (DBGridEh3) below, whichever the current row is; settlements, money
// records, print and design by the bill's kind, and the delete that
// reverses the whole save. A side differs from the other by its words.
#include "purchase/billlist.h"
#include "purchase/moneyhistory.h"

class DataGrid;

// What one side's list is made of.
struct PpManageWords {
    QString partyTitle;  // "供货商名称"
    QString prefix;      // "ghsjbfl": permissions, templates, print menu
    QString headerTable; // the combined-list table
    QString partyColumn, modeColumn, dueColumn, doneColumn, openColumn;
    QString modeTitle, dueTitle, doneTitle, openTitle;
    QString hint;
    QString partyItems; // the search's party list
    QString ppLineTable, rebateLineTable;
    QList<GridColumn> prices; // the price columns of a price-protection line
    QString rebateAccessoriesTitle;
    const BillPrint* ppPrint = nullptr;
    const BillPrint* rebatePrint = nullptr;
    BillSettleAction settle;
    QString recordsCaption, recordsHint; // "退款记录(&I)"
    std::function<bool(const QString& billNo, QWidget* parent)> showRecords;
    // The list's texts, each whole.
    QString caption;        // "供货商价保、返利综合查询     (红色行表示“挂帐”)"
    QString noBills;        // records asked of an empty list
    QString noRecords;      // the bill has no money records
    QString deleteEmpty;    // caption "提示"
    QString deleteQuestion; // %1: the bill number
    QString printEmpty;
    QString exportQuestion, exportFileName;
    QString searchGroup; // "供货商价保、返利查询"
    // The money records' window.
    QString historyCaption, historyFooter, historyExportQuestion, historyFileName;
    std::function<void(Db&, const QString& billNo)> remove;
};

BillListShape PpManageShape(const PpManageWords& words);
// The list's config; `search` makes its search dialog.
ListConfig PpManageConfig(const PpManageWords& words, const BillListShape& shape,
                          std::function<QDialog*(ListWindow&)> search);
// The rebate lines of the side.
DetailGrid PpRebateDetail(const PpManageWords& words);
// The money records of one bill of the list, from the records of `kind`.
MoneyHistory PpMoneyHistory(const PpManageWords& words, MoneyHistoryKind kind, const QString& templateName);
// Loads the bill's money records and shows them in Window, or says there
// are none; false when the read failed.
template <class Window>
bool ShowPpMoneyRecords(const PpManageWords& words, const QString& billNo, QWidget* parent);

// A side's list, its rebate lines and its money records, made once.
struct PpManageConfigs {
    BillListShape shape;
    ListConfig list;
    DetailGrid rebate;
    MoneyHistory history;
};
using PpSearchMaker =
    std::function<QDialog*(const CriterionSearchConfig&, CriterionSearchDialog::Apply, QWidget*)>;
PpManageConfigs MakePpManageConfigs(const PpManageWords& words, MoneyHistoryKind records,
                                    const QString& recordsTemplate, PpSearchMaker makeSearch);

class PpManageWindow : public ListWindow {
    Q_OBJECT
public:
    PpManageWindow(const ListConfig& config, const DetailGrid& rebate, QWidget* parent = nullptr);

    DataGrid* rebateGrid() const { return DBGridEh3; }

protected:
    void done(int result) override;

private:
    // The grid of the current row's kind, with its lines.
    void showLines();

    const DetailGrid& rebate_;
    DataGrid* DBGridEh3;
};

bool NoPpMoneyRecords(const PpManageWords& words);

template <class Window>
bool ShowPpMoneyRecords(const PpManageWords& words, const QString& billNo, QWidget* parent) {
    if (!LoadMoneyRecords(Window::history(), billNo))
        return false;
    if (NoPpMoneyRecords(words))
        return true;
    return ShowMoneyHistory<Window>(billNo, parent);
}
