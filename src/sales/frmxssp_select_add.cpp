/*
 * Opens the shared stock line entry dialog with the sales configuration.
 */
#include "sales/frmxssp_select_add.h"

Tfrmxssp_select_add::Tfrmxssp_select_add(QWidget* parent) : StockLineEntryDialog(SaleLineConfig(), parent) {}
