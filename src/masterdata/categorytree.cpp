#include "masterdata/categorytree.h"

#include "kit/ui/basedialog.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/category.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

QIcon nodeIcon(QStyle::StandardPixmap normal) {
    QStyle* style = QApplication::style();
    QIcon icon;
    icon.addPixmap(style->standardPixmap(normal), QIcon::Normal);
    icon.addPixmap(style->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    return icon;
}

// Switches the painting of the tree off while it is rebuilt.
class UpdateBlock {
public:
    explicit UpdateBlock(QTreeWidget* tree) : tree_(tree), was_(tree->updatesEnabled()) {
        tree_->setUpdatesEnabled(false);
    }
    ~UpdateBlock() { tree_->setUpdatesEnabled(was_); }
    UpdateBlock(const UpdateBlock&) = delete;
    UpdateBlock& operator=(const UpdateBlock&) = delete;

private:
    QTreeWidget* tree_;
    bool was_;
};

} // namespace

CategoryTree::CategoryTree(QTreeWidget* tree, Db& db) : QObject(tree), tree_(tree), db_(db) {
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (!loading_)
            loadChildren(node);
    });
}

QTreeWidgetItem* CategoryTree::root() const {
    return tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
}

bool CategoryTree::isRoot(const QTreeWidgetItem* node) {
    return node && !node->parent();
}

QTreeWidgetItem* CategoryTree::addNode(QTreeWidgetItem* parent, const QString& name, bool hasChild) {
    auto* node = new QTreeWidgetItem(parent, {name});
    node->setIcon(0, nodeIcon(QStyle::SP_DirClosedIcon));
    node->setChildIndicatorPolicy(hasChild ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return node;
}

void CategoryTree::addChildren(QTreeWidgetItem* parent, const Result& rows) {
    for (const Row& r : rows.rows)
        addNode(parent, r.text(u"lb_name"), r.boolean(u"haschild"));
}

void CategoryTree::load() {
    HourglassGuard hourglass;
    UpdateBlock block(tree_);
    tree_->clear();
    auto* rootNode = new QTreeWidgetItem(tree_, {QString::fromUtf16(RootCategoryName)});
    rootNode->setIcon(0, nodeIcon(QStyle::SP_DirHomeIcon));
    try {
        addChildren(rootNode, db_.query(QStringLiteral("select * from splb where pid=0 order by id")));
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void CategoryTree::loadChildren(QTreeWidgetItem* node) {
    if (!node || isRoot(node))
        return;
    HourglassGuard hourglass;
    UpdateBlock block(tree_);
    try {
        QVariant id = db_.scalar(QStringLiteral("select ID from splb where lb_name=?"), {node->text(0)});
        Result rows = db_.query(QStringLiteral("select * from splb where pid=? order by id"), {id});
        qDeleteAll(node->takeChildren());
        addChildren(node, rows);
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void CategoryTree::expandBelow(QTreeWidgetItem* node) {
    if (!isRoot(node))
        loadChildren(node);
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        expandBelow(node->child(i));
}

void CategoryTree::expandAll() {
    if (!root())
        return;
    loading_ = true;
    expandBelow(root());
    loading_ = false;
}

QTreeWidgetItem* CategoryTree::find(const QString& name) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}
