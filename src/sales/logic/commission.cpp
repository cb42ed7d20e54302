#include "sales/logic/commission.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A percentage of an amount, both in ten-thousandths: amount * rate / 100
// has the scale Currency::Scale * Currency::Scale * 100 before it is rounded.
constexpr __int128 PercentScale = __int128{Currency::Scale} * 100;

// An exact percentage rounded once, to 0.0001.
Currency rounded(__int128 x) {
    return Currency::fromQuotient(x, PercentScale);
}

} // namespace

CommissionAmounts ComputeCommission(const CommissionRates& rates, qint64 quantity, Currency amount) {
    CommissionAmounts c;
    c.profit = amount - rates.costPrice * quantity;
    c.fixed = rates.fixed;
    const __int128 onSales = __int128{amount.raw()} * rates.onSales.raw();
    const __int128 onProfit = __int128{c.profit.raw()} * rates.onProfit.raw();
    c.onSales = rounded(onSales);
    c.onProfit = rounded(onProfit);
    // The total from the unrounded parts, so it may differ from their rounded sum.
    c.total = rounded(__int128{rates.fixed.raw()} * PercentScale + onSales + onProfit);
    return c;
}

CommissionRates ReadCommissionRates(Db& db, const QString& code) {
    CommissionRates rates;
    if (const auto r = db.first(u"select gdtc, sjtc, lrtc, cbj from kcxx where spbh=?"_s, {code}))
        rates = {r->money(u"gdtc"), r->money(u"sjtc"), r->money(u"lrtc"), r->money(u"cbj")};
    return rates;
}

void WriteCommissionRow(Db& db, const CommissionLine& line, const CommissionRates& rates,
                        const CommissionAmounts& c, CommissionSign sign) {
    const int s = sign == CommissionSign::Sale ? 1 : -1;
    db.exec(u"insert into ygz_tc_info (yf, rq, chck, jsr, khmc, spbh, spmc, peijian, ys, sl, dj, zje, lr, "
            u"gdtcje, sjtcje, lrtcje, ztcje, dh, gdtc, sjtc, lrtc) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {line.date.toString(u"yyyy-MM"_s), line.date.toString(u"yyyy-MM-dd"_s), line.warehouse,
             line.employee, line.customer, line.code, line.name, line.accessories, line.colour,
             s * line.quantity, bindable(line.price), bindable(line.amount * s), bindable(c.profit * s),
             bindable(c.fixed * s), bindable(c.onSales * s), bindable(c.onProfit * s), bindable(c.total * s),
             line.billNo, bindable(rates.fixed), bindable(rates.onSales), bindable(rates.onProfit)});
}

CommissionAmounts AppendCommissionRow(Db& db, const CommissionLine& line, CommissionSign sign) {
    const CommissionRates rates = ReadCommissionRates(db, line.code);
    const CommissionAmounts c = ComputeCommission(rates, line.quantity, line.amount);
    WriteCommissionRow(db, line, rates, c, sign);
    return c;
}

namespace {

// Between 0 and what was earned, on the side of what was earned: a sale
// below cost earned a negative profit commission, and its return gives it
// back, never more.
__int128 within(__int128 x, __int128 earned) {
    return earned >= 0 ? std::clamp<__int128>(x, 0, earned) : std::clamp<__int128>(x, earned, 0);
}

// A percentage of all that has come back of a sold line (`x`, exact) that
// would give back some of what its earlier returns took (`before`) stays
// at that: a rate or a cost price lowered since gives the salesman nothing
// back. `side` is that of what the sale earned.
__int128 notBelow(__int128 x, Currency before, __int128 side) {
    const Currency r = rounded(x);
    return (side >= 0 ? r < before : r > before) ? __int128{before.raw()} * PercentScale : x;
}

// What this return takes back of an amount that all of a sold line's
// returns take back `soFar` with this one: less what the earlier ones took
// (`before`), never on the other side of what the sale earned, and never
// bringing them all past it. Without the sale's row the side is that of
// what was taken before.
Currency takenNow(Currency soFar, Currency before, const std::optional<Currency>& earned) {
    const Currency side = earned ? *earned : before != Currency() ? before : soFar;
    if (earned)
        soFar = Currency::fromRaw(std::int64_t(within(soFar.raw(), earned->raw())));
    const Currency part = soFar - before;
    return side >= Currency() ? std::max(part, Currency()) : std::min(part, Currency());
}

} // namespace

