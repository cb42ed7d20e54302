// qyshopdb: the door between the shop's two engines, for the shop owner.
//   qyshopdb to-server FILE [URL]  the shop file (of any version) into an empty
//                                  database on a PostgreSQL server
//   qyshopdb to-file [URL] FILE    the server's shop into a new encrypted file
//   qyshopdb check [FILE|URL]      the shop checker's findings; exit status 1
//                                  when there are any, 2 when the shop could
//                                  not be checked
// Without a URL the server's address is QY_DATABASE_URL's, as the
// program's. The file's password is QY_DB_PASSWORD's, as the program's; the
// server's comes the ways libpq takes it (the connection string,
// PGPASSWORD, a password file: PGPASSFILE or ~/.pgpass). Every move is all
// or nothing.
#include "analysis/logic/shopcheck.h"
#include "app/logic/datamaint.h"
#include "app/logic/dm.h"
#include "app/logic/shopcopy.h"
#include "app/logic/upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include <pthread.h>

using namespace Qt::StringLiterals;

namespace {

// What may be a server's address among the arguments and in
// QY_DATABASE_URL: never shown, wherever a message would repeat it.
QStringList& addresses() {
    static QStringList held;
    return held;
}

void say(const QString& text) {
    QString shown = QString(text).replace(u"\r\r"_s, u"\n"_s).replace(u'\r', u'\n');
    for (const QString& address : addresses())
        shown.replace(address, u"（连接串）"_s);
    const QByteArray bytes = shown.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

const QString Usage =
    u"用法：\n"
    u"  qyshopdb to-server 数据文件 [连接串]   "
    u"把店里的数据文件（任何版本）转移到数据库服务器上一个空的数据库中\n"
    u"  qyshopdb to-file [连接串] 数据文件     把数据库服务器上的店里数据转移到一个新的加密数据文件中\n"
    u"  qyshopdb check [数据文件|连接串]       检查店里的数据，有问题时逐条列出，退出码为 1；"
    u"无法检查时退出码为 2\n"
    u"不写连接串时用环境变量 QY_DATABASE_URL 中的（和软件一样）。连接串是 libpq 的格式，例如 "
    u"postgresql://用户@服务器:5432/数据库 或 \"host=服务器 dbname=数据库 user=用户\"；"
    u"服务器的密码请放在 PGPASSWORD 或密码文件（PGPASSFILE 所指的文件或 ~/.pgpass）中：写在命令行上的连接串，"
    u"本机的其他用户在命令运行时能看到。数据文件的密码由 QY_DB_PASSWORD 给出（不设时用软件的默认密码）。"_s;

// Tells, on the error output, how far a copy is: each table once its rows
// are in, and now and then while a long one goes in.
class Progress {
public:
    Progress() { clock_.start(); }
    CopyProgress hear() {
        return [this](const QString& table, qint64 rows) {
            if (rows < 0) {
                end();
                say(u"  正在%1……"_s.arg(table));
                return;
            }
            if (table != table_) {
                end();
                table_ = table;
                told_.restart();
            } else if (told_.elapsed() >= 5000) {
                say(u"  %1：已复制 %2 行……"_s.arg(table).arg(rows));
                told_.restart();
            }
            rows_ = rows;
        };
    }
    void end() {
        if (!table_.isEmpty() && rows_ > 0)
            say(u"  %1：%2 行"_s.arg(table_).arg(rows_));
        table_.clear();
        rows_ = 0;
    }
    double seconds() const { return double(clock_.elapsed()) / 1000; }

private:
    QElapsedTimer clock_, told_;
    QString table_;
    qint64 rows_ = 0;
};

// What `check` exits with; a shop that could not be read is not told as
// one with findings.
enum CheckStatus { Sound = 0, Findings = 1, NotChecked = 2 };

int check(const QString& where) {
    QStringList findings;
    try {
        findings = CheckShopAt(where, DatabasePassword(), QDir::tempPath(), say);
    } catch (const BackupError& e) {
        say(e.text());
        return NotChecked;
    } catch (const DbError& e) {
        say(e.text());
        return NotChecked;
    }
    for (const QString& f : findings)
        std::printf("%s\n", f.toUtf8().constData());
    std::fflush(stdout);
    if (findings.isEmpty()) {
        say(u"检查完毕，没有发现问题。"_s);
        return Sound;
    }
    say(u"检查完毕，发现 %1 处问题（见上面各行）。"_s.arg(findings.size()));
    return Findings;
}

// A stop by SIGTERM, SIGINT or SIGHUP removes what the work holds at once
// (a staged copy of the shop, an unfinished new file), then ends the
// process as the signal would have; a server rolls back what it was sent.
// Before any other thread starts, so that the signals come only here.
void removeWorkOnStop() {
    static sigset_t stops;
    sigemptyset(&stops);
    for (const int stop : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, stop);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([] {
        int stop = 0;
        if (sigwait(&stops, &stop) != 0)
            return;
        RemoveOwnWorkOnStop();
        std::signal(stop, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
        std::raise(stop);
    }).detach();
}

// The arguments. Whatever among them may be an address (which may hold a
// password), wherever it stands, is blanked from the process's own copy at
// once: every user of the computer can read a command line for as long as
// the command runs.
QStringList takeArguments(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
        if (IsServerAddress(args.last())) {
            addresses() << args.last();
            std::memset(argv[i], 0, std::strlen(argv[i]));
        }
    }
    if (const QString url = qEnvironmentVariable("QY_DATABASE_URL"); !url.isEmpty())
        addresses() << url;
    return args;
}

// Where a command takes the address (check: the file or the address).
qsizetype addressAt(const QString& command) {
    return command == u"to-server"_s ? 2 : 1;
}

// Where a move takes the file.
qsizetype fileAt(const QString& command) {
    return command == u"to-server"_s ? 1 : 2;
}

// The command's arguments with the server's address in its place: where
// it was left out, QY_DATABASE_URL's. Empty when they do not fit the command.
QStringList withAddress(QStringList args) {
    const QString command = args.value(0);
    const qsizetype whole = command == u"check"_s ? 2 : 3;
    if (!QStringList{u"to-server"_s, u"to-file"_s, u"check"_s}.contains(command) ||
        (args.size() != whole && args.size() != whole - 1))
        return {};
    if (args.size() == whole - 1)
        args.insert(addressAt(command), qEnvironmentVariable("QY_DATABASE_URL"));
    return args;
}

} // namespace

int main(int argc, char* argv[]) {
    // A server's words tell the owner to run the command again, not to
    // start the program.
    SetServerAudience(ServerAudience::Command);
    const QStringList given = takeArguments(argc, argv);
    // A write past the file-size limit fails with its reason instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    removeWorkOnStop();
    QCoreApplication app(argc, argv);
    // The engines' own lines (in English, for whoever traces a fault) are
    // no words for the operator: the terminal shows them only on request.
    if (!qEnvironmentVariableIsSet("QY_DEBUG"))
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
    // What a run stopped half way (killed) left goes first, whatever the
    // command.
    RemoveMoveLeftovers(QDir::tempPath());
    const QStringList args = withAddress(given);
    if (args.isEmpty()) {
        say(Usage);
        return 2;
    }
    const QString command = args[0];
    // A move's file given where its address goes (or an address where its
    // file goes) is said so, and neither is shown.
    if (command != u"check"_s && IsServerAddress(args[fileAt(command)])) {
        say(u"命令 %1 "
            u"的参数次序不对：应当写数据文件名的地方写的像是数据库服务器的连接串（为了不泄露其中可能有的密码"
            u"，"
            u"这里不显示它）。%2\n\n"_s.arg(command, command == u"to-server"_s
                                                         ? u"to-server 先写数据文件，再写连接串。"_s
                                                         : u"to-file 先写连接串，再写数据文件。"_s) +
            Usage);
        return 2;
    }
    if (args[addressAt(command)].isEmpty()) {
        say(u"没有给出数据库服务器的连接串：请把它写在环境变量 QY_DATABASE_URL 中（和软件一样），"
            u"密码放在 PGPASSWORD 或密码文件（PGPASSFILE 所指的文件或 ~/.pgpass）中。\n\n"_s +
            Usage);
        return 2;
    }
    try {
        if (command == u"check"_s)
            return check(args[1]);
        Progress progress;
        if (command == u"to-server"_s) {
            say(u"正在把文件〖%1〗中的数据转移到数据库服务器……"_s.arg(args[1]));
            MoveShopToServer(args[1], DatabasePassword(), args[2], QDir::tempPath(), progress.hear());
        } else {
            say(u"正在把数据库服务器上的数据转移到文件〖%1〗……"_s.arg(args[2]));
            MoveShopToFile(args[1], args[2], DatabasePassword(), QDir::tempPath(), progress.hear());
        }
        progress.end();
        say(u"转移完成，用时 %1 秒。"_s.arg(progress.seconds(), 0, 'f', 1));
        return 0;
    } catch (const BackupError& e) {
        say(e.text());
    } catch (const DbError& e) {
        say(e.text());
    } catch (const std::exception& e) {
        say(u"操作失败：%1"_s.arg(QString::fromUtf8(e.what())));
    }
    return command == u"check"_s ? NotChecked : 1;
}
