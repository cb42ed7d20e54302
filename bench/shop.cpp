/*
 * Builds databases filled with made-up trade data and gives the save benchmarks the means to check
 * and compare what they write. MakeShop creates the file, opens it and fills it in one
 * transaction, purchases first and then sales; CachedShop keeps one result per size. Within each
 * fill, later inserts join tables filled earlier by row id, so the order of the calls matters and
 * the ids have to count from 1. CheckPlans traces a save and asks SQLite for its plans,
 * WrittenRows and SameRows compare two sets of rows, and Bare runs one prepared statement directly
 * on the SQLite handle.
 */
#include "shop.h"

#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "support/support.h"

using namespace Qt::StringLiterals;

namespace {

// Rows made by the database itself from a counter.
void fill(Db& db, int rows, const QString& insertSelect) {
    // The recursive query yields x = 1 before its limit is tested, so without this check a count
    // of 0 would still insert one row. The count is the only bound value, so insertSelect must not
    // hold a question mark of its own.
    if (rows > 0)
        db.exec(u"with recursive n(x) as (select 1 union all select x+1 from n where x<?) "_s + insertSelect,
                {rows});
}

// Years of purchases: receipts with their lines, ledger rows and payments.
void fillPurchases(Db& db, const ShopSize& size) {
    fill(db, size.goods,
         u"insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, lbmc, kcsl, jj, sj, pfj, zjjj, zjjhrq, cbj, "
         u"gdtc, sjtc, lrtc) "
         u"select printf('SP%06d', x), '商品' || x, 'SP' || x, '', '台', '深圳', '手机', 20, 900, 1000, 950, "
         u"900, '2023-01-01', 900, 5, 1, 10 from n"_s);
    fill(
        db, size.goods,
        u"insert into sprkinfo (spbh, spmc, ys, rksl, ck, ghs) "
        u"select printf('SP%06d', x), '商品' || x, '黑', 20, '仓库' || (x % 5), '供货商' || (x % 50) from n"_s);
    // Twenty bills share a day, and x % 20 + 1 keeps the numbers within a day apart: x = 45 gives
    // 2019-01-01 plus 2 days and the running number 6, so RK201901030006.
    fill(db, size.bills,
         u"insert into rkd (rkid, rkrq, ghs, shck, fkfs, yfje, yf, rkjsr, czy) "
         u"select 'RK' || strftime('%Y%m%d', '2019-01-01', '+' || (x / 20) || ' days') || printf('%04d', x % "
         u"20 + 1), "
         u"date('2019-01-01', '+' || (x / 20) || ' days'), '供货商' || (x % 50), '仓库' || (x % 5), '现付', "
         u"18000, 18000, '张三', '系统管理员' from n"_s);
    fill(db, size.bills,
         u"insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, rkid) select 'FK' || substr(rkid, 3), rkrq, ghs, "
         u"yfje, rkid "
         u"from n join rkd on rkd.id = x"_s);
    fill(db, size.ledger,
         u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, jhj, sl, zje, ch_id, rkrq, ck, ghs) "
         u"select rkd.rkid, rkd.rkid || 'PC', printf('SP%06d', x % ? + 1), '商品', 900, 1, 900, "
         u"printf('IMEI%012d', x), rkd.rkrq, rkd.shck, rkd.ghs from n join rkd on rkd.id = (x - 1) / 20 + 1"_s
             .replace(u"x % ?"_s, u"x % %1"_s.arg(size.goods)));
    fill(db, size.ledger,
         u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, dj, sl, zje, jsr, czy, ck, ghs, ch_id) "
         u"select 'rk', '采购入库', rkid, rkrq, spbh, spmc, jhj, sl, zje, '张三', '系统管理员', ck, ghs, "
         u"ch_id "
         u"from n join rkinfo on rkinfo.id = x"_s);
    fill(db, size.serials,
         u"insert into spch (spbh, spmc, ch_id, rq, ck, ghs) "
         u"select printf('SP%06d', x % 1000 + 1), '商品', printf('IMEI%012d', x), '2023-01-01', '仓库' || (x "
         u"% 5), "
         u"'供货商' || (x % 50) from n"_s);
    // x - 1 runs from 0 to 49 and so matches the suppliers that the other rows get from x % 50.
    // The small shop gets these accounts too, since the count is fixed.
    fill(db, 50, u"insert into ghsyfyt (ghs, yfje, yf) select '供货商' || (x - 1), 1000, 1000 from n"_s);
}

