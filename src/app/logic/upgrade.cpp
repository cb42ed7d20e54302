#include "app/logic/upgrade.h"

#include "app/logic/olderbills.h"
#include "app/logic/savedlines.h"
#include "app/logic/saveorder.h"
#include "app/logic/serials.h"
#include "app/logic/shopschema.h"
#include "app/logic/soldrecords.h"
#include "kit/db/db.h"
#include "kit/db/moneysum.h"
#include "kit/db/pragmascope.h"
#include "kit/text/systemerror.h"

#include "kit/db/cells.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {


// The names of the objects of `kind` ("table", "index", ...) the catalogue holds.
QSet<QString> namesOf(const SchemaCatalogue& catalogue, const QString& kind) {
    QSet<QString> names;
    const QString prefix = kind + u' ';
    for (auto it = catalogue.lowerBound(prefix); it != catalogue.cend() && it.key().startsWith(prefix); ++it)
        names << it.key().mid(prefix.size());
    return names;
}

// Indexes an earlier version made that newer ones replaced: every save
// would go on paying for them.
const char16_t* const Replaced[] = {u"idx_rkinfo_spbh_rkid_sl_zje", u"idx_thinfo_spbh_thid_sl_zje",
                                    u"idx_xsinfo_spbh_xsid_sl_zje", u"idx_xsthinfo_spbh_tsid_sl_zje",
                                    u"idx_kcxx_spbh",  u"idx_rkinfo_spbh", u"idx_spzhd_djh", u"idx_thinfo_spbh",
                                    u"idx_xsinfo_spbh", u"idx_xsthinfo_spbh", u"idx_ygz_tc_info_spbh",
                                    u"idx_ygz_tc_info_spbh_lr", u"idx_ygz_tc_info_khmc", u"idx_ygz_tc_info_jsr"};

// Tables whose ids are places handed out once (AUTOINCREMENT in the schema),
// with the highest place that rows elsewhere may remember: a file made
// before kept no sequence, so the newest row's id, once removed, was handed
// out again.
struct Sequenced {
    const char16_t* table;
    const char16_t* remembered; // select of the highest id kept elsewhere
};
const Sequenced SequencedTables[] = {
    {u"djxh",
     u"select max(coalesce((select max(pdxh) from pddinfo),0), coalesce((select max(scxh) from djsc),0))"}};

// Tables that the program keeps from the rows of others: made by an
// upgrade, one is filled from those rows at once, in the upgrade's
// transaction, to hold what the program would have kept since the first row.
// One kept by a trigger (`keeper`) that an earlier version wrote otherwise
// is filled again, once, when the trigger is made anew: what the earlier one
// kept may be wrong.
struct Derived {
    const char16_t* table;
    QStringList (*fill)(); // its statements; none for a kept total (below)
    const char16_t* what;  // the step, as the notice says it
    // The trigger that keeps it: a file whose table an earlier trigger kept
    // otherwise has it filled again, once.
    const char16_t* keeper = nullptr;
    // A kept total over the commission ledger: each value of this column's
    // figures, the six amounts of a commission or (not `commission`) the
    // sale's amount and profit.
    const char16_t* key = nullptr;
    bool commission = false;
};

// Triggers of an earlier version that newer ones replaced.
const char16_t* const ReplacedTriggers[] = {u"ygz_tc_jsr_take"};

// The amounts a salesman's and a goods item's totals keep; a customer's, the first two.
const QStringList CommissionAmounts{u"zje"_s, u"lr"_s, u"gdtcje"_s, u"sjtcje"_s, u"lrtcje"_s, u"ztcje"_s};

