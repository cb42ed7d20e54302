// The navigation panel: its categories and pages, its pictures, and every shortcut running its
// main-window entry through the permission gate.
#include "app/frmnavigation.h"
#include "app/logic/password.h"
#include "app/logic/settings.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compared as a whole string by the two tests that run as an operator without rights, so a change
// of wording in the program has to be repeated here.
const QString Refusal = u"对不起，您没有这个权限！"_s;

// Left click on a control, as the operator gives it.
void clickOn(QWidget* w) {
    // A fatal assertion in a helper returns from the helper alone. With a null control the failure
    // is recorded, nothing is sent, and the calling test goes on to its next line.
    ASSERT_TRUE(w);
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The button causing the event is still the left one, but the set of buttons held down is
    // empty, because it is already up when a release arrives.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Delivery is synchronous: whatever the click sets off has finished when clickOn returns, so
    // callers can check the result at once, without an event loop.
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

// Drops the five characters of "Menu_" in front and the five of "Click" behind, hence the 10.
// "Menu_help_daohangClick" has 22 characters, so 12 are kept from position 5: "help_daohang". The
// panel's controls carry this name after "Img_" and "Lbl_".
QString shortName(const NavigationShortcut& s) {
    QString name = QString::fromLatin1(s.handler);
    return name.mid(5, name.size() - 10);
}

// Stand-ins for every window an entry opens, each named after its class.
class StandIns {
public:
    StandIns() {
        for (const MainEntry& e : MainEntries()) {
            if (!e.windowClass || (e.action != EntryAction::OpenWindow && e.action != EntryAction::PassEdit))
                continue;
            const QString c = QString::fromUtf16(e.windowClass);
            if (IsWindowRegistered(c))
                continue;
            // The class name is captured by copy, since the factory is called long after this turn
            // of the loop. It becomes the dialog's object name, by which a test tells which window
            // was opened.
            RegisterWindow(c, [c](QWidget* parent) {
                auto* d = new QDialog(parent);
                d->setObjectName(c);
                return d;
            });
            mine_ << c;
        }
    }
    // Takes back just the names this object added; registrations found in place at construction
    // are left alone.
    ~StandIns() {
        for (const QString& c : mine_)
            UnregisterWindow(c);
    }

private:
    QStringList mine_;
};

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        const QDir built(BuiltProgramDir() + u"/picture"_s);
        QDir().mkpath(tp.dir() + u"picture"_s);
        // The tests work on copies, so one of them can delete a picture without touching the built
        // program. The folder from tp.dir() is joined without a slash and must end in one, unlike
        // BuiltProgramDir().
        for (const QString& f : built.entryList(QDir::Files))
            QFile::copy(built.filePath(f), tp.dir() + u"picture/"_s + f);
        main = std::make_unique<TfrmMain>();
        main->refreshEntries();
    }
    // The panel is a child of the main window but owned by the caller's pointer. Being a local of
    // the test, it is destroyed before the fixture's main window, and so leaves its parent's child
    // list before the parent deletes its children.
    std::unique_ptr<TfrmNavigation> panel() { return std::make_unique<TfrmNavigation>(main.get()); }
    QStringList visiblePages(TfrmNavigation& nav) {
        QStringList shown;
        // isVisibleTo asks whether the page would show if the panel did. The panel is never shown
        // in most tests, so isVisible would be false for every page.
        for (int n = 1; n <= 10; ++n)
            if (Find(&nav, u"pa"_s + QString::number(n))->isVisibleTo(&nav))
                shown << u"pa"_s + QString::number(n);
        return shown;
    }

    TempProgram tp;
    MsgScript msgs;
    StandIns standIns;
    std::unique_ptr<TfrmMain> main;
};

