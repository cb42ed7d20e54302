// Several computers on one database at once: each child process is a
// computer of its own name that runs the shop's random actions of every kind
// for a given time, logging every bill and money record its committed
// transactions wrote or removed. Afterwards the database is checked:
// integrity, the shop's invariants, and every process's log against the
// database (no number twice, every committed bill and record present, none
// that no process committed, none left of a transaction that rolled back).
//
//   concurrency [--procs N] [--seconds S] [--seed S] [--dir D] [--pos-every K]
//               [--tills N] [--pick-every K] [--long-read-ms M] [--owner K]
//               [--server CONNINFO] [--server-safety on]
//
// The database is the encrypted file in the folder, or with --server an
// empty database on a PostgreSQL server (QY_TEST_SERVER or
// QY_TEST_ENGINE=server: a new one on the tests' own server). On a server a
// save waits for others with the program's own wait instead of the file's
// busy handler, integrity is amcheck's, and the owner's backups and
// restores, which copy the file, are left out. --server-safety on has a
// server the run starts keep its own safety settings (fsync,
// synchronous_commit, full_page_writes), as a shop's does, where the tests'
// run without them: for a run that counts saves a minute.
//
// --pos-every K makes every K-th action of each process a point-of-sale
// sale, so the tills meet. --tills N adds N till processes that check out
// with a ticket on a print system of their own (which hangs for a stretch in
// the middle of the run) and leave lines on the screen beside their held
// orders. --pick-every K makes every K-th action of each computer a goods
// picker's round (staging, then copying into a draft), so the pickers of
// several computers meet. --long-read-ms M has the first computer read for
// M ms now and then, longer than the others wait. --owner K adds the owner's
// computer, which backs up all the time and restores an earlier backup after
// every K-th: each backup and safety copy must be sound, and each stretch
// between restores must hold exactly what was restored plus what the others
// committed. Exits non-zero when a check fails or a process met an error
// other than a busy database.
//
// On a server the run stands the server going away (its connections ended,
// the server stopped and started again): an action the program says the
// link broke for, or whose save is in doubt, is counted and its words shown,
// and each computer reads back what it committed once the server answers
// again. A computer killed (SIGKILL) is started again for the rest of the
// run. A failed action that committed something is shown as a suspect: its
// earlier transaction, or the one said to be undone.
#include "analysis/logic/enquiries.h"
#include "analysis/logic/invariants.h"
#include "app/logic/createdb.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "kit/db/db.h"
#include "kit/db/saverefused.h"
#include "kit/os/printsystem.h"
#include "kit/report/reporttemplate.h"
#include "options.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "sales/logic/pos.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"
#include "toolshop.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The numbered tables: every bill and money record has its number here.
const BillSeries Numbered[] = {ReceiptNo,
                               PurchaseReturnNo,
                               SalesNo,
                               SalesReturnNo,
                               TransferNo,
                               StocktakingNo,
                               SupplierPriceProtectionNo,
                               SupplierRebateNo,
                               CustomerPriceProtectionNo,
                               CustomerRebateNo,
                               RepairOrderNo,
                               SupplierPaymentNo,
                               SupplierRefundNo,
                               CustomerCollectionNo,
                               CustomerPaymentNo};

// The business date moves on with the actions of all processes together.
struct Shared {
    std::atomic<long> actions;
};

struct Options {
    int procs = 4;
    double seconds = 120;
    unsigned seed = 1;
    QString dir;
    int posEvery = 0;
    int owner = 0;
    int tills = 0;
    int pickEvery = 0;
    int longReadMs = 0;
    QString server;
    bool serverSafety = false;
};

Options parse(int argc, char** argv) {
    Options o;
    ReadOptions(argc, argv,
                {{"--procs", [&](const char* v) { o.procs = std::max(1, std::atoi(v)); }},
                 {"--seconds", [&](const char* v) { o.seconds = std::atof(v); }},
                 {"--seed", [&](const char* v) { o.seed = unsigned(std::strtoul(v, nullptr, 10)); }},
                 {"--dir", [&](const char* v) { o.dir = QString::fromLocal8Bit(v); }},
                 {"--pos-every", [&](const char* v) { o.posEvery = std::max(0, std::atoi(v)); }},
                 {"--owner", [&](const char* v) { o.owner = std::max(0, std::atoi(v)); }},
                 {"--tills", [&](const char* v) { o.tills = std::max(0, std::atoi(v)); }},
                 {"--pick-every", [&](const char* v) { o.pickEvery = std::max(0, std::atoi(v)); }},
                 {"--long-read-ms", [&](const char* v) { o.longReadMs = std::max(0, std::atoi(v)); }},
                 {"--server", [&](const char* v) { o.server = QString::fromLocal8Bit(v); }},
                 {"--server-safety", [&](const char* v) { o.serverSafety = std::strcmp(v, "on") == 0; }}});
    return o;
}

QString tableOf(const BillSeries& s) {
    return s.table.toString();
}
QString columnOf(const BillSeries& s) {
    return s.column.toString();
}

// Temporary triggers of this connection write every number inserted into or
// deleted from a numbered table into a temporary table, inside the same
// transaction: what a rolled-back transaction wrote there goes with it, so
// what is left after an action is exactly what was committed. Each number
// carries the generation of the file its transaction wrote to (see
// runOwner). On a server a trigger belongs to its table, not to a
// connection: noteNumbersOnServer made one per table, which writes into a
// table of the run under the computer's name.
void watchNumbers(Db& db) {
    if (db.onServer())
        return;
    db.exec(u"create temp table qy_numbers (op text, tbl text, no text, gen integer)"_s);
    QSet<QString> done;
    for (const BillSeries& s : Numbered) {
        const QString t = tableOf(s), c = columnOf(s);
        if (done.contains(t))
            continue;
        done << t;
        db.exec(
            u"create temp trigger qy_add_%1 after insert on %1 begin "
            u"insert into qy_numbers values ('+', '%1', new.%2, (select f_width from main.fieldshow where table_name='qy_mark')); end"_s.arg(
                t, c));
        db.exec(
            u"create temp trigger qy_del_%1 after delete on %1 begin "
            u"insert into qy_numbers values ('-', '%1', old.%2, (select f_width from main.fieldshow where table_name='qy_mark')); end"_s.arg(
                t, c));
    }
}

