/*
 * Lists operators in a grid and lets the user grant rights, add or delete operators, or change a
 * password. The two windows with a grid read through one shared data set of `DM` and close it when
 * destroyed. In the rights window the current grid row drives `LoadPermissions`, which remembers
 * the operator in `loaded_` and ticks the tree; saving collects the ticks again and writes them
 * for `loaded_`. The add, delete and password handlers call logic functions that return a refusal
 * for a broken rule, which `showRefusal` displays, while exceptions are left to `Msg::guard`.
 */
#include "app/frmsetquanxian.h"

#include "app/logic/dm.h"
#include "app/logic/operators.h"
#include "app/logic/permissions.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both grid windows go through this one query, so opening it again replaces the rows for whoever
// is still showing them. `DM` has to exist.
DataSet& operators() {
    return *DM->FDQuery8;
}

// The footer starts empty in both windows, because the number of operators is known only after the
// query has run in `showEvent`.
DataGrid* operatorGrid(QWidget* parent, const QString& footerText) {
    auto* grid = Named(new DataGrid(parent), u"DBGridEh1");
    GridColumn c;
    c.field = u"czy"_s;
    c.title = u"操作员列表"_s;
    c.width = 150;
    c.footer = GridFooter::label(footerText);
    grid->setColumns({c});
    return grid;
}

// Changes a copy of the column list and sets it back. Needs at least one column, which
// `operatorGrid` provides.
void setFooter(DataGrid* grid, const QString& text) {
    QList<GridColumn> columns = grid->columns();
    columns[0].footer = GridFooter::label(text);
    grid->setColumns(columns);
}

// The error icon wins over the warning icon if both are set. The focus moves after the message is
// closed, and `focus` is matched against object names, so renaming an edit box also means changing
// the logic that names it. An empty or unknown name leaves the focus where it is.
void showRefusal(const OperatorRefusal& r, QWidget* window) {
    const Msg::Icon icon = r.errorIcon     ? Msg::Icon::Error
                           : r.warningIcon ? Msg::Icon::Warning
                                           : Msg::Icon::Information;
    Msg::show({r.text, r.caption, icon, Msg::Buttons::Ok});
    if (!r.focus.isEmpty())
        if (auto* w = window->findChild<QWidget*>(r.focus))
            w->setFocus();
}

// Called from destructors, which may run when `DM` is already gone or the connection is down; the
// queries are then left alone.
void closeShared() {
    if (DM && DM->connected()) {
        DM->FDQuery9->close();
        DM->FDQuery8->close();
    }
}

} // namespace

Tfrmsetquanxian::Tfrmsetquanxian(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"操作员及权限设置"_s);
    resize(Scaled(QSize(560, 520)));
    auto* left = new QGroupBox(u"操作员列表"_s, this);
    DBGridEh1 = operatorGrid(left, {});
    (new QVBoxLayout(left))->addWidget(DBGridEh1);
    auto* right = new QGroupBox(u"操作员权限列表"_s, this);
    RzCheckTree = Named(new QTreeWidget(right), u"RzCheckTree");
    RzCheckTree->setHeaderHidden(true);
    (new QVBoxLayout(right))->addWidget(RzCheckTree);
    // Leaves hang under the group seen last, so `permissionTree()` has to list each group before
    // its leaves and start with a group.
    QTreeWidgetItem* group = nullptr;
    for (const PermissionNode& n : permissionTree()) {
        auto* item = n.isGroup() ? new QTreeWidgetItem(RzCheckTree) : new QTreeWidgetItem(group);
        item->setText(0, QString::fromUtf16(n.caption));
        // Auto-tristate ties a group to its leaves: ticking the group ticks them all, and with two
        // of three leaves ticked the group shows as partly checked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable |
                       (n.isGroup() ? Qt::ItemIsAutoTristate : Qt::ItemFlags()));
        // An item shows a check box only once a check state has been set, so even the unchecked
        // start has to be written.
        item->setCheckState(0, Qt::Unchecked);
        if (n.isGroup())
            group = item;
    }
    RzCheckTree->expandAll();
    BitBtn1 = Named(new QPushButton(u"授权(&S)"_s, this), u"BitBtn1");
    BitBtn2 = Named(new QPushButton(u"退出(&X)"_s, this), u"BitBtn2");
    auto* layout = new QGridLayout(this);
    layout->addWidget(left, 0, 0);
    layout->addWidget(right, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons, 1, 0, 1, 2);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmsetquanxian::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    // A click reloads the operator's rights, also on the row already current.
    connect(DBGridEh1, &DataGrid::clicked, this, [this] { LoadPermissions(); });
}

Tfrmsetquanxian::~Tfrmsetquanxian() {
    closeShared();
}

