/*
 * Books one payment, refund or collection against the open amount of a bill. The four kinds share
 * one course and differ by the data in their SettleBook, which bookOf picks. SettleBill reads the
 * bill through it, makes its checks, then writes the money record, the party's running account,
 * the bill's row and, for the two refund-side kinds, the twin row. The figures read at the start
 * serve both the checks and the running account. settleRow can still refuse after the record has
 * been inserted, so the whole course has to stay inside one transaction.
 */
#include "purchase/logic/settle.h"

#include "app/logic/dm.h"
#include "kit/db/moneysum.h"
#include "kit/db/saverefused.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/paymode.h"

#include <QHash>
#include <QStringView>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The money columns of a row that carries a bill's amounts: the bill or book
// row itself, or its twin. Names are joined into the statements, so they come
// from the constants below only.
struct MoneyRow {
    QStringView table;
    QStringView numberColumn;
    // SettleBill accepts only a row whose mode is PayOnAccount; settleRow turns it to PayCash when
    // nothing is left open.
    QStringView modeColumn;
    QStringView dueColumn;
    QStringView doneColumn;
    QStringView openColumn;
};

// Where one kind of settlement reads and writes.
struct SettleBook {
    MoneyRow row;
    QStringView partyColumn;
    // Supplies the record's number and also the table and number column it is inserted into.
    BillSeries records;
    QStringView recordDate, recordParty, recordAmount, recordBill;
    RunningAccount account;
    // Refund side only: the twin by the book row's type.
    std::optional<MoneyRow> returnTwin, comboTwin;
    const char16_t* notOpen;
    const char16_t* aboveOpen;
    const char16_t* gone; // the bill was removed meanwhile
};

// Filled by position: table, number, mode, due, done, open. All six have the same type, so a
// swapped pair compiles and moves money in the wrong column.
constexpr MoneyRow SupplierReturnTwin{u"thd", u"thid", u"tkfs", u"ytje", u"yt", u"wtje"};
constexpr MoneyRow SupplierComboTwin{u"ghsjbfldtemp", u"djid", u"tkfs", u"ytje", u"yt", u"wtje"};
constexpr MoneyRow CustomerReturnTwin{u"xsthd", u"tsid", u"fkfs", u"yfje", u"yf", u"wfje"};
constexpr MoneyRow CustomerComboTwin{u"khjbfldtemp", u"djid", u"fkfs", u"yfje", u"yf", u"wfje"};

constexpr QStringView BookTypeColumn = u"djlx";
constexpr QStringView ReturnBill = u"退货单";
constexpr QStringView PriceProtectionBill = u"价保单";
constexpr QStringView RebateBill = u"返利单";

