#include "masterdata/dictlist.h"

#include "kit/ui/msg.h"

DictListWindow::DictListWindow(const DictionaryConfig& config, QWidget* parent)
    : ListWindow(config, parent), dict_(config) {}

void DictListWindow::add() {
    *dict_.addMode = true;
    openDialog(dict_.makeEditor());
}

void DictListWindow::modify() {
    if (!hasRows()) {
        dict_.modifyEmpty.show();
        return;
    }
    *dict_.addMode = false;
    openDialog(dict_.makeEditor());
}

void DictListWindow::remove() {
    if (!hasRows()) {
        dict_.deleteEmpty.show();
        return;
    }
    const Row current = list().currentRow();
    const QString name = current.text(dict_.keyColumn);
    Msg::guard(dict_.busyText(name, QStringLiteral("删除")), [&] {
        if (dict_.deleteGuard && !dict_.deleteGuard(current))
            return;
        if (dict_.deleteQuestion.ask(name))
            list().removeCurrent();
    });
}
