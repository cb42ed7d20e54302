/*
 * Runs a bill's lines from the picker's staging table to the saved bill and its holdings, building
 * each statement from the column names in a DraftTable so that the same code serves different bill
 * kinds. Staged rows are copied in under a draft key, which the sums, moves and deletions then
 * select by. For a save, lines are read back by id with their names checked, then totals, serials
 * and holdings are tested, and a caller's writes follow. The checks report through exceptions or
 * an optional result and write nothing themselves. Apart from the copy out of staging, no function
 * here opens a transaction.
 */
#include "purchase/logic/drafts.h"

#include "app/logic/savedlines.h"
#include "app/logic/serials.h"
#include "kit/text/serial.h"
#include "kit/db/moneysum.h"

#include <QHash>
#include <QPair>
#include <QSet>

using namespace Qt::StringLiterals;

// The insert and the delete pick rows by the same condition, so what leaves staging is what was
// copied. They belong in one transaction: a copy without its delete would leave the rows to be
// added again by the next call.
int CopyStagedLines(Db& db, const DraftTable& drafts, const QString& billNo, const QString& draftKey,
                    const QString& computer) {
    Transaction tx(db);
    db.nameSave(u"把选好的商品加入单据"_s);
    // Rows are numbered in the order the select yields them: staging order.
    const bool carried = !drafts.carriedColumns.isEmpty();
    // Lines without money (a transfer) have no price or amount column.
    const bool priced = !drafts.priceColumn.isEmpty();
    // For ReceiptDrafts the column list becomes rkid, rkid_bak, spbh to cd, then jhj, zje, sl,
    // ch_id, and the select yields its values in that same order. %4 and %7 must stay empty
    // together, as must %5 and %6, or the two lists differ in length. A priced table needs a
    // column called zje, which is named here directly. The values bind in text order: number, key,
    // computer.
    const int copied = db.exec(u"insert into %1 (%2, %3, spbh, spmc, peijian, ys, dw, cd, %4sl, ch_id%5) "
                               u"select ?, ?, spbh, spmc, peijian, ys, dw, cd, %7sl, coalesce(ch_id, '')%6 "
                               u"from templssp where %8 order by id"_s.arg(
                                   drafts.table, drafts.numberColumn, drafts.keyColumn,
                                   priced ? drafts.priceColumn.toString() + u", zje, "_s : QString(),
                                   carried ? u", "_s + drafts.carriedColumns.toString() : QString(),
                                   carried ? u", "_s + drafts.carriedFrom.toString() : QString(),
                                   priced ? u"jhj, zje, "_s : QString(), StagedOwn),
                               {billNo, draftKey, computer});
    db.exec(u"delete from templssp where "_s + StagedOwn, {computer});
    tx.commit();
    return copied;
}

qint64 HoldingQuantity(Db& db, const QString& code, const QString& supplier, const QString& warehouse) {
    const auto row =
        db.first(u"select rksl from sprkinfo where spbh=? and ghs=? and ck=?"_s, {code, supplier, warehouse});
    // A missing holding and one of zero both give 0; FirstShortHolding is the one that tells them
    // apart.
    return row ? row->integer(u"rksl") : 0;
}

qint64 StagedQuantity(Db& db, const QString& code, const QString& computer) {
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from templssp where spbh=? and "_s +
            StagedOwn,
        {code, computer});
}

qint64 DraftedQuantity(Db& db, const DraftTable& drafts, const QString& code, const QString& draftKey) {
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from %1 where spbh=? and %2=?"_s.arg(
            drafts.table, drafts.keyColumn),
        {code, draftKey});
}

int DeleteDraftLines(Db& db, const DraftTable& drafts, const QString& draftKey) {
    return db.exec(u"delete from %1 where %2=?"_s.arg(drafts.table, drafts.keyColumn), {draftKey});
}

Currency DraftTotal(Db& db, const DraftTable& drafts, const QString& draftKey) {
    return SumMoney(
        db, u"select %3 from %1 where %2=?"_s.arg(drafts.table, drafts.keyColumn, drafts.amountColumn),
        {draftKey});
}

