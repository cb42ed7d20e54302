#pragma once
// The permission tree: ten group nodes, each followed by the functions it
// guards, one operator column per function. The permission window maps tree
// positions to columns through this table, and the gate puts only columns
// from it into SQL (a column name cannot be a bound parameter).
#include <QStringList>
#include <QStringView>

#include <span>

struct PermissionNode {
    int position;            // absolute position in the tree, groups counted
    const char* column;      // operator column; nullptr on a group node
    const char16_t* caption; // text shown in the tree

    constexpr bool isGroup() const { return column == nullptr; }
};

std::span<const PermissionNode> permissionTree();

// True only for the exact name of a permission column of the table above.
bool isPermissionColumn(QStringView column);

// The permission columns in tree order.
QStringList permissionColumns();
