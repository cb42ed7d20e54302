#include "purchase/logic/serialmemo.h"

QStringList MemoLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(u'\n'))
        t.chop(1);
    return t.split(u'\n');
}

int CountFilledLines(const QStringList& lines) {
    int n = 0;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            ++n;
    return n;
}

std::optional<int> FirstBlankLine(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().isEmpty())
            return static_cast<int>(i + 1);
    return std::nullopt;
}

std::optional<QString> FirstRepeatedLine(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (qsizetype j = i + 1; j < lines.size(); ++j)
            if (lines[i] == lines[j])
                return lines[i];
    return std::nullopt;
}