// The triggers of watchNumbers on a server, made once for the run. They
// write into a table of their own, under the name each computer gives its
// connections (qy.pc, set when it connects, so that a connection the
// program makes again after the server dropped it is named too), in the
// transaction that changed the row: what a computer committed stays there
// when its connection, or the computer, is lost before it reads it back.
void noteNumbersOnServer(Db& db) {
    QStringList script{
        u"create schema qy_driver"_s,
        u"create table qy_driver.numbers (seq bigserial primary key, pc text, op text, tbl text, no text, "
        u"gen integer, xid text)"_s,
        u"create function qy_note_number() returns trigger language plpgsql as $$ "
        u"declare pc text := current_setting('qy.pc', true); begin "
        u"if coalesce(pc, '') <> '' then "
        u"insert into qy_driver.numbers (pc, op, tbl, no, gen, xid) values (pc, "
        u"case when tg_op = 'INSERT' then '+' else '-' end, tg_table_name, "
        u"case when tg_op = 'INSERT' then to_jsonb(new) ->> tg_argv[0] "
        u"else to_jsonb(old) ->> tg_argv[0] end, "
        u"(select f_width from fieldshow where table_name='qy_mark'), pg_current_xact_id()::text); "
        u"end if; return null; end $$"_s};
    QSet<QString> done;
    for (const BillSeries& s : Numbered) {
        const QString t = tableOf(s);
        if (done.contains(t))
            continue;
        done << t;
        script << u"create trigger qy_numbers_%1 after insert or delete on %1 for each row execute function "
                  u"qy_note_number('%2')"_s.arg(t, columnOf(s));
    }
    db.execNative(script.join(u";\n"_s));
}

// The generation of the file (see runOwner); -1 when it cannot be read.
qint64 generationOf(Db& db) {
    try {
        return db.scalar(u"select f_width from fieldshow where table_name='qy_mark'"_s).toLongLong();
    } catch (const DbError&) {
        return -1;
    }
}

// Waits for another computer as long as the program does (Db::WaitMs) and
// notes the longest wait. On a server the program's own wait runs, and the
// longest is what its watcher heard (from a second on).
struct Waits {
    QElapsedTimer since;
    qint64 longest = 0;
};

int busyHandler(void* data, int tries) {
    auto* w = static_cast<Waits*>(data);
    if (tries == 0)
        w->since.start();
    const qint64 waited = w->since.elapsed();
    w->longest = std::max(w->longest, waited);
    if (waited >= Db::WaitMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + tries, 20)));
    return 1;
}

// ---- Pickers and tills of several computers, a long reader, a print system
// that hangs. What a round counts goes to the log as "check\t<what>\t<n>";
// a ticket as "ticket\t<sale number>", written once the print system took
// it, before the sale commits.

void note(QTextStream& log, const char* what, qint64 n = 1) {
    log << "check\t" << what << '\t' << n << '\n';
}

// The counts that must stay 0.
const char* const Faults[] = {"picked lines lost",
                              "foreign picked lines",
                              "foreign lines on a till's bill",
                              "foreign lines in a held order",
                              "tickets without a saved sale",
                              "tickets cancelled of a saved sale",
                              "numbers never read back",
                              "numbers committed by no computer's name"};

// The till's print system: `lpstat` and `lp` that answer at once, or hang
// as a stopped scheduler does while the file `hung` is there.
struct PrintSystem {
    QString dir;
    QString lpstat() const { return dir + u"/lpstat"_s; }
    QString lp() const { return dir + u"/lp"_s; }
    QString hung() const { return dir + u"/hung"_s; }
    QString ticket() const { return dir + u"/ticket.pdf"_s; }
};

void makePrintSystem(const PrintSystem& p) {
    QDir().mkpath(p.dir);
    const QString hang = u"#!/bin/sh\n[ -e '%1' ] && exec sleep 30\n"_s.arg(p.hung());
    const std::pair<QString, QString> scripts[] = {
        {p.lpstat(), hang + u"case \"$1\" in\n-a) echo \"$2 accepting requests since Sun 13 Dec 2026\";;\n"
                            u"-d) echo 'system default destination: 小票机';;\nesac\n"_s},
        {p.lp(), hang + u"echo 'request id is 小票机-1 (1 file(s))'\n"_s},
        {p.ticket(), u"%PDF-1.4\n"_s}};
    for (const auto& [path, text] : scripts) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + path.toStdString());
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A goods picker of this computer: it opens (emptying its own staging),
// stages a few lines marked as this round's, waits a moment while the other
// computers' pickers do the same, and confirms into a draft. Every line
// staged is copied, and none that another computer staged.
void pickerRound(Db& db, const QString& pc, long round, std::mt19937& rng, QTextStream& log) {
    const qint64 generation = generationOf(db);
    ClearStaging(db, pc);
    const QString mark = u"%1-%2"_s.arg(pc).arg(round);
    const QList<Row> goods = db.query(u"select spbh, spmc from kcxx order by random() limit 3"_s).rows;
    for (const Row& g : goods)
        db.exec(u"insert into templssp (spbh, spmc, peijian, sl, computer) values (?,?,?,1,?)"_s,
                {g.text(u"spbh"), g.text(u"spmc"), mark, pc});
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 30));
    const QString key = u"PICK"_s + mark;
    const int copied = CopyStagedLines(db, ReceiptDrafts, u"PICK"_s, key, pc);
    const qint64 foreign =
        db.count(u"select count(*) from rkinfo where rkid_bak=? and coalesce(peijian,'')<>?"_s, {key, mark});
    DeleteDraftLines(db, ReceiptDrafts, key);
    note(log, "picker rounds");
    // A restore in the middle of the round put back another file's staging:
    // that is the restore's doing, not the picker's.
    if (generationOf(db) != generation) {
        note(log, "picker rounds a restore overtook");
        return;
    }
    note(log, "picked lines lost", goods.size() - (copied - foreign));
    note(log, "foreign picked lines", foreign);
}

// A read that outlasts the others' wait, as a long enquiry does.
void longRead(Db& db, int ms, QTextStream& log) {
    struct End {
        Db& db;
        ~End() {
            if (db.inTransaction())
                try {
                    db.exec(u"ROLLBACK"_s);
                } catch (...) {
                }
        }
    } end{db};
    db.exec(u"BEGIN"_s);
    db.scalar(u"select count(*) from xsinfo"_s);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    db.exec(u"COMMIT"_s);
    note(log, "long reads");
}

