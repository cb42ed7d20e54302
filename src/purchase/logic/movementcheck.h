#pragma once
// Whether goods of a saved bill have moved on since. The bill lists look in
// the goods movement ledger before they remove a bill whose goods a later
// bill took (a receipt returned or sold, a sale taken back); every removal
// then asks the movement history whether anything saved after its bill
// touched one of its serials or holdings, whatever stands in stock now: a
// handset that went away and came back still stands on the bills between.
#include "kit/db/db.h"
#include "kit/db/saverefused.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// A movement of the kind (spzhd.bj: "tk", "xs", "ts") of the goods code,
// and, when a serial is given, of that serial. The ledger is not asked which
// bill the movement drew from.
bool HasMovement(Db& db, const QString& mark, const QString& code, const QString& serial);

// The kinds of bill that move stock, as the movement history names them
// (spzhd.bj for the ledger's own, "db" a transfer, "pd" a stocktaking).
inline constexpr QStringView ReceiptMark = u"rk", PurchaseReturnMark = u"tk", SalesMark = u"xs",
                             SalesReturnMark = u"ts", TransferMark = u"db", StocktakingMark = u"pd";
// A supplier price protection moves no stock but lowers the cost price that
// every later receipt, return, sale and count works with: it keeps its place
// in the same order.
inline constexpr QStringView PriceProtectionMark = u"jb";

// The bill kind a mark names, as the operator knows it.
QString BillKindName(QStringView mark);

// Every save of a bill that moves stock notes that it was saved, so that
// bills of different kinds on one day can be told apart by what came first.
void RecordBillOrder(Db& db, QStringView mark, const QString& billNo);
// Where the bill stands in that order; 0 for a bill saved before the order
// was kept (then everything with a known place counts as after it).
qint64 BillOrder(Db& db, QStringView mark, const QString& billNo);
// Where a bill stands in the save order. An older version's transfer,
// count or price protection whose place its rows do not fix may have been
// saved anywhere after `earliest` and before `latest` (the places of the
// bills surely saved before and after it); a bill with a known place has
// both at its place. Place 0: none (a bill saved before the order was kept
// and not yet placed, or gone).
struct OrderPlace {
    QString mark;
    qint64 place = 0, earliest = 0, latest = 0;
    bool known() const { return earliest == place && latest == place; }
};
OrderPlace BillPlace(Db& db, QStringView mark, const QString& billNo);
// Whether `later` was saved after `bill` wherever each may stand. Bills of
// one kind keep the order of their places.
bool SurelySavedAfter(const OrderPlace& later, const OrderPlace& bill);
// The refusal of a removal of `bill` when the bill `mark` `number` may have
// been saved after it or before it, saying which of them an older version
// saved and `shared`, what both bills touched.
SaveRefused UnknownOrderRefused(const OrderPlace& bill, QStringView mark, const QString& number,
                                const QString& shared);
// Throws that refusal unless the bill `mark` `number` was surely saved after `bill`.
void RefuseUnlessSurelyAfter(Db& db, const OrderPlace& bill, QStringView mark, const QString& number,
                             const QString& shared);
// The first ledger row a bill saved after place `order` wrote, if any: a
// bill's ledger rows are written by its save, each row past every row there
// was, so every ledger row of a later bill lies from there on, and a goods
// item's rows saved after the place are read on its indexes from there. The
// bills after the place are walked only up to the first that has ledger rows.
std::optional<qint64> FirstLedgerRowAfter(Db& db, qint64 order);

// Refuses a save (SaveRefused, caption "错误", naming the item; `tail` ends
// the text) whose line names a goods item that is no longer in the
// catalogue (`kcxx`): another computer deleted it, or emptied the data,
// while the bill was being entered. Every bill's save asks, for each line,
// before its first write.
void RefuseGoodsGone(Db& db, const QString& spbh, const QString& spmc,
                     const QString& tail = QStringLiteral("不能保存！"));
// The same for many goods items (code, name) at once, the first gone refused.
void RefuseGoodsGone(Db& db, const QList<std::pair<QString, QString>>& goods, const QString& tail);
template <class Line>
void RefuseGoodsGone(Db& db, const QList<Line>& lines, const QString& tail = QStringLiteral("不能保存！")) {
    QList<std::pair<QString, QString>> goods;
    for (const Line& l : lines)
        goods.append({l.spbh, l.spmc});
    RefuseGoodsGone(db, goods, tail);
}

