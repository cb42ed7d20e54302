/*
 * Builds the main window from the entry tables and runs what the operator picks. Menu items, tool
 * buttons and runEntry all end in run(), which checks that the entry is available, then opens a
 * registered window or calls a special method. The first show queues runFirstShow, which asks for
 * the login before it fills the caption and status panels from the database and the current
 * operator. An ordinary close asks first and may offer a backup; a refused login or lock screen
 * ends the program without asking, and ending_ tells the two apart.
 */
#include "app/mainwindow.h"

#include "app/frmabout.h"
#include "app/frmlikai.h"
#include "app/frmlogin.h"
#include "app/gatedialog.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/exitbackup.h"
#include "app/logic/lunar.h"
#include "app/logic/settings.h"
#include "app/logic/weekday.h"
#include "app/windowregistry.h"
#include "kit/os/os.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/keepinfront.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/screenfit.h"
#include "kit/ui/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// Optional table columns are null pointers, and this turns them into empty strings, so callers
// need no test of their own unless null has a separate meaning.
QString text(const char16_t* s) {
    return s ? QString::fromUtf16(s) : QString();
}

QString title() {
    return QString::fromUtf16(ProductTitle);
}

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// The lunar date of the day, as the status bar shows it. A day the lunar table does not reach (a
// clock set far ahead) is said so, rather than shown as the table's last day.
QString TodayLunarText(const QDate& day) {
    if (!LunarDateKnown(day))
        return QStringLiteral("超出农历表的年份（1900—2056）");
    TTransDate trans;
    trans.setDate(day);
    return trans.LunarDateToStr();
}

constexpr int ToolIconSize = 32;

