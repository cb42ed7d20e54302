#pragma once
// Puts the enquiries and rankings into the main window's registry.
void RegisterAnalysisWindows();