// Checks the panel as built, before any click: title, category buttons, the page it starts on, and
// the place, text and picture size of each shortcut.
TEST_F(Navigation, TenCategoriesEachWithItsPageOfShortcuts) {
    auto nav = panel();
    EXPECT_EQ(nav->windowTitle(), u"导航"_s);
    EXPECT_TRUE(msgs.shown().isEmpty());
    // The buttons stand from the top in category order, each 150 x 35.
    const char* buttons[] = {"Image7", "Image6", "Image5", "Image4", "Image3",
                             "Image9", "Image8", "Image1", "Image2", "Image10"};
    // The numbers in the button names don't follow the categories; the array position does. Image1
    // stands eighth, so its tag is 8 and its top edge is at 7 * 35 = 245.
    for (int n = 1; n <= 10; ++n) {
        auto* b = Find<QLabel>(nav.get(), QLatin1StringView(buttons[n - 1]));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->property("tag").toInt(), n);
        EXPECT_EQ(b->geometry(), QRect(0, (n - 1) * 35, 150, 35));
        EXPECT_FALSE(b->pixmap().isNull());
    }
    EXPECT_EQ(visiblePages(*nav), QStringList{u"pa1"_s});

    // Eleven slots let a category from 1 to 10 index directly; slot 0 stays unused.
    int perCategory[11] = {};
    for (const NavigationShortcut& s : NavigationShortcuts()) {
        SCOPED_TRACE(s.handler);
        ASSERT_TRUE(FindMainEntry(QLatin1StringView(s.handler)));
        QWidget* page = Find(nav.get(), u"pa"_s + QString::number(s.category));
        auto* icon = Find<QLabel>(page, u"Img_"_s + shortName(s));
        auto* label = Find<QLabel>(page, u"Lbl_"_s + shortName(s));
        ASSERT_TRUE(icon && label);
        EXPECT_EQ(label->text(), QString::fromUtf16(s.label));
        EXPECT_EQ(icon->pixmap().size(), QSize(48, 48));
        // The count so far is the shortcut's position on its page, so the order of the shortcut
        // list decides the layout.
        const int i = perCategory[s.category]++;
        // Five icons to a row, 120 apart across and 128 down. The eighth on a page has i = 7,
        // which is column 2 of row 1: x = 53 + 240 = 293, y = 28 + 128 = 156.
        EXPECT_EQ(icon->geometry(), QRect(53 + (i % 5) * 120, 28 + (i / 5) * 128, 48, 48));
    }
    // The per-category numbers below add up to this total, so adding a shortcut means changing
    // both.
    EXPECT_EQ(NavigationShortcuts().size(), 65u);
    const int expected[11] = {0, 4, 5, 8, 10, 7, 3, 11, 4, 8, 5};
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(perCategory[n], expected[n]) << n;
}

