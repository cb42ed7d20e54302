#include "app/logic/olderbills.h"

#include "app/logic/saveorder.h"
#include "kit/db/cells.h"
#include "kit/db/db.h"
#include "kit/text/serial.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The kinds of bill that take a place, the ledger's four first.
enum Kind : quint8 { Receipt, PurchaseReturn, Sale, SaleReturn, Transfer, Count, Protection, Kinds };

struct KindTable {
    const char* mark;
    const char16_t *header, *number, *date;
};
const KindTable KindTables[Kinds] = {{"rk", u"rkd", u"rkid", u"rkrq"},   {"tk", u"thd", u"thid", u"thrq"},
                                     {"xs", u"xsd", u"xsid", u"xsrq"},   {"ts", u"xsthd", u"tsid", u"tsrq"},
                                     {"db", u"dbd", u"dbid", u"dbrq"},   {"pd", u"pdd", u"pddh", u"pdrq"},
                                     {"jb", u"ghsjbd", u"jbid", u"jbrq"}};
// The chains put among the ledger's bills, in the order a tie of dates takes them.
constexpr Kind Chained[] = {Transfer, Count, Protection};

int ledgerKind(QByteArrayView mark) {
    for (int k = Receipt; k <= SaleReturn; ++k)
        if (mark == KindTables[k].mark)
            return k;
    return -1;
}

QString sqlOf(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Texts met on many rows, each given a number from 0 up.
class Names {
public:
    int id(QByteArrayView v) {
        // A bill's rows mostly name the warehouse and supplier of the row before.
        if (last_ >= 0 && v == QByteArrayView(lastText_))
            return last_;
        const auto it = ids_.constFind(QByteArray::fromRawData(v.data(), v.size()));
        int id = 0;
        if (it != ids_.cend()) {
            id = *it;
        } else {
            id = int(ids_.size());
            ids_.insert(v.toByteArray(), id);
        }
        lastText_.resize(v.size());
        if (!v.isEmpty())
            std::memcpy(lastText_.data(), v.data(), std::size_t(v.size()));
        last_ = id;
        return id;
    }
    int size() const { return int(ids_.size()); }

private:
    QHash<QByteArray, int> ids_;
    QByteArray lastText_;
    int last_ = -1;
};

// One row a bill wrote, as far as its place depends on it.
struct Line {
    int goods = -1;
    int holding = -1;   // the goods item's holding the row moves (a transfer's source)
    int into = -1;      // a transfer's destination holding
    int warehouse = -1; // a ledger row's, a transfer's source
    int intoWarehouse = -1;
    int serial = -1;
    qint64 qty = 0;  // what the holding gains (a ledger row, a count's difference), a transfer
                     // or a price protection its quantity
    qint64 book = 0; // a count's book quantity
    qint64 row = 0;  // a ledger row's id
    Currency price;  // a ledger row's price, a count's cost kept, a protection's difference
    Currency amount, profit;
    bool figures = true; // false: one of them is past what the program keeps
};

struct Quantity {
    int of = -1; // a holding or a goods item
    qint64 qty = 0;
};

// A sale's or sales return's rows of one goods item: their profit was
// worked from the cost the goods item had when the bill was saved.
struct Profit {
    int goods = -1;
    qint64 qty = 0;
    Currency amount, profit;
    Currency difference; // a price protection's, for this goods item
    bool known = true;   // false: its figures are past what the program sums
};

struct Bill {
    Kind kind = Receipt;
    QByteArray number, date;
    qint64 day = 0; // its date's day number
    qint64 header = 0, firstRow = 0;
    std::vector<Line> lines;
    // What the bill's place depends on, summed once: a ledger bill's
    // holdings taken from (out) and handsets taken out (serial,
    // warehouse); a transfer's holdings taken from; a price protection's
    // goods items (quantity, difference).
    std::vector<Quantity> out;
    std::vector<std::pair<int, int>> serialsOut;
    std::vector<int> touched;
    std::vector<Profit> profits;
    std::vector<Quantity> gains; // a count's, by goods item
    // How much of what its rows need is let go: 0 nothing, 1 a count's
    // cost, 2 a count's book quantities, 3 everything but the date.
    int level = 0;
    int overdue = -1; // the level it had when the ledger went a week past it in this merge
    bool overdueFits = false; // its rows allowed it there at that level
    // What rows it wrote in one sequence with the ledger's bills prove: it
    // was saved after the ledger's bill at `afterLedger` and before the one
    // at `beforeLedger` (places in the ledger's order; -1 none).
    qint64 afterLedger = -1, beforeLedger = -1;
};

using Cost = std::optional<Currency>;

// What the shop stood at before the first bill without a place, and the
// chains of bills to put in order.
struct Shop {
    Names goods, warehouses, suppliers, serials;
    QHash<quint64, int> holdings; // goods, warehouse, supplier -> holding
    std::vector<int> goodsOfHolding;
    std::vector<qint64> held, stock; // by holding, by goods item
    std::vector<int> serialAt;       // a warehouse, -1 out of stock
    std::vector<Cost> cost;          // before the first receipt: none
    std::vector<Bill> bills;
    std::vector<int> ledger;                     // the ledger's bills, in the order of their rows
    std::vector<std::vector<size_t>> goodsBills; // by goods item: the places in `ledger` of its bills
    std::vector<std::vector<size_t>> serialIns;  // by handset: the places of the bills that bring it in
    std::vector<int> chains[std::size(Chained)];
    // Per goods item: whether the replay of its cost may be checked, and the
    // cost it must end on.
    std::vector<char> checkable;
    std::vector<Cost> endsOn;

    quint64 lastHoldingKey = ~quint64(0);
    int lastHolding = -1;
    int holding(QByteArrayView code, QByteArrayView warehouse, QByteArrayView supplier) {
        const int g = goods.id(code);
        const quint64 key = quint64(g) << 40 | quint64(warehouses.id(warehouse)) << 20 | quint64(suppliers.id(supplier));
        if (key == lastHoldingKey)
            return lastHolding;
        const auto it = holdings.constFind(key);
        int h = 0;
        if (it != holdings.cend()) {
            h = *it;
        } else {
            h = int(goodsOfHolding.size());
            holdings.insert(key, h);
            goodsOfHolding.push_back(g);
        }
        lastHoldingKey = key;
        lastHolding = h;
        return h;
    }
    int holdingCount() const { return int(goodsOfHolding.size()); }
    // A handset by the form of its serial: an older version stored it as
    // typed at each bill.
    int serial(QByteArrayView chId) {
        if (chId.trimmed().isEmpty())
            return -1;
        const QByteArray form = NormalSerial(QString::fromUtf8(chId)).toUtf8();
        return form.isEmpty() ? -1 : serials.id(form);
    }
    template <class T> static void grow(std::vector<T>& v, int size, T value = T()) {
        if (int(v.size()) < size)
            v.resize(size, value);
    }
    void sized() {
        grow(held, holdingCount());
        grow(stock, goods.size());
        grow(cost, goods.size());
        grow(serialAt, serials.size(), -1);
        grow(checkable, goods.size(), char(1));
        grow(endsOn, goods.size());
    }
};

void addTo(std::vector<Quantity>& sums, int of, qint64 qty) {
    for (Quantity& q : sums)
        if (q.of == of) {
            q.qty += qty;
            return;
        }
    sums.push_back({of, qty});
}

// A figure as the program reads it; none past what it keeps.
std::optional<Currency> moneyOf(const Cells& c, int column) {
    try {
        return c.money(column);
    } catch (const MoneyOverflow&) {
        return std::nullopt;
    }
}

// The figures of a line, each at `column`s; the line has none if one is past
// what the program keeps.
void figuresOf(Line& l, const Cells& c, std::initializer_list<std::pair<Currency*, int>> columns) {
    for (const auto& [to, column] : columns) {
        const auto m = moneyOf(c, column);
        l.figures = l.figures && m;
        *to = m.value_or(Currency());
    }
}

// The day number of a date kept as yyyy-mm-dd; 0 for anything else.
qint64 dayOf(QByteArrayView date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return 0;
    const auto number = [&](qsizetype from, qsizetype n) {
        int v = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            if (date[i] < '0' || date[i] > '9')
                return -1;
            v = v * 10 + (date[i] - '0');
        }
        return v;
    };
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    return day.isValid() ? day.toJulianDay() : 0;
}

