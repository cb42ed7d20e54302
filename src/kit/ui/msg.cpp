#include "kit/ui/msg.h"

#include "kit/db/db.h"
#include "kit/db/saverefused.h"
#include "kit/text/systemerror.h"
#include "kit/ui/keysahead.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

namespace Msg {
namespace {

// The engine's own words for a write the full disk refused end with the
// cause alone: the operator also learns that the action was not done and
// that room on the disk lets it be done again.
QString withDiskAdvice(const QString& text) {
    if (!SaysDiskFull(text))
        return text;
    return text + QStringLiteral("。刚才的操作没有完成，请腾出磁盘空间后再试一次。");
}

Handler& handler() {
    static Handler h;
    return h;
}

// Without a screen (QY_HEADLESS_MESSAGES set) a message is written to the
// error output and a question is answered No, so a headless run never hangs.
Answer headless(const Record& r) {
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(r.caption), qUtf8Printable(r.text));
    switch (r.buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Ok;
}

Answer box(const Record& r) {
    // On the heap: the box stays, hidden, until the keys typed behind the key
    // that closed it have gone where its caller puts the focus.
    const QPointer<QMessageBox> box = new QMessageBox(WindowUnderBoxes());
    // The box takes the keyboard as any window does (never marked as one that
    // takes no focus): shown, and whenever the operator comes back to the
    // program, it is what the keys reach, also at the start where no window
    // stands under it. The keys the window below still gets meanwhile reach
    // the box through the program's key queue.
    const KeysBehindBox keys(box);
    box->setWindowTitle(r.caption);
    // The system's messages part their lines with carriage returns, which a
    // box here does not break on: shown as one line, they ran off the screen.
    box->setText(QString(r.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
    switch (r.icon) {
    case Icon::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    }
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    if (r.buttons == Buttons::Ok) {
        ok = box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
    } else {
        yes = box->addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box->addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        if (r.buttons == Buttons::YesNoCancel)
            cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box->setDefaultButton(yes);
        box->setEscapeButton(cancel ? cancel : no);
    }
    box->exec();
    // Gone with its window meanwhile: answered as by Esc.
    QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
    if (clicked == yes && yes)
        return Answer::Yes;
    if (clicked == no && no)
        return Answer::No;
    if (clicked == cancel && cancel)
        return Answer::Cancel;
    if (r.buttons == Buttons::YesNo)
        return Answer::No;
    if (r.buttons == Buttons::YesNoCancel)
        return Answer::Cancel;
    return Answer::Ok;
}

} // namespace

void setHandler(Handler h) {
    handler() = std::move(h);
}

Answer show(const Record& record) {
    if (handler())
        return handler()(record);
    if (qEnvironmentVariableIsSet("QY_HEADLESS_MESSAGES"))
        return headless(record);
    return box(record);
}

void exception(const std::exception& e) {
    exception(e, QString());
}

void exception(const std::exception& e, const QString& busyText) {
    if (const auto* refused = dynamic_cast<const SaveRefused*>(&e)) {
        Icon icon = Icon::Information;
        if (refused->kind() == SaveRefused::Kind::Warning)
            icon = Icon::Warning;
        else if (refused->kind() == SaveRefused::Kind::Error)
            icon = Icon::Error;
        show({refused->text(), refused->caption(), icon, Buttons::Ok});
        return;
    }
    if (const auto* db = dynamic_cast<const DbError*>(&e)) {
        // Another computer saving or reading is no fault: the operator only
        // saves again.
        if (db->busy()) {
            const QString text = busyText.isEmpty() ? db->text() : busyText;
            warning(db->readers() ? HeldByReaders(text) : text);
        } else {
            error(withDiskAdvice(db->text()));
        }
        return;
    }
    error(QString::fromUtf8(e.what()));
}

} // namespace Msg
