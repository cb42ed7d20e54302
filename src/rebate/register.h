#pragma once
// Puts the price-protection and rebate windows into the main window's registry.
void RegisterRebateWindows();
