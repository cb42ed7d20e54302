#pragma once
// The point of sale's rules and writes: the working lines of the sale on the
// screen (`temp_xsinfo`, under the sale number), held sales (`gdinfo`), the
// screen's sale numbers and the checkout, which saves the working lines as a
// cash retail sales-out bill. Several computers may each run a till on one
// file: working lines and held sales belong to the computer that entered
// them (`computer`), and a till reads, clears, holds and retrieves only its
// own. Rows from before tills kept their own (no computer) are listed on
// every till until one shows or takes them back (TakeOverPosSale).
#include "kit/db/db.h"
#include "kit/db/saverefused.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The working lines of one sale of one till, in entry order, for the
// screen's grid; bound to the sale number and the computer.
inline const QString PosLinesSql =
    QStringLiteral("select * from temp_xsinfo where xsid=? and (computer=? or computer is null) order by id");
// The held-orders list of one till; bound to the computer.
inline const QString HeldOrdersSql =
    QStringLiteral("select * from gdinfo where computer=? or computer is null order by id");

// One working line.
struct PosLine {
    qint64 id = 0;
    QString xsid, spbh, spmc, peijian, ys, dw, cd;
    Currency dj; // list price, before discount
    qint64 sl = 0;
    Currency zk = Currency(100); // percent of the price charged
    Currency zje;                // sl * dj * zk / 100, rounded once
    QString chId, ghs, jsr, czy;
    QString computer; // empty on a line from before tills kept their own
    bool serial() const { return !chId.trimmed().isEmpty(); }
};

// sl * dj * zk / 100 to 0.0001, half to even, rounded once.
Currency PosLineAmount(qint64 sl, Currency dj, Currency zk);

// The lines of `saleNo` on the till of `computer`, in entry order.
QList<PosLine> PosLines(Db& db, const QString& saleNo, const QString& computer);
std::optional<PosLine> ReadPosLine(Db& db, qint64 lineId);
// Sum of the line amounts and of the quantities of a sale (0 without lines).
Currency PosTotal(Db& db, const QString& saleNo, const QString& computer);
qint64 PosQuantity(Db& db, const QString& saleNo, const QString& computer);

// The number for a new sale on the screen: the next "XS" number of `date`
// over the saved bills, moved on past numbers that a held order of this
// till carries, so a new sale never shows (nor sells) a held order's lines.
QString NextPosSaleNo(Db& db, const QDate& date, const QString& computer);
// The sale the screen shows next (when it opens, after a hold and after a
// checkout): NextPosSaleNo, with every line of this till that waits on no
// held order gathered under it, whatever number it was entered under (a
// till that ended without closing, a sale on the screen when a held order
// was taken back, a number another computer took meanwhile). Writes only
// when there are such lines under another number.
QString OpenPosSale(Db& db, const QDate& date, const QString& computer);
// A sale was saved under `billNo` on `computer`: what the till of that
// computer keeps under that number (working lines, a held order) moves on to
// a number of the same day under which it keeps nothing, so that none of
// its rows sits under a saved bill, out of every list. Inside the save's
// transaction.
void MovePosRowsOffSavedNumber(Db& db, const QString& billNo, const QString& computer);

// What the screen shows that a new line records.
struct PosContext {
    QString saleNo;
    QString warehouse; // shipping warehouse, trimmed by the callee
    QString handler;   // trimmed by the callee
    QString cashier;   // the cashier label
    QString computer;  // the till's computer, which owns the line
};

// A refusal the screen shows; `keep` keeps the entry text (serial entry) or
// keeps the picker open (a holding without stock).
struct PosRefusal {
    QString text;
    QString caption = QStringLiteral("提醒");
    SaveRefused::Kind icon = SaveRefused::Kind::Information;
    bool keep = false;
};

// A stock holding the name-or-code search found, with the preset retail price.
struct PosHolding {
    qint64 id = 0; // sprkinfo.id
    QString spbh, spmc, peijian, ys, dw, cd, ghs;
    qint64 rksl = 0;
    Currency sj;
};

