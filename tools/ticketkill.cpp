// Kills a till while its checkout hands the sales ticket to the print
// system, and counts the tickets that exist for a sale that is not in the
// books. The print command is a stand-in for `lp` that takes a while to
// answer and then queues the ticket (writes its round to a file); the till
// commits as soon as it has answered. A print command outliving the till
// would queue tickets for sales the kill rolled back.
//
//   ticketkill [--kills N] [--seed S] [--lp-ms M] [--allow A]
//
// Prints the figures; exits non-zero when more than A tickets (default 1)
// exist without their sale, when a sale has no ticket, or when a round goes
// wrong. A kill between the queue's answer and the commit still leaves a
// ticket without its sale: that window is the commit itself.
#include "app/logic/createdb.h"
#include "app/logic/dm.h"
#include "kit/db/db.h"
#include "kit/os/printsystem.h"
#include "options.h"
#include "sales/logic/pos.h"
#include "support/logic/support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Till = u"TILL"_s;
const QDate Day(2019, 3, 1);

struct Options {
    int kills = 40;
    unsigned seed = 1;
    int lpMs = 200;
    int allow = 1;
};

Options parse(int argc, char** argv) {
    Options o;
    ReadOptions(argc, argv,
                {{"--kills", [&](const char* v) { o.kills = std::max(1, std::atoi(v)); }},
                 {"--seed", [&](const char* v) { o.seed = unsigned(std::strtoul(v, nullptr, 10)); }},
                 {"--lp-ms", [&](const char* v) { o.lpMs = std::max(1, std::atoi(v)); }},
                 {"--allow", [&](const char* v) { o.allow = std::max(0, std::atoi(v)); }}});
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
    )"_s);
}

QString serialOf(int round) {
    return u"K%1"_s.arg(round, 4, 10, QChar(u'0'));
}

// The next round's sale: its serial in stock and on the till's screen.
QString prepareRound(const QString& path, int round) {
    Db db(path, DatabasePassword());
    ClearPos(db, Till);
    db.exec(u"insert into spch (spbh, spmc, ch_id, ck, ghs) values ('P1', '手机甲', ?, '总仓', '甲')"_s,
            {serialOf(round)});
    const QString no = NextPosSaleNo(db, Day, Till);
    const PosEntryResult r = EnterPosItem(db, {no, u"总仓"_s, u"李四"_s, u"收银甲"_s, Till}, serialOf(round));
    if (r.kind != PosEntryResult::Kind::Added)
        throw std::runtime_error(r.refusal.text.toStdString());
    return no;
}

// The child: the checkout of the round's sale with its ticket, then exit.
[[noreturn]] void checkout(const QString& path, const QString& saleNo, const QString& lp, int round) {
    int code = 0;
    try {
        Db db(path, DatabasePassword());
        PosSale sale;
        sale.saleNo = saleNo;
        sale.date = Day;
        sale.customer = u"王五"_s;
        sale.warehouse = u"总仓"_s;
        sale.handler = u"李四"_s;
        sale.cashier = u"收银甲"_s;
        sale.computerName = Till;
        sale.operatorName = u"系统管理员"_s;
        savePosSale(db, sale, [&](const PosSaved&) {
            SubmitPrintJobWithLp(lp, {}, u"/dev/null"_s, u"round-%1"_s.arg(round));
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "round %d: %s\n", round, e.what());
        code = 3;
    }
    _exit(code);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = parse(argc, argv);
    QTemporaryDir temp;
    const QString path = temp.filePath(u"qymobile.db"_s);
    const QString tickets = temp.filePath(u"tickets"_s);
    buildShop(path);

    // The print command: answers after a while, having queued the ticket.
    const QString lp = temp.filePath(u"lp"_s);
    {
        QFile f(lp);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(u"#!/bin/sh\nsleep %1\necho \"$2\" >> '%2'\necho 'request id is T-1 (1 file(s))'\n"_s
                    .arg(double(o.lpMs) / 1000)
                    .arg(tickets)
                    .toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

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
    int kills = 0, finished = 0;
    for (int round = 1; round <= o.kills; ++round) {
        clock.restart();
        const qint64 when = at(rng);
        const pid_t pid = run(round);
        const qint64 wait = when - clock.nsecsElapsed() / 1000;
        if (wait > 0)
            usleep(useconds_t(wait));
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            ++kills;
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++finished;
        else {
            std::fprintf(stderr, "round %d: the checkout failed (status %d)\n", round, status);
            return 1;
        }
    }
    // A print command that outlived its till queues its ticket late.
    QThread::msleep(std::max(500, 2 * o.lpMs));

    QSet<int> ticketed;
    QFile t(tickets);
    if (t.open(QIODevice::ReadOnly))
        for (const QByteArray& line : t.readAll().split('\n'))
            if (line.startsWith("round-"))
                ticketed.insert(line.mid(6).toInt());
    Db db(path, DatabasePassword());
    int sold = 0, withoutSale = 0, saleWithoutTicket = 0;
    for (int round = 0; round <= o.kills; ++round) {
        const bool isSold =
            db.count(u"select count(*) from xsinfo where ch_id=?"_s, {serialOf(round)}) == 1;
        sold += isSold;
        if (ticketed.contains(round) && !isSold)
            ++withoutSale;
        if (isSold && !ticketed.contains(round))
            ++saleWithoutTicket;
    }
    std::printf("rounds killed: %d\nrounds that ended before their kill: %d\nsales saved: %d\n"
                "tickets: %d\ntickets without a sale: %d\nsales without a ticket: %d\n",
                kills, finished, sold, int(ticketed.size()), withoutSale, saleWithoutTicket);
    return withoutSale > o.allow || saleWithoutTicket > 0 ? 1 : 0;
}
