/*
 * Works out, writes and takes back commission with exact integer arithmetic on raw Currency
 * values. For a sale, ReadCommissionRates feeds ComputeCommission, whose figures
 * WriteCommissionRow stores; AppendCommissionRow chains these steps. For a return,
 * ReadCommissionHistories fetches what the sale earned and what earlier returns took, and
 * CommissionTakenBack replays those returns in order to find the share now due. Amounts are passed
 * around as the sale earned them, and only WriteCommissionRow applies the sign of a return.
 */
#include "sales/logic/commission.h"

#include "purchase/logic/drafts.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A percentage of an amount, both in ten-thousandths: amount * rate / 100
// has the scale Currency::Scale * Currency::Scale * 100 before it is rounded.
constexpr __int128 PercentScale = __int128{Currency::Scale} * 100;

// An exact percentage rounded once, to 0.0001.
Currency rounded(__int128 x) {
    // An amount of 200 at 1.5 percent is 2000000 * 15000 = 30000000000. Divided by PercentScale,
    // 1000000, it gives 30000, which is 3.0000.
    return Currency::fromQuotient(x, PercentScale);
}

// A line's profit (MoneyOverflow when it leaves the range).
Currency profitOf(const CommissionRates& rates, qint64 quantity, Currency amount) {
    // Two pieces sold for 200 in all at a cost of 60 each leave 80. The result is negative when
    // the goods sell below cost, and the commission on profit is then negative too.
    return amount - rates.costPrice * quantity;
}

// The percentages of a line before they are rounded; the total from the
// unrounded parts, so it may differ from their rounded sum.
struct Unrounded {
    __int128 onSales, onProfit, total;
};
// The products are widened to 128 bits before multiplying, since two 64-bit raw values can exceed
// 64 bits.
Unrounded unrounded(const CommissionRates& rates, Currency amount, Currency profit) {
    const __int128 onSales = __int128{amount.raw()} * rates.onSales.raw();
    const __int128 onProfit = __int128{profit.raw()} * rates.onProfit.raw();
    // The fixed amount is raised to the scale of the percentages before adding. If the two
    // percentages come to 0.00004 each, both round to 0.0000, but the total of 0.00008 rounds to
    // 0.0001.
    return {onSales, onProfit, __int128{rates.fixed.raw()} * PercentScale + onSales + onProfit};
}

} // namespace

// The profit comes first, since the percentage on profit is worked from it.
CommissionAmounts ComputeCommission(const CommissionRates& rates, qint64 quantity, Currency amount) {
    CommissionAmounts c;
    c.profit = profitOf(rates, quantity, amount);
    c.fixed = rates.fixed;
    const Unrounded u = unrounded(rates, amount, c.profit);
    c.onSales = rounded(u.onSales);
    c.onProfit = rounded(u.onProfit);
    c.total = rounded(u.total);
    return c;
}

CommissionRates ReadCommissionRates(Db& db, const QString& code) {
    CommissionRates rates;
    if (const auto r = db.first(u"select gdtc, sjtc, lrtc, cbj from kcxx where spbh=?"_s, {code}))
        rates = {r->money(u"gdtc"), r->money(u"sjtc"), r->money(u"lrtc"), r->money(u"cbj")};
    return rates;
}

// Reads each code once, however often it is listed. The distinct codes and their parameter sets
// grow side by side, so the result at position i belongs to the code at position i.
QHash<QString, CommissionRates> ReadCommissionRates(Db& db, const QStringList& codes) {
    QStringList distinct;
    QList<QVariantList> each;
    for (const QString& code : codes)
        if (!distinct.contains(code)) {
            distinct << code;
            each.append(QVariantList{code});
        }
    const QList<Result> read = db.queryEach(u"select gdtc, sjtc, lrtc, cbj from kcxx where spbh=?"_s, each);
    QHash<QString, CommissionRates> out;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        CommissionRates rates;
        if (!read[i].empty()) {
            const Row& r = read[i].rows.front();
            rates = {r.money(u"gdtc"), r.money(u"sjtc"), r.money(u"lrtc"), r.money(u"cbj")};
        }
        // Inserted even when the goods item was not found, so every code asked for has an entry,
        // with zero rates if need be.
        out.insert(distinct[i], rates);
    }
    return out;
}

