#pragma once
// The goods purchase and sales enquiries: every ledger line of the two bill
// kinds, newest first with the returns in red, or summed per goods item; a
// search dialog per view; the reprint of the bill of a line. One class,
// configured for purchases and for sales.
#include "analysis/enquirykit.h"
#include "purchase/billprint.h"

#include <memory>

struct GoodsEnquiryConfig {
    QString caption;
    const GoodsLedger* ledger = nullptr;
    QString receiptCode; // the ledger code of the first kind: 'rk', 'xs'
    QString returnType;  // the bill type drawn red: "采购退货"
    const BillPrint* outPrint = nullptr;
    const BillPrint* backPrint = nullptr;
    QList<EnquiryView> views; // details, summary
    std::function<EnquirySearch()> detailSearch, summarySearch;
    QString summaryGuard; // 查看详单 in the summary view
    QString emptyGuard;   // no details to reprint
};

const GoodsEnquiryConfig& PurchaseEnquiryConfig();
const GoodsEnquiryConfig& SalesEnquiryConfig();

class GoodsEnquiry : public EnquiryWindow {
    Q_OBJECT
public:
    GoodsEnquiry(const GoodsEnquiryConfig& config, QWidget* parent = nullptr);

    void loadDetails(const SearchCondition& condition = {});
    void loadSummary(const SearchCondition& condition = {});
    void search();
    void refresh();
    void reprint();
    ViewSwitch& views() { return *views_; }

protected:
    void firstShow() override;

private:
    const GoodsEnquiryConfig& config_;
    std::unique_ptr<ViewSwitch> views_;
};

class Tfrmsprkinfo : public GoodsEnquiry {
    Q_OBJECT
public:
    explicit Tfrmsprkinfo(QWidget* parent = nullptr) : GoodsEnquiry(PurchaseEnquiryConfig(), parent) {}
};

class Tfrmxsspinfo : public GoodsEnquiry {
    Q_OBJECT
public:
    explicit Tfrmxsspinfo(QWidget* parent = nullptr) : GoodsEnquiry(SalesEnquiryConfig(), parent) {}
};