const SettleBook& bookOf(SettleKind kind) {
    // The books are function statics, built once, so the references and twin pointers taken from
    // them stay valid for the whole settlement.
    static const SettleBook supplierPayment{{u"rkd", u"rkid", u"fkfs", u"yfje", u"yf", u"wfje"},
                                            u"ghs",
                                            SupplierPaymentNo,
                                            u"fkrq",
                                            u"ghs",
                                            u"fkje",
                                            u"rkid",
                                            SupplierPayables,
                                            std::nullopt,
                                            std::nullopt,
                                            u"该笔入库单已经付过款了！",
                                            u"本次付款金额不能超过未付金额！",
                                            u"该笔入库单已经不存在了，请刷新列表！"};
    static const SettleBook supplierRefund{{u"ghsytk", u"djid", u"tkfs", u"ytje", u"yt", u"wtje"},
                                           u"ghs",
                                           SupplierRefundNo,
                                           u"tkrq",
                                           u"ghs",
                                           u"tkje",
                                           u"djid",
                                           SupplierRefunds,
                                           SupplierReturnTwin,
                                           SupplierComboTwin,
                                           u"该笔单据已经退过款了！",
                                           u"本次退款金额不能超过未退金额！",
                                           u"该笔单据已经不存在了，请刷新列表！"};
    static const SettleBook customerCollection{{u"xsd", u"xsid", u"fkfs", u"ysje", u"ys", u"wsje"},
                                               u"khmc",
                                               CustomerCollectionNo,
                                               u"skrq",
                                               u"khmc",
                                               u"skje",
                                               u"xsid",
                                               CustomerReceivables,
                                               std::nullopt,
                                               std::nullopt,
                                               u"该笔销售单已经收过款了！",
                                               u"本次收款金额不能超过未收金额！",
                                               u"该笔销售单已经不存在了，请刷新列表！"};
    static const SettleBook customerPayment{{u"khyfk", u"djid", u"fkfs", u"yfje", u"yf", u"wfje"},
                                            u"khmc",
                                            CustomerPaymentNo,
                                            u"fkrq",
                                            u"khmc",
                                            u"fkje",
                                            u"djid",
                                            CustomerPayables,
                                            CustomerReturnTwin,
                                            CustomerComboTwin,
                                            u"该笔单据已经付过款了！",
                                            u"本次付款金额不能超过未付金额！",
                                            u"该笔单据已经不存在了，请刷新列表！"};
    switch (kind) {
    case SettleKind::SupplierPayment:
        return supplierPayment;
    case SettleKind::SupplierRefund:
        return supplierRefund;
    case SettleKind::CustomerCollection:
        return customerCollection;
    case SettleKind::CustomerPayment:
        break;
    }
    return customerPayment;
}

// The twin that moves with a refund-side book row, by the row's bill type.
const MoneyRow& twinOf(const SettleBook& book, const QString& billNo, const QString& type) {
    // Both twins must be set in the book: SettleBill calls this only when returnTwin is, and the
    // two refund-side books set both.
    if (type == ReturnBill)
        return *book.returnTwin;
    if (type == PriceProtectionBill || type == RebateBill)
        return *book.comboTwin;
    // SettleBill gets here before its first write, so an unknown bill type stops the settlement
    // with nothing changed.
    throw SaveRefused(u"单据“%1”的类型“%2”无法结算！"_s.arg(billNo, type), u"错误"_s,
                      SaveRefused::Kind::Warning);
}

// What the operator calls the rows of a table a settlement writes.
QString rowsName(QStringView table) {
    static const QHash<QString, QString> names{
        {u"rkd"_s, u"入库单"_s},       {u"ghsytk"_s, u"供货商应退款"_s},
        {u"thd"_s, u"采购退货单"_s},   {u"ghsjbfldtemp"_s, u"供货商价保返利单"_s},
        {u"xsd"_s, u"销售出库单"_s},   {u"khyfk"_s, u"客户应付款"_s},
        {u"xsthd"_s, u"销售退货单"_s}, {u"khjbfldtemp"_s, u"客户价保返利单"_s}};
    return names.value(table.toString(), table.toString());
}

// Moves the amount from open to done on the bill's one row; a bill settled
// in full turns to cash.
void settleRow(Db& db, const MoneyRow& r, const QString& billNo, Currency amount, bool inFull) {
    // Due is left alone, and done plus open keeps its sum: 30 done and 70 open become 80 and 20
    // for an amount of 50.
    const int changed =
        AddToMoney(db, r.table, r.numberColumn, billNo, {{r.doneColumn, amount}, {r.openColumn, -amount}});
    // No row means the number is missing from the table, several that it is not unique there;
    // either way the books would drift apart. The throw skips the commit in SettleBill, so the
    // record and account entries already written do not stay.
    if (changed != 1)
        throw SaveRefused(u"单据“%1”在%2中有%3条记录，应为一条，本次结算没有保存！请核对该单据。"_s
                              .arg(billNo, rowsName(r.table))
                              .arg(changed),
                          u"错误"_s, SaveRefused::Kind::Warning);
    // A part settlement keeps the mode, so the rest can be settled later.
    if (inFull)
        db.write(u"update %1 set %2=? where %3=?"_s.arg(r.table, r.modeColumn, r.numberColumn),
                 {PayCash.toString(), billNo});
}