// Only the first show loads the data. A second run would connect `currentChanged` again, and each
// change of row would then load the rights twice.
void Tfrmsetquanxian::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Msg::guard([&] {
        operators().open(u"select czy from operator order by id"_s);
        DBGridEh1->setDataSet(&operators());
        setFooter(DBGridEh1, u"  共 %1 人"_s.arg(operators().rowCount()));
        // Called directly because the signal is connected only afterwards; the first operator's
        // rights would otherwise not appear until a click or a move.
        LoadPermissions();
        // The tree follows the keyboard too, so it always shows the rights of
        // the operator the grid marks.
        connect(&operators(), &DataSet::currentChanged, this, [this] { LoadPermissions(); });
    });
}

// Counts through the tree from top to bottom, each group before its leaves. With three leaves in
// the first group, 0 is that group, 1 to 3 are its leaves and 4 is the second group. The callers
// use the result unchecked, so positions in `permissionTree()` must follow the same count; a
// position past the end gives null.
QTreeWidgetItem* Tfrmsetquanxian::node(int position) const {
    int p = 0;
    for (int g = 0; g < RzCheckTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = RzCheckTree->topLevelItem(g);
        if (p++ == position)
            return group;
        for (int c = 0; c < group->childCount(); ++c)
            if (p++ == position)
                return group->child(c);
    }
    return nullptr;
}

// Replaces all the ticks with the stored rights, so changes not yet saved are lost when the row
// changes or is clicked again. With no operators it leaves the tree as it is.
void Tfrmsetquanxian::LoadPermissions() {
    if (!operators().isOpen() || operators().rowCount() == 0)
        return;
    HourglassGuard hourglass;
    Msg::guard([&] {
        // `BitBtn1Click` asks about and saves for this name, not for whatever row the grid marks
        // at that time.
        loaded_ = operators().currentRow().text(u"czy");
        const QSet<QString> granted = ReadGrantedPermissions(DM->db(), loaded_);
        // Only leaves are set; the groups follow through their auto-tristate flag.
        for (const PermissionNode& n : permissionTree())
            if (!n.isGroup())
                node(n.position)
                    ->setCheckState(0, granted.contains(QString::fromLatin1(n.column)) ? Qt::Checked
                                                                                       : Qt::Unchecked);
    });
}

// Gives the column names of ticked leaves. A right missing from the set is one that is not
// granted, and groups are skipped because their state only sums up their leaves.
QSet<QString> Tfrmsetquanxian::checkedColumns() const {
    QSet<QString> out;
    for (const PermissionNode& n : permissionTree())
        if (!n.isGroup() && node(n.position)->checkState(0) == Qt::Checked)
            out.insert(QString::fromLatin1(n.column));
    return out;
}

void Tfrmsetquanxian::BitBtn1Click() {
    if (!operators().isOpen() || operators().rowCount() == 0) {
        Msg::info(u"表格内没有要授权的操作员！"_s);
        return;
    }
    if (!Msg::yesNo(u"确实要给操作员【%1】授权吗？"_s.arg(loaded_)))
        return;
    // The inner block ends the hourglass before the success message opens. `ok` stays false unless
    // the guarded save reports success.
    bool ok = false;
    {
        HourglassGuard hourglass;
        ok = Msg::guard(BusyTexts::Of(u"操作员【%1】的权限"_s.arg(loaded_), u"保存"_s),
                        [&] { WritePermissions(DM->db(), loaded_, checkedColumns()); });
    }
    if (ok)
        Msg::info(u"该操作员授权成功！"_s, u"提醒"_s);
}

Tfrmsetquanxian_add::Tfrmsetquanxian_add(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"添加或删除操作员"_s);
    DBGridEh1 = operatorGrid(this, {});
    UserEdt = Named(new QLineEdit(this), u"UserEdt");
    PassEdt = Named(new QLineEdit(this), u"PassEdt");
    // Typed where others may look on: masked as every password box is.
    PassEdt->setEchoMode(QLineEdit::Password);
    AddBtn = Named(new QPushButton(u"添加(&A)"_s, this), u"AddBtn");
    DeleteBtn = Named(new QPushButton(u"删除(&D)"_s, this), u"DeleteBtn");
    CancelBtn = Named(new QPushButton(u"取消(&C)"_s, this), u"CancelBtn");
    auto* layout = new QGridLayout(this);
    // The grid spans rows 0 to 4, beside the two edit boxes and the three buttons.
    layout->addWidget(DBGridEh1, 0, 0, 5, 1);
    layout->addWidget(new QLabel(u"操作员名："_s, this), 0, 1);
    layout->addWidget(UserEdt, 0, 2);
    layout->addWidget(new QLabel(u"登陆密码："_s, this), 1, 1);
    layout->addWidget(PassEdt, 1, 2);
    layout->addWidget(AddBtn, 2, 2);
    layout->addWidget(DeleteBtn, 3, 2);
    layout->addWidget(CancelBtn, 4, 2);
    connect(AddBtn, &QPushButton::clicked, this, &Tfrmsetquanxian_add::AddBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &Tfrmsetquanxian_add::DeleteBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

Tfrmsetquanxian_add::~Tfrmsetquanxian_add() {
    closeShared();
}

// Runs at each show and after every add or delete, so the grid keeps up with the table.
void Tfrmsetquanxian_add::reload() {
    operators().open(u"select id,czy,pass from operator order by id"_s);
    DBGridEh1->setDataSet(&operators());
}

// Unlike the rights window this one reads again at each show, and the footer count is renewed with
// it.
void Tfrmsetquanxian_add::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    Msg::guard([&] {
        reload();
        // The count as the window opened; adds and deletes leave it.
        setFooter(DBGridEh1, u"    共  %1  人"_s.arg(operators().rowCount()));
    });
}

