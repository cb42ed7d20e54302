#pragma once
// The data module: the one connection to the shop's database and the shared
// datasets of the windows, with the globals that windows hand to the window
// they are about to open. Created once at start-up, alive until the end.
#include "kit/db/dataset.h"
#include "kit/db/db.h"

#include <functional>
#include <optional>
#include <memory>

inline constexpr char16_t ProductTitle[] = u"晴岩手机销售管理系统 V4.0";
inline constexpr char DatabaseFileName[] = "qymobile.db";

// Settings that stand in for built-in secrets; their defaults are the
// values every shipped database and stored password was made with.
QString DatabasePassword();   // QY_DB_PASSWORD
QString PasswordKeySetting(); // QY_PASSWORD_KEY

// What the connection shows while it upgrades a file made by an earlier
// version (start-up sets it; none by default).
void SetUpgradeNotice(std::function<void(const QString& text)> notice);

class TDM {
public:
    // Opens the database file with the password; throws DbError, also for a
    // file that opens but holds no operator table (empty or foreign).
    TDM(const QString& path, const QString& password);
    // Connects to the shop's database on a server, with the same checks.
    explicit TDM(const ServerAddress& server);
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    Db& db() { return *FDCon1; }
    // What the last opening put right of the database's schema, in the
    // operator's words (RepairsDue); none mostly.
    const QStringList& repaired() const { return repaired_; }
    bool connected() const { return FDCon1 != nullptr; }
    void disconnect();
    // Opens again after a disconnect, with the same checks; throws DbError.
    void connect();

    std::unique_ptr<Db> FDCon1;
    // Shared datasets; every user replaces the SQL before it opens one.
    std::unique_ptr<DataSet> FDQuery1, FDQuery2, FDQuery3, FDQuery4, FDQuery7, FDQuery8, FDQuery9, FDQy_Temp;

private:
    void makeDataSets();
    QString path_;
    QString password_;
    std::optional<ServerAddress> server_;
    QStringList repaired_;
};

extern TDM* DM;

extern QString CurrentOperator;
extern QString PasswordKey;
extern QString SearchWhere;
// The values of the `?` marks in SearchWhere, in order.
extern QVariantList SearchParams;
extern QString HandOverKey;
extern bool ShowAfterUnlock;

extern bool GhsBillFromMenu;
extern bool KhBillFromMenu;
// The view of the account enquiries' ledger pages: itemised (true) or summed.
extern bool KhBillItemisedView, GhsBillSupplyItemisedView, GhsBillSalesItemisedView;
extern bool WxsfInfoForBill;
extern bool AddKhxxForXsck;
extern bool GhsyskSkFromBillList;
extern bool KhytkTkFromBillList;
extern bool GhsyfkFkFromPayables;
extern bool KhyskSkFromReceivables;
extern bool SplbPickForCgrkNewAdd;
extern bool SplbPickForSpzlAdd;
extern bool SplbPickForSpzlSearch;
extern bool FrozenColsForSpzl;
// The purchase receipt's shown number for its picker and new-goods dialog,
// and whether the line edit dialog works on a draft line (else a staged one).
extern QString CgrkPickBillNo;
extern bool RkspEditFromBill;

extern bool YsszAddMode;
extern bool JldwAddMode;
extern bool KhxxAddMode;
extern bool GhsxxAddMode;
extern bool CkxxAddMode;
extern bool YgxxAddMode;
extern bool SpzlAddMode;
extern bool SplbAddMode;

// Puts every global back to empty / false (tests start from a clean state).
void ResetGlobals();
