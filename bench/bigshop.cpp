/*
 * Generates a shop's trading history as a database file, for benchmarks that need a large and
 * repeatable data set. BuildBigShop walks the calendar one day at a time, writes the bills through
 * prepared Insert statements and keeps stock, serials, cost prices, accounts and commission in
 * memory. The closing tables are written from that memory after the last day, so a change to any
 * bill has to move the tables and the running state together. BigShopPath is the entry: it builds
 * the file when it is absent and otherwise reuses it after MatchSchemaIndexes has brought its
 * schema up to date.
 */
#include "bigshop.h"

#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "app/logic/upgrade.h"
#include "purchase/logic/paymode.h"
#include "sales/logic/commission.h"
#include "support/logic/support.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Goods are numbered from 0 and the first 12000 are handsets, so g < Handsets tells the two kinds
// apart. The picks below rely on Handsets and Goods being multiples of both Suppliers and
// Warehouses, and on Suppliers being a multiple of Warehouses; change one figure and check these
// divisions.
constexpr int Goods = 20000, Handsets = 12000, Customers = 5000, Suppliers = 200, Employees = 100,
              Warehouses = 5;
const QDate First(2019, 6, 1);

using Value = std::variant<std::monostate, qint64, double, QByteArray>;

// One insert prepared once and run per row, the values bound by position.
class Insert {
public:
    // The number of placeholders comes from the commas in the column list: "khmc,pyjm,dh" has two,
    // which gives (?,?,?). Table and columns go into the SQL as they stand, and a name the schema
    // lacks throws here, before a row is written.
    Insert(sqlite3* db, const char* table, const char* columns) : db_(db) {
        const int n = static_cast<int>(QByteArray(columns).count(',')) + 1;
        QByteArray sql = QByteArray("insert into ") + table + " (" + columns + ") values (?";
        for (int i = 1; i < n; ++i)
            sql += ",?";
        sql += ')';
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st_, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // The statement must be finalized while its connection is still open, so an Insert is declared
    // after the Db it writes to and is destroyed before it.
    ~Insert() { sqlite3_finalize(st_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Pass one value per column, in the order of the column list. A reset keeps the bindings, so a
    // value left out at the end would silently repeat that of the previous row. An empty Value
    // binds NULL.
    void row(std::initializer_list<Value> values) {
        int i = 0;
        for (const Value& v : values) {
            ++i;
            if (auto p = std::get_if<qint64>(&v))
                sqlite3_bind_int64(st_, i, *p);
            else if (auto d = std::get_if<double>(&v))
                sqlite3_bind_double(st_, i, *d);
            else if (auto t = std::get_if<QByteArray>(&v))
                sqlite3_bind_text(st_, i, t->constData(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st_, i);
        }
        // The result is kept and the statement reset before the check, so that it is ready for the
        // next row and no longer in progress when the transaction commits.
        const int rc = sqlite3_step(st_);
        sqlite3_reset(st_);
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)));
        ++rows;
    }
    // Counts the rows that went in, not the attempts; the figures BuildBigShop returns are sums of
    // these.
    qint64 rows = 0;

private:
    // Borrowed from the Db and kept for the error text.
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

QByteArray u8(const QString& s) {
    return s.toUtf8();
}
// Codes count from 1 while g counts from 0: g = 0 is SP000001 and g = 19999 is SP020000.
QByteArray goodsCode(int g) {
    return QByteArray("SP") + QByteArray::number(g + 1).rightJustified(6, '0');
}
QByteArray goodsName(int g) {
    return u8((g < Handsets ? u"手机%1"_s : u"配件%1"_s).arg(g + 1));
}
QByteArray supplier(int s) {
    return u8(u"供货商%1"_s.arg(s));
}
QByteArray customer(int c) {
    return u8(u"客户%1"_s.arg(c));
}
QByteArray warehouse(int w) {
    return u8(u"仓库%1"_s.arg(w));
}
QByteArray employee(int e) {
    return u8(u"员工%1"_s.arg(e));
}
// The running number is added to a fixed base, so serial 0 reads IMEI860000000000000 and distinct
// numbers give distinct serials.
QByteArray serial(qint64 n) {
    return QByteArray("IMEI") + QByteArray::number(860000000000000LL + n);
}
// Prefix, day and a four-digit number: "RK", 1 June 2019 and 1 give RK201906010001. The numbers
// start again each day, so callers sharing a prefix within one table keep their ranges of n apart.
QByteArray billNo(const char* prefix, const QDate& d, int n) {
    return prefix + d.toString(u"yyyyMMdd"_s).toLatin1() + QByteArray::number(n).rightJustified(4, '0');
}
// A goods item's own supplier and the warehouse its receipts go to.
int supplierOf(int g) {
    // As Suppliers is a multiple of Warehouses, the goods of one supplier share one home
    // warehouse: g = 12203 has supplier 3 and warehouse 3. The receipt header depends on this when
    // it names a single warehouse.
    return g % Suppliers;
}
int homeOf(int g) {
    return g % Warehouses;
}
// A goods item's price on every receipt, and its price on every sale.
Currency cost(int g) {
    // Handsets cost 800 to 2750 in steps of 50 and accessories 10 to 99: g = 41 costs 850 and g =
    // 12000 costs 40.
    return g < Handsets ? 800 + (g % 40) * 50 : 10 + g % 90;
}
// A fifth above the cost, worked out on the raw figure: a cost of 850 sells at 1020. The
// multiplication comes before the division so that no remainder is dropped early.
Currency price(int g) {
    return Currency::fromRaw(cost(g).raw() * 6 / 5);
}
Value money(Currency c) {
    return c.toDouble();
}

// Running totals of one customer or supplier: what the bills came to and how much of it was
// settled. The open balance is not kept but worked out as due - done when the accounts are
// written.
struct Accounts {
    Currency due, done;
};

// A sales line of an accessory that may come back the same day.
struct Sold {
    // The bill number and day are held as the text already written; the parties and goods below
    // are indexes, because a return must find the seller's commission and the stock again.
    QByteArray bill, day;
    int employee, customer, goods, warehouse;
    Currency price;
    bool back = false;
};

} // namespace

// Replaces whatever file is at path and returns the counts of what it wrote. The same years and
// constants make the same sequence of picks and so the same bills. The master data goes in first,
// then the days in order, then the closing balances.
BigShopCounts BuildBigShop(const QString& path, int years) {
    // The last day is included in the loop: five years from 1 June 2019 end on 31 May 2024. Ending
    // on the last day of a month lets the final month have its pay run too.
    const QDate last = First.addYears(years).addDays(-1);
    QFile::remove(path);
    CreateDatabase(path, DatabasePassword(), SqlDir());
    Db db(path, DatabasePassword());
    // Spares the waits for the disk. A power cut could spoil the file, which matters little for
    // data that can be generated again. SQLite refuses this change inside a transaction, so it
    // comes before one is opened.
    db.exec(u"pragma synchronous=off"_s);
    sqlite3* h = db.handle();
    const QByteArray op = u8(u"系统管理员"_s), unit = u8(u"台"_s), black = u8(u"黑"_s),
                     origin = u8(u"深圳"_s);
    const QByteArray cash = u8(PayCash.toString()), onAccount = u8(PayOnAccount.toString()), retail = u8(u"零售"_s);
    // The seed is fixed and the C++ standard defines this generator's output, so runs can be
    // compared. A pick added or removed anywhere shifts all the later ones and yields a different
    // shop.
    std::mt19937 rnd(28);
    // Gives 0 to n - 1, and n must be above zero. The plain remainder is used because the results
    // of the standard distributions may differ between libraries.
    auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };

