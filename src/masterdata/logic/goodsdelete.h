#pragma once
// Deleting a goods item from the catalogue. An item whose code is held by
// stock, serial numbers, the movement ledger, a bill or draft line, a price
// protection or rebate line, a repair order or a commission row has
// business and stays: deleting it would orphan those rows.
#include "kit/db/dataset.h"

enum class GoodsDelete { Deleted, HasBusiness };

// Rows of the tables that copy goods codes which hold this code. Asked
// before the delete question, so that a refusal never follows a yes.
bool GoodsHasBusiness(Db& db, const QString& spbh);

// Deletes the grid's current item unless it has business (checked again
// inside the delete's transaction); one transaction.
GoodsDelete DeleteCurrentGoods(DataSet& grid);
