#include "kit/text/serial.h"

QString NormalSerial(const QString& typed) {
    QString visible;
    visible.reserve(typed.size());
    for (const QChar c : typed) {
        // Control characters (tabs, line breaks) and format characters (zero
        // width spaces and joiners, the byte order mark, soft hyphens) show
        // nothing, wherever they stand.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        visible.append(c);
    }
    return visible.normalized(QString::NormalizationForm_KC).trimmed().toUpper();
}
