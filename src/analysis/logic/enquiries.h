#pragma once
// The statements of the enquiries and rankings: each built from the window's
// own description (tables, columns, ledger codes) and the operator's
// criteria, every typed value bound. Figures that the original read with one
// subquery per key and figure are read here in one grouped pass joined to
// the key table, which gives the same rows; except where a subquery per key
// reads a covering index and lets the rows come early: the rankings' figures
// of the N keys listed, the account pages' sales and returns of each party,
// and the purchase-sales-stock summary, whose first rows would otherwise
// wait until every table has been grouped whole. Money
// is summed with money_sum (kit/db/moneysum.h): every sum shown is exact.
#include "masterdata/logic/searchwhere.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Db;

struct Statement {
    QString sql;
    QVariantList params;
};

// --- The party enquiries: ledger lines of a party, itemised or per goods item.

struct LedgerView {
    QStringList codes;      // ledger codes listed: {"xs","ts"} or {"rk","tk"}
    QString partyColumn;    // "kh" or "ghs"
    QString itemisedFields; // the columns of the itemised grid
    bool summaryProfit = true;
};

extern const LedgerView CustomerSalesView;  // customer enquiry, purchases page
extern const LedgerView SupplierSupplyView; // supplier enquiry, supply page
extern const LedgerView SupplierSalesView;  // supplier enquiry, sales page

// The party when given (trimmed, not blank), else the held condition, else everything;
// newest ledger line first.
Statement LedgerItemised(const LedgerView& view, const QString& party, const SearchCondition& held);
// One row per goods code with net quantity, amount, (profit) and the catalogue's stock.
Statement LedgerSummary(const LedgerView& view, const QString& party, const SearchCondition& held);

// One row per customer (supplier) of the dictionary in id order, the one
// named when `party` is not blank: sales, returns and both from the ledger,
// and the running totals of the party's account.
Statement CustomerAccount(const QString& party);
Statement SupplierAccount(const QString& party);

// --- The goods purchase and sales enquiries.

struct GoodsLedger {
    QStringList codes;    // {"rk","tk"} or {"xs","ts"}
    QString detailFields; // the details grid's columns
    bool profit = false;
};
extern const GoodsLedger PurchaseLedger;
extern const GoodsLedger SalesLedger;

Statement GoodsDetails(const GoodsLedger& ledger, const SearchCondition& condition);
Statement GoodsSummary(const GoodsLedger& ledger, const SearchCondition& condition);
// The lines of one bill as the ledger holds them; a receipt's price as `jhj`.
Statement LedgerBillLines(const QString& djh, bool receipt);
// The ledger code of the bill's rows ("" when it has none).
QString LedgerBillKind(Db& db, const QString& djh);

// --- The rankings.

enum class RankingKind { Goods, Customers, Salesmen };

struct RankingCriteria {
    bool dated = false; // after a search: the date range and warehouse apply
    QDate from, to;
    QString warehouse;
    QString name; // goods name (contained), customer or salesman (equal)
};

// Validates N: digits only, not zero. Throws RankingCountError with the message to show.
struct RankingCountError {
    QString message;
};
int RankingCount(const QString& text);

// The first `count` keys by quantity sold, highest first, each with its figures.
Statement Ranking(RankingKind kind, const RankingCriteria& criteria, int count);

// --- The purchase-sales-stock summary: one row per goods code of the stock lots.

Statement StockSummary(const SearchCondition& condition);

// --- The employee bill enquiries and their scratch table.

enum class EmployeeBills { Sales, Purchases };

// Brings tempygb up to date with some of the bills of both windows, at
// most `most`, in one short transaction that leaves it sound: the rows of
// bills changed since they were written (the triggers of the schema name
// them) are written again, and a file without a record of the list has it
// written whole over several calls. True while bills are left to write.
constexpr int EmployeeBillsSlice = 1000;
bool UpdateSomeEmployeeBills(Db& db, int most = EmployeeBillsSlice);
// Calls the above until every bill is written.
void UpdateEmployeeBills(Db& db);
// The list of the window's own two bill kinds: the rows of tempygb that are
// up to date and the other bills from their headers, which give the same
// rows, so that the list needs no writing before it is read.
Statement EmployeeBillList(EmployeeBills kind, const SearchCondition& condition);
// The lines of one listed bill.
Statement EmployeeBillLines(EmployeeBills kind, const QString& djlx, const QString& djh);
// The first bill type of the window ("销售出库", "采购入库") and the second.
QString EmployeeBillOut(EmployeeBills kind);
QString EmployeeBillBack(EmployeeBills kind);
