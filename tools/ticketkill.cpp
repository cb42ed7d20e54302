// Kills a till while its checkout hands the sales ticket to the print
// system, and counts the tickets printed for a sale that is not in the books
// (or for another sale than theirs), the sales in the books without a
// ticket and the jobs left held. The print system is the tests' stand-in,
// with the default printer 小票机: its `lp` queues the job and then takes a
// while to answer. The checkout is the till's own: it makes the checkout's
// identity, notes it in the till's ticket book, hands the ticket over held
// under a title naming that identity and the till, commits, and releases
// the ticket; the next checkout of the till, and its next opening after a
// kill, settle what a killed till left held, by the job's id or, killed
// before it read the id, by the job's title. Each ticket's file names the
// checkout, the sale number and the handset it was printed for. With
// --stopped P, in about P% of the rounds the print system's scheduler stops
// just after it has queued the round's ticket, and stays stopped through the
// next round: the release, and the next round's settling, are refused, and
// the tickets wait in the book until the scheduler runs again. With
// --restores R, a copy of the file is taken before every round, and before
// about R% of the rounds the file is restored to one of the copies taken
// since the last restore; another computer then sells a handset with its
// ticket at once, under the sale number the restore gave back. With
// --listed B the print system's list shows only the first B bytes of a
// title (39 by default; 31 as lpq's short form). With --lost L, about L% of
// the rounds run unkilled with the scheduler stopping once it has queued
// the ticket, so that the till notes the job by its id; then the print
// system starts again without its queue (held jobs gone, numbers starting
// again), other printing takes the numbers up to the till's noted job, and
// another computer hands over a ticket under that number, which it
// releases only after the till's next round.
// Every release and cancel is noted with who asked: a job of another
// computer touched by the till, or the till's by another, is counted. A
// ticket whose job a till's settling no longer finds in the print system's
// list is told to the cashier, who reads it: its note then goes, and its
// checkout is counted.
//
//   ticketkill [--kills N] [--seed S] [--lp-ms M] [--allow A] [--stopped P] [--restores R]
//              [--listed B] [--lost L]
//
// Prints the figures; exits non-zero when more than A tickets (default 0)
// were printed for another sale or for none, when a sale has no ticket (but
// one whose held ticket the print system lost and of which the cashier was
// told) or two, when a job is left held or a note unsettled, when a job of
// another computer was touched, or when a round goes wrong.
#include "app/logic/createdb.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "kit/db/db.h"
#include "kit/os/printsystem.h"
#include "options.h"
#include "sales/logic/pos.h"
#include "sales/logic/ticketbook.h"
#include "support/logic/support.h"
#include "support/printsystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Till = u"TILL"_s;
const QString OtherTill = u"TILL-Q"_s;
const QDate Day(2019, 3, 1);

struct Options {
    int kills = 40;
    unsigned seed = 1;
    int lpMs = 200;
    int allow = 0;
    int stopped = 0;  // percent of the rounds
    int restores = 0; // percent of the rounds
    int listed = 39;  // bytes of a title the print system's list shows
    int lost = 0;     // percent of the rounds
};

Options parse(int argc, char** argv) {
    Options o;
    ReadOptions(argc, argv,
                {{"--kills", [&](const char* v) { o.kills = std::max(1, std::atoi(v)); }},
                 {"--seed", [&](const char* v) { o.seed = unsigned(std::strtoul(v, nullptr, 10)); }},
                 {"--lp-ms", [&](const char* v) { o.lpMs = std::max(1, std::atoi(v)); }},
                 {"--allow", [&](const char* v) { o.allow = std::max(0, std::atoi(v)); }},
                 {"--stopped", [&](const char* v) { o.stopped = std::clamp(std::atoi(v), 0, 100); }},
                 {"--restores", [&](const char* v) { o.restores = std::clamp(std::atoi(v), 0, 100); }},
                 {"--listed", [&](const char* v) { o.listed = std::clamp(std::atoi(v), 1, 255); }},
                 {"--lost", [&](const char* v) { o.lost = std::clamp(std::atoi(v), 0, 100); }}});
    return o;
}