// Each key's figures over the commission ledger, as the triggers of its
// table keep them (see the schema), for every table of `totals` at once: the
// ledger of years is read once, in its own order, and each row's figures
// are worked out once for all their keys, not read again and sorted by each.
// Summed as the engine's aggregates sum them: the count, sum(sl), and per
// amount the exact sum of its whole ten-thousandths, parted as the table
// keeps it, and total() of what it holds beyond them, in the ledger's order,
// as the triggers add them.
void fillLedgerTotals(Db& db, const QList<const Derived*>& totals, const std::function<void()>& tick) {
    constexpr int Amounts = 6;
    struct Sums {
        qint64 n = 0, slWhole = 0;
        double slReal = 0;
        bool slApprox = false;
        std::array<__int128, Amounts> whole{};
        std::array<double, Amounts> rest{};
    };
    const int Keys = int(totals.size());
    std::vector<QHash<QByteArray, Sums>> groups(totals.size());
    QString select;
    for (const Derived* d : totals)
        select += QString::fromUtf16(d->key) + u',';
    select += u"coalesce(sl,0)"_s;
    for (const QString& f : CommissionAmounts) {
        const QString x = u"coalesce(%1,0)"_s.arg(f);
        select += u',' + x + u',' + ExactTenThousandthsSql(x);
    }
    qint64 rows = 0;
    db.forEachRow(u"select %1 from ygz_tc_info not indexed"_s.arg(select), {}, [&](const Cells& st) {
        if (++rows % 4096 == 0 && tick)
            tick();
        for (int k = 0; k < Keys; ++k) {
            if (st.isNull(k))
                continue;
            const QByteArrayView text = st.utf8(k);
            const QByteArray key = QByteArray::fromRawData(text.data(), text.size());
            auto at = groups[size_t(k)].find(key);
            if (at == groups[size_t(k)].end())
                at = groups[size_t(k)].emplace(QByteArray(key.constData(), key.size()), Sums{});
            Sums& g = *at;
            ++g.n;
            // sum(): whole while every figure is, a REAL from the first that is not.
            if (st.type(Keys) == Cells::Integer) {
                const qint64 v = st.integer(Keys);
                g.slReal += double(v);
                g.slApprox = g.slApprox || __builtin_add_overflow(g.slWhole, v, &g.slWhole);
            } else {
                g.slReal += st.real(Keys);
                g.slApprox = true;
            }
            for (int a = 0; a < Amounts; ++a) {
                const int x = Keys + 1 + 2 * a, t = x + 1;
                g.whole[size_t(a)] += st.integer(t);
                g.rest[size_t(a)] += st.real(x) - st.real(t) / 10000.0;
            }
        }
    });
    for (size_t k = 0; k < groups.size(); ++k) {
        const Derived* d = totals[qsizetype(k)];
        const QStringList amounts = d->commission ? CommissionAmounts : CommissionAmounts.mid(0, 2);
        QString columns = QString::fromUtf16(d->key) + u",n,sl"_s, marks = u"?,?,?"_s;
        for (const QString& f : amounts) {
            columns += u",%1_w,%1_r,%1_h"_s.arg(f);
            marks += u",?,?,?"_s;
        }
        const QString insert = u"insert into %1 (%2) values (%3)"_s.arg(QString::fromUtf16(d->table), columns, marks);
        // In the key's order (the bytes', as the engine's), as the statement grouped them.
        QList<QByteArray> keys = groups[k].keys();
        std::sort(keys.begin(), keys.end());
        for (const QByteArray& key : keys) {
            const Sums& g = groups[k][key];
            QVariantList values{QString::fromUtf8(key), g.n,
                                g.slApprox ? QVariant(g.slReal) : QVariant(g.slWhole)};
            for (qsizetype a = 0; a < amounts.size(); ++a) {
                const KeptSumParts kept = KeptSumPartsOf(g.whole[size_t(a)]);
                values << kept.w << g.rest[size_t(a)] << kept.h;
            }
            db.exec(insert, values);
        }
    }
}