    // One transaction spans the whole history; without it each insert would be a commit of its
    // own.
    Transaction tx(db);
    {
        // The statements for the master data live in this block alone, as nothing adds parties or
        // warehouses once trading starts.
        Insert kh(h, "khxx", "khmc,pyjm,dh"), gh(h, "ghsxx", "ghsmc,pyjm,dh"),
            yg(h, "ygxx", "gh,xm,pyjm,jbgz,btgz"), ck(h, "ckxx", "ckmc,pyjm");
        for (int c = 0; c < Customers; ++c)
            kh.row({customer(c), QByteArray("KH") + QByteArray::number(c),
                    QByteArray::number(13800000000LL + c)});
        for (int s = 0; s < Suppliers; ++s)
            gh.row({supplier(s), QByteArray("GHS") + QByteArray::number(s),
                    QByteArray::number(13900000000LL + s)});
        for (int e = 0; e < Employees; ++e)
            yg.row({QByteArray::number(e + 1).rightJustified(4, '0'), employee(e), QByteArray("YG"), 2000.0,
                    300.0});
        for (int w = 0; w < Warehouses; ++w)
            ck.row({warehouse(w), QByteArray("CK")});
        Insert ys(h, "ys", "ysmc,pyjm"), dw(h, "jldw", "dwmc,pyjm"), gz(h, "wxgzlx", "gzmc,pyjm");
        for (const char16_t* c : {u"黑", u"白", u"金", u"蓝"})
            ys.row({u8(QString::fromUtf16(c)), QByteArray("YS")});
        for (const char16_t* c : {u"台", u"个", u"条"})
            dw.row({u8(QString::fromUtf16(c)), QByteArray("DW")});
        for (const char16_t* c : {u"不开机", u"屏幕损坏", u"无信号"})
            gz.row({u8(QString::fromUtf16(c)), QByteArray("GZ")});
    }

