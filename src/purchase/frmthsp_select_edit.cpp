/*
 * Gives the shared stock line edit dialog the purchase return's configuration.
 */
#include "purchase/frmthsp_select_edit.h"

Tfrmthsp_select_edit::Tfrmthsp_select_edit(QWidget* parent)
    : StockLineEditDialog(ReturnLineConfig(), parent) {}