// The map is built on the first call and kept. A name missing from it still gets a picture, the
// general file icon, so a new tool button works before its icon is chosen.
QStyle::StandardPixmap toolIcon(QStringView name) {
    static const QHash<QString, QStyle::StandardPixmap> icons = {
        {QStringLiteral("TBtn_DaoHang"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("TBtn_LiKai"), QStyle::SP_MediaPause},
        {QStringLiteral("TBtn_ReLogin"), QStyle::SP_BrowserReload},
        {QStringLiteral("TBtn_Spzl"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("TBtn_Ghs"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("TBtn_Khxx"), QStyle::SP_ComputerIcon},
        {QStringLiteral("TBtn_Ygxx"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("TBtn_Alert"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("TBtn_Wxsl"), QStyle::SP_DriveCDIcon},
        {QStringLiteral("TBtn_Buckup"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("TBtn_Help"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("TBtn_Exit"), QStyle::SP_DialogCloseButton},
    };
    return icons.value(name.toString(), QStyle::SP_FileIcon);
}

// Every button gets a picture of the bar's size, so the captions line up
// whatever sizes the style's pictures come in.
QIcon toolBarIcon(QStyle* style, QStringView name) {
    const QIcon source = style->standardIcon(toolIcon(name));
    QIcon icon;
    // Both modes are filled because refreshEntries greys out buttons whose window is not
    // registered, and the disabled picture has to match the normal one in size.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap pm = source.pixmap(QSize(ToolIconSize, ToolIconSize), mode);
        // A style may hand back a smaller picture than the one asked for. A 16 by 16 picture is
        // enlarged to 32 by 32, and a 24 by 12 one becomes 32 by 16, since the proportions are
        // kept.
        if (pm.width() < ToolIconSize)
            pm = pm.scaled(ToolIconSize, ToolIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        icon.addPixmap(pm, mode);
    }
    return icon;
}

// The lock screen hides the main window; closing the lock screen must not
// count as closing the program's last window.
class KeepRunningWhileHidden {
public:
    // The old setting is saved by the initialiser before the body overwrites it, and the
    // destructor puts back that value rather than plain true, so guards can be nested.
    KeepRunningWhileHidden() : was_(QApplication::quitOnLastWindowClosed()) {
        QApplication::setQuitOnLastWindowClosed(false);
    }
    ~KeepRunningWhileHidden() { QApplication::setQuitOnLastWindowClosed(was_); }
    KeepRunningWhileHidden(const KeepRunningWhileHidden&) = delete;
    KeepRunningWhileHidden& operator=(const KeepRunningWhileHidden&) = delete;

private:
    bool was_;
};

} // namespace

// Each part is added only when it is known. With company "AB" and place "srv" the result is the
// title, four spaces, "[AB]", four more spaces and "srv"; with both empty it is the bare title.
QString MainCaption(const QString& company, const QString& sharedPlace) {
    QString caption = title();
    if (!company.isEmpty())
        caption += QStringLiteral("    [") + company + u']';
    if (!sharedPlace.isEmpty())
        caption += QStringLiteral("    ") + sharedPlace;
    return caption;
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(title());

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdi_);

    buildMenus();
    buildToolBar();
    buildStatusBar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    Timer1->start();

    // Has to follow both builders, because it walks actions_, which they fill.
    refreshEntries();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    auto menuFor = [&](const MainEntry& e) {
        const QString group = text(e.group);
        QMenu*& top = menus[group];
        if (!top) {
            top = menuBar()->addMenu(group);
            // Qt menus do not show the tool tips of their items unless told to, and the hints from
            // the table, such as the one on the supplier payables row, would stay unseen.
            top->setToolTipsVisible(true);
            // Availability is worked out again each time a menu opens, so the items reflect the
            // window registry as it is at that moment.
            connect(top, &QMenu::aboutToShow, this, &TfrmMain::refreshEntries);
        }
        if (!e.submenu)
            return top;
        QMenu*& sub = menus[group + u'\n' + text(e.submenu)];
        if (!sub) {
            sub = top->addMenu(text(e.submenu));
            connect(sub, &QMenu::aboutToShow, this, &TfrmMain::refreshEntries);
        }
        return sub;
    };
    for (const MainEntry& e : MainEntries()) {
        QMenu* menu = menuFor(e);
        if (e.action == EntryAction::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(text(e.caption));
        a->setObjectName(QLatin1StringView(e.handler));
        if (e.hint)
            a->setToolTip(text(e.hint));
        if (e.shortcut)
            a->setShortcut(QKeySequence(text(e.shortcut)));
        // The captured reference names a row of the static table, not the loop variable, so it is
        // still valid when the item is clicked long after this loop has ended.
        connect(a, &QAction::triggered, this, [this, &e] { run(e); });
        actions_.append({a, &e});
    }
}

void TfrmMain::buildToolBar() {
    QToolBar* bar = addToolBar(QString());
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(ToolIconSize, ToolIconSize));
    // The bar's own show/hide action appears in the main window's context menu; disabling it keeps
    // the operator from hiding the tool bar.
    bar->toggleViewAction()->setEnabled(false);
    for (const ToolButtonEntry& b : ToolBarEntries()) {
        if (!b.name) {
            bar->addSeparator();
            continue;
        }
        const MainEntry* e = FindMainEntry(QLatin1StringView(b.handler));
        // The click handler below dereferences e, so each handler in the tool-bar table must have
        // its row in the menu table.
        Q_ASSERT(e);
        QAction* a = bar->addAction(toolBarIcon(style(), QString::fromLatin1(b.name)), text(b.caption));
        a->setObjectName(QLatin1StringView(b.name));
        a->setToolTip(text(b.hint));
        connect(a, &QAction::triggered, this, [this, e] { run(*e); });
        actions_.append({a, e});
    }
}

void TfrmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    struct Panel {
        int width;
        Qt::Alignment align;
    };
    // The position in this array is the panel's index, matched with the Panel constants. The six
    // here, the loop bound and the range test in panelText must change together.
    const Panel layout[6] = {{180, Qt::AlignLeft},   {400, Qt::AlignHCenter}, {90, Qt::AlignHCenter},
                             {90, Qt::AlignHCenter}, {90, Qt::AlignHCenter},  {90, Qt::AlignLeft}};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(bar);
        l->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
        l->setAlignment(layout[i].align | Qt::AlignVCenter);
        l->setFrameStyle(QFrame::Panel | (i == PanelOperator ? QFrame::Raised : QFrame::Sunken));
        l->setMinimumWidth(Scaled(layout[i].width));
        // The last panel takes the rest of the bar, so a long lunar date shows whole.
        if (i < PanelLunar)
            l->setMaximumWidth(Scaled(layout[i].width));
        // Stretch 1 goes to the lunar panel and 0 to the others, so the spare width of the bar
        // falls to it alone.
        bar->addWidget(l, i == PanelLunar ? 1 : 0);
        panels_[i] = l;
    }
    setPanel(PanelLunar, QStringLiteral("  "));
}

void TfrmMain::setPanel(int panel, const QString& s) {
    panels_[panel]->setText(s);
}

// Unlike setPanel, which trusts its caller to pass a Panel constant, this accepts any number: -1
// or 6 gives an empty string.
QString TfrmMain::panelText(int panel) const {
    return panel >= 0 && panel < 6 ? panels_[panel]->text() : QString();
}

void TfrmMain::writeDatePanels(const QDate& day) {
    setPanel(PanelDate, day.toString(QStringLiteral("yyyy-MM-dd")));
    setPanel(PanelWeekday, WeekdayName(day));
    setPanel(PanelLunar, QStringLiteral("  农历  ") + TodayLunarText(day));
    // Remembers which day the three panels show. showTime compares against it, so a path that
    // wrote them without setting it would upset the change at midnight.
    datePanelDay_ = day;
}

void TfrmMain::Timer1Timer() {
    showTime(QDateTime::currentDateTime());
}

// Called each second by Timer1. At 23:59:59 only the clock text changes; one tick later now.date()
// differs from the remembered day and the date, weekday and lunar panels are rewritten once. While
// no valid day is remembered, the date panels are left alone.
void TfrmMain::showTime(const QDateTime& now) {
    setPanel(PanelClock, now.toString(QStringLiteral("HH:mm:ss")));
    // The program stays open for days: the date panels follow the clock.
    if (datePanelDay_.isValid() && now.date() != datePanelDay_)
        writeDatePanels(now.date());
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Three kinds of show must not start a login: one after the first start, one that follows the
    // lock screen, and one sent by the window system itself, as when a minimised window is
    // restored.
    if (firstShowStarted_ || ShowAfterUnlock || event->spontaneous())
        return;
    firstShowStarted_ = true;
    // Posted, so that the login runs inside the event loop and its
    // cancel can end it.
    QTimer::singleShot(0, this, [this] { runFirstShow(Login::Ask); });
}

// Returns false only when the login is refused, in which case the program is already ending. A
// failure while reading the settings is reported and still gives true, with the remaining steps of
// the try block skipped.
bool TfrmMain::runFirstShow(Login login) {
    // Set here as well as in showEvent, so that a caller who runs this directly does not get a
    // second login from a later show.
    firstShowStarted_ = true;
    if (login == Login::Ask) {
        Tfrmlogin dialog;
        KeepInFrontOf(&dialog, this);
        if (OpenModal(dialog) != QDialog::Accepted) {
            endProgram();
            return false;
        }
    }
    HourglassGuard hourglass;
    try {
        Menu_help_daohangClick();
        const QString company = ReadBaseSetText(DM->db(), u"gs_name");
        // A shop shared on a server says which one the program works on.
        const QString shared = DM->db().sharedPlace();
        setWindowTitle(MainCaption(company, shared));
        setPanel(PanelOperator, QStringLiteral("当前操作员：") + CurrentOperator);
        writeDatePanels(QDate::currentDate());
    } catch (const std::exception& e) {
        Msg::error(errorText(e), title());
    }
    refreshEntries();
    return true;
}

void TfrmMain::endProgram() {
    ending_ = true;
    // exit, not quit: quit would ask the windows to close, and this end
    // skips the close question.
    QCoreApplication::exit(0);
}

// Asks only whether the entry can work at all: the three actions that need a window class depend
// on the registry, the others are always available and a separator never is. The operator's
// permission plays no part, so an item may be enabled and still be refused in openWindow.
bool TfrmMain::entryAvailable(const MainEntry& e) const {
    switch (e.action) {
    case EntryAction::OpenWindow:
    case EntryAction::PassEdit:
    case EntryAction::Navigation:
        return IsWindowRegistered(text(e.windowClass));
    default:
        return e.action != EntryAction::Separator;
    }
}

void TfrmMain::refreshEntries() {
    for (const auto& [action, entry] : std::as_const(actions_))
        action->setEnabled(entryAvailable(*entry));
}

// True means that the handler exists, not that its window opened; an unavailable entry or a
// refused permission also ends in true.
bool TfrmMain::runEntry(QAnyStringView handler) {
    const MainEntry* e = FindMainEntry(handler);
    if (!e)
        return false;
    run(*e);
    return true;
}

void TfrmMain::run(const MainEntry& e) {
    // Tested again because runEntry arrives here without passing through an action, so a
    // greyed-out item alone would not stop it.
    if (!entryAvailable(e))
        return;
    try {
        switch (e.action) {
        case EntryAction::Separator:
            break;
        case EntryAction::OpenWindow:
        case EntryAction::PassEdit:
            openWindow(e);
            break;
        case EntryAction::Lock:
            Menu_system_likaiClick();
            break;
        case EntryAction::Relogin:
            Menu_system_reloginClick();
            break;
        case EntryAction::Exit:
            close();
            break;
        case EntryAction::Compress:
            Menu_data_compressClick();
            break;
        case EntryAction::Help:
            Menu_help_shumingClick();
            break;
        case EntryAction::Navigation:
            Menu_help_daohangClick();
            break;
        case EntryAction::About:
            Menu_help_aboutClick();
            break;
        }
    } catch (const std::exception& ex) {
        // Exceptions stop here and become a message, because they must not travel out through Qt's
        // signal delivery.
        Msg::error(errorText(ex), title());
    }
}

// The order matters: a refused permission leaves the context flag untouched, and the flag is set
// before the window is created so that its constructor can already read it. For the charge
// enquiry, WxsfInfoForBill is false before Tfrmwxsl_sf_info is made. The flag is not put back
// afterwards.
void TfrmMain::openWindow(const MainEntry& e) {
    if (e.permission && !CheckPermission(QStringView(e.permission)))
        return;
    if (e.contextFlag)
        *e.contextFlag = e.contextValue;
    // Made without a parent and owned by this pointer, so the window is destroyed as soon as
    // OpenModal returns.
    std::unique_ptr<QDialog> window(CreateWindow(text(e.windowClass), nullptr));
    if (!window)
        return;
    if (e.action == EntryAction::PassEdit)
        if (auto* name = window->findChild<QLineEdit*>(QStringLiteral("EdtName")))
            name->setText(CurrentOperator);
    OpenModal(*window);
}

void TfrmMain::Menu_system_likaiClick() {
    // Declared first so that it is destroyed last: the setting comes back only after the lock
    // screen is gone and the main window is shown again or the program told to end.
    KeepRunningWhileHidden keep;
    hide();
    int result = QDialog::Rejected;
    {
        Tfrmlikai lock;
        KeepInFrontOf(&lock, this);
        result = OpenModal(lock);
    }
    if (result == QDialog::Accepted) {
        // Must be set before show(), since showEvent reads it to tell an unlock from a first
        // start.
        ShowAfterUnlock = true;
        show();
    } else {
        endProgram();
    }
}

void TfrmMain::Menu_system_reloginClick() {
    Tfrmrelogin dialog;
    KeepInFrontOf(&dialog, this);
    // A cancelled change returns before the flag or any panel is touched, so the window stays as
    // it was.
    if (OpenModal(dialog) != QDialog::Accepted)
        return;
    ShowAfterUnlock = false;
    setPanel(PanelOperator, QStringLiteral("当前操作员：") + CurrentOperator);
    setPanel(PanelWeekday, WeekdayName(QDate::currentDate()));
    show();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // With ending_ set the question is skipped, so a close that arrives while the program is
    // already ending does not ask again.
    if (!ending_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // The data module closes its connection when the program ends.
    ending_ = true;
    QCoreApplication::exit(0);
}

// Only a "no" to the first question keeps the window open. Declining the backup, or a backup that
// fails, still lets the program end after the message. Clauses are tried from top to bottom, so a
// type derived from std::exception needs its own clause above the last one to get its own message.
bool TfrmMain::FormCloseQuery() {
    if (!Msg::yesNo(QStringLiteral("确定要退出 晴岩手机销售管理系统 吗？"), QStringLiteral("提示")))
        return false;
    try {
        offerExitBackup();
    } catch (const BackupTimeNotRecorded& e) {
        // The copy is made; only its time is missing.
        Msg::warning(e.text(), QStringLiteral("退出备份提示"));
    } catch (const BackupError& e) {
        Msg::error(e.text(), QStringLiteral("退出备份提示"));
    } catch (const std::exception& e) {
        Msg::error(errorText(e), title());
    }
    return true;
}

void TfrmMain::offerExitBackup() {
    // The window can be closed before a database is open; there is nothing to copy then and no
    // question is asked.
    if (!DM || !DM->connected())
        return;
    Db& db = DM->db();
    if (!ReadBaseSetBool(db, u"back_hint"))
        return;
    const QString folder = ExitBackupFolder(ReadBaseSetText(db, u"backpath"), ProgramDir());
    if (!Msg::yesNo(QStringLiteral("您确实要备份数据吗？备份数据将存放\n\n在〖%1〗中！").arg(folder),
                    QStringLiteral("提示")))
        return;
    QString file;
    {
        HourglassGuard hourglass;
        // Redraws at once, since the copy below blocks the event loop and the area under the
        // closed question would otherwise stay unpainted.
        repaint();
        file = RunExitBackup(db, folder, QDateTime::currentDateTime());
    }
    Msg::info(QStringLiteral("数据已成功备份为〖%1〗文件！").arg(file), QStringLiteral("退出备份提示"));
}

void TfrmMain::Menu_data_compressClick() {
    // run() does not check permissions for this action, so the column is named here as well as in
    // the entry table; a rename has to reach both.
    if (!CheckPermission(u"sjwh_sjys"))
        return;
    if (!Msg::yesNo(QStringLiteral("确实要压缩和修复数据库文件吗？"), QStringLiteral("提示")))
        return;
    QString done;
    {
        HourglassGuard hourglass;
        done = CompactDatabase(DM->db());
    }
    Msg::info(done, QStringLiteral("提示"));
}

void TfrmMain::Menu_help_shumingClick() {
    // The name is appended directly, which relies on ProgramDir() ending in a separator.
    const QString file = ProgramDir() + QStringLiteral("help.chm");
    if (!QFileInfo::exists(file)) {
        Msg::warning(QStringLiteral("没有找到帮助文件〖%1〗！").arg(file), QStringLiteral("提示"));
        return;
    }
    if (!OpenWithDesktop(file))
        Msg::warning(QStringLiteral("无法打开帮助文件〖%1〗，请确认本机装有可以打开它的程序。").arg(file),
                     QStringLiteral("提示"));
}

// The panel is made once and reused while it lives, so choosing the entry again only brings back
// the existing one. After it has been closed, the next call builds a new one.
void TfrmMain::Menu_help_daohangClick() {
    if (!navigation_) {
        QDialog* panel = CreateWindow(QStringLiteral("TfrmNavigation"), this);
        // runFirstShow calls this without the check in entryAvailable, so an unregistered class is
        // met here and simply leaves the area empty.
        if (!panel)
            return;
        // Closing the panel frees it, which clears navigation_.
        QMdiSubWindow* sub = mdi_->addSubWindow(panel);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        KeepInArea(sub);
        navigation_ = panel;
    }
    // Once added to the area, the panel's parent is its sub-window, and both have to be visible
    // for the panel to appear.
    if (QWidget* sub = navigation_->parentWidget())
        sub->show();
    navigation_->show();
}

void TfrmMain::Menu_help_aboutClick() {
    Tfrmabout about;
    OpenModal(about);
}