void WriteCommissionRow(Db& db, const CommissionLine& line, const CommissionRates& rates,
                        const CommissionAmounts& c, CommissionSign sign) {
    // A return of 2 pieces at 50 is stored as quantity -2, price 50 and amount -100. Summing the
    // rows of a sale and its return thus nets them out.
    const int s = sign == CommissionSign::Sale ? 1 : -1;
    // The values are bound by position, so a column added to the list needs its value at the same
    // place below.
    db.write(
        u"insert into ygz_tc_info (yf, rq, chck, jsr, khmc, spbh, spmc, peijian, ys, sl, dj, zje, lr, "
        u"gdtcje, sjtcje, lrtcje, ztcje, dh, gdtc, sjtc, lrtc) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
        {line.date.toString(u"yyyy-MM"_s),
         line.date.toString(u"yyyy-MM-dd"_s),
         line.warehouse,
         line.employee,
         line.customer,
         line.code,
         line.name,
         line.accessories,
         line.colour,
         s * line.quantity,
         bindable(line.price),
         bindable(line.amount * s),
         bindable(c.profit * s),
         bindable(c.fixed * s),
         bindable(c.onSales * s),
         bindable(c.onProfit * s),
         bindable(c.total * s),
         line.billNo,
         bindable(rates.fixed),
         bindable(rates.onSales),
         bindable(rates.onProfit)});
}

// Runs the same helpers as ComputeCommission, so it refuses just the figures that the later save
// could not hold. The fixed amount is copied without arithmetic and is not tested alone; it enters
// through the total.
void RefuseCommissionPastRange(const CommissionRates& r, const QString& code, const QString& name,
                               qint64 quantity, Currency amount) {
    const QString goods = GoodsNamed(name, code) + u"的"_s;
    // What to mend, and where.
    const auto check = [](const QString& what) { return u"没有保存，请检查该商品的"_s + what + u"。"_s; };
    // Worked first because the percentages below depend on it. An overflow here is blamed on the
    // cost price, not on a rate.
    const Currency profit = KeptFigure(
        goods + u"销售利润"_s, [&] { return profitOf(r, quantity, amount); },
        check(u"成本价（%1），可在“商品库存统计”中修改"_s.arg(r.costPrice.toString())));
    const Unrounded u = unrounded(r, amount, profit);
    const QString rates = u"，可在商品资料中修改"_s;
    KeptFigure(
        goods + u"售价提成"_s, [&] { return rounded(u.onSales); },
        check(u"售价提成率（%1%）"_s.arg(r.onSales.toString()) + rates));
    KeptFigure(
        goods + u"利润提成"_s, [&] { return rounded(u.onProfit); },
        check(u"利润提成率（%1%）"_s.arg(r.onProfit.toString()) + rates));
    KeptFigure(
        goods + u"总提成"_s, [&] { return rounded(u.total); },
        check(u"固定提成金额（%1）、售价提成率（%2%）和利润提成率（%3%）"_s.arg(
                  r.fixed.toString(), r.onSales.toString(), r.onProfit.toString()) +
              rates));
}

// Returns the amounts before the sign, so a return gets the same figures back as a sale would.
CommissionAmounts AppendCommissionRow(Db& db, const CommissionLine& line, const CommissionRates& rates,
                                      CommissionSign sign) {
    const CommissionAmounts c = ComputeCommission(rates, line.quantity, line.amount);
    WriteCommissionRow(db, line, rates, c, sign);
    return c;
}

