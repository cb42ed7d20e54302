#pragma once
// The saves a computer makes all day, each of a bill of ten lines where a
// bill has lines, driven through the shop driver on its shop: what the test
// of a save's round trips holds and the server's benchmark times. They run
// in this order, round after round: the sale of handsets sells those the
// receipt before it brought in, the sales return takes back from the sale
// of goods. Needs the shop driver's library.
#include "support/logic/removalkinds.h"
#include "support/logic/shopdriver.h"

#include <functional>
#include <vector>

namespace savekinds {

using namespace Qt::StringLiterals;

class Rounds {
public:
    // Seeds the driver's shop and stocks its goods for `rounds` rounds.
    Rounds(shop::ShopDriver& driver, Db& db, const QDate& day, int rounds = 1)
        : d_(driver), db_(db), day_(day) {
        d_.seedShop();
        const qint64 stock = 60 * rounds;
        d_.receive(removals::Supplier,
                   {{u"G1"_s, "10", stock}, {u"G2"_s, "10", stock}, {u"G3"_s, "10", stock}}, {}, day_);
    }

    struct Kind {
        const char* name;
        // Saves one such bill; the driver's beforeSave marks where the save
        // itself begins, when it does (a till's line is entered whole).
        std::function<void()> run;
    };

    const std::vector<Kind>& kinds() {
        if (kinds_.empty())
            kinds_ = {
                {"receipt of 10 handsets",
                 [this] {
                     handsets_.clear();
                     for (int i = 0; i < 10; ++i)
                         handsets_.append({u"P1"_s, "800", 1, u"SN%1"_s.arg(++serial_, 6, 10, QChar(u'0'))});
                     d_.receive(removals::Supplier, handsets_, {}, day_);
                 }},
                {"receipt of 10 goods lines",
                 [this] { d_.receive(removals::Supplier, goods("10", 2), {}, day_); }},
                {"sale of 10 handsets", [this] { d_.sell(handsets_, {}, day_); }},
                {"sale of 10 goods lines", [this] { sold_ = d_.sell(goods("20", 2), {}, day_); }},
                {"sale of one line",
                 [this] {
                     d_.sell({{u"G1"_s, "20", 1}}, {}, day_);
                 }},
                {"sales return of 10 lines", [this] { d_.takeBack(sold_, goods("20", 1), {}, day_); }},
                {"purchase return of 10 lines",
                 [this] { d_.returnToSupplier(removals::Supplier, goods("10", 1), {}, day_); }},
                {"transfer of 10 lines", [this] { d_.transfer(goods("0", 1), day_); }},
                {"count of a holding",
                 [this] {
                     const qint64 held =
                         db_.scalar(u"select rksl from sprkinfo where spbh='G3' and ck=? and ghs=?"_s,
                                    {shop::Store, removals::Supplier})
                             .toLongLong();
                     d_.stocktake(u"G3"_s, removals::Supplier, held - 1, day_);
                 }},
                {"settlement of a sale on account",
                 [this] {
                     const QString owed = d_.sell({{u"G2"_s, "20", 1}}, shop::OnAccount(), day_);
                     d_.settle(SettleKind::CustomerCollection, owed, Currency(5), day_);
                 }},
                {"supplier price protection",
                 [this] {
                     d_.supplierPp(true, removals::Supplier, removals::Goods, Currency(10), Currency(1), 1,
                                   {}, day_);
                 }},
                {"till line entered", [this] { d_.enter(tillSale(), u"G1"_s); }},
                {"till checkout of 10 lines",
                 [this] {
                     // A till's lines are of ten goods items: G1 entered
                     // above, G2, G3 and seven handsets brought in first.
                     QList<shop::Goods> handsets;
                     for (int i = 0; i < 7; ++i)
                         handsets.append({u"P2"_s, "900", 1, u"TL%1"_s.arg(++serial_, 6, 10, QChar(u'0'))});
                     d_.receive(removals::Supplier, handsets, {}, day_);
                     const QString no = tillSale();
                     d_.enter(no, u"G2"_s);
                     d_.enter(no, u"G3"_s);
                     for (const shop::Goods& g : handsets)
                         d_.enter(no, g.serial);
                     d_.checkout(no, day_);
                     till_.clear();
                 }},
            };
        return kinds_;
    }

private:
    // Ten lines of goods, the three items in turn.
    static QList<shop::Goods> goods(const char* price, qint64 qty) {
        QList<shop::Goods> out;
        for (int i = 0; i < 10; ++i)
            out.append({u"G%1"_s.arg(i % 3 + 1), price, qty});
        return out;
    }
    // The till's sale on the screen: the one its last line went to.
    QString tillSale() {
        if (till_.isEmpty())
            till_ = NextPosSaleNo(db_, day_, removals::Pc);
        return till_;
    }

    shop::ShopDriver& d_;
    Db& db_;
    QDate day_;
    std::vector<Kind> kinds_;
    QList<shop::Goods> handsets_;
    QString sold_, till_;
    int serial_ = 0;
};

} // namespace savekinds