// The amount to write. The dialog shows the open amount with two decimals
// while the row keeps four: that two-decimal figure settles the exact open
// amount (either may be the larger); any other amount is written as entered
// and may not exceed what is open.
Currency amountToSettle(const SettleBook& book, Currency entered, Currency open) {
    if (entered < Currency())
        throw SaveRefused(u"输入的不是货币型数据！请检查。"_s, u"提示"_s, SaveRefused::Kind::Error);
    // Must come before the upper limit: with 99.9960 open the dialog shows 100.00, which is above
    // the open amount yet settles it. With 12.3440 open, 12.34 settles all of it and leaves no
    // 0.0040 behind.
    if (entered == open.rounded(2))
        return open;
    if (entered > open)
        throw SaveRefused(QString::fromUtf16(book.aboveOpen));
    return entered;
}

} // namespace

SettleTexts SettleTextsOf(SettleKind kind) {
    const SettleBook& b = bookOf(kind);
    return {QString::fromUtf16(b.notOpen), QString::fromUtf16(b.aboveOpen), QString::fromUtf16(b.gone)};
}

Settled SettleBill(Db& db, const Settlement& s, const QDate& today) {
    const SettleBook& book = bookOf(s.kind);
    const MoneyRow& r = book.row;
    const bool refundSide = book.returnTwin.has_value();

    // Opened before the read, so that the checks and the writes belong to one transaction.
    Transaction tx(db);
    db.nameSave(u"结算单据“%1”"_s.arg(s.billNo));

    // The aliases let the code below read the four books alike. The bill type is asked for only on
    // the refund side, where twinOf needs it. Names come from the book; the bill number is bound.
    const auto row = db.first(
        u"select %2 as party, %3 as mode, %4 as due, %5 as done, %6 as open%7 from %1 "
        u"where %8=?"_s.arg(r.table, book.partyColumn, r.modeColumn, r.dueColumn, r.doneColumn, r.openColumn,
                            refundSide ? u", "_s + BookTypeColumn.toString() : QString(), r.numberColumn),
        {s.billNo});
    if (!row)
        throw SaveRefused(QString::fromUtf16(book.gone));
    // Also stops a second settlement of a bill that another one has just closed, since settleRow
    // then set the mode to PayCash.
    if (row->text(u"mode") != PayOnAccount)
        throw SaveRefused(QString::fromUtf16(book.notOpen));
    const BillMoney before{row->money(u"due"), row->money(u"done"), row->money(u"open")};
    const QString party = row->text(u"party");
    const MoneyRow* twin = refundSide ? &twinOf(book, s.billNo, row->text(BookTypeColumn)) : nullptr;

    Settled done;
    done.amount = amountToSettle(book, s.amount, before.open);
    done.open = before.open - done.amount;
    // When the two-decimal figure was entered, done.amount is the exact open amount, so this is
    // exactly zero; subtracting s.amount instead could leave a fraction open.
    done.inFull = done.open.isZero();
    RefuseSettlementPastRange(db, book.account, party, done.amount, before);
    done.recordNo = BumpBillNoIfTaken(db, book.records, s.recordNo);

    db.write(u"insert into %1 (%2, %3, %4, %5, jsr, czy, bz, %6) values (?,?,?,?,?,?,?,?)"_s.arg(
                 book.records.table, book.records.column, book.recordDate, book.recordParty,
                 book.recordAmount, book.recordBill),
             {done.recordNo, today.toString(u"yyyy-MM-dd"_s), party, bindable(done.amount), s.handler,
              CurrentOperator, s.remark.trimmed(), s.billNo});
    // Takes the figures from before this settlement, the same ones the range check above was
    // given.
    SettleRunningAccount(db, book.account, party, done.amount, before);
    settleRow(db, r, s.billNo, done.amount, done.inFull);
    // The twin gets the same amount as the book row so that the two move together; whether it
    // turns to cash is judged by the book row alone.
    if (twin)
        settleRow(db, *twin, s.billNo, done.amount, done.inFull);

    tx.commit();
    return done;
}
