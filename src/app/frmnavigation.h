#pragma once
// The navigation panel: ten category buttons down the left and, for the chosen category, a page
// of shortcut icons with labels. A shortcut runs its main-window entry exactly as the menu item
// does, gate included; the panel itself checks nothing. It is the one window that is not modal:
// the main window keeps it in its work area and makes a new one after it was closed.
#include <QDialog>
#include <QPointer>

#include <span>

class QLabel;
class TfrmMain;

// One shortcut of the panel: its category, the label (a line feed where it breaks) and the
// entry it runs; the icon is a picture stored with the program.
struct NavigationShortcut {
    int category;
    const char16_t* label;
    const char* handler;
    const char* icon;
};
std::span<const NavigationShortcut> NavigationShortcuts();

class TfrmNavigation : public QDialog {
    Q_OBJECT
public:
    // `main` runs the entries; the category pictures are read from the program's folder.
    explicit TfrmNavigation(TfrmMain* main);

    // Shows the page of category n (1..10) and marks its button as chosen.
    void getactive(int n);
    int activeCategory() const { return active_; }
    // The work area opens the panel at its designed size.
    QSize sizeHint() const override { return {849, 514}; }
    // Esc closes the panel with its frame in the work area, as the frame's close button does.
    void reject() override;

private:
    void loadPicture(QLabel* button, const QString& prefix);
    void buildPage(int category, QWidget* page);
    void runShortcut(const NavigationShortcut& s);

    QPointer<TfrmMain> main_;
    QList<QLabel*> buttons_; // in the order of the panel's controls, tag = category
    QList<QWidget*> pages_;
    int active_ = 0;
};

// Registers the navigation panel and the perpetual calendar with the main window.
void RegisterNavigationWindows();
