#include "sales/logic/pos.h"

#include "app/logic/serials.h"
#include "kit/db/moneysum.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/paymode.h"
#include "sales/logic/sales_save.h"

#include <QUuid>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString Remind = u"提醒"_s;

// The rows of one till: its own and those from before tills kept their own.
const QString Own = u"(computer=? or computer is null)"_s;
const QString Hint = u"提示"_s;

PosLine lineFrom(const Row& r) {
    PosLine l;
    l.id = r.integer(u"id");
    l.xsid = r.text(u"xsid");
    l.spbh = r.text(u"spbh");
    l.spmc = r.text(u"spmc");
    l.peijian = r.text(u"peijian");
    l.ys = r.text(u"ys");
    l.dw = r.text(u"dw");
    l.cd = r.text(u"cd");
    l.dj = r.money(u"dj");
    l.sl = r.integer(u"sl");
    l.zk = r.money(u"zk");
    l.zje = r.money(u"zje");
    l.chId = r.text(u"ch_id");
    l.ghs = r.text(u"ghs");
    l.jsr = r.text(u"jsr");
    l.czy = r.text(u"czy");
    l.computer = r.text(u"computer");
    return l;
}

PosLine requireLine(Db& db, qint64 lineId) {
    const auto l = ReadPosLine(db, lineId);
    if (!l)
        throw DbError(u"销售明细（id %1）已不存在。"_s.arg(lineId));
    return *l;
}

// The line as a refusal names it, by its row on the screen.
QString lineNamed(Db& db, const PosLine& l) {
    const qint64 row = db.count(u"select count(*) from temp_xsinfo where xsid=? and id<=? and "_s + Own,
                                {l.xsid, l.id, l.computer});
    return GoodsNamed(l.spmc, l.spbh, static_cast<int>(row));
}

// A line whose figures the file cannot keep exactly is refused (MoneyOverflow)
// before it is written, as its sale would be, naming the box just changed
// (`box`) where the amount is past it.
void writeAmounts(Db& db, const PosLine& l, const QString& box) {
    const QString line = lineNamed(db, l);
    const SaveNamed named(db, u"修改 POS 销售中商品的"_s + box);
    KeptFigure(line + u"的单价"_s, l.dj, ChangeBox(u"单价"_s));
    KeptFigure(line + u"的折扣"_s, l.zk, ChangeBox(u"折扣"_s));
    const Currency zje = KeptFigure(
        line + u"的金额"_s, [&] { return PosLineAmount(l.sl, l.dj, l.zk); }, ChangeBox(box));
    db.write(u"update temp_xsinfo set dj=?, sl=?, zk=?, zje=? where id=?"_s,
             {bindable(l.dj), l.sl, bindable(l.zk), bindable(zje), l.id});
}

// A new line: quantity 1 at the preset retail price, no discount. A serial
// line is written only while no working line holds that serial; 0 when one
// does.
qint64 appendLine(Db& db, const PosContext& ctx, const Row& source, const QString& serial) {
    const Currency price = KeptFigure(
        GoodsNamed(source.text(u"spmc"), source.text(u"spbh")) + u"的预设售价"_s,
        [&] { return source.money(u"sj"); }, ChangeBox(u"该商品资料中的预设售价"_s));
    db.nameSave(u"在 POS 销售中录入商品"_s);
    const SaveNamed named(db, u"在 POS 销售中录入商品"_s);
    const int added = db.exec(
        u"insert into temp_xsinfo (xsid, spbh, spmc, peijian, ys, dw, cd, dj, sl, zk, zje, ch_id, ghs, jsr, "
        u"czy, computer) select ?,?,?,?,?,?,?,?,1,100,?,?,?,?,?,? "
        u"where ?='' or not exists (select 1 from temp_xsinfo where "_s +
            SerialIs(u"ch_id") + u")"_s,
        QVariantList{ctx.saleNo, source.text(u"spbh"), source.text(u"spmc"), source.text(u"peijian"),
                     source.text(u"ys"), source.text(u"dw"), source.text(u"cd"), bindable(price),
                     bindable(price), serial, source.text(u"ghs"), ctx.handler.trimmed(), ctx.cashier,
                     ctx.computer, serial} +
            SerialParamsOf(serial));
    return added == 0 ? 0 : db.lastInsertId();
}

