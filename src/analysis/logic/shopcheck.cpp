#include "analysis/logic/shopcheck.h"

#include "analysis/logic/invariants.h"
#include "app/logic/datamaint.h"
#include "app/logic/shopcopy.h"
#include "app/logic/shopschema.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

bool IsServerAddress(const QString& where) {
    if (QFileInfo::exists(where))
        return false;
    // Also one mistyped (a scheme misspelt, a slash short) or written in
    // pieces: any of them may hold a password, and none is a file's name.
    static const QRegularExpression looksLikeOne(u"^[a-z][a-z0-9+.-]*:/|://|=|[^\\s/:@]+:[^\\s/@]*@"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    return looksLikeOne.match(where).hasMatch();
}

namespace {

// Refuses what is no shop of this version.
void refuseOtherThanAShop(Db& db) {
    if (!TablesHeld(db).contains(u"operator"_s))
        throw BackupError(u"%1不是本系统的数据库：其中没有操作员表 operator。"_s.arg(db.place()));
    try {
        RefuseNewerShop(db);
    } catch (const NewerShop& e) {
        throw BackupError(e.text() + u"没有检查。"_s);
    }
}

QStringList checked(Db& shop, const std::function<void()>& checking) {
    const Snapshot state(shop);
    if (checking)
        checking();
    return CheckShopInvariants(shop);
}

} // namespace

QStringList CheckShopAt(const QString& where, const QString& password, const QString& workParent,
                        const std::function<void(const QString&)>& say,
                        const std::function<void()>& checking) {
    if (IsServerAddress(where)) {
        const std::unique_ptr<Db> db = ConnectToServer(where);
        // A role that may sign in but not read the tables is told so, not
        // taken for a shop with a finding.
        RequireReadable(*db, u"没有检查。请让数据库管理员授予该角色读取本数据库所有表的权限（SELECT），"
                             u"或在连接串中换一个有这些权限的角色，再检查一次。"_s);
        refuseOtherThanAShop(*db);
        say(u"正在检查%1……"_s.arg(db->place()));
        return checked(*db, checking);
    }
    if (!QFileInfo(where).isFile())
        throw BackupError(u"文件〖%1〗不存在！请检查文件名。"_s.arg(where));
    bool older = false;
    try {
        Db live(where, password);
        refuseOtherThanAShop(live);
        older = SchemaVersionOf(live) < ShopSchemaVersion;
    } catch (const DbError& e) {
        throw BackupError(
            u"文件〖%1〗无法打开：%2\n它不是本软件的数据文件，或者数据库密码不同（密码由 QY_DB_PASSWORD 给出），或者已损坏。"_s
                .arg(where, e.text()));
    }
    say(u"正在把文件〖%1〗复制一份到临时文件夹中再检查（复制的这一会儿，其他电脑保存数据要稍等）……"_s.arg(
        where));
    if (older)
        say(u"文件〖%1〗是较旧的版本保存的，先把复制的这一份升级，再检查……"_s.arg(where));
    StagedShopFile staged(where, password, workParent, StagedShopFile::ForCheck);
    say(u"正在检查文件〖%1〗……"_s.arg(where));
    return checked(staged.db(), checking);
}
