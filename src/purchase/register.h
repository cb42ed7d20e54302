#pragma once
// Puts the windows of purchasing into the window registry.
void RegisterPurchaseWindows();