PosEntryResult refused(const QString& text, const QString& caption = Remind,
                       SaveRefused::Kind icon = SaveRefused::Kind::Information, bool keep = false) {
    PosEntryResult r;
    r.kind = PosEntryResult::Kind::Refused;
    r.refusal = {text, caption, icon, keep};
    return r;
}

PosRefusal refusal(const QString& text, SaveRefused::Kind icon = SaveRefused::Kind::Information) {
    return {text, Remind, icon, false};
}

const QString AlreadyEntered = u"该商品已经输入了！如需增加数量，请用小键盘上的“+”和“-”键"_s;

// The next "XS" number of `date` over the saved bills, stepped on past the
// numbers `inUse` says this till holds. Held numbers lie above the saved
// ones (the next number is the highest saved + 1), so stepping on from there
// finds a free one.
template <class InUse> QString nextSaleNoPast(Db& db, const QDate& date, InUse&& inUse) {
    QString no = NextBillNo(db, SalesNo, date);
    const int head = static_cast<int>(SalesNo.prefix.size()) + 8;
    while (inUse(no))
        no = no.left(head) + QString::number(no.mid(head).toLongLong() + 1).rightJustified(4, u'0');
    return no;
}

// A number under which this till keeps nothing: no held order and no line.
QString emptySaleNo(Db& db, const QDate& date, const QString& computer) {
    return nextSaleNoPast(db, date, [&](const QString& no) {
        return IsHeld(db, no, computer) ||
               db.count(u"select count(*) from temp_xsinfo where xsid=? and "_s + Own, {no, computer}) > 0;
    });
}

} // namespace

QString SerialElsewhereText(const QString& saleNo, bool held) {
    if (held)
        return u"该串号的商品已经输入了！它在本机的挂单里（销售单号：%1）。请按 F7 取出这张挂单再结账；"
               u"如果不卖了，在取单窗口里选中它按 F4 删除即可。"_s.arg(saleNo);
    return u"该串号的商品已经输入了！它在本机另一张还没有结账的销售单里（销售单号：%1）。"
           u"请先把当前这一单结账或按 F6 挂单，POS 销售窗口随后就会显示那一单。"_s.arg(saleNo);
}

QString StrandedSerialText(const QString& computer, const QString& saleNo) {
    return u"该串号的商品已经在电脑“%1”的 POS 销售里输入了（销售单号：%2），这里不能再输入！"
           u"请在那台电脑上删除该商品或结账；如果那台电脑上的 POS 销售窗口已经关闭或程序意外退出，"
           u"在那台电脑上打开再关闭一次 POS 销售窗口即可释放该商品。"_s.arg(computer, saleNo);
}

Currency PosLineAmount(qint64 sl, Currency dj, Currency zk) {
    // dj and zk carry four places each and zk is a percentage: one division
    // by 10^6 brings the product back to four places, rounded half to even.
    // Even 128 bits can be passed by three 64-bit factors.
    __int128 product = 0;
    if (__builtin_mul_overflow(__int128{dj.raw()}, __int128{sl}, &product) ||
        __builtin_mul_overflow(product, __int128{zk.raw()}, &product))
        ThrowMoneyOverflow();
    return Currency::fromQuotient(product, __int128{Currency::Scale} * 100);
}

QList<PosLine> PosLines(Db& db, const QString& saleNo, const QString& computer) {
    QList<PosLine> lines;
    for (const Row& r : db.query(PosLinesSql, {saleNo, computer}).rows)
        lines << lineFrom(r);
    return lines;
}

std::optional<PosLine> ReadPosLine(Db& db, qint64 lineId) {
    const auto r = db.first(u"select * from temp_xsinfo where id=?"_s, {lineId});
    if (!r)
        return std::nullopt;
    return lineFrom(*r);
}

Currency PosTotal(Db& db, const QString& saleNo, const QString& computer) {
    return SumMoney(db, u"select zje from temp_xsinfo where xsid=? and "_s + Own, {saleNo, computer});
}

qint64 PosQuantity(Db& db, const QString& saleNo, const QString& computer) {
    return db.count(u"select coalesce(sum(sl),0) from temp_xsinfo where xsid=? and "_s + Own, {saleNo, computer});
}

