#pragma once
// Puts the stock windows into the main window's registry.
void RegisterStockWindows();
