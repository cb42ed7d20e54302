/*
 * Plays the staff of a small shop against the real save functions, one bill at a time or at random
 * from a seeded generator. A bill method takes the next number, writes draft lines under it, saves
 * them, and appends to the journal, when there is one, a closure that replay can run on another
 * driver. The random methods pick from what the database holds now and go through act, which
 * counts them as done, skipped or refused. Rival bills take a number and drafts in one call and
 * are saved, moved or abandoned in a later one, so other bills can come between.
 */
#include "support/logic/shopdriver.h"

#include "kit/db/dataset.h"
#include "kit/db/db.h"
#include "kit/db/saverefused.h"
#include "payroll/logic/payroll.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/logic/receipt_save.h"
#include "purchase/logic/return_save.h"
#include "rebate/logic/customer_pp.h"
#include "repair/logic/repair.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "sales/logic/sales_return_save.h"
#include "sales/logic/sales_save.h"
#include "stock/logic/stocktaking_lines.h"
#include "stock/logic/stocktaking_remove.h"
#include "stock/logic/stocktaking_save.h"
#include "stock/logic/transfer_remove.h"
#include "stock/logic/transfer_save.h"

#include <QHash>

#include <algorithm>

namespace shop {

namespace {

const QStringList Suppliers{u"甲"_s, u"乙"_s};
const QStringList Customers{u"王五"_s, u"赵六"_s, u"孙七"_s};
const QStringList Warehouses{Store, Branch};

// Gives 0 to n - 1, so n must be at least 1; callers check for an empty list before they draw from
// it.
int pick(std::mt19937& rng, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// The result refers into the list, which must not be empty and must outlive the reference.
template <typename T> const T& pickOf(std::mt19937& rng, const QList<T>& list) {
    return list[pick(rng, int(list.size()))];
}

// One in `oneIn` times, one of the rows `sql` finds (none when it finds none).
std::optional<Row> sometimesOneOf(Db& db, std::mt19937& rng, const QString& sql, int oneIn) {
    // An empty result returns before the generator is asked, so no number is used up. With `oneIn`
    // 3 a row comes back when the draw of 0, 1 or 2 gives 0. The row is returned by value because
    // the list ends with this function.
    const QList<Row> rows = db.query(sql).rows;
    if (rows.isEmpty() || pick(rng, oneIn) != 0)
        return std::nullopt;
    return pickOf(rng, rows);
}

// Phones carry a serial on every unit; accessories are counted.
bool isPhone(const QString& code) {
    // Goes by the first letter alone. A new handset code must begin with P too, or pickStock would
    // offer it by quantity without a serial.
    return code.startsWith(u'P');
}

// A part of the amount, in whole cents, never above it.
Currency partOf(Currency total, int quarters) {
    // The raw amount counts ten-thousandths, so dividing by 100 and multiplying again cuts it to
    // whole cents. Half of 10.0301 is raw 100301 * 2 / 4 = 50150, cut to 50100, which is 5.01.
    // Callers pass at most two quarters.
    return Currency::fromRaw(total.raw() * quarters / 4 / 100 * 100);
}

// The money record of a settlement is numbered in the series of its own kind: payments and
// refunds, suppliers and customers each have theirs.
BillSeries recordsOf(SettleKind kind) {
    switch (kind) {
    case SettleKind::SupplierPayment:
        return SupplierPaymentNo;
    case SettleKind::SupplierRefund:
        return SupplierRefundNo;
    case SettleKind::CustomerCollection:
        return CustomerCollectionNo;
    case SettleKind::CustomerPayment:
        return CustomerPaymentNo;
    }
    // Reached only by a value outside the four kinds above; the function must still return
    // something.
    return SupplierPaymentNo;
}

} // namespace

// The computer name goes into the draft keys and into the serials made up for handsets, so two
// drivers on one shop need different names to keep these apart.
ShopDriver::ShopDriver(Db& db, QString computerName) : db_(db), pc_(std::move(computerName)) {}

// All six goods items start with no stock, so a receipt has to come before a sale or transfer
// finds anything. The warehouses, suppliers and customers must match the lists at the top, and the
// goods codes those in randomReceipt, since the random actions draw from these without looking
// them up.
void ShopDriver::seedShop() {
    db_.execScript(uR"(
        insert into ckxx (ckmc, pyjm) values ('总仓', 'ZC'), ('分店', 'FD');
        insert into ghsxx (ghsmc, pyjm) values ('甲', 'J'), ('乙', 'Y');
        insert into khxx (khmc, pyjm) values ('王五', 'WW'), ('赵六', 'ZL'), ('孙七', 'SQ');
        insert into ygxx (gh, xm, zw, rzrq, jbgz, btgz) values ('0001', '张三', '店员', '2018-01-02', 3000, 200),
            ('0002', '李四', '店员', '2018-01-02', 2500, 0);
        insert into kcxx (spbh, spmc, dw, kcsl, sj, gdtc, sjtc, lrtc, bxsj) values
            ('P1', '手机甲', '个', 0, 999, 5, 1, 10, 12),
            ('G1', '配件乙', '个', 0, 20, 0, 1, 0, 0),
            ('P2', '手机丙', '个', 0, 1499, 8, 0, 5, 12),
            ('P3', '手机丁', '个', 0, 1899, 0, 2, 0, 6),
            ('G2', '配件戊', '个', 0, 35, 0, 0, 3, 0),
            ('G3', '配件己', '个', 0, 60, 1, 0, 0, 0);
    )"_s);
}

// The extra columns and their values hold for the whole call, so lines that differ in them need a
// call each, as in sell.
QList<qint64> ShopDriver::drafts(QStringView table, QStringView priceColumn, const QString& no,
                                 const QList<Goods>& goods, const QString& extraColumns,
                                 const QVariantList& extra) {
    return InsertDrafts(db_, pc_, table, priceColumn, no, goods, extraColumns, extra);
}

// The receipt and the purchase return share one header layout.
template <typename Header>
Header ShopDriver::purchaseHeader(const BillSeries& bills, const BillSeries& records, const QDate& date,
                                  const QString& supplier, const QString& warehouse, const Pay& pay) {
    // Filled by position: both header types must keep their fields in this order. Several
    // neighbours are plain strings, so two of them swapped in a header would still compile and
    // would land in the wrong column.
    return {NextBillNo(db_, bills, date),
            NextMoneyRecordNo(db_, records, date),
            date,
            supplier,
            warehouse,
            u"张三"_s,
            pay.mode,
            {},
            pay.part,
            pc_,
            Admin};
}

// The pattern of the bill methods: number the bill, write its lines as drafts under that number,
// save them by their ids, note the step. The number returned and noted is the one the save gives
// back.
QString ShopDriver::receive(const QString& supplier, const QList<Goods>& goods, const Pay& pay,
                            const QDate& date, const QString& warehouse) {
    const auto h =
        purchaseHeader<ReceiptHeader>(ReceiptNo, SupplierPaymentNo, date, supplier, warehouse, pay);
    const QList<qint64> ids = drafts(u"rkinfo", u"jhj", h.billNo, goods);
    // Stands between writing the drafts and saving them, so that what comes after it is the work
    // of the save alone.
    saving();
    const QString no = saveReceipt(db_, h, ids).billNo;
    // The closure copies the arguments and works on the driver it is handed, not on this one, so
    // it can run later against another shop. There it takes that shop's next number.
    if (journal)
        journal->append({u"rk"_s, no, {}, [=](ShopDriver& d, const QString&) {
                             return d.receive(supplier, goods, pay, date, warehouse);
                         }});
    return no;
}

// Takes the same path as receive with the return's own table and price column. Money flows the
// other way, so its record is numbered among the supplier refunds.
QString ShopDriver::returnToSupplier(const QString& supplier, const QList<Goods>& goods, const Pay& pay,
                                     const QDate& date, const QString& warehouse) {
    const auto h =
        purchaseHeader<ReturnHeader>(PurchaseReturnNo, SupplierRefundNo, date, supplier, warehouse, pay);
    const QList<qint64> ids = drafts(u"thinfo", u"dj", h.billNo, goods);
    saving();
    const QString no = saveReturn(db_, h, ids).billNo;
    if (journal)
        journal->append({u"tk"_s, no, {}, [=](ShopDriver& d, const QString&) {
                             return d.returnToSupplier(supplier, goods, pay, date, warehouse);
                         }});
    return no;
}

// Numbers a new bill on each call. saveRivalBill puts its own number over it, because its drafts
// already stand under an earlier one.
SalesHeader ShopDriver::salesHeader(const Pay& pay, const QDate& date, const QString& customer,
                                    const QString& warehouse) {
    SalesHeader h;
    h.billNo = NextBillNo(db_, SalesNo, date);
    h.collectionNo = NextMoneyRecordNo(db_, CustomerCollectionNo, date);
    h.date = date;
    h.customer = customer;
    h.warehouse = warehouse;
    h.handler = u"李四"_s;
    h.paymentMode = pay.mode;
    h.saleType = SaleRetail;
    h.partCollected = pay.part;
    h.computerName = pc_;
    h.operatorName = Admin;
    return h;
}

QString ShopDriver::sell(const QList<Goods>& goods, const Pay& pay, const QDate& date,
                         const QString& customer, const QString& warehouse) {
    const SalesHeader h = salesHeader(pay, date, customer, warehouse);
    // One call for each line, because the supplier is an extra column and each line may come from
    // a different one. The ids are collected in the order of the goods.
    QList<qint64> ids;
    for (const Goods& g : goods)
        ids += drafts(u"xsinfo", u"dj", h.billNo, {g}, u", ghs"_s, {g.supplier});
    saving();
    const QString no = saveSalesOut(db_, h, ids).billNo;
    if (journal)
        journal->append({u"xs"_s, no, {}, [=](ShopDriver& d, const QString&) {
                             return d.sell(goods, pay, date, customer, warehouse);
                         }});
    return no;
}

QString ShopDriver::takeBack(const QString& sale, const QList<Goods>& goods, const Pay& pay,
                             const QDate& date, const QString& customer, const QString& warehouse,
                             const QString& salesman) {
    SalesReturnHeader h;
    h.billNo = NextBillNo(db_, SalesReturnNo, date);
    h.refundNo = NextMoneyRecordNo(db_, CustomerPaymentNo, date);
    h.date = date;
    h.customer = customer;
    h.warehouse = warehouse;
    h.handler = u"赵六"_s;
    h.paymentMode = pay.mode;
    h.partRefunded = pay.part;
    h.computerName = pc_;
    h.operatorName = Admin;
    // Every line of the return carries the same salesman, warehouse and number of the sale it
    // takes back from.
    const QList<qint64> ids =
        drafts(u"xsthinfo", u"dj", h.billNo, goods, u", gmjsr, chck, xsid"_s, {salesman, warehouse, sale});
    // Names the exact sold row for the lines that give one; 0 means none was named. It relies on
    // ids[i] being the draft of goods[i], so the drafts must come back one for each line and in
    // order.
    for (qsizetype i = 0; i < goods.size(); ++i)
        if (goods[i].soldRow != 0)
            db_.exec(u"update xsthinfo set xsjlid=? where id=?"_s, {goods[i].soldRow, ids[i]});
    saving();
    const QString no = saveSalesReturn(db_, h, ids).billNo;
    // The sale goes in as the number this step refers to. On a replay the closure gets the number
    // that sale has in the other shop, since the original one may mean another bill there or none.
    if (journal)
        journal->append({u"ts"_s, no, sale, [=](ShopDriver& d, const QString& other) {
                             return d.takeBack(other, goods, pay, date, customer, warehouse, salesman);
                         }});
    return no;
}

// Returns an empty string when the line was added and the refusal's words otherwise. It does not
// throw, so randomPos can clear the till or finish the held sale before it reports the refusal.
QString ShopDriver::enter(const QString& saleNo, const QString& entry, const QString& warehouse) {
    const PosContext ctx{saleNo, warehouse, u"李四"_s, u"收银甲"_s, pc_};
    PosEntryResult r = EnterPosItem(db_, ctx, entry);
    // Where the entry leaves a choice of holdings, a cashier would pick one; the driver takes the
    // first, so that the outcome does not depend on a person.
    if (r.kind == PosEntryResult::Kind::Choose)
        r = PickPosHolding(db_, ctx, r.holdings.front());
    return r.kind == PosEntryResult::Kind::Added ? QString() : r.refusal.text;
}

// Puts the sale aside, with ten in the morning as its fixed time. The value that comes back is the
// number under which the next customer's lines are entered; nothing comes back when the sale could
// not be held.
std::optional<QString> ShopDriver::hold(const QString& saleNo, const QDate& date, const QString& warehouse) {
    return HoldSale(db_, {saleNo,
                          date.toString(u"yyyy-MM-dd"_s) + u" 10:00:00"_s,
                          Customer,
                          warehouse,
                          u"李四"_s,
                          {},
                          u"收银甲"_s,
                          date,
                          pc_});
}

QString ShopDriver::checkout(const QString& saleNo, const QDate& date, const QString& warehouse) {
    const PosSale s{saleNo,    NextMoneyRecordNo(db_, CustomerCollectionNo, date),
                    date,      Customer,
                    warehouse, u"李四"_s,
                    {},        u"收银甲"_s,
                    pc_,       Admin,
                    {}};
    // The working lines as entered, to enter again on a replay.
    const QList<Row> entered =
        journal ? db_.query(u"select * from temp_xsinfo where xsid=? order by id"_s, {saleNo}).rows
                : QList<Row>();
    // The entered lines were read before this point, and only when there is a journal, so a plain
    // checkout runs no extra query.
    saving();
    const QString no = savePosSale(db_, s).billNo;
    if (journal)
        journal->append({u"xs"_s, no, {}, [=](ShopDriver& d, const QString&) {
                             // The replay writes the same lines under a number and computer name
                             // of its own and then checks them out. It copies the rows instead of
                             // entering the goods again, so prices and suppliers are those of the
                             // original sale even if the other shop's goods have changed.
                             const QString next = NextPosSaleNo(d.db_, date, d.pc_);
                             for (const Row& r : entered)
                                 d.db_.exec(
                                     u"insert into temp_xsinfo (xsid, spbh, spmc, peijian, ys, dw, cd, dj, "
                                     u"sl, zk, zje, ch_id, ghs, jsr, czy, computer) "
                                     u"values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                                     {next, r.value(u"spbh"), r.value(u"spmc"), r.value(u"peijian"),
                                      r.value(u"ys"), r.value(u"dw"), r.value(u"cd"), r.value(u"dj"),
                                      r.value(u"sl"), r.value(u"zk"), r.value(u"zje"), r.value(u"ch_id"),
                                      r.value(u"ghs"), r.value(u"jsr"), r.value(u"czy"), d.pc_});
                             return d.checkout(next, date, warehouse);
                         }});
    return no;
}

// The lines are inserted here directly, not through drafts(). The draft key is built from the bill
// number and this computer, and the save is then given the row ids in the order of the goods.
QString ShopDriver::transfer(const QList<Goods>& goods, const QDate& date, const QString& from,
                             const QString& to) {
    const TransferHeader h{NextBillNo(db_, TransferNo, date), date, from, to, u"张三"_s, {}, pc_, Admin};
    QList<qint64> ids;
    for (const Goods& g : goods) {
        // The goods code is passed twice: it stands in for the goods name as well.
        db_.exec(u"insert into dbinfo (dbid, dbid_bak, spbh, spmc, dw, ch_id, sl, ghs) "
                 u"values (?, ?, ?, ?, '个', ?, ?, ?)"_s,
                 {h.billNo, DraftKey(h.billNo, pc_), g.code, g.code, g.serial, g.qty, g.supplier});
        ids << db_.lastInsertId();
    }
    saving();
    const QString no = saveTransfer(db_, h, ids);
    if (journal)
        journal->append({u"db"_s, no, {}, [=](ShopDriver& d, const QString&) {
                             return d.transfer(goods, date, from, to);
                         }});
    return no;
}

QString ShopDriver::stocktake(const QString& code, const QString& supplier, qint64 counted, const QDate& date,
                              const QString& warehouse) {
    // The draft line comes first, filed under the next stocktaking number. Nothing is saved
    // between that and the header below, which asks for the next number again.
    const qint64 line = countDraft(code, supplier, counted, date, warehouse, pc_);
    // Line id 0 means that there is no such holding. Throwing SaveRefused lets act count it as a
    // refusal, like one from the save itself.
    if (line == 0)
        throw SaveRefused(u"no holding"_s);
    const StocktakingHeader h{
        NextBillNo(db_, StocktakingNo, date), date, warehouse, u"张三"_s, {}, pc_, Admin};
    saving();
    const QString no = saveStocktaking(db_, h, {line});
    if (journal)
        journal->append({u"pd"_s, no, {}, [=](ShopDriver& d, const QString&) {
                             return d.stocktake(code, supplier, counted, date, warehouse);
                         }});
    return no;
}

qint64 ShopDriver::countDraft(const QString& code, const QString& supplier, qint64 counted, const QDate& date,
                              const QString& warehouse, const QString& computerName) {
    // Reads the holding, the goods item's cost and the order column in one statement, so the draft
    // describes a single moment. Takes the computer name as a parameter, because a line may be
    // listed for a computer other than this driver's.
    const std::optional<Row> r = db_.first(
        u"select h.*, k.cbj, "_s + SavedOrderColumn() +
            u" from sprkinfo h join kcxx k on k.spbh=h.spbh where h.spbh=? and h.ck=? and h.ghs=?"_s,
        {code, warehouse, supplier});
    if (!r)
        return 0;
    StocktakingPick p;
    p.billNo = NextBillNo(db_, StocktakingNo, date);
    p.draftKey = DraftKey(p.billNo, computerName);
    p.warehouse = warehouse;
    p.spbh = code;
    p.spmc = r->text(u"spmc");
    p.ghs = supplier;
    p.cost = r->money(u"cbj");
    // The book quantity is what the holding shows now. If the line is saved later through
    // saveCount, bills may have changed the holding since, while the draft keeps what was seen at
    // this point.
    p.book = r->integer(u"rksl");
    p.counted = counted;
    p.seenOrder = r->integer(u"pdxh");
    return addStocktakingDraft(db_, p);
}

// Lists a count without saving it, so that a test can put other bills between the listing and
// saveCount. Returns the draft's row id, or 0 when there is no holding, and then nothing is noted.
qint64 ShopDriver::listCount(const QString& code, const QString& supplier, qint64 counted, const QDate& date,
                             const QString& warehouse, const QString& computerName) {
    const qint64 line = countDraft(code, supplier, counted, date, warehouse, computerName);
    if (journal && line != 0)
        journal->append({u"list"_s, u"line %1"_s.arg(line), {}, [=](ShopDriver& d, const QString&) {
                             return QString::number(
                                 d.listCount(code, supplier, counted, date, warehouse, computerName));
                         }});
    return line;
}

// Takes the next number as of now, which may differ from the one the line was listed under; the
// line itself is found by its id. The caller passes the date, warehouse and computer again.
QString ShopDriver::saveCount(qint64 line, const QDate& date, const QString& warehouse,
                              const QString& computerName) {
    const QString no = saveStocktaking(
        db_, {NextBillNo(db_, StocktakingNo, date), date, warehouse, u"张三"_s, {}, computerName, Admin},
        {line});
    // Refers to the listing by the same "line N" text that listCount noted. Both must spell it
    // alike, or replay finds no match and hands on the text itself, which does not convert to a
    // row id.
    if (journal)
        journal->append({u"pd"_s, no, u"line %1"_s.arg(line), [=](ShopDriver& d, const QString& other) {
                             return d.saveCount(other.toLongLong(), date, warehouse, computerName);
                         }});
    return no;
}

// Pays or collects `amount` on a bill that is already saved. The money record takes its number
// from the series that recordsOf gives for the kind.
Settled ShopDriver::settle(SettleKind kind, const QString& billNo, Currency amount, const QDate& date) {
    const Settlement request{kind,      billNo, NextMoneyRecordNo(db_, recordsOf(kind), date),
                             u"张三"_s, {},     amount};
    saving();
    const Settled s = SettleBill(db_, request, date);
    // A settlement has no bill number of its own to refer to, so that field stays empty and replay
    // stores nothing for it. The settled bill is the number to be translated.
    if (journal)
        journal->append({u"settle"_s, {}, billNo, [=](ShopDriver& d, const QString& other) {
                             d.settle(kind, other, amount, date);
                             return QString();
                         }});
    return s;
}

// Steps run strictly in the order they were noted, because a later one may need the number an
// earlier one got. A driver with a journal notes the replayed steps too, so that journal must not
// be the list being read here. An exception from a step ends the replay.
void ShopDriver::replay(const QList<Step>& steps) {
    QHash<QString, QString> numbers; // the original's number -> this driver's
    for (const Step& s : steps) {
        // If a sale was saved as A there and as B here, a return that refers to A is handed B. A
        // number no earlier step produced is passed on unchanged, which suits bills that both
        // shops had from the start.
        const QString no = s.save(*this, numbers.value(s.refersTo, s.refersTo));
        if (!s.billNo.isEmpty())
            numbers.insert(s.billNo, no);
    }
}

// Shared by the four kinds of price protection and rebate bills; the caller chooses the two number
// series. Filled by position like purchaseHeader, so the order of the fields matters.
PpBillHeader ShopDriver::ppHeader(const BillSeries& series, const BillSeries& records, const QString& party,
                                  const Pay& pay, const QDate& date) {
    return {NextBillNo(db_, series, date),
            NextMoneyRecordNo(db_, records, date),
            date,
            party,
            u"张三"_s,
            {},
            pay.mode,
            pay.part,
            pc_,
            Admin};
}

// Takes a repair through its whole life in one call: the intake with its prepayment, one charge
// line, then the settlement at pick-up, all on the same date.
QString ShopDriver::repair(const QString& serial, const QString& code, Currency prepaid, Currency charge,
                           const QDate& date) {
    DataSet orders(db_);
    orders.setTable(u"wxd"_s);
    orders.open(u"select * from wxd order by id desc"_s);
    RepairIntake in;
    in.number = NextBillNo(db_, RepairOrderNo, date);
    in.intakeDate = date;
    in.handler = u"张三"_s;
    in.customer = Customer;
    in.goodsName = db_.scalar(u"select spmc from kcxx where spbh=?"_s, {code}).toString();
    in.serial = serial;
    in.goodsCode = code;
    in.price = Currency(999);
    // Three days before the intake with twelve months of warranty, so the dates agree with the
    // status set below.
    in.purchaseDate = date.addDays(-3);
    in.warrantyMonths = 12;
    in.warrantyStatus = QString::fromUtf16(InWarranty);
    in.prepaid = prepaid;
    const QString no = SaveRepairIntake(orders, in);
    // Read from the data set's current row after the intake is saved; the pick-up needs the row
    // id, while the charge line goes by the order number.
    const qint64 id = orders.currentRow().integer(u"id");
    DataSet lines(db_);
    lines.setTable(u"wxdinfo"_s);
    lines.open(u"select * from wxdinfo where wxdh=?"_s, {no});
    AddRepairCharge(lines, no, {date, charge, u"李四"_s, u"换屏"_s, Admin});
    SettlePickUp(db_, id, date, u"张三"_s);
    return no;
}

void ShopDriver::payroll(const QDate& date) {
    GeneratePayroll(db_, PayMonth(date));
}

// ---- The random shop ---------------------------------------------------------

void ShopDriver::act(const char* name, const std::function<bool()>& run) {
    // The counters are kept by the action's name, so a kind listed several times in actions() adds
    // up under one entry.
    const QString key = QString::fromLatin1(name);
    if (beforeAction)
        beforeAction(name);
    // True from the action means done, and false means that the shop had nothing to act on. Only
    // SaveRefused counts as a refusal; any other exception goes straight through to the test, and
    // afterAction is then not called.
    try {
        if (run())
            ++done[key];
        else
            ++skipped[key];
    } catch (const SaveRefused&) {
        ++refused[key];
    }
    if (afterAction)
        afterAction(name);
}

// The kinds of action, each as often as a month of the shop has it: one
// list serves the months and the single actions drawn at random.
const QList<ShopDriver::Named>& ShopDriver::actions() {
    static const QList<Named> list = [] {
        // The last number is how many times the kind stands in the list. They add up to 16, so a
        // random draw gives a receipt 3 times in 16. Receipt must stay first with at least two
        // entries, because runMonths leaves the first two places unshuffled.
        const Named kinds[] = {{"receipt", &ShopDriver::randomReceipt, 3},
                               {"purchase return", &ShopDriver::randomPurchaseReturn, 1},
                               {"sale", &ShopDriver::randomSale, 2},
                               {"point of sale", &ShopDriver::randomPos, 1},
                               {"sales return", &ShopDriver::randomSalesReturn, 1},
                               {"transfer", &ShopDriver::randomTransfer, 1},
                               {"stocktaking", &ShopDriver::randomStocktake, 1},
                               {"settlement", &ShopDriver::randomSettlement, 2},
                               {"supplier pp", &ShopDriver::randomSupplierPp, 1},
                               {"customer pp", &ShopDriver::randomCustomerPp, 1},
                               {"repair", &ShopDriver::randomRepair, 1},
                               {"removal", &ShopDriver::randomRemoval, 1}};
        QList<Named> out;
        for (const Named& k : kinds)
            for (int i = 0; i < k.times; ++i)
                out << k;
        return out;
    }();
    return list;
}

// Plays whole months, each with every entry of actions() once and then `actionsPerDay` more drawn
// at random. That number is added once for the month, not for each day. Days are counted from the
// start date, so `first` should be the first of a month.
void ShopDriver::runMonths(std::mt19937& rng, const QDate& first, int months, int actionsPerDay) {
    for (int m = 0; m < months; ++m) {
        const QDate start = first.addMonths(m);
        QList<Named> plan = actions();
        std::shuffle(plan.begin() + 2, plan.end(), rng); // stock comes in first
        const int days = start.daysInMonth();
        const int steps = int(plan.size()) + actionsPerDay;
        for (int i = 0; i < steps; ++i) {
            // Spreads the steps evenly and in date order, and always before the month's last day.
            // With 30 days and 30 steps, step 29 falls on 29 * 29 / 30 = 28 days after the start,
            // the 29th. The payroll below then comes on the last day, after everything else.
            const QDate date = start.addDays(i * (days - 1) / steps);
            // Only for the planned steps: randomAction calls the hook itself, and would otherwise
            // have it called twice.
            if (i < plan.size() && beforeDatedAction)
                beforeDatedAction(date);
            if (i < plan.size())
                act(plan[i].name, [&] { return (this->*plan[i].run)(rng, date); });
            else
                randomAction(rng, date);
        }
        act("payroll", [&] {
            payroll(start.addDays(days - 1));
            return true;
        });
    }
}

void ShopDriver::randomStockDays(std::mt19937& rng, const QDate& from, int actions, int protectionOneIn,
                                 const std::function<bool()>& enough) {
    // Three actions share a day: 0 to 2 fall on `from`, 3 to 5 on the next day. `enough` is asked
    // before each action, so it can end the run before the first; without one, all of them run.
    for (int i = 0; i < actions && !(enough && enough()); ++i) {
        const QDate date = from.addDays(i / 3);
        // With 0 the generator is not asked at all, so the protections leave no trace in the
        // sequence of draws.
        if (protectionOneIn > 0 && std::uniform_int_distribution<int>(0, protectionOneIn - 1)(rng) == 0)
            randomActionOf(rng, date, QStringLiteral("supplier pp"));
        else
            randomStockAction(rng, date);
    }
}

void ShopDriver::randomStockAction(std::mt19937& rng, const QDate& date) {
    // Drops removals, both kinds of price protection and rebate bills, and repairs, which leaves
    // 12 of the 16 entries with their weights. Kinds are told apart by their method, so a new kind
    // added to actions() is drawn here too unless it is named.
    static const QList<Named> kinds = [] {
        QList<Named> out;
        for (const Named& k : actions())
            if (k.run != &ShopDriver::randomRemoval && k.run != &ShopDriver::randomSupplierPp &&
                k.run != &ShopDriver::randomCustomerPp && k.run != &ShopDriver::randomRepair)
                out << k;
        return out;
    }();
    const Named& k = pickOf(rng, kinds);
    act(k.name, [&] { return (this->*k.run)(rng, date); });
}

// Draws from the weighted list and calls the dated hook first; randomStockAction and
// randomActionOf do not call that hook.
void ShopDriver::randomAction(std::mt19937& rng, const QDate& date) {
    if (beforeDatedAction)
        beforeDatedAction(date);
    const Named& k = pickOf(rng, actions());
    act(k.name, [&] { return (this->*k.run)(rng, date); });
}

bool ShopDriver::randomActionOf(std::mt19937& rng, const QDate& date, const QString& kind) {
    for (const Named& k : actions())
        if (kind == QLatin1String(k.name)) {
            // Returns after the first match, since a kind may stand in the list several times. The
            // result says only that the kind exists; whether the action was done, skipped or
            // refused is in the counters.
            act(k.name, [&] { return (this->*k.run)(rng, date); });
            return true;
        }
    return false;
}

// One time in three the default payment, otherwise on account with none, a quarter or half of the
// total paid now. For a total of 100 that is 0, 25 or 50.
Pay ShopDriver::randomPay(std::mt19937& rng, Currency total) {
    if (pick(rng, 3) == 0)
        return {};
    return OnAccount(partOf(total, pick(rng, 3)).toString2());
}

QList<Goods> ShopDriver::pickStock(std::mt19937& rng, const QString& warehouse, const QString& supplier,
                                   int maxLines) {
    // An empty supplier lifts the supplier filter, which is why the supplier is bound twice. Only
    // holdings above zero are read, which the quantity drawn further down depends on.
    QList<Row> holdings =
        db_.query(u"select h.spbh, h.ghs, h.rksl, k.sj from sprkinfo h join kcxx k on k.spbh=h.spbh "
                  u"where h.ck=? and h.rksl > 0 and (?='' or h.ghs=?) order by h.id"_s,
                  {warehouse, supplier, supplier})
            .rows;
    // The query sorts by id first, so the same seed and the same data give the same shuffle.
    std::shuffle(holdings.begin(), holdings.end(), rng);
    QList<Goods> out;
    for (const Row& h : holdings) {
        if (out.size() >= maxLines)
            break;
        const QString code = h.text(u"spbh");
        const QString ghs = h.text(u"ghs");
        if (isPhone(code)) {
            const QList<Row> serials = db_.query(u"select ch_id from spch where spbh=? and ck=? and ghs=? "
                                                 u"order by id"_s,
                                                 {code, warehouse, ghs})
                                           .rows;
            // A holding that counts handsets but has no serial rows in this warehouse gives no
            // line, since a handset cannot go on a bill without its serial.
            if (serials.isEmpty())
                continue;
            out.append({code, h.money(u"sj"), 1, pickOf(rng, serials).text(u"ch_id"), ghs});
        } else {
            // At most three pieces, and never more than are held: with 2 in stock the draw gives 1
            // or 2. The price is the goods item's selling price; randomPurchaseReturn replaces it.
            const qint64 most = std::min<qint64>(h.integer(u"rksl"), 3);
            out.append({code, h.money(u"sj"), 1 + pick(rng, int(most)), {}, ghs});
        }
    }
    return out;
}

// Moves a bill up to `backDating` days back, so 5 gives 0 to 5 days. Bills with a serial keep
// their date, as does everything when backDating is 0. A day before `earliest` becomes `earliest`,
// so a return is not dated before its sale.
QDate ShopDriver::datedFor(std::mt19937& rng, const QList<Goods>& goods, const QDate& date, const QDate& earliest) {
    if (backDating <= 0 || std::any_of(goods.begin(), goods.end(), [](const Goods& g) { return !g.serial.isEmpty(); }))
        return date;
    const QDate day = date.addDays(-pick(rng, backDating + 1));
    return earliest.isValid() && day < earliest ? earliest : day;
}

bool ShopDriver::randomReceipt(std::mt19937& rng, const QDate& date) {
    // The two lists go together by position: Costs[g] is the buying price of Codes[g]. A code
    // added to one needs its cost at the same place in the other.
    static const QStringList Codes{u"P1"_s, u"P2"_s, u"P3"_s, u"G1"_s, u"G2"_s, u"G3"_s};
    static const QList<int> Costs{800, 1200, 1500, 6, 15, 30};
    const QString supplier = pickOf(rng, Suppliers);
    // Now and then a handset that left (back to a supplier, or sold) is
    // bought in again, from either supplier.
    if (const auto gone = sometimesOneOf(
            db_, rng,
            u"select z.spbh, z.ch_id from spzhd z where z.bj in ('tk','xs') and z.ch_id>'' and not exists "
            u"(select 1 from spzhd y where y.ch_id=z.ch_id and y.id>z.id) and not exists "
            u"(select 1 from spch s where s.ch_id=z.ch_id) order by z.id desc limit 20"_s,
            3)) {
        // One of the newest 20 handsets whose last ledger row is a sale or a return to a supplier
        // and which has no row in spch, so buying it in does not put the same serial in stock
        // twice.
        const Row& h = *gone;
        // The code is looked up in Codes without a check, so each handset in the ledger must be of
        // a listed code. Less than one unit of money is added on top: a cost of 800 becomes
        // 800.0000 to 800.9999.
        const Currency price =
            Currency(Costs[int(Codes.indexOf(h.text(u"spbh")))]) + Currency::fromRaw(pick(rng, 10000));
        receive(supplier, {{h.text(u"spbh"), price, 1, h.text(u"ch_id"), supplier}}, randomPay(rng, price), date,
                pick(rng, 4) == 0 ? Branch : Store);
        return true;
    }
    QList<Goods> goods;
    Currency total;
    const int lines = 1 + pick(rng, 4);
    QStringList counted;
    for (int i = 0; i < lines; ++i) {
        const int g = pick(rng, int(Codes.size()));
        const QString code = Codes[g];
        // A counted goods item goes on one line of a bill.
        if (!isPhone(code) && counted.contains(code))
            continue;
        // The first line drawn is never a repeat, so the bill always has at least one line even
        // when later ones are passed over.
        counted << code;
        // Four decimals: what is exact must stay exact through every bill.
        const Currency price = Currency(Costs[g]) + Currency::fromRaw(pick(rng, 10000));
        // The computer name and a running number make the serial. The counter is shared with
        // startRivalBill, so the two never give out the same one on this driver.
        if (isPhone(code))
            goods.append({code, price, 1, u"%1-%2"_s.arg(pc_).arg(++serialNo_), supplier});
        else
            goods.append({code, price, 1 + pick(rng, 20), {}, supplier});
        total += price * goods.back().qty;
    }
    const QDate day = datedFor(rng, goods, date);
    receive(supplier, goods, randomPay(rng, total), day, pick(rng, 4) == 0 ? Branch : Store);
    return true;
}

bool ShopDriver::randomPurchaseReturn(std::mt19937& rng, const QDate& date) {
    const QString warehouse = pickOf(rng, Warehouses);
    const QString supplier = pickOf(rng, Suppliers);
    QList<Goods> goods = pickStock(rng, warehouse, supplier, 2);
    if (goods.isEmpty())
        return false;
    Currency total;
    // pickStock filled in selling prices; goods going back to a supplier are priced from their
    // present cost instead. The total is built from the new prices.
    for (Goods& g : goods) {
        g.price = ProposedReturnPrice(
            Currency::fromDouble(db_.scalar(u"select cbj from kcxx where spbh=?"_s, {g.code}).toDouble()));
        total += g.price.value * g.qty;
    }
    returnToSupplier(supplier, goods, randomPay(rng, total), datedFor(rng, goods, date), warehouse);
    return true;
}

bool ShopDriver::randomSale(std::mt19937& rng, const QDate& date) {
    const QString warehouse = pickOf(rng, Warehouses);
    const QList<Goods> goods = pickStock(rng, warehouse, {}, 3);
    // False makes act count the sale as skipped: the warehouse drawn holds nothing to sell at the
    // moment.
    if (goods.isEmpty())
        return false;
    // Needed only to size the part paid now; the save gets the lines, not this sum.
    Currency total;
    for (const Goods& g : goods)
        total += g.price.value * g.qty;
    const QDate day = datedFor(rng, goods, date);
    sell(goods, randomPay(rng, total), day, pickOf(rng, Customers), warehouse);
    return true;
}

bool ShopDriver::randomPos(std::mt19937& rng, const QDate& date) {
    // A checkout refused (a handset another computer brought in on a later
    // day) leaves its lines on the till, as a till that was killed does,
    // while this computer goes on saving other bills: none of them may leave
    // a till's line under a number saved on this computer. The next screen
    // shows them, and the cashier clears them (End) before serving the next
    // customer.
    ClearPos(db_, pc_);
    QList<Goods> goods = pickStock(rng, Store, {}, 3);
    if (goods.isEmpty())
        return false;
    const QDate day = datedFor(rng, goods, date);
    // A handset is entered by its serial and an accessory by its code, as a cashier would scan
    // them.
    auto entry = [](const Goods& g) { return g.serial.isEmpty() ? g.code : g.serial; };
    const QString first = NextPosSaleNo(db_, day, pc_);
    QString refusal = enter(first, entry(goods.takeFirst()));
    // A plain sale of one item: when there is no second item, when the first was refused, and
    // otherwise every other time. The tests stand in this order so that a refused first line is
    // never held.
    if (goods.isEmpty() || !refusal.isEmpty() || pick(rng, 2) == 0) {
        if (refusal.isEmpty())
            checkout(first, day);
        // The till is cleared before the refusal is thrown, so that act counts it and no line is
        // left for the next sale to pick up.
        ClearPos(db_, pc_);
        if (!refusal.isEmpty())
            throw SaveRefused(refusal);
        return true;
    }
    // A customer steps aside: the sale is held, the next one served, then
    // the held one taken up again and sold.
    const std::optional<QString> next = hold(first, day);
    // Counted as skipped. The first customer's lines stay on the till until the next call clears
    // it at the start.
    if (!next)
        return false;
    // A refusal here is only remembered. The held sale still has to be taken up and sold, and the
    // refusal is thrown at the very end.
    refusal = enter(*next, entry(goods.takeFirst()));
    if (refusal.isEmpty())
        checkout(*next, day);
    // A restore on the owner's computer may have taken the held order away.
    const QList<Row> heldOrders = db_.query(HeldOrdersSql, {pc_}).rows;
    const auto heldOrder = heldOrders.isEmpty() ? std::nullopt
                                                : ReadHeldOrder(db_, heldOrders.front().integer(u"id"));
    if (!heldOrder)
        throw SaveRefused(u"挂单已不存在"_s);
    // The held order is sold under the sale number it was stored with, not under `first`.
    checkout(heldOrder->xsid, day);
    if (!refusal.isEmpty())
        throw SaveRefused(refusal);
    return true;
}

bool ShopDriver::randomSalesReturn(std::mt19937& rng, const QDate& date) {
    // A handset only from the customer who has it: bought in again and sold
    // again since, it is no longer with the first customer.
    const QList<Row> sold =
        db_.query(u"select * from xsjl where sl > 0 and (coalesce(ch_id,'')='' or "
                  u"(select z.bj || z.djh from spzhd z where z.ch_id=xsjl.ch_id order by z.id desc limit 1) = "
                  u"'xs' || xsjl.xsid) order by id desc limit 20"_s)
            .rows;
    if (sold.isEmpty())
        return false;
    // One of the newest 20 sold rows that can still come back. Its price, customer, warehouse and
    // salesman are taken over, so the return matches the sale it refers to.
    const Row& r = pickOf(rng, sold);
    // From one piece up to all that the row still shows, so part of a line may come back and the
    // rest later.
    const qint64 qty = 1 + pick(rng, int(r.integer(u"sl")));
    const Goods g{r.text(u"spbh"), r.money(u"dj"), qty, r.text(u"ch_id"), {}};
    // The day of the sale is the earliest day allowed, however far back-dating would reach.
    const QDate day = datedFor(rng, {g}, date, QDate::fromString(r.text(u"xsrq"), u"yyyy-MM-dd"_s));
    takeBack(r.text(u"xsid"), {g}, randomPay(rng, g.price.value * qty), day, r.text(u"khmc"),
             r.text(u"chck"), r.text(u"xsjsr"));
    return true;
}

bool ShopDriver::randomTransfer(std::mt19937& rng, const QDate& date) {
    // Now and then a handset goes back where a transfer took it from.
    if (const auto moved = sometimesOneOf(
            db_, rng,
            u"select i.spbh, i.ch_id, s.ghs, d.dcck, d.drck from dbinfo i join dbd d on d.dbid=i.dbid "
            u"join spch s on s.ch_id=i.ch_id and s.ck=d.drck where i.ch_id>'' and i.dbrq is not null "
            u"order by i.id desc limit 20"_s,
            2)) {
        // The query takes only saved transfer lines whose handset still stands in the warehouse it
        // was moved to. Passing the two warehouses in reverse sends it back.
        const Row& m = *moved;
        transfer({{m.text(u"spbh"), "0", 1, m.text(u"ch_id"), m.text(u"ghs")}}, date, m.text(u"drck"),
                 m.text(u"dcck"));
        return true;
    }
    // 0 or 1, with 1 - from as the other side, so the list must hold exactly two warehouses and
    // the two sides always differ.
    const int from = pick(rng, 2);
    const QList<Goods> goods = pickStock(rng, Warehouses[from], {}, 2);
    if (goods.isEmpty())
        return false;
    transfer(goods, datedFor(rng, goods, date), Warehouses[from], Warehouses[1 - from]);
    return true;
}

bool ShopDriver::randomStocktake(std::mt19937& rng, const QDate& date) {
    // Phones are counted by their serials, which a count does not touch.
    const QList<Row> holdings =
        db_.query(u"select spbh, ghs, ck, rksl from sprkinfo where spbh like 'G%' order by id"_s).rows;
    if (holdings.isEmpty())
        return false;
    const Row& h = pickOf(rng, holdings);
    // Two below to two above the book quantity, never under zero: a holding of 1 is counted as 0,
    // 1, 2 or 3. Holdings at zero are drawn as well, so a count may find goods where the books
    // have none.
    const qint64 counted = std::max<qint64>(0, h.integer(u"rksl") + pick(rng, 5) - 2);
    // The goods item is passed without a serial only so that datedFor may back-date the count.
    stocktake(h.text(u"spbh"), h.text(u"ghs"), counted, datedFor(rng, {{h.text(u"spbh"), "0", counted}}, date),
              h.text(u"ck"));
    return true;
}

bool ShopDriver::randomSettlement(std::mt19937& rng, const QDate& date) {
    struct Open {
        SettleKind kind;
        const char* sql;
    };
    // Every query names its columns `no` and `open`, so the code below is the same for all four.
    // The draw below takes 4 as their number and has to follow the table.
    static const Open Kinds[] = {
        {SettleKind::SupplierPayment, "select rkid as no, wfje as open from rkd where wfje > 0"},
        {SettleKind::CustomerCollection, "select xsid as no, wsje as open from xsd where wsje > 0"},
        {SettleKind::SupplierRefund, "select djid as no, wtje as open from ghsytk where wtje > 0"},
        {SettleKind::CustomerPayment, "select djid as no, wfje as open from khyfk where wfje > 0"},
    };
    const Open& k = Kinds[pick(rng, 4)];
    const QList<Row> open = db_.query(QString::fromLatin1(k.sql) + u" order by id desc limit 20"_s).rows;
    if (open.isEmpty())
        return false;
    const Row& r = pickOf(rng, open);
    const Currency amount = r.money(u"open");
    const Currency half = partOf(amount, 2);
    // Half or all of the open amount, half the time each. An open amount of 0.01 has a half that
    // is cut to zero cents, so it is then settled whole: a settlement of nothing is never asked
    // for.
    settle(k.kind, r.text(u"no"), pick(rng, 2) == 0 || half.isZero() ? amount : half, date);
    return true;
}

bool ShopDriver::randomSupplierPp(std::mt19937& rng, const QDate& date) {
    const QList<Row> received =
        db_.query(u"select r.*, k.kcsl from rkinfo r join kcxx k on k.spbh=r.spbh "
                  u"where r.rkrq is not null and k.kcsl > 0 order by r.id desc limit 20"_s)
            .rows;
    if (received.isEmpty())
        return false;
    // A saved receipt line of goods still in stock, so the supplier is one the shop really bought
    // them from and the quantity of up to three does not exceed the stock.
    const Row& r = pickOf(rng, received);
    const QString supplier = r.text(u"ghs");
    const PpGoods goods{r.text(u"spbh"), r.text(u"spmc"), r.text(u"peijian"),
                        r.text(u"ys"),   r.text(u"dw"),   r.text(u"cd")};
    const qint64 qty = 1 + pick(rng, int(std::min<qint64>(r.integer(u"kcsl"), 3)));
    const bool protection = pick(rng, 2) == 0;
    // Between 1.0000 and 5.9999 for each piece, with all four decimals in use.
    const Currency each = Currency::fromRaw(Currency::Scale + pick(rng, 5 * Currency::Scale));
    const Pay pay = randomPay(rng, each * qty);
    supplierPp(protection, supplier, goods, r.money(u"jhj"), each, qty, pay, date);
    return true;
}

// For a protection `each` is the drop in price, so 10 with 1 gives a new price of 9. For a rebate
// it is the amount for one piece, and the old price is not used. The lines are drafts under the
// bill's number and this computer, and the save gets only the header.
QString ShopDriver::supplierPp(bool protection, const QString& supplier, const PpGoods& goods,
                               Currency oldPrice, Currency each, qint64 qty, const Pay& pay,
                               const QDate& date) {
    PpBillHeader h = ppHeader(protection ? SupplierPriceProtectionNo : SupplierRebateNo, SupplierRefundNo,
                              supplier, pay, date);
    if (protection) {
        AddPriceProtectionLine(db_, h.billNo, DraftKey(h.billNo, pc_), supplier, goods, oldPrice,
                               oldPrice - each, qty);
        saving();
        h.billNo = saveSupplierPriceProtection(db_, h).billNo;
    } else {
        AddRebateLine(db_, h.billNo, DraftKey(h.billNo, pc_), supplier, goods, qty, each);
        saving();
        // The header's number is replaced by the one the save returns; the journal and the caller
        // both get that one.
        h.billNo = saveSupplierRebate(db_, h).billNo;
    }
    if (journal)
        journal->append({u"pp"_s, h.billNo, {}, [=](ShopDriver& d, const QString&) {
                             return d.supplierPp(protection, supplier, goods, oldPrice, each, qty, pay, date);
                         }});
    return h.billNo;
}

bool ShopDriver::randomCustomerPp(std::mt19937& rng, const QDate& date) {
    const QList<Row> sold = db_.query(u"select s.* from xsinfo s "
                                      u"where s.xsrq is not null order by s.id desc limit 20"_s)
                                .rows;
    if (sold.isEmpty())
        return false;
    // A saved sales line, so the customer is one who bought the goods. The price it was sold at
    // serves as the old price of a protection, always for one piece.
    const Row& r = pickOf(rng, sold);
    const QString customer = r.text(u"khmc");
    const PpGoods goods{r.text(u"spbh"), r.text(u"spmc"), r.text(u"peijian"),
                        r.text(u"ys"),   r.text(u"dw"),   r.text(u"cd")};
    const bool protection = pick(rng, 2) == 0;
    const Currency each = Currency::fromRaw(Currency::Scale + pick(rng, 5 * Currency::Scale));
    const Pay pay = randomPay(rng, each);
    PpBillHeader h = ppHeader(protection ? CustomerPriceProtectionNo : CustomerRebateNo, CustomerPaymentNo,
                              customer, pay, date);
    if (protection) {
        const Currency old = r.money(u"dj");
        AddCustomerPriceProtectionLine(db_, h.billNo, DraftKey(h.billNo, pc_), customer, goods, old,
                                       old - each, 1);
        saveCustomerPriceProtection(db_, h);
    } else {
        AddCustomerRebateLine(db_, h.billNo, DraftKey(h.billNo, pc_), customer, goods, 1, each);
        saveCustomerRebate(db_, h);
    }
    return true;
}

bool ShopDriver::randomRepair(std::mt19937& rng, const QDate& date) {
    const QList<Row> sold = db_.query(u"select ch_id, spbh from xsspinfo order by id desc limit 20"_s).rows;
    if (sold.isEmpty())
        return false;
    const Row& r = pickOf(rng, sold);
    // Prepaid is 0, 20 or 40 and the charge 30 to 99, so the prepayment may be above or below the
    // charge and the pick-up settles either way.
    repair(r.text(u"ch_id"), r.text(u"spbh"), Currency(pick(rng, 3) * 20), Currency(30 + pick(rng, 70)),
           date);
    return true;
}

bool ShopDriver::randomRemoval(std::mt19937& rng, const QDate&) {
    struct Kind {
        const char* sql;
        void (*remove)(Db&, const QString&);
    };
    // The newest bills of a kind: what is still whole enough to take back.
    static const Kind Kinds[] = {
        {"select rkid from rkd", &RemoveReceipt},
        {"select thid from thd", &RemovePurchaseReturn},
        {"select xsid from xsd", &RemoveSalesOut},
        {"select tsid from xsthd", &RemoveSalesReturn},
        {"select dbid from dbd", &removeTransfer},
        {"select pddh from pdd", &removeStocktaking},
        {"select djid from ghsjbfldtemp", &removeSupplierPpBill},
        {"select djid from khjbfldtemp", &removeCustomerPpBill},
    };
    // The 8 is the number of entries above and must change with them, or a new kind is never
    // drawn.
    const Kind& k = Kinds[pick(rng, 8)];
    const QList<Row> bills = db_.query(QString::fromLatin1(k.sql) + u" order by id desc limit 5"_s).rows;
    if (bills.isEmpty())
        return false;
    // The number is read by position, since each table names its column differently. A removal
    // that throws SaveRefused is counted as refused by act.
    k.remove(db_, pickOf(rng, bills).value(0).toString());
    return true;
}

// ---- A second computer ---------------------------------------------------------

namespace {

// Ties a kind to the series that numbers it and the table that holds its drafts. A kind is the
// position in the table below: 0 receipt, 1 purchase return, 2 sale, 3 transfer, 4 count, 5
// supplier rebate. The switches in startRivalBill and saveRivalBill use the same numbers.
struct RivalKind {
    const BillSeries* series;
    const DraftTable* drafts;
};

const RivalKind RivalKinds[] = {
    {&ReceiptNo, &ReceiptDrafts},   {&PurchaseReturnNo, &ReturnDrafts},     {&SalesNo, &SalesDrafts},
    {&TransferNo, &TransferDrafts}, {&StocktakingNo, &StocktakingDrafts}, {&SupplierRebateNo, &SupplierRebateDrafts},
};
const QString Rival = u"second computer"_s;

} // namespace

// Six kinds at one in six start about one bill a call when none is open. The draw comes before the
// look at the open bills, so each kind uses up one number either way.
void ShopDriver::startRivalBills(std::mt19937& rng, const QDate& date) {
    // Now and then a bill of a kind or two, under the number the other
    // computer would give its next bill of that kind; one window of a kind
    // is open at a time.
    for (int kind = 0; kind < int(std::size(RivalKinds)); ++kind)
        if (pick(rng, 6) == 0 &&
            std::none_of(rivalBills_.begin(), rivalBills_.end(), [&](const RivalBill& b) { return b.kind == kind; }))
            startRivalBill(rng, kind, date);
}

void ShopDriver::startRivalBill(std::mt19937& rng, int kind, const QDate& date) {
    RivalBill b;
    b.kind = kind;
    b.date = date;
    // The number is taken now but nothing is saved under it yet, so another bill may be saved
    // under the same number before this one is finished.
    b.billNo = NextBillNo(db_, *RivalKinds[kind].series, date);
    const QString key = DraftKey(b.billNo, pc_);
    try {
        switch (kind) {
        case 0: {
            b.party = pickOf(rng, Suppliers);
            QList<Goods> goods{{u"G1"_s, "6", 1 + pick(rng, 5), {}, b.party}};
            if (pick(rng, 2) == 0)
                goods.append({u"P1"_s, "800", 1, u"%1-%2"_s.arg(pc_).arg(++serialNo_), b.party});
            drafts(u"rkinfo", u"jhj", b.billNo, goods);
            break;
        }
        case 1: {
            b.party = pickOf(rng, Suppliers);
            const QList<Goods> goods = pickStock(rng, Store, b.party, 1);
            if (goods.isEmpty())
                return;
            drafts(u"thinfo", u"dj", b.billNo, goods);
            break;
        }
        case 2:
            // When the store holds nothing the loop writes no line; the count at the end then
            // keeps the bill off the list. Transfers work the same way.
            for (const Goods& g : pickStock(rng, Store, {}, 2))
                drafts(u"xsinfo", u"dj", b.billNo, {g}, u", ghs"_s, {g.supplier});
            break;
        case 3:
            for (const Goods& g : pickStock(rng, Store, {}, 1))
                db_.exec(u"insert into dbinfo (dbid, dbid_bak, spbh, spmc, dw, ch_id, sl, ghs, dcck) "
                         u"values (?, ?, ?, ?, '个', ?, ?, ?, ?)"_s,
                         {b.billNo, key, g.code, g.code, g.serial, g.qty, g.supplier, Store});
            break;
        case 4: {
            const QList<Row> holdings =
                db_.query(u"select h.*, k.cbj from sprkinfo h join kcxx k on k.spbh=h.spbh "
                          u"where h.spbh like 'G%' and h.ck=? order by h.id"_s,
                          {Store})
                    .rows;
            if (holdings.isEmpty())
                return;
            const Row& h = pickOf(rng, holdings);
            StocktakingPick p;
            p.billNo = b.billNo;
            p.draftKey = key;
            p.warehouse = Store;
            p.spbh = h.text(u"spbh");
            p.spmc = h.text(u"spmc");
            p.ghs = h.text(u"ghs");
            p.cost = h.money(u"cbj");
            p.book = h.integer(u"rksl");
            p.counted = std::max<qint64>(0, p.book + pick(rng, 5) - 2);
            addStocktakingDraft(db_, p);
            break;
        }
        case 5: {
            const std::optional<Row> r =
                db_.first(u"select ghs, spbh, spmc from rkinfo where rkrq is not null order by id desc limit 1"_s);
            if (!r)
                return;
            b.party = r->text(u"ghs");
            AddRebateLine(db_, b.billNo, key, b.party,
                          {r->text(u"spbh"), r->text(u"spmc"), {}, {}, u"个"_s, {}}, 1, Currency(1 + pick(rng, 5)));
            break;
        }
        }
    } catch (const SaveRefused&) {
        // A line the picker or its dialog would not take: nothing was added.
        ++skipped[Rival];
        return;
    }
    // Only a bill with at least one draft under its key is kept for finishRivalBills; without
    // lines there would be nothing to save.
    if (db_.count(u"select count(*) from %1 where %2=?"_s.arg(RivalKinds[kind].drafts->table,
                                                               RivalKinds[kind].drafts->keyColumn),
                  {key}) > 0)
        rivalBills_.append(b);
}

void ShopDriver::finishRivalBills(std::mt19937& rng) {
    QList<RivalBill> open;
    for (RivalBill b : std::as_const(rivalBills_)) {
        // 0 saves the bill, 1 leaves its drafts and forgets it, 2 moves it to the next day. A bill
        // that has moved draws from 0 and 1 only, so it is settled one way or the other on the
        // next call.
        const int what = pick(rng, b.moved ? 2 : 3);
        if (what == 0) {
            saveRivalBill(b);
        } else if (what == 2) {
            // The date moves on: the window numbers the bill anew and its
            // lines follow the number, joining what waits under it.
            const DraftTable& d = *RivalKinds[b.kind].drafts;
            const QDate next = b.date.addDays(1);
            const QString no = NextBillNo(db_, *RivalKinds[b.kind].series, next);
            // The lines must change key together with the number, because saveRivalBill finds them
            // by the key built from b.billNo.
            MoveDraftLines(db_, d, DraftKey(b.billNo, pc_), no, DraftKey(no, pc_));
            b.billNo = no;
            b.date = next;
            b.moved = true;
            open.append(b);
        }
        // else left as drafts: the program was killed with the bill open.
    }
    // Only the bills just moved stay open. They are gathered in a list of their own, because the
    // loop is still reading rivalBills_.
    rivalBills_ = open;
}

// Counts its own outcome under Rival, as it does not run through act. Drafts abandoned earlier
// under the same key are picked up too and saved on this bill.
void ShopDriver::saveRivalBill(const RivalBill& b) {
    const DraftTable& d = *RivalKinds[b.kind].drafts;
    // The window saves every line it shows: all the drafts under its key.
    QList<qint64> ids;
    for (const Row& r : db_.query(u"select id from %1 where %2=? order by id"_s.arg(d.table, d.keyColumn),
                                  {DraftKey(b.billNo, pc_)})
                            .rows)
        ids << r.integer(u"id");
    // The drafts may be gone by now. That counts as skipped, and neither hook is called.
    if (ids.isEmpty()) {
        ++skipped[Rival];
        return;
    }
    if (beforeAction)
        beforeAction("second computer");
    try {
        switch (b.kind) {
        case 0: {
            auto h = purchaseHeader<ReceiptHeader>(ReceiptNo, SupplierPaymentNo, b.date, b.party, Store, {});
            // The header came with a fresh number; the bill must keep the one its drafts stand
            // under. The purchase return, the sale and the rebate do the same.
            h.billNo = b.billNo;
            saveReceipt(db_, h, ids);
            break;
        }
        case 1: {
            auto h = purchaseHeader<ReturnHeader>(PurchaseReturnNo, SupplierRefundNo, b.date, b.party, Store, {});
            h.billNo = b.billNo;
            saveReturn(db_, h, ids);
            break;
        }
        case 2: {
            SalesHeader h = salesHeader({}, b.date);
            h.billNo = b.billNo;
            saveSalesOut(db_, h, ids);
            break;
        }
        case 3:
            saveTransfer(db_, {b.billNo, b.date, Store, Branch, u"张三"_s, {}, pc_, Admin}, ids);
            break;
        case 4:
            saveStocktaking(db_, {b.billNo, b.date, Store, u"张三"_s, {}, pc_, Admin}, ids);
            break;
        case 5: {
            // The rebate's save takes no ids: the bill number and computer in the header are what
            // lead it to the lines. The ids read above serve here only to show that there are
            // some.
            PpBillHeader h = ppHeader(SupplierRebateNo, SupplierRefundNo, b.party, {}, b.date);
            h.billNo = b.billNo;
            saveSupplierRebate(db_, h);
            break;
        }
        }
        ++done[Rival];
    } catch (const SaveRefused&) {
        // Refused as the window would refuse it; its lines stay where they are.
        ++refused[Rival];
    }
    if (afterAction)
        afterAction("second computer");
}

} // namespace shop
