#pragma once
// Puts the customer, supplier, warehouse and employee lists into the window
// registry.
void RegisterPartyWindows();