// The checks of the warehouse before an entry: empty, a quote, no holding
// in it ("请选择出货仓库！", ...). Nothing when it may be used.
std::optional<PosRefusal> CheckPosWarehouse(Db& db, const QString& warehouse);

// What entering a serial says when another computer's till holds it on a
// line of its sale `saleNo` (held or not).
QString StrandedSerialText(const QString& computer, const QString& saleNo);
// What it says when this till holds it on another sale than the one shown:
// a held order, or lines waiting for the screen's next sale.
QString SerialElsewhereText(const QString& saleNo, bool held);

// Enter in the entry box. A serial in stock in the warehouse is added as a
// serial line (refused when a line of any till holds it already);
// otherwise the text is searched in goods names and codes of the
// warehouse's holdings: one holding is added (with the picker's checks),
// two or more are handed back for the picker.
struct PosEntryResult {
    enum class Kind { Added, Refused, Choose };
    Kind kind = Kind::Added;
    PosRefusal refusal;         // Refused
    QList<PosHolding> holdings; // Choose: what the picker lists
    qint64 lineId = 0;          // Added
};
PosEntryResult EnterPosItem(Db& db, const PosContext& ctx, const QString& entry);

// The picker's confirm on one holding: refused without stock (keep: the
// picker stays open), for goods with serials from that supplier, and for
// goods already on the sale; otherwise adds the line.
PosEntryResult PickPosHolding(Db& db, const PosContext& ctx, const PosHolding& holding);

// Line edits; each recomputes zje. The quantity checks weigh against the
// holding of the line's own supplier in `warehouse`, the one the checkout lowers.
void SetPosDiscount(Db& db, qint64 lineId, Currency zk);
// Returns true when the price is below the goods item's cost price (the
// screen says so; the price is taken all the same).
bool SetPosPrice(Db& db, qint64 lineId, Currency dj);
// A refusal when the quantity is not taken: below 0, 2 or more on a serial
// line, above the holding.
std::optional<PosRefusal> SetPosQuantity(Db& db, qint64 lineId, qint64 sl, const QString& warehouse);
// The quantity box's text: a whole number of ASCII digits, or a refusal
// saying what is wrong with it (below 0, not a whole number, too large).
struct PosQuantityText {
    qint64 quantity = 0;
    std::optional<PosRefusal> refusal;
    bool negative = false; // refused as below 0
};
PosQuantityText ReadPosQuantity(const QString& text);
// Numpad + (delta 1) and - (delta -1).
std::optional<PosRefusal> StepPosQuantity(Db& db, qint64 lineId, int delta, const QString& warehouse);

// Deletes one line and the held-order row of its sale (the sale is then no
// longer held; its other lines stay).
void DeletePosLine(Db& db, qint64 lineId);
// End key and closing the screen: every working line and every held order
// of this till; another computer's till keeps its own, and rows kept from
// before tills kept their own stay until a till takes them over.
void ClearPos(Db& db, const QString& computer);

// The rows kept from before tills kept their own (no computer) under
// `saleNo` become this till's as it shows that sale or takes it back held,
// so that it alone clears or sells them. Writes only when there are such.
void TakeOverPosSale(Db& db, const QString& saleNo, const QString& computer);

// What the till's actions that wait in vain for another computer say.
namespace PosBusyTexts {
inline const QString Hold =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，本单没有挂单。请稍后再挂单一次。");
inline const QString Retrieve =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，挂单没有取出。请稍后再取单一次。");
inline const QString DeleteHeld =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，这张挂单没有删除。请稍后再删除一次。");
inline const QString Close =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，POS 销售窗口没有关闭，表格内的商品和挂单都还在。请稍后再退出一次。");
inline const QString HeldList =
    QStringLiteral("另一台电脑正在保存数据，数据库忙，挂单没有列出。请稍后再按 F7 取单。");
// The sale is in the books; only the screen's next sale was not read.
inline const QString NextSale = QStringLiteral(
    "本单已经保存。另一台电脑正在保存数据，数据库忙，下一单的商品表格没有读出，录入商品时会再读一次。");
} // namespace PosBusyTexts

