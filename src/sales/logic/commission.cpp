#include "sales/logic/commission.h"

using namespace Qt::StringLiterals;

namespace {

// n / d to the nearest whole number, an exact half to the even one.
std::int64_t divRoundHalfEven(__int128 n, __int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) {
        q -= 1;
        r += d;
    }
    // Now n = q * d + r with 0 <= r < d.
    if (2 * r > d || (2 * r == d && (q & 1) != 0))
        q += 1;
    return static_cast<std::int64_t>(q);
}

// A percentage of an amount, both in ten-thousandths: amount * rate / 100
// has the scale Currency::Scale * Currency::Scale * 100 before it is rounded.
constexpr __int128 PercentScale = __int128{Currency::Scale} * 100;

} // namespace

CommissionAmounts ComputeCommission(const CommissionRates& rates, qint64 quantity, Currency amount) {
    CommissionAmounts c;
    c.profit = amount - rates.costPrice * quantity;
    c.fixed = rates.fixed;
    const __int128 onSales = __int128{amount.raw()} * rates.onSales.raw();
    const __int128 onProfit = __int128{c.profit.raw()} * rates.onProfit.raw();
    c.onSales = Currency::fromRaw(divRoundHalfEven(onSales, PercentScale));
    c.onProfit = Currency::fromRaw(divRoundHalfEven(onProfit, PercentScale));
    // The total from the unrounded parts, so it may differ from their rounded sum.
    c.total = Currency::fromRaw(
        divRoundHalfEven(__int128{rates.fixed.raw()} * PercentScale + onSales + onProfit, PercentScale));
    return c;
}

CommissionAmounts AppendCommissionRow(Db& db, const CommissionLine& line, CommissionSign sign) {
    CommissionRates rates;
    // A goods item gone from the catalogue earns nothing and costs nothing.
    if (const auto r = db.first(u"select gdtc, sjtc, lrtc, cbj from kcxx where spbh=?"_s, {line.code}))
        rates = {r->money(u"gdtc"), r->money(u"sjtc"), r->money(u"lrtc"), r->money(u"cbj")};
    const CommissionAmounts c = ComputeCommission(rates, line.quantity, line.amount);
    const int s = sign == CommissionSign::Sale ? 1 : -1;
    db.exec(u"insert into ygz_tc_info (yf, rq, chck, jsr, khmc, spbh, spmc, peijian, ys, sl, dj, zje, lr, "
            u"gdtcje, sjtcje, lrtcje, ztcje, dh, gdtc, sjtc, lrtc) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {line.date.toString(u"yyyy-MM"_s), line.date.toString(u"yyyy-MM-dd"_s), line.warehouse,
             line.employee, line.customer, line.code, line.name, line.accessories, line.colour,
             s * line.quantity, bindable(line.price), bindable(line.amount * s), bindable(c.profit * s),
             bindable(c.fixed * s), bindable(c.onSales * s), bindable(c.onProfit * s), bindable(c.total * s),
             line.billNo, bindable(rates.fixed), bindable(rates.onSales), bindable(rates.onProfit)});
    return c;
}
