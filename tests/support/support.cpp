/*
 * Drives windows in tests the way an operator would, without a test having to block in a box or
 * dialog. The scripts install process-wide handlers that answer messages and modal dialogs from
 * queues, and take them out again when destroyed. The typists instead clear the message handler so
 * that real boxes appear, watch those boxes through an event filter on the application, and feed
 * keys in through the window system. Settle is the shared pump: scripts, typists and window checks
 * call it after acting, so that what they look at next has been laid out and loaded.
 */
#include "support/support.h"

#include "app/frmnavigation.h"
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/keysahead.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

void WindowSystemKey(QWindow* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWindowSystemInterface::handleKeyEvent(to, type, key, modifiers, text);
}

MsgScript::MsgScript() {
    // The handler holds a bare `this`, so it must not outlive the script; the destructor clears
    // it.
    Msg::setHandler([this](const Msg::Record& r) {
        shown_.append(r);
        // A plain notice uses up no queued answer. With one No queued, a notice, a question and a
        // second question get Ok, No and Yes in turn.
        if (r.buttons == Msg::Buttons::Ok)
            return Msg::Answer::Ok;
        if (answers_.empty())
            return Msg::Answer::Yes;
        Msg::Answer a = answers_.front();
        answers_.pop_front();
        return a;
    });
}

MsgScript::~MsgScript() {
    Msg::setHandler({});
}

QStringList MsgScript::texts() const {
    QStringList t;
    for (const auto& r : shown_)
        t << r.text;
    return t;
}

ModalScript::ModalScript() {
    // Takes the place of the dialog's own loop: what this lambda returns is the outcome of the
    // modal call.
    setModalHandler([this](QDialog& d) {
        opened_ << QString::fromLatin1(d.metaObject()->className());
        // A dialog object used a second time would still carry its last result; a step that merely
        // hides it must yield 0.
        d.setResult(0);
        d.show();
        // Lets the work started by showing the dialog finish, so that the step finds filled lists
        // and a final layout.
        Settle();
        if (steps_.empty()) {
            d.reject();
        } else {
            // The step leaves the queue before it runs, because it may open another dialog. That
            // one enters this handler again and must get the next step, not this one.
            Step s = std::move(steps_.front());
            steps_.pop_front();
            s(d);
        }
        Settle();
        // A step that accepted the dialog has already hidden it and its result stands; only one
        // left open is rejected.
        if (d.isVisible())
            d.reject();
        return d.result();
    });
}

ModalScript::~ModalScript() {
    setModalHandler({});
}

BoxTypist::BoxTypist(QStringList bursts) : bursts_(std::move(bursts)) {
    Msg::setHandler({});
    // On the application the filter sees the events of all its objects, so boxes need not be known
    // beforehand. QObject drops the filter when the typist is destroyed.
    qApp->installEventFilter(this);
}

BoxTypist::~BoxTypist() = default;

bool BoxTypist::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (event->type() != QEvent::Show || !box)
        return false;
    texts_ << box->text();
    // One burst is used up per Show event, so a box hidden and shown again takes a second one.
    const QString burst = bursts_.isEmpty() ? QStringLiteral("\x1b") : bursts_.takeFirst();
    // Typed once the box has the focus it shows with.
    QMetaObject::invokeMethod(
        this,
        [box = QPointer<QMessageBox>(box), burst] {
            // The call is queued, so the box may have been closed and deleted before it runs.
            if (!box)
                return;
            // From the window system, to the box's window, as a keyboard types.
            QWindow* to = box->windowHandle();
            if (!to)
                return;
            for (const QChar c : burst) {
                int key = 0;
                if (c == u'\r')
                    key = Qt::Key_Return;
                else if (c == u'\x1b')
                    key = Qt::Key_Escape;
                else if (c.isLetter() && c.unicode() < 128)
                    key = Qt::Key_A + (c.toUpper().unicode() - u'A');
                else
                    key = c.unicode();
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    WindowSystemKey(to, type, key, Qt::NoModifier, QString(c));
            }
        },
        Qt::QueuedConnection);
    // The event is only observed; returning true would keep the box from handling its own Show.
    return false;
}

namespace {

// The typist's clock.
constexpr int TickMs = 40;

// The window the window system gives a key typed now: the one with the
// focus; between a window closing and the window manager focusing the one
// below, the one in front.
QWindow* keyWindow() {
    if (QWindow* w = QGuiApplication::focusWindow())
        return w;
    // A modal window blocks input to the others, so it comes before whatever is merely active.
    if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible())
        return w->windowHandle();
    if (QWidget* w = QApplication::activeWindow())
        return w->windowHandle();
    QWidget* front = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Window))
            front = w;
    return front ? front->windowHandle() : nullptr;
}

