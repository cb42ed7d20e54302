#pragma once
// Removing a saved bill from its list: everything its save and its later
// settlements wrote is undone in one transaction, so that stock, serials and
// running totals stand as if the bill had never been saved. Every refusal
// (the bill gone, the stock it would take back moved on since) comes as
// SaveRefused before the first write. The sales removals share the stock
// pieces below.
#include "kit/db/db.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billmoney.h"

#include <QList>
#include <QString>
#include <QStringView>

// A purchase receipt: its serials, holdings and stock out again, the last
// purchase price and date from the newest receipt left, the moving-average
// cost taken back line by line while stock is left (kept otherwise), ledger
// rows, payment records, the supplier's payables, lines and header.
void RemoveReceipt(Db& db, const QString& rkid);
// A purchase return: refused when one of its serials has been received
// again; its serials, holdings and stock back, ledger rows, refund records,
// the refunds-due book row, the supplier's refunds, lines and header.
void RemovePurchaseReturn(Db& db, const QString& thid);

// One line's goods as a removal moves them between the stock tables.
struct StockMove {
    QString spbh, spmc, peijian, ys, dw, cd, chId; // chId trimmed, empty without serial
    QString warehouse, supplier;
    qint64 sl = 0;
    bool serial() const { return !chId.isEmpty(); }
};

// A refusal of a removal, shown as a warning.
SaveRefused RemovalRefused(const QString& text);

// What a kind of bill wrote where. The names are joined into the
// statements, so they come from constants only.
struct BillTables {
    QStringView header, number;
    // Its lines: their date (empty on a draft), warehouse, supplier and
    // price columns, and the sale a line came from ("null" where none).
    QStringView lines, lineDate, lineWarehouse, lineSupplier, linePrice, lineSale;
    QStringView ledgerMark;           // spzhd.bj of its ledger rows, djh its number
    QStringView records, recordsBill; // its money records and their bill-number column
    QStringView book;                 // its book row (djid), empty when the header is the book row
    QStringView party;                // the header's party column
    RunningAccount account;           // the header's money columns are the account's
};

// A saved line of a bill as its removal reads it.
struct SavedLine {
    qint64 id = 0;
    StockMove move;
    QString sale;
    Currency price, zje;
};

// The bill's header row; refuses a number that has none (the bill was
// removed meanwhile, maybe on another computer).
Row ReadBillHeader(Db& db, const BillTables& bill, const QString& number);
// Its saved lines, in the order saved. Another computer's draft can carry
// the same number until its own save moves on, but has no date yet.
QList<SavedLine> ReadSavedLines(Db& db, const BillTables& bill, const QString& number);
// Its ledger rows, money records, book row, lines and header, and its
// money as it stands out of the party's running account.
void DeleteBillRows(Db& db, const BillTables& bill, const Row& header, const QList<SavedLine>& lines);

// Before taking goods back out of stock: each serial must still be in its
// warehouse from its supplier, and each holding must still hold what the
// lines take from it (transfers and stocktaking write no ledger rows, so
// only the stock itself tells).
void RefuseStockMovedOn(Db& db, const QList<StockMove>& out);
// Before putting goods back: none of the serials may be in stock again.
void RefuseSerialsBackInStock(Db& db, const QList<StockMove>& in);

// The serial out of stock, the holding and the goods item's stock down.
void TakeOutOfStock(Db& db, const StockMove& m);
// The serial back in stock (dated by its newest receipt, else `fallbackDate`),
// the holding (created when gone) and the goods item's stock up.
void PutBackIntoStock(Db& db, const StockMove& m, const QString& fallbackDate);