    // These statements stay prepared for all the days. The table spzhd has two: spzhdIn serves
    // receipts and fills qcbj and qkcsl with the cost price and stock before the line, while spzhd
    // serves the other movements and fills qrq instead. Both have to be counted for the ledger
    // total.
    Insert rkd(h, "rkd", "rkid,rkrq,ghs,shck,fkfs,yfje,yf,wfje,rkjsr,czy"),
        rkinfo(h, "rkinfo",
               "rkid,rkid_bak,spbh,spmc,peijian,ys,dw,cd,jhj,sl,zje,ch_id,rkrq,rkjsr,czy,ck,ghs"),
        spzhd(h, "spzhd", "bj,djlx,djh,kdrq,spbh,spmc,peijian,ys,dw,cd,dj,sl,zje,lr,jsr,czy,ck,ghs,kh,ch_id,qrq"),
        spzhdIn(h, "spzhd",
                "bj,djlx,djh,kdrq,spbh,spmc,peijian,ys,dw,cd,dj,sl,zje,lr,jsr,czy,ck,ghs,kh,ch_id,qcbj,qkcsl"),
        djxh(h, "djxh", "bj,djh"), fk(h, "ghsyfkinfo", "fkid,fkrq,ghs,fkje,jsr,czy,rkid"),
        thd(h, "thd", "thid,thrq,ghs,thck,tkfs,ytje,yt,wtje,thjsr,czy"),
        thinfo(h, "thinfo", "thid,thid_bak,spbh,spmc,peijian,ys,dw,cd,dj,sl,zje,ch_id,thrq,thjsr,czy,ck,ghs"),
        tk(h, "ghsytkinfo", "tkid,tkrq,ghs,tkje,jsr,czy,djid"),
        ghsytk(h, "ghsytk", "djlx,djid,kdrq,ghs,tkfs,ytje,yt,wtje,jsr,czy"),
        ghsCombined(h, "ghsjbfldtemp", "djlx,djid,kdrq,ghsmc,tkfs,ytje,yt,wtje,jsr,czy"),
        khCombined(h, "khjbfldtemp", "djlx,djid,kdrq,khmc,fkfs,yfje,yf,wfje,jsr,czy"),
        xsd(h, "xsd", "xsid,xsrq,xsjsr,khmc,chck,fkfs,xslx,ysje,ys,wsje,czy"),
        xsinfo(h, "xsinfo",
               "xsid,xsid_bak,xsrq,xsjsr,khmc,chck,spbh,spmc,peijian,ys,dw,cd,dj,sl,zje,ch_id,ghs,czy"),
        xsjl(h, "xsjl", "xsid,xsrq,xsjsr,khmc,chck,spbh,spmc,peijian,ys,dw,cd,ch_id,dj,sl,zje,czy,ghs"),
        xssp(h, "xsspinfo", "xsid,xsrq,xsjsr,khmc,chck,spbh,spmc,peijian,ys,dw,cd,ch_id,dj"),
        tc(h, "ygz_tc_info",
           "yf,rq,chck,jsr,khmc,spbh,spmc,peijian,ys,sl,dj,zje,lr,gdtcje,sjtcje,lrtcje,ztcje,dh,gdtc,sjtc,lrtc"),
        sk(h, "khyskinfo", "skid,skrq,khmc,skje,jsr,czy,xsid"),
        xsthd(h, "xsthd", "tsid,tsrq,tsjsr,khmc,shck,fkfs,yfje,yf,wfje,czy"),
        xsthinfo(h, "xsthinfo",
                 "tsid,tsid_bak,tsrq,thjsr,czy,shck,khmc,spbh,spmc,peijian,ys,dw,cd,dj,sl,zje,ch_id,gmjsr,"
                 "chck,xsid"),
        xsthjl(h, "xsthjl", "tsid,thmxid,xsjlid,ghs,sl,zje"),
        khfk(h, "khyfkinfo", "fkid,fkrq,khmc,fkje,jsr,czy,djid"),
        khyfk(h, "khyfk", "djlx,djid,kdrq,khmc,fkfs,yfje,yf,wfje,jsr,czy"),
        dbd(h, "dbd", "dbid,dbrq,dcck,drck,jsr,czy"),
        dbinfo(h, "dbinfo", "dbid,dbid_bak,spbh,spmc,peijian,ys,dw,cd,ch_id,sl,ghs,dbrq,jsr,czy,dcck"),
        pdd(h, "pdd", "pddh,pdrq,pdck,pdr,czy"),
        pddinfo(h, "pddinfo",
                "pddh,pddh_bak,ck,spbh,spmc,peijian,ys,dw,cd,ghs,cbj,kcsl,pdsl,yksl,ykje,pdrq,pdr,czy"),
        jbd(h, "ghsjbd", "jbid,jbrq,ghsmc,tkfs,jsr,czy"),
        jbinfo(h, "ghsjbinfo",
               "djid,djid_bak,kdrq,ghsmc,spbh,spmc,peijian,ys,dw,cd,yjj,xjj,djc,sl,zje,jsr,czy"),
        kjbd(h, "khjbd", "jbid,jbrq,khmc,fkfs,jsr,czy"),
        kjbinfo(h, "khjbinfo",
                "djid,djid_bak,kdrq,khmc,spbh,spmc,peijian,ys,dw,cd,ysj,xsj,djc,sl,zje,jsr,czy"),
        fld(h, "ghsfld", "flid,flrq,ghsmc,tkfs,jsr,czy"),
        flinfo(h, "ghsflinfo", "djid,djid_bak,kdrq,ghsmc,spbh,spmc,peijian,ys,dw,cd,dj,sl,zje,jsr,czy"),
        kfld(h, "khfld", "flid,flrq,khmc,fkfs,jsr,czy"),
        kflinfo(h, "khflinfo", "djid,djid_bak,kdrq,khmc,spbh,spmc,peijian,ys,dw,cd,dj,sl,zje,jsr,czy"),
        wxd(h, "wxd",
            "wxdh,sxrq,sxjsr,khmc,lxdh,spbh,spmc,ys,ch_id,gmrq,chck,gmjsr,sfgb,wxzt,wxzfy,qjrq,qjjsr"),
        wxdinfo(h, "wxdinfo", "wxdh,wxrq,wxfy,wxr,czy,wxxm"), ygz(h, "ygz", "yf,jbgz,btgz,jcje,tcje,hjje"),
        ygzInfo(h, "ygz_info", "yf,gh,xm,jbgz,btgz,jcje,tcje,hjje");

    // What is in stock as the days go by: quantities per goods item and
    // warehouse (the supplier is the item's own), the serials of each
    // handset model at its home warehouse, and each item's cost price as its
    // receipts and price protections move it.
    std::vector<std::array<qint64, Warehouses>> held(Goods);
    // Receipts add at the back and sales take from the front, so the handset longest in stock is
    // sold first. The length of a queue equals the item's held quantity.
    std::vector<std::deque<qint64>> serials(Handsets);
    std::vector<qint64> receivedOn; // by serial: the day (Julian) its receipt brought it in
    // Empty until the item's first receipt, and then written as NULL rather than as a cost of
    // zero.
    std::vector<std::optional<Currency>> costNow(Goods);
    // Keyed by the party's index, with bills and refunds apart. A party enters a map with its
    // first bill of that kind.
    std::map<int, Accounts> supplierPay, supplierRefund, customerDue, customerRefund;
    std::map<std::pair<QString, int>, Currency> commission; // (month, employee) -> total
    qint64 nextSerial = 0;
    BigShopCounts made;
    const QByteArray rkType = u8(u"采购入库"_s), thType = u8(u"采购退货"_s), xsType = u8(u"销售出库"_s),
                     tsType = u8(u"销售退货"_s), returnBook = u8(u"退货单"_s);
    // Every goods item earns 5 a line, 1% of the amount and 10% of the profit.
    const Currency fixedRate = 5, salesRate = 1, profitRate = 10;
    // Reads the cost price at the moment of the call. A day's receipts come before its sales and
    // its price protection after the returns, so a return finds the same cost as the sale it
    // undoes and reverses exactly the same commission.
    const auto commissionAt = [&](int g, Currency amount) {
        return ComputeCommission({fixedRate, salesRate, profitRate, costNow[g].value_or(Currency())}, 1, amount);
    };
    // The stock over all warehouses, since an item has one cost price wherever it lies.
    const auto stockOf = [&](int g) {
        qint64 total = 0;
        for (qint64 q : held[g])
            total += q;
        return total;
    };
    // The order the bills that move stock were saved in.
    const auto saved = [&](const char* bj, const QByteArray& no) { djxh.row({QByteArray(bj), no}); };