// A till: a sale held, another held, a third left on the screen unheld;
// the first taken back and checked out with a ticket, the printer looked up
// before the save. The bill holds its own line, each held order the lines
// that were held, and a ticket is printed only for a sale that commits.
void tillRound(Db& db, shop::ShopDriver& driver, const QString& pc, const QDate& date,
               const PrintSystem& print, QTextStream& log) {
    ClearPos(db, pc);
    const QList<Row> free = db.query(u"select ch_id from spch where ck=? and ch_id not in "
                                     u"(select ch_id from temp_xsinfo where ch_id is not null) "
                                     u"order by random() limit 3"_s,
                                     {shop::Store})
                                .rows;
    if (free.size() < 3) {
        // Phones come in for the next round.
        static int received = 0;
        QList<shop::Goods> phones;
        for (int i = 0; i < 3; ++i)
            phones.append({u"P1"_s, Currency(800), 1, u"%1-R%2"_s.arg(pc).arg(++received)});
        driver.receive(u"甲"_s, phones, shop::Pay{}, date);
        note(log, "till receipts of phones");
        return;
    }
    const auto enter = [&](const QString& no, int i) {
        const QString refusal = driver.enter(no, free[i].text(u"ch_id"));
        if (!refusal.isEmpty())
            throw SaveRefused(refusal);
    };
    const QString one = NextPosSaleNo(db, date, pc);
    enter(one, 0);
    const std::optional<QString> two = driver.hold(one, date);
    if (!two)
        throw SaveRefused(u"not held"_s);
    enter(*two, 1);
    const std::optional<QString> three = driver.hold(*two, date);
    if (!three)
        throw SaveRefused(u"not held"_s);
    enter(*three, 2);

    const PosSale sale{one,         NextMoneyRecordNo(db, CustomerCollectionNo, date),
                       date,        shop::Customer,
                       shop::Store, u"李四"_s,
                       {},          u"收银甲"_s,
                       pc,          shop::Admin,
                       {}};
    QString sold, ticket;
    try {
        LookUpPrinterWithLpstat(print.lpstat(), u"小票机"_s);
        sold = savePosSale(db, sale, [&](const PosSaved& s) {
                   // Printed once the print system took it; a job it refused
                   // or never answered is no ticket.
                   SubmitPrintJobWithLp(print.lp(), u"小票机"_s, print.ticket(), u"小票"_s);
                   ticket = s.billNo;
                   log << "ticket\t" << s.billNo << '\n';
                   log.flush();
               }).billNo;
    } catch (const ReportError&) {
        note(log, "checkouts refused: print system");
        ClearPos(db, pc);
        return;
    } catch (const CommitInDoubt&) {
        // The program keeps such a ticket held until the server tells
        // whether the sale is in; that it is told right is checked after.
        if (!ticket.isEmpty())
            log << "ticket held\t" << ticket << '\n';
        throw;
    } catch (const std::exception&) {
        // A save that failed after the hand-over: the program cancels the
        // job, and the sale must not be in.
        if (!ticket.isEmpty())
            log << "ticket cancelled\t" << ticket << '\n';
        throw;
    }
    note(log, "foreign lines on a till's bill",
         db.count(u"select count(*) from saved_xsinfo where xsid=? and coalesce(ch_id,'')<>?"_s,
                  {sold, free[0].text(u"ch_id")}));
    for (const Row& held : db.query(HeldOrdersSql, {pc}).rows) {
        note(log, "held orders checked");
        if (HeldSummary(db, held.text(u"xsid"), pc) != held.text(u"spmcinfo"))
            note(log, "foreign lines in a held order");
    }
    ClearPos(db, pc);
}

// The rounds above in place of a random action: a till's every action, a
// computer's every K-th, the first computer's long read now and then.
// False when the action is the driver's.
bool roundInstead(Db& db, shop::ShopDriver& driver, int index, long action, std::mt19937& rng,
                  const QDate& date, const Options& o, const PrintSystem& print, QTextStream& log) {
    try {
        if (index >= o.procs)
            tillRound(db, driver, u"TILL-%1"_s.arg(index - o.procs + 1), date, print, log);
        else if (o.pickEvery > 0 && action % o.pickEvery == 1)
            pickerRound(db, u"PC-%1"_s.arg(index + 1), action, rng, log);
        else if (o.longReadMs > 0 && index == 0 && action % 40 == 20)
            longRead(db, o.longReadMs, log);
        else if (action % 25 == 12) {
            // An employee bill list opened: its rows follow the bills the
            // other computers change meanwhile.
            UpdateEmployeeBills(db);
            note(log, "employee bill lists");
        }
        else
            return false;
    } catch (const SaveRefused&) {
        note(log, "rounds refused");
    }
    return true;
}

// The name a computer's connections carry on a server (qy.pc): its log's,
// a new one for each time the computer was started again.
QString serverName(int index, int incarnation) {
    return u"%1.%2"_s.arg(index + 1).arg(incarnation);
}

// A failure the server's going away explains: the link broke or could not
// be made again. The program says so and goes on; it is no fault.
bool lostServer(const DbError& e) {
    return e.code() == SQLITE_IOERR || e.code() == SQLITE_CANTOPEN;
}

// What `work` gives, tried again while the server is away (two minutes at
// the most).
template <typename Work>
auto untilServerAnswers(const Work& work) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            return work();
        } catch (const DbError& e) {
            if (!lostServer(e) || clock.elapsed() > 120000)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
}

// The database of a computer: on a server each of its connections named
// (see noteNumbersOnServer), waiting for a server that is restarting.
std::unique_ptr<Db> openAs(const ToolShop& shop, const QString& name) {
    if (!shop.onServer())
        return shop.open();
    const QString option = u"options='-c qy.pc=%1'"_s.arg(name);
    const QString conninfo = shop.conninfo.contains(u"://"_s)
                                 ? shop.conninfo + (shop.conninfo.contains(u'?') ? u"&"_s : u"?"_s) +
                                       u"options=-c%20qy.pc%3D"_s + name
                                 : shop.conninfo + u" "_s + option;
    return untilServerAnswers([&] { return std::make_unique<Db>(ServerAddress{conninfo}); });
}