QString NextPosSaleNo(Db& db, const QDate& date, const QString& computer) {
    return nextSaleNoPast(db, date, [&](const QString& no) { return IsHeld(db, no, computer); });
}

QString OpenPosSale(Db& db, const QDate& date, const QString& computer) {
    // Read first: such lines are rare, and a read waits on no other
    // computer's save.
    const QString waiting = u"from temp_xsinfo t where t.computer=? and t.xsid is not ? and not exists "
                            u"(select 1 from gdinfo g where g.xsid=t.xsid and g.computer=t.computer)"_s;
    QString no = NextPosSaleNo(db, date, computer);
    if (db.count(u"select count(*) "_s + waiting, {computer, no}) == 0)
        return no;
    Transaction tx(db, Transaction::Lock::Immediate);
    db.nameSave(u"打开 POS 销售窗口"_s);
    no = NextPosSaleNo(db, date, computer);
    db.write(u"update temp_xsinfo set xsid=? where id in (select t.id "_s + waiting + u")"_s,
             {no, computer, no});
    tx.commit();
    return no;
}

void MovePosRowsOffSavedNumber(Db& db, const QString& billNo, const QString& computer) {
    const QString kept = u"select count(*) from %1 where xsid=? and "_s + Own;
    if (db.count(kept.arg(u"temp_xsinfo"_s), {billNo, computer}) == 0 &&
        db.count(kept.arg(u"gdinfo"_s), {billNo, computer}) == 0)
        return;
    // A number of the same day under which the till keeps nothing, so that
    // a held order takes in no line it did not hold.
    const QDate day =
        QDate::fromString(billNo.mid(SalesNo.prefix.size(), 8), u"yyyyMMdd"_s);
    const QString free = emptySaleNo(db, day, computer);
    db.write(u"update temp_xsinfo set xsid=? where xsid=? and "_s + Own, {free, billNo, computer});
    db.write(u"update gdinfo set xsid=? where xsid=? and "_s + Own, {free, billNo, computer});
}

QString NewCheckoutId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<PosRefusal> CheckPosWarehouse(Db& db, const QString& warehouse) {
    const QString ck = warehouse.trimmed();
    if (ck.isEmpty())
        return PosRefusal{u"请选择出货仓库！"_s, Hint};
    if (ck.contains(u'\''))
        return PosRefusal{u"出货仓库栏内不能出现引号！"_s, Hint};
    if (db.count(u"select count(*) as SP_Count from sprkinfo where ck=?"_s, {ck}) == 0)
        return PosRefusal{u"出货仓库“%1”中没有库存商品！请重新选择仓库。"_s.arg(ck), Hint};
    return std::nullopt;
}

