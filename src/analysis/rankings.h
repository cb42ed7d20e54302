#pragma once
// The three sales rankings (goods, customers, salesmen): the first N keys by
// net quantity sold from the commission ledger, with amounts, profit, margin
// and commission, over everything or over a date range and warehouse. One
// class, configured three times.
#include "analysis/enquirykit.h"

#include <memory>

class QLineEdit;

struct RankingConfig {
    RankingKind kind = RankingKind::Goods;
    QString caption;
    QString defaultCount;
    QString buttonHint;
    QString exportName; // "商品销售排行前%1名的资料"
    EnquiryView view;
    QString dateLabel;
    LocateBox nameBox; // name of the box; a customer or salesman box has its quick locate
    QString nameLabel;
    QString nameSql; // the list of the name box; none: a plain box matched by containment
};

const RankingConfig& GoodsRankingConfig();
const RankingConfig& CustomerRankingConfig();
const RankingConfig& SalesmanRankingConfig();

class RankingWindow : public EnquiryWindow {
    Q_OBJECT
public:
    RankingWindow(const RankingConfig& config, QWidget* parent = nullptr);

    // The ranking over everything for the N in the box, N checked first.
    void topN();
    void refresh();
    bool rankSearched(const RankingCriteria& criteria);
    void search();
    QLineEdit* countBox() const { return count_; }

protected:
    void firstShow() override { refresh(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool run(const RankingCriteria& criteria);

    const RankingConfig& config_;
    std::unique_ptr<ViewSwitch> views_;
    QLineEdit* count_;
};

// The search of a ranking: a date range, a shipping warehouse and a name.
class RankingSearchDialog : public BaseDialog {
    Q_OBJECT
public:
    RankingSearchDialog(const RankingConfig& config, RankingWindow& window);

private:
    RankingWindow& window_;
};

class Tfrmspxs_index : public RankingWindow {
    Q_OBJECT
public:
    explicit Tfrmspxs_index(QWidget* parent = nullptr) : RankingWindow(GoodsRankingConfig(), parent) {}
};
class Tfrmkhxs_index : public RankingWindow {
    Q_OBJECT
public:
    explicit Tfrmkhxs_index(QWidget* parent = nullptr) : RankingWindow(CustomerRankingConfig(), parent) {}
};
class Tfrmygxs_index : public RankingWindow {
    Q_OBJECT
public:
    explicit Tfrmygxs_index(QWidget* parent = nullptr) : RankingWindow(SalesmanRankingConfig(), parent) {}
};