Profit& profitOf(std::vector<Profit>& profits, int goods) {
    for (Profit& p : profits)
        if (p.goods == goods)
            return p;
    Profit& p = profits.emplace_back();
    p.goods = goods;
    return p;
}

// Reads the bills without a place, their rows, and what the bills with a
// place and the stock held now say of the start.
void read(Db& db, Shop& s, const std::function<void()>& tick) {
    QHash<QByteArray, int> unplaced[Kinds];
    for (int k = 0; k < Kinds; ++k) {
        const KindTable& t = KindTables[k];
        EachRow(
            db,
            u"select h.id, h.%2, h.%3 from %1 h where h.%2 is not null and not exists (select 1 from djxh x "
            u"where x.djh=h.%2 and x.bj=?) order by h.id"_s.arg(sqlOf(t.header), sqlOf(t.number),
                                                                sqlOf(t.date)),
            {QString::fromLatin1(t.mark)}, [&](const Cells& c) {
                const QByteArray number = c.utf8(1).toByteArray();
                if (unplaced[k].contains(number))
                    return;
                unplaced[k].insert(number, int(s.bills.size()));
                Bill& b = s.bills.emplace_back();
                b.kind = Kind(k);
                b.number = number;
                b.date = c.utf8(2).toByteArray();
                b.day = dayOf(b.date);
                b.header = c.integer(0);
            });
    }
    // The rows of one bill come one after another: the last bill found is
    // looked at first.
    int lastKind = -1;
    QByteArray lastNumber;
    Bill* lastBill = nullptr;
    const auto billOf = [&](int k, QByteArrayView number) -> Bill* {
        if (k == lastKind && number == QByteArrayView(lastNumber))
            return lastBill;
        const auto it = unplaced[k].constFind(QByteArray::fromRawData(number.data(), number.size()));
        lastKind = k;
        lastNumber = number.toByteArray();
        lastBill = it == unplaced[k].cend() ? nullptr : &s.bills[*it];
        return lastBill;
    };

    // Every standing movement, so that what stood before them all is what
    // is held now less what they moved. A handset that left on its first
    // movement was in stock before.
    std::vector<qint64> net, goodsNet; // by holding, by goods item
    std::vector<int> firstSeen;        // by handset: the warehouse it first left, -1 came in, -2 unseen
    const auto moved = [&](int holding, int goods, qint64 qty) {
        Shop::grow(net, s.holdingCount());
        net[holding] += qty;
        if (goods >= 0) {
            Shop::grow(goodsNet, s.goods.size());
            goodsNet[goods] += qty;
        }
    };
    std::vector<char> placedReceipt;
    int rows = 0;
    EachRow(db,
            u"select id, bj, djh, spbh, ck, ghs, ch_id, sl, dj, zje, lr, qcbj from spzhd "
            u"where bj in ('rk','tk','xs','ts') order by id"_s,
            [&](const Cells& c) {
                if (++rows % 4096 == 0 && tick)
                    tick();
                const int k = ledgerKind(c.utf8(1));
                const bool in = k == Receipt || k == SaleReturn;
                Line l;
                l.holding = s.holding(c.utf8(3), c.utf8(4), c.utf8(5));
                l.goods = s.goodsOfHolding[l.holding];
                l.warehouse = s.warehouses.id(c.utf8(4));
                l.serial = s.serial(c.utf8(6));
                l.qty = k == Receipt || k == PurchaseReturn ? c.integer(7) : -c.integer(7);
                moved(l.holding, l.goods, l.qty);
                if (l.serial >= 0) {
                    Shop::grow(firstSeen, s.serials.size(), -2);
                    if (firstSeen[l.serial] == -2)
                        firstSeen[l.serial] = in ? -1 : l.warehouse;
                }
                Bill* b = billOf(k, c.utf8(2));
                if (!b) {
                    // The first receipt saved with the order kept the cost its
                    // goods item had after the bills before it.
                    Shop::grow(placedReceipt, s.goods.size());
                    if (k == Receipt && !placedReceipt[l.goods]) {
                        placedReceipt[l.goods] = 1;
                        s.sized();
                        s.endsOn[l.goods] = c.isNull(11) ? Cost() : moneyOf(c, 11);
                        s.checkable[l.goods] = s.checkable[l.goods] && (c.isNull(11) || s.endsOn[l.goods]);
                    }
                    return;
                }
                l.row = c.integer(0);
                figuresOf(l, c, {{&l.price, 8}, {&l.amount, 9}, {&l.profit, 10}});
                if (b->firstRow == 0)
                    b->firstRow = l.row;
                b->lines.push_back(l);
            });
    s.sized();
    Shop::grow(placedReceipt, s.goods.size());

    // Transfers, from the warehouses their headers name.
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> ways;
    EachRow(db, u"select dbid, dcck, drck from dbd order by id"_s, [&](const Cells& c) {
        if (!ways.contains(c.utf8(0).toByteArray()))
            ways.insert(c.utf8(0).toByteArray(), {c.utf8(1).toByteArray(), c.utf8(2).toByteArray()});
    });
    std::vector<int> firstTransfer; // by handset: the warehouse its first transfer took it from, -1 none
    EachRow(db, u"select dbid, spbh, ghs, ch_id, sl from saved_dbinfo order by id"_s, [&](const Cells& c) {
        const auto way = ways.constFind(QByteArray::fromRawData(c.utf8(0).data(), c.utf8(0).size()));
        if (way == ways.cend())
            return;
        Line l;
        l.holding = s.holding(c.utf8(1), way->first, c.utf8(2));
        l.into = s.holding(c.utf8(1), way->second, c.utf8(2));
        l.goods = s.goodsOfHolding[l.holding];
        l.warehouse = s.warehouses.id(way->first);
        l.intoWarehouse = s.warehouses.id(way->second);
        l.serial = s.serial(c.utf8(3));
        l.qty = c.integer(4);
        moved(l.holding, -1, -l.qty);
        moved(l.into, -1, l.qty);
        if (l.serial >= 0) {
            Shop::grow(firstTransfer, s.serials.size(), -1);
            if (firstTransfer[l.serial] == -1)
                firstTransfer[l.serial] = l.warehouse;
        }
        if (Bill* b = billOf(Transfer, c.utf8(0)))
            b->lines.push_back(l);
    });

    QHash<QByteArray, QByteArray> counted;
    EachRow(db, u"select pddh, pdck from pdd order by id"_s, [&](const Cells& c) {
        if (!counted.contains(c.utf8(0).toByteArray()))
            counted.insert(c.utf8(0).toByteArray(), c.utf8(1).toByteArray());
    });
    EachRow(db, u"select pddh, spbh, ghs, kcsl, yksl, cbj from saved_pddinfo order by id"_s,
            [&](const Cells& c) {
                const auto warehouse = counted.constFind(QByteArray::fromRawData(c.utf8(0).data(), c.utf8(0).size()));
                if (warehouse == counted.cend())
                    return;
                Line l;
                l.holding = s.holding(c.utf8(1), *warehouse, c.utf8(2));
                l.goods = s.goodsOfHolding[l.holding];
                l.book = c.integer(3);
                l.qty = c.integer(4);
                figuresOf(l, c, {{&l.price, 5}});
                moved(l.holding, l.goods, l.qty);
                if (Bill* b = billOf(Count, c.utf8(0)))
                    b->lines.push_back(l);
            });

    std::vector<char> placedProtection;
    EachRow(db, u"select djid, spbh, sl, djc from saved_ghsjbinfo order by id"_s, [&](const Cells& c) {
        Line l;
        l.goods = s.goods.id(c.utf8(1));
        l.qty = c.integer(2);
        figuresOf(l, c, {{&l.price, 3}});
        if (Bill* b = billOf(Protection, c.utf8(0))) {
            b->lines.push_back(l);
        } else {
            Shop::grow(placedProtection, s.goods.size());
            placedProtection[l.goods] = 1;
        }
    });
    s.sized();
    Shop::grow(placedReceipt, s.goods.size());
    Shop::grow(placedProtection, s.goods.size());

    // What stood before: what is held now less what every bill moved.
    EachRow(db, u"select spbh, ck, ghs, rksl from sprkinfo"_s, [&](const Cells& c) {
        const int h = s.holding(c.utf8(0), c.utf8(1), c.utf8(2));
        s.sized();
        s.held[h] += c.integer(3);
    });
    for (size_t h = 0; h < net.size(); ++h)
        s.held[h] -= net[h];
    std::vector<Cost> catalogue(s.goods.size());
    EachRow(db, u"select spbh, kcsl, cbj from kcxx"_s, [&](const Cells& c) {
        const int g = s.goods.id(c.utf8(0));
        s.sized();
        Shop::grow(catalogue, s.goods.size());
        s.stock[g] += c.integer(1);
        catalogue[g] = c.isNull(2) ? Cost() : moneyOf(c, 2);
        s.checkable[g] = s.checkable[g] && (c.isNull(2) || catalogue[g]);
    });
    s.sized();
    Shop::grow(catalogue, s.goods.size());
    Shop::grow(placedReceipt, s.goods.size());
    Shop::grow(placedProtection, s.goods.size());
    for (size_t g = 0; g < goodsNet.size(); ++g)
        s.stock[g] -= goodsNet[g];
    for (int g = 0; g < s.goods.size(); ++g) {
        // A goods item that held stock no bill explains, or whose cost a
        // later price protection moved before the first receipt kept it,
        // has no end to check its replay against.
        if (s.stock[g] != 0 || placedProtection[g])
            s.checkable[g] = 0;
        else if (!placedReceipt[g])
            s.endsOn[g] = catalogue[g];
    }
    Shop::grow(firstSeen, s.serials.size(), -2);
    Shop::grow(firstTransfer, s.serials.size(), -1);
    for (int serial = 0; serial < s.serials.size(); ++serial) {
        if (firstSeen[serial] == -1)
            continue;
        s.serialAt[serial] = firstTransfer[serial] >= 0 ? firstTransfer[serial] : std::max(firstSeen[serial], -1);
    }

    // What each bill's place depends on.
    for (int i = 0; i < int(s.bills.size()); ++i) {
        Bill& b = s.bills[i];
        if (b.kind <= SaleReturn) {
            for (const Line& l : b.lines) {
                if (l.qty < 0)
                    addTo(b.out, l.holding, -l.qty);
                if (l.serial >= 0 && (b.kind == Sale || b.kind == PurchaseReturn))
                    b.serialsOut.emplace_back(l.serial, l.warehouse);
                if (std::find(b.touched.begin(), b.touched.end(), l.holding) == b.touched.end())
                    b.touched.push_back(l.holding);
                if (b.kind == Sale || b.kind == SaleReturn) {
                    Profit& to = profitOf(b.profits, l.goods);
                    // The ledger keeps what left the shop: a return's rows are negative.
                    to.qty += -l.qty;
                    to.known = to.known && l.figures;
                    try {
                        to.amount += l.amount;
                        to.profit += l.profit;
                    } catch (const MoneyOverflow&) {
                        to.known = false;
                    }
                }
            }
        } else if (b.kind == Transfer) {
            for (const Line& l : b.lines)
                if (l.serial < 0)
                    addTo(b.out, l.holding, l.qty);
        } else if (b.kind == Count) {
            for (const Line& l : b.lines)
                addTo(b.gains, l.goods, l.qty);
        } else if (b.kind == Protection) {
            for (const Line& l : b.lines) {
                addTo(b.out, l.goods, l.qty);
                Profit& to = profitOf(b.profits, l.goods);
                to.known = to.known && l.figures;
                try {
                    to.difference += l.price;
                } catch (const MoneyOverflow&) {
                    to.known = false;
                }
            }
        }
        if (b.kind <= SaleReturn)
            s.ledger.push_back(i);
        else
            s.chains[b.kind - Transfer].push_back(i);
    }
    // A ledger bill without rows keeps its place among its own kind.
    std::vector<qint64> after(s.bills.size());
    for (int k = Receipt; k <= SaleReturn; ++k) {
        qint64 last = 0;
        for (int i : s.ledger)
            if (s.bills[i].kind == k) {
                last = s.bills[i].firstRow ? s.bills[i].firstRow : last;
                after[i] = last;
            }
    }
    std::stable_sort(s.ledger.begin(), s.ledger.end(), [&](int a, int b) {
        const Bill &x = s.bills[a], &y = s.bills[b];
        return std::tuple(after[a], x.firstRow == 0, x.header) <
               std::tuple(after[b], y.firstRow == 0, y.header);
    });
    // A price protection and a purchase return each write their one row of
    // the suppliers' refunds-due book as they are saved: the ids tell which
    // was saved first, whatever the dates.
    QHash<QByteArray, size_t> returns;
    for (size_t at = 0; at < s.ledger.size(); ++at)
        if (s.bills[s.ledger[at]].kind == PurchaseReturn)
            returns.insert(s.bills[s.ledger[at]].number, at);
    std::vector<std::pair<int, qint64>> book; // a protection, or -1 and a return's place in the ledger
    EachRow(db, u"select djid from ghsytk order by id"_s, [&](const Cells& c) {
        const QByteArrayView number = c.utf8(0);
        if (const auto r = returns.constFind(QByteArray::fromRawData(number.data(), number.size()));
            r != returns.cend())
            book.emplace_back(-1, qint64(*r));
        else if (Bill* b = billOf(Protection, number))
            book.emplace_back(int(b - s.bills.data()), -1);
    });
    qint64 lastReturn = -1;
    for (const auto& [bill, at] : book) {
        if (bill < 0)
            lastReturn = std::max(lastReturn, at);
        else
            s.bills[bill].afterLedger = lastReturn;
    }
    qint64 nextReturn = -1;
    for (auto it = book.rbegin(); it != book.rend(); ++it) {
        if (it->first < 0)
            nextReturn = nextReturn < 0 ? it->second : std::min(nextReturn, it->second);
        else
            s.bills[it->first].beforeLedger = nextReturn;
    }
    for (Bill& b : s.bills)
        if (b.beforeLedger >= 0 && b.afterLedger >= b.beforeLedger)
            b.afterLedger = b.beforeLedger = -1; // rows that contradict each other prove nothing

    s.goodsBills.resize(s.goods.size());
    s.serialIns.resize(s.serials.size());
    for (size_t at = 0; at < s.ledger.size(); ++at) {
        const Bill& b = s.bills[s.ledger[at]];
        for (const Line& l : b.lines) {
            if (s.goodsBills[l.goods].empty() || s.goodsBills[l.goods].back() != at)
                s.goodsBills[l.goods].push_back(at);
            if (l.serial >= 0 && (b.kind == Receipt || b.kind == SaleReturn))
                s.serialIns[l.serial].push_back(at);
        }
    }
}