CommissionAmounts AppendCommissionRow(Db& db, const CommissionLine& line, CommissionSign sign) {
    return AppendCommissionRow(db, line, ReadCommissionRates(db, line.code), sign);
}

namespace {

// Between 0 and `limit` on the side of what was earned (`earned`); 0 when
// `limit` lies on the other side, or nothing was earned.
Currency towards(Currency x, Currency limit, Currency earned) {
    // With 1.00 earned and 1.20 already taken, the limit is -0.20; it is raised to 0, so nothing
    // is given back to the salesman.
    if (earned > Currency())
        return std::clamp(x, Currency(), std::max(limit, Currency()));
    // The mirror case, for a sale whose commission was negative: with -2 earned and nothing taken,
    // a share of -1 lies between -2 and 0 and stands.
    if (earned < Currency())
        return std::clamp(x, std::min(limit, Currency()), Currency());
    return Currency();
}

// What a return takes back once `back` of the `sold` pieces of a line that
// earned `earned` are back, its earlier returns having taken `took`.
CommissionAmounts shareTakenBack(const CommissionAmounts& earned, qint64 sold, qint64 back,
                                 const CommissionAmounts& took) {
    // The last piece takes the exact remainder instead of a rounded share. This also covers a
    // count above the quantity sold.
    const bool all = back >= sold;
    const auto part = [&](Currency e, Currency t) {
        // The share is cumulative, so rounding errors do not add up. With 1.0000 earned on 3
        // pieces, one piece back gives 0.3333, two give 0.6667 and so take 0.3334 more, and the
        // third takes the last 0.3333.
        const Currency soFar = all ? e : Currency::fromQuotient(__int128{e.raw()} * back, sold);
        return towards(soFar - t, e - t, e);
    };
    // The profit is left at zero here; CommissionTakenBack fills it in.
    CommissionAmounts c;
    c.fixed = part(earned.fixed, took.fixed);
    c.onSales = part(earned.onSales, took.onSales);
    c.onProfit = part(earned.onProfit, took.onProfit);
    // Until the last piece the total follows the parts, earlier and new, so a row's total agrees
    // with what its parts took. At the end it switches to the sale's own total, which absorbs any
    // rounding difference.
    const Currency soFar =
        all ? earned.total : took.fixed + c.fixed + took.onSales + c.onSales + took.onProfit + c.onProfit;
    c.total = towards(soFar - took.total, earned.total - took.total, earned.total);
    return c;
}

} // namespace