// Years of sales: bills of 20 lines, every other line a handset, with what
// each line leaves behind (sold serials, returnable lines, commission,
// ledger) and the customers' collections and accounts.
void fillSales(Db& db, const ShopSize& size) {
    const int bills = size.salesLines / 20;
    fill(db, bills,
         u"insert into xsd (xsid, xsrq, xsjsr, khmc, chck, fkfs, xslx, ysje, ys, wsje, czy) "
         u"select 'XS' || strftime('%Y%m%d', '2019-01-01', '+' || (x / 20) || ' days') || printf('%04d', x % "
         u"20 + 1), date('2019-01-01', '+' || (x / 20) || ' days'), '李四', '客户' || (x % 200), "
         u"'仓库' || (x % 5), '现付', '零售', 20000, 20000, 0, '系统管理员' from n"_s);
    // A case without else yields null, so just the lines with an odd x carry a ch_id; the insert
    // into xsspinfo below filters on that.
    fill(db, size.salesLines,
         u"insert into xsinfo (xsid, xsid_bak, xsrq, xsjsr, khmc, chck, spbh, spmc, dw, dj, sl, zje, ch_id, ghs, "
         u"czy) select xsd.xsid, xsd.xsid || 'PC', xsd.xsrq, xsd.xsjsr, xsd.khmc, xsd.chck, "
         u"printf('SP%06d', x % %1 + 1), '商品', '台', 1000, 1, 1000, "
         u"case when x % 2 = 1 then printf('SOLD%012d', x) end, '供货商' || (x % 50), '系统管理员' "
         u"from n join xsd on xsd.id = (x - 1) / 20 + 1"_s.arg(size.goods));
    fill(db, size.salesLines,
         u"insert into xsjl (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, dw, ch_id, dj, sl, zje, czy, ghs) "
         u"select xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, dw, ch_id, dj, sl, zje, czy, ghs "
         u"from n join xsinfo on xsinfo.id = x"_s);
    fill(db, size.salesLines,
         u"insert into xsspinfo (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, dw, ch_id, dj) "
         u"select xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, dw, ch_id, dj "
         u"from n join xsinfo on xsinfo.id = x where ch_id is not null"_s);
    fill(db, size.salesLines,
         u"insert into ygz_tc_info (yf, rq, chck, jsr, khmc, spbh, spmc, sl, dj, zje, lr, gdtcje, sjtcje, "
         u"lrtcje, ztcje, dh) select substr(xsrq, 1, 7), xsrq, chck, xsjsr, khmc, spbh, spmc, sl, dj, zje, 100, "
         u"5, 10, 10, 25, xsid from n join xsinfo on xsinfo.id = x"_s);
    fill(db, size.salesLines,
         u"insert into spzhd (bj, djlx, djh, kdrq, spbh, spmc, dj, sl, zje, lr, jsr, czy, ck, kh, ghs, ch_id) "
         u"select 'xs', '销售出库', xsid, xsrq, spbh, spmc, dj, sl, zje, 100, xsjsr, czy, chck, khmc, ghs, ch_id "
         u"from n join xsinfo on xsinfo.id = x"_s);
    fill(db, bills,
         u"insert into khyskinfo (skid, skrq, khmc, skje, jsr, czy, xsid) select 'SK' || substr(xsid, 3), xsrq, "
         u"khmc, ysje, xsjsr, czy, xsid from n join xsd on xsd.id = x"_s);
    if (bills > 0)
        fill(db, 200,
             u"insert into khysyf (khmc, ysje, ys, wsje) select '客户' || (x - 1), 100000, 100000, 0 from n"_s);
}

// The callback CheckPlans installs, with its statement list as ctx. sqlite3_sql gives the text
// with the placeholders still in it, so the statement can be run again under EXPLAIN.
int traceStatement(unsigned, void* ctx, void* stmt, void*) {
    static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
    return 0;
}

} // namespace

