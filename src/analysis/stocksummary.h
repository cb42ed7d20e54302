#pragma once
// The purchase-sales-stock summary: one row per goods code of the stock
// lots with its stock, its value at cost, and what was bought, returned,
// sold and taken back on saved bills, with the sales profit.
#include "analysis/enquirykit.h"

#include <memory>

class Tfrmspjxczhinfo : public EnquiryWindow {
    Q_OBJECT
public:
    explicit Tfrmspjxczhinfo(QWidget* parent = nullptr);

    bool load(const SearchCondition& condition = {});
    void search();

protected:
    void firstShow() override { load(); }

private:
    std::unique_ptr<ViewSwitch> views_;
};