// An earlier version left a handset's sold records with its customer when a
// receipt bought it back: the repair intake then found the customer it was
// bought back from, and after a second sale two of them. Each receipt whose
// handset's movement before it was a sale keeps that sale's records as its
// save keeps them now: the rows still there, or, where a later return took
// them away with the next sale's, rebuilt from the sale's line as a removal
// of that return would put them back. Then whatever sold record is left of
// a sale that the handset came back from since goes.
QStringList soldRecordsBoughtBack() {
    // A handset by the form of its serial: the older version stored what
    // was typed at each bill ("ab07 " at the receipt, "AB07" at the sale),
    // and the writings listed in chxf name their form. Each writing of the
    // rows read here, with its form.
    const QString forms =
        u"create temp table upgrade_forms as select w.ch_id as ch_id, coalesce((select c.gfch from chxf c "
        u"where c.ch_id=w.ch_id), w.ch_id) as gfch from (select ch_id from spzhd union select ch_id from "
        u"xsinfo union select ch_id from xsspinfo union select ch_id from xsjl) w where "
        u"trim(coalesce(w.ch_id,''))<>''"_s;
    // The writings of the handset whose form %1 names.
    const QString writingsOf = u"(select g.ch_id from upgrade_forms g where g.gfch=%1)"_s;
    // Only a handset that came in again after a sale can have been bought
    // back or have sold records left over: those are found first, from the
    // sales in one walk of the ledger, and the lookups below run for them
    // alone, not for every movement and every sold record of years.
    const QString cameBack =
        u"create temp table upgrade_came_back as select distinct f.gfch as gfch from spzhd x not indexed "
        u"cross join upgrade_forms f on f.ch_id=x.ch_id where x.bj='xs' and exists (select 1 from spzhd z "
        u"where z.ch_id in %1 and z.id>x.id and z.bj in ('rk','ts'))"_s.arg(writingsOf.arg(u"f.gfch"_s));
    // Each receipt that bought a handset back, in the order of the ledger,
    // once for both tables. From the handsets that came back (the engine
    // knows nothing of how few they are, and would read every receipt of
    // years to look each up among them).
    const QString boughtBack =
        u"create temp table upgrade_bought_back as select z.djh as rkid, z.ch_id as ch_id, c.gfch as gfch, "
        u"p.djh as xsid, p.spbh as spbh from upgrade_came_back c cross join upgrade_forms g on g.gfch=c.gfch "
        u"cross join spzhd z on z.ch_id=g.ch_id cross join spzhd p on p.id=(select max(y.id) from spzhd y "
        u"where y.ch_id in %1 and y.id<z.id) where z.bj='rk' and p.bj='xs' order by z.id"_s.arg(
            writingsOf.arg(u"c.gfch"_s));
    // The sale's line, and the row still there, of each handset bought back.
    const QString from =
        u"from %1 b left join xsinfo i on i.id=(select min(x.id) from xsinfo x where x.ch_id in %3 and "
        u"x.xsid=b.xsid and x.spbh=b.spbh and coalesce(x.xsrq,'')<>'') left join xsd h on h.xsid=b.xsid "
        u"left join %2 r on r.id=(select min(t.id) from %2 t where t.ch_id in %3 and t.xsid=b.xsid) "
        u"where r.id is not null or i.id is not null order by b.rowid"_s;
    // Rebuilt as the sale writes them: its texts never null.
    const QStringList numbers{u"dj"_s, u"sl"_s, u"zje"_s};
    const auto kept = [&](const QString& table, const QStringList& columns) {
        QStringList picked;
        for (const QString& c : columns)
            picked << u"case when r.id is null then %1 else r.%2 end"_s.arg(
                c == u"czy"_s                      ? u"coalesce(h.czy,'')"_s
                : numbers.contains(c)              ? u"i."_s + c
                                                   : u"coalesce(i.%1,'')"_s.arg(c),
                c);
        return u"insert into hgjl (rkid, bm, yid, %1) select b.rkid, '%2', r.id, %3 "_s.arg(
                   columns.join(u", "_s), table, picked.join(u", "_s)) +
               from.arg(u"upgrade_bought_back"_s, table, writingsOf.arg(u"b.gfch"_s));
    };
    QStringList out{forms, u"create index upgrade_forms_ch_id on upgrade_forms (ch_id)"_s,
                    u"create index upgrade_forms_gfch on upgrade_forms (gfch)"_s, cameBack, boughtBack};
    for (const SoldRecordTable& r : SoldRecordTables)
        out << kept(r.table.toString(), r.columns.toString().split(u", "_s));
    for (const SoldRecordTable& r : SoldRecordTables) {
        const QString table = r.table.toString();
        // The writings of the row's handset.
        const QString same =
            u"(select g.ch_id from upgrade_forms f cross join upgrade_forms g on g.gfch=f.gfch "
            u"where f.ch_id=%1.ch_id)"_s.arg(table);
        out << u"delete from %1 where id in (select yid from hgjl where bm='%1')"_s.arg(table)
            << u"delete from %1 where trim(coalesce(ch_id,''))<>'' and ch_id in (select f.ch_id from "
               u"upgrade_came_back c cross join upgrade_forms f on f.gfch=c.gfch) and exists (select 1 from "
               u"spzhd z where z.ch_id in %2 and z.bj in ('rk','ts') and z.id>(select max(y.id) from spzhd y "
               u"where y.ch_id in %2 and y.djh=%1.xsid and y.bj='xs'))"_s.arg(table, same);
    }
    out << u"drop table upgrade_bought_back"_s << u"drop table upgrade_came_back"_s
        << u"drop table upgrade_forms"_s;
    return out;
}

const Derived DerivedTables[] = {
    {u"ygz_tc_jsr", nullptr, u"汇总各业务员的提成", u"ygz_tc_jsr_add", u"jsr", true},
    {u"ygz_tc_kh", nullptr, u"汇总各客户的销售", nullptr, u"khmc", false},
    {u"ygz_tc_sp", nullptr, u"汇总各商品的销售", nullptr, u"spbh", true},
    {u"hgjl", &soldRecordsBoughtBack, u"整理回购手机的销售记录"}};

