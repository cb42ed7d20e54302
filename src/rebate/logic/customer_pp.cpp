/*
 * Binds the shared price-protection and rebate logic to the customer side. Three constant tables
 * describe the customer's columns and the two bills; the functions add no rules of their own but
 * pass the right table to the shared routines, which save, remove, check and edit. Draft lines are
 * added and edited first and then saved as a bill, while removal works on a saved bill. Two
 * queries on the saved sales lines tell whether and how much a customer bought.
 */
#include "rebate/logic/customer_pp.h"

#include "app/logic/savedlines.h"
#include "rebate/logic/pp_bill.h"

using namespace Qt::StringLiterals;

namespace {

// Must stay above the two bill tables. Objects in one source file are initialized in the order
// they are defined, and both tables take this one as their first value.
const PpPartyTables Customers{u"khmc",
                              u"fkfs",
                              u"khjbfldtemp",
                              u"yfje",
                              u"yf",
                              u"wfje",
                              CustomerPaymentNo,
                              CustomerPaymentBooks,
                              CustomerNegativeTotalOnAccount,
                              CustomerPartAboveTotal,
                              u"khxx",
                              u"请选择客户！",
                              u"所填写的客户不存在！"};

// Neither bill checks the stock: a customer may be protected on more than
// the shop holds now.
const PpBillTables PriceProtection{Customers,
                                   CustomerPriceProtectionDrafts,
                                   CustomerPriceProtectionNo,
                                   u"khjbd",
                                   u"jbid",
                                   u"jbrq",
                                   PriceProtectionKind,
                                   PriceProtectionBookKind,
                                   u"ysj",
                                   u"xsj",
                                   false,
                                   false,
                                   u"价保手机数量不能为0！",
                                   u"还没有选择要价保的明细商品！",
                                   u"商品编号：%1，名称：%2 \r\r已经选中了，请直接修改其价保信息！",
                                   u"请选择支付方式！",
                                   u"现售价",
                                   u"售价差"};
// A rebate has no old and new price, so both price columns are empty and the two price headings
// that end the table above are left out. The values are positional: dropping the empty pairs would
// shift the flags and texts into the wrong members.
const PpBillTables Rebate{Customers,
                          CustomerRebateDrafts,
                          CustomerRebateNo,
                          u"khfld",
                          u"flid",
                          u"flrq",
                          RebateKind,
                          RebateBookKind,
                          {},
                          {},
                          false,
                          false,
                          u"返利手机数量不能为0！",
                          u"还没有选择要返利的明细商品！",
                          u"商品编号：%1，名称：%2 \r\r已经选中了，请直接修改其返利信息！",
                          u"请选择付款方式！"};

} // namespace

CustomerPpSaved saveCustomerPriceProtection(Db& db, const CustomerPpHeader& header) {
    return SavePpBill(db, PriceProtection, header);
}

CustomerPpSaved saveCustomerRebate(Db& db, const CustomerPpHeader& header) {
    return SavePpBill(db, Rebate, header);
}

// A bill number alone does not say which kind of bill it belongs to, so both tables are passed on.
// A new kind of customer bill would have to be added here and in the check below.
void removeCustomerPpBill(Db& db, const QString& billNo) {
    RemovePpBill(db, Customers, {&PriceProtection, &Rebate}, billNo);
}

// The caller names the draft table, which may belong to either bill, so both descriptions are
// offered for the match.
void RefuseCustomerPpLinesBelowZero(Db& db, const DraftTable& drafts, const QString& draftKey) {
    RefusePpLinesBelowZero(db, {&PriceProtection, &Rebate}, drafts, draftKey);
}

// Stops at the first matching line, since only existence matters. The table name is put into the
// text because SQL cannot bind identifiers; the customer's name is bound as a parameter, so quotes
// in it do no harm.
bool CustomerHasSales(Db& db, const QString& customer) {
    return db.first(u"select 1 from %1 where khmc=? limit 1"_s.arg(SavedSalesLines.name), {customer}).has_value();
}

// sum() over no rows gives NULL, so the case turns that into 0. Lines of 3 and 2 units give 5; a
// customer who never bought the goods code gives 0. The total covers all dates, not the range
// chosen in the picker.
qint64 SoldQuantity(Db& db, const QString& customer, const QString& spbh) {
    return db.count(
        u"select (case when count(*)>0 then sum(sl) else 0 end) from %1 where khmc=? and spbh=?"_s.arg(
            SavedSalesLines.name),
        {customer, spbh});
}

// The result is optional, so check it before using the id. The shared routine takes the goods code
// before the customer, the reverse of SoldQuantity.
std::optional<qint64> CustomerDraftLineOf(Db& db, const DraftTable& drafts, const QString& draftKey,
                                          const QString& spbh, const QString& customer) {
    return PpDraftLineOf(db, Customers, drafts, draftKey, spbh, customer);
}

// Prices come before the quantity here, whereas the rebate functions take the quantity first.
qint64 AddCustomerPriceProtectionLine(Db& db, const QString& billNo, const QString& draftKey,
                                      const QString& customer, const PpGoods& goods, Currency oldPrice,
                                      Currency newPrice, qint64 quantity) {
    return AddPpPriceLine(db, PriceProtection, billNo, draftKey, customer, goods, oldPrice, newPrice,
                          quantity);
}

// The line id alone selects the draft line. No old price is passed, so a caller can change only
// the new price and the quantity through this function.
void EditCustomerPriceProtectionLine(Db& db, qint64 lineId, Currency newPrice, qint64 quantity) {
    EditPpPriceLine(db, PriceProtection, lineId, newPrice, quantity);
}

// Takes one amount per unit instead of an old and a new price, which is why the rebate table can
// leave its price columns empty.
qint64 AddCustomerRebateLine(Db& db, const QString& billNo, const QString& draftKey, const QString& customer,
                             const PpGoods& goods, qint64 quantity, Currency perUnit) {
    return AddPpRebateLine(db, Rebate, billNo, draftKey, customer, goods, quantity, perUnit);
}

// Goes with lines made by AddCustomerRebateLine. Ids belong to one draft table, so an id from the
// price-protection drafts must not be passed here.
void EditCustomerRebateLine(Db& db, qint64 lineId, qint64 quantity, Currency perUnit) {
    EditPpRebateLine(db, Rebate, lineId, quantity, perUnit);
}