    // The order within a day matters: receipts fill the stock before sales draw on it, returns
    // need the day's sales, and the month's pay must come after the last return. It is also the
    // order in which djxh records the bills.
    for (QDate d = First; d <= last; d = d.addDays(1)) {
        const QByteArray day = d.toString(u"yyyy-MM-dd"_s).toLatin1();
        const QString month = d.toString(u"yyyy-MM"_s);
        // Receipts: 12 a day of 20 lines, 6 of 7 lines a handset with its serial.
        for (int b = 0; b < 12; ++b) {
            const int s = pick(Suppliers);
            const QByteArray no = billNo("RK", d, b + 1), who = employee(pick(Employees));
            Currency total;
            for (int l = 0; l < 20; ++l) {
                const bool handset = l % 7 != 0;
                int g = (handset ? pick(Handsets / Suppliers) * Suppliers
                                 : Handsets + pick((Goods - Handsets) / Suppliers) * Suppliers) +
                        s;
                const int w = homeOf(g);
                const qint64 qty = handset ? 1 : 10;
                // Takes the number before nextSerial is raised below; the row and the queue would
                // otherwise name different serials.
                const Value ch = handset ? Value(serial(nextSerial)) : Value();
                // Both lists grow in the same step, which is what lets receivedOn be indexed by
                // the serial's number.
                if (handset) {
                    serials[g].push_back(nextSerial++);
                    receivedOn.push_back(d.toJulianDay());
                }
                const Currency amount = cost(g) * qty;
                // Moving average over the stock before the line.
                const qint64 before = stockOf(g);
                // Copied before the new average replaces it, because the ledger row records the
                // cost price as it was ahead of this line.
                const std::optional<Currency> was = costNow[g];
                // With nothing in stock the average starts afresh from this receipt. Otherwise
                // three pieces at 800 and one arriving at 850 give (850 + 2400) / 4 = 812.50. The
                // stock is read before the line is added to held; the other way round the new
                // pieces would be counted twice.
                costNow[g] = before == 0 ? cost(g) : (amount + was.value_or(Currency()) * before) / (qty + before);
                held[g][w] += qty;
                total += amount;
                rkinfo.row({no, no + "PC", goodsCode(g), goodsName(g), QByteArray(), black, unit, origin,
                            money(cost(g)), qty, money(amount), ch, day, who, op, warehouse(w), supplier(s)});
                spzhdIn.row({QByteArray("rk"), rkType, no, day, goodsCode(g), goodsName(g), QByteArray(), black,
                             unit, origin, money(cost(g)), qty, money(amount), 0.0, who, op, warehouse(w),
                             supplier(s), Value(), ch, was ? money(*was) : Value(), before});
            }
            // Receipts 0, 3, 6 and 9 of the day stay on account and the other eight are paid in
            // full. There are no part payments, so either the paid or the open amount is zero.
            const bool paid = b % 3 != 0;
            rkd.row({no, day, supplier(s), warehouse(s % Warehouses), paid ? cash : onAccount, money(total),
                     money(paid ? total : Currency()), money(paid ? Currency() : total), who, op});
            if (paid)
                fk.row({billNo("FK", d, b + 1), day, supplier(s), money(total), who, op, no});
            // Entered once the bill's lines are in; the order of these calls is the save order the
            // shop ends up with.
            saved("rk", no);
            // The bill counts as due whether or not it is paid, and the difference becomes the
            // supplier's open balance.
            supplierPay[s].due += total;
            supplierPay[s].done += paid ? total : Currency();
        }
        // Sales: 62 a day of 5 lines, 1 in 10 a handset. What an accessory
        // line leaves to return is written once the day's returns are known.
        std::vector<Sold> sold;
        for (int b = 0; b < 62; ++b) {
            const int c = pick(Customers), e = pick(Employees);
            const QByteArray no = billNo("XS", d, b + 1), who = employee(e), cu = customer(c);
            // A bill draws on one warehouse, and its lines are picked among goods whose home that
            // is.
            const int w = pick(Warehouses);
            Currency total;
            int lines = 0;
            for (int l = 0; l < 5; ++l) {
                // This holds for the first line of the even-numbered bills alone: b = 2, l = 0
                // gives 10, while an odd b gives 5 to 9 as the last digit. That makes up to 31
                // handset lines a day.
                const bool handset = (b * 5 + l) % 10 == 0;
                int g = -1;
                // Tries up to 30 random goods of this warehouse until one is in stock. The bound
                // keeps the search from running on in the first days, when the shelves are nearly
                // empty.
                for (int tries = 0; tries < 30 && g < 0; ++tries) {
                    const int t = handset ? pick(Handsets / Warehouses) * Warehouses + w
                                          : Handsets + pick((Goods - Handsets) / Warehouses) * Warehouses + w;
                    if (handset ? !serials[t].empty() : held[t][w] > 0)
                        g = t;
                }
                // No stock found in the tries allowed: the bill simply has a line less.
                if (g < 0)
                    continue;
                Value ch, inStockSince;
                if (handset) {
                    ch = serial(serials[g].front());
                    // The day of receipt is looked up through the front serial, so this has to
                    // happen before the serial leaves the queue.
                    inStockSince = u8(QDate::fromJulianDay(receivedOn[serials[g].front()]).toString(u"yyyy-MM-dd"_s));
                    serials[g].pop_front();
                }
                // Handsets are taken off here as well as from their queue, to keep the two in
                // step.
                --held[g][w];
                ++lines;
                const Currency p = price(g);
                const CommissionAmounts cm = commissionAt(g, p);
                total += p;
                xsinfo.row({no, no + "PC", day, who, cu, warehouse(w), goodsCode(g), goodsName(g),
                            QByteArray(), black, unit, origin, money(p), qint64(1), money(p), ch,
                            supplier(supplierOf(g)), op});
                // Handsets do not come back in this shop, so their xsjl row is final and written
                // at once. Accessories wait in sold until the returns are chosen.
                if (handset) {
                    xsjl.row({no, day, who, cu, warehouse(w), goodsCode(g), goodsName(g), QByteArray(), black,
                              unit, origin, ch, money(p), qint64(1), money(p), op, supplier(supplierOf(g))});
                    xssp.row({no, day, who, cu, warehouse(w), goodsCode(g), goodsName(g), QByteArray(), black,
                              unit, origin, ch, money(p)});
                } else
                    sold.push_back({no, day, e, c, g, w, p});
                tc.row({u8(month), day, warehouse(w), who, cu, goodsCode(g), goodsName(g), QByteArray(), black,
                        qint64(1), money(p), money(p), money(cm.profit), money(cm.fixed), money(cm.onSales),
                        money(cm.onProfit), money(cm.total), no, money(fixedRate), money(salesRate),
                        money(profitRate)});
                // The same amount as in the detail row above, so that the month's pay agrees with
                // the sum of its details.
                commission[{month, e}] += cm.total;
                spzhd.row({QByteArray("xs"), xsType, no, day, goodsCode(g), goodsName(g), QByteArray(), black,
                           unit, origin, money(p), qint64(1), money(p), money(cm.profit), who, op, warehouse(w),
                           supplier(supplierOf(g)), cu, ch, inStockSince});
            }
            // A bill that found no stock gets no header, payment or account entry. Its number is
            // left unused, so the day's numbers may have gaps.
            if (lines == 0)
                continue;
            // Every fourth bill stays on account, b = 0, 4 and so on to 60, which is 16 of the 62.
            const bool paid = b % 4 != 0;
            xsd.row({no, day, who, cu, warehouse(w), paid ? cash : onAccount, retail, money(total),
                     money(paid ? total : Currency()), money(paid ? Currency() : total), op});
            if (paid)
                sk.row({billNo("SK", d, b + 1), day, cu, money(total), who, op, no});
            saved("xs", no);
            customerDue[c].due += total;
            customerDue[c].done += paid ? total : Currency();
        }
        // Every other day a purchase return of accessories.
        if (d.day() % 2 == 0) {
            const int g = Handsets + pick(Goods - Handsets), w = homeOf(g), s = supplierOf(g);
            // Two pieces go back, so fewer than two on the shelf means no return that day; the
            // quantity held can never fall below zero.
            if (held[g][w] >= 2) {
                const QByteArray no = billNo("TH", d, 1), who = employee(pick(Employees));
                held[g][w] -= 2;
                const Currency amount = cost(g) * 2;
                thinfo.row({no, no + "PC", goodsCode(g), goodsName(g), QByteArray(), black, unit, origin,
                            money(cost(g)), qint64(2), money(amount), Value(), day, who, op, warehouse(w),
                            supplier(s)});
                // The ledger takes the return as minus two pieces and a negative amount, whereas
                // the return's own line above is positive. The cost price stays: accessories have
                // no price protection, so their average is the receipt price used here.
                spzhd.row({QByteArray("tk"), thType, no, day, goodsCode(g), goodsName(g), QByteArray(), black,
                           unit, origin, money(cost(g)), qint64(-2), money(-amount), 0.0, who, op, warehouse(w),
                           supplier(s), Value(), Value(), Value()});
                thd.row({no, day, supplier(s), warehouse(w), cash, money(amount), money(amount), 0.0, who, op});
                tk.row({billNo("TK", d, 1), day, supplier(s), money(amount), who, op, no});
                ghsytk.row({returnBook, no, day, supplier(s), cash, money(amount), money(amount), 0.0, who, op});
                saved("tk", no);
                supplierRefund[s].due += amount;
                supplierRefund[s].done += amount;
            }
        }
        // Three accessories sold today come back, each into the warehouse it left.
        for (int b = 0; b < 3 && !sold.empty(); ++b) {
            // The same line may be drawn twice and is then passed over, so a day with accessory
            // sales has one to three returns. The lines are only marked here, because their xsjl
            // rows, written next, depend on the mark.
            Sold& line = sold[pick(int(sold.size()))];
            if (line.back)
                continue;
            line.back = true;
        }
        // The keys point into sold, so nothing may be added to that vector from here on.
        std::map<const Sold*, qint64> returnable; // the line's xsjl row
        for (const Sold& l : sold) {
            const int g = l.goods;
            // A returned line is written with quantity and amount 0, a kept one with 1 and its
            // price. The unit price stays in both cases.
            xsjl.row({l.bill, l.day, employee(l.employee), customer(l.customer), warehouse(l.warehouse),
                      goodsCode(g), goodsName(g), QByteArray(), black, unit, origin, Value(), money(l.price),
                      qint64(l.back ? 0 : 1), money(l.back ? Currency() : l.price), op, supplier(supplierOf(g))});
            // Read straight after the insert, since SQLite gives the row of the connection's
            // latest insert.
            returnable[&l] = sqlite3_last_insert_rowid(h);
        }
        int returns = 0;
        for (const Sold& l : sold) {
            if (!l.back)
                continue;
            const int g = l.goods, w = l.warehouse, c = l.customer;
            // The employee who takes the goods back is drawn anew and may differ from the seller,
            // who is the one to lose the commission.
            const QByteArray no = billNo("TS", d, ++returns), who = employee(pick(Employees)), cu = customer(c);
            const Currency p = l.price;
            const CommissionAmounts cm = commissionAt(g, p);
            ++held[g][w];
            xsthinfo.row({no, no + "PC", day, who, op, warehouse(w), cu, goodsCode(g), goodsName(g), QByteArray(),
                          black, unit, origin, money(p), qint64(1), money(p), Value(), employee(l.employee),
                          warehouse(w), l.bill});
            // Must be read before the commission row below is inserted, which would replace it.
            const qint64 lineId = sqlite3_last_insert_rowid(h);
            // Undoes the sale's commission with the same figures negated. Sale and return share
            // the day, hence also the month whose pay is affected.
            tc.row({u8(month), day, warehouse(w), employee(l.employee), cu, goodsCode(g), goodsName(g),
                    QByteArray(), black, qint64(-1), money(p), money(-p), money(-cm.profit), money(-cm.fixed),
                    money(-cm.onSales), money(-cm.onProfit), money(-cm.total), no, money(fixedRate),
                    money(salesRate), money(profitRate)});
            commission[{month, l.employee}] -= cm.total;
            spzhd.row({QByteArray("ts"), tsType, no, day, goodsCode(g), goodsName(g), QByteArray(), black, unit,
                       origin, money(p), qint64(-1), money(-p), money(-cm.profit), who, op, warehouse(w),
                       supplier(supplierOf(g)), cu, Value(), Value()});
            // Ties the return's line to the sales row it gives back, through the two row numbers
            // kept above.
            xsthjl.row({no, lineId, returnable[&l], supplier(supplierOf(g)), qint64(1), money(p)});
            saved("ts", no);
            xsthd.row({no, day, who, cu, warehouse(w), cash, money(p), money(p), 0.0, op});
            // Numbered from 101, apart from the customer payments of the weekly bills, which carry
            // 0001.
            khfk.row({billNo("FK", d, 100 + returns), day, cu, money(p), who, op, no});
            khyfk.row({returnBook, no, day, cu, cash, money(p), money(p), 0.0, who, op});
            customerRefund[c].due += p;
            customerRefund[c].done += p;
        }
        // A transfer of accessories and a repair every day; each week a
        // stocktaking that found the count right, a price protection and a
        // rebate each way.
        {
            // The goods go to the next warehouse, with the last passing to the first: from 4 to (4
            // + 1) % 5 = 0.
            const int g = Handsets + pick(Goods - Handsets), from = homeOf(g), to = (from + 1) % Warehouses;
            if (held[g][from] >= 3) {
                const QByteArray no = billNo("DB", d, 1), who = employee(pick(Employees));
                // The total stays the same and no spzhd row is written. Sales look for goods in
                // their home warehouse alone, so transferred pieces remain where they went.
                held[g][from] -= 3;
                held[g][to] += 3;
                dbinfo.row({no, no + "PC", goodsCode(g), goodsName(g), QByteArray(), black, unit, origin,
                            Value(), qint64(3), supplier(supplierOf(g)), day, who, op, warehouse(from)});
                dbd.row({no, day, warehouse(from), warehouse(to), who, op});
                saved("db", no);
            }
            const QByteArray wx = billNo("WX", d, 1);
            const int c = pick(Customers);
            // A repair is finished when more than 30 days of the history follow it. In a shop
            // ending on 31 May 2024 that of 30 April is collected and that of 1 May is still open.
            const bool done = d.daysTo(last) > 30;
            // The serial is offset by a thousand million so that it cannot meet one from the
            // receipts, whose numbers start at 0.
            wxd.row({wx, day, employee(pick(Employees)), customer(c), QByteArray("13800000000"),
                     goodsCode(c % Handsets), goodsName(c % Handsets), black,
                     serial(1000000000LL + d.toJulianDay()), day, warehouse(0), employee(0), u8(u"否"_s),
                     u8(done ? u"取机"_s : u"在修"_s), done ? 80.0 : 0.0,
                     done ? Value(u8(d.addDays(7).toString(u"yyyy-MM-dd"_s))) : Value(),
                     done ? Value(employee(1)) : Value()});
            if (done)
                wxdinfo.row({wx, day, 80.0, employee(2), op, u8(u"换屏"_s)});
        }
        if (d.dayOfWeek() == 1) {
            const int w = pick(Warehouses);
            const QByteArray no = billNo("PD", d, 1), who = employee(pick(Employees));
            pdd.row({no, day, warehouse(w), who, op});
            QSet<int> counted;
            for (int l = 0; l < 20; ++l) {
                const int g = pick(Goods);
                // An item drawn twice is counted once, so a stocktaking may have fewer than 20
                // lines.
                if (counted.contains(g))
                    continue;
                counted.insert(g);
                // The counted quantity is the held one, so difference and amount are zero and held
                // needs no change. Goods absent from this warehouse appear with 0.
                pddinfo.row({no, no + "PC", warehouse(w), goodsCode(g), goodsName(g), QByteArray(), black,
                             unit, origin, supplier(supplierOf(g)), money(costNow[g].value_or(Currency()).rounded(2)),
                             held[g][w], held[g][w], qint64(0), 0.0, day, who, op});
            }
            saved("pd", no);
            const int s = pick(Suppliers), c = pick(Customers);
            const QByteArray jb = billNo("JB", d, 1), kj = billNo("KJ", d, 1), fl = billNo("FL", d, 1),
                             kf = billNo("KF", d, 1);
            int g = pick(Handsets / Suppliers) * Suppliers + s;
            // The supplier's price protection covers no more than the stock
            // held, and at least one: a handset of the supplier that is in stock.
            for (int tries = 0; tries < 30 && stockOf(g) == 0; ++tries)
                g = pick(Handsets / Suppliers) * Suppliers + s;
            // Two pieces in stock give 2 × 50 = 100. If the tries above found nothing this is 0
            // and no protection bill is written, but the item g still serves the rebate and
            // customer bills below.
            const qint64 protectedQty = std::min<qint64>(4, stockOf(g));
            const Currency protection = 50, protectedAmount = protection * protectedQty;
            if (protectedQty > 0) {
                jbd.row({jb, day, supplier(s), cash, who, op});
                jbinfo.row({jb, jb + "PC", day, supplier(s), goodsCode(g), goodsName(g), QByteArray(), black, unit,
                            origin, money(cost(g)), money(cost(g) - protection), money(protection), protectedQty,
                            money(protectedAmount), who, op});
                // It lowers the cost price once per line, and takes its
                // place in the save order as it does.
                if (costNow[g])
                    *costNow[g] -= protection;
                // Placed inside the condition, so that a bill that was not written takes no place
                // in the order.
                saved("jb", jb);
            }
            fld.row({fl, day, supplier(s), cash, who, op});
            flinfo.row({fl, fl + "PC", day, supplier(s), goodsCode(g), goodsName(g), QByteArray(), black,
                        unit, origin, 20.0, qint64(10), 200.0, who, op});
            // The numbers begin at 3, clear of the purchase return's 1 on the same day. With a
            // protection bill it takes 0003 and the rebate 0004; without one the rebate takes
            // 0003.
            int refund = 1;
            for (const QByteArray& no2 : {jb, fl}) {
                const bool pp = no2 == jb;
                if (pp && protectedQty == 0)
                    continue;
                // The 200 repeats the rebate line above, 10 pieces at 20; change the two together.
                const Currency amount = pp ? protectedAmount : Currency(200);
                ghsytk.row({u8(pp ? u"价保单"_s : u"返利单"_s), no2, day, supplier(s), cash, money(amount),
                            money(amount), 0.0, who, op});
                ghsCombined.row({u8(pp ? u"价保"_s : u"返利"_s), no2, day, supplier(s), cash, money(amount),
                                 money(amount), 0.0, who, op});
                tk.row({billNo("TK", d, 1 + ++refund), day, supplier(s), money(amount), who, op, no2});
                supplierRefund[s].due += amount;
                supplierRefund[s].done += amount;
            }
            kjbd.row({kj, day, customer(c), cash, who, op});
            // Two pieces at 30 make 60, as do the six at 10 of the rebate below, which is why the
            // loop after them can use 60 for both. Neither bill moves stock or cost price.
            kjbinfo.row({kj, kj + "PC", day, customer(c), goodsCode(g), goodsName(g), QByteArray(), black,
                         unit, origin, money(price(g)), money(price(g) - 30), 30.0, qint64(2), 60.0, who, op});
            kfld.row({kf, day, customer(c), cash, who, op});
            kflinfo.row({kf, kf + "PC", day, customer(c), goodsCode(g), goodsName(g), QByteArray(), black,
                         unit, origin, 10.0, qint64(6), 60.0, who, op});
            for (const QByteArray& no2 : {kj, kf}) {
                const bool pp = no2 == kj;
                khyfk.row({u8(pp ? u"价保单"_s : u"返利单"_s), no2, day, customer(c), cash, 60.0, 60.0, 0.0, who,
                           op});
                khCombined.row({u8(pp ? u"价保"_s : u"返利"_s), no2, day, customer(c), cash, 60.0, 60.0, 0.0, who,
                                op});
                khfk.row({"FK" + no2.mid(2), day, customer(c), 60.0, who, op, no2});
                customerRefund[c].due += 60;
                customerRefund[c].done += 60;
            }
        }
        // Pay at the end of each month, with the month's commission.
        if (d.day() == d.daysInMonth()) {
            Currency jb, bt, tcSum;
            for (int e = 0; e < Employees; ++e) {
                // Looking up an employee without sales creates a zero entry, so all employees get
                // a pay row.
                const Currency t = commission[{month, e}];
                // Total pay is 2000 and 300 plus the commission: 50 of commission gives 2350.
                ygzInfo.row({u8(month), QByteArray::number(e + 1).rightJustified(4, '0'), employee(e), 2000.0,
                             300.0, 0.0, money(t), money(Currency(2300) + t)});
                jb += 2000;
                bt += 300;
                tcSum += t;
            }
            // Summed from the same figures as the employees' rows, so the header agrees with them.
            ygz.row({u8(month), money(jb), money(bt), 0.0, money(tcSum), money(jb + bt + tcSum)});
        }
    }

