#pragma once
// The main window: menu bar, tool bar, status bar and the area that holds the
// navigation panel. Every business function is one entry of MainEntries():
// its menu item (and tool-bar button) runs the entry, which asks the
// permission gate, sets the context flags the window reads, and opens the
// window modally, freeing it when it closes. Windows of the subsystems are
// found by class name in the window registry; an entry whose window is not
// registered is shown disabled.
#include "app/mainentries.h"

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QTimer;

// Status-bar panels 0..5 (objectNames StatusBar1_Panel0..5).
enum StatusPanel { PanelOperator = 0, PanelEmpty, PanelDate, PanelWeekday, PanelClock, PanelLunar };

// The main window's caption once the operator is in: the product, the
// company in brackets when one is named, and for a shop shared on a server
// where it is (Db::sharedPlace()).
QString MainCaption(const QString& company, const QString& sharedPlace);

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The first show's work: the login, the navigation panel, the caption and
    // the status bar. Showing the window runs it once with the login, posted
    // to the event loop so that a cancelled login can end the program. Tests
    // call it directly with Login::Skip on a window they never show.
    // Returns false when the login ended the program.
    enum class Login { Ask, Skip };
    bool runFirstShow(Login login = Login::Ask);

    // Runs the entry with that handler name exactly as its menu item does
    // (the navigation panel's shortcuts use it); false for an unknown name.
    bool runEntry(QAnyStringView handler);
    // Enables the entries whose window is registered, disables the others.
    void refreshEntries();

    QString panelText(int panel) const;
    // The clock; past midnight it also moves the date, weekday and lunar panels.
    void showTime(const QDateTime& now);
    QMdiArea* mdiArea() const { return mdi_; }
    // True once an entry or the login has asked the program to end without
    // the close question (cancelled login, lock screen closed).
    bool ending() const { return ending_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void run(const MainEntry& entry);
    void openWindow(const MainEntry& entry);
    bool entryAvailable(const MainEntry& entry) const;
    void writeDatePanels(const QDate& day);
    void setPanel(int panel, const QString& text);
    void endProgram();

    void Timer1Timer();
    bool FormCloseQuery();
    void offerExitBackup();
    void Menu_system_likaiClick();
    void Menu_system_reloginClick();
    void Menu_data_compressClick();
    void Menu_help_shumingClick();
    void Menu_help_daohangClick();
    void Menu_help_aboutClick();

    QMdiArea* mdi_ = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* panels_[6] = {};
    QList<QPair<QAction*, const MainEntry*>> actions_;
    QPointer<QWidget> navigation_;
    QDate datePanelDay_; // the day the date panels show; invalid before the first show
    bool firstShowStarted_ = false;
    bool ending_ = false;
};