// What this computer's transactions on a server committed since `after`,
// read again until the server answers.
QList<Row> committedOnServer(Db& db, const QString& name, qint64 after) {
    return untilServerAnswers([&] {
        return db
            .query(u"select seq, op, tbl, no, gen, xid from qy_driver.numbers where pc=? and seq>? "
                   u"order by seq"_s,
                   {name, after})
            .rows;
    });
}

// A computer: business until the time is up, then a summary at the end of its log.
[[noreturn]] void runComputer(const ToolShop& shop, const QString& logPath, int index, const Options& o,
                              Shared* shared, int incarnation) {
    int status = 0;
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        _exit(4);
    QTextStream log(&file);
    long busy = 0, errors = 0, actions = 0, overtaken = 0, lost = 0, inDoubt = 0;
    Waits waits;
    const QString name = serverName(index, incarnation);
    log << "name\t" << name << '\n';
    log.flush();
    try {
        const std::unique_ptr<Db> opened = openAs(shop, name);
        Db& db = *opened;
        if (db.onServer())
            Db::watchWaits([&waits](const Db::Wait& w) { waits.longest = std::max(waits.longest, w.ms); });
        else
            sqlite3_busy_handler(db.handle(), &busyHandler, &waits);
        watchNumbers(db);
        CurrentOperator = shop::Admin;
        const bool till = index >= o.procs;
        shop::ShopDriver driver(db, till ? u"TILL-%1"_s.arg(index - o.procs + 1) : u"PC-%1"_s.arg(index + 1));
        // The print system's commands run as child processes of the till.
        int argc = 1;
        char argv0[] = "concurrency";
        char* argv[] = {argv0, nullptr};
        std::optional<QCoreApplication> app;
        if (till)
            app.emplace(argc, argv);
        const PrintSystem print{o.dir + u"/print"_s};
        std::mt19937 rng(o.seed * 1000 + unsigned(index) + 100 * unsigned(incarnation - 1));
        const QDate first(2019, 1, 1);
        qint64 lastSeq = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(o.seconds * 1000)) {
            const QDate date = first.addDays(shared->actions / 40);
            // Only a restore changes the generation (none on a server).
            const qint64 generationBefore = o.owner > 0 ? generationOf(db) : 0;
            QString failure;
            // What the failure said of the save: not done, or may be done.
            enum class Said { Error, Lost, InDoubt } said = Said::Error;
            try {
                const bool round = roundInstead(db, driver, index, actions, rng, date, o, print, log);
                if (!round && o.posEvery > 0 && actions % o.posEvery == 0)
                    driver.randomActionOf(rng, date, u"point of sale"_s);
                else if (!round)
                    driver.randomAction(rng, date);
            } catch (const CommitInDoubt& e) {
                said = Said::InDoubt;
                failure = e.text().replace(u'\n', u' ');
            } catch (const DbError& e) {
                if (e.busy())
                    ++busy;
                else
                    failure = e.text().replace(u'\n', u' ') + u"\t"_s + e.sql().simplified();
                if (db.onServer() && lostServer(e))
                    said = Said::Lost;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what()).replace(u'\n', u' ');
            }
            // An action a restore overtook (its drafts gone) is refused in
            // plain words; that is the restore's doing, not a fault.
            if (!failure.isEmpty() && o.owner > 0 && generationOf(db) != generationBefore) {
                ++overtaken;
            } else if (!failure.isEmpty() && said != Said::Error) {
                ++(said == Said::Lost ? lost : inDoubt);
                log << (said == Said::Lost ? "lost" : "in doubt") << '\t' << failure << '\n';
            } else if (!failure.isEmpty()) {
                ++errors;
                log << "error\t" << failure << '\n';
            }
            ++actions;
            ++shared->actions;
            // What the action committed; a failed one left nothing here.
            if (db.onServer()) {
                const QList<Row> rows = committedOnServer(db, name, lastSeq);
                QSet<QString> xids;
                for (const Row& r : rows) {
                    log << r.text(u"op") << '\t' << r.text(u"tbl") << '\t' << r.text(u"no") << '\t'
                        << r.text(u"gen") << '\t' << r.text(u"seq") << '\n';
                    lastSeq = std::max(lastSeq, r.value(u"seq"_s).toLongLong());
                    xids << r.text(u"xid");
                }
                // A save that failed in words that say it was not done, of
                // an action that committed something: its last transaction
                // may be the one said to be undone.
                if (!failure.isEmpty() && said != Said::InDoubt && !rows.isEmpty()) {
                    QStringList numbers;
                    for (const Row& r : rows)
                        numbers << r.text(u"op") + r.text(u"tbl") + u" "_s + r.text(u"no") + u" xid "_s +
                                       r.text(u"xid");
                    log << "suspect\t" << xids.size() << " transactions\t" << failure << '\t'
                        << numbers.join(u", "_s) << '\n';
                }
                if (said == Said::InDoubt)
                    log << "doubt settled\t" << (rows.isEmpty() ? "nothing committed" : "committed") << '\n';
                log.flush();
                continue;
            }
            for (const Row& r : db.query(u"select op, tbl, no, gen from qy_numbers order by rowid"_s).rows)
                log << r.text(u"op") << '\t' << r.text(u"tbl") << '\t' << r.text(u"no") << '\t'
                    << r.text(u"gen") << '\n';
            db.exec(u"delete from qy_numbers"_s);
        }
        const std::pair<const char*, const QMap<QString, int>*> outcomes[] = {
            {"done", &driver.done}, {"refused", &driver.refused}, {"skipped", &driver.skipped}};
        for (const auto& [what, counts] : outcomes)
            for (auto it = counts->cbegin(); it != counts->cend(); ++it)
                log << what << '\t' << it.key() << '\t' << it.value() << '\n';
    } catch (const std::exception& e) {
        ++errors;
        log << "error\t" << QString::fromUtf8(e.what()).replace(u'\n', u' ') << '\n';
        status = 3;
    }
    log << "actions\t" << actions << "\novertaken by a restore\t" << overtaken << "\nbusy\t" << busy
        << "\nerrors\t" << errors << "\nlost total\t" << lost << "\ndoubt total\t" << inDoubt
        << "\nlongest wait ms\t" << waits.longest << '\n';
    log.flush();
    file.close();
    _exit(status);
}

// ---- The owner's computer: backups and restores while the others save ----