// One serial or one holding (goods item, warehouse, supplier) a bill moved.
struct MovedGoods {
    QString spbh, spmc, chId, warehouse, supplier; // chId empty for a holding
};

// Refuses the removal of the bill (a SaveRefused warning naming the serial
// or goods item and the later bill) when any movement after it touched one
// of the serials or holdings: a ledger row of another bill, a saved transfer
// line, a stocktaking line that counted it. After means saved after it, in
// the save order, whatever the dates: goods without serials may be dated
// freely, a bill's save used what was saved before it, and the bill saved
// last can always go. A handset's bills run in date order within that order
// (see the checks below). Bills saved before the order was kept have no
// place in it: they come before every bill that has one, and among
// themselves a bill dated on or after another's day counts as after it.
void RefuseLaterMovements(Db& db, QStringView mark, const QString& billNo, const QString& billDate,
                          const QList<MovedGoods>& moved);

// Notes, as the removal of the bill writes, that the holdings whose stock
// it changes changed under every count read while the bill stood: the
// removal takes a place of its own in the order (after everything saved so
// far) and notes it with the bill's place in a row of its own, which
// explains both places, and in a row per holding of `changed`. Called
// before the bill's own place is deleted.
void RecordRemoval(Db& db, QStringView mark, const QString& billNo, const QList<MovedGoods>& changed);

// The removal after place `seen` (a count's listing; none: a line of a
// version that kept no place, before every removal) of a bill that was
// already saved then, and that had moved the holding: its mark and number.
struct RemovedBill {
    QString mark, number;
};
std::optional<RemovedBill> RemovedSince(Db& db, const QString& spbh, const QString& warehouse,
                                        const QString& supplier, std::optional<qint64> seen);

// Refuses (SaveRefused warning naming the serial and the day it came in) a
// bill dated `date` that takes the handset out of `warehouse` before it came
// there: its history would run backwards. A handset came into a warehouse
// on the later day of its last receipt or sales return and its last
// transfer into that warehouse. `tail` ends the text. Every bill that takes
// handsets out asks, for each line with a serial, before its first write.
void RefuseTakenOutBeforeArrival(Db& db, const QString& chId, const QString& spbh, const QString& warehouse,
                                 const QDate& date, const QString& tail = QStringLiteral("不能保存！"));
// The same for many handsets (serial, goods code) at once, in their order.
void RefuseTakenOutBeforeArrival(Db& db, const QList<std::pair<QString, QString>>& serials,
                                 const QString& warehouse, const QDate& date, const QString& tail);
template <class Line>
void RefuseTakenOutBeforeArrival(Db& db, const QList<Line>& lines, const QString& warehouse,
                                 const QDate& date) {
    QList<std::pair<QString, QString>> serials;
    for (const Line& l : lines)
        if (l.serial())
            serials.append({l.chId, l.spbh});
    RefuseTakenOutBeforeArrival(db, serials, warehouse, date, QStringLiteral("不能保存！"));
}
// Refuses (SaveRefused warning naming the serial, the bill that took it out
// and the day) a bill dated `date` that brings the handset in (a receipt, a
// sales return, a transfer) before the last day it left a warehouse (by a
// purchase return, a sale or a transfer). With the check above, a handset's
// movements then run in date order in the order they were saved, and the
// newest bill of it can always be removed. Every bill that brings handsets
// in asks, for each line with a serial, before its first write.
void RefuseBroughtInBeforeLeaving(Db& db, const QString& chId, const QDate& date,
                                  const QString& tail = QStringLiteral("不能保存！"));
// The same for many serials at once, in their order.
void RefuseBroughtInBeforeLeaving(Db& db, const QStringList& serials, const QDate& date, const QString& tail);
template <class Line>
void RefuseBroughtInBeforeLeaving(Db& db, const QList<Line>& lines, const QDate& date) {
    QStringList serials;
    for (const Line& l : lines)
        if (l.serial())
            serials << l.chId;
    RefuseBroughtInBeforeLeaving(db, serials, date, QStringLiteral("不能保存！"));
}
// The same for a count of a holding, which stands for every handset in it.
void RefuseCountedBeforeArrival(Db& db, const QString& spbh, const QString& warehouse,
                                const QString& supplier, const QDate& date, const QString& tail);