PosEntryResult EnterPosItem(Db& db, const PosContext& ctx, const QString& entry) {
    const QString text = entry.trimmed();
    const QString ck = ctx.warehouse.trimmed();
    if (text.isEmpty())
        return refused(u"请输入要售出的手机串号/商品名称/商品编号！"_s, Remind,
                       SaveRefused::Kind::Information, true);
    if (text.contains(u'\''))
        return refused(u"手机串号等信息查找栏内不能出现引号！"_s, Hint, SaveRefused::Kind::Information, true);

    const QString inStock = u"select spch.*, kcxx.sj from spch, kcxx where "_s + SerialIs(u"spch.ch_id") +
                            u" and spch.ck=? and spch.spbh=kcxx.spbh order by spch.id limit 1"_s;
    // Looked up first without the lock, as every entry by name is; then again
    // under it, since another computer's sale or return may take the handset
    // out while this till waits for the lock.
    // A scanner or a hand may give the serial in any writing.
    const QString stored = StoredSerial(db, text);
    std::optional<Transaction> tx;
    const QVariantList held = SerialParamsOf(stored) << ck;
    if (!stored.isEmpty() && db.first(inStock, held))
        tx.emplace(db, Transaction::Lock::Immediate);
    if (const std::optional<Row> serial = tx ? db.first(inStock, held) : std::nullopt) {
        // Held sales count too: a handset waits on one sale at a time. The
        // check is the insert's own condition, one statement under the write
        // lock, so two tills entering it at once cannot both get a line.
        PosEntryResult r;
        r.lineId = appendLine(db, ctx, *serial, serial->text(u"ch_id"));
        if (r.lineId == 0) {
            const auto waiting = db.first(u"select xsid, computer from temp_xsinfo where "_s +
                                              SerialIs(u"ch_id") + u" order by id limit 1"_s,
                                          SerialParamsOf(stored));
            const QString where = waiting ? waiting->text(u"computer") : QString();
            const QString no = waiting ? waiting->text(u"xsid") : QString();
            if (where.isEmpty() || (where == ctx.computer && no == ctx.saleNo))
                return refused(u"该串号的商品已经输入了！"_s, Remind, SaveRefused::Kind::Information, true);
            // This till's own, on a sale not shown: the cashier is told which
            // and how to bring it up.
            if (where == ctx.computer)
                return refused(SerialElsewhereText(no, IsHeld(db, no, where)), Remind,
                               SaveRefused::Kind::Information, true);
            // Another till holds it, perhaps one that ended without closing:
            // the cashier is told where, and how that till lets it go.
            return refused(StrandedSerialText(where, waiting->text(u"xsid")), Remind,
                           SaveRefused::Kind::Information, true);
        }
        tx->commit();
        return r;
    }
    tx.reset();

    const QString like = u"%"_s + text + u"%"_s;
    const Result found =
        db.query(u"select sprkinfo.*, kcxx.sj from sprkinfo, kcxx where (sprkinfo.spmc like ? "
                 u"or sprkinfo.spbh like ?) and sprkinfo.ck=? and sprkinfo.spbh=kcxx.spbh "
                 u"order by sprkinfo.id"_s,
                 {like, like, ck});
    QList<PosHolding> holdings;
    for (const Row& row : found.rows)
        holdings << PosHolding{
            row.integer(u"id"), row.text(u"spbh"), row.text(u"spmc"), row.text(u"peijian"), row.text(u"ys"),
            row.text(u"dw"),    row.text(u"cd"),   row.text(u"ghs"),  row.integer(u"rksl"), row.money(u"sj")};
    if (holdings.isEmpty())
        return refused(u"找不到符合条件的商品资料！"_s);
    if (holdings.size() == 1) {
        // One match passes the same checks as a choice in the picker: no
        // line from an empty holding, no serial goods without their serial.
        PosEntryResult r = PickPosHolding(db, ctx, holdings.first());
        r.refusal.keep = false;
        return r;
    }
    PosEntryResult r;
    r.kind = PosEntryResult::Kind::Choose;
    r.holdings = holdings;
    return r;
}

PosEntryResult PickPosHolding(Db& db, const PosContext& ctx, const PosHolding& h) {
    if (h.rksl <= 0)
        return refused(u"数量不足，请另选！"_s, Remind, SaveRefused::Kind::Warning, true);
    // Asked together: serials of this goods item from this supplier, in any
    // warehouse; the item on this sale already; the holding as it is now.
    const QList<Result> asked = db.queryAll(
        {{u"select 1 from spch where spbh=? and ghs=? and spmc=? limit 1"_s, {h.spbh, h.ghs, h.spmc}},
         {u"select count(*) as SP_Sum from temp_xsinfo where xsid=? and spbh=? and spmc=? and "_s + Own,
          {ctx.saleNo, h.spbh, h.spmc, ctx.computer}},
         {u"select sprkinfo.*, kcxx.sj from sprkinfo, kcxx where sprkinfo.id=? and sprkinfo.spbh=kcxx.spbh"_s,
          {h.id}}});
    if (!asked[0].empty())
        return refused(u"该商品有串号，请直接输入串号销售！"_s, Remind, SaveRefused::Kind::Warning);
    if (asked[1].rows.front().integer(u"SP_Sum") > 0)
        return refused(AlreadyEntered);
    if (asked[2].empty())
        throw DbError(u"库存记录（id %1）已不存在，请重新查找。"_s.arg(h.id));
    const Row* source = &asked[2].rows.front();
    PosEntryResult r;
    r.lineId = appendLine(db, ctx, *source, QString());
    return r;
}

void SetPosDiscount(Db& db, qint64 lineId, Currency zk) {
    PosLine l = requireLine(db, lineId);
    l.zk = zk;
    writeAmounts(db, l, u"折扣"_s);
}

