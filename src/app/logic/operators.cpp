/*
 * Keeps the rows of the operator table: one yes/no column per permission, and the login name czy
 * with its encoded password. A refused edit comes back as an OperatorRefusal to be shown; an empty
 * optional means that the edit was done or, from CheckOperatorDelete, that it may go ahead.
 * AddOperator and ChangePassword open their Transaction before they look up the row and commit
 * only after writing, so a refusal in between commits nothing.
 */
#include "app/logic/operators.h"

#include "app/logic/dm.h"
#include "app/logic/password.h"
#include "app/logic/permissions.h"
#include "kit/text/blanks.h"
#include "kit/text/countsubstr.h"

using namespace Qt::StringLiterals;

QSet<QString> ReadGrantedPermissions(Db& db, const QString& operatorName) {
    QSet<QString> granted;
    const auto row = db.first(u"select * from operator where czy=?"_s, {operatorName});
    // An unknown operator holds no rights; this is not an error here, unlike in WritePermissions.
    if (!row)
        return granted;
    // The select takes whatever columns the table has, so a permission column missing from it
    // reads as not granted instead of failing the query.
    for (const QString& column : permissionColumns())
        if (row->has(column) && row->boolean(column))
            granted.insert(column);
    return granted;
}

void WritePermissions(Db& db, const QString& operatorName, const QSet<QString>& granted) {
    const QStringList columns = permissionColumns();
    QStringList sets;
    QVariantList params;
    // Placeholders and values must stay in step: the permissions in tree order, then the name last
    // for the where clause.
    for (const QString& column : columns) {
        sets << column + u"=?"_s;
        params << (granted.contains(column) ? 1 : 0);
    }
    params << operatorName;
    Transaction t(db);
    db.nameSave(u"保存操作员的权限"_s);
    // Zero changed rows means that the name has no row; the throw leaves before the commit.
    if (db.exec(u"update operator set "_s + sets.join(u',') + u" where czy=?"_s, params) == 0)
        throw DbError(u"操作员〖%1〗不存在！"_s.arg(operatorName));
    t.commit();
}

std::optional<OperatorRefusal> AddOperator(Db& db, const QString& typedName, const QString& password) {
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return OperatorRefusal{u"请填写操作员名！"_s, u"提示"_s, false, false, u"UserEdt"_s};
    if (CountSubStr(name, u"'"_s) > 0)
        return OperatorRefusal{u"操作员名称中不能出现引号！"_s, u"提示"_s, false, false, u"UserEdt"_s};
    if (TrimBlanks(password).isEmpty())
        return OperatorRefusal{u"请填写该操作员的登陆密码！"_s, u"提示"_s, false, false, u"PassEdt"_s};
    // Checked and added under the save lock: two computers never add one name twice.
    Transaction t(db);
    db.nameSave(u"新增操作员"_s);
    // The trimmed name is looked up, so " abc " is refused when "abc" exists.
    if (db.first(u"select czy from operator where czy=?"_s, {name}))
        return OperatorRefusal{u"操作员名称重复，请检查！"_s, u"提醒"_s, false, true, u"UserEdt"_s};
    db.exec(u"insert into operator (czy, pass) values (?, ?)"_s, {name, EncodePassword(password)});
    t.commit();
    return std::nullopt;
}

std::optional<OperatorRefusal> CheckOperatorDelete(const QString& name, const QString& signedIn) {
    if (name == signedIn)
        return OperatorRefusal{u"不能删除当前登陆操作员！"_s, u"提示"_s, true, false, {}};
    if (name == u"系统管理员"_s)
        return OperatorRefusal{u"不能删除超级用户——系统管理员！"_s, u"提示"_s, true, false, {}};
    return std::nullopt;
}

// Ask CheckOperatorDelete first, because the delete applies neither of its rules. A name without a
// row deletes nothing.
void DeleteOperator(Db& db, const QString& name) {
    db.exec(u"delete from operator where czy=?"_s, {name});
}

std::optional<OperatorRefusal> ChangePassword(Db& db, const QString& typedName, const QString& oldPassword,
                                              const QString& newPassword, const QString& confirmation) {
    const QString name = typedName.trimmed();
    // The old password is checked as the login checks it, so whoever can
    // sign in can change their password.
    Transaction t(db);
    db.nameSave(u"修改操作员的密码"_s);
    const std::optional<Row> row = db.first(u"select pass from operator where czy=?"_s, {name});
    if (!row) {
        const QString gone = u"操作员〖%1〗已不存在，密码没有修改！请更换操作员重新登陆。"_s.arg(name);
        return OperatorRefusal{gone, u"出错了"_s, true, false, {}};
    }
    // PasswordKey is also the key that the one-argument EncodePassword uses below; with different
    // keys the new password would not match at the next check.
    if (!PasswordMatches(oldPassword, row->text(u"pass"), PasswordKey))
        return OperatorRefusal{u"输入的旧密码错误，您无权修改！"_s, u"出错了"_s, true, false,
                               u"Edtoldpass"_s};
    if (TrimBlanks(newPassword).isEmpty())
        return OperatorRefusal{u"请输入要修改的新密码！"_s, u"提示"_s, false, false, u"Edtnewpass1"_s};
    if (TrimBlanks(confirmation).isEmpty())
        return OperatorRefusal{u"请输入确认密码！"_s, u"提示"_s, false, false, u"Edtnewpass2"_s};
    if (TrimBlanks(newPassword) != TrimBlanks(confirmation))
        return OperatorRefusal{u"两次输入的密码不一致！"_s, u"提示"_s, true, false, u"Edtnewpass1"_s};
    db.exec(u"update operator set pass=? where czy=?"_s, {EncodePassword(newPassword), name});
    t.commit();
    return std::nullopt;
}
