#pragma once
// The stocktaking list: the two-mode stock bill list over the saved
// stocktakings and their lines; a delete takes the bill's gains and losses
// back out of the stock.
#include "masterdata/criterionsearch.h"
#include "stock/modelist.h"

const ModeListShape& StocktakingListShape();

class Tfrmkcpdmanage : public ModeList {
    Q_OBJECT
public:
    explicit Tfrmkcpdmanage(QWidget* parent = nullptr);
};

class Tfrmkcpdmanage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