bool SetPosPrice(Db& db, qint64 lineId, Currency dj) {
    PosLine l = requireLine(db, lineId);
    const auto cost = db.first(u"select cbj from kcxx where spbh=?"_s, {l.spbh});
    l.dj = dj;
    writeAmounts(db, l, u"单价"_s);
    return cost && dj < cost->money(u"cbj");
}

std::optional<PosRefusal> SetPosQuantity(Db& db, qint64 lineId, qint64 sl, const QString& warehouse) {
    PosLine l = requireLine(db, lineId);
    if (sl < 0)
        return refusal(u"商品数量不能小于零！"_s);
    if (l.serial()) {
        if (sl >= 2)
            return refusal(u"一个串号只对应一个商品，不能修改销售数量"_s, SaveRefused::Kind::Warning);
    } else if (sl > HoldingQuantity(db, l.spbh, l.ghs, warehouse.trimmed())) {
        return refusal(u"再增加该商品的数量就要超过库存了！"_s);
    }
    l.sl = sl;
    writeAmounts(db, l, u"数量"_s);
    return std::nullopt;
}

PosQuantityText ReadPosQuantity(const QString& text) {
    PosQuantityText r;
    QStringView t = QStringView(text).trimmed();
    const bool minus = t.startsWith(u'-');
    if (minus)
        t = t.mid(1);
    // ASCII digits only: a full-width digit, a group mark, a blank inside,
    // a decimal or an exponent is no quantity the till can take.
    bool digits = !t.isEmpty();
    for (QChar c : t)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits) {
        r.refusal = PosRefusal{u"输入的不是整数！请检查。"_s, Hint, SaveRefused::Kind::Error};
        return r;
    }
    for (QChar c : t)
        if (__builtin_mul_overflow(r.quantity, qint64{10}, &r.quantity) ||
            __builtin_add_overflow(r.quantity, qint64{c.unicode() - u'0'}, &r.quantity)) {
            r.refusal = PosRefusal{u"输入的数量太大！请检查。"_s, Hint, SaveRefused::Kind::Error};
            return r;
        }
    if (minus && r.quantity > 0) {
        r.negative = true;
        r.refusal = refusal(u"商品数量不能小于零！"_s);
    }
    return r;
}

std::optional<PosRefusal> StepPosQuantity(Db& db, qint64 lineId, int delta, const QString& warehouse) {
    PosLine l = requireLine(db, lineId);
    if (l.serial())
        return refusal(delta > 0 ? u"一个串号只对应一个商品，不能增加销售数量"_s
                                 : u"一个串号只对应一个商品，不能减少销售数量"_s,
                       SaveRefused::Kind::Warning);
    if (delta > 0 && HoldingQuantity(db, l.spbh, l.ghs, warehouse.trimmed()) < l.sl + delta)
        return refusal(u"该商品的数量要超过库存了！不能增加"_s);
    // A line typed down to 0 is not stepped below it either.
    if (delta < 0 && l.sl + delta < 1)
        return refusal(u"再减就要到 0 了！不能减少了"_s);
    l.sl += delta;
    writeAmounts(db, l, u"数量"_s);
    return std::nullopt;
}

void DeletePosLine(Db& db, qint64 lineId) {
    const PosLine l = requireLine(db, lineId);
    Transaction tx(db);
    db.nameSave(u"删除 POS 销售中的商品"_s);
    db.write(u"delete from gdinfo where xsid=? and "_s + Own, {l.xsid, l.computer});
    db.write(u"delete from temp_xsinfo where id=?"_s, {lineId});
    tx.commit();
}

void ClearPos(Db& db, const QString& computer) {
    // Only rows this till wrote or took over: a row kept from before tills
    // kept their own may be on another till's screen right now.
    Transaction tx(db);
    db.nameSave(u"删除 POS 销售表格内的商品"_s);
    db.write(u"delete from temp_xsinfo where computer=?"_s, {computer});
    db.write(u"delete from gdinfo where computer=?"_s, {computer});
    tx.commit();
}