std::unique_ptr<Shop> MakeShop(const ShopSize& size) {
    auto s = std::make_unique<Shop>();
    const QString path = s->dir.path() + u"/qymobile.db"_s;
    CreateDatabase(path, DatabasePassword(), SqlDir());
    s->db = std::make_unique<Db>(path, DatabasePassword());
    Db& db = *s->db;
    Transaction tx(db);
    fillPurchases(db, size);
    fillSales(db, size);
    tx.commit();

    return s;
}

// A shop lives until the program ends, so rows written by one benchmark are still there for the
// next one that asks for the same size.
Shop& CachedShop(bool big) {
    static std::unique_ptr<Shop> shops[2];
    std::unique_ptr<Shop>& s = shops[big ? 1 : 0];
    if (!s)
        s = MakeShop(big ? BigShop : SmallShop);
    return *s;
}

void CheckPlans(benchmark::State& state, Db& db, const std::function<void()>& save) {
    QStringList statements;
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, traceStatement, &statements);
    save();
    // Tracing ends before the plans are queried; otherwise the EXPLAIN statements would be
    // appended to the list while the loop below walks it.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    int scans = 0;
    int commits = 0;
    statements.removeDuplicates();
    for (const QString& sql : statements) {
        if (sql.startsWith(u"COMMIT"_s))
            ++commits;
        if (sql.startsWith(u"BEGIN"_s) || sql.startsWith(u"COMMIT"_s))
            continue;
        // The plan needs a value for each placeholder but not the real one, so it gets as many
        // empty variants as the text has question marks.
        for (const Row& r : db.query(u"EXPLAIN QUERY PLAN "_s + sql, QVariantList(sql.count(u'?'))).rows) {
            if (r.text(u"detail").startsWith(u"SCAN"_s)) {
                ++scans;
                state.SkipWithError(("table scan: " + sql.toStdString()).c_str());
            }
        }
    }
    state.counters["table_scans"] = scans;
    state.counters["commits"] = commits;
}

// Ordering by id makes two runs comparable, so each table needs an id column. With the type name
// in the line, the number 5 and the text 5 come out different.
QStringList WrittenRows(Db& db, std::initializer_list<const char*> tables) {
    QStringList out;
    for (const char* table : tables)
        for (const Row& r : db.query(u"select * from %1 order by id"_s.arg(QLatin1StringView(table))).rows) {
            QString line = QString::fromLatin1(table);
            for (const QVariant& v : r.values())
                line += u'|' + QString::fromLatin1(v.typeName() ? v.typeName() : "null") + u':' + v.toString();
            out << line;
        }
    return out;
}

// value(i) gives an empty string past the end of the shorter list, while a line from WrittenRows
// at least holds its table name, so a missing or surplus row counts as a difference.
bool SameRows(benchmark::State& state, const QStringList& a, const QStringList& b) {
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i)) {
            state.SkipWithError(("the bare writes differ from the save:\n" + a.value(i).toStdString() + "\n" +
                                 b.value(i).toStdString())
                                    .c_str());
            return false;
        }
    return true;
}

Bare::Bare(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

Bare::~Bare() {
    sqlite3_finalize(st_);
}

// SQLITE_STATIC means SQLite keeps the pointer, so the Text must stay alive and unchanged until
// run() has returned. A null pointer would bind SQL NULL; an empty Text binds the empty string
// instead, and null() is the way to NULL.
Bare& Bare::text(const Text& t) {
    sqlite3_bind_text(st_, ++n_, t.utf8.isNull() ? "" : t.utf8.constData(), static_cast<int>(t.utf8.size()),
                      SQLITE_STATIC);
    return *this;
}

Bare& Bare::null() {
    sqlite3_bind_null(st_, ++n_);
    return *this;
}

Bare& Bare::number(double d) {
    sqlite3_bind_double(st_, ++n_, d);
    return *this;
}

Bare& Bare::integer(qint64 i) {
    sqlite3_bind_int64(st_, ++n_, i);
    return *this;
}

// Sets the position back so the next binds start at 1 again, and resets the statement because
// SQLite refuses to bind to one that is still stepped. A statement that returns a row also throws,
// since only SQLITE_DONE passes. The result counts for insert, update and delete; other statements
// leave SQLite's earlier count in place.
int Bare::run() {
    n_ = 0;
    const int rc = sqlite3_step(st_);
    sqlite3_reset(st_);
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)));
    return sqlite3_changes(db_);
}
