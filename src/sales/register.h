#pragma once
// Puts the sales windows into the main window's registry.
void RegisterSalesWindows();
