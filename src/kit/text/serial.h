#pragma once
// The one form of a handset's serial number. An operator may type, scan or
// paste it with blanks around it, in lower case, with full-width digits from
// a Chinese input method or with an invisible character copied from a web
// page: every such writing names the same handset, so every serial that
// enters the program is brought to this form before it is looked up,
// compared or written.
#include <QString>

// `typed` without control and invisible (format) characters anywhere, in
// Unicode compatibility form (NFKC: full-width letters, digits and spaces
// become their ordinary ones), without spaces of any kind around it, and in
// upper case. Empty when nothing visible is left.
QString NormalSerial(const QString& typed);