void postKey(QWindow* to, const QString& written) {
    const QKeySequence sequence = QKeySequence::fromString(written, QKeySequence::PortableText);
    // Text that names no key, or no window to type into, fails the test here instead of quietly
    // losing a key.
    if (sequence.isEmpty() || !to) {
        ADD_FAILURE() << "cannot type " << written.toStdString();
        return;
    }
    // Only the first chord of the sequence is typed.
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    // Only a key without modifiers carries text: "y" gives Key_Y with text "y", "Alt+S" gives
    // Key_S with Alt and no text, and "F5" has no text either.
    if (modifiers == Qt::NoModifier) {
        if (combination.key() == Qt::Key_Return)
            text = QStringLiteral("\r");
        else if (combination.key() == Qt::Key_Escape)
            text = QStringLiteral("\x1b");
        else if (written.size() == 1)
            text = written;
    }
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        WindowSystemKey(to, type, combination.key(), modifiers, text);
}

} // namespace

KeyTypist::KeyTypist(Keyboard keyboard) : keyboard_(std::move(keyboard)) {
    Msg::setHandler({});
    qApp->installEventFilter(this);
}

KeyTypist::~KeyTypist() = default;

bool KeyTypist::eventFilter(QObject* watched, QEvent* event) {
    if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show)
        boxes_ << box->text();
    return false;
}

void KeyTypist::slowly(const QStringList& keys, int msPerKey) {
    keys_ = keys;
    // Whole ticks, rounded down but at least one: 240 ms gives 6 ticks, 250 ms also 6, and 10 ms
    // gives 1.
    keyTicks_ = std::max(1, msPerKey / TickMs);
    waitQuiet(0);
}

void KeyTypist::inBurst(const QStringList& keys, int waitMs) {
    if (keyboard_) {
        keyboard_(keys);
    } else {
        // The window is looked up once for the whole burst. Keys behind one that opens or closes a
        // window still go to the window that had the focus at the start.
        QWindow* to = keyWindow();
        for (const QString& k : keys)
            postKey(to, k);
    }
    // Keys left over from an earlier slow run must not be typed behind the burst.
    keys_.clear();
    waitQuiet(waitMs);
}

void KeyTypist::waitQuiet(int ms) {
    // Driven by a timer, which fires in whatever loop a box or dialog runs.
    constexpr int QuietTicks = 8;
    bool done = false;
    int quiet = 0;
    // Starts as if the pause were already over, so the first key goes out on the first tick.
    int sinceKey = keyTicks_;
    QElapsedTimer waited;
    waited.start();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, this, [&] {
        if (!keys_.isEmpty()) {
            if (++sinceKey >= keyTicks_) {
                sinceKey = 0;
                const QString key = keys_.takeFirst();
                if (keyboard_)
                    keyboard_({key});
                else
                    postKey(keyWindow(), key);
            }
            // Quiet ticks count only from the tick after the last key was typed.
            return;
        }
        // Both must hold: 8 ticks of 40 ms, about 320 ms, without a key to type, and the caller's
        // `ms` since the start.
        if (++quiet < QuietTicks || waited.elapsed() < ms)
            return;
        // Closing a box can bring up the next one, so a full quiet stretch has to pass again
        // before the wait may end.
        quiet = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                boxes_ << box->text() + QStringLiteral(" (left waiting)");
                box->reject();
                return;
            }
        done = true;
    });
    ticks.start(TickMs);
    // A box opened by a key runs its own loop inside processEvents, and this condition is not
    // looked at until it closes. The timer goes on ticking in there, types the remaining keys and
    // closes a box left waiting.
    while (!done && waited.elapsed() < ms + 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Stopped before settling: after a timeout the keys still in the list must not be typed while
    // Settle runs events.
    ticks.stop();
    EXPECT_TRUE(done) << "the keys never ran out";
    Settle();
}

void ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    QElapsedTimer shown;
    shown.start();
    // Settles at least once, and gives up after three seconds without failing the test.
    do
        Settle();
    while (QApplication::activeWindow() != window && shown.elapsed() < 3000);
}

void Type(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setFocus();
        e->setText(text);
        // setText emits only textChanged; textEdited, which Qt sends for an operator's typing, has
        // to be emitted by hand.
        emit e->textEdited(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) {
            c->setEditText(text);
            if (c->lineEdit())
                emit c->lineEdit()->textEdited(text);
        } else {
            // A text not in the list gives index -1, which leaves the box with nothing chosen.
            c->setCurrentIndex(c->findText(text));
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        t->setPlainText(text);
    } else {
        ADD_FAILURE() << "cannot type into " << w->metaObject()->className();
    }
}

