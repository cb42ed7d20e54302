/*
 * Supplies the shared behaviour behind a dictionary's configuration: filling in and showing its
 * messages, the defaults of its list, the usual tool bar and the check that blocks a delete. The
 * tools and the guard are returned as callables that the list window runs later, so what they
 * capture has to stay valid until then.
 */
#include "masterdata/dictconfig.h"

#include "app/logic/dm.h"
#include "masterdata/dictlist.h"

// The test keeps QString::arg from being called on a text without a marker, which would log a
// warning.
QString DictMessage::format(const QString& name) const {
    return text.contains(QStringLiteral("%1")) ? text.arg(name) : text;
}

void DictMessage::show(const QString& name) const {
    Msg::show({format(name), caption, icon, Msg::Buttons::Ok});
}

// The icon field is ignored here, and an answer other than Yes counts as no.
bool DictMessage::ask(const QString& name) const {
    return Msg::show({format(name), caption, Msg::Icon::Question, Msg::Buttons::YesNo}) == Msg::Answer::Yes;
}

DictionaryConfig::DictionaryConfig() {
    // Every dictionary list shows the data module's grid query in entry order.
    data = &TDM::FDQuery8;
    order = QStringLiteral("order by id");
    // The cast is unchecked: this configuration may only drive a DictListWindow. The same holds
    // for the tools made by dictTool.
    activate = [](ListWindow& w) { static_cast<DictListWindow&>(w).modify(); };
}

QStringList EditorConfig::keyColumns() const {
    QStringList columns;
    for (const EditKey& k : keys)
        columns << k.column;
    return columns;
}

// With entry "客户" and name "A1" the subject passed on is "客户〖A1〗".
QString DictionaryConfig::busyText(const QString& entryName, const QString& done) const {
    return BusyTexts::Of(entry + QStringLiteral("〖") + entryName + QStringLiteral("〗"), done);
}

namespace {

ListTool dictTool(const QString& name, const QString& caption, void (DictListWindow::*run)()) {
    return {name, caption, [run](ListWindow& w) { (static_cast<DictListWindow&>(w).*run)(); }};
}

} // namespace

QList<ListTool> StandardTools(const QString& exportCaption, const QList<ListTool>& more) {
    QList<ListTool> tools{
        dictTool(QStringLiteral("TBtnAdd"), QStringLiteral("新增(&N)"), &DictListWindow::add),
        dictTool(QStringLiteral("TBtnModify"), QStringLiteral("修改(&M)"), &DictListWindow::modify),
        dictTool(QStringLiteral("TBtnDelete"), QStringLiteral("删除(&D)"), &DictListWindow::remove),
        SearchTool(),
        // A dictionary's refresh loads the list afresh from its first row.
        {QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"), &ListWindow::load},
        ExportTool(exportCaption),
    };
    tools << more;
    tools << CloseTool();
    return tools;
}

std::function<std::optional<DictMessage>(const Row&)>
UsageGuard(std::span<const UsageCheck> checks, const QString& keyColumn, const DictMessage& refusal) {
    // The span is copied but not the checks it points to, so the caller's array must outlive the
    // guard. The key column and the refusal are held by value.
    return [checks, keyColumn, refusal](const Row& current) -> std::optional<DictMessage> {
        if (IsInUse(DM->db(), checks, current.text(keyColumn)))
            return refusal;
        return std::nullopt;
    };
}