// Goods P1 with plenty on hand in 总仓 from 甲; each round adds one serial.
void buildShop(const QString& path) {
    CreateDatabase(path, DatabasePassword(), SqlDir());
    Db db(path, DatabasePassword());
    db.execScript(uR"(
        insert into kcxx (spbh, spmc, dw, kcsl, sj, cbj) values ('P1', '手机甲', '台', 100000, 999, 800);
        insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('P1', '手机甲', 100000, '总仓', '甲');
        insert into khxx (khmc) values ('王五');
        insert into ckxx (ckmc) values ('总仓');
    )"_s);
}

QString serialOf(int round) {
    return u"K%1"_s.arg(round, 4, 10, QChar(u'0'));
}

// The cashier reads what a till tells of the tickets its settling could
// not settle, and the notes of those the print system does not list go.
// Each told ticket's checkout is written down beside the database, so that
// those a till told before it was killed count too.
QString toldFile(const QString& path) {
    return QFileInfo(path).absoluteDir().filePath(u"told.txt"_s);
}
void tellCashier(const QString& path, TicketBook& book, const SettledTickets& settled) {
    if (!settled.toTell())
        return;
    QFile f(toldFile(path));
    if (!f.open(QIODevice::Append))
        throw std::runtime_error("the told tickets cannot be written down");
    for (const UnlistedTicket& t : settled.unlisted)
        f.write((t.note.checkout + u'\t' + (t.saleSaved ? u"saved"_s : u"unsaved"_s) + u'\n').toUtf8());
    f.close();
    TicketsTold(book, settled);
}

// Each checkout told, saved or not.
QHash<QString, bool> toldCheckouts(const QString& path) {
    QHash<QString, bool> told;
    QFile f(toldFile(path));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const QStringList p = QString::fromUtf8(line).split(u'\t'); p.size() == 2)
                told.insert(p[0], p[1] == u"saved"_s);
    return told;
}

HeldJobs printSystemJobs() {
    return {ReleasePrintJob, CancelPrintJob, [] {
                QList<ListedJob> jobs;
                for (const QueuedPrintJob& j : ListPrintJobs())
                    jobs.append({j.id, j.title});
                return jobs;
            }};
}

// The next round's sale: its serial in stock and on the till's screen. The
// till opens again after the last round's kill: its opening settles what
// the kill left held, so that the kills fall on the checkout itself.
QString prepareRound(const QString& path, int round) {
    Db db(path, DatabasePassword());
    TicketBook book(path, Till);
    tellCashier(path, book, SettleTicketBook(db, book, printSystemJobs()));
    ClearPos(db, Till);
    db.exec(u"insert into spch (spbh, spmc, ch_id, ck, ghs) values ('P1', '手机甲', ?, '总仓', '甲')"_s,
            {serialOf(round)});
    const QString no = NextPosSaleNo(db, Day, Till);
    const PosEntryResult r = EnterPosItem(db, {no, u"总仓"_s, u"李四"_s, u"收银甲"_s, Till}, serialOf(round));
    if (r.kind != PosEntryResult::Kind::Added)
        throw std::runtime_error(r.refusal.text.toStdString());
    return no;
}

PosSale saleOf(const QString& saleNo, const QString& computer) {
    PosSale sale;
    sale.saleNo = saleNo;
    sale.date = Day;
    sale.customer = u"王五"_s;
    sale.warehouse = u"总仓"_s;
    sale.handler = u"李四"_s;
    sale.cashier = u"收银甲"_s;
    sale.computerName = computer;
    sale.operatorName = u"系统管理员"_s;
    return sale;
}