// The key is both set and searched for, so the old one binds last. With equal keys nothing is
// written, the number included.
int MoveDraftLines(Db& db, const DraftTable& drafts, const QString& oldKey, const QString& newBillNo,
                   const QString& newKey) {
    if (oldKey == newKey)
        return 0;
    return db.exec(
        u"update %1 set %2=?, %3=? where %3=?"_s.arg(drafts.table, drafts.numberColumn, drafts.keyColumn),
        {newBillNo, newKey, oldKey});
}

// Two passes: the first counts each normal form, the second walks the forms in line order. For
// forms A, B, B, A the result is A, the first serial that has a repeat, although B's repeat comes
// sooner.
std::optional<QString> FirstDuplicateSerial(const QStringList& serials) {
    // Counted once: a bill of thousands of handsets is checked at every save.
    QStringList forms;
    QHash<QString, int> times;
    for (const QString& s : serials) {
        forms << NormalSerial(s);
        // Blank forms are left out of the count but stay in the list, hence the second emptiness
        // test below.
        if (!forms.back().isEmpty())
            ++times[forms.back()];
    }
    for (const QString& f : forms)
        if (!f.isEmpty() && times.value(f) > 1)
            return f;
    return std::nullopt;
}

std::optional<QString> FirstSerialInStock(Db& db, const QStringList& serials) {
    // The writing in stock is the one a handset's lookup gives first: each
    // serial's writings are looked up with it, all in one go.
    QList<QVariantList> each;
    // Blank serials are not asked about, so the results follow the order of the serials but not
    // their indexes.
    for (const QString& serial : serials)
        if (const QString form = NormalSerial(serial); !form.isEmpty())
            each.append(SerialParams(form));
    const QList<Result> found = db.queryEach(
        u"select ch_id from spch where "_s + SerialIs(u"ch_id") + u" order by id limit 1"_s, each);
    for (const Result& r : found)
        if (!r.empty())
            return r.rows.front().text(u"ch_id");
    return std::nullopt;
}

// The placeholders bind by position: those of `set` first, then the serial if it is written, then
// the id. `values` must therefore hold exactly what `set` asks for, in its order.
void WriteSavedLine(Db& db, QStringView table, QString set, QVariantList values, qint64 id, const QString& held,
                    const QString& stored) {
    // Written whenever the line names a handset: a byte order mark at the
    // start of a text is dropped as it is read, so `held` may not show it.
    if (!held.isEmpty() || !stored.isEmpty()) {
        set += u", ch_id=?"_s;
        values << stored;
    }
    values << id;
    db.write(u"update %1 set %2 where id=?"_s.arg(table, set), values);
}

void ClearStaging(Db& db, const QString& computer) {
    db.exec(u"delete from templssp where "_s + StagedOwn, {computer});
}