// Whether two bills have rows of one goods item or handset: only then can
// the one change what the other's rows need.
bool shares(const Bill& a, const Bill& b) {
    for (const Line& x : a.lines)
        for (const Line& y : b.lines)
            if (x.goods == y.goods || (x.serial >= 0 && x.serial == y.serial))
                return true;
    return false;
}

// The moving average over the goods item's stock before the row, as a
// receipt works it; none where it cannot be worked.
std::optional<Currency> averaged(const Cost& cost, qint64 stock, const Line& l) {
    if (!l.figures)
        return std::nullopt;
    if (stock == 0)
        return l.price;
    if (stock + l.qty == 0)
        return std::nullopt;
    try {
        return (l.amount + cost.value_or(Currency()) * stock) / (l.qty + stock);
    } catch (const MoneyOverflow&) {
        return std::nullopt;
    }
}

bool fitsProfit(const Cost& cost, const Profit& p, Currency less = {}) {
    if (!p.known)
        return false;
    try {
        return p.amount - (cost.value_or(Currency()) - less) * p.qty == p.profit;
    } catch (const MoneyOverflow&) {
        return false;
    }
}

// The shop as the bills placed so far leave it.
class Replay {
public:
    explicit Replay(const Shop& s)
        : s_(s), held_(s.held), stock_(s.stock), serialAt_(s.serialAt), cost_(s.cost), touched_(s.held.size()), broken_(s.cost.size()), unsure_(s.cost.size()),
          resynced_(s.cost.size()) {
        for (size_t h = 0; h < held_.size(); ++h)
            touched_[h] = held_[h] != 0;
    }

