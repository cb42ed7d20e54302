#pragma once
// Qt's own words (the print and file dialogs, the edit menu of every text
// box, the calendar of every date box) in Chinese, from Qt's translations as
// the system packages them, and Chinese dates and numbers, whatever language
// the machine runs in.

// Makes Chinese the default locale and installs the translation once for the
// application; false, with the reason in the log, when the translation is
// not installed (Qt's dialogs then speak English, its calendars Chinese).
bool LoadQtChinese();
