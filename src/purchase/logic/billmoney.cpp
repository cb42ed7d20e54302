/*
 * Works out how much of a bill is settled now and how much stays open, then carries those amounts
 * into the party's running totals and, for money due, into a money record and a book row. The
 * totals are read into memory, summed there and written back as finished figures, so nothing else
 * may change the rows between the read and the write. Each change of the totals passes the same
 * range check first. No transaction is opened here.
 */
#include "purchase/logic/billmoney.h"

#include "kit/db/moneysum.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/paymode.h"

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

Currency CheckPartPaid(const QString& text, Currency total, const QString& aboveTotal) {
    const QString t = text.trimmed();
    const auto part = t.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(t);
    // The empty optional is tested first, so the comparison never dereferences it. Unreadable text
    // and an amount such as -5 end in the same refusal.
    if (!part || *part < Currency())
        throw SaveRefused(u"输入的不是货币型数据！请检查。"_s, u"提示"_s, SaveRefused::Kind::Error);
    // A part equal to the total passes. A total below zero refuses even a blank part, since 0 is
    // above it.
    if (*part > total)
        throw SaveRefused(aboveTotal, u"错误"_s, SaveRefused::Kind::Warning);
    return *part;
}

BillMoney SplitBillMoney(const QString& mode, const QString& partText, Currency total,
                         const QString& aboveTotal) {
    if (mode != PayCash && mode != PayOnAccount)
        throw std::invalid_argument("unknown payment mode: " + mode.toStdString());
    // The part is checked in cash mode too, although cash settles the whole total whatever the
    // text says: a part above the total refuses a cash save as well.
    const Currency part = CheckPartPaid(partText, total, aboveTotal);
    BillMoney m;
    m.due = total;
    m.settled = mode == PayCash ? total : part;
    m.open = total - m.settled;
    // On account with a total of 100, a part of 30 leaves 70 open and keeps the mode, while a part
    // of 100 leaves 0 open and turns the mode into cash.
    m.mode = m.open.isZero() ? PayCash.toString() : mode;
    // Tests the mode just derived, not the one passed in, so a total of 0 on account counts as
    // cash and gets a record. A blank part on a total of 100 gets none.
    m.record = m.mode == PayCash || part > Currency();
    return m;
}

namespace {

// What the account is called to the operator.
QString accountName(const RunningAccount& a) {
    // Both tables have a due column named yfje, so the column alone cannot tell supplier from
    // customer. The %1 stays in the returned text for the caller to fill with the party.
    const bool supplier = a.table == SupplierPayables.table;
    const QString party = supplier ? u"供货商"_s : u"客户"_s;
    if (a.dueColumn == SupplierRefunds.dueColumn && supplier)
        return party + u"“%1”的应退款"_s;
    if (a.dueColumn == CustomerReceivables.dueColumn && !supplier)
        return party + u"“%1”的应收款"_s;
    return party + u"“%1”的应付款"_s;
}

// The party's rows of running totals, each with its rowid.
QList<Row> accountRows(Db& db, const RunningAccount& a, const QString& party) {
    // The aliases give every account the same column names, so the code below reads them all
    // alike. The rowid lets each row be written back by itself, even if a party has several.
    return db
        .query(u"select rowid as r, %3 as due, %4 as done, %5 as open from %1 where %2=?"_s.arg(
                   a.table, a.partyColumn, a.dueColumn, a.doneColumn, a.openColumn),
               {party})
        .rows;
}

// Each row of the party's running totals moved by the signed amounts stays
// within what the file keeps exactly; a party without a row gets the
// amounts themselves.
void refuseMovedPastRange(const QList<Row>& rows, const RunningAccount& a, const QString& party, Currency due,
                          Currency done, Currency open) {
    // Both values go into one arg call, which fills the markers in a single pass, so a party name
    // that contains %2 is left as it is.
    const auto refuse = [&] {
        throw SaveRefused(
            (accountName(a) + u"累计金额将超出本软件能准确记录的范围（最大为 %2），不能保存！"_s)
                .arg(party, Currency::maxStoredText()),
            u"错误"_s, SaveRefused::Kind::Error);
    };
    try {
        if (rows.isEmpty() && !(due.storable() && done.storable() && open.storable()))
            refuse();
        for (const Row& r : rows)
            if (!((r.money(u"due") + due).storable() && (r.money(u"done") + done).storable() &&
                  (r.money(u"open") + open).storable()))
                refuse();
    } catch (const MoneyOverflow&) {
        // A sum that overflows outright leaves no figure to test, so it ends in the same refusal
        // as one that is merely out of range.
        refuse();
    }
}

void refuseMovedPastRange(Db& db, const RunningAccount& a, const QString& party, Currency due, Currency done,
                          Currency open) {
    refuseMovedPastRange(accountRows(db, a, party), a, party, due, done, open);
}

// Moves the rows read (accountRows) by the signed amounts, each new figure
// worked out whole; a null figure stays null. Refused first as above.
void moveAccount(Db& db, const QList<Row>& rows, const RunningAccount& a, const QString& party, Currency due,
                 Currency done, Currency open) {
    // All rows are checked before the first update, so a refusal here leaves none of them moved.
    // With no rows, only the amounts are checked and nothing is written.
    refuseMovedPastRange(rows, a, party, due, done, open);
    const auto moved = [](const Row& r, QStringView column, Currency by) {
        return r.isNull(column) ? QVariant() : bindable((r.money(column) + by).stored());
    };
    const QString update = u"update %1 set %2=?, %3=?, %4=? where rowid=?"_s.arg(a.table, a.dueColumn,
                                                                                 a.doneColumn, a.openColumn);
    for (const Row& r : rows)
        db.write(update,
                 {moved(r, u"due", due), moved(r, u"done", done), moved(r, u"open", open), r.value(u"r")});
}

void insertAccount(Db& db, const RunningAccount& a, const QString& party, Currency due, Currency done,
                   Currency open) {
    // The party column is marker %2 but stands last in the list, matching the order of the bound
    // values.
    db.write(u"insert into %1 (%3, %4, %5, %2) values (?,?,?,?)"_s.arg(a.table, a.partyColumn, a.dueColumn,
                                                                       a.doneColumn, a.openColumn),
             {bindable(due), bindable(done), bindable(open), party});
}

} // namespace

