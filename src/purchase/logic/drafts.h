#pragma once
// Draft lines: the lines of a bill being entered, stored at once in the
// bill's own line table under the draft key, outside any transaction. The
// goods picker stages its choices in `templssp` and copies them in here.
//
// Several computers may pick at once on one file: a staged row belongs to
// the computer whose picker staged it (`computer`), and a picker empties,
// lists, counts, sums and copies only its own computer's rows. Rows staged
// before the table kept its computer (null) are every computer's.
#include "kit/db/db.h"
#include "kit/db/saverefused.h"
#include "masterdata/logic/goods.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// A bill's line table with its number, draft-key, amount and price columns.
// The names are joined into the statements, so they come from constants only.
struct DraftTable {
    QStringView table;
    QStringView numberColumn;
    QStringView keyColumn;
    QStringView amountColumn;
    QStringView priceColumn; // where a staged line's price (`jhj`) goes; empty: lines without money
    // What else a staged line carries into the bill's line: the sale's lines
    // their holding's supplier, the sales return's lines the sale they undo.
    // Columns of the line table, and the staging columns they take, in order.
    QStringView carriedColumns = {}; // "gmjsr, chck, xsid"
    QStringView carriedFrom = {};    // "jsr, ckmc, djh"
};

// The condition on one computer's staged rows; binds the computer's name.
inline const QString StagedOwn = QStringLiteral("(computer=? or computer is null)");
// One computer's staged rows in staging order, for the picker's lower grid.
inline const QString StagedLinesSql =
    QStringLiteral("select * from templssp where (computer=? or computer is null) order by id");

inline constexpr DraftTable ReceiptDrafts{u"rkinfo", u"rkid", u"rkid_bak", u"zje", u"jhj"};
inline constexpr DraftTable ReturnDrafts{u"thinfo", u"thid", u"thid_bak", u"zje", u"dj"};

// Copies every row `computer` staged, in staging order, into the bill's
// draft lines (number and draft key set, the other save columns left empty)
// and deletes them from the staging table, in one transaction. Returns the
// number of lines added.
int CopyStagedLines(Db& db, const DraftTable& drafts, const QString& billNo, const QString& draftKey,
                    const QString& computer);
// A draft line as a save reads it.
struct DraftLine {
    qint64 id = 0;
    QString spbh, spmc, peijian, ys, dw, cd;
    QString chId; // as the shop keeps the handset (see app/logic/serials.h)
    QString ghs;  // read only where the line brings its own supplier
    Currency price, zje;
    qint64 sl = 0;
    QString draftChId = {}; // the serial as the draft row holds it, maybe as typed
    bool serial() const { return !chId.trimmed().isEmpty(); }
};
// A name a bill is saved under (its customer, supplier or warehouse), in the
// list it was picked from: the window checked it, and another computer may
// have removed or renamed its entry since. The list's names are joined into
// the statement, so they come from constants only.
struct ListedName {
    QStringView list;   // "khxx"
    QStringView column; // "khmc"
    QString name;       // trimmed
    QString unnamed;    // the refusal of an empty name
    QString gone;       // the refusal of a name no entry has
    QString goneCaption = QStringLiteral("错误");
    SaveRefused::Kind goneKind = SaveRefused::Kind::Warning;
};
// One row counting each name's entries, read with a save's other reads.
Select ListedNamesSelect(const QList<ListedName>& names);
// Refuses (SaveRefused) the first name empty or no longer listed, given the
// row of ListedNamesSelect.
void RefuseNamesNotListed(const QList<ListedName>& names, const Row& counts);
// The draft rows `ids` in that order, the price from the table's price
// column, each serial as the shop keeps its handset; a row gone since the
// window showed it, or saved meanwhile, throws DbError with `goneMessage`
// (%1: its id). The `names` the bill is saved under are checked in the same
// read (RefuseNamesNotListed), before the lines.
QList<DraftLine> ReadDraftLines(Db& db, const DraftTable& drafts, const QList<qint64>& ids,
                                const QString& goneMessage, bool withSupplier = false,
                                const QList<ListedName>& names = {});
// The same for rows saved or not (a removal reads its bill's lines), each
// serial as the row holds it.
QList<DraftLine> ReadBillLines(Db& db, const DraftTable& drafts, const QList<qint64>& ids,
                               const QString& goneMessage, bool withSupplier = false);
