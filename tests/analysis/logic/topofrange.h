#pragma once
// A shop whose figures lie near the top of the range the file keeps exactly
// (549755813887.9999), saved through the logic saves the windows call. Each
// customer 界c buys 40 units of its own goods item Kcc (supplied by 供cc,
// in 总仓 for an odd c, 分店 for an even one), one a day from 2024-01-01 at
// prices of about 1.2e10 to four places, cash: the sales of one customer
// add up to between 4.6e11 and 4.8e11 and end in half a cent. The supplier
// delivered 80 units at about 5.9e9 on 2023-12-30, takes one back on
// 2024-02-11, and the customer returns the last sale on 2024-02-10. A sum of
// REALs drifts from such figures by a ten-thousandth and more.
#include "kit/db/db.h"
#include "support/logic/shopdriver.h"

#include <random>

inline const QDate TopShopFirstSale(2024, 1, 1);

inline void BuildTopOfRangeShop(Db& db, int customers) {
    using namespace Qt::StringLiterals;
    // Every save joins one transaction: one commit for the whole shop.
    Transaction t(db);
    shop::ShopDriver d(db);
    d.seedShop();
    std::mt19937_64 rng(76);
    // A whole number of ten-thousandths in [low, high).
    const auto between = [&](double low, double high) {
        const auto lo = static_cast<qint64>(low * Currency::Scale), hi = static_cast<qint64>(high * Currency::Scale);
        return Currency::fromRaw(lo + static_cast<qint64>(rng() % static_cast<quint64>(hi - lo)));
    };
    for (int c = 1; c <= customers; ++c) {
        const QString customer = u"界%1"_s.arg(c);
        const QString goods = u"K%1"_s.arg(c, 2, 10, QChar(u'0'));
        const QString supplier = u"供%1"_s.arg(c, 2, 10, QChar(u'0'));
        const QString warehouse = c % 2 ? shop::Store : shop::Branch;
        db.exec(u"insert into khxx (khmc, pyjm) values (?, 'J')"_s, {customer});
        db.exec(u"insert into ghsxx (ghsmc, pyjm) values (?, 'G')"_s, {supplier});
        db.exec(u"insert into kcxx (spbh, spmc, dw, kcsl, sj, gdtc, sjtc, lrtc) values (?, ?, '台', 0, 0, 5, 1, 10)"_s,
                {goods, u"手机%1"_s.arg(c)});
        const Currency cost = between(5.75e9, 6.0e9);
        d.receive(supplier, {{goods, cost, 80, {}, supplier}}, {}, QDate(2023, 12, 30), warehouse);
        QList<Currency> prices;
        Currency total;
        for (int i = 0; i < 40; ++i) {
            prices << between(1.15e10, 1.2e10);
            total += prices.last();
        }
        // The total ends in half a cent.
        const qint64 off = ((total.raw() % 100) + 100) % 100;
        prices.last() += Currency::fromRaw(50 - off);
        QString last;
        for (int i = 0; i < 40; ++i)
            last = d.sell({{goods, prices[i], 1, {}, supplier}}, {}, TopShopFirstSale.addDays(i), customer,
                          warehouse);
        d.takeBack(last, {{goods, prices.last(), 1, {}, supplier}}, {}, QDate(2024, 2, 10), customer, warehouse);
        d.returnToSupplier(supplier, {{goods, cost, 1, {}, supplier}}, {}, QDate(2024, 2, 11), warehouse);
    }
    t.commit();
}

// The exact sum of the rows of the select, each read as money and added in
// Currency; a second column multiplies the first (a quantity).
inline Currency ExactSumOfRows(Db& db, const QString& rows, const QVariantList& params) {
    Currency sum;
    for (const Row& r : db.query(rows, params).rows) {
        const QStringList names = r.columns().names();
        sum += r.money(names.at(0)) * (names.size() > 1 ? r.integer(names.at(1)) : 1);
    }
    return sum;
}

// The customer account's figures, in its grid's order: the column and the
// select of the rows it sums, the customer bound.
inline const QList<std::pair<QString, QString>>& CustomerAccountRows() {
    using namespace Qt::StringLiterals;
    static const QList<std::pair<QString, QString>> rows{
        {u"xszje"_s, u"select zje from spzhd where bj='xs' and kh=?"_s},
        {u"tszje"_s, u"select zje from spzhd where bj='ts' and kh=?"_s},
        {u"xs_ts_zje"_s, u"select zje from spzhd where bj in ('xs','ts') and kh=?"_s},
        {u"yszje"_s, u"select ysje from khysyf where khmc=?"_s},
        {u"ys"_s, u"select ys from khysyf where khmc=?"_s},
        {u"wszje"_s, u"select wsje from khysyf where khmc=?"_s},
        {u"yfzje"_s, u"select yfje from khysyf where khmc=?"_s},
        {u"yf"_s, u"select yf from khysyf where khmc=?"_s},
        {u"wfzje"_s, u"select wfje from khysyf where khmc=?"_s}};
    return rows;
}