// A table of the file that lacks the schema's sequence is made again with
// it: its rows keep their ids, its indexes are made anew, and the sequence
// starts past every id it or a remembering row holds.
QStringList rebuildWithSequence(Db& db, const Sequenced& s, const QString& createSql) {
    const QString table = QString::fromUtf16(s.table);
    const QString old = table + u"_unsequenced"_s;
    QSet<QString> have;
    for (const Row& c : db.query(u"pragma table_info(%1)"_s.arg(table)).rows)
        have << c.text(u"name").toLower();
    QStringList kept;
    for (const Row& c : SchemaDatabase().query(u"pragma table_info(%1)"_s.arg(table)).rows)
        if (have.contains(c.text(u"name").toLower()))
            kept << c.text(u"name");
    QStringList out;
    for (const Row& i : db.query(u"select name from sqlite_master where type='index' and tbl_name=? "
                                 u"and sql is not null"_s,
                                 {table})
                            .rows)
        out << u"drop index %1"_s.arg(i.text(u"name"));
    out << u"alter table %1 rename to %2"_s.arg(table, old) << createSql
        << u"insert into %1 (%2) select %2 from %3"_s.arg(table, kept.join(u", "_s), old)
        << u"drop table %1"_s.arg(old);
    for (const Row& i : SchemaDatabase()
                            .query(u"select sql from sqlite_master where type='index' and tbl_name=? "
                                   u"and sql is not null order by rowid"_s,
                                   {table})
                            .rows)
        out << i.text(u"sql");
    out << u"delete from sqlite_sequence where name='%1'"_s.arg(table)
        << u"insert into sqlite_sequence (name, seq) values ('%1', max((select coalesce(max(id),0) from %1), "
           u"(%2)))"_s.arg(table, QString::fromUtf16(s.remembered));
    return out;
}

} // namespace

Db& SchemaDatabase() {
    // One per thread: restores upgrade their sources on threads of their
    // own, at once, and a connection's statements are not for two threads.
    thread_local const std::unique_ptr<Db> made = [] {
        QFile f(u":/db/schema.sql"_s);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("the program holds no db/schema.sql");
        auto db = std::make_unique<Db>(u":memory:"_s, QString(), Db::Mode::Create);
        db->execScript(QString::fromUtf8(f.readAll()));
        return db;
    }();
    return *made;
}

bool AddedByALaterVersion(const QString& table, const QString& column) {
    static const QSet<QString> added = {u"djxh"_s,
                                        u"xsthjl"_s,
                                        u"pddinfo.ck"_s,
                                        u"temp_xsinfo.computer"_s,
                                        u"gdinfo.computer"_s,
                                        u"templssp.computer"_s,
                                        u"dbinfo.dcck"_s,
                                        u"spzhd.qcbj"_s,
                                        u"spzhd.qkcsl"_s,
                                        u"spzhd.qrq"_s,
                                        u"ygz_tc_info.gdtc"_s,
                                        u"ygz_tc_info.sjtc"_s,
                                        u"ygz_tc_info.lrtc"_s,
                                        u"templssp.xsjlid"_s,
                                        u"xsthinfo.xsjlid"_s,
                                        u"xsd.jzid"_s,
                                        u"pddinfo.pdxh"_s,
                                        u"sqlite_sequence"_s,
                                        u"tempygb_stale"_s,
                                        u"tempygb_state"_s,
                                        u"djsc"_s,
                                        u"tempygb_fill"_s,
                                        u"ygz_tc_jsr"_s,
                                        u"hgjl"_s,
                                        u"ygz_tc_kh"_s,
                                        u"ygz_tc_jsr.zje_h"_s,
                                        u"ygz_tc_jsr.lr_h"_s,
                                        u"ygz_tc_jsr.gdtcje_h"_s,
                                        u"ygz_tc_jsr.sjtcje_h"_s,
                                        u"ygz_tc_jsr.lrtcje_h"_s,
                                        u"ygz_tc_jsr.ztcje_h"_s,
                                        u"djxh.zq"_s,
                                        u"djxh.zh"_s,
                                        u"ygz_tc_sp"_s,
                                        u"chxf"_s,
                                        u"schema_version"_s,
                                        u"bcjl"_s};
    return added.contains(column.isEmpty() ? table.toLower() : table.toLower() + u'.' + column.toLower());
}

// On a server: what a trigger of the file's words runs (ServerTrigger), and
// what numbered the rows of a table the schema now numbers with a sequence
// (ServerKeyKeeper).
QString serverTriggerFunction(const char16_t* trigger) {
    return u"function qy_t_%1()"_s.arg(QString::fromUtf16(trigger));
}
QString unsequencedKeeper(const Sequenced& s) {
    return u"qy_id_"_s + QString::fromUtf16(s.table);
}

bool MadeByAnEarlierVersion(const QString& key) {
    for (const char16_t* name : Replaced)
        if (key == u"index "_s + QString::fromUtf16(name))
            return true;
    for (const char16_t* name : ReplacedTriggers)
        if (key == u"trigger "_s + QString::fromUtf16(name) || key == serverTriggerFunction(name))
            return true;
    for (const Sequenced& s : SequencedTables)
        if (key == u"trigger "_s + unsequencedKeeper(s) ||
            key == u"function %1()"_s.arg(unsequencedKeeper(s)))
            return true;
    return false;
}