void TakeOverPosSale(Db& db, const QString& saleNo, const QString& computer) {
    // Read first: the screen shows a number far more often than such rows
    // exist, and a read waits on no other computer's save.
    const QString legacy = u"select count(*) from %1 where xsid=? and computer is null"_s;
    if (db.count(legacy.arg(u"temp_xsinfo"_s), {saleNo}) == 0 && db.count(legacy.arg(u"gdinfo"_s), {saleNo}) == 0)
        return;
    Transaction tx(db);
    db.nameSave(u"接手 POS 销售单的商品"_s);
    db.write(u"update temp_xsinfo set computer=? where xsid=? and computer is null"_s, {computer, saleNo});
    db.write(u"update gdinfo set computer=? where xsid=? and computer is null"_s, {computer, saleNo});
    tx.commit();
}

qint64 HeldOrderCount(Db& db, const QString& computer) {
    return db.count(u"select count(*) as sum_gd from gdinfo where "_s + Own, {computer});
}

bool IsHeld(Db& db, const QString& saleNo, const QString& computer) {
    return db.count(u"select count(*) as sum_gd from gdinfo where xsid=? and "_s + Own, {saleNo, computer}) > 0;
}

bool CanHoldSale(Db& db, const QString& saleNo, const QString& computer) {
    return !IsHeld(db, saleNo, computer) &&
           db.count(u"select count(*) from temp_xsinfo where xsid=? and "_s + Own, {saleNo, computer}) > 0;
}

QString HeldSummary(Db& db, const QString& saleNo, const QString& computer) {
    QString summary;
    for (const PosLine& l : PosLines(db, saleNo, computer))
        summary += u"品名："_s + l.spmc + u"  串号："_s + l.chId + u"，"_s;
    return summary;
}

std::optional<QString> HoldSale(Db& db, const PosHold& hold) {
    Transaction tx(db);
    db.nameSave(u"挂单"_s);
    if (!CanHoldSale(db, hold.saleNo, hold.computer))
        return std::nullopt;
    db.write(u"insert into gdinfo (xsid, xsrq, khmc, spmcinfo, ck, jsr, czy, bz, computer) "
             u"values (?,?,?,?,?,?,?,?,?)"_s,
             {hold.saleNo, hold.clock, hold.customer.trimmed(), HeldSummary(db, hold.saleNo, hold.computer),
              hold.warehouse.trimmed(), hold.handler.trimmed(), hold.cashier, hold.remark.trimmed(),
              hold.computer});
    const QString next = OpenPosSale(db, hold.date, hold.computer);
    tx.commit();
    return next;
}

std::optional<HeldOrder> ReadHeldOrder(Db& db, qint64 id) {
    const auto r = db.first(u"select * from gdinfo where id=?"_s, {id});
    if (!r)
        return std::nullopt;
    return HeldOrder{r->integer(u"id"), r->text(u"xsid"),     r->text(u"xsrq"),
                     r->text(u"khmc"),  r->text(u"spmcinfo"), r->text(u"ck"),
                     r->text(u"jsr"),   r->text(u"czy"),      r->text(u"bz"),
                     r->text(u"computer")};
}

bool DeleteHeldOrder(Db& db, qint64 id, const QString& computer) {
    // Judged under the write lock: a till that took the order back a moment
    // ago owns its row and its lines now, whatever this till's list shows.
    Transaction tx(db, Transaction::Lock::Immediate);
    db.nameSave(u"删除挂单"_s);
    const auto held = ReadHeldOrder(db, id);
    if (!held || (!held->computer.isEmpty() && held->computer != computer))
        return false;
    db.write(u"delete from temp_xsinfo where xsid=? and "_s + Own, {held->xsid, computer});
    db.write(u"delete from gdinfo where id=?"_s, {id});
    tx.commit();
    return true;
}

Currency CheckTendered(const QString& text, Currency due) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw SaveRefused(u"请输入实收金额！"_s, Remind);
    const auto tendered = Currency::parse(t);
    if (!tendered)
        throw SaveRefused(u"输入的数据不合法！请检查。"_s, Hint, SaveRefused::Kind::Error);
    if (*tendered < due)
        throw SaveRefused(u"实收金额不能少于应收款！"_s, u"请检查"_s, SaveRefused::Kind::Error);
    return *tendered;
}

