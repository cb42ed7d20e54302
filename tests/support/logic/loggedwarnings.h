#pragma once
// Keeps what the program writes to the log (qWarning and the rest) while it
// lives, instead of the error output, so that a test can say what went there.
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LoggedWarnings {
public:
    LoggedWarnings() : previous_(qInstallMessageHandler(&record)) { sink() = &texts; }
    ~LoggedWarnings() {
        qInstallMessageHandler(previous_);
        sink() = nullptr;
    }
    LoggedWarnings(const LoggedWarnings&) = delete;
    LoggedWarnings& operator=(const LoggedWarnings&) = delete;
    QStringList texts;

private:
    static QStringList*& sink() {
        static QStringList* s = nullptr;
        return s;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& text) {
        if (sink())
            sink()->append(text);
    }
    QtMessageHandler previous_;
};
