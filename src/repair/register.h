#pragma once
// Puts the repair windows into the main window's registry.
void RegisterRepairWindows();
