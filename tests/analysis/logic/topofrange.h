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

// A whole number of ten-thousandths in [low, high).
inline Currency MoneyBetween(std::mt19937_64& rng, double low, double high) {
    const auto lo = static_cast<qint64>(low * Currency::Scale), hi = static_cast<qint64>(high * Currency::Scale);
    return Currency::fromRaw(lo + static_cast<qint64>(rng() % static_cast<quint64>(hi - lo)));
}

inline void BuildTopOfRangeShop(Db& db, int customers) {
    using namespace Qt::StringLiterals;
    // Every save joins one transaction: one commit for the whole shop.
    Transaction t(db);
    shop::ShopDriver d(db);
    d.seedShop();
    std::mt19937_64 rng(76);
    const auto between = [&](double low, double high) { return MoneyBetween(rng, low, high); };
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

// A shop whose sums pass the top of the range the file keeps exactly, in
// both signs, while every figure stored and every party's account stays
// within it. Each goods item 升g (g from 1) is supplied by 源g甲 and 源g乙,
// two receipts of 80 each at about 3.3e9, and sold one unit a day from
// 2024-01-01 to 越g1, 越g2 and 越g3, 40 each at about 1.17e10 (the first two
// from 源g甲's holding, the third from 源g乙's), the sales of the item adding up
// to about 1.4e12 and ending in half a cent; each customer returns its last
// 16 sales from 2024-02-10 on, and each supplier takes back 90 units on
// 2024-03-01. Each goods item 降g is bought from 落g甲 and 落g乙, one receipt
// of 80 each at about 6.6e9, and sold at a loss: ten units one by one to
// each of 跌g1 and 跌g2 at about 1000, then 60 and 70 units at 1 on one bill
// to 跌g丙, whose profit (about -8.6e11) passes the range too. The goods of
// an odd g are in 总仓, of an even g in 分店.
inline void BuildPastTheRangeShop(Db& db, int upGoods, int downGoods) {
    using namespace Qt::StringLiterals;
    Transaction t(db);
    shop::ShopDriver d(db);
    d.seedShop();
    std::mt19937_64 rng(83);
    const auto between = [&](double low, double high) { return MoneyBetween(rng, low, high); };
    const auto party = [&](const char16_t* table, const char16_t* column, const QString& name) {
        db.exec(u"insert into %1 (%2, pyjm) values (?, 'P')"_s.arg(QString::fromUtf16(table), QString::fromUtf16(column)),
                {name});
        return name;
    };
    const auto goodsItem = [&](const QString& code) {
        db.exec(u"insert into kcxx (spbh, spmc, dw, kcsl, sj, gdtc, sjtc, lrtc) values (?, ?, '台', 0, 0, 5, 1, 10)"_s,
                {code, u"手机"_s + code});
        return code;
    };
    for (int g = 1; g <= upGoods; ++g) {
        const QString goods = goodsItem(u"升%1"_s.arg(g));
        const QString warehouse = g % 2 ? shop::Store : shop::Branch;
        const QString suppliers[] = {party(u"ghsxx", u"ghsmc", u"源%1甲"_s.arg(g)),
                                     party(u"ghsxx", u"ghsmc", u"源%1乙"_s.arg(g))};
        Currency cost[2];
        for (int s = 0; s < 2; ++s) {
            cost[s] = between(3.2e9, 3.4e9);
            for (int r = 0; r < 2; ++r)
                d.receive(suppliers[s], {{goods, cost[s], 80, {}, suppliers[s]}}, {}, QDate(2023, 12, 28 + 2 * s + r),
                          warehouse);
        }
        QList<Currency> prices;
        Currency total;
        for (int i = 0; i < 120; ++i) {
            prices << between(1.15e10, 1.2e10);
            total += prices.last();
        }
        // The item's sales end in half a cent.
        prices.last() += Currency::fromRaw(50 - ((total.raw() % 100) + 100) % 100);
        for (int c = 0; c < 3; ++c) {
            const QString customer = party(u"khxx", u"khmc", u"越%1%2"_s.arg(g).arg(c + 1));
            const QString& supplier = suppliers[c < 2 ? 0 : 1];
            for (int i = 0; i < 40; ++i) {
                const Currency price = prices[c * 40 + i];
                const QString sale =
                    d.sell({{goods, price, 1, {}, supplier}}, {}, TopShopFirstSale.addDays(i), customer, warehouse);
                if (i >= 24)
                    d.takeBack(sale, {{goods, price, 1, {}, supplier}}, {}, QDate(2024, 2, 10 + i - 24), customer,
                               warehouse);
            }
        }
        for (int s = 0; s < 2; ++s)
            d.returnToSupplier(suppliers[s], {{goods, cost[s], 90, {}, suppliers[s]}}, {}, QDate(2024, 3, 1),
                               warehouse);
    }
    for (int g = 1; g <= downGoods; ++g) {
        const QString goods = goodsItem(u"降%1"_s.arg(g));
        const QString warehouse = g % 2 ? shop::Store : shop::Branch;
        const QString suppliers[] = {party(u"ghsxx", u"ghsmc", u"落%1甲"_s.arg(g)),
                                     party(u"ghsxx", u"ghsmc", u"落%1乙"_s.arg(g))};
        for (int s = 0; s < 2; ++s)
            d.receive(suppliers[s], {{goods, between(6.5e9, 6.8e9), 80, {}, suppliers[s]}}, {},
                      QDate(2023, 12, 30 + s), warehouse);
        for (int c = 0; c < 2; ++c) {
            const QString customer = party(u"khxx", u"khmc", u"跌%1%2"_s.arg(g).arg(c + 1));
            for (int i = 0; i < 10; ++i)
                d.sell({{goods, between(900, 1100), 1, {}, suppliers[0]}}, {}, TopShopFirstSale.addDays(i), customer,
                       warehouse);
        }
        d.sell({{goods, "1", 60, {}, suppliers[0]}, {goods, "1", 70, {}, suppliers[1]}}, {}, QDate(2024, 1, 20),
               party(u"khxx", u"khmc", u"跌%1丙"_s.arg(g)), warehouse);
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