void Tfrmsetquanxian_add::AddBtnClick() {
    // The trimmed name is only for the guard's messages; `AddOperator` gets both boxes as typed.
    Msg::guard(BusyTexts::Of(u"操作员〖%1〗"_s.arg(UserEdt->text().trimmed()), u"添加"_s), [&] {
        if (const auto refusal = AddOperator(DM->db(), UserEdt->text(), PassEdt->text())) {
            // The boxes keep their text after a refusal, so the entry can be corrected; they are
            // cleared only after a successful add.
            showRefusal(*refusal, this);
            return;
        }
        reload();
        Msg::info(u"操作员添加成功！"_s);
        UserEdt->clear();
        PassEdt->clear();
        UserEdt->setFocus();
    });
}

void Tfrmsetquanxian_add::DeleteBtnClick() {
    if (!operators().isOpen() || operators().rowCount() == 0) {
        Msg::info(u"表格内没有要删除的操作员！"_s);
        return;
    }
    // Copied before anything else happens, so the question and the deletion concern the same
    // operator.
    const QString name = operators().currentRow().text(u"czy");
    // The rule check comes before the question, so nobody is asked to confirm a deletion that
    // would be refused. It receives the signed-in operator for comparison with the chosen one.
    if (const auto refusal = CheckOperatorDelete(name, CurrentOperator)) {
        showRefusal(*refusal, this);
        return;
    }
    if (!Msg::yesNo(u"确实要删除操作员〖%1〗吗？"_s.arg(name)))
        return;
    Msg::guard(BusyTexts::Of(u"操作员〖%1〗"_s.arg(name), u"删除"_s), [&] {
        DeleteOperator(DM->db(), name);
        reload();
    });
}

Tfrmsetquanxian_edit::Tfrmsetquanxian_edit(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"修改操作员口令"_s);
    EdtName = Named(new QLineEdit(this), u"EdtName");
    EdtName->setEnabled(false);
    // One helper for the three password boxes, so none can miss the masking.
    auto masked = [this](const char16_t* name) {
        auto* e = Named(new QLineEdit(this), name);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    Edtoldpass = masked(u"Edtoldpass");
    Edtnewpass1 = masked(u"Edtnewpass1");
    Edtnewpass2 = masked(u"Edtnewpass2");
    BtnOk = Named(new QPushButton(u"确定(&O)"_s, this), u"BtnOk");
    BitBtn2 = Named(new QPushButton(u"取消(&C)"_s, this), u"BitBtn2");
    auto* layout = new QGridLayout(this);
    const std::pair<const char16_t*, QLineEdit*> rows[] = {{u"操作员名称：", EdtName},
                                                           {u"原 密 码：", Edtoldpass},
                                                           {u"新 密 码：", Edtnewpass1},
                                                           {u"确认密码：", Edtnewpass2}};
    int r = 0;
    for (const auto& [label, edit] : rows) {
        layout->addWidget(new QLabel(QString::fromUtf16(label), this), r, 0);
        // `r` moves on only after both label and box are placed. After the four rows it is 4, the
        // row of the buttons, which share the two columns each box spans.
        layout->addWidget(edit, r++, 1, 1, 2);
    }
    layout->addWidget(BtnOk, r, 1);
    layout->addWidget(BitBtn2, r, 2);
    connect(BtnOk, &QPushButton::clicked, this, &Tfrmsetquanxian_edit::BtnOkClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

// `accept()` is reached only after the change succeeded. A refusal returns early and an exception
// skips it, so the window stays open for another try.
void Tfrmsetquanxian_edit::BtnOkClick() {
    Msg::guard(BusyTexts::Of(u"新密码"_s, u"保存"_s), [&] {
        if (const auto refusal = ChangePassword(DM->db(), EdtName->text(), Edtoldpass->text(),
                                                Edtnewpass1->text(), Edtnewpass2->text())) {
            showRefusal(*refusal, this);
            return;
        }
        Msg::info(u"操作员密码修改成功！请牢记新密码。"_s);
        accept();
    });
}
