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
};

inline constexpr BillSeries ReceiptNo{u"RK", u"rkd", u"rkid"};
inline constexpr BillSeries PurchaseReturnNo{u"TH", u"thd", u"thid"};
inline constexpr BillSeries SalesNo{u"XS", u"xsd", u"xsid"};
inline constexpr BillSeries SalesReturnNo{u"TS", u"xsthd", u"tsid"};
inline constexpr BillSeries TransferNo{u"DB", u"dbd", u"dbid"};
inline constexpr BillSeries StocktakingNo{u"PD", u"pdd", u"pddh"};
inline constexpr BillSeries SupplierPriceProtectionNo{u"GJB", u"ghsjbd", u"jbid"};
inline constexpr BillSeries SupplierRebateNo{u"GFL", u"ghsfld", u"flid"};
inline constexpr BillSeries CustomerPriceProtectionNo{u"KJB", u"khjbd", u"jbid"};
inline constexpr BillSeries CustomerRebateNo{u"KFL", u"khfld", u"flid"};
inline constexpr BillSeries RepairOrderNo{u"WX", u"wxd", u"wxdh"};
// Money records. The two "FK" sequences are separate tables, so separate.
inline constexpr BillSeries SupplierPaymentNo{u"FK", u"ghsyfkinfo", u"fkid"};
inline constexpr BillSeries SupplierRefundNo{u"TK", u"ghsytkinfo", u"tkid"};
inline constexpr BillSeries CustomerCollectionNo{u"SK", u"khyskinfo", u"skid"};
inline constexpr BillSeries CustomerPaymentNo{u"FK", u"khyfkinfo", u"fkid"};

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
// until free). Throws SaveRefused when the day has no number left, and
// std::invalid_argument for a text that is no number of the series.
QString BumpBillNoIfTaken(Db& db, const BillSeries& series, const QString& shown);

// Key of a bill's draft lines: the shown number followed directly by the
// computer name, so two computers entering the same number stay apart.
inline QString DraftKey(const QString& billNo, const QString& computerName) {
    return billNo + computerName;
}
