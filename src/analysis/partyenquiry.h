#pragma once
// The customer and the supplier account enquiries: pages of ledger lines of
// a party (itemised or summed per goods item, for the party in the page's
// box, a held search condition or everybody) and a page of every party's
// totals. The customer and supplier lists open them on one party through
// PartyEnquiry. One class, configured for customers and for suppliers.
#include "analysis/enquirykit.h"
#include "masterdata/partyenquiry.h"

#include <memory>

class QComboBox;
class QLabel;
class QTabWidget;

struct LedgerPageConfig {
    QString tabName, caption;
    QString suffix; // of the page's tool names: "", "1", "2"
    QString boxName, heldName;
    const LedgerView* ledger = nullptr;
    QList<EnquiryView> views; // itemised, summary
    bool* itemised = nullptr; // the view flag of the data module
    std::function<EnquirySearch()> search;
    QString searchClass;
};

struct AccountPageConfig {
    QString tabName, caption, suffix, boxName;
    EnquiryView view;
    Statement (*statement)(const QString& party) = nullptr;
};

struct PartyEnquiryConfig {
    QString caption;
    bool* fromMenu = nullptr;
    QString partySql; // the names of every party, in the dictionary's order
    QList<LedgerPageConfig> ledgers;
    AccountPageConfig account;
};

const PartyEnquiryConfig& CustomerEnquiryConfig();
const PartyEnquiryConfig& SupplierEnquiryConfig();

class PartyEnquiryWindow : public EnquiryWindow, public PartyEnquiry {
    Q_OBJECT
public:
    PartyEnquiryWindow(const PartyEnquiryConfig& config, QWidget* parent = nullptr);

    void showParty(const QString& name, int page, bool load) override;
    // What a change of page loads: the account totals, or the itemised view of a later ledger page.
    void pageChanged();
    // The view of the ledger page with its party, else its held condition.
    void loadView(int page);
    void loadAccount();
    void search(int page);
    QTabWidget* pages() const { return tabs_; }

protected:
    void firstShow() override;

private:
    struct LedgerPage {
        QComboBox* box = nullptr;
        QLabel* held = nullptr;
        SearchCondition condition;
        std::unique_ptr<ViewSwitch> views;
    };

    const PartyEnquiryConfig& config_;
    QTabWidget* tabs_;
    QList<std::shared_ptr<LedgerPage>> ledgers_;
    QComboBox* accountBox_ = nullptr;
    std::unique_ptr<ViewSwitch> account_;
};

class Tfrmkhxs_bill_info : public PartyEnquiryWindow {
    Q_OBJECT
public:
    explicit Tfrmkhxs_bill_info(QWidget* parent = nullptr)
        : PartyEnquiryWindow(CustomerEnquiryConfig(), parent) {}
};

class Tfrmghsgh_bill_info : public PartyEnquiryWindow {
    Q_OBJECT
public:
    explicit Tfrmghsgh_bill_info(QWidget* parent = nullptr)
        : PartyEnquiryWindow(SupplierEnquiryConfig(), parent) {}
};
