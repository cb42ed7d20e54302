#pragma once
// Puts the windows of the master data into the window registry.
void RegisterMasterdataWindows();
