#pragma once
// Puts the goods catalogue into the window registry.
void RegisterGoodsWindows();