namespace {

// Both public readers end here. With `unsavedOnly` a saved row is not found and counts as gone,
// and serials are exchanged for their stored writing; without it rows are taken as they stand.
QList<DraftLine> readLines(Db& db, const DraftTable& drafts, const QList<qint64>& ids,
                           const QString& goneMessage, bool withSupplier, bool unsavedOnly,
                           const QList<ListedName>& names = {}) {
    const bool priced = !drafts.priceColumn.isEmpty();
    // A window may hold an id that meanwhile names a saved line of another
    // bill (a restore brings back rows under ids given out since): a save
    // takes only lines not saved yet, lest it move that bill's line.
    const QString unsaved = unsavedOnly ? u" and "_s + SavedLinesOf(drafts.table).draft() : QString();
    // A table without money yields the constant 0 for price and amount, so the reading loop needs
    // no second form.
    const QString sql =
        u"select spbh, spmc, peijian, ys, dw, cd, ch_id, %2 as price, %4 as zje, sl%3 from %1 where id=?"_s
            .arg(drafts.table, priced ? drafts.priceColumn.toString() : u"0"_s,
                 withSupplier ? u", ghs"_s : QString(), priced ? u"zje"_s : u"0"_s) +
        unsaved;
    // Every line in one go, with the names: on a server one round trip for the bill.
    QList<Select> asked;
    // The names' select goes first and its result is removed again before the loop; only then does
    // found[i] belong to ids[i]. It is left out for an empty list, which would give a select
    // without columns.
    if (!names.isEmpty())
        asked.append(ListedNamesSelect(names));
    for (qint64 id : ids)
        asked.append({sql, {id}});
    QList<Result> found = db.queryAll(asked);
    if (!names.isEmpty()) {
        RefuseNamesNotListed(names, found.front().rows.front());
        found.removeFirst();
    }
    QList<DraftLine> lines;
    lines.reserve(ids.size());
    QSet<qint64> seen;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qint64 id = ids[i];
        // An id held twice: a restore took the first line away and a line
        // added since was given its id again. That line is saved once.
        if (seen.contains(id) || found[i].empty())
            throw DbError(goneMessage.arg(id));
        seen.insert(id);
        const Row& r = found[i].rows.front();
        DraftLine l;
        l.id = id;
        l.spbh = r.text(u"spbh");
        l.spmc = r.text(u"spmc");
        l.peijian = r.text(u"peijian");
        l.ys = r.text(u"ys");
        l.dw = r.text(u"dw");
        l.cd = r.text(u"cd");
        l.chId = r.text(u"ch_id");
        if (withSupplier)
            l.ghs = r.text(u"ghs");
        l.price = r.money(u"price");
        l.zje = r.money(u"zje");
        l.sl = r.integer(u"sl");
        // Kept before the exchange below, so that WriteSavedLine can compare what the row held
        // with what is to be stored.
        l.draftChId = l.chId;
        lines.append(l);
    }
    if (unsavedOnly) {
        QStringList typed;
        // Blank serials are passed along too, because the answers are matched to the lines by
        // index.
        for (const DraftLine& l : lines)
            typed << l.chId;
        const QStringList stored = StoredSerials(db, typed);
        for (qsizetype i = 0; i < lines.size(); ++i)
            lines[i].chId = stored[i];
    }
    return lines;
}

} // namespace

Select ListedNamesSelect(const QList<ListedName>& names) {
    QStringList counts;
    QVariantList values;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The first arg call fills %1 and %2, the second fills the remaining %3 with the index,
        // giving columns n0, n1 and so on. RefuseNamesNotListed looks them up by these names, so
        // both need the same list in the same order.
        counts << u"(select count(*) from %1 where %2=?) as n%3"_s.arg(names[i].list, names[i].column).arg(i);
        values << names[i].name;
    }
    return {u"select "_s + counts.join(u", "_s), values};
}

void RefuseNamesNotListed(const QList<ListedName>& names, const Row& counts) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        const ListedName& n = names[i];
        // Emptiness is tested before the count, so an unnamed entry gets its own words even if the
        // list has an entry with a blank name.
        if (n.name.isEmpty())
            throw SaveRefused(n.unnamed);
        if (counts.integer(u"n%1"_s.arg(i)) == 0)
            throw SaveRefused(n.gone, n.goneCaption, n.goneKind);
    }
}

QList<DraftLine> ReadDraftLines(Db& db, const DraftTable& drafts, const QList<qint64>& ids,
                                const QString& goneMessage, bool withSupplier,
                                const QList<ListedName>& names) {
    return readLines(db, drafts, ids, goneMessage, withSupplier, true, names);
}

QList<DraftLine> ReadBillLines(Db& db, const DraftTable& drafts, const QList<qint64>& ids,
                               const QString& goneMessage, bool withSupplier) {
    return readLines(db, drafts, ids, goneMessage, withSupplier, false);
}

void RefuseLinePastRange(int row, const QString& name, const QString& code, Currency price, Currency amount) {
    const QString line = GoodsNamed(name, code, row);
    KeptFigure(line + u"的单价"_s, price, ChangeBox(u"该行的单价"_s));
    KeptFigure(line + u"的金额"_s, amount, ChangeBox(u"该行的单价或数量"_s));
}