    // Whether the rows of the bill allow it here, as far as its level asks.
    bool allows(const Bill& b) const {
        if (b.level >= 3)
            return true;
        switch (b.kind) {
        case Transfer:
            for (const Line& l : b.lines)
                if (l.serial >= 0 && serialAt_[l.serial] != l.warehouse)
                    return false;
            return std::all_of(b.out.begin(), b.out.end(),
                               [&](const Quantity& q) { return held_[q.of] >= q.qty; });
        case Count:
            return countFits(b, b.level < 2, b.level < 1);
        case Protection:
            return std::all_of(b.out.begin(), b.out.end(),
                               [&](const Quantity& q) { return stock_[q.of] >= q.qty; });
        default:
            return true;
        }
    }

    // Whether a count's holdings are there, with its book quantities when
    // `books`, at the cost it kept when `costs`.
    bool countFits(const Bill& b, bool books, bool costs) const {
        return std::all_of(b.lines.begin(), b.lines.end(), [&](const Line& l) {
            if (!touched_[l.holding] || (books && held_[l.holding] != l.book))
                return false;
            return !costs || !l.figures || !cost_[l.goods] || cost_[l.goods]->rounded(2) == l.price;
        });
    }

    // Whether `y` saved before the count `x` (which fits here) would leave
    // its cost no longer fitting: the cost moves on, the stock may come back.
    bool costGone(const Bill& x, const Bill& y) {
        if (x.kind != Count || x.level >= 1 || !shares(x, y))
            return false;
        const Saved saved = save(y);
        apply(y);
        const bool gone = !countFits(x, false, true);
        restore(saved);
        return gone;
    }

    // Whether the bill could be saved here: a ledger bill's handsets in the
    // warehouses it takes them from and enough in each holding it takes
    // from; a bill of a chain as `allows` says.
    bool fits(const Bill& b) const {
        if (b.kind > SaleReturn)
            return allows(b);
        for (const auto& [serial, warehouse] : b.serialsOut)
            if (serialAt_[serial] != warehouse)
                return false;
        return std::all_of(b.out.begin(), b.out.end(), [&](const Quantity& q) { return held_[q.of] >= q.qty; });
    }

    // Whether `x` (which fits here) must come before `y`, the ledger's bill
    // at `next` or a chain's bill before it: `y` saved first would leave `x`
    // no longer fitting (a transfer: a handset gone from its warehouse that
    // no later ledger bill brings back; a price protection: dated before
    // `y`), or `y` does not fit before `x` and does after it.
    bool mustPrecede(const Bill& x, const Bill& y, size_t next) {
        if (!shares(x, y))
            return false;
        // A transfer needs no more than the goods its warehouse holds then,
        // and a price protection the stock of its day: a later bill may
        // bring either back, so a protection goes first only as its date
        // says.
        if (x.level < 3 && (x.kind != Protection || x.date <= y.date) && fits(x)) {
            const Saved saved = save(y);
            apply(y);
            const size_t later = y.kind <= SaleReturn ? next + 1 : next;
            const bool broken =
                x.kind == Transfer ? std::any_of(x.lines.begin(), x.lines.end(),
                                                 [&](const Line& l) {
                                                     return l.serial >= 0 && serialAt_[l.serial] != l.warehouse &&
                                                            !entersFrom(l.serial, later);
                                                 })
                                   : !fits(x);
            restore(saved);
            if (broken)
                return true;
        }
        return needs(y, x);
    }

    // Whether `y` does not fit here and does once `x` is saved.
    bool needs(const Bill& y, const Bill& x) {
        if (y.level >= 3 || fits(y) || !shares(x, y))
            return false;
        const Saved saved = save(x);
        apply(x);
        const bool needed = fits(y);
        restore(saved);
        return needed;
    }

    // Whether a later bill of the chain (within `ahead` of `from`, dated no
    // later than the ledger's `next`) must come before `next`, so every bill
    // of the chain up to it too.
    bool pulledBefore(const std::vector<Bill>& bills, const std::vector<int>& chain, size_t from,
                      const Bill& next, size_t at, size_t ahead) {
        std::optional<Saved> saved;
        bool pulled = false;
        for (size_t k = from; k + 1 < chain.size() && k < from + ahead && !pulled; ++k) {
            const Bill& b = bills[chain[k]];
            if (!fits(b) || bills[chain[k + 1]].date > next.date)
                break;
            const Saved mark = save(b);
            if (!saved)
                saved = mark;
            apply(b);
            const Bill& later = bills[chain[k + 1]];
            pulled = later.level < 3 && fits(later) && mustPrecede(later, next, at);
        }
        if (saved)
            restore(*saved);
        return pulled;
    }

    // Whether `x` (which fits here, dated no later than the ledger's `next`)
    // lets the next bill of another chain fit that must then come before
    // `next`: both go first.
    bool enablesBefore(const Bill& x, const Bill* const* heads, size_t count, const Bill& next, size_t at) {
        if (x.date > next.date)
            return false;
        const Saved saved = save(x);
        apply(x);
        bool enables = false;
        for (size_t d = 0; d < count && !enables; ++d)
            enables = heads[d] && heads[d] != &x && heads[d]->level < 3 && fits(*heads[d]) &&
                      mustPrecede(*heads[d], next, at);
        restore(saved);
        return enables;
    }

    // Whether `x` saved now would leave a count of another chain that fits
    // once a few of the ledger's bills from `at` on are saved no longer
    // fitting then: `x` waits for them.
    bool spoils(const Bill& x, const Bill* const* heads, size_t count, size_t at) {
        bool spoilt = false;
        for (size_t d = 0; d < count && !spoilt; ++d) {
            const Bill* y = heads[d];
            if (!y || y == &x || y->level >= 2 || y->kind != Count || !shares(x, *y))
                continue;
            spoilt = ahead(at, [&]() -> std::optional<bool> {
                         if (!fits(*y))
                             return std::nullopt;
                         const Saved then = save(x);
                         apply(x);
                         const bool gone = !fits(*y);
                         restore(then);
                         return gone;
                     }).value_or(false);
        }
        return spoilt;
    }

    // Whether the count `b`, which lets go of its cost and fits here with
    // its book quantities, finds its cost after a few of the ledger's bills
    // from `at` on, its book quantities still there: it waits for them.
    bool costComes(const Bill& b, size_t at) {
        if (b.kind != Count || b.level != 1 || countFits(b, true, true))
            return false;
        const std::optional<bool> comes = ahead(at, [&]() -> std::optional<bool> {
            if (!countFits(b, true, false))
                return false;
            if (countFits(b, true, true))
                return true;
            return std::nullopt;
        });
        return comes.value_or(false);
    }

