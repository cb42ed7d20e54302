#pragma once
// Puts the dictionary list windows (colours, units) into the window registry.
void RegisterDictionaryWindows();