void RefuseLineBelowZero(int row, const QString& name, const QString& code, const QString& priceWord,
                         Currency price, Currency amount) {
    const QString line = GoodsNamed(name, code, row);
    RefuseBelowZero(line + u'的' + priceWord, u"单价"_s, price, u"该行的"_s + priceWord);
    RefuseBelowZero(line + u"的金额"_s, u"金额"_s, amount, u"该行的单价或数量"_s);
}

// The lambda leaves the call of value() to KeptFigure, so a total that cannot be formed is met
// there, with this figure's name and advice at hand.
Currency BillTotal(const MoneyTotal& total) {
    // Past what Currency holds the total has no amount to name.
    return KeptFigure(
        u"本单的合计金额"_s, [&] { return total.value(); },
        u"没有保存，请减少本单各行的单价或数量，或把商品分开在几张单据里保存。"_s);
}

Currency LinesTotal(const QList<DraftLine>& lines, const QString& priceWord) {
    MoneyTotal total;
    int row = 0;
    for (const DraftLine& l : lines) {
        // The row number is raised here and reused by the next check, so the order of these two
        // calls matters. Both run before the amount joins the total.
        RefuseLineBelowZero(++row, l.spmc, l.spbh, priceWord, l.price, l.zje);
        RefuseLinePastRange(row, l.spmc, l.spbh, l.price, l.zje);
        total += l.zje;
    }
    return BillTotal(total);
}

// Quantities are summed per goods code and supplier before anything is compared. Lines of 3 and 4
// from a holding of 5 each fit alone, but together want 7, and the result carries held 5 and
// wanted 7.
std::optional<ShortHolding> FirstShortHolding(Db& db, const QList<DraftLine>& lines,
                                              const QString& warehouse) {
    QHash<QPair<QString, QString>, qint64> wanted;
    QList<const DraftLine*> firstOfHolding;
    for (const DraftLine& l : lines) {
        const QPair<QString, QString> key{l.spbh, l.ghs};
        // This test must precede the sum, which creates the key. The pointers refer into `lines`,
        // which stays unchanged throughout.
        if (!wanted.contains(key))
            firstOfHolding << &l;
        wanted[key] += l.sl;
    }
    QList<QVariantList> each;
    for (const DraftLine* l : firstOfHolding)
        each.append(QVariantList{l->spbh, warehouse, l->ghs});
    // An aggregate without grouping returns one row even when nothing matches, so front() below
    // has a row to read; n then tells a missing holding from an empty one.
    const QList<Result> held = db.queryEach(u"select count(*) as n, coalesce(sum(rksl),0) as s from sprkinfo "
                                            u"where spbh=? and ck=? and ghs=?"_s,
                                            each);
    for (qsizetype i = 0; i < firstOfHolding.size(); ++i) {
        const DraftLine* l = firstOfHolding[i];
        const qint64 qty = wanted[{l->spbh, l->ghs}];
        const Row& r = held[i].rows.front();
        const qint64 have = r.integer(u"n") ? r.integer(u"s") : 0;
        // A missing holding is reported even when the lines want 0 of it.
        if (r.integer(u"n") == 0 || have < qty)
            return ShortHolding{l->spbh, l->spmc, l->ghs, have, qty};
    }
    return std::nullopt;
}

// The update must come first. A holding of 5 given 3 becomes 8 and the insert finds it present;
// with no holding the update touches nothing and the insert makes one of 3. The other way round, a
// new holding would receive the quantity twice.
void AddToHolding(Db& db, const QString& spbh, const QString& spmc, const QString& peijian, const QString& ys,
                  const QString& cd, const QString& dw, qint64 qty, const QString& warehouse,
                  const QString& supplier) {
    db.write(u"update sprkinfo set rksl=rksl+? where spbh=? and ck=? and ghs=?"_s,
             {qty, spbh, warehouse, supplier});
    db.write(
        u"insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) select ?,?,?,?,?,?,?,?,? "
        u"where not exists (select 1 from sprkinfo where spbh=? and ck=? and ghs=?)"_s,
        {spbh, spmc, peijian, ys, cd, dw, qty, warehouse, supplier, spbh, warehouse, supplier});
}