// The ticket handed over held: a file of its own that names the checkout,
// the sale number and the handsets it is printed for.
TicketHandOver ticketOf(const QString& lp, const QString& folder) {
    TicketHandOver ticket;
    ticket.submit = [lp, folder](const PosSaved& s, const QString& title) {
        QStringList serials;
        for (const PosLine& l : s.lines)
            serials << l.chId;
        const QString file = folder + u"/ticket-"_s + s.checkout + u".txt"_s;
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(QStringList{s.checkout, s.billNo, serials.join(u',')}.join(u'\t').toUtf8()) < 0)
            throw std::runtime_error("the ticket's file cannot be written");
        f.close();
        try {
            return SubmitHeldPrintJobWithLp(lp, {}, file, title);
        } catch (const PrintSystemError& e) {
            if (e.jobMayBeQueued())
                throw TicketMayBeQueued(e.what());
            throw;
        }
    };
    return ticket;
}

// The child: the checkout of the round's sale with its ticket, then exit.
[[noreturn]] void checkout(const QString& path, const QString& saleNo, const QString& lp, int round) {
    int code = 0;
    try {
        Db db(path, DatabasePassword());
        TicketBook book(path, Till);
        tellCashier(path, book,
                    savePosSaleWithTicket(db, saleOf(saleNo, Till), book, printSystemJobs(),
                                          ticketOf(lp, QFileInfo(path).absolutePath()))
                        .earlier);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "round %d: %s\n", round, e.what());
        code = 3;
    }
    _exit(code);
}

// Who asks the print system to release or cancel a job, as it notes it:
// another computer while this lives, the till again after.
struct AsOtherComputer {
    AsOtherComputer() { qputenv("STAND_IN_CALLER", OtherTill.toUtf8()); }
    ~AsOtherComputer() { qputenv("STAND_IN_CALLER", Till.toUtf8()); }
};

// Another computer sells a handset of its own with its ticket, unkilled;
// false when its checkout is refused (the print system stopped). With
// `heldOver` its release waits for its next settling: its ticket stays held
// and noted meanwhile.
bool otherComputerSells(const QString& path, const QString& lp, int round, bool heldOver = false) {
    AsOtherComputer asOther;
    Db db(path, DatabasePassword());
    const QString serial = u"Q%1"_s.arg(round, 4, 10, QChar(u'0'));
    db.exec(u"insert into spch (spbh, spmc, ch_id, ck, ghs) values ('P1', '手机甲', ?, '总仓', '甲')"_s,
            {serial});
    ClearPos(db, OtherTill);
    const QString no = NextPosSaleNo(db, Day, OtherTill);
    const PosEntryResult r = EnterPosItem(db, {no, u"总仓"_s, u"李四"_s, u"收银乙"_s, OtherTill}, serial);
    if (r.kind != PosEntryResult::Kind::Added)
        throw std::runtime_error(r.refusal.text.toStdString());
    TicketBook book(path, OtherTill);
    HeldJobs jobs = printSystemJobs();
    if (heldOver)
        jobs.release = [](const QString&, const QString&) -> QString {
            throw std::runtime_error("released at the next settling");
        };
    try {
        tellCashier(path, book,
                    savePosSaleWithTicket(db, saleOf(no, OtherTill), book, jobs,
                                          ticketOf(lp, QFileInfo(path).absolutePath()))
                        .earlier);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "round %d, %s: %s\n", round, qPrintable(OtherTill), e.what());
        return false;
    }
}

// The other computer settles its book: its held-over ticket is released.
void otherComputerSettles(const QString& path) {
    AsOtherComputer asOther;
    Db db(path, DatabasePassword());
    TicketBook book(path, OtherTill);
    tellCashier(path, book, SettleTicketBook(db, book, printSystemJobs()));
}

