#include "app/logic/dm.h"

#include "app/logic/createdb.h"
#include "app/logic/savedlines.h"
#include "app/logic/shopcopy.h"
#include "app/logic/shopschema.h"
#include "app/logic/upgrade.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

TDM* DM = nullptr;

QString CurrentOperator;
QString PasswordKey;
QString SearchWhere;
QVariantList SearchParams;
QString HandOverKey;
bool ShowAfterUnlock = false;

bool GhsBillFromMenu = false;
bool KhBillFromMenu = false;
bool KhBillItemisedView = false, GhsBillSupplyItemisedView = false, GhsBillSalesItemisedView = false;
bool WxsfInfoForBill = false;
bool AddKhxxForXsck = false;
bool GhsyskSkFromBillList = false;
bool KhytkTkFromBillList = false;
bool GhsyfkFkFromPayables = false;
bool KhyskSkFromReceivables = false;
bool SplbPickForCgrkNewAdd = false;
bool SplbPickForSpzlAdd = false;
bool SplbPickForSpzlSearch = false;
bool FrozenColsForSpzl = false;
QString CgrkPickBillNo;
bool RkspEditFromBill = false;

bool YsszAddMode = false;
bool JldwAddMode = false;
bool KhxxAddMode = false;
bool GhsxxAddMode = false;
bool CkxxAddMode = false;
bool YgxxAddMode = false;
bool SpzlAddMode = false;
bool SplbAddMode = false;

QString DatabasePassword() {
    return qEnvironmentVariableIsSet("QY_DB_PASSWORD") ? qEnvironmentVariable("QY_DB_PASSWORD")
                                                       : QStringLiteral("qmpkroot_4721");
}

QString PasswordKeySetting() {
    return qEnvironmentVariableIsSet("QY_PASSWORD_KEY") ? qEnvironmentVariable("QY_PASSWORD_KEY")
                                                        : QStringLiteral("41375962");
}

namespace {

// Refuses a database that could be read but not written: a read-only file
// or a folder where no journal can be made.
void checkWritable(Db& db, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // SQLite opens a file it may not write for reading only, without a word;
    // the first save would then fail.
    if (db.onServer()) {
        // A role that may read but not write would fail at the first save.
        const QStringList tables = db.unwritableTables();
        if (!tables.isEmpty())
            throw DbError(QStringLiteral("%1上，登录所用的角色不能写入表 %2 等，程序无法运行。请让数据库管理员授予该角色对本"
                                         "数据库所有表的读写权限（SELECT、INSERT、UPDATE、DELETE）后再启动软件。")
                              .arg(db.place(), tables.first()));
        return;
    }
    if (sqlite3_db_readonly(db.handle(), "main") == 1)
        throw DbError(
            QStringLiteral(
                "数据库文件“%1”是只读的，不能写入数据，程序无法运行。请允许写入该文件后再启动软件。")
                .arg(name));
    // A write also needs a journal file beside the database.
    const QString folder = QFileInfo(path).absolutePath();
    QTemporaryFile probe(folder + QStringLiteral("/.qywrite-XXXXXX"));
    if (!probe.open())
        throw DbError(
            QStringLiteral("数据库文件“%1”所在的文件夹“%2”不能写入（%3），数据库不能写入数据，程序无法运行。")
                .arg(name, QDir::toNativeSeparators(folder), probe.errorString()));
}

} // namespace

static UpgradeNotice& upgradeNotice() {
    static UpgradeNotice notice;
    return notice;
}

void SetUpgradeNotice(UpgradeNotice notice) {
    upgradeNotice() = std::move(notice);
}

TDM::TDM(const QString& path, const QString& password) : path_(path), password_(password) {
    connect();
}

TDM::TDM(const ServerAddress& server) : server_(server) {
    connect();
}

TDM::~TDM() {
    disconnect();
}