void RefuseRunningAccountPastRange(Db& db, const RunningAccount& a, const QString& party,
                                   const BillMoney& money) {
    refuseMovedPastRange(db, a, party, money.due, money.settled, money.open);
}

void AddToRunningAccount(Db& db, const RunningAccount& a, const QString& party, const BillMoney& money) {
    const QList<Row> rows = accountRows(db, a, party);
    if (rows.isEmpty()) {
        refuseMovedPastRange(rows, a, party, money.due, money.settled, money.open);
        insertAccount(db, a, party, money.due, money.settled, money.open);
        return;
    }
    moveAccount(db, rows, a, party, money.due, money.settled, money.open);
}

void RefuseSettlementPastRange(Db& db, const RunningAccount& a, const QString& party, Currency amount,
                               const BillMoney& bill) {
    const QList<Row> rows = accountRows(db, a, party);
    // Has to branch and compute as SettleRunningAccount does, or it would check other figures than
    // those written later.
    if (!rows.isEmpty())
        refuseMovedPastRange(rows, a, party, Currency(), amount, -amount);
    else
        refuseMovedPastRange(rows, a, party, bill.due, bill.settled + amount, bill.open - amount);
}

void SettleRunningAccount(Db& db, const RunningAccount& a, const QString& party, Currency amount,
                          const BillMoney& bill) {
    const QList<Row> rows = accountRows(db, a, party);
    if (!rows.isEmpty()) {
        moveAccount(db, rows, a, party, Currency(), amount, -amount);
        return;
    }
    // Without a row the whole bill is entered as it stands after the settlement: due 100, settled
    // 30 and open 70 with an amount of 20 give 100, 50 and 50. An existing row would only move by
    // 0, +20 and -20.
    refuseMovedPastRange(rows, a, party, bill.due, bill.settled + amount, bill.open - amount);
    insertAccount(db, a, party, bill.due, bill.settled + amount, bill.open - amount);
}

void TakeFromRunningAccount(Db& db, const RunningAccount& a, const QString& party, const BillMoney& money) {
    moveAccount(db, accountRows(db, a, party), a, party, -money.due, -money.settled, -money.open);
    // A party left without a bill of either account has no running totals,
    // as if it never had one; the bills are the headers and book rows that
    // feed them.
    const bool supplier = a.table == SupplierPayables.table;
    // The two accounts of one side share a row, so it goes only when all six figures are zero and
    // neither bill table names the party.
    db.write(supplier ? u"delete from ghsyfyt where ghs=? and yfje=0 and yf=0 and wfje=0 and ytje=0 and yt=0 "
                        u"and wtje=0 and not exists (select 1 from rkd where ghs=?) "
                        u"and not exists (select 1 from ghsytk where ghs=?)"_s
                      : u"delete from khysyf where khmc=? and ysje=0 and ys=0 and wsje=0 and yfje=0 and yf=0 "
                        u"and wfje=0 and not exists (select 1 from xsd where khmc=?) "
                        u"and not exists (select 1 from khyfk where khmc=?)"_s,
             {party, party, party});
}

void WriteMoneyDue(Db& db, const DueBooks& k, const MoneyDue& b, const BillMoney& money) {
    if (money.record)
        db.write(u"insert into %1 (%2, %3, %4, %5, jsr, czy, bz, djid) values (?,?,?,?,?,?,?,?)"_s.arg(
                     k.recordTable, k.recordNumber, k.recordDate, k.recordParty, k.recordAmount),
                 {b.recordNo, b.date, b.party, bindable(money.settled), b.handler, b.operatorName, b.remark,
                  b.billNo});
    db.write(u"insert into %1 (djlx, djid, kdrq, %2, %3, %4, %5, %6, jsr, czy, bz) "
             u"values (?,?,?,?,?,?,?,?,?,?,?)"_s.arg(k.book, k.bookParty, k.bookMode, k.bookDue, k.bookDone,
                                                     k.bookOpen),
             {b.bookType, b.billNo, b.date, b.party, b.mode, bindable(money.due), bindable(money.settled),
              bindable(money.open), b.handler, b.operatorName, b.remark});
    // This step can still refuse after the rows above are written, which is why
    // RefuseMoneyDuePastRange has to run before the first write.
    AddToRunningAccount(db, *k.account, b.party, money);
}