namespace {

// What the file lacks, in the order it is added.
struct Missing {
    QStringList tables, columns, rebuilt, dropped, indexes;
    QList<SchemaRepair> repairs;                   // functions, views, triggers, keys, indexes otherwise
    QList<std::pair<QString, QStringList>> filled; // the step, its statements
    QList<const Derived*> totals;                  // kept totals over the ledger, filled in one step
    QStringList emptied;                           // those refilled: emptied first
    bool places = false;                           // bills saved before the save order was kept
    bool writings = false;                         // older writings of serials to list
    bool relisted = false;                         // listed by an earlier form: listed again
    bool version = false;                          // the shop's version is to be noted
};

Missing missingFrom(Db& db) {
    Db& made = SchemaDatabase();
    Missing m;
    QSet<QString> rebuiltTables, createdTables;
    // Read from the engine's own catalogue: a server's sqlite_master is a
    // view of the shop's, which may itself be what is missing.
    const SchemaCatalogue have = ReadSchemaCatalogue(db);
    const SchemaCatalogue& want = ProgramSchemaCatalogue(db.onServer());
    const QSet<QString> haveTables = namesOf(have, u"table"_s);
    const QSet<QString> haveIndexes = namesOf(have, u"index"_s);
    const QSet<QString> haveTriggers = namesOf(have, u"trigger"_s);
    for (const Row& t : made.query(u"select name, sql from sqlite_master where type='table' "
                                   u"and name not like 'sqlite_%' order by rowid"_s)
                            .rows) {
        const QString table = t.text(u"name");
        if (!haveTables.contains(table.toLower())) {
            m.tables << t.text(u"sql");
            m.writings = m.writings || table == u"chxf"_s;
            createdTables << table.toLower();
            for (const Derived& d : DerivedTables)
                if (table.compare(QString::fromUtf16(d.table), Qt::CaseInsensitive) == 0) {
                    if (d.key)
                        m.totals << &d;
                    else
                        m.filled.append({QString::fromUtf16(d.what), d.fill()});
                }
            continue;
        }
        for (const Derived& d : DerivedTables)
            if (d.keeper && table.compare(QString::fromUtf16(d.table), Qt::CaseInsensitive) == 0 &&
                !haveTriggers.contains(QString::fromUtf16(d.keeper))) {
                if (d.key) {
                    m.totals << &d;
                    m.emptied << u"delete from "_s + table;
                } else {
                    m.filled.append(
                        {QString::fromUtf16(d.what), QStringList{u"delete from "_s + table} + d.fill()});
                }
            }
        for (const Sequenced& seq : SequencedTables) {
            // A table that lacks its sequence: AUTOINCREMENT on the file, the
            // trigger that keeps it on a server.
            const QString name = table.toLower();
            if (name != QString::fromUtf16(seq.table) ||
                (db.onServer() ? have.contains(u"trigger qy_seq_"_s + name)
                               : have.value(u"table "_s + name) == want.value(u"table "_s + name)))
                continue;
            rebuiltTables << table.toLower();
            m.rebuilt << rebuildWithSequence(db, seq, t.text(u"sql"));
        }
        for (const Row& c : made.query(u"pragma table_info(%1)"_s.arg(table)).rows) {
            if (have.contains(u"column %1.%2"_s.arg(table.toLower(), c.text(u"name").toLower())))
                continue;
            QString add = u"alter table %1 add column %2 %3"_s.arg(table, c.text(u"name"), c.text(u"type"));
            if (!c.isNull(u"dflt_value")) {
                add += u" default "_s + c.text(u"dflt_value");
                // A server's column is held to the program's null rule too:
                // added without it, the next start would put it back.
                if (db.onServer() && c.integer(u"notnull"))
                    add += u" not null"_s;
            }
            m.columns << add;
        }
    }
    for (const char16_t* name : Replaced)
        if (haveIndexes.contains(QString::fromUtf16(name)))
            m.dropped << u"drop index if exists %1"_s.arg(QString::fromUtf16(name));
    for (const char16_t* name : ReplacedTriggers) {
        if (haveTriggers.contains(QString::fromUtf16(name)))
            m.dropped << u"drop trigger if exists %1"_s.arg(QString::fromUtf16(name));
        // On a server the trigger ran a function of its own, left behind.
        if (have.contains(serverTriggerFunction(name)))
            m.dropped << u"drop function if exists %1"_s.arg(serverTriggerFunction(name).mid(9));
    }
    // What numbered a table's rows before its sequence, left behind by the
    // table it was on.
    for (const Sequenced& seq : SequencedTables)
        if (have.contains(u"function %1()"_s.arg(unsequencedKeeper(seq))))
            m.dropped << u"drop function if exists %1() cascade"_s.arg(unsequencedKeeper(seq));
    // Those of one table one after another, while its pages are still in
    // the cache from the one before.
    QList<std::pair<QString, QString>> indexes;
    for (const Row& i :
         made.query(u"select name, tbl_name, sql from sqlite_master where type='index' and sql is not null "
                    u"order by rowid"_s)
             .rows)
        if (!haveIndexes.contains(i.text(u"name").toLower()) &&
            !rebuiltTables.contains(i.text(u"tbl_name").toLower()))
            indexes.append({i.text(u"tbl_name").toLower(), i.text(u"sql")});
    std::stable_sort(indexes.begin(), indexes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [table, sql] : indexes)
        m.indexes << sql;
    // Views, triggers and (on a server) functions missing, turned off or
    // made otherwise: made as this version makes them; the kept totals
    // they keep are worked out again, as a trigger that did not act let
    // them go stale.
    QList<SchemaDifference> differences = SchemaDifferences(have, db.onServer());
    // A table made again is made whole, its triggers and keys with it; one
    // made now with its key, and on a server the trigger that numbers its rows.
    differences.removeIf([&](const SchemaDifference& d) {
        return rebuiltTables.contains(d.table) ||
               (createdTables.contains(d.table) &&
                (d.key.startsWith(u"primary key "_s) || d.key.startsWith(u"trigger qy_"_s)));
    });
    m.repairs = SchemaRepairs(db, differences);
    for (const SchemaDifference& d : differences) {
        if (!d.key.startsWith(u"trigger "_s) && !d.key.startsWith(u"function "_s) && !d.key.startsWith(u"view "_s))
            continue;
        const QString name = d.key.section(u' ', 1);
        for (const Derived& total : DerivedTables) {
            const QString table = QString::fromUtf16(total.table);
            if (!total.key || m.totals.contains(&total) || !haveTables.contains(table) ||
                !(name.startsWith(table + u'_') || name.startsWith(u"qy_kept_tt"_s)))
                continue;
            m.totals << &total;
            m.emptied << u"delete from "_s + table;
        }
        // The profit table's rows of bills changed meanwhile are not known:
        // it is written whole at its next reading.
        if ((name.startsWith(u"tempygb_"_s) || name.startsWith(u"qy_stale"_s) || name.startsWith(u"qy_unbuilt"_s)) &&
            haveTables.contains(u"tempygb_state"_s) &&
            !std::any_of(m.repairs.cbegin(), m.repairs.cend(),
                         [](const SchemaRepair& r) { return r.sql == u"delete from tempygb_state"_s; }))
            m.repairs << SchemaRepair{u"delete from tempygb_state"_s, false};
    }
    m.version = SchemaVersionOf(db) < ShopSchemaVersion;
    if (haveTables.contains(u"chxf"_s) && SchemaVersionOf(db) < SerialFormsVersion)
        m.writings = m.relisted = true;
    m.places = !haveTables.contains(u"djxh"_s) || HasBillsWithoutPlace(db);
    return m;
}

UpgradeStep statementsStep(const QString& what, const QStringList& statements) {
    return {what, [statements](Db& to, const std::function<void()>&) {
                for (const QString& sql : statements)
                    to.exec(sql);
            }};
}

QStringList versionNoted() {
    return {u"delete from schema_version"_s,
            u"insert into schema_version (version) values (%1)"_s.arg(ShopSchemaVersion)};
}

} // namespace