// Refuses (MoneyOverflow) line `row` of a bill (from 1) whose price or
// amount the file cannot keep exactly, naming it, the figure and what to
// change.
void RefuseLinePastRange(int row, const QString& name, const QString& code, Currency price, Currency amount);
// Refuses (SaveRefused) line `row` of a bill (from 1) whose price or amount
// is below zero (a draft edited outside the window), naming the line, the
// figure and its amount: `priceWord` is the line dialog's price caption
// ("销售单价"). A bill's total is then never below zero, which its payment
// would refuse in words that name no line.
void RefuseLineBelowZero(int row, const QString& name, const QString& code, const QString& priceWord,
                         Currency price, Currency amount);
// The bill's total, refused (MoneyOverflow, in words that say what to do)
// when the file cannot keep it exactly.
Currency BillTotal(const MoneyTotal& total);
// The sum of the lines' amounts, each line refused as the two refusals above
// say and the sum as BillTotal does: a save asks before its first write.
Currency LinesTotal(const QList<DraftLine>& lines, const QString& priceWord);

// Empties the staging of `computer`'s pickers.
void ClearStaging(Db& db, const QString& computer);

// Quantities of a goods item that a picker weighs against each other: in the
// holding of a supplier in a warehouse (0 without one), staged in the picker,
// and on the draft lines of a bill.
qint64 HoldingQuantity(Db& db, const QString& code, const QString& supplier, const QString& warehouse);
qint64 StagedQuantity(Db& db, const QString& code, const QString& computer);
qint64 DraftedQuantity(Db& db, const DraftTable& drafts, const QString& code, const QString& draftKey);

// Deletes the draft lines of the key; returns how many.
int DeleteDraftLines(Db& db, const DraftTable& drafts, const QString& draftKey);

// The sum of the draft lines' amounts (0 without lines).
Currency DraftTotal(Db& db, const DraftTable& drafts, const QString& draftKey);

// A new bill date gives a new number: the window's draft lines follow it, so
// the grid, the part-payment total, delete-all and the close question keep
// working on the same rows. Returns how many lines moved.
int MoveDraftLines(Db& db, const DraftTable& drafts, const QString& oldKey, const QString& newBillNo,
                   const QString& newKey);

// The serial checks made before a bill is saved, on the serials of its lines
// in line order (empty for lines without one).
// The first serial that a later line repeats in any writing (kit/text/serial.h;
// a blank later serial repeats nothing), in its one form.
std::optional<QString> FirstDuplicateSerial(const QStringList& serials);
// The first serial that is in stock already (`spch`) in any writing, as
// the shop keeps it.
std::optional<QString> FirstSerialInStock(Db& db, const QStringList& serials);
// The update that makes row `id` of `table` (a draft) a line of the bill
// saved: `set` its assignments, `values` theirs. A row that names a handset
// takes in the same write the serial its save took the handset under (blank
// for a serial of nothing visible): a bill's line names its handset as the
// shop keeps it, for the lists, the removal and the history.
void WriteSavedLine(Db& db, QStringView table, QString set, QVariantList values, qint64 id, const QString& held,
                    const QString& stored);
template <class Line>
void WriteSavedLine(Db& db, QStringView table, const QString& set, const QVariantList& values, const Line& l) {
    WriteSavedLine(db, table, set, values, l.id, l.draftChId, l.chId);
}

// A holding in a warehouse that the lines of its goods code and supplier
// (`DraftLine::ghs`), summed, take more from than it holds, or that is
// missing: lines entered apart may not add up past it.
struct ShortHolding {
    QString spbh, spmc, ghs; // of the holding's first line
    qint64 held = 0;         // 0 when missing
    qint64 wanted = 0;
};
// The first such holding, in line order.
std::optional<ShortHolding> FirstShortHolding(Db& db, const QList<DraftLine>& lines,
                                              const QString& warehouse);

// Adds `qty` to the holding of a goods item in `warehouse` from `supplier`,
// making the holding when it has none: two writes that need no answer, so
// that a bill's lines go to a server without waiting at each.
void AddToHolding(Db& db, const QString& spbh, const QString& spmc, const QString& peijian, const QString& ys,
                  const QString& cd, const QString& dw, qint64 qty, const QString& warehouse,
                  const QString& supplier);
template <class Line>
void AddToHolding(Db& db, const Line& l, qint64 qty, const QString& warehouse, const QString& supplier) {
    AddToHolding(db, l.spbh, l.spmc, l.peijian, l.ys, l.cd, l.dw, qty, warehouse, supplier);
}