// Other printing takes the print system's numbers up to the lowest job the
// till noted, so that another's ticket takes that number next.
void printUpTo(const QString& path, const QString& lp, const QString& folder) {
    int lowest = 0;
    for (const HeldTicket& t : TicketBook(path, Till).tickets())
        if (const int n = t.job.section(u'-', -1).toInt(); n > 0 && (lowest == 0 || n < lowest))
            lowest = n;
    const QString file = folder + u"/other-printing.txt"_s;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write("other printing") < 0)
        throw std::runtime_error("the other printing's file cannot be written");
    f.close();
    for (int n = 1; n < lowest; ++n)
        SubmitPrintJobWithLp(lp, {}, file, u"其他文件"_s);
}

// Tickets printed since the last look, each against the books as they are
// now (no restore came between its release and this look): the sale its
// file names, under that sale number, with those handsets, saved by that
// checkout. Returns how many name another sale or none.
int ticketsForNoSale(Db& db, const QMap<QString, QString>& printed, QSet<QString>& seen) {
    int wrong = 0;
    for (auto it = printed.cbegin(); it != printed.cend(); ++it) {
        if (seen.contains(it.key()))
            continue;
        seen << it.key();
        if (it.value() == u"other printing"_s)
            continue;
        const QStringList parts = it.value().split(u'\t');
        const QString sold =
            parts.size() == 3
                ? db.scalar(
                        u"select group_concat(ch_id, ',') from (select i.ch_id from xsd d join xsinfo i on "
                        u"i.xsid=d.xsid where d.jzid=? and d.xsid=? order by i.id)"_s,
                        {parts[0], parts[1]})
                      .toString()
                : QString();
        if (sold.isEmpty() || sold != parts[2]) {
            ++wrong;
            std::fprintf(stderr, "ticket %s printed for no sale in the books: %s\n", qPrintable(it.key()),
                         qPrintable(it.value()));
        }
    }
    return wrong;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = parse(argc, argv);
    QTemporaryDir temp;
    const QString path = temp.filePath(u"qymobile.db"_s);
    buildShop(path);

    // The print system: queues a job, then answers after a while.
    StandInPrintSystem printSystem(StandInPrintSystem::Kind::Running, o.lpMs);
    printSystem.listTitlesCutAt(o.listed);
    qputenv("STAND_IN_CALLER", Till.toUtf8());
    const QString lp = QStandardPaths::findExecutable(u"lp"_s);
    if (lp.isEmpty())
        return 2;

    auto run = [&](int round) {
        const QString no = prepareRound(path, round);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            std::exit(2);
        }
        if (pid == 0)
            checkout(path, no, lp, round);
        return pid;
    };

    // How long an unkilled checkout takes, to spread the kills over.
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    waitpid(run(0), &status, 0);
    const qint64 span = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000); // microseconds
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the unkilled checkout failed (status %d)\n", status);
        return 1;
    }

    std::mt19937 rng(o.seed);
    std::uniform_int_distribution<qint64> at(0, span * 11 / 10);
    std::mt19937 stops(o.seed);
    std::uniform_int_distribution<int> percent(0, 99);
    std::mt19937 restoring(o.seed + 1);
    std::mt19937 lose(o.seed + 2);
    int kills = 0, finished = 0, failed = 0, stoppedRounds = 0, unread = 0, restores = 0, otherSales = 0,
        otherRefused = 0, wrongTickets = 0, losses = 0, heldOver = 0,
        givenAgain = 0;
    bool keepStopped = false, otherHeld = false;
    QSet<QString> unreadCheckouts, seen;
    QStringList copies; // taken since the last restore
    const QString backups = temp.filePath(u"backup/"_s);
    QDir().mkpath(backups);
    for (int round = 1; round <= o.kills; ++round) {
        // A scheduler that stopped in the last round stays stopped through
        // this one; then it runs again.
        if (!keepStopped)
            printSystem.start();
        if (o.restores > 0) {
            // A copy before every round; a restore to one taken since the
            // last, so that no sale comes back whose ticket a settling
            // cancelled while the sale was out of the books.
            {
                Db db(path, DatabasePassword());
                copies << temp.filePath(u"copy-%1.db"_s.arg(round));
                WriteBackupCopy(db, copies.last());
            }
            if (copies.size() > 1 && percent(restoring) < o.restores) {
                const QString copy =
                    copies[std::uniform_int_distribution<int>(0, int(copies.size()) - 2)(restoring)];
                RestoreDatabase(copy, path, DatabasePassword(), backups, Day);
                copies.clear();
                ++restores;
                if (otherComputerSells(path, lp, round))
                    ++otherSales;
                else
                    ++otherRefused;
            }
        }
        // A round before the print system loses its queue runs unkilled, its
        // release refused: the till notes the job by its id, which the
        // print system then gives again.
        const bool losing = o.lost > 0 && percent(lose) < o.lost;
        if (losing || (o.stopped > 0 && !printSystem.isStopped() && percent(stops) < o.stopped))
            printSystem.stopAfterNextHeldJob();
        clock.restart();
        const qint64 when = at(rng);
        const pid_t pid = run(round);
        const qint64 wait = when - clock.nsecsElapsed() / 1000;
        if (wait > 0 && !losing)
            usleep(useconds_t(wait));
        if (!losing)
            kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++kills;
            // Killed after noting its checkout and before noting the job's
            // id: the next settling finds the job, if any, by its title.
            for (const HeldTicket& t : TicketBook(path, Till).tickets())
                if (t.job.isEmpty() && !unreadCheckouts.contains(t.checkout)) {
                    unreadCheckouts << t.checkout;
                    ++unread;
                }
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++finished;
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
            ++failed; // refused, e.g. the print system stopped: nothing saved
        else {
            std::fprintf(stderr, "round %d: the checkout failed (status %d)\n", round, status);
            return 1;
        }
        keepStopped = !keepStopped && printSystem.isStopped();
        // The other computer's held-over ticket waited through this round.
        if (otherHeld) {
            otherComputerSettles(path);
            otherHeld = false;
        }
        if (losing) {
            // The print system starts again without its queue.
            printSystem.start();
            printSystem.loseQueue();
            keepStopped = false;
            ++losses;
            printUpTo(path, lp, temp.path());
            if (otherComputerSells(path, lp, round, true)) {
                ++otherSales;
                ++heldOver;
                otherHeld = true;
                for (const HeldTicket& theirs : TicketBook(path, OtherTill).tickets())
                    for (const HeldTicket& mine : TicketBook(path, Till).tickets())
                        givenAgain += SameJobId(theirs.job, mine.job);
            } else
                ++otherRefused;
        }
        stoppedRounds += keepStopped;
        Db db(path, DatabasePassword());
        wrongTickets += ticketsForNoSale(db, printSystem.printedContents(), seen);
    }
    // The till's next start, with the scheduler running, settles what the
    // last kill left held.
    printSystem.start();
    if (otherHeld)
        otherComputerSettles(path);
    Db db(path, DatabasePassword());
    TicketBook book(path, Till);
    const SettledTickets last = SettleTicketBook(db, book, printSystemJobs());
    tellCashier(path, book, last);
    // Those told are settled; whatever else stays is not.
    const QList<HeldTicket> unsettled = book.tickets();
    if (!unsettled.isEmpty())
        for (const QString& why : last.stayed)
            std::fprintf(stderr, "at the end, a held ticket stayed noted: %s\n", qPrintable(why));
    const QMap<QString, QString> printed = printSystem.printedContents();
    wrongTickets += ticketsForNoSale(db, printed, seen);

    // Each sale in the books has its ticket once: the ticket's file names
    // the checkout that saved it.
    QHash<QString, int> tickets;
    int ticketsPrinted = 0;
    for (const QString& content : printed)
        if (content != u"other printing"_s) {
            ++tickets[content.section(u'\t', 0, 0)];
            ++ticketsPrinted;
        }
    QSet<QString> lostTickets;
    for (const QString& content : printSystem.lostContents())
        lostTickets << content.section(u'\t', 0, 0);
    // A ticket the print system lost is told to the cashier, who prints the
    // sale again by hand; one told that printed all the same is a ticket the
    // till could not see go.
    const QHash<QString, bool> told = toldCheckouts(path);
    int sold = 0, saleWithoutTicket = 0, ticketLost = 0, lostUntold = 0, twice = 0, toldPrinted = 0;
    for (const Row& r : db.query(u"select jzid from xsd"_s).rows) {
        const QString checkout = r.text(u"jzid");
        ++sold;
        if (!tickets.contains(checkout)) {
            if (!lostTickets.contains(checkout))
                ++saleWithoutTicket;
            else if (!told.value(checkout)) {
                ++lostUntold;
                std::fprintf(stderr, "the ticket of checkout %s was lost without a word\n", qPrintable(checkout));
            } else
                ++ticketLost;
        } else if (told.contains(checkout))
            ++toldPrinted;
        twice += tickets.value(checkout) > 1;
    }
    // A job is the computer's whose name ends its title; the print system
    // noted who released or cancelled it.
    int othersTouched = 0, tillReleased = 0, tillCancelled = 0;
    for (const StandInPrintSystem::Action& a : printSystem.actions()) {
        const QString whose = a.title.section(u' ', -1);
        if (a.caller == Till) {
            tillReleased += a.what == u"release"_s;
            tillCancelled += a.what == u"cancel"_s;
        }
        if (whose != a.caller) {
            ++othersTouched;
            std::fprintf(stderr, "%s by %s of a job of %s: %s\n", qPrintable(a.what), qPrintable(a.caller),
                         qPrintable(whose), qPrintable(a.title));
        }
    }
    const int held = int(printSystem.held().size() + printSystem.queued().size());
    for (const QString& title : printSystem.held() + printSystem.queued())
        std::fprintf(stderr, "a job left held: %s\n", qPrintable(title));
    std::printf("titles listed to bytes: %d\n", o.listed);
    std::printf("rounds whose scheduler stopped after the hand-over: %d\n", stoppedRounds);
    std::printf("queues lost: %d\ntickets of another computer held over the till's next round: %d\n"
                "of them under a job id the till had noted: %d\n",
                losses, heldOver, givenAgain);
    std::printf("restores: %d\nsales of another computer (after a restore, or held over): %d (refused: %d)\n",
                restores, otherSales, otherRefused);
    std::printf("rounds killed: %d\nkills that left a checkout noted without a job id (found by title): %d\n"
                "rounds that ended before their kill: %d\n"
                "rounds whose checkout failed before its kill: %d\nsales in the books: %d\n"
                "tickets printed: %d\ntickets for another sale or none: %d\nsales without a ticket: %d\n"
                "sales whose held ticket the print system lost, told to the cashier: %d\n"
                "sales whose held ticket the print system lost without a word: %d\n"
                "tickets not found by the till and told, that printed all the same: %d\n"
                "tickets of unsaved sales not found by the till and told: %d\n"
                "sales with two tickets: %d\njobs cancelled: %d\njobs left held, never printed: %d\n"
                "held jobs unsettled: %d\njobs released by the till: %d\njobs cancelled by the till: %d\n"
                "jobs of another computer touched: %d\n",
                kills, unread, finished, failed, sold, ticketsPrinted, wrongTickets, saleWithoutTicket,
                ticketLost, lostUntold, toldPrinted, int(told.size() - told.keys(true).size()), twice, int(printSystem.cancelled().size()), held, int(unsettled.size()), tillReleased,
                tillCancelled, othersTouched);
    return wrongTickets > o.allow || saleWithoutTicket > 0 || lostUntold > 0 || twice > 0 || held > 0 ||
                   !unsettled.isEmpty() || othersTouched > 0
               ? 1
               : 0;
}