    // What the next profit of each goods item of `b` (a count or a price
    // protection) tells of its place against the next bill of that goods
    // item from the ledger's bill at `at` on: `b` before that bill when
    // `before`, after it otherwise. True when one says so.
    bool profitSays(const Bill& b, size_t at, bool before) const {
        if (b.level >= 3)
            return false;
        const auto says = [&](int goods, qint64 gain, Currency less) {
            const std::vector<size_t>& bills = s_.goodsBills[goods];
            const auto next = std::lower_bound(bills.begin(), bills.end(), at);
            if (next == bills.end() || (before && *next != at))
                return false;
            const auto ahead = firstProfitFits(goods, *next, gain, less, false);
            const auto behind = firstProfitFits(goods, *next, gain, less, true);
            return ahead && behind && *ahead != *behind && *ahead == before;
        };
        if (b.kind == Count)
            return std::any_of(b.gains.begin(), b.gains.end(),
                               [&](const Quantity& g) { return says(g.of, g.qty, {}); });
        if (b.kind == Protection)
            return std::any_of(b.profits.begin(), b.profits.end(),
                               [&](const Profit& d) { return d.known && says(d.goods, 0, d.difference); });
        return false;
    }

    // Applies the bill; each receipt row's cost and stock before it go to
    // `kept`, in the order of the rows.
    void apply(const Bill& b, std::vector<std::pair<Cost, qint64>>* kept = nullptr) {
        for (const Line& l : b.lines) {
            switch (b.kind) {
            case Transfer:
                held_[l.holding] -= l.qty;
                held_[l.into] += l.qty;
                touched_[l.holding] = touched_[l.into] = 1;
                if (l.serial >= 0)
                    serialAt_[l.serial] = l.intoWarehouse;
                break;
            case Count:
                held_[l.holding] += l.qty;
                touched_[l.holding] = 1;
                stock_[l.goods] += l.qty;
                break;
            case Protection:
                if (!l.figures) {
                    broken_[l.goods] = 1;
                } else if (cost_[l.goods]) {
                    try {
                        *cost_[l.goods] -= l.price;
                    } catch (const MoneyOverflow&) {
                        broken_[l.goods] = 1;
                    }
                }
                break;
            default:
                if (b.kind == Receipt)
                    receive(l, kept);
                held_[l.holding] += l.qty;
                touched_[l.holding] = 1;
                stock_[l.goods] += l.qty;
                if (l.serial >= 0)
                    serialAt_[l.serial] = b.kind == Receipt || b.kind == SaleReturn ? l.warehouse : -1;
            }
        }
    }

    // What applying bills overwrites, logged so that it can be put back
    // (last first) to a mark: every trial of an order is undone so.
    struct Saved {
        size_t held, stock, serials, costs, touched, broken, unsure;
    };
    Saved save(const Bill& b) {
        const Saved mark{undo_.held.size(),    undo_.stock.size(),  undo_.serials.size(), undo_.costs.size(),
                         undo_.touched.size(), undo_.broken.size(), undo_.unsure.size()};
        for (const Line& l : b.lines) {
            for (const int h : {l.holding, l.into})
                if (h >= 0) {
                    undo_.held.emplace_back(h, held_[h]);
                    undo_.touched.emplace_back(h, touched_[h]);
                }
            if (l.goods >= 0) {
                undo_.stock.emplace_back(l.goods, stock_[l.goods]);
                undo_.costs.emplace_back(l.goods, cost_[l.goods]);
                undo_.broken.emplace_back(l.goods, broken_[l.goods]);
                undo_.unsure.emplace_back(l.goods, unsure_[l.goods]);
            }
            if (l.serial >= 0)
                undo_.serials.emplace_back(l.serial, serialAt_[l.serial]);
        }
        return mark;
    }
    void restore(const Saved& mark) {
        putBack(held_, undo_.held, mark.held);
        putBack(stock_, undo_.stock, mark.stock);
        putBack(serialAt_, undo_.serials, mark.serials);
        putBack(cost_, undo_.costs, mark.costs);
        putBack(touched_, undo_.touched, mark.touched);
        putBack(broken_, undo_.broken, mark.broken);
        putBack(unsure_, undo_.unsure, mark.unsure);
    }

    // Judges the profits of ledger bill `b`, just applied, by the replayed
    // cost. One that does not fit (the rows allowed no better order here,
    // or a cost was set by hand) sets the cost to the one it was worked
    // from, when it names one, or leaves the cost unknown until a profit
    // does: the bills after it are placed by what their own rows say.
    void judgeProfits(const Bill& b) {
        for (const Profit& p : b.profits) {
            const int g = p.goods;
            if (!p.known || (!unsure_[g] && (!cost_[g] || broken_[g] || fitsProfit(cost_[g], p))))
                continue;
            unsure_[g] = 1;
            resynced_[g] = 1;
            try {
                const qint64 worked = (p.amount - p.profit).raw();
                if (p.qty != 0 && worked % p.qty == 0) {
                    cost_[g] = Currency::fromRaw(worked / p.qty);
                    unsure_[g] = 0;
                }
            } catch (const MoneyOverflow&) {
            }
        }
    }
    // Whether the cost of the goods item was set from a profit.
    bool resynced(int goods) const { return resynced_[goods]; }

    bool broken(int goods) const { return broken_[goods]; }
    const Cost& cost(int goods) const { return cost_[goods]; }

private:
    // Saves a few of the ledger's bills from `at` on, as far as their rows
    // allow (the first whatever they say), asking `until` after each; its
    // first answer, the replay then put back.
    template <class Until> std::optional<bool> ahead(size_t at, Until until) {
        constexpr size_t Bills = 8;
        std::optional<Saved> first;
        std::optional<bool> answer;
        for (size_t k = at; k < s_.ledger.size() && k < at + Bills && !answer; ++k) {
            const Bill& b = s_.bills[s_.ledger[k]];
            if (k > at && !fits(b))
                break;
            const Saved mark = save(b);
            if (!first)
                first = mark;
            apply(b);
            answer = until();
        }
        if (first)
            restore(*first);
        return answer;
    }

    void receive(const Line& l, std::vector<std::pair<Cost, qint64>>* kept) {
        if (kept)
            kept->emplace_back(cost_[l.goods], stock_[l.goods]);
        if (const auto c = averaged(cost_[l.goods], stock_[l.goods], l))
            cost_[l.goods] = *c;
        else
            broken_[l.goods] = 1;
    }

    // Whether the first sale or sales return of the goods item from the
    // ledger's bill at `at` on fits its profit with `gain` added to the
    // stock and `less` taken off the cost before that bill, or just after
    // it; none when the replay reaches no such sale.
    std::optional<bool> firstProfitFits(int goods, size_t at, qint64 gain, Currency less,
                                        bool afterIt) const {
        if (unsure_[goods])
            return std::nullopt;
        Cost cost = cost_[goods];
        qint64 stock = stock_[goods];
        bool added = false;
        const std::vector<size_t>& bills = s_.goodsBills[goods];
        auto it = std::lower_bound(bills.begin(), bills.end(), at);
        for (int seen = 0; it != bills.end() && seen < 64; ++it, ++seen) {
            if (!added && (!afterIt || *it != at)) {
                stock += gain;
                try {
                    if (cost)
                        *cost -= less;
                } catch (const MoneyOverflow&) {
                    return std::nullopt;
                }
                added = true;
            }
            const Bill& b = s_.bills[s_.ledger[*it]];
            for (const Profit& p : b.profits)
                if (p.goods == goods)
                    return cost && p.known ? std::optional<bool>(fitsProfit(cost, p)) : std::nullopt;
            for (const Line& l : b.lines)
                if (l.goods == goods) {
                    if (b.kind == Receipt && !(cost = averaged(cost, stock, l)))
                        return std::nullopt;
                    stock += l.qty;
                }
        }
        return std::nullopt;
    }

    // Whether a ledger bill from place `from` on brings the handset in.
    bool entersFrom(int serial, size_t from) const {
        const std::vector<size_t>& ins = s_.serialIns[serial];
        return std::lower_bound(ins.begin(), ins.end(), from) != ins.end();
    }

    template <class T> static void putBack(std::vector<T>& to, std::vector<std::pair<int, T>>& log, size_t mark) {
        while (log.size() > mark) {
            to[log.back().first] = log.back().second;
            log.pop_back();
        }
    }

