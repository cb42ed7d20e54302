#include "support/support.h"

#include "app/logic/createdb.h"
#include "kit/os/os.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QString BuiltProgramDir() {
    return QStringLiteral(QY_BIN_DIR);
}

QString SqlDir() {
    return QStringLiteral(QY_DB_DIR);
}

TempProgram::TempProgram() {
    ResetGlobals();
    CreateDatabase(dbPath(), DatabasePassword(), SqlDir());
    dm_ = std::make_unique<TDM>(dbPath(), DatabasePassword());
    DM = dm_.get();
    setProgramDir(dir());
    PasswordKey = PasswordKeySetting();
    CurrentOperator = QStringLiteral("系统管理员");
}

TempProgram::~TempProgram() {
    if (DM == dm_.get())
        DM = nullptr;
    dm_.reset();
    setProgramDir(QString());
    ResetGlobals();
}

void TempProgram::copyReports() {
    QDir src(QStringLiteral(SOURCE_DIR "/report"));
    QDir().mkpath(dir() + QStringLiteral("report"));
    for (const QString& f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), dir() + QStringLiteral("report/") + f);
}

MsgScript::MsgScript() {
    Msg::setHandler([this](const Msg::Record& r) {
        shown_.append(r);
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
    setModalHandler([this](QDialog& d) {
        opened_ << QString::fromLatin1(d.metaObject()->className());
        d.setResult(0);
        d.show();
        Settle();
        if (steps_.empty()) {
            d.reject();
        } else {
            Step s = std::move(steps_.front());
            steps_.pop_front();
            s(d);
        }
        Settle();
        if (d.isVisible())
            d.reject();
        return d.result();
    });
}

ModalScript::~ModalScript() {
    setModalHandler({});
}

void Type(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setFocus();
        e->setText(text);
        emit e->textEdited(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) {
            c->setEditText(text);
            if (c->lineEdit())
                emit c->lineEdit()->textEdited(text);
        } else {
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
    auto* b = qobject_cast<QAbstractButton*>(button);
    if (!b) {
        ADD_FAILURE() << "not a button";
        return;
    }
    b->click();
}

void Settle() {
    QCoreApplication::processEvents();
}
