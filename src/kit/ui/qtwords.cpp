#include "kit/ui/qtwords.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool LoadQtChinese() {
    const QString name = QStringLiteral("QtChinese");
    if (!qApp)
        return false;
    // Widgets take the default locale when they are made: month and day names
    // of the date boxes' calendars, the first day of the week.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    if (qApp->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* words = new QTranslator(qApp);
    words->setObjectName(name);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!words->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qWarning("Qt's Chinese words (qtbase_zh_CN.qm) not found in %s", qPrintable(folder));
        delete words;
        return false;
    }
    QCoreApplication::installTranslator(words);
    return true;
}