// The saved bills that moved a holding, in the order they were saved, with
// what each did to it (the ledger keeps a sale's quantity as going out, a
// sales return's negated; a count with the book it was taken against): to
// find which one took the holding wrong.
QString billsOnHolding(Db& db, const QString& code, const QString& warehouse, const QString& supplier) {
    const QString sql =
        u"select x.id as xh, z.bj as bj, z.djh as djh, "
        u"case when z.bj in ('xs','ts') then -z.sl else z.sl end as sl, '' as book from spzhd z "
        u"left join djxh x on x.djh=z.djh and x.bj=z.bj where z.spbh=?1 and z.ck=?2 and z.ghs=?3 "
        u"union all select x.id, 'db', d.dbid, case when d.dcck=?2 then -i.sl else i.sl end, '' "
        u"from saved_dbinfo i join dbd d on d.dbid=i.dbid left join djxh x on x.djh=d.dbid and x.bj='db' "
        u"where i.spbh=?1 and i.ghs=?3 and (d.dcck=?2 or d.drck=?2) "
        u"union all select x.id, 'pd', p.pddh, i.yksl, i.kcsl from saved_pddinfo i "
        u"join pdd p on p.pddh=i.pddh left join djxh x on x.djh=p.pddh and x.bj='pd' "
        u"where i.spbh=?1 and i.ghs=?3 and p.pdck=?2 "
        u"order by 1"_s;
    QStringList bills;
    for (const Row& r : db.query(sql, {code, warehouse, supplier}).rows)
        bills << u"%1 %2 %3%4"_s.arg(r.text(u"bj"), r.text(u"djh"), r.text(u"sl"),
                                     r.text(u"book").isEmpty() ? QString()
                                                               : u" (book %1)"_s.arg(r.text(u"book")));
    return bills.join(u", "_s);
}

// The shop's invariants of a file; a finding on a holding names the bills
// that moved it.
QStringList shopFaults(Db& db) {
    QStringList faults = CheckShopInvariants(db);
    static const QRegularExpression holding(u"^sprkinfo ([^/]+)/([^/]+)/([^:]+):"_s);
    for (QString& f : faults)
        if (const QRegularExpressionMatch m = holding.match(f); m.hasMatch())
            f += u"; its bills: "_s + billsOnHolding(db, m.captured(1), m.captured(2), m.captured(3));
    return faults;
}

// Integrity and the shop's invariants of a copy; empty when sound.
QStringList faultsOf(const QString& file) {
    Db copy(file, DatabasePassword());
    const QString integrity = IntegrityOf(copy);
    QStringList faults = shopFaults(copy);
    if (integrity != u"ok"_s)
        faults.prepend(u"integrity_check: "_s + integrity);
    return faults;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Backs up again and again until the time is up, checking every backup, and
// after every o.owner-th restores one of the earlier backups at random. The
// source of a restore is a copy of that backup marked with a generation
// number of its own (a row of fieldshow no window shows, so that the shop keeps
// no table this version does not know), so every number the other computers
// commit is logged with the generation it went into. The log holds, in
// order, "restore <generation> <source> <safety copy>" for each restore made.
[[noreturn]] void runOwner(const QString& path, const QString& dir, const QString& logPath,
                           const Options& o) {
    int status = 0;
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        _exit(4);
    QTextStream log(&file);
    long backups = 0, backupsRefused = 0, restores = 0, restoresRefused = 0, faults = 0;
    try {
        Db live(path, DatabasePassword());
        QDir().mkpath(dir + u"/owner/safety"_s);
        std::mt19937 rng(o.seed * 7919);
        QStringList made;
        QElapsedTimer clock;
        clock.start();
        for (int round = 1; clock.elapsed() < qint64(o.seconds * 1000); ++round) {
            const QString folder = dir + u"/owner/backup-%1/"_s.arg(round);
            QDir().mkpath(folder);
            QElapsedTimer took;
            took.start();
            try {
                const QString copy = RunManualBackup(live, folder, QDateTime::currentDateTime());
                log << "took\tbackup\t" << took.elapsed() << '\n';
                ++backups;
                for (const QString& f : faultsOf(copy)) {
                    ++faults;
                    log << "fault\tbackup " << copy << ": " << f << '\n';
                }
                made << copy;
            } catch (const BackupError& e) {
                ++backupsRefused;
                log << "refused\tbackup\t" << e.text().replace(u'\r', u' ') << '\n';
            }
            if (round % o.owner != 0 || made.isEmpty())
                continue;
            const QString source = dir + u"/owner/source-%1/Mo_source.db"_s.arg(round);
            QDir().mkpath(QFileInfo(source).absolutePath());
            QFile::copy(made.at(int(rng() % unsigned(made.size()))), source);
            {
                Db mark(source, DatabasePassword());
                mark.exec(u"update fieldshow set f_width=? where table_name='qy_mark'"_s, {round});
            }
            const QByteArray sourceBytes = bytesOf(source);
            took.restart();
            try {
                const QString safety = RestoreDatabase(source, path, DatabasePassword(),
                                                       dir + u"/owner/safety/"_s, QDate::currentDate());
                ++restores;
                log << "took\trestore\t" << took.elapsed() << '\n';
                log << "restore\t" << round << '\t' << source << '\t' << safety << '\n';
            } catch (const BackupError& e) {
                ++restoresRefused;
                log << "refused\trestore\t" << e.text().replace(u'\r', u' ') << '\n';
            }
            if (bytesOf(source) != sourceBytes) {
                ++faults;
                log << "fault\tthe source " << source << " was written\n";
            }
            log.flush();
        }
    } catch (const std::exception& e) {
        log << "error\t" << QString::fromUtf8(e.what()).replace(u'\n', u' ') << '\n';
        status = 3;
    }
    log << "backups\t" << backups << "\nbackups refused\t" << backupsRefused << "\nrestores\t" << restores
        << "\nrestores refused\t" << restoresRefused << "\nfaults\t" << faults << '\n';
    log.flush();
    file.close();
    _exit(status);
}

// Waits for the processes; meanwhile the tills' print system hangs for the
// middle fifth of the run. A process killed (SIGKILL, as a computer that is
// switched off) is started again by `restart`, which gives the new one's id,
// while the run's time lasts. Returns how many ended badly.
int waitForChildren(QList<pid_t> running, const Options& o, const PrintSystem& print,
                    const QElapsedTimer& clock, const std::function<pid_t(pid_t)>& restart, long& killed) {
    int failed = 0;
    const qint64 total = qint64(o.seconds * 1000);
    while (!running.isEmpty()) {
        if (o.tills > 0) {
            const qint64 t = clock.elapsed();
            const bool hang = t >= total * 2 / 5 && t < total * 3 / 5;
            if (hang && !QFile::exists(print.hung())) {
                QFile flag(print.hung());
                flag.open(QIODevice::WriteOnly);
            } else if (!hang && QFile::exists(print.hung())) {
                QFile::remove(print.hung());
            }
        }
        QList<pid_t> started;
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            if (waitpid(*it, &status, WNOHANG) == *it) {
                if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
                    ++killed;
                    std::fprintf(stderr, "process %d killed\n", int(*it));
                    if (clock.elapsed() < total - 1000)
                        if (const pid_t pid = restart(*it); pid > 0)
                            started << pid;
                } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    ++failed;
                    std::fprintf(stderr, "process %d ended with %s %d\n", int(*it),
                                 WIFSIGNALED(status) ? "signal" : "status",
                                 WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
                }
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        running += started;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return failed;
}

void buildShop(ToolShop& shop) {
    BuildToolShop(shop);
    const std::unique_ptr<Db> db = shop.open();
    db->execScript(u"insert into fieldshow (table_name, field_name, f_width) values ('qy_mark', 'gen', 0);"_s);
    if (db->onServer())
        noteNumbersOnServer(*db);
}

using Counts = std::map<std::pair<QString, QString>, long>; // (table, number) -> rows

Counts numbersIn(Db& db) {
    Counts out;
    for (const BillSeries& s : Numbered) {
        const QString t = tableOf(s);
        for (const Row& r : db.query(u"select %1 from %2"_s.arg(columnOf(s), t)).rows)
            ++out[{t, r.value(0).toString()}];
    }
    return out;
}

// Each number once in the file, and exactly what the logs say.
QStringList compareNumbers(const Counts& expected, const Counts& found, const QString& where) {
    QStringList mismatches;
    for (const auto& [key, n] : found)
        if (n > 1)
            mismatches << u"%1: %2 %3 is in the file %4 times"_s.arg(where, key.first, key.second).arg(n);
    for (const auto& [key, n] : expected) {
        const auto it = found.find(key);
        const long inFile = it == found.end() ? 0 : it->second;
        if (n != inFile)
            mismatches << u"%1: %2 %3: the logs leave %4, the file holds %5"_s
                              .arg(where, key.first, key.second)
                              .arg(n)
                              .arg(inFile);
    }
    for (const auto& [key, n] : found)
        if (!expected.count(key))
            mismatches << u"%1: %2 %3 is in the file, committed by no process"_s.arg(where, key.first,
                                                                                     key.second);
    return mismatches;
}

struct Restore {
    int generation;
    QString source, safety;
};

struct OwnerLog {
    QList<Restore> restores;
    std::map<std::string, long> counts; // backups, backups refused, restores, ...
    QStringList faults;
};

OwnerLog readOwnerLog(const QString& logPath) {
    OwnerLog out;
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly)) {
        out.faults << u"no log of the owner's computer"_s;
        return out;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(u'\t');
        const QString& what = parts.value(0);
        if (what == u"restore"_s)
            out.restores.append({parts.value(1).toInt(), parts.value(2), parts.value(3)});
        else if (what == u"fault"_s || what == u"error"_s)
            out.faults << parts.mid(1).join(u" "_s);
        else if (what == u"took"_s) {
            long& longest = out.counts["longest " + parts.value(1).toStdString() + " ms"];
            longest = std::max(longest, parts.value(2).toLong());
        } else if (what == u"refused"_s)
            std::fprintf(stderr, "owner refused: %s\n", qPrintable(parts.mid(1).join(u" "_s)));
        else if (parts.size() == 2)
            out.counts[what.toStdString()] = parts.value(1).toLong();
    }
    return out;
}

