#pragma once
// The category tree of `splb` in a QTreeWidget, as the catalogue and the
// category picker show it: the root "所有类别" (not a category) with the
// top-level categories under it; a node's children are read afresh every
// time it is expanded, and a node whose `haschild` is set shows an expand
// button before that. Node texts are category names, which are unique.
#include "kit/db/db.h"

#include <QObject>
#include <QSet>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

class CategoryTree : public QObject {
    Q_OBJECT
public:
    CategoryTree(QTreeWidget* tree, Db& db);

    // Rebuilds the root and the top level. A database error is shown; the
    // tree keeps what was built.
    void load();
    // Reads the node's children again (nothing for the root), keeping the
    // selection and the open branches below it.
    void loadChildren(QTreeWidgetItem* node);
    // Expands every node, reading every level.
    void expandAll();
    // The first node of that text, parents before children.
    QTreeWidgetItem* find(const QString& name) const;
    QTreeWidgetItem* root() const;
    static bool isRoot(const QTreeWidgetItem* node);
    // A category node under `parent`.
    static QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& name, bool hasChild);

private:
    void addChildren(QTreeWidgetItem* parent, const Result& rows);
    // Replaces the node's children by its rows; throws on a database error.
    void readChildren(QTreeWidgetItem* node);
    // Opens again, reading them afresh, the children of the node that were open.
    void reopen(QTreeWidgetItem* node, const QSet<QString>& open);
    void expandBelow(QTreeWidgetItem* node);

    QTreeWidget* tree_;
    Db& db_;
    bool loading_ = false;
};
