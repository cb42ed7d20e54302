// The permission tree against itself and against the operator table of the
// schema: the gate and the permission window rely on both agreeing.
#include "app/logic/permissions.h"
#include "support/logic/support.h"

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC
#endif
#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(PermissionTree, HasTenGroupsAndUniqueColumnsInPositionOrder) {
    const auto tree = permissionTree();
    ASSERT_EQ(tree.size(), 169u);
    int groups = 0;
    QSet<QString> seen;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const PermissionNode& node = tree[i];
        EXPECT_EQ(node.position, static_cast<int>(i));
        ASSERT_NE(node.caption, nullptr) << "position " << i;
        EXPECT_FALSE(QString::fromUtf16(node.caption).isEmpty()) << "position " << i;
        if (node.isGroup()) {
            ++groups;
            continue;
        }
        const QString column = QString::fromLatin1(node.column);
        EXPECT_FALSE(seen.contains(column)) << column.toStdString();
        seen.insert(column);
    }
    EXPECT_EQ(groups, 10);
    EXPECT_EQ(seen.size(), 159);
    EXPECT_TRUE(tree.front().isGroup());
    EXPECT_EQ(QString::fromUtf16(tree[35].caption), QStringLiteral("POS 销售"));
    EXPECT_EQ(permissionColumns().size(), 159);
    EXPECT_EQ(permissionColumns().front(), QStringLiteral("xtgl_pwd_edit"));
    EXPECT_EQ(permissionColumns().back(), QStringLiteral("sjwh_sjcsh"));
}

TEST(PermissionTree, OnlyExactColumnNamesPass) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"xtgl_pwd_edit", true},
        {"jbsz_spzl_in_Excel", true},
        {"sjwh_sjcsh", true},
        {"czy", false},
        {"pass", false},
        {"id", false},
        {"", false},
        {"XTGL_PWD_EDIT", false},
        {"jbsz_spzl_in_excel", false},
        {" xtgl_pwd_edit", false},
        {"xtgl_pwd_edit from operator; --", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPermissionColumn(QString::fromLatin1(c.text)), c.accepted) << c.text;
    EXPECT_FALSE(isPermissionColumn(QStringLiteral("系统管理")));
}

class OperatorSchema : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(SqlDir() + QStringLiteral("/schema.sql"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "cannot read db/schema.sql";
        const QByteArray sql = file.readAll();
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
    void TearDown() override { sqlite3_close(db_); }

    sqlite3* db_ = nullptr;
};

TEST_F(OperatorSchema, HasEveryPermissionColumnInTreeOrderDefaultingToNotGranted) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "PRAGMA table_info(operator)", -1, &stmt, nullptr), SQLITE_OK);
    QStringList names;
    QStringList notDefaultingToZero;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        const auto* dflt = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4));
        names.append(name);
        if (isPermissionColumn(name) && (dflt == nullptr || QByteArray(dflt) != "0"))
            notDefaultingToZero.append(name);
    }
    sqlite3_finalize(stmt);

    const QStringList expected =
        QStringList{QStringLiteral("id"), QStringLiteral("czy"), QStringLiteral("pass")} +
        permissionColumns();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(notDefaultingToZero.isEmpty()) << notDefaultingToZero.join(u',').toStdString();
}

} // namespace
