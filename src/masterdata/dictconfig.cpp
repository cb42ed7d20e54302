#include "masterdata/dictconfig.h"

#include "app/logic/dm.h"
#include "masterdata/dictlist.h"

QString DictMessage::format(const QString& name) const {
    return text.contains(QStringLiteral("%1")) ? text.arg(name) : text;
}

void DictMessage::show(const QString& name) const {
    Msg::show({format(name), caption, icon, Msg::Buttons::Ok});
}

bool DictMessage::ask(const QString& name) const {
    return Msg::show({format(name), caption, Msg::Icon::Question, Msg::Buttons::YesNo}) == Msg::Answer::Yes;
}

QList<ListTool> StandardTools(const QString& exportCaption, const QList<ListTool>& more) {
    QList<ListTool> tools{
        {QStringLiteral("TBtnAdd"), QStringLiteral("新增(&N)"), &DictListWindow::add},
        {QStringLiteral("TBtnModify"), QStringLiteral("修改(&M)"), &DictListWindow::modify},
        {QStringLiteral("TBtnDelete"), QStringLiteral("删除(&D)"), &DictListWindow::remove},
        {QStringLiteral("TBtnSearch"), QStringLiteral("查找(&S)"), &DictListWindow::search},
        {QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"), &DictListWindow::load},
        {QStringLiteral("TBtnExport"), exportCaption, &DictListWindow::exportGrid},
    };
    tools << more;
    tools.append(
        {QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), [](DictListWindow& w) { w.close(); }});
    return tools;
}

std::function<bool(const Row&)> UsageGuard(std::span<const UsageCheck> checks, const QString& keyColumn,
                                           const DictMessage& refusal) {
    return [checks, keyColumn, refusal](const Row& current) {
        if (!IsInUse(DM->db(), checks, current.text(keyColumn)))
            return true;
        refusal.show();
        return false;
    };
}