// Batches the reads into two sets of queries. The first has one entry per portion, the second only
// entries for portions without serials, so the two result lists can differ in length.
QList<CommissionHistory> ReadCommissionHistories(Db& db, const QList<ReturnedPortion>& portions) {
    QList<QVariantList> earnedOf, returnedOf;
    for (const ReturnedPortion& p : portions) {
        earnedOf.append(QVariantList{p.saleNo, p.code, p.soldQuantity, p.salesman, bindable(p.paid)});
        if (!p.serial)
            returnedOf.append(QVariantList{p.soldRow});
    }
    // Amounts move in steps of 0.0001, so a tolerance of half a step matches 100.0000 but not
    // 100.0001. If several rows match, the one with the lowest id is used.
    const QList<Result> earned =
        db.queryEach(u"select gdtcje, sjtcje, lrtcje, ztcje, gdtc, sjtc, lrtc from ygz_tc_info "
                     u"where dh=? and +spbh=? and +sl=? and +jsr=? and abs(zje-?)<0.00005 "
                     u"order by id limit 1"_s,
                     earnedOf);
    const QList<Result> returned =
        db.queryEach(u"select j.sl, j.gdtcje, j.sjtcje, j.lrtcje, j.ztcje "
                     u"from xsthjl j join xsthinfo t on t.id=j.thmxid "
                     u"where j.xsjlid=? and trim(coalesce(t.ch_id,''))='' order by j.id"_s,
                     returnedOf);
    QList<CommissionHistory> out;
    // Counts separately from i because serial portions have no entry in the second list. For
    // plain, serial, plain, the plain ones use results 0 and 1.
    qsizetype nextReturned = 0;
    for (qsizetype i = 0; i < portions.size(); ++i) {
        CommissionHistory h;
        if (!earned[i].empty()) {
            const Row& e = earned[i].rows.front();
            h.earned = {{}, e.money(u"gdtcje"), e.money(u"sjtcje"), e.money(u"lrtcje"), e.money(u"ztcje")};
            // The rates are taken only when all three are present; a partly filled row counts as
            // having kept none.
            if (!e.isNull(u"gdtc") && !e.isNull(u"sjtc") && !e.isNull(u"lrtc"))
                h.earnedRates = CommissionRates{e.money(u"gdtc"), e.money(u"sjtc"), e.money(u"lrtc"), {}};
        }
        if (!portions[i].serial)
            for (const Row& r : returned[nextReturned++].rows) {
                // Keeps its quantity even when its amounts are missing, because the replay needs
                // the number of pieces already back.
                CommissionHistory::Part part{r.integer(u"sl"), std::nullopt};
                if (!r.isNull(u"gdtcje") && !r.isNull(u"sjtcje") && !r.isNull(u"lrtcje") &&
                    !r.isNull(u"ztcje"))
                    part.kept = CommissionAmounts{
                        {}, r.money(u"gdtcje"), r.money(u"sjtcje"), r.money(u"lrtcje"), r.money(u"ztcje")};
                h.returned.append(part);
            }
        out.append(h);
    }
    return out;
}

CommissionBack CommissionTakenBack(Db& db, const CommissionRates& now, const ReturnedPortion& p) {
    return CommissionTakenBack(now, p, ReadCommissionHistories(db, {p}).front());
}

CommissionBack CommissionTakenBack(const CommissionRates& now, const ReturnedPortion& p,
                                   const CommissionHistory& h) {
    // What the sale earned on the line, as its commission row has it.
    CommissionBack back{ComputeCommission(now, p.soldQuantity, p.paid), now};
    // The row's figures replace those computed from the current rates. If the row kept amounts but
    // no rates, the amounts are still used, with the current rates beside them.
    if (h.earned) {
        back.amounts = *h.earned;
        if (h.earnedRates) {
            back.rates = *h.earnedRates;
            // The sale's row holds no cost price, so without this line the cost would stay zero.
            back.rates.costPrice = now.costPrice;
        }
    }
    const CommissionAmounts earned = back.amounts;

    // What the line's earlier returns took, in the order they were saved. A
    // part saved before parts kept what they took is taken to have followed
    // the rule.
    CommissionAmounts took;
    // Stays 0 for a serial portion, as does took, so such a portion is worked without earlier
    // returns.
    qint64 backBefore = 0;
    if (!p.serial)
        for (const CommissionHistory::Part& r : h.returned) {
            // Added before the share is worked, since shareTakenBack expects the pieces back so
            // far with this part included.
            backBefore += r.quantity;
            const CommissionAmounts part =
                r.kept ? *r.kept : shareTakenBack(earned, p.soldQuantity, backBefore, took);
            // Each part's take enters the next step, so the saved order matters. For parts without
            // kept amounts, a different order could move a rounding unit from one to another.
            took.fixed += part.fixed;
            took.onSales += part.onSales;
            took.onProfit += part.onProfit;
            took.total += part.total;
        }

    // With 3 sold and 1 back earlier, returning 2 makes 3 in all, so this call takes everything
    // that is left.
    back.amounts = shareTakenBack(earned, p.soldQuantity, backBefore + p.quantity, took);
    // The profit follows from the refund, not from a share of what the sale earned, so it is taken
    // from the portion as given.
    back.amounts.profit = p.profit;
    return back;
}