QStringList UpgradeStatements(Db& db) {
    const Missing m = missingFrom(db);
    QStringList out = m.tables + m.columns + m.rebuilt + m.dropped + m.indexes;
    for (const SchemaRepair& r : m.repairs)
        out << r.sql;
    for (const auto& [what, statements] : m.filled)
        out << statements;
    out += m.emptied;
    if (m.version)
        out += versionNoted();
    return out;
}

QList<UpgradeStep> UpgradeSteps(Db& db) {
    const Missing m = missingFrom(db);
    QList<UpgradeStep> steps;
    const auto add = [&](const QString& what, const QStringList& statements) {
        if (!statements.isEmpty())
            steps << statementsStep(what, statements);
    };
    add(u"添加新版本的数据表"_s, m.tables);
    add(u"为数据表添加新版本的栏目"_s, m.columns);
    add(u"重建单据的保存顺序表"_s, m.rebuilt);
    add(u"删除不再使用的索引和触发器"_s, m.dropped);
    for (qsizetype i = 0; i < m.indexes.size(); ++i)
        add(u"建立查询用的索引（%1/%2）"_s.arg(i + 1).arg(m.indexes.size()), {m.indexes[i]});
    if (!m.repairs.isEmpty())
        steps << UpgradeStep{u"建立视图、触发器和函数"_s, [repairs = m.repairs](Db& to, const std::function<void()>&) {
                                 for (const SchemaRepair& r : repairs)
                                     r.native ? to.execNative(r.sql) : void(to.exec(r.sql));
                             }};
    // Before what pairs a handset's rows: those go by the listed writings.
    if (m.writings)
        steps << UpgradeStep{
            u"整理旧版本保存的串号写法"_s,
            [relisted = m.relisted](Db& to, const std::function<void()>& tick) {
                if (relisted)
                    to.exec(u"delete from chxf"_s);
                for (const auto& [form, writing] : OlderSerialWritings(to)) {
                    to.exec(u"insert into chxf (gfch, ch_id) values (?,?)"_s, {form, writing});
                    if (tick)
                        tick();
                }
            }};
    // Filled once the ledger has every column.
    for (const auto& [what, statements] : m.filled)
        add(what, statements);
    if (!m.totals.isEmpty()) {
        QStringList whose;
        for (const Derived* d : m.totals)
            whose << QString::fromUtf16(d->what).mid(2); // past its 汇总
        steps << UpgradeStep{u"汇总"_s + whose.join(u'、'), [totals = m.totals, emptied = m.emptied](
                                                                Db& to, const std::function<void()>& tick) {
                                 for (const QString& sql : emptied)
                                     to.exec(sql);
                                 fillLedgerTotals(to, totals, tick);
                             }};
    }
    if (m.places)
        steps << UpgradeStep{u"按保存的先后为旧版本保存的单据排序"_s,
                             [](Db& to, const std::function<void()>& tick) { PlaceOlderBills(to, tick); }};
    if (m.version)
        add(u"记下数据库的版本"_s, versionNoted());
    return steps;
}