// Held orders.
struct HeldOrder {
    qint64 id = 0;
    QString xsid, xsrq, khmc, spmcinfo, ck, jsr, czy, bz;
    QString computer;
};
struct PosHold {
    QString saleNo;
    QString clock;                                // "yyyy-mm-dd hh:mm:ss"
    QString customer, warehouse, handler, remark; // trimmed by the callee
    QString cashier;
    QDate date; // today, for the next number
    QString computer;
};
// Held orders of this till.
qint64 HeldOrderCount(Db& db, const QString& computer);
bool IsHeld(Db& db, const QString& saleNo, const QString& computer);
// F6 is open when the sale has lines and is not held already.
bool CanHoldSale(Db& db, const QString& saleNo, const QString& computer);
// "品名：<spmc>  串号：<ch_id>，" per line, in line order.
QString HeldSummary(Db& db, const QString& saleNo, const QString& computer);
// Appends the held row and returns the screen's next sale number; nothing
// (nullopt) when CanHoldSale is false.
std::optional<QString> HoldSale(Db& db, const PosHold& hold);
std::optional<HeldOrder> ReadHeldOrder(Db& db, qint64 id);
// Deletes the held row and its working lines, in one transaction, while the
// row is still held by this till or by none (kept from before tills kept
// their own): false, deleting nothing, when it is gone or another till took
// it back meanwhile. Lines of another till under the same number stay.
bool DeleteHeldOrder(Db& db, qint64 id, const QString& computer);
// What deleting says of a held order another till took back or deleted.
inline const QString HeldOrderGone = QStringLiteral("这张挂单已经被另一台电脑取走或删除了，这里没有删除。");

// The checkout.
struct PosSale {
    QString saleNo;                               // shown number
    QString collectionNo;                         // shown collection number, "SK"...
    QDate date;                                   // today
    QString customer, warehouse, handler, remark; // trimmed by the save
    QString cashier;                              // the cashier label, into xsinfo.czy
    QString computerName;                         // the till's computer, whose working lines are sold
    QString operatorName;                         // CurrentOperator
    QString checkout; // made before the save (NewCheckoutId); empty: the save makes one itself
};
struct PosSaved {
    QString billNo; // the number saved under (a taken one is replaced)
    QString collectionNo;
    Currency total;
    qint64 quantity = 0;
    QList<PosLine> lines; // what was sold, for the ticket
    QString nextSaleNo;   // the screen's number for the next sale
    QString checkout;     // this checkout, kept with the sale (xsd.jzid): its ticket names it
};

// The identity of one checkout: 128 random bits, as a version-4 UUID in
// lower case. Made before the save begins, so that what names it outside
// the file (its ticket's print job) is noted first. Nothing in the file
// makes it: neither a restore of an older copy, nor another computer, nor a
// later checkout gives it again.
QString NewCheckoutId();

// The tendered text against the amount due: empty ("请输入实收金额！"), no
// money ("输入的数据不合法！请检查。"), short ("实收金额不能少于应收款！")
// throw SaveRefused; returns the amount tendered.
Currency CheckTendered(const QString& text, Currency due);

// Saves the sale's working lines as a cash retail sales-out bill in one
// transaction, and removes the working lines and the held row of the shown
// number, so a held order is sold once. When the number was taken meanwhile
// and the sale went to the next one, lines this till keeps under that next
// number move on to a free number under which it keeps nothing, so none
// stays under a saved bill and a held order takes in no other line.
// `beforeCommit` (the ticket) runs after every write and before the commit;
// a throw from it rolls all back. With it, the save waits for other
// computers' reads before its first write (or fails busy there, having
// written and printed nothing), so that nothing after it can fail busy.
// Refusals (no lines, a line of quantity 0, a serial no longer in stock, a
// holding short) throw SaveRefused before the first write.
PosSaved savePosSale(Db& db, const PosSale& sale,
                     const std::function<void(const PosSaved&)>& beforeCommit = {});
