/*
 * Opens the shared stock line edit dialog with the sales configuration.
 */
#include "sales/frmxssp_select_edit.h"

Tfrmxssp_select_edit::Tfrmxssp_select_edit(QWidget* parent) : StockLineEditDialog(SaleLineConfig(), parent) {}
