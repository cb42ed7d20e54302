#pragma once
// What every test of the program needs: a temporary program folder with a
// fresh database, a script for the message boxes, a script for the modal
// dialogs, and finding controls by name.
#include "app/logic/dm.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Folder of the built program (with qymobile.db and report/ beside it).
QString BuiltProgramDir();
// Folder of schema.sql and seed.sql.
QString SqlDir();

// A temporary program folder holding a fresh database, opened as DM; the
// globals are reset and the operator is "系统管理员" unless changed.
class TempProgram {
public:
    TempProgram();
    ~TempProgram();
    QString dir() const { return dir_.path() + QStringLiteral("/"); }
    QString dbPath() const { return dir() + QStringLiteral("qymobile.db"); }
    Db& db() { return dm_->db(); }
    TDM& dm() { return *dm_; }
    // Copies the report templates beside the program.
    void copyReports();

private:
    QTemporaryDir dir_;
    std::unique_ptr<TDM> dm_;
};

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
// Lets posted events run.
void Settle();
