#pragma once
// The save of a sales-out bill: in one transaction the serials out of stock
// (`spch` into `xsspinfo`), the stock holdings (`sprkinfo`) and each goods
// item's stock (`kcxx`), the lines (`xsinfo`, from draft to final), the
// commission rows (`ygz_tc_info`), the ledger (`spzhd`), the returnable
// lines (`xsjl`), the header (`xsd`), the collection record (`khyskinfo`)
// and the customer's running account (`khysyf`).
#include "kit/db/db.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/paymode.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// The sales-out bill's draft lines; a staged line's price goes into `dj`.
inline constexpr DraftTable SalesDrafts{u"xsinfo", u"xsid", u"xsid_bak", u"zje", u"dj", u"ghs", u"ghs"};

// The two sale types: which preset price a picked line proposes.
inline const QString SaleRetail = QStringLiteral("零售");
inline const QString SaleWholesale = QStringLiteral("批发");

// What the sales-out window holds when it saves. Texts are trimmed by the save.
struct SalesHeader {
    QString billNo;       // shown number, "XS"...
    QString collectionNo; // shown collection-record number, "SK"...
    QDate date;
    QString customer;
    QString warehouse;   // shipping warehouse
    QString handler;     // salesman
    QString paymentMode; // PayCash or PayOnAccount
    QString saleType;    // SaleRetail or SaleWholesale
    QString remark;
    QString partCollected = QStringLiteral("0"); // collected now, as typed
    QString computerName;
    QString operatorName; // CurrentOperator
    QString checkout;     // the till's checkout that saves it (xsd.jzid); empty for a sales-out bill
};

struct SalesSaved {
    QString billNo;       // the number saved under (a taken one is replaced)
    QString collectionNo; // empty when no collection record was written
    Currency total;
};

// The customer and the shipping warehouse a sale is saved under, for the
// save to check with its lines (ReadDraftLines): gone from their lists since
// the window or the till checked them, the sale is refused in the window's words.
QList<ListedName> SalesOutNames(const SalesHeader& header);

// Saves the sales-out bill whose lines are the draft rows `lineIds`, in the
// order the window shows them. Every refusal (the customer or the warehouse
// no longer in its list, no lines, part collected, a
// serial no longer in stock of the line's holding, a holding short of the
// quantity, no number left for the day) comes as SaveRefused before anything
// is written; a database fault as DbError after the transaction has been
// rolled back. Commits before it returns (or leaves the commit to the
// caller's open transaction).
SalesSaved saveSalesOut(Db& db, const SalesHeader& header, const QList<qint64>& lineIds);

// The body of the sales-out save, shared with the point of sale's checkout:
// inside the caller's transaction it refuses what is no longer in stock,
// takes the numbers and writes everything but the line's own `xsinfo` row,
// which `writeLine` writes (or turns from draft to final) under the number
// saved. The caller checks the names (SalesOutNames) with its lines, refuses
// an empty bill and commits.
using SalesLineWriter = std::function<void(const DraftLine& line, const QString& billNo)>;
SalesSaved WriteSalesOut(Db& db, const SalesHeader& header, const QList<DraftLine>& lines,
                         const SalesLineWriter& writeLine);
