#pragma once
// Puts the staff pay windows into the main window's registry.
void RegisterPayrollWindows();
