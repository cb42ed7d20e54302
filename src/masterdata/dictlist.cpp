/*
 * Runs a dictionary's add, modify and delete from its config. Add and modify set the shared mode
 * flag before they build the editor, so the flag is right when the dialog is constructed. Delete
 * checks the guard before the question and again inside the transaction.
 */
#include "masterdata/dictlist.h"

#include "kit/ui/msg.h"

// Keeps a reference, so the config must outlive the window; the dictionary functions hand over
// function-local statics.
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
    // A config without a guard yields nullopt, and the delete then goes ahead unrefused.
    const auto refusal = [&]() -> std::optional<DictMessage> {
        return dict_.deleteGuard ? dict_.deleteGuard(current) : std::nullopt;
    };
    Msg::guard(dict_.busyText(name, QStringLiteral("删除")), [&] {
        if (auto refused = refusal()) {
            refused->show();
            return;
        }
        if (!dict_.deleteQuestion.ask(name))
            return;
        // The answer may come long after the check: another computer may
        // have renamed the entry or saved business under it meanwhile.
        std::optional<DictMessage> refused;
        {
            Transaction tx(list().db());
            list().db().nameSave(QStringLiteral("在〖%1〗中删除资料").arg(windowTitle()));
            RequireEntryAsRead(
                list(), dict_.editor.keyColumns(),
                QStringLiteral("这条资料已被另一台电脑修改或删除，没有删除。请刷新列表后再删除。"));
            // A refusal here skips the commit, and its message waits until tx is gone.
            refused = refusal();
            if (!refused) {
                list().removeCurrent();
                tx.commit();
            }
        }
        // Said once the file is free again.
        if (refused)
            refused->show();
    });
}