TEST_F(Navigation, ChoosingACategoryShowsItsPageAndItsChosenPicture) {
    auto nav = panel();
    const QImage chosen(tp.dir() + u"picture/d2.jpg"_s);
    const QImage notChosen(tp.dir() + u"picture/e2.jpg"_s);
    auto* sales = Find<QLabel>(nav.get(), u"Image6"_s);
    // QImage comparison treats different pixel formats as unequal. Both sides are converted to one
    // format, so that only the pixels count and not how the file or the pixmap stores them.
    EXPECT_EQ(sales->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              notChosen.convertToFormat(QImage::Format_RGB32));
    clickOn(sales);
    EXPECT_EQ(nav->activeCategory(), 2);
    EXPECT_EQ(visiblePages(*nav), QStringList{u"pa2"_s});
    EXPECT_EQ(sales->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              chosen.convertToFormat(QImage::Format_RGB32));
    // Again on the chosen one changes nothing.
    clickOn(sales);
    EXPECT_EQ(visiblePages(*nav), QStringList{u"pa2"_s});
    // Leaving a category has to give its button the unchosen picture back, which the last
    // comparison checks on Image6.
    clickOn(Find(nav.get(), u"Image10"_s));
    EXPECT_EQ(visiblePages(*nav), QStringList{u"pa10"_s});
    EXPECT_EQ(sales->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              notChosen.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(msgs.shown().isEmpty());
}

TEST_F(Navigation, EveryShortcutIsRefusedWithoutTheRight) {
    // The row holds just a name and an encoded password and grants no right, so the gate has to
    // refuse whatever this operator starts.
    tp.db().exec(u"insert into operator (czy, pass) values (?, ?)"_s,
                 {u"无权者"_s, EncodePassword(u"1"_s, PasswordKeySetting())});
    CurrentOperator = u"无权者"_s;
    auto nav = panel();
    for (const NavigationShortcut& s : NavigationShortcuts()) {
        // Icon and label are separate controls, and each must lead through the gate by itself.
        for (const QString& part : {u"Img_"_s, u"Lbl_"_s}) {
            SCOPED_TRACE((part + shortName(s)).toStdString());
            nav->getactive(s.category);
            // Cleared for each click, so that the count of one below means exactly one refusal
            // from this control.
            msgs.clear();
            ModalScript script;
            clickOn(Find(nav.get(), part + shortName(s)));
            EXPECT_TRUE(script.opened().isEmpty());
            ASSERT_EQ(msgs.shown().size(), 1);
            EXPECT_EQ(msgs.last().text, Refusal);
            EXPECT_EQ(msgs.last().caption, u"提示"_s);
            // The panel stays as it was.
            EXPECT_EQ(nav->activeCategory(), s.category);
        }
    }
}

// Without a mouse: each category button and each shortcut icon takes the
// focus from Tab, and Space or Enter does what a click does, gate included.
TEST_F(Navigation, TheKeyboardChoosesACategoryAndRunsAShortcut) {
    tp.db().exec(u"insert into operator (czy, pass) values (?, ?)"_s,
                 {u"无权者"_s, EncodePassword(u"1"_s, PasswordKeySetting())});
    CurrentOperator = u"无权者"_s;
    auto nav = panel();
    // The key goes straight to the control, whether or not it has the focus. That Tab can reach
    // the controls is therefore checked separately, through their focus policy.
    auto press = [](QWidget* w, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    };
    for (const char* name : {"Image7", "Image6", "Image1", "Image10"})
        EXPECT_TRUE(Find(nav.get(), QLatin1StringView(name))->focusPolicy() & Qt::TabFocus) << name;
    for (const NavigationShortcut& s : NavigationShortcuts())
        EXPECT_TRUE(Find(nav.get(), u"Img_"_s + shortName(s))->focusPolicy() & Qt::TabFocus) << s.handler;
    press(Find(nav.get(), u"Image6"_s), Qt::Key_Space);
    EXPECT_EQ(nav->activeCategory(), 2);
    press(Find(nav.get(), u"Image1"_s), Qt::Key_Return);
    EXPECT_EQ(nav->activeCategory(), 8);
    ModalScript script;
    // Key_Enter is the keypad key and Key_Return the main one; with Space above, each of the three
    // is tried once. The single refusal expected below also shows that choosing categories by key
    // raised no message.
    press(Find(nav.get(), u"Img_data_clearall"_s), Qt::Key_Enter);
    EXPECT_TRUE(script.opened().isEmpty());
    EXPECT_EQ(msgs.texts(), QStringList{Refusal});
    EXPECT_EQ(nav->activeCategory(), 8);
}

TEST_F(Navigation, EveryShortcutOpensWhatItsMenuItemOpens) {
    auto nav = panel();
    for (const NavigationShortcut& s : NavigationShortcuts()) {
        const MainEntry* e = FindMainEntry(QLatin1StringView(s.handler));
        SCOPED_TRACE(s.handler);
        nav->getactive(s.category);
        msgs.clear();
        ModalScript script;
        QStringList opened;
        script.then([&opened](QDialog& d) { opened << d.objectName(); });
        if (e->action == EntryAction::Compress) {
            // This entry asks a question instead of opening a window. The answer has to be ready
            // before the click, because the question comes up during it, and No keeps the database
            // from being compressed.
            msgs.answer(Msg::Answer::No);
            clickOn(Find(nav.get(), u"Lbl_"_s + shortName(s)));
            EXPECT_EQ(msgs.last().text, u"确实要压缩和修复数据库文件吗？"_s);
            continue;
        }
        clickOn(Find(nav.get(), u"Lbl_"_s + shortName(s)));
        EXPECT_EQ(opened, QStringList{QString::fromUtf16(e->windowClass)});
        EXPECT_TRUE(msgs.shown().isEmpty());
    }
}

TEST_F(Navigation, AMissingPictureIsReportedAndTheOthersStay) {
    // Must come before the panel is made: the message is expected from construction alone, with no
    // click.
    QFile::remove(tp.dir() + u"picture/e3.jpg"_s);
    auto nav = panel();
    ASSERT_FALSE(msgs.shown().isEmpty());
    EXPECT_TRUE(msgs.last().text.contains(u"e3.jpg"_s)) << msgs.last().text.toStdString();
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    EXPECT_FALSE(Find<QLabel>(nav.get(), u"Image7"_s)->pixmap().isNull());
    EXPECT_FALSE(Find<QLabel>(nav.get(), u"Image6"_s)->pixmap().isNull());
    EXPECT_EQ(visiblePages(*nav), QStringList{u"pa1"_s});
}

// Uses the panel inside the main window's work area, where it sits in a subwindow, instead of one
// made directly by panel().
TEST_F(Navigation, ClosedPanelIsMadeAnewOnItsFirstCategory) {
    RegisterNavigationWindows();
    main->refreshEntries();
    ASSERT_TRUE(main->runEntry(u"Menu_help_daohangClick"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main->mdiArea()->subWindowList().first();
    auto* nav = qobject_cast<TfrmNavigation*>(sub->widget());
    ASSERT_TRUE(nav);
    // Any category but the first would do: it tells a kept panel, still on 5, from a new one,
    // which starts on 1.
    nav->getactive(5);
    // Shown again while it exists: the same panel.
    ASSERT_TRUE(main->runEntry(u"Menu_help_daohangClick"));
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(nav->activeCategory(), 5);

    sub->close();
    Settle();
    // Objects given to deleteLater wait for an event loop, and the test runs none of its own, so
    // their deletion is forced here. The pointers sub and nav must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    ASSERT_TRUE(main->runEntry(u"Menu_help_daohangClick"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto* again = qobject_cast<TfrmNavigation*>(main->mdiArea()->subWindowList().first()->widget());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->activeCategory(), 1);
    UnregisterWindow(u"TfrmNavigation"_s);
    UnregisterWindow(u"Tfrmwnl"_s);
}

// Esc closes the panel as its close button does: its frame in the work area
// goes with it (Esc once hid the panel alone, leaving an empty frame), and the
// next "系统导航(&H)" makes a new one.
TEST_F(Navigation, EscClosesThePanelAndItsFrame) {
    RegisterNavigationWindows();
    main->refreshEntries();
    ASSERT_TRUE(main->runEntry(u"Menu_help_daohangClick"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto* nav = qobject_cast<TfrmNavigation*>(main->mdiArea()->subWindowList().first()->widget());
    ASSERT_TRUE(nav);
    nav->getactive(4);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to a category button and not to the panel, since that is where the focus would be. A
    // key the button doesn't accept travels up to its parents.
    QCoreApplication::sendEvent(Find(nav, u"Image7"_s), &esc);
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    ASSERT_TRUE(main->runEntry(u"Menu_help_daohangClick"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto* again = qobject_cast<TfrmNavigation*>(main->mdiArea()->subWindowList().first()->widget());
    ASSERT_TRUE(again);
    // Guards against a frame whose panel is hidden inside it; a count of subwindows alone wouldn't
    // notice.
    EXPECT_TRUE(again->isVisibleTo(main->mdiArea()->subWindowList().first()));
    EXPECT_EQ(again->activeCategory(), 1);
    UnregisterWindow(u"TfrmNavigation"_s);
    UnregisterWindow(u"Tfrmwnl"_s);
}

// The work area of a main window of any size shows the whole panel, or
// scrolls it so that every category and every shortcut can be reached; with
// room again the panel takes its own size back.
TEST_F(Navigation, EveryCategoryAndShortcutIsReachedInAWorkAreaOfAnySize) {
    RegisterNavigationWindows();
    main->refreshEntries();
    const struct {
        QSize window;
        bool whole; // room for the panel at its own size
    } cases[] = {{{1200, 900}, true}, {{760, 420}, false}, {{520, 300}, false}, {{1200, 900}, true}};
    main->resize(cases[0].window);
    // The first show's work, the panel with it, without the sign-in.
    ASSERT_TRUE(main->runFirstShow(TfrmMain::Login::Skip));
    main->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(u"%1x%2"_s.arg(c.window.width()).arg(c.window.height()).toStdString());
        main->resize(c.window);
        Settle();
        // Lists what can't be reached, so an empty list is the pass and the joined entries explain
        // a failure.
        const QStringList out = NavigationOutOfReach(*main);
        EXPECT_TRUE(out.isEmpty()) << out.join(u'\n').toStdString();
        auto* nav = qobject_cast<TfrmNavigation*>(main->mdiArea()->subWindowList().first()->widget());
        ASSERT_TRUE(nav);
        // With too little room just reachability is required; the panel's size is checked where it
        // fits whole.
        if (c.whole) {
            EXPECT_EQ(nav->size(), nav->sizeHint());
        }
    }
    main->hide();
    UnregisterWindow(u"TfrmNavigation"_s);
    UnregisterWindow(u"Tfrmwnl"_s);
}

} // namespace