CommissionAmounts CommissionTakenBack(Db& db, const CommissionRates& rates, const ReturnedPortion& p) {
    // What earlier returns of the row took back and what came back with them.
    struct {
        qint64 returns = 0;
        Currency amount, profit, fixed, onSales, onProfit, total;
    } before;
    if (!p.serial)
        for (const Row& r : db.query(u"select j.sl, j.zje, j.lr, j.gdtcje, j.sjtcje, j.lrtcje, j.ztcje "
                                     u"from xsthjl j join xsthinfo t on t.id=j.thmxid "
                                     u"where j.xsjlid=? and trim(coalesce(t.ch_id,''))=''"_s,
                                     {p.soldRow})
                                .rows) {
            ++before.returns;
            before.amount += r.money(u"zje");
            // A return saved before returns kept their parts took back the
            // whole fixed commission and the rates of its own amounts.
            const Currency profit =
                r.isNull(u"lr") ? r.money(u"zje") - rates.costPrice * r.integer(u"sl") : r.money(u"lr");
            before.profit += profit;
            const CommissionAmounts own = ComputeCommission(rates, r.integer(u"sl"), r.money(u"zje"));
            const auto kept = [&](const char16_t* column, Currency otherwise) {
                return r.isNull(column) ? otherwise : r.money(column);
            };
            before.fixed += kept(u"gdtcje", rates.fixed);
            before.onSales += kept(u"sjtcje", own.onSales);
            before.onProfit += kept(u"lrtcje", own.onProfit);
            before.total += kept(u"ztcje", own.total);
        }

    // What the sale earned on the line, as its commission row has it, and
    // its percentages unrounded where the row kept its rates.
    const auto earned =
        db.first(u"select gdtcje, sjtcje, lrtcje, ztcje, zje, lr, sjtc, lrtc from ygz_tc_info "
                 u"where dh=? and +spbh=? and +sl=? and +jsr=? and abs(zje-?)<0.00005 order by id limit 1"_s,
                 {p.saleNo, p.code, p.soldQuantity, p.salesman, bindable(p.paid)});
    const auto stored = [&](const char16_t* column) {
        return earned ? std::optional<Currency>(earned->money(column)) : std::nullopt;
    };

    // The exact percentages of all that has come back, the rates now.
    const Currency amount = before.amount + p.amount, profit = before.profit + p.profit;
    __int128 onSales = __int128{amount.raw()} * rates.onSales.raw();
    __int128 onProfit = __int128{profit.raw()} * rates.onProfit.raw();
    Currency fixed = before.returns == 0 ? rates.fixed : before.fixed;
    // Without the sale's row the side is that of what was taken before.
    __int128 salesSide = before.onSales != Currency() ? before.onSales.raw() : onSales;
    __int128 profitSide = before.onProfit != Currency() ? before.onProfit.raw() : onProfit;
    if (earned) {
        const bool exact = !earned->isNull(u"sjtc") && !earned->isNull(u"lrtc");
        salesSide = exact ? __int128{earned->money(u"zje").raw()} * earned->money(u"sjtc").raw()
                          : __int128{earned->money(u"sjtcje").raw()} * PercentScale;
        profitSide = exact ? __int128{earned->money(u"lr").raw()} * earned->money(u"lrtc").raw()
                           : __int128{earned->money(u"lrtcje").raw()} * PercentScale;
        onSales = within(onSales, salesSide);
        onProfit = within(onProfit, profitSide);
        if (before.returns == 0)
            fixed = Currency::fromRaw(std::int64_t(within(fixed.raw(), earned->money(u"gdtcje").raw())));
    }
    onSales = notBelow(onSales, before.onSales, salesSide);
    onProfit = notBelow(onProfit, before.onProfit, profitSide);
    // The total of the parts as they stand, so that once every piece is
    // back it is what the sale earned.
    const Currency total = rounded(__int128{fixed.raw()} * PercentScale + onSales + onProfit);

    CommissionAmounts c;
    c.profit = p.profit;
    c.fixed = takenNow(fixed, before.fixed, stored(u"gdtcje"));
    c.onSales = rounded(onSales) - before.onSales;
    c.onProfit = rounded(onProfit) - before.onProfit;
    c.total = takenNow(total, before.total, stored(u"ztcje"));
    return c;
}