    // What is left: holdings, the goods' totals, the serials in stock and the running accounts.
    {
        // These tables hold the state at the end and are written once from memory, instead of
        // being updated with each bill.
        Insert kcxx(h, "kcxx", "spbh,spmc,pyjm,peijian,dw,cd,lbmc,kcsl,jj,sj,pfj,zjjj,cbj,gdtc,sjtc,lrtc"),
            sprk(h, "sprkinfo", "spbh,spmc,peijian,ys,rksl,ck,ghs"),
            spch(h, "spch", "spbh,spmc,ch_id,rq,ck,ghs"), yfyt(h, "ghsyfyt", "ghs,yfje,yf,wfje,ytje,yt,wtje"),
            ysyf(h, "khysyf", "khmc,ysje,ys,wsje,yfje,yf,wfje");
        const QByteArray handsetKind = u8(u"手机"_s), partKind = u8(u"配件"_s);
        for (int g = 0; g < Goods; ++g) {
            qint64 total = 0;
            // Only warehouses that hold the item get a sprkinfo row, while the kcxx row below is
            // written for sold-out and never received goods too, with a total of 0.
            for (int w = 0; w < Warehouses; ++w)
                if (held[g][w] != 0) {
                    sprk.row({goodsCode(g), goodsName(g), QByteArray(), black, held[g][w], warehouse(w),
                              supplier(supplierOf(g))});
                    total += held[g][w];
                }
            kcxx.row({goodsCode(g), goodsName(g), QByteArray("SP") + QByteArray::number(g + 1), QByteArray(),
                      unit, origin, g < Handsets ? handsetKind : partKind, total, money(cost(g)), money(price(g)),
                      money(price(g)), money(cost(g)), costNow[g] ? money(*costNow[g]) : Value(),
                      money(fixedRate), money(salesRate), money(profitRate)});
            // What remains in the queues is the stock of handsets. They are never transferred, so
            // the home warehouse is where they lie.
            if (g < Handsets)
                for (qint64 n : serials[g]) {
                    spch.row({goodsCode(g), goodsName(g), serial(n),
                              u8(QDate::fromJulianDay(receivedOn[n]).toString(u"yyyy-MM-dd"_s)),
                              warehouse(homeOf(g)), supplier(supplierOf(g))});
                    ++made.serials;
                }
        }
        // A party without a bill has no running account.
        for (const auto& [s, p] : supplierPay) {
            // The lookup adds an empty entry for a supplier without refunds. It leads to no second
            // row, since the next loop passes over whoever is in supplierPay.
            const Accounts r = supplierRefund[s];
            yfyt.row({supplier(s), money(p.due), money(p.done), money(p.due - p.done), money(r.due),
                      money(r.done), money(r.due - r.done)});
        }
        for (const auto& [s, r] : supplierRefund)
            if (!supplierPay.count(s))
                yfyt.row({supplier(s), 0.0, 0.0, 0.0, money(r.due), money(r.done), money(r.due - r.done)});
        for (const auto& [c, due] : customerDue) {
            const Accounts r = customerRefund[c];
            ysyf.row({customer(c), money(due.due), money(due.done), money(due.due - due.done), money(r.due),
                      money(r.done), money(r.due - r.done)});
        }
        // Customers who never bought but had a price protection or rebate; their purchase figures
        // are zero.
        for (const auto& [c, r] : customerRefund)
            if (!customerDue.count(c))
                ysyf.row({customer(c), 0.0, 0.0, 0.0, money(r.due), money(r.done), money(r.due - r.done)});
    }
    tx.commit();
    // Gathers the statistics SQLite's planner chooses indexes by, once all the rows are in place.
    db.exec(u"analyze"_s);
    made.ledger = spzhd.rows + spzhdIn.rows;
    made.bills = rkd.rows + thd.rows + xsd.rows + xsthd.rows + dbd.rows + pdd.rows + jbd.rows + kjbd.rows +
                 fld.rows + kfld.rows + wxd.rows;
    // Lines of goods bills; those of price protections, rebates and repairs are not counted.
    made.lines = rkinfo.rows + thinfo.rows + xsinfo.rows + xsthinfo.rows + dbinfo.rows + pddinfo.rows;
    return made;
}