// Between two restores the file must hold what the first restored plus
// what the others committed into it, exactly: the next safety copy shows
// that. The last stretch ends in the shop as the run left it, whose faults
// the caller finds.
QStringList checkGenerations(const OwnerLog& owner, Counts seed, std::map<int, Counts>& changes,
                             const ToolShop& shop, long& stretchesWithSaves) {
    QStringList mismatches;
    QList<Restore> restores = owner.restores;
    QString start;
    int generation = 0;
    for (int i = 0; i <= restores.size(); ++i) {
        Counts expected = start.isEmpty() ? seed : [&] {
            Db db(start, DatabasePassword());
            return numbersIn(db);
        }();
        const Counts& changed = changes[generation];
        if (generation != 0 && !changed.empty())
            ++stretchesWithSaves;
        for (const auto& [key, n] : changed)
            expected[key] += n;
        const bool last = i == restores.size();
        const QString where = last ? u"the final database"_s : u"safety copy %1"_s.arg(restores[i].safety);
        if (!last)
            for (const QString& f : faultsOf(restores[i].safety))
                mismatches << where + u": "_s + f;
        const std::unique_ptr<Db> db =
            last ? shop.open() : std::make_unique<Db>(restores[i].safety, DatabasePassword());
        mismatches += compareNumbers(expected, numbersIn(*db), where);
        if (i < restores.size()) {
            start = restores[i].source;
            generation = restores[i].generation;
        }
    }
    // Numbers committed into a generation no restore made live.
    for (const auto& [g, counts] : changes) {
        if (g == 0 || counts.empty())
            continue;
        bool known = false;
        for (const Restore& r : restores)
            known = known || r.generation == g;
        if (!known)
            mismatches << u"numbers committed into generation %1, which never went live"_s.arg(g);
    }
    return mismatches;
}

} // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    QTemporaryDir temp;
    const QString dir = o.dir.isEmpty() ? temp.path() : o.dir;
    o.dir = dir;
    QDir().mkpath(dir);
    const PrintSystem print{dir + u"/print"_s};
    if (o.tills > 0)
        makePrintSystem(print);
    if (o.serverSafety)
        TestServer::keepSafetySettings();
    ToolShop shop = ChooseToolShop(dir, o.server);
    if (shop.path.isEmpty() && o.owner > 0) {
        std::printf("owner's computer: left out on a server (its backups and restores copy the database file)\n");
        o.owner = 0;
    }
    buildShop(shop);
    Counts expected;
    {
        const std::unique_ptr<Db> db = shop.open();
        expected = numbersIn(*db);
        std::printf("database: %s\n", qPrintable(db->place()));
        if (db->onServer())
            std::printf("waits: the program's own (Db::WaitMs at the save lock), heard from a second on\n");
    }
    std::fflush(stdout);

    auto* shared = static_cast<Shared*>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        return 2;
    }
    new (shared) Shared{};

    QElapsedTimer clock;
    clock.start();
    QStringList logs;
    QList<pid_t> children;
    // A child process that runs `child`, which never returns.
    auto spawn = [&](const std::function<void()>& child) -> pid_t {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0)
            child();
        if (pid < 0)
            std::perror("fork");
        return pid;
    };
    struct Computer {
        int index, incarnation;
    };
    std::map<pid_t, Computer> computers;
    const auto startComputer = [&](int index, int incarnation) -> pid_t {
        QString logPath = dir + (index < o.procs ? u"/computer-%1"_s.arg(index + 1)
                                                 : u"/till-%1"_s.arg(index - o.procs + 1));
        logPath += incarnation > 1 ? u".%1.log"_s.arg(incarnation) : u".log"_s;
        logs << logPath;
        // Started again: for what is left of the run.
        Options left = o;
        left.seconds = std::max(1.0, o.seconds - double(clock.elapsed()) / 1000);
        const pid_t pid = spawn([&] { runComputer(shop, logPath, index, left, shared, incarnation); });
        if (pid > 0)
            computers[pid] = {index, incarnation};
        return pid;
    };
    for (int i = 0; i < o.procs + o.tills; ++i) {
        const pid_t pid = startComputer(i, 1);
        if (pid <= 0)
            return 2;
        children << pid;
    }
    const QString ownerLog = dir + u"/owner.log"_s;
    if (o.owner > 0) {
        const pid_t pid = spawn([&] { runOwner(shop.path, dir, ownerLog, o); });
        if (pid <= 0)
            return 2;
        children << pid;
    }
    long killed = 0;
    const auto restart = [&](pid_t gone) -> pid_t {
        const auto it = computers.find(gone);
        return it == computers.end() ? 0 : startComputer(it->second.index, it->second.incarnation + 1);
    };
    int failedChildren = waitForChildren(children, o, print, clock, restart, killed);
    const double seconds = double(clock.elapsed()) / 1000;
    munmap(shared, sizeof(Shared));

    // On a server what each computer committed is in the run's own table,
    // written in the transactions that committed it: each log must hold its
    // computer's rows (one killed before it read them back may miss its
    // last), and the rows are what the database must hold.
    struct Noted {
        QString op, tbl, no;
        int gen;
    };
    std::map<QString, std::map<qint64, Noted>> onServer; // computer's name -> seq -> row
    if (shop.onServer()) {
        const std::unique_ptr<Db> db = shop.open();
        for (const Row& r : db->query(u"select pc, seq, op, tbl, no, gen from qy_driver.numbers"_s).rows)
            onServer[r.text(u"pc")][r.value(u"seq"_s).toLongLong()] = {
                r.text(u"op"), r.text(u"tbl"), r.text(u"no"), r.value(u"gen"_s).toInt()};
    }

    // The logs: what each computer committed, and how its actions went.
    std::map<std::string, std::map<std::string, long>> kinds; // kind -> done/refused/skipped
    long actions = 0, busy = 0, errors = 0, longest = 0, committed = 0, overtaken = 0, lost = 0, inDoubt = 0;
    long suspects = 0;
    std::map<int, Counts> changes; // generation -> what the computers committed into it
    std::map<std::string, long> checks;
    std::map<QString, long> words; // what failures said, its figures left out -> times
    static const QRegularExpression figures(u"[0-9]+"_s);
    for (const QString& logPath : logs) {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly)) {
            ++failedChildren;
            continue;
        }
        QTextStream in(&f);
        QSet<QString> tickets, sold, cancelled, held;
        QString name;
        QSet<qint64> logged;
        bool ended = false;
        while (!in.atEnd()) {
            const QStringList parts = in.readLine().split(u'\t');
            const QString& what = parts.value(0);
            if (what == u"+"_s && parts.value(1) == u"xsd"_s && !shop.onServer())
                sold << parts.value(2);
            if (what == u"name"_s) {
                name = parts.value(1);
            } else if (what == u"check"_s) {
                checks[parts.value(1).toStdString()] += parts.value(2).toLong();
            } else if (what == u"ticket"_s) {
                tickets << parts.value(1);
            } else if (what == u"ticket cancelled"_s) {
                cancelled << parts.value(1);
            } else if (what == u"ticket held"_s) {
                held << parts.value(1);
            } else if ((what == u"+"_s || what == u"-"_s) && shop.onServer()) {
                const qint64 seq = parts.value(4).toLongLong();
                const auto& rows = onServer[name];
                const auto row = rows.find(seq);
                if (row == rows.end() || row->second.no != parts.value(2) || row->second.op != what) {
                    ++checks["numbers never read back"];
                    std::fprintf(stderr, "%s: logged %s, not so in the run's table\n",
                                 qPrintable(QFileInfo(logPath).fileName()), qPrintable(parts.join(u' ')));
                }
                logged << seq;
            } else if (what == u"+"_s || what == u"-"_s) {
                changes[parts.value(3).toInt()][{parts.value(1), parts.value(2)}] += what == u"+"_s ? 1 : -1;
                ++committed;
            } else if (what == u"done"_s || what == u"refused"_s || what == u"skipped"_s) {
                kinds[parts.value(1).toStdString()][what.toStdString()] += parts.value(2).toLong();
            } else if (what == u"actions"_s) {
                actions += parts.value(1).toLong();
                ended = true;
            } else if (what == u"overtaken by a restore"_s) {
                overtaken += parts.value(1).toLong();
            } else if (what == u"busy"_s) {
                busy += parts.value(1).toLong();
            } else if (what == u"errors"_s) {
                errors += parts.value(1).toLong();
            } else if (what == u"lost"_s || what == u"in doubt"_s) {
                ++(what == u"lost"_s ? lost : inDoubt);
                ++words[what + u": "_s + QString(parts.value(1)).replace(figures, u"#"_s)];
            } else if (what == u"doubt settled"_s) {
                ++checks["saves in doubt: " + parts.value(1).toStdString()];
            } else if (what == u"suspect"_s) {
                ++suspects;
                std::fprintf(stderr, "%s: suspect: %s\n", qPrintable(QFileInfo(logPath).fileName()),
                             qPrintable(parts.mid(1).join(u" | "_s)));
            } else if (what == u"longest wait ms"_s) {
                longest = std::max(longest, parts.value(1).toLong());
            } else if (what == u"error"_s) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(QFileInfo(logPath).fileName()),
                             qPrintable(parts.mid(1).join(u" | "_s)));
            }
        }
        if (shop.onServer()) {
            for (const auto& [seq, row] : onServer[name]) {
                changes[row.gen][{row.tbl, row.no}] += row.op == u"+"_s ? 1 : -1;
                ++committed;
                if (row.op == u"+"_s && row.tbl == u"xsd"_s)
                    sold << row.no;
                if (!logged.contains(seq))
                    ++checks[ended ? "numbers never read back"
                                   : "numbers a killed computer did not read back"];
            }
            onServer.erase(name);
        }
        if (!ended)
            ++checks["computers killed"];
        checks["tickets printed"] += tickets.size();
        checks["tickets cancelled"] += cancelled.size();
        checks["tickets held for a save in doubt"] += held.size();
        checks["tickets held, of a saved sale"] += (held & sold).size();
        checks["tickets cancelled of a saved sale"] += (cancelled & sold).size();
        // A till killed between its ticket and its commit: the program's
        // held ticket, not this driver's, settles that one.
        checks[ended ? "tickets without a saved sale" : "tickets of a killed till without a saved sale"] +=
            (tickets - sold - cancelled - held).size();
    }
    for (const auto& [name, rows] : onServer)
        if (!rows.empty())
            checks["numbers committed by no computer's name"] += long(rows.size());

    const std::unique_ptr<Db> opened = shop.open();
    Db& db = *opened;
    const QString integrity = IntegrityOf(db);
    // The numbers are read: this run's watch on the server goes before the
    // checker, which names every trigger and function the program does not
    // make.
    if (db.onServer())
        db.execNative(u"drop function if exists qy_note_number() cascade"_s);
    QStringList broken = shopFaults(db);
    const QString month = db.scalar(u"select max(yf) from ygz_tc_info"_s).toString();
    if (!month.isEmpty())
        broken += CheckCommissionAgreement(db, month);
    const OwnerLog owner = o.owner > 0 ? readOwnerLog(ownerLog) : OwnerLog{};
    long stretchesWithSaves = 0;
    QStringList mismatches = checkGenerations(owner, expected, changes, shop, stretchesWithSaves);
    const long open =
        db.count(u"select count(*) from temp_xsinfo"_s) + db.count(u"select count(*) from gdinfo"_s);

    std::printf("processes: %d computers, %d tills\nseconds: %.1f\nactions: %ld\nnumbers committed (written "
                "or removed): %ld\n"
                "busy errors: %ld\nlongest wait: %ld ms\nother errors: %ld\nprocesses failed: %d\n"
                "integrity_check: %s\nshop checker: %s\nlogs against the database: %s\n"
                "till rows left open: %ld\nactions by kind (done / refused / nothing to do):\n",
                o.procs, o.tills, seconds, actions, committed, busy, longest, errors, failedChildren,
                qPrintable(integrity), broken.isEmpty() ? "sound" : qPrintable(u"%1 faults"_s.arg(broken.size())),
                mismatches.isEmpty() ? "agree" : qPrintable(u"%1 mismatches"_s.arg(mismatches.size())), open);
    long saves = 0;
    for (const auto& [kind, n] : kinds) {
        std::printf("  %-16s %6ld %6ld %6ld\n", kind.c_str(), n.count("done") ? n.at("done") : 0,
                    n.count("refused") ? n.at("refused") : 0, n.count("skipped") ? n.at("skipped") : 0);
        saves += n.count("done") ? n.at("done") : 0;
    }
    // Every kind of action saves: what the engine lets the computers do.
    std::printf("saves done: %ld, %.0f a minute\n", saves, seconds > 0 ? saves * 60.0 / seconds : 0.0);
    long faults = 0;
    if (!checks.empty()) {
        std::printf("rounds of pickers, tills and readers:\n");
        for (const auto& [what, n] : checks)
            std::printf("  %-36s %6ld\n", what.c_str(), n);
        for (const char* fault : Faults)
            faults += checks.count(fault) ? checks.at(fault) : 0;
    }
    if (lost + inDoubt + killed > 0) {
        // The server went away: what the computers were told, and whether
        // a save they were told was not done committed all the same.
        std::printf("server lost: %ld actions told the link broke, %ld saves in doubt, %ld computers killed "
                    "and started again, %ld failed actions that committed something (see suspect)\n",
                    lost, inDoubt, killed, suspects);
        for (const auto& [text, n] : words)
            std::printf("  %6ld  %s\n", n, qPrintable(text));
    }
    for (const QString& b : broken.mid(0, 10))
        std::fprintf(stderr, "checker: %s\n", qPrintable(b));
    for (const QString& m : mismatches.mid(0, 10))
        std::fprintf(stderr, "log: %s\n", qPrintable(m));
    bool ownerOk = true;
    if (o.owner > 0) {
        std::printf("owner's computer:\n");
        for (const auto& [what, n] : owner.counts)
            std::printf("  %-16s %6ld\n", what.c_str(), n);
        // The others kept saving after a restore, without a restart.
        std::printf("  stretches after a restore with saves: %ld\n", stretchesWithSaves);
        std::printf("  actions a restore overtook: %ld\n", overtaken);
        for (const QString& f : owner.faults.mid(0, 10))
            std::fprintf(stderr, "owner: %s\n", qPrintable(f));
        ownerOk = owner.faults.isEmpty() && owner.counts.count("backups") && owner.counts.at("backups") > 0 &&
                  (owner.restores.isEmpty() || stretchesWithSaves > 0);
    }
    const bool ok = integrity == u"ok"_s && broken.isEmpty() && mismatches.isEmpty() && errors == 0 &&
                    failedChildren == 0 && actions > 0 && ownerOk && faults == 0;
    // A sound run's database on the tests' own server goes; a failed one's
    // stays to be looked at.
    if (ok && shop.fromTestServer)
        TestServer::shared().drop(shop.conninfo);
    return ok ? 0 : 1;
}