    struct {
        std::vector<std::pair<int, qint64>> held, stock;
        std::vector<std::pair<int, int>> serials;
        std::vector<std::pair<int, Cost>> costs;
        std::vector<std::pair<int, char>> touched, broken, unsure;
    } undo_;

    const Shop& s_;
    std::vector<qint64> held_, stock_;
    std::vector<int> serialAt_;
    std::vector<Cost> cost_;
    std::vector<char> touched_, broken_, unsure_, resynced_;
};

// One merge of the chains into the ledger's order. At each step the next
// bill of the ledger and of each chain are the candidates: of those whose
// rows allow them here, one that no other must come before, the earliest
// dated, the ledger's on a tie. A bill of a chain still waiting when the
// ledger is a week past its date goes by its date (its `overdue` notes it). `resynced` gets the goods items
// whose cost was taken from a profit.
std::vector<int> merge(Shop& s, std::vector<char>& resynced, const std::function<void()>& tick) {
    Replay replay(s);
    std::vector<int> order;
    order.reserve(s.bills.size());
    constexpr size_t Chains = std::size(Chained);
    size_t at[Chains + 1] = {}; // the chains', then the ledger's
    const auto list = [&](size_t c) -> const std::vector<int>& { return c < Chains ? s.chains[c] : s.ledger; };
    const auto headOf = [&](size_t c) -> const Bill* {
        return at[c] < list(c).size() ? &s.bills[list(c)[at[c]]] : nullptr;
    };
    const auto place = [&](size_t c) {
        const int i = list(c)[at[c]++];
        replay.apply(s.bills[i]);
        if (c == Chains)
            replay.judgeProfits(s.bills[i]);
        order.push_back(i);
    };

    // By chain, from each bill on: the first of the ledger's bills that one
    // of them was surely saved before.
    std::vector<qint64> dueBefore[Chains];
    for (size_t c = 0; c < Chains; ++c) {
        dueBefore[c].assign(s.chains[c].size() + 1, -1);
        for (size_t k = s.chains[c].size(); k-- > 0;) {
            const qint64 b = s.bills[s.chains[c][k]].beforeLedger, later = dueBefore[c][k + 1];
            dueBefore[c][k] = b < 0 ? later : later < 0 ? b : std::min(b, later);
        }
    }

    for (;;) {
        if (order.size() % 4096 == 0 && tick)
            tick();
        const Bill* head[Chains + 1] = {};
        for (size_t c = 0; c <= Chains; ++c)
            head[c] = headOf(c);
        const size_t next = at[Chains];
        constexpr qint64 Overdue = 7;
        for (size_t c = 0; c < Chains; ++c)
            if (head[c] && head[Chains] && head[c]->level < 3 && head[Chains]->day > head[c]->day + Overdue) {
                Bill& late = s.bills[list(c)[at[c]]];
                late.overdue = late.level;
                late.overdueFits = replay.fits(late);
                late.level = 3;
            }
        bool open[Chains + 1] = {}, pulled[Chains] = {};
        for (size_t c = 0; c < Chains; ++c) {
            if (!head[c] || !replay.fits(*head[c]))
                continue;
            // A count whose cost holds up to the ledger's next bill and no
            // further goes before it, whatever a profit later says: that
            // profit may rest on bills still waiting. So does a bill of a
            // chain whose own figures hold up to there and no further, and
            // every bill of its chain before it, and one the ledger's next
            // bill fits only after (a transfer bringing in the handset it
            // sells): the ledger keeps its order.
            pulled[c] =
                head[Chains] && (replay.needs(*head[Chains], *head[c]) ||
                                 replay.pulledBefore(s.bills, s.chains[c], at[c], *head[Chains], next, 8) ||
                                 replay.enablesBefore(*head[c], head, Chains, *head[Chains], next));
            open[c] = !(head[Chains] && !pulled[c] && replay.costComes(*head[c], next)) &&
                      !(head[Chains] && replay.profitSays(*head[c], next, false) &&
                        !replay.costGone(*head[c], *head[Chains]) && !pulled[c]) &&
                      !(head[Chains] && !pulled[c] && replay.spoils(*head[c], head, Chains, next));
        }
        open[Chains] = head[Chains];
        // What the rows prove goes before what they allow: a bill of a chain
        // saved before the ledger's next bill goes before it, with the bills
        // of its chain before it; one saved after a ledger bill still to come
        // waits for it.
        for (size_t c = 0; c < Chains; ++c)
            if (head[c] && dueBefore[c][at[c]] >= 0 && dueBefore[c][at[c]] <= qint64(next)) {
                open[c] = true;
                open[Chains] = false;
            } else if (head[c] && head[c]->afterLedger >= qint64(next)) {
                open[c] = false;
            }
        std::optional<size_t> chosen;
        for (size_t c = 0; c <= Chains; ++c) {
            if (!open[c])
                continue;
            bool after = false;
            for (size_t x = 0; x <= Chains && !after; ++x)
                after = x != c && open[x] &&
                        ((c == Chains && x < Chains && (pulled[x] || replay.profitSays(*head[x], next, true))) ||
                         replay.mustPrecede(*head[x], *head[c], next));
            if (after)
                continue;
            if (!chosen || head[c]->date < head[*chosen]->date ||
                (c == Chains && head[c]->date == head[*chosen]->date))
                chosen = c;
        }
        if (!chosen)
            for (size_t c = 0; c <= Chains; ++c)
                if (open[c] && (!chosen || head[c]->date < head[*chosen]->date))
                    chosen = c;
        if (!chosen) {
            // Nothing is left that their rows allow here: the earliest dated.
            for (size_t c = 0; c <= Chains; ++c)
                if (head[c] && (!chosen || head[c]->date < head[*chosen]->date))
                    chosen = c;
            if (!chosen)
                break;
        }
        place(*chosen);
    }
    resynced.assign(s.goods.size(), 0);
    for (int g = 0; g < s.goods.size(); ++g)
        resynced[g] = replay.resynced(g);
    return order;
}

// The places a bill of a chain may truly have had: after the place `after`
// and before the place `before` (a place is a position in the order + 1; 0
// before every bill, the order's size + 1 past the last). Its own place lies
// between; `known` when nothing else can.
struct Span {
    qint64 after = 0, before = 0;
    bool known = false;
};

// How a holding or a goods item stands after each position of the order, by
// the ledger's bills alone (which keep their order): its level from the
// position `from` on, in steps.
struct Levels {
    std::vector<std::pair<qint64, qint64>> steps; // (from position, level); the first from -1

    // The first and the last position at which `fits` holds of the level;
    // none when it holds nowhere.
    template <class Fits> std::optional<std::pair<qint64, qint64>> where(qint64 end, Fits fits) const {
        std::optional<std::pair<qint64, qint64>> out;
        for (size_t k = 0; k < steps.size(); ++k) {
            if (!fits(steps[k].second))
                continue;
            const qint64 last = k + 1 < steps.size() ? steps[k + 1].first - 1 : end - 1;
            if (!out)
                out = std::pair(steps[k].first, last);
            out->second = last;
        }
        return out;
    }
    // The last position at which `bad` holds; -2 when none.
    template <class Bad> qint64 lastWhere(qint64 end, Bad bad) const {
        const auto w = where(end, bad);
        return w ? w->second : -2;
    }
    // The first; `end` when none.
    template <class Bad> qint64 firstWhere(qint64 end, Bad bad) const {
        const auto w = where(end, bad);
        return w ? w->first : end;
    }
};

// A count or price protection without a place, as far as its goods item's
// cost tells where it stands: what it adds to the item's stock and takes off
// its cost, and (a count's) the cost it kept, to two places.
struct CostWitness {
    int bill = -1;
    size_t chain = 0;
    qint64 gain = 0;
    Currency less;
    std::optional<Currency> costBefore;
    // The first and the last number of the item's ledger bills saved before
    // it, over the orders in which everything holds.
    size_t lo = SIZE_MAX, hi = 0;
};

