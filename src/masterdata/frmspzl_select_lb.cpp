/*
 * Lets the user pick a goods category from a tree and passes its name and commission rates to the
 * dialog that asked. The caller sets one of the SplbPickFor flags and registers itself with
 * setTarget() before showing the picker; choose() delivers where both are present. The tree is
 * loaded on the first show, and done() resets the flags however the picker closes.
 */
#include "masterdata/frmspzl_select_lb.h"

#include "app/logic/dm.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/categorytree.h"

#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Tfrmspzl_select_lb::Tfrmspzl_select_lb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmspzl_select_lb"));
    setWindowTitle(QStringLiteral("商品类别选择"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(Scaled(QSize(300, 420)));

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TBtnSelect = new QToolButton(bar);
    TBtnSelect->setObjectName(QStringLiteral("TBtnSelect"));
    TBtnSelect->setText(QStringLiteral("选择类别(&S)"));
    TBtnClose = new QToolButton(bar);
    TBtnClose->setObjectName(QStringLiteral("TBtnClose"));
    TBtnClose->setText(QStringLiteral("关闭退出(&X)"));
    bar->addWidget(TBtnSelect);
    bar->addWidget(TBtnClose);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setToolTip(QStringLiteral("双击选择商品类别"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only connects the tree helper to the view and database; the categories are read at the first
    // show.
    tree_ = new CategoryTree(TreeView1, DM->db());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(TreeView1);

    connect(TBtnSelect, &QToolButton::clicked, this, &Tfrmspzl_select_lb::choose);
    connect(TBtnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { choose(); });
}

// The enum value is used as the slot index, so the order of Destination must match the order of
// the flags array in choose(). The pointer has to stay valid until the picker closes.
void Tfrmspzl_select_lb::setTarget(Destination destination, CategoryPickTarget* target) {
    targets_[static_cast<int>(destination)] = target;
}

// Loads the tree once. The root is selected and opened only when it has children; the user has to
// move on from it, since choose() refuses the root.
void Tfrmspzl_select_lb::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    tree_->load();
    if (tree_->root() && tree_->root()->childCount() > 0) {
        TreeView1->setCurrentItem(tree_->root());
        tree_->root()->setExpanded(true);
    }
}

// Each refusal returns without closing, so another node can be picked. With no current node it
// returns silently.
void Tfrmspzl_select_lb::choose() {
    try {
        if (DM->db().count(QStringLiteral("select count(*) as fl_Sum from splb")) == 0) {
            Msg::info(QStringLiteral("没有要选择的商品类别！"), QStringLiteral("提示"));
            return;
        }
        QTreeWidgetItem* node = TreeView1->currentItem();
        if (!node)
            return;
        const QString name = node->text(0);
        // The two built-in categories are recognised by their text, so their names must stay equal
        // to these constants.
        if (name == QStringView(RootCategoryName)) {
            Msg::warning(QStringLiteral("【所有类别】为系统默认分类，不能被选择！"), QStringLiteral("错误"));
            return;
        }
        if (name == QStringView(AccessoryCategoryName)) {
            Msg::warning(QStringLiteral("【配件类】为系统默认类别，不能被选择！"), QStringLiteral("错误"));
            return;
        }
        const std::optional<CategoryRates> rates = CategoryRatesOf(DM->db(), name);
        // Slot i receives the choice only if flag i is set and a target is registered there. With
        // just SplbPickForSpzlSearch set, only i = 1 can deliver. The rates are handed on even
        // when empty, leaving the target to deal with that.
        const bool flags[3] = {SplbPickForSpzlAdd, SplbPickForSpzlSearch, SplbPickForCgrkNewAdd};
        for (int i = 0; i < 3; ++i)
            if (flags[i] && targets_[i])
                targets_[i]->setPickedCategory(name, rates);
        // Comes after delivery because accepting runs done(), which clears the flags the loop
        // reads.
        accept();
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

// The flags are shared beyond this window, so they are cleared on cancel as well; one left set
// would still mark its destination the next time a picker is used.
void Tfrmspzl_select_lb::done(int result) {
    SplbPickForSpzlAdd = false;
    SplbPickForSpzlSearch = false;
    SplbPickForCgrkNewAdd = false;
    QDialog::done(result);
}
