#pragma once
// What every test of the windows needs: the logic tests' temporary program
// (here also the program's folder), a script for the message boxes, a script
// for the modal dialogs, and finding controls by name.
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "support/logic/support.h"

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

class QWindow;

// Records every message; answers questions from a queue (Yes when empty).
class MsgScript {
public:
    MsgScript();
    ~MsgScript();
    MsgScript& answer(Msg::Answer a) {
        answers_.push_back(a);
        return *this;
    }
    const QList<Msg::Record>& shown() const { return shown_; }
    QStringList texts() const;
    Msg::Record last() const { return shown_.isEmpty() ? Msg::Record{} : shown_.back(); }
    void clear() { shown_.clear(); }

private:
    QList<Msg::Record> shown_;
    std::deque<Msg::Answer> answers_;
};

// Modal dialogs are shown (not run in a loop) and handed to the next step
// of the script, which fills and clicks it; whatever is still visible after
// the step is closed. With no step left, a dialog is rejected.
class ModalScript {
public:
    using Step = std::function<void(QDialog&)>;
    ModalScript();
    ~ModalScript();
    ModalScript& then(Step step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // Class names of the dialogs shown, in order.
    const QStringList& opened() const { return opened_; }
    bool done() const { return steps_.empty(); }

private:
    std::deque<Step> steps_;
    QStringList opened_;
};

// Message boxes shown as the operator meets them (the real box, not the
// script), each answered by the next burst of keys, posted to it as soon as
// it shows as a fast typist types ahead: "\r" (Enter) closes it, and what
// follows was typed behind that Enter. A box past the bursts is closed by Esc.
class BoxTypist : public QObject {
public:
    explicit BoxTypist(QStringList bursts);
    ~BoxTypist() override;
    // The texts of the boxes shown, in order.
    const QStringList& texts() const { return texts_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList bursts_;
    QStringList texts_;
};

// Keys typed as the window system delivers them: each to the window that
// has the focus when it is typed, whatever that window then does with it.
// Keys are written as QKeySequence text ("Alt+S", "Return", "Esc", "y").
// Message boxes are the real ones (their texts are recorded); one still open
// once the keys have run out is closed by Esc and recorded as left waiting.
// A key as the window system hands it in for `to`, the window with its
// focus: the program takes it in its own time, as a keyboard's key.
void WindowSystemKey(QWindow* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text);

class KeyTypist : public QObject {
public:
    // A keyboard of the window system's own: it types the keys given to it
    // at once.
    using Keyboard = std::function<void(const QStringList& keys)>;
    // Without a keyboard the keys are posted to the window with the focus.
    explicit KeyTypist(Keyboard keyboard = {});
    ~KeyTypist() override;
    // One key at a time, each after the window has done with the one before
    // (`msPerKey` apart).
    void slowly(const QStringList& keys, int msPerKey = 240);
    // Every key at once, before the window has done with any: keys typed
    // ahead of a busy window, as they wait in its queue. The window goes on
    // for at least `waitMs` (a box waiting for the window manager).
    void inBurst(const QStringList& keys, int waitMs = 0);
    // Lets the window go on with keys typed otherwise (through the window
    // system) for at least `ms`, until the keys have run out.
    void waitQuiet(int ms);
    // The texts of the boxes shown, in order; a box left waiting ends with
    // " (left waiting)".
    const QStringList& boxes() const { return boxes_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Keyboard keyboard_;
    QStringList keys_;
    int keyTicks_ = 0;
    QStringList boxes_;
};

// Shows the window and waits until it is the active one: a window manager
// makes a window active in its own time.
void ShowActive(QWidget* window);

// The child of `root` with that objectName; fails the test when absent.
template <typename T = QWidget>
T* Find(QObject* root, const QString& name) {
    T* w = root->findChild<T*>(name);
    if (!w)
        ADD_FAILURE() << "no control named " << name.toStdString();
    return w;
}

void Type(QWidget* w, const QString& text);
void Click(QWidget* button);
// Lets posted events run, and waits for the lists still being read.
void Settle();
// The part of `w` that its ancestors up to `top` show, in `top`'s
// coordinates, once every scrolled area on the way has scrolled it into view.
QRect ShownWithin(QWidget* w, QWidget* top);

class TfrmMain;
// What of the open navigation panel the main window's work area cannot
// show whole: the panel's own frame beyond the area, and any category button
// or shortcut of any page that stays cut even when scrolled to.
QStringList NavigationOutOfReach(TfrmMain& main);
// Shows the dialog and checks that it is a fixed dialog: a title with the
// system menu (or with no button at all), no minimise or maximise, and a size
// that holds what its layout asks for and that cannot be changed.
void ExpectFixedDialog(QDialog& dialog, bool systemMenu = true);

// Every registered window in turn: made, shown, settled and handed to
// `look` while it is still open, then freed. A window whose making fails
// (a missing table of an older file) is passed over.
void ForEveryWindow(const std::function<void(const QString& className, QDialog& window)>& look);