QString UpgradeNoticeText(int step, int steps, const QString& what, qint64 ms) {
    return UpgradingText + u"\n\n第 %1 步（共 %2 步）：%3……\n已用 %4 秒。"_s.arg(step).arg(steps).arg(what).arg(
                               QString::number(double(ms / 100) / 10, 'f', 1));
}

namespace {

// How often the notice moves on: an operator takes a notice that stands
// still for a second on a long wait for a program that hangs.
constexpr qint64 NoticeEveryMs = 250;

// Says, through the notice, which step runs and for how long the upgrade
// has run: at each step, and every NoticeEveryMs meanwhile, also in the
// midst of one statement.
class Progress {
public:
    Progress(const UpgradeNotice& notice, const std::function<qint64()>& clock, int steps)
        : notice_(notice), clock_(clock), steps_(steps) {}

    void step(int step, const QString& what) {
        step_ = step;
        what_ = what;
        tell(clock_());
    }
    // The time read, in ms.
    qint64 tick() {
        const qint64 now = clock_();
        if (now / NoticeEveryMs != shown_ / NoticeEveryMs)
            tell(now);
        return now;
    }

private:
    void tell(qint64 now) {
        shown_ = now;
        notice_(UpgradeNoticeText(step_, steps_, what_, now));
    }

    const UpgradeNotice& notice_;
    const std::function<qint64()>& clock_;
    const int steps_;
    int step_ = 0;
    QString what_;
    qint64 shown_ = 0;
};

// Runs the steps on a thread of their own while this thread keeps the
// notice going, every NoticeEveryMs: the engine may spend seconds in one
// statement (sorting an index, reading the schema again after an added
// column, writing out the commit) without once coming back to the program.
// The steps' thread hands over at each step and once more as the step gets
// going (the engine asks whether to go on every so many instructions), and
// waits until this thread has looked at the clock; it goes on alone after.
class StepsApart {
public:
    StepsApart(Db& db, const QList<UpgradeStep>& steps, Progress& progress)
        : db_(db), steps_(steps), progress_(progress) {}

    // Then `finish`, on the same thread.
    void run(const std::function<void()>& finish) {
        db_.askWhileRunning([this] { return handOver(); });
        struct Unasked {
            Db& db;
            ~Unasked() { db.askWhileRunning({}); }
        } unasked{db_};
        std::thread worker([this, &finish] {
            try {
                const std::function<void()> tick = [this] {
                    if (!handOver())
                        throw std::runtime_error("the upgrade was stopped");
                };
                for (qsizetype i = 0; i < steps_.size(); ++i) {
                    setStep(int(i));
                    tick(); // the step is shown
                    setStep(int(i));
                    steps_[i].run(db_, tick);
                }
                finish();
            } catch (...) {
                failed_ = std::current_exception();
            }
            std::lock_guard lock(m_);
            done_ = true;
            changed_.notify_all();
        });
        std::exception_ptr noticeFailed;
        int shown = -1;
        std::unique_lock lock(m_);
        while (!done_) {
            const int step = step_;
            lock.unlock();
            qint64 now = 0;
            if (!noticeFailed) {
                try {
                    if (step != shown)
                        progress_.step(step + 1, steps_[step].what);
                    shown = step;
                    now = progress_.tick();
                } catch (...) {
                    // The steps stop at their next hand-over, and what they
                    // wrote is taken back with the transaction.
                    noticeFailed = std::current_exception();
                }
            }
            lock.lock();
            stopping_ = stopping_ || noticeFailed;
            handedOver_ = false;
            changed_.notify_all();
            // Up to the notice's next move, unless the steps hand over before.
            changed_.wait_for(lock, std::chrono::milliseconds(NoticeEveryMs - now % NoticeEveryMs + 5),
                              [this] { return handedOver_ || done_; });
        }
        lock.unlock();
        worker.join();
        if (noticeFailed)
            std::rethrow_exception(noticeFailed);
        if (failed_)
            std::rethrow_exception(failed_);
    }

private:
    // On the steps' thread: the next hand-over waits for this thread.
    void setStep(int step) {
        std::lock_guard lock(m_);
        step_ = step;
        handedInStep_ = false;
    }
    // Once in each step, false once the steps are to stop.
    bool handOver() {
        std::unique_lock lock(m_);
        if (!stopping_ && !handedInStep_) {
            handedInStep_ = true;
            handedOver_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !handedOver_; });
        }
        return !stopping_;
    }

    Db& db_;
    const QList<UpgradeStep>& steps_;
    Progress& progress_;
    std::mutex m_;
    std::condition_variable changed_;
    int step_ = 0;
    bool handedOver_ = false, handedInStep_ = false, done_ = false, stopping_ = false;
    std::exception_ptr failed_;
};

} // namespace

