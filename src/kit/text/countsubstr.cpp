/*
 * Counts by the length lost on removal: 5 characters cut to 2 by a one-character `sub` give 3.
 */
#include "kit/text/countsubstr.h"

int CountSubStr(const QString& s, const QString& sub) {
    if (sub.isEmpty())
        return 0;
    QString rest = s;
    rest.remove(sub, Qt::CaseSensitive);
    return static_cast<int>((s.size() - rest.size()) / sub.size());
}
