#pragma once
// Registers the administration windows of the application shell.
void RegisterAdminWindows();