void Click(QWidget* button) {
    // A null pointer fails the cast too, so a control that Find did not find is reported here and
    // not dereferenced.
    auto* b = qobject_cast<QAbstractButton*>(button);
    if (!b) {
        ADD_FAILURE() << "not a button";
        return;
    }
    // Does nothing on a disabled button, as with a mouse. The slots have run by the time it
    // returns, including a modal dialog they opened.
    b->click();
}

void Settle() {
    QCoreApplication::processEvents();
    // Keys typed are handed on one per round of the loop.
    for (int round = 0; KeysWaiting() > 0 && round < 500; ++round)
        QCoreApplication::processEvents();
    // A list still being read on a busy machine is waited for, as the
    // operator would see it a moment later; a test that looks at a list
    // while it loads does so before settling.
    const auto loading = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (const DataGrid* g : top->findChildren<DataGrid*>())
                if (g->dataSet() && g->dataSet()->isLoading())
                    return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    // After 30 seconds it returns with the list still loading and reports nothing; the caller's
    // own checks then see an unfinished list.
    while (loading() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QRect ShownWithin(QWidget* w, QWidget* top) {
    // Scrolls from the innermost area outwards. This must come before measuring, as scrolling
    // moves the positions read below.
    for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() && area->widget()->isAncestorOf(w))
            area->ensureWidgetVisible(w, 0, 0);
    QRect r = w->rect();
    // Each step moves the rectangle into the parent's coordinates and cuts it to the parent. A
    // control 100 wide at x 150 in a parent 200 wide keeps a width of 50.
    for (const QWidget* p = w; p != top && p->parentWidget(); p = p->parentWidget())
        r = r.translated(p->pos()).intersected(p->parentWidget()->rect());
    return r;
}

QStringList NavigationOutOfReach(TfrmMain& main) {
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QMdiArea* area = main.mdiArea();
    const QList<QMdiSubWindow*> subs = area->subWindowList();
    if (subs.isEmpty())
        return {QStringLiteral("no navigation panel")};
    // The navigation panel is expected to be the first subwindow; with another window there the
    // check ends with a message.
    QMdiSubWindow* sub = subs.first();
    auto* nav = qobject_cast<TfrmNavigation*>(sub->widget());
    if (!nav)
        return {QStringLiteral("the work area holds no navigation panel")};
    QStringList out;
    QWidget* viewport = area->viewport();
    if (!viewport->rect().contains(sub->geometry()))
        out << QStringLiteral("panel at %1 beyond its area %2")
                   .arg(text(sub->geometry()), text(viewport->rect()));
    // Walking through the pages changes the open category, so it is remembered and put back at the
    // end.
    const int was = nav->activeCategory();
    for (int n = 1; n <= 10; ++n) {
        nav->getactive(n);
        Settle();
        for (QLabel* control : nav->findChildren<QLabel*>()) {
            const QString name = control->objectName();
            // Asks for visibility relative to the panel, which leaves out labels on pages that are
            // not open now.
            if (!control->isVisibleTo(nav) ||
                !(name.startsWith(QStringLiteral("Image")) || name.startsWith(QStringLiteral("Img_")) ||
                  name.startsWith(QStringLiteral("Lbl_"))))
                continue;
            const QRect shown = ShownWithin(control, viewport);
            // Cutting can only shrink the rectangle, so an equal size means the whole control is
            // shown.
            if (shown.size() != control->size())
                out << QStringLiteral("category %1: %2 shows %3x%4 of %5x%6")
                           .arg(n)
                           .arg(name)
                           .arg(shown.width())
                           .arg(shown.height())
                           .arg(control->width())
                           .arg(control->height());
        }
    }
    nav->getactive(was);
    return out;
}

void ExpectFixedDialog(QDialog& dialog, bool systemMenu) {
    // Names the dialog's class in each failure below, as this check serves many dialogs.
    SCOPED_TRACE(dialog.metaObject()->className());
    dialog.show();
    Settle();
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The type shares its bits with the other flags, so it is masked out before comparing.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), systemMenu);
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), systemMenu);
    // Equal minimum and maximum sizes are what stop the dialog from being resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    const QSize wanted = dialog.sizeHint();
    EXPECT_GE(dialog.width(), wanted.width());
    EXPECT_GE(dialog.height(), wanted.height());
}

void ForEveryWindow(const std::function<void(const QString& className, QDialog& window)>& look) {
    for (const QString& cls : RegisteredWindows()) {
        // A window may delete itself while events run, so it is held by a pointer that turns null
        // and is tested again after settling.
        QPointer<QDialog> w;
        try {
            w = CreateWindow(cls, nullptr);
        } catch (const std::exception&) {
            continue;
        }
        if (!w)
            continue;
        w->show();
        Settle();
        if (w)
            look(cls, *w);
        // Harmless when the window is already gone, whether by itself or through `look`, since the
        // pointer is then null.
        delete w.data();
        Settle();
    }
}