void TDM::makeDataSets() {
    Db& d = *FDCon1;
    FDQuery1 = std::make_unique<DataSet>(d);
    FDQuery2 = std::make_unique<DataSet>(d);
    FDQuery3 = std::make_unique<DataSet>(d);
    FDQuery4 = std::make_unique<DataSet>(d);
    FDQuery7 = std::make_unique<DataSet>(d);
    FDQuery8 = std::make_unique<DataSet>(d);
    FDQuery9 = std::make_unique<DataSet>(d);
    FDQy_Temp = std::make_unique<DataSet>(d);
}

void TDM::connect() {
    if (FDCon1)
        return;
    auto db = server_ ? std::make_unique<Db>(*server_) : std::make_unique<Db>(path_, password_);
    try {
        // An empty or foreign file opens like a database without tables; taking
        // it would only fail later, at the login, with nobody able to sign in.
        if (!db->hasTable(QStringLiteral("operator"))) {
            if (const QString schema = ShopSchemaUnusable(*db); !schema.isEmpty())
                throw DbError(
                    QStringLiteral("%1上，登录所用的角色无权使用店里的数据所在的模式 %2（没有 USAGE "
                                   "权限），读不出店里的数据。请让数据库管理员授予它这个权限（GRANT USAGE "
                                   "ON SCHEMA %2）和读写其中各表的权限，或改正 QY_DATABASE_URL 中的用户名，"
                                   "然后重新启动软件。")
                        .arg(db->place(), schema));
            if (server_)
                throw DbError(QStringLiteral("%1不是本系统的数据库：其中没有操作员表 operator。请用 qyshopdb to-server "
                                             "把店里的数据放进这个数据库，或改正 QY_DATABASE_URL。")
                                  .arg(db->place()));
            throw DbError(QStringLiteral("文件“%1”不是本系统的数据库：其中没有操作员表 operator。")
                              .arg(QFileInfo(path_).fileName()));
        }
        checkWritable(*db, path_);
        // What someone else added acts on every save and reading; a later
        // version's is refused by the upgrade, in its own words.
        RefuseNewerShop(*db);
        RefuseForeignObjects(*db);
        // A file made by an earlier version gets what it lacks here, before
        // any reader needs it, and one of this version what was taken from
        // it or turned off since.
        QStringList repairs = RepairsDue(*db);
        UpgradeDatabase(*db, upgradeNotice());
        repaired_ = std::move(repairs);
    } catch (const DbError& e) {
        // Busy here is another computer writing or upgrading the file: the
        // program is not open yet, and opening again is all there is to do.
        if (e.busy())
            throw DbError(BusyTexts::Start, e.code(), e.sql());
        throw;
    }
    FDCon1 = std::move(db);
    makeDataSets();
}

void TDM::disconnect() {
    FDQuery1.reset();
    FDQuery2.reset();
    FDQuery3.reset();
    FDQuery4.reset();
    FDQuery7.reset();
    FDQuery8.reset();
    FDQuery9.reset();
    FDQy_Temp.reset();
    FDCon1.reset();
}

void ResetGlobals() {
    CurrentOperator.clear();
    PasswordKey.clear();
    SearchWhere.clear();
    SearchParams.clear();
    HandOverKey.clear();
    CgrkPickBillNo.clear();
    for (bool* b : {&ShowAfterUnlock, &GhsBillFromMenu, &KhBillFromMenu, &WxsfInfoForBill, &AddKhxxForXsck,
                    &GhsyskSkFromBillList, &KhytkTkFromBillList, &GhsyfkFkFromPayables, &KhyskSkFromReceivables,
                    &SplbPickForCgrkNewAdd, &SplbPickForSpzlAdd, &SplbPickForSpzlSearch, &FrozenColsForSpzl,
                    &RkspEditFromBill, &YsszAddMode, &JldwAddMode, &KhxxAddMode, &GhsxxAddMode, &CkxxAddMode,
                    &YgxxAddMode, &SpzlAddMode, &SplbAddMode})
        *b = false;
}