namespace {

// An upgrade that failed took back all it wrote: the words say so, and what
// to do before the next start, rather than the failed write alone. A shop of
// this version was being put right (what was taken from its schema), not
// upgraded.
UpgradeFailed upgradeFailed(const DbError& e, bool older) {
    const bool full = e.code() == SQLITE_FULL || SaysDiskFull(e.text());
    const QString then =
        full ? u"请腾出磁盘空间后重新启动本软件。"_s : u"请排除上面所说的问题后重新启动本软件。"_s;
    if (!older)
        return UpgradeFailed(u"无法修复数据库的结构（%1）。数据库的结构被改动过，要先修复，本软件才能使用它；"
                             u"修复没有完成，数据库没有任何改动。%2"_s.arg(e.text(), then),
                             e);
    return UpgradeFailed(
        u"无法升级数据库文件（%1）。这个数据库文件是较旧的版本保存的，要先升级，新版本的程序才能使用它；"
        u"升级没有完成，数据库文件没有任何改动。%2"_s.arg(e.text(), then),
        e);
}

} // namespace

bool UpgradeDatabase(Db& db, const UpgradeNotice& notice, int waitMs, std::function<qint64()> clock) {
    bool told = false;
    // What the shop lacks of what a later version added, not only what was
    // taken from this version's schema: its failure is an upgrade's.
    bool older = false;
    struct EndNotice {
        const UpgradeNotice& notice;
        const bool& told;
        ~EndNotice() {
            if (notice && told)
                notice(QString());
        }
    } end{notice, told};
    QElapsedTimer waited;
    waited.start();
    if (!clock)
        clock = [&waited] { return waited.elapsed(); };
    for (;;) {
        try {
            // What a later version added would be lost on this one's writes.
            RefuseNewerShop(db);
            // A key that cannot be put back as the rows stand is said so,
            // naming them, before anything is written.
            RefuseUnrepairableRows(db);
            // Reads first: an up-to-date file is not written, and a file that
            // another computer is upgrading is found done once it has.
            if (UpgradeSteps(db).isEmpty())
                return false;
            {
                const Missing m = missingFrom(db);
                older = m.version || !m.tables.isEmpty() || !m.columns.isEmpty() || m.places || m.writings;
            }
            if (notice)
                notice(told ? WaitingForUpgradeText : UpgradingText);
            told = true;
            // What the upgrade frees is an earlier version's indexes and rows
            // it writes again with more columns, every figure of which stays
            // in the file: the freed pages are not also written over with
            // zeros, which took seconds on a file of years.
            const PragmaScope freed(db, u"secure_delete"_s, 0);
            Transaction tx(db);
            db.nameSave(u"升级数据库"_s);
            const QList<UpgradeStep> steps = UpgradeSteps(db);
            if (steps.isEmpty())
                return false;
            const auto finish = [&] {
                // What the upgrade made on a server (a table's keepers of
                // its ids, what it put right) is the program's from now on.
                RecordServerDefinitions(db);
                // Past every place a row of the file remembers, also one the
                // earlier version handed out again.
                NoteFileMark(db, UpgradeMark,
                             db.scalar(QString::fromUtf16(SequencedTables[0].remembered)).toLongLong());
                // Writing out what the steps changed takes seconds too.
                tx.commit();
            };
            if (notice) {
                Progress progress(notice, clock, int(steps.size()));
                StepsApart(db, steps, progress).run(finish);
            } else {
                for (const UpgradeStep& step : steps)
                    step.run(db, {});
                finish();
            }
            return true;
        } catch (const DbError& e) {
            if (!e.busy()) {
                if (told)
                    throw upgradeFailed(e, older);
                throw;
            }
            if (waited.elapsed() >= waitMs)
                throw DbError(BusyTexts::Start, SQLITE_BUSY, QString());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}