namespace {

// A shop kept from an earlier run gets the indexes the schema gained since
// and loses those it dropped, so that the figures are those of the schema as
// it stands.
void MatchSchemaIndexes(const QString& path) {
    QFile file(SqlDir() + u"/schema.sql"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(u"schema.sql not found"_s);
    const QString schema = QString::fromUtf8(file.readAll());
    // Takes a statement from CREATE to the first semicolon, with the index name as the second
    // capture: "CREATE UNIQUE INDEX a_b ON t(x);" yields a_b. The name must directly follow INDEX,
    // and the statement may hold no semicolon within.
    static const QRegularExpression index(u"CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)[^;]*;"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    Db db(path, DatabasePassword());
    // The tables, columns and indexes the schema gained, as a program opening it adds them.
    const bool upgraded = UpgradeDatabase(db);
    int added = 0, dropped = 0;
    QSet<QString> named;
    for (auto it = index.globalMatch(schema); it.hasNext();) {
        const auto m = it.next();
        // Every index of the schema is noted, present or not, because the loop below drops
        // whatever is missing from this set. Matching goes by name, not by definition.
        named.insert(m.captured(2).toLower());
        if (db.count(u"select count(*) from sqlite_master where type='index' and name=?"_s, {m.captured(2)}) >
            0)
            continue;
        db.exec(m.captured(0));
        ++added;
    }
    // Indexes of constraints have no SQL of their own and stay.
    for (const Row& r :
         db.query(u"select name from sqlite_master where type='index' and sql is not null"_s).rows) {
        if (named.contains(r.text(u"name").toLower()))
            continue;
        db.exec(u"drop index \""_s + r.text(u"name") + u"\""_s);
        ++dropped;
    }
    // The planner's statistics are gathered again only after a change, so a shop already up to
    // date opens without that wait.
    if (upgraded || added + dropped > 0) {
        db.exec(u"analyze"_s);
        std::fprintf(stderr, "big shop: %d new indexes added, %d gone from the schema dropped\n", added,
                     dropped);
    }
}

} // namespace

// Returns the path of a shop ready to use; the first call may take minutes to build it. Without
// QY_BIGSHOP the file lies beside the program, for which the QCoreApplication must already exist.
QString BigShopPath(int years) {
    // QY_BIGSHOP keeps the five-year shop elsewhere, e.g. one file for several build folders.
    const QString given = qEnvironmentVariable("QY_BIGSHOP");
    const QString name = u"/bigshop-%1y.db"_s.arg(years);
    // The given path is taken as it is for five years alone. Other lengths append their file name
    // to it without the slash: /d/shop.db and one year give /d/shop.dbbigshop-1y.db, so the shops
    // do not overwrite each other.
    const QString path = given.isEmpty() ? QCoreApplication::applicationDirPath() + name
                         : years == 5   ? given
                                        : given + name.mid(1);
    if (!QFile::exists(path)) {
        // Built under another name and renamed, so that a run stopped half way leaves no shop behind.
        const QString building = path + u".building"_s;
        QElapsedTimer t;
        t.start();
        const BigShopCounts c = BuildBigShop(building, years);
        // BuildBigShop has closed its connection by the time it returns, so the file is complete
        // when it takes its final name.
        QFile::rename(building, path);
        std::fprintf(stderr,
                     "big shop: %lld ledger rows, %lld serials in stock, %lld bills, %lld lines in %.1f s\n",
                     static_cast<long long>(c.ledger), static_cast<long long>(c.serials),
                     static_cast<long long>(c.bills), static_cast<long long>(c.lines), t.elapsed() / 1e3);
    } else {
        // Needed for a kept file only, as one just built already has the current schema.
        MatchSchemaIndexes(path);
    }
    return path;
}
