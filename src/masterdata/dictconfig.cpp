#include "masterdata/dictconfig.h"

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

QList<ListTool> StandardTools(const QString& exportCaption) {
    return {
        {QStringLiteral("TBtnAdd"), QStringLiteral("新增(&N)"), &DictListWindow::add},
        {QStringLiteral("TBtnModify"), QStringLiteral("修改(&M)"), &DictListWindow::modify},
        {QStringLiteral("TBtnDelete"), QStringLiteral("删除(&D)"), &DictListWindow::remove},
        {QStringLiteral("TBtnSearch"), QStringLiteral("查找(&S)"), &DictListWindow::search},
        {QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"), &DictListWindow::load},
        {QStringLiteral("TBtnExport"), exportCaption, &DictListWindow::exportGrid},
        {QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), [](DictListWindow& w) { w.close(); }},
    };
}
