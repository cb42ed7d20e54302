#pragma once
// The sales history of one goods item: its sales-out and sales-return rows
// of the goods ledger, with a filter on the customer.
#include "purchase/goodshistory.h"

class Tfrmxssp_select_xsinfo : public GoodsHistoryDialog {
    Q_OBJECT
public:
    explicit Tfrmxssp_select_xsinfo(QWidget* parent = nullptr);
};

// What the line dialogs' history button does: the goods item's sales and
// sales-return rows into FDQuery7; none: "没有该商品的销售记录！"; else the
// history dialog on them.
void OpenSalesHistory(const QString& code, const QString& name, QWidget* parent);
