#pragma once
// Puts the sales windows into the main window's registry.
void RegisterSalesWindows();
// The point of sale's windows (pos_register.cpp).
void RegisterPosWindows();
// The sales-out and sales-return lists (lists_register.cpp).
void RegisterSalesListWindows();
