#pragma once
// The purchase history of one goods item: its receipt and purchase-return
// rows of the goods ledger, with a filter on the supplier.
#include "purchase/goodshistory.h"

class Tfrmrksp_select_rkinfo : public GoodsHistoryDialog {
    Q_OBJECT
public:
    explicit Tfrmrksp_select_rkinfo(QWidget* parent = nullptr);
};

// What the line dialogs' history button does: the goods item's receipt and
// return rows into FDQuery7; none: "没有该商品的进货记录！"; else the
// history dialog on them.
void OpenPurchaseHistory(const QString& code, const QString& name, QWidget* parent);
