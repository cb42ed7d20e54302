#pragma once
// Numbers of bills and money records: prefix + date as yyyymmdd + a
// four-digit daily sequence, counted over the rows of one table, whoever
// wrote them. A money table's sequence is therefore shared by the bill
// saves and the settle dialogs that append to it.
#include "kit/db/db.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// Which table and column a prefix is counted over. The names are joined into
// the statements, so they come from the constants below only.
struct BillSeries {
    QStringView prefix;
    QStringView table;
    QStringView column;
    // What a bill of the series is, in the operator's words.
    QStringView name;
};

inline constexpr BillSeries ReceiptNo{u"RK", u"rkd", u"rkid", u"采购入库单"};
inline constexpr BillSeries PurchaseReturnNo{u"TH", u"thd", u"thid", u"采购退货单"};
inline constexpr BillSeries SalesNo{u"XS", u"xsd", u"xsid", u"销售出库单"};
inline constexpr BillSeries SalesReturnNo{u"TS", u"xsthd", u"tsid", u"销售退货单"};
inline constexpr BillSeries TransferNo{u"DB", u"dbd", u"dbid", u"库存调拨单"};
inline constexpr BillSeries StocktakingNo{u"PD", u"pdd", u"pddh", u"库存盘点单"};
inline constexpr BillSeries SupplierPriceProtectionNo{u"GJB", u"ghsjbd", u"jbid", u"供货商价保单"};
inline constexpr BillSeries SupplierRebateNo{u"GFL", u"ghsfld", u"flid", u"供货商返利单"};
inline constexpr BillSeries CustomerPriceProtectionNo{u"KJB", u"khjbd", u"jbid", u"客户价保单"};
inline constexpr BillSeries CustomerRebateNo{u"KFL", u"khfld", u"flid", u"客户返利单"};
inline constexpr BillSeries RepairOrderNo{u"WX", u"wxd", u"wxdh", u"维修单"};
// Money records. The two "FK" sequences are separate tables, so separate.
inline constexpr BillSeries SupplierPaymentNo{u"FK", u"ghsyfkinfo", u"fkid", u"供货商付款记录"};
inline constexpr BillSeries SupplierRefundNo{u"TK", u"ghsytkinfo", u"tkid", u"供货商退款记录"};
inline constexpr BillSeries CustomerCollectionNo{u"SK", u"khyskinfo", u"skid", u"客户收款记录"};
inline constexpr BillSeries CustomerPaymentNo{u"FK", u"khyfkinfo", u"fkid", u"客户付款记录"};

inline constexpr int MaxDailySequence = 9999;

// The next number of the day: the day's highest sequence + 1 ("0001" for
// the first). When the day already holds number 9999 the result carries a
// five-digit sequence, which the window may show but no save accepts.
QString NextBillNo(Db& db, const BillSeries& series, const QDate& date);
// The same rule on a money-record table.
inline QString NextMoneyRecordNo(Db& db, const BillSeries& series, const QDate& date) {
    return NextBillNo(db, series, date);
}

// The refusal of a number whose day has no sequence left (a five-digit
// sequence, as NextBillNo gives after 9999); nothing for a usable number.
std::optional<QString> NumbersUsedUp(const BillSeries& series, const QString& number);

// At save, inside the save's transaction: the shown number, or the next free
// one of its day when another writer has taken it meanwhile (checked again
// until free). The save is named by the series and the number taken
// (Db::nameSave, Db::nameBill), unless named already. Throws SaveRefused when the day has no number left, and
// std::invalid_argument for a text that is no number of the series.
QString BumpBillNoIfTaken(Db& db, const BillSeries& series, const QString& shown);

// Key of a bill's draft lines: the shown number followed directly by the
// computer name, so two computers entering the same number stay apart.
inline QString DraftKey(const QString& billNo, const QString& computerName) {
    return billNo + computerName;
}
