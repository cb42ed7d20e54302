/*
 * Splits a serial memo into lines and checks them in the form NormalSerial gives, so that two
 * writings of one serial count as equal and a line with an empty form counts as blank.
 */
#include "purchase/logic/serialmemo.h"

#include "kit/text/serial.h"

#include <QHash>

QStringList MemoLines(const QString& text) {
    // Splitting an empty text would give one blank line instead of none.
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one break is dropped: "A\n" gives one line, "A\n\n" gives "A" and a blank one.
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.split(u'\n');
}

int CountFilledLines(const QStringList& lines) {
    int n = 0;
    for (const QString& l : lines)
        if (!NormalSerial(l).isEmpty())
            ++n;
    return n;
}

std::optional<int> FirstBlankLine(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (NormalSerial(lines[i]).isEmpty())
            return static_cast<int>(i + 1);
    return std::nullopt;
}

std::optional<QString> FirstRepeatedLine(const QStringList& lines) {
    // Counted once: a pasted list may hold thousands of serials.
    QHash<QString, int> seen;
    for (const QString& l : lines) {
        const QString form = NormalSerial(l);
        if (seen.contains(form))
            return form;
        seen.insert(form, 1);
    }
    return std::nullopt;
}
