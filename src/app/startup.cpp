#include "app/startup.h"

#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/mainwindow.h"
#include "kit/os/os.h"
#include "kit/os/singleinstance.h"
#include "kit/db/saverefused.h"
#include "kit/os/wholefile.h"
#include "kit/ui/msg.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>

int RunProgram(QApplication& app) {
    SingleInstance instance(Setting("QY_INSTANCE_NAME", QStringLiteral("qymobile")));
    if (!instance.isFirst())
        return 0;

    const QString title = QString::fromUtf16(ProductTitle);
    QApplication::setApplicationDisplayName(QString());
    app.setApplicationName(title);

    const QString path = ProgramDir() + QString::fromLatin1(DatabaseFileName);
    // A shop shared on a database server instead of the file beside the program.
    const QString server = qEnvironmentVariable("QY_DATABASE_URL");
    if (server.isEmpty() && !QFileInfo::exists(path)) {
        Msg::error(QStringLiteral("没有找到数据库文件“qymobile.db”，重新安装软件可能会解决问题。"),
                   QStringLiteral("错误"));
        return 1;
    }
    RemoveRestoreLeftovers(path, ProgramDir() + QStringLiteral("backup/"));
    RemoveUnfinishedWrites(ProgramDir() + QStringLiteral("report/"));
    // Upgrading a file made by an earlier version takes seconds on a file of
    // years, before any window is up: the operator sees why.
    std::unique_ptr<QLabel> notice;
    SetUpgradeNotice([&](const QString& text) {
        if (text.isEmpty()) {
            notice.reset();
            return;
        }
        if (!notice) {
            notice = std::make_unique<QLabel>();
            notice->setObjectName(QStringLiteral("UpgradeNotice"));
            notice->setWindowTitle(title);
            notice->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
            notice->setMargin(24);
            notice->setWordWrap(true);
            notice->setMinimumWidth(420);
        }
        notice->setText(text);
        notice->adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            notice->move(screen->availableGeometry().center() - notice->rect().center());
        notice->show();
        QCoreApplication::processEvents();
    });
    struct EndNotice {
        ~EndNotice() { SetUpgradeNotice({}); }
    } endNotice;
    std::unique_ptr<TDM> dm;
    try {
        dm = server.isEmpty() ? std::make_unique<TDM>(path, DatabasePassword())
                              : std::make_unique<TDM>(ServerAddress{server});
    } catch (const DbError& e) {
        notice.reset();
        // Another computer is writing (or upgrading the file): no fault, only
        // open again.
        if (e.busy())
            Msg::warning(e.text(), title);
        else
            Msg::error(e.text(), title);
        return 1;
    } catch (const SaveRefused& e) {
        // The opening's own refusals are said in their words.
        notice.reset();
        Msg::exception(e);
        return 1;
    } catch (const std::exception& e) {
        // Anything else ends the start with a word, never silently.
        notice.reset();
        qWarning("opening the database failed: %s", e.what());
        Msg::error(QStringLiteral("打开数据库时出了意外的错误，软件没有启动。请重新启动本软件；仍然不行时，"
                                  "请让管理员用 qyshopdb check 检查数据库。"),
                   title);
        return 1;
    }
    DM = dm.get();
    notice.reset();
    if (!dm->repaired().isEmpty())
        Msg::info(QStringLiteral("数据库的结构被改动过，与本软件的不同。启动时已经修复：\n\n%1。")
                      .arg(dm->repaired().join(QStringLiteral("；\n"))),
                  title);
    // While the operator signs in.
    dm->db().readAhead();
    // Backups go to the folder last chosen.
    try {
        RemoveBackupLeftovers(ExitBackupFolder(ReadBaseSetText(dm->db(), u"backpath"), ProgramDir()));
    } catch (const DbError& e) {
        qWarning("backup folder not read: %s", qPrintable(e.text()));
    }

    int code = 0;
    {
        TfrmMain mainWindow;
        QObject::connect(&instance, &SingleInstance::raiseRequested, &mainWindow, [&mainWindow] {
            if (mainWindow.isMinimized())
                mainWindow.showNormal();
            mainWindow.raise();
            mainWindow.activateWindow();
            // The window the operator has to answer first (the sign-in, the
            // lock screen, an open window) comes up in front of it.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (modal->isMinimized())
                    modal->showNormal();
                modal->raise();
                modal->activateWindow();
            }
        });
        // Without a window manager (a bare X server) maximising does
        // nothing, so start from the whole screen.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            mainWindow.setGeometry(screen->availableGeometry());
        mainWindow.showMaximized();
        code = app.exec();
    }
    DM = nullptr;
    return code;
}
