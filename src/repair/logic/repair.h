#pragma once
// The rules of the repair service: the warranty of a phone sold here, the
// intake of a repair order, its charge lines, the pick-up settlement and the
// removal of an order. Repairs move no money in the books and no stock: the
// prepaid fee, the charges and the balance live on `wxd` and `wxdinfo` only.
// The writes go through the list window's datasets (orders, charge lines),
// so the open list shows them without loading again.
#include "kit/db/currency.h"
#include "kit/db/dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The add/edit flags the repair list and the fault-type list set just
// before opening their dialogs.
extern bool FaultTypeAddMode;
extern bool RepairChargeAddMode;

inline constexpr char16_t InRepair[] = u"在修";
inline constexpr char16_t PickedUp[] = u"取机";
inline constexpr char16_t InWarranty[] = u"在保修期内";
inline constexpr char16_t OutOfWarranty[] = u"已过保修期";

// The last day of the warranty: the purchase date plus the months, a day
// beyond the end of the target month becoming its last day.
QDate WarrantyEnd(const QDate& purchase, int months);
// "已过保修期" when the intake is on or after the end (or the purchase date
// is unknown), "在保修期内" otherwise.
QString WarrantyStatus(const QDate& purchase, int months, const QDate& intake);
// `bxsj` of the goods item; 0 when there is none. Throws DbError.
int WarrantyMonths(Db& db, const QString& goodsCode);

// Appends "<type>，" as a line for every picked fault type that is not
// already a line of the description.
QString AppendFaultLines(const QString& description, const QStringList& picked);

// One repair order as the intake writes it. A phone sold here carries the
// sale's goods code, price, warehouse and salesman; any other phone leaves
// them out (null in the table).
struct RepairIntake {
    QString number; // as shown; bumped at save when taken meanwhile
    QDate intakeDate;
    QString handler;
    QString customer;
    QString phone;
    QString goodsName, accessories, colour, serial;
    QString warrantyStatus;
    Currency prepaid;
    QString faults;
    QString remark;
    bool soldHere = true;
    // Sold here only.
    QString goodsCode;
    Currency price;
    QDate purchaseDate; // invalid: not written
    QString warehouse, salesman;
    int warrantyMonths = 0; // recomputes the status at save
};

// Appends the order to `orders` (the list, open on `wxd` with its id) in one
// transaction, the number bumped until free and the warranty of a phone sold
// here recomputed from the intake date. Returns the number saved. Throws
// SaveRefused, DbError.
QString SaveRepairIntake(DataSet& orders, const RepairIntake& intake);

struct RepairCharge {
    QDate date;
    Currency fee;
    QString repairer;
    QString item;
    QString operatorName;
};

// Adds a line to the order (or, with `lines` in edit of its current row,
// rewrites that line); refused while the order is picked up. `lines` is the
// list's detail dataset, open on `wxdinfo`. Throws SaveRefused, DbError.
void AddRepairCharge(DataSet& lines, const QString& orderNo, const RepairCharge& charge);
// What deleting a charge says when another computer's save keeps the file.
inline const QString RepairChargeDeleteBusyText =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，这条维修收费记录没有删除。请稍后再删除一次。");
void EditRepairCharge(DataSet& lines, const RepairCharge& charge);
// Deletes the current line of `lines`; refused once its order is picked up,
// also when another computer settled it after the list was read. Throws
// SaveRefused, DbError.
void RemoveRepairCharge(DataSet& lines);

// The figures of a pick-up: the exact sum of the order's lines against the
// prepaid fee. balance > 0: refund; < 0: to pay.
struct PickUpFigures {
    Currency total;
    Currency prepaid;
    Currency balance() const { return prepaid - total; }
};
PickUpFigures ReadPickUpFigures(Db& db, const QString& orderNo, Currency prepaid);
// "需退还〖24.50〗元！", "需再补交〖80.00〗元！" or nothing.
QString BalanceHint(Currency balance);
// The confirmation of the settlement.
QString PickUpQuestion(const PickUpFigures& f);

// Settles the order `id`: pick-up date and handler, the total of its lines
// as they are now, state "取机"; refused when it is no longer "在修", or
// dated before the phone came in or before its newest charge, or when the
// lines no longer sum to `confirmedTotal`, the total the operator agreed to.
// Returns the figures written. Throws SaveRefused, DbError.
PickUpFigures SettlePickUp(Db& db, qint64 id, const QDate& date, const QString& handler,
                           std::optional<Currency> confirmedTotal = std::nullopt);

// Deletes the current order of `orders` with its charge lines, all or
// nothing. Throws DbError.
void RemoveRepairOrder(DataSet& orders);