PosSaved savePosSale(Db& db, const PosSale& sale, const std::function<void(const PosSaved&)>& beforeCommit) {
    // With a ticket, the file is taken whole before anything is written: a
    // ticket is printed only for a sale whose commit cannot fail busy.
    Transaction tx(db, beforeCommit ? Transaction::Lock::Exclusive : Transaction::Lock::Immediate);
    db.nameSave(u"POS 销售结账"_s);

    const QString& pc = sale.computerName;
    SalesHeader header;
    header.customer = sale.customer;
    header.warehouse = sale.warehouse;
    // The till's customer and warehouse, read with its lines: another
    // computer may have removed or renamed them since the screen checked them.
    const QList<ListedName> names = SalesOutNames(header);
    const QList<Result> read =
        db.queryAll({ListedNamesSelect(names), {PosLinesSql, QVariantList{sale.saleNo, pc}}});
    RefuseNamesNotListed(names, read.front().rows.front());
    QList<PosLine> lines;
    for (const Row& r : read.back().rows)
        lines << lineFrom(r);
    if (lines.isEmpty())
        throw SaveRefused(u"表格里还没有要销售的商品！"_s);
    QList<DraftLine> sold;
    qint64 quantity = 0;
    for (const PosLine& l : lines) {
        // The screen lets a quantity be typed down to 0; such a line would
        // write a bill line that sells nothing.
        if (l.sl <= 0)
            throw SaveRefused(u"商品“%1”的销售数量为 0，请修改数量或删除该商品后再结账！"_s.arg(l.spmc));
        if (l.serial() && l.sl != 1)
            throw SaveRefused(u"一个串号只对应一个商品，串号“%1”的销售数量只能是 1！"_s.arg(l.chId));
        sold << DraftLine{l.id, l.spbh, l.spmc, l.peijian, l.ys,  l.dw,
                          l.cd, l.chId, l.ghs,  l.dj,      l.zje, l.sl};
        quantity += l.sl;
    }

    header.billNo = sale.saleNo;
    header.collectionNo = sale.collectionNo.trimmed().isEmpty()
                              ? NextMoneyRecordNo(db, CustomerCollectionNo, sale.date)
                              : sale.collectionNo;
    header.date = sale.date;
    header.handler = sale.handler;
    header.paymentMode = PayCash.toString();
    header.saleType = SaleRetail;
    header.remark = sale.remark;
    header.computerName = sale.computerName;
    header.operatorName = sale.operatorName;
    // Each checkout is told apart from every other, also from a later one
    // that takes the same number after this one was never committed.
    header.checkout = sale.checkout.isEmpty() ? NewCheckoutId() : sale.checkout;

    const QString date = sale.date.toString(u"yyyy-MM-dd"_s);
    const QString customer = sale.customer.trimmed();
    const QString warehouse = sale.warehouse.trimmed();
    const QString handler = sale.handler.trimmed();
    const SalesSaved written =
        WriteSalesOut(db, header, sold, [&](const DraftLine& l, const QString& billNo) {
            db.write(u"insert into xsinfo (xsid, xsid_bak, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, "
                     u"dw, cd, "
                     u"dj, sl, zje, ch_id, ghs, czy) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                     {billNo, DraftKey(billNo, sale.computerName), date, handler, customer, warehouse, l.spbh,
                      l.spmc, l.peijian, l.ys, l.dw, l.cd, bindable(l.price), l.sl, bindable(l.zje),
                      l.serial() ? QVariant(l.chId) : QVariant(), l.ghs, sale.cashier});
        });

    // The sale is gone from the screen and from the held orders: a held
    // order retrieved and sold can't be retrieved and sold again.
    db.write(u"delete from temp_xsinfo where xsid=? and "_s + Own, {sale.saleNo, pc});
    db.write(u"delete from gdinfo where xsid=? and "_s + Own, {sale.saleNo, pc});
    // Another computer took the number meanwhile and the sale went to the
    // next one: what this till keeps under that number (a sale entered and
    // not held, or held) moves on, or it would sit under a saved bill, out
    // of every list, its serials refused as entered already.
    MovePosRowsOffSavedNumber(db, written.billNo, pc);

    PosSaved saved;
    saved.billNo = written.billNo;
    saved.collectionNo = written.collectionNo;
    saved.total = written.total;
    saved.quantity = quantity;
    saved.lines = lines;
    saved.nextSaleNo = OpenPosSale(db, sale.date, pc);
    saved.checkout = header.checkout;
    if (beforeCommit) {
        // The ticket goes out only once every write has been taken.
        db.awaitWrites();
        beforeCommit(saved);
    }
    tx.commit();
    return saved;
}
