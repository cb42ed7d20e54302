#pragma once
#include <QString>

// The operating system's reason for an error number, in Chinese.
QString SystemErrorText(int error);

// Whether a failure's words end with the system's reason for a full disk or
// a used-up quota: what was written did not fit.
bool SaysDiskFull(const QString& text);

// Why the file cannot be opened for reading, in Chinese: it is missing, a
// folder, not a plain file, or not to be read.
QString FileReadFault(const QString& path);
