#include "support/support.h"

#include "app/windowregistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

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

void ExpectFixedDialog(QDialog& dialog, bool systemMenu) {
    SCOPED_TRACE(dialog.metaObject()->className());
    dialog.show();
    Settle();
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), systemMenu);
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), systemMenu);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    const QSize wanted = dialog.sizeHint();
    EXPECT_GE(dialog.width(), wanted.width());
    EXPECT_GE(dialog.height(), wanted.height());
}

void ForEveryWindow(const std::function<void(const QString& className, QDialog& window)>& look) {
    for (const QString& cls : RegisteredWindows()) {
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
        delete w.data();
        Settle();
    }
}
