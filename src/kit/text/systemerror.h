#pragma once
#include <QString>

// The operating system's reason for an error number, in Chinese.
QString SystemErrorText(int error);
