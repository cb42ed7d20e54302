#pragma once
// Trimming as the typed texts of this system are trimmed: blanks and control
// characters go, a full-width space stays (Chinese text is indented with it,
// and a password may hold it).
#include <QString>

// `s` without the characters up to U+0020 at either end.
QString TrimBlanks(const QString& s);
