#include "analysis/logic/invariants_rules.h"
#include "kit/db/cells.h"

#include <QHash>
#include <QSet>

#include <limits>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace invariants {

namespace {

bool hasTable(Db& db, const char* name) {
    return db.count(u"select count(*) from sqlite_master where type='table' and name=?"_s, {S(name)}) > 0;
}

} // namespace

// The employee bill list holds one row per bill of the four headers whose
// number no change has made stale since, with the bill's values as they are
// and the profit its ledger rows sum to, and no row of a bill that is gone;
// its id is the header's own in the band of its kind. Once the file keeps
// its record that holds of every row. While the list is written in slices,
// it holds below the written mark, where the lists read it, of the bills
// that have a number (a change to one without cannot name it); above the
// mark the rows are not read. The record of the whole list and the mark of
// a writing never stand together.
void employeeBillRows(Db& db, QStringList& out) {
    if (!hasTable(db, "tempygb_state") || !hasTable(db, "tempygb_fill"))
        return;
    const bool built = db.count(u"select count(*) from tempygb_state"_s) > 0;
    const QVariant upto = db.scalar(u"select max(upto) from tempygb_fill"_s);
    if (built && !upto.isNull())
        out << u"tempygb_fill: a writing's mark %1 beside the record of the whole list"_s.arg(upto.toString());
    if (!built && upto.isNull())
        return; // nothing written yet
    // Rows and bills below this id are written.
    const qint64 below = built ? std::numeric_limits<qint64>::max() : upto.toLongLong();
    const auto written = [&](qint64 id, const QVariant& number) {
        return id < below && (built || !number.isNull());
    };
    QSet<QString> stale;
    for (const Row& r : db.query(u"select djh from tempygb_stale"_s).rows)
        stale.insert(r.text(u"djh"));
    QHash<QString, Currency> profit;
    // Added row by row, exact.
    EachRow(db, u"select djh, lr from spzhd where djh is not null"_s,
            [&](const Cells& c) { profit[c.text(0)] += c.money(1); });
    const QStringList texts = {u"djh"_s, u"kdrq"_s, u"djlx"_s, u"fkfs"_s, u"jsr"_s, u"kh"_s, u"ghs"_s, u"ck"_s,
                               u"czy"_s, u"bz"_s};
    const QStringList sums = {u"ysje"_s, u"ys"_s, u"wsje"_s, u"lr"_s};
    struct Kind {
        const char* header;
        qint64 band;
        const char* type;
        const char* columns; // as djh,kdrq,fkfs,jsr,kh,ghs,ck,ysje,ys,wsje
        int sign;
        bool profit;
    };
    struct Bill {
        QVariantList texts;
        Currency sums[4];
        bool seen = false;
    };
    std::map<qint64, Bill> bills; // in id order, for the bills without a row
    const QStringList named = {u"djh"_s, u"kdrq"_s, u"fkfs"_s, u"jsr"_s, u"kh"_s, u"ghs"_s, u"ck"_s,
                               u"ysje"_s, u"ys"_s, u"wsje"_s};
    for (const Kind& k :
         {Kind{"xsd", 0, "销售出库", "xsid,xsrq,fkfs,xsjsr,khmc,null,chck,ysje,ys,wsje", 1, true},
          Kind{"xsthd", qint64(1) << 40, "销售退货", "tsid,tsrq,fkfs,tsjsr,khmc,null,shck,yfje,yf,wfje", -1, true},
          Kind{"rkd", qint64(2) << 40, "采购入库", "rkid,rkrq,fkfs,rkjsr,null,ghs,shck,yfje,yf,wfje", 1, false},
          Kind{"thd", qint64(3) << 40, "采购退货", "thid,thrq,tkfs,thjsr,null,ghs,thck,ytje,yt,wtje", -1, false}}) {
        const QStringList from = S(k.columns).split(u',');
        QString select;
        for (int i = 0; i < named.size(); ++i)
            select += u",%1 as %2"_s.arg(from[i], named[i]);
        for (const Row& r : db.query(u"select id%1,czy,bz from %2"_s.arg(select, S(k.header))).rows) {
            const qint64 id = k.band + r.value(u"id").toLongLong();
            if (stale.contains(r.text(u"djh")) || !written(id, r.value(u"djh")))
                continue;
            Bill b;
            for (const QString& c : texts)
                b.texts << (c == u"djlx"_s ? QVariant(S(k.type)) : r.value(c));
            for (int i = 0; i < 3; ++i)
                b.sums[i] = r.money(sums[i]) * k.sign;
            if (k.profit)
                b.sums[3] = profit.value(r.text(u"djh"));
            bills.emplace(id, std::move(b));
        }
    }
    for (const Row& r : db.query(u"select id,%1,%2 from tempygb where id<? order by id"_s.arg(texts.join(u','),
                                                                                             sums.join(u',')),
                                 {below})
                            .rows) {
        const QString name = u"tempygb %1 (%2)"_s.arg(r.text(u"id"), r.text(u"djh"));
        if (stale.contains(r.text(u"djh")) || !written(r.value(u"id").toLongLong(), r.value(u"djh")))
            continue;
        const auto b = bills.find(r.value(u"id").toLongLong());
        if (b == bills.end()) {
            out << u"%1: no such bill"_s.arg(name);
            continue;
        }
        Bill& bill = b->second;
        bill.seen = true;
        for (int i = 0; i < texts.size(); ++i)
            if (r.value(texts[i]) != bill.texts[i] || r.value(texts[i]).isNull() != bill.texts[i].isNull())
                out << u"%1: %2 \u201c%3\u201d, its bill \u201c%4\u201d"_s.arg(name, texts[i], r.text(texts[i]),
                                                                                  bill.texts[i].toString());
        for (int i = 0; i < sums.size(); ++i)
            if (r.money(sums[i]) != bill.sums[i])
                out << u"%1: %2 %3, its bill %4"_s.arg(name, sums[i], r.money(sums[i]).toString(),
                                                        bill.sums[i].toString());
    }
    for (const auto& [id, bill] : bills)
        if (!bill.seen)
            out << u"%1 %2: no row in tempygb%3"_s.arg(bill.texts[2].toString(), bill.texts[0].toString(),
                                                       built ? QString() : u" below its mark %1"_s.arg(below));
}

} // namespace invariants
