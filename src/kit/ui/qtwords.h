#pragma once
// Qt's own words (the print and file dialogs, the edit menu of every text
// box) in Chinese, from Qt's translations as the system packages them.

// Installs the translation once for the application; false, with the
// reason in the log, when it is not installed (Qt then speaks English).
bool LoadQtChinese();
