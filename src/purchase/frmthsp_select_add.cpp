/*
 * Binds the shared stock line entry dialog to the purchase return's configuration.
 */
#include "purchase/frmthsp_select_add.h"

Tfrmthsp_select_add::Tfrmthsp_select_add(QWidget* parent)
    : StockLineEntryDialog(ReturnLineConfig(), parent) {}