// Every order of the ledger's bills of goods item `g` and the witnesses
// (each chain's in its own order) in which the replay of the item meets the
// profit of each of its sales and returns, each count's kept cost, and ends
// on the cost the item has: what each witness's lo and hi then span. False
// when no order holds (a cost was set by hand) or the orders would take
// more than is left of `budget` (steps of the replay).
bool interleave(const Shop& s, int g, std::vector<CostWitness>& witnesses, size_t& budget) {
    const std::vector<size_t>& bills = s.goodsBills[g];
    const size_t m = bills.size();
    const auto step = [&](size_t k, Cost& cost, qint64& stock) {
        const Bill& b = s.bills[s.ledger[bills[k]]];
        for (const Line& l : b.lines)
            if (l.goods == g) {
                if (b.kind == Receipt) {
                    cost = averaged(cost, stock, l);
                    if (!cost)
                        return false;
                }
                stock += l.qty;
            }
        return std::all_of(b.profits.begin(), b.profits.end(),
                           [&](const Profit& p) { return p.goods != g || fitsProfit(cost, p); });
    };
    std::vector<size_t> at(witnesses.size(), SIZE_MAX);
    bool held = false, spent = false;
    const std::function<void(size_t, Cost, qint64, size_t)> walk = [&](size_t k, Cost cost, qint64 stock,
                                                                       size_t placed) {
        if (spent || budget == 0) {
            spent = true;
            return;
        }
        --budget;
        if (placed == witnesses.size()) {
            for (; k < m; ++k)
                if (budget == 0 || (--budget, !step(k, cost, stock)))
                    return void(spent = spent || budget == 0);
            if (cost != s.endsOn[g])
                return;
            held = true;
            for (size_t w = 0; w < witnesses.size(); ++w) {
                witnesses[w].lo = std::min(witnesses[w].lo, at[w]);
                witnesses[w].hi = std::max(witnesses[w].hi, at[w]);
            }
            return;
        }
        for (size_t w = 0; w < witnesses.size(); ++w) {
            const CostWitness& x = witnesses[w];
            // The next of its chain's witnesses only.
            if (at[w] != SIZE_MAX || (w > 0 && witnesses[w - 1].chain == x.chain && at[w - 1] == SIZE_MAX))
                continue;
            if (x.costBefore && cost && cost->rounded(2) != *x.costBefore)
                continue;
            Cost lowered = cost;
            try {
                if (lowered)
                    *lowered -= x.less;
            } catch (const MoneyOverflow&) {
                continue;
            }
            at[w] = k;
            walk(k, lowered, stock + x.gain, placed + 1);
            at[w] = SIZE_MAX;
        }
        if (k < m && step(k, cost, stock))
            walk(k + 1, cost, stock, placed);
    };
    walk(0, s.cost[g], s.stock[g], 0);
    return held && !spent;
}

// Each count and price protection stands where the replay of its goods
// items' cost holds with it, as far as its other rows prove: between the
// ledger's bills that interleave names, for an item with few of them.
void costBounds(Shop& s) {
    constexpr size_t Few = 4, Steps = 4096;
    std::vector<std::vector<CostWitness>> byGoods(s.goods.size());
    std::vector<char> unknown(s.goods.size());
    for (const size_t c : {size_t(Count - Transfer), size_t(Protection - Transfer)})
        for (const int bill : s.chains[c]) {
            const Bill& b = s.bills[bill];
            if (b.kind == Count) {
                for (const Quantity& g : b.gains) {
                    CostWitness w{bill, c, g.qty, {}, std::nullopt};
                    for (const Line& l : b.lines)
                        if (l.goods == g.of && l.figures) {
                            unknown[g.of] = unknown[g.of] || (w.costBefore && *w.costBefore != l.price);
                            w.costBefore = l.price;
                        }
                    byGoods[g.of].push_back(w);
                }
            } else {
                for (const Profit& p : b.profits) {
                    unknown[p.goods] = unknown[p.goods] || !p.known;
                    byGoods[p.goods].push_back({bill, c, 0, p.difference, std::nullopt});
                }
            }
        }
    // On a file of years, a second of replays at most.
    size_t budget = size_t(1) << 23;
    for (int g = 0; g < s.goods.size(); ++g) {
        std::vector<CostWitness>& witnesses = byGoods[g];
        if (witnesses.empty() || witnesses.size() > Few || unknown[g] || !s.checkable[g] ||
            s.goodsBills[g].size() > Steps)
            continue;
        size_t mine = std::min(budget, size_t(1) << 20);
        budget -= mine;
        const bool held = interleave(s, g, witnesses, mine);
        budget += mine;
        if (!held)
            continue;
        const std::vector<size_t>& bills = s.goodsBills[g];
        for (const CostWitness& w : witnesses) {
            Bill& b = s.bills[w.bill];
            qint64 after = b.afterLedger, before = b.beforeLedger;
            if (w.lo > 0)
                after = std::max(after, qint64(bills[w.lo - 1]));
            if (w.hi < bills.size())
                before = before < 0 ? qint64(bills[w.hi]) : std::min(before, qint64(bills[w.hi]));
            // Rows that contradict each other prove nothing.
            if (before < 0 || after < before) {
                b.afterLedger = after;
                b.beforeLedger = before;
            }
        }
    }
}

// The spans of the chains' bills in `order`. Where a transfer, count or
// price protection was saved among the ledger's bills is known only as far
// as rows prove it (afterLedger, beforeLedger); within that, every place is
// taken where what the rows certainly ask holds for some standing of the
// other chains' bills: no holding ever below
// nothing (the other chains' gains counted as if all came before), a count
// after a place where its holdings held its book quantities (it was listed
// there), a protection within the stock of its day; and each after the
// bills of its own chain saved before it.
std::vector<Span> spansOf(const Shop& s, const std::vector<int>& order) {
    const qint64 n = qint64(order.size());
    std::vector<qint64> at(s.bills.size());
    for (qint64 i = 0; i < n; ++i)
        at[order[i]] = i;

    std::vector<Levels> holdings(s.holdingCount()), goods(s.goods.size());
    for (int h = 0; h < s.holdingCount(); ++h)
        holdings[h].steps.emplace_back(-1, s.held[h]);
    for (int g = 0; g < s.goods.size(); ++g)
        goods[g].steps.emplace_back(-1, s.stock[g]);
    const auto step = [](Levels& l, qint64 position, qint64 qty) {
        if (l.steps.back().first == position)
            l.steps.back().second += qty;
        else
            l.steps.emplace_back(position, l.steps.back().second + qty);
    };
    std::vector<qint64> gains(s.holdingCount()), losses(s.holdingCount()), goodsGains(s.goods.size());
    for (qint64 i = 0; i < n; ++i) {
        const Bill& b = s.bills[order[i]];
        for (const Line& l : b.lines)
            switch (b.kind) {
            case Transfer:
                gains[l.into] += l.qty;
                losses[l.holding] += l.qty;
                break;
            case Count:
                (l.qty > 0 ? gains : losses)[l.holding] += std::abs(l.qty);
                if (l.qty > 0)
                    goodsGains[l.goods] += l.qty;
                break;
            case Protection:
                break;
            default:
                step(holdings[l.holding], i, l.qty);
                step(goods[l.goods], i, l.qty);
            }
    }

    std::vector<Span> spans(n);
    for (const auto& chain : s.chains)
        for (const int bill : chain) {
            const Bill& b = s.bills[bill];
            // Positions: the bill stands right after the position (-1 before all).
            qint64 first = -1, last = n - 1;
            const auto within = [&](std::optional<std::pair<qint64, qint64>> w) {
                first = w ? std::max(first, w->first) : n;
                last = w ? std::min(last, w->second) : -1;
            };
            for (const Line& l : b.lines) {
                if (b.kind == Transfer) {
                    // Out of the source from its place on, into the
                    // destination, which needs it before it runs short.
                    first = std::max(first, 1 + holdings[l.holding].lastWhere(n, [&](qint64 level) {
                        return level + gains[l.holding] < l.qty;
                    }));
                    last = std::min(last, holdings[l.into].firstWhere(n, [&](qint64 level) {
                        return level + gains[l.into] - l.qty < 0;
                    }) - 1);
                } else if (b.kind == Count) {
                    // Its book quantities were read when it was listed, which
                    // may have been bills before its save: it comes after a
                    // place where the holding held them.
                    const qint64 up = gains[l.holding] - std::max<qint64>(l.qty, 0);
                    const qint64 down = losses[l.holding] - std::max<qint64>(-l.qty, 0);
                    if (const auto listed = holdings[l.holding].where(
                            n, [&](qint64 level) { return level - down <= l.book && l.book <= level + up; }))
                        first = std::max(first, listed->first);
                } else if (l.goods >= 0) {
                    within(goods[l.goods].where(
                        n, [&](qint64 level) { return level + goodsGains[l.goods] >= l.qty; }));
                }
            }
            Span& span = spans[at[bill]];
            span = {first + 1, last + 2};
            // Within the ledger's bills its rows prove it was saved between.
            if (b.afterLedger >= 0)
                span.after = std::max(span.after, at[s.ledger[b.afterLedger]] + 1);
            if (b.beforeLedger >= 0)
                span.before = std::min(span.before, at[s.ledger[b.beforeLedger]] + 1);
        }
    // Each after the one of its chain before it, and before the one after it.
    for (const auto& chain : s.chains) {
        for (size_t k = 1; k < chain.size(); ++k)
            spans[at[chain[k]]].after = std::max(spans[at[chain[k]]].after, spans[at[chain[k - 1]]].after);
        for (size_t k = chain.size(); k-- > 1;)
            spans[at[chain[k - 1]]].before =
                std::min(spans[at[chain[k - 1]]].before, spans[at[chain[k]]].before);
    }
    // A bill the merge put where the rows do not hold (nothing else was
    // left) takes in its own place, as far as the next ledger bills.
    const auto ledger = [&](qint64 place) {
        return place < 1 || place > n || s.bills[order[place - 1]].kind <= SaleReturn;
    };
    for (qint64 i = 0; i < n; ++i) {
        if (s.bills[order[i]].kind <= SaleReturn)
            continue;
        Span& span = spans[i];
        const qint64 place = i + 1;
        if (span.after >= place)
            for (span.after = place - 1; !ledger(span.after);)
                --span.after;
        if (span.before <= place)
            for (span.before = place + 1; !ledger(span.before);)
                ++span.before;
        span.known = span.after == place - 1 && span.before == place + 1;
    }
    return spans;
}

} // namespace

