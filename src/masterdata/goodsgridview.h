#pragma once
// The goods grid's columns on a DataGrid: the design layout, the stored
// layout of `fieldshow` applied over it, and the save of the present widths
// and order. The catalogue uses them; so can any other grid of the same 19
// goods columns.
#include "masterdata/logic/goodsgrid.h"

class DataGrid;

// Puts the 19 design columns on the grid.
void SetupGoodsGrid(DataGrid& grid);

// The grid's columns in the order they are shown (moved columns included),
// with their present widths and visibility.
QList<GoodsGridColumn> GoodsGridColumnsShown(const DataGrid& grid);

// Applies the `fieldshow` rows to the grid's columns by present position.
// An error is shown; the rows before it stay applied.
void LoadGirdView(DataGrid& grid);
