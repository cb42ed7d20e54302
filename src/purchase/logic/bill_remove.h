#pragma once
// Removing a saved bill from its list: everything its save and its later
// settlements wrote is undone in one transaction, so that stock, serials and
// running totals stand as if the bill had never been saved. Every refusal
// (the bill gone, the stock it would take back moved on since) comes as
// SaveRefused before the first write. The sales removals share the stock
// pieces below.
#include "kit/db/db.h"
#include "kit/db/saverefused.h"
#include "kit/text/serial.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/movementcheck.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// A purchase receipt: refused when anything saved after it moved one of its
// serials or holdings; its serials, holdings and stock out again, the sold
// records of the handsets it bought back returned to their customers, the
// last purchase price and date from the receipt saved last of those left,
// the cost price as PlanCostRework says, ledger rows, payment records, the
// supplier's payables, lines and header.
void RemoveReceipt(Db& db, const QString& rkid);
// A purchase return: refused when anything saved after it moved one of its
// serials or holdings; its serials (with the dates they had), holdings and
// stock back, ledger rows, refund records,
// the refunds-due book row, the supplier's refunds, lines and header.
void RemovePurchaseReturn(Db& db, const QString& thid);

// One line's goods as a removal moves them between the stock tables.
struct StockMove {
    QString spbh, spmc, peijian, ys, dw, cd, chId; // chId as the line stores it
    QString warehouse, supplier;
    qint64 sl = 0;
    bool serial() const { return !NormalSerial(chId).isEmpty(); }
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
// lines take from it. The movement history decides first; this guards a
// shop whose rows were written before it was kept.
void RefuseStockMovedOn(Db& db, const QList<StockMove>& out);

// The serials and holdings the moves touched, as the movement check asks.
QList<MovedGoods> MovedBy(const QList<StockMove>& moves);

// A holding at nothing that no bill left moved was made by the removed
// bill's save: it goes with it. Called after the bill's rows are deleted.
void DropUnusedHoldings(Db& db, const QList<MovedGoods>& moved);

// The serial out of stock, the holding and the goods item's stock down.
void TakeOutOfStock(Db& db, const StockMove& m);
// The serial back in stock dated `serialDate`, the holding (created when
// gone) and the goods item's stock up.
void PutBackIntoStock(Db& db, const StockMove& m, const QString& serialDate);
// For each line of the bill (`mark`, `billNo`) that took a serial out, the
// date the serial carried in stock before; empty for a line without one.
// Bills saved before that was kept fall back on the day of the receipt that
// last brought it in before the bill, else on `fallbackDate`. Refuses
// (SaveRefused) such a bill when a sales return brought it in last: the day
// that return was entered is kept nowhere. Read before the removal's first
// write.
QStringList SerialDatesBefore(Db& db, QStringView mark, const QString& billNo, const QList<SavedLine>& lines,
                              const QString& fallbackDate);

// The cost price of one goods item as a removal leaves it. The moving
// average is worked out at each receipt from the stock before it; a removed
// bill that changed that stock, or a removed receipt, changes what every
// receipt saved after it would have worked out. So the receipts after the
// bill are worked again from the cost and stock each met (kept on its
// ledger row), less the bill: a receipt removed with none after it puts
// back exactly the cost before it. What else moved the cost since (a price
// protection, a cost set by hand) is kept as the difference it made where
// it made it, so later receipts average over it as they did.
// A goods item that never had a cost price has none (null), not 0: a receipt
// that was the item's first leaves none behind it, and the receipt after it
// met none.
struct CostRework {
    QString spbh;
    struct Receipt {
        qint64 id = 0;
        std::optional<Currency> cbj;
        qint64 stock = 0;
    };
    QList<Receipt> receipts;     // later receipts' ledger rows, as they would have met the goods
    bool setsCbj = false;        // the goods item's cost price is written
    std::optional<Currency> cbj; // as this
};
// Works it out before the first write: `added` is what the bill added to the
// goods item's stock (a receipt's own quantity is read from its rows).
// Refuses when a later receipt would have met a stock it could not average
// over. Reads the item's receipts saved after the bill only, on its index.
CostRework PlanCostRework(Db& db, const QString& spbh, QStringView mark, const QString& billNo, qint64 added);
void ApplyCostRework(Db& db, const CostRework& plan);
// The first bill saved after the bill at `after` (or that may have been,
// where an older version's place is not known) that took the goods item's
// cost price: a sale or a sales return (their profit), a count (its value),
// with `receipts` a receipt too (its moving average may start from it).
// Columns xh (its place), bj (its mark, "pd" a count) and djh. Read from
// the item's own rows saved since, so that it grows neither with the item's
// history nor with the bills of other goods saved since.
std::optional<Row> LaterCostUse(Db& db, const QString& spbh, const OrderPlace& after, bool receipts = false);
// Refuses the removal of `bill` because `used` (as LaterCostUse reads it)
// took the goods item's cost price after it, or may have.
[[noreturn]] void RefuseLaterCostUse(Db& db, const OrderPlace& bill, const QString& spbh, const Row& used);
// A supplier price protection protects no more than the goods item's stock
// when it is entered. Refuses the removal of a bill that put the moves into
// stock (a receipt, a sales return, a count's gains and losses, summed by
// goods item) when a price protection of one of their goods items saved
// after it protected more than the stock of that time would have been
// without them: the shop without the bill could not have had it. Names the
// protection. A transfer leaves the goods item's stock as it is.
void RefuseStockUnderLaterProtection(Db& db, const QList<StockMove>& moves, QStringView mark,
                                     const QString& billNo, const QString& billDate);
// The plans of every goods item of the moves, each with what the bill
// added (`sign` +1 when the bill put the moves into stock, -1 when it took
// them out).
QList<CostRework> PlanCostReworks(Db& db, const QList<StockMove>& moves, int sign, QStringView mark,
                                  const QString& billNo);