bool HasBillsWithoutPlace(Db& db) {
    for (const KindTable& t : KindTables) {
        // The first bill of the kind that stands: a bill saved with the
        // order kept stands after every bill saved without it.
        const QString first =
            u"select %2 from %1 where id=(select min(id) from %1)"_s.arg(sqlOf(t.header), sqlOf(t.number));
        if (db.first(u"select 1 from (%1) h where h.%2 is not null and not exists (select 1 from djxh x "
                     u"where x.djh=h.%2 and x.bj=?)"_s.arg(first, sqlOf(t.number)),
                     {QString::fromLatin1(t.mark)}))
            return true;
    }
    return false;
}

void PlaceOlderBills(Db& db, const std::function<void()>& tick) {
    Shop s;
    read(db, s, tick);
    if (s.bills.empty())
        return;
    costBounds(s);
    // A bill its rows allowed nowhere lets go of the next part of what they
    // ask, and the merge runs again, a few times at most.
    std::vector<char> resynced;
    std::vector<int> order;
    for (int round = 0;; ++round) {
        order = merge(s, resynced, tick);
        bool eased = false;
        for (Bill& b : s.bills)
            if (b.overdue >= 0) {
                // One its rows allowed where it went overdue asks as much
                // again: letting go of more would free it to go where they
                // do not hold (a count before the cost it kept).
                b.level = round < 3 && !b.overdueFits ? b.overdue + 1 : b.overdue;
                eased = eased || !b.overdueFits;
                b.overdue = -1;
            }
        if (!eased || round == 3)
            break;
    }

    // The places handed out so far, and every place the file remembers,
    // move on past the bills placed now.
    const qint64 placed = qint64(order.size());
    if (ReadNewestOrderPlace(db) > 0) {
        db.exec(u"update djxh set id=-id"_s);
        db.exec(u"update djxh set id=?-id"_s, {placed});
        db.exec(u"update sqlite_sequence set seq=seq+? where name='djxh'"_s, {placed});
        db.exec(u"update pddinfo set pdxh=pdxh+? where pdxh is not null"_s, {placed});
        db.exec(u"update djsc set scxh=scxh+? where scxh>0"_s, {placed});
        db.exec(u"update djsc set djxh=djxh+? where djxh>0"_s, {placed});
        db.exec(u"update djxh set zq=zq+?, zh=zh+? where zh is not null"_s, {placed, placed});
    }
    const std::vector<Span> spans = spansOf(s, order);
    for (qint64 i = 0; i < placed; ++i) {
        const Bill& b = s.bills[order[i]];
        const bool known = b.kind <= SaleReturn || spans[i].known;
        db.exec(u"insert into djxh (id, bj, djh, zq, zh) values (?,?,?,?,?)"_s,
                {i + 1, QString::fromLatin1(KindTables[b.kind].mark), QString::fromUtf8(b.number),
                 known ? QVariant() : QVariant(spans[i].after),
                 known ? QVariant() : QVariant(spans[i].before)});
        if (i % 4096 == 0 && tick)
            tick();
    }

    // The receipts' kept cost prices, where the replay of the goods item
    // ends where its next kept figure says.
    // A receipt that a count or price protection of its goods item may have
    // come before or after met a cost or stock that the rows do not tell:
    // no receipt of the item keeps one (those after it met a guess too, and
    // a receipt keeps them only after receipts that do).
    std::vector<std::vector<std::pair<qint64, qint64>>> unsure(s.goods.size());
    for (qint64 i = 0; i < placed; ++i) {
        const Bill& b = s.bills[order[i]];
        if ((b.kind == Count || b.kind == Protection) && !spans[i].known)
            for (const Line& l : b.lines)
                if (l.goods >= 0 && (b.kind == Protection || l.qty != 0))
                    unsure[l.goods].emplace_back(spans[i].after, spans[i].before);
    }
    std::vector<char> guessed(s.goods.size());
    Replay replay(s);
    std::vector<std::pair<Cost, qint64>> kept;
    std::vector<const Line*> rows;
    for (qint64 i = 0; i < placed; ++i) {
        const Bill& b = s.bills[order[i]];
        replay.apply(b, &kept);
        if (b.kind == Receipt)
            for (const Line& l : b.lines) {
                for (const auto& [after, before] : unsure[l.goods])
                    guessed[l.goods] = guessed[l.goods] || (after < i + 1 && i + 1 < before);
                rows.push_back(&l);
            }
    }
    // Written in one statement from a table of their own: a statement per
    // row costs as much again on a ledger of years.
    db.exec(u"create temp table kept_costs (id integer primary key, qcbj real, qkcsl integer)"_s);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int g = rows[r]->goods;
        if (guessed[g] || !s.checkable[g] || resynced[g] || replay.broken(g) || replay.cost(g) != s.endsOn[g])
            continue;
        const auto& [cost, stock] = kept[r];
        db.exec(u"insert into kept_costs (id, qcbj, qkcsl) values (?,?,?)"_s,
                {rows[r]->row, cost ? bindable(*cost) : QVariant(), stock});
        if (r % 4096 == 0 && tick)
            tick();
    }
    db.exec(u"update spzhd set qcbj=(select k.qcbj from kept_costs k where k.id=spzhd.id), qkcsl=(select "
            u"k.qkcsl from kept_costs k where k.id=spzhd.id) where id in (select id from kept_costs)"_s);
    db.exec(u"drop table kept_costs"_s);
}
