/*
 * Shows the categories of table splb in a tree widget, reading a branch from the database when it
 * is opened. load puts in the root and the top level; expanding a deeper node reads its children
 * afresh, then restores the selection and the open branches below it. Nodes carry only their name,
 * so database lookups and restoring both go by name. loading_ is set while the code itself expands
 * nodes, which keeps the expand handler from reading them again.
 */
#include "masterdata/categorytree.h"

#include "kit/ui/basedialog.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/category.h"

#include <QApplication>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The open folder is the icon's selected state, so the view swaps it in without any code following
// the selection.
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
    // The earlier state is remembered rather than assumed to be on, so a block inside another does
    // not resume painting too soon.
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

// Being a child of the tree widget, this object is deleted together with it.
CategoryTree::CategoryTree(QTreeWidget* tree, Db& db) : QObject(tree), tree_(tree), db_(db) {
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (!loading_)
            loadChildren(node);
    });
}

// Null until load has run.
QTreeWidgetItem* CategoryTree::root() const {
    return tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
}

bool CategoryTree::isRoot(const QTreeWidgetItem* node) {
    return node && !node->parent();
}

QTreeWidgetItem* CategoryTree::addNode(QTreeWidgetItem* parent, const QString& name, bool hasChild) {
    auto* node = new QTreeWidgetItem(parent, {name});
    node->setIcon(0, nodeIcon(QStyle::SP_DirClosedIcon));
    // The expand mark is shown before any child node exists; without it the operator could not
    // open the branch that triggers the reading.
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
    // Deletes the nodes, so item pointers kept from before a load are no longer valid.
    tree_->clear();
    // Added before the query, so a failed reading still leaves the root in place.
    auto* rootNode = new QTreeWidgetItem(tree_, {QString::fromUtf16(RootCategoryName)});
    rootNode->setIcon(0, nodeIcon(QStyle::SP_DirHomeIcon));
    try {
        addChildren(rootNode, db_.query(QStringLiteral("select * from splb where pid=0 order by id")));
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

// Both queries run before the old children are deleted: if one throws, the branch stays as it was.
// Afterwards pointers to items below the node are invalid.
void CategoryTree::readChildren(QTreeWidgetItem* node) {
    QVariant id = db_.scalar(QStringLiteral("select ID from splb where lb_name=?"), {node->text(0)});
    Result rows = db_.query(QStringLiteral("select * from splb where pid=? order by id"), {id});
    qDeleteAll(node->takeChildren());
    addChildren(node, rows);
}

// Descends only into children whose name was open before, reading each one's own children on the
// way.
void CategoryTree::reopen(QTreeWidgetItem* node, const QSet<QString>& open) {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (!open.contains(child->text(0)))
            continue;
        readChildren(child);
        // Put back rather than simply cleared, because expandAll keeps the flag set for its whole
        // walk.
        const bool was = loading_;
        loading_ = true;
        child->setExpanded(true);
        loading_ = was;
        reopen(child, open);
    }
}

void CategoryTree::loadChildren(QTreeWidgetItem* node) {
    // The root has no row to look up by name; load fills its children with pid=0.
    if (!node || isRoot(node))
        return;
    HourglassGuard hourglass;
    UpdateBlock block(tree_);
    // Reading the children afresh must not cost the operator his place: the
    // selected category and the open branches below the node come back.
    QString selected;
    QSet<QString> open;
    for (QTreeWidgetItemIterator it(node); *it; ++it) {
        if (*it == node)
            continue;
        bool below = false;
        for (QTreeWidgetItem* p = (*it)->parent(); p && !below; p = p->parent())
            below = p == node;
        // The iterator runs in display order and on past the branch, so the first item not below
        // the node ends the walk.
        if (!below)
            break;
        if (*it == tree_->currentItem())
            selected = (*it)->text(0);
        if ((*it)->isExpanded())
            open.insert((*it)->text(0));
    }
    try {
        const QSignalBlocker quiet(tree_);
        // Moves the selection off an item about to be deleted. With signals blocked, listeners do
        // not see this passing change.
        if (!selected.isEmpty())
            tree_->setCurrentItem(node);
        readChildren(node);
        reopen(node, open);
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
    if (selected.isEmpty())
        return;
    // After a failed reading the old item may still be there, and the search then simply selects
    // it again.
    QTreeWidgetItem* again = nullptr;
    for (QTreeWidgetItemIterator it(node); *it && !again; ++it)
        if ((*it)->text(0) == selected)
            again = *it;
    if (again) {
        const QSignalBlocker quiet(tree_);
        tree_->setCurrentItem(again);
    } else {
        // The category has gone meanwhile: its parent is what is selected now.
        emit tree_->currentItemChanged(node, nullptr);
    }
}

// Children are read before the node is expanded and visited. The caller must have set loading_, or
// expanding would read them again and replace the nodes.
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
    // Database errors are caught within loadChildren, so they do not keep the flag from being
    // reset below.
    loading_ = true;
    expandBelow(root());
    loading_ = false;
}

// Searches only the nodes read so far: a category in a branch not yet opened gives null.
QTreeWidgetItem* CategoryTree::find(const QString& name) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}
