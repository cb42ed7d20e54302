#pragma once
// A stand-in between the program and a PostgreSQL server, on Unix sockets:
// it passes every byte on, and can make the link as a network would, slow
// (each packet held a while, each way) or lost at the worst moment (a
// chosen statement reaches the server, its answer never reaches the
// program). It listens in a folder of its own, as a server does
// (`<folder>/.s.PGSQL.<port>`), so that `through()` turns a connection
// string of the server into one that goes through it.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class PgProxy {
public:
    // Forwards to the server whose socket is in `serverFolder` on `port`.
    explicit PgProxy(const QString& serverFolder, int port = 5432);
    ~PgProxy();
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    // Listens (in a new folder of its own) and passes on what comes, on a
    // thread of its own. Throws std::runtime_error when it cannot listen.
    void start();
    // Ends every link and the listener, and removes the folder.
    void stop();

    // Where it listens, as libpq's host (a folder); its port is the server's.
    const QString& folder() const { return folder_; }
    // `conninfo` (a key=value string of the server) made to go through here.
    QString through(const QString& conninfo) const;

    // Every packet waits this long before it is passed on, each way.
    void setDelay(std::chrono::microseconds each) { delayUs_ = each.count(); }

    // Once, the first statement whose text begins with `query` (whatever
    // its case; a simple query or one being prepared): with `forward`, it
    // reaches the server and its answer is taken and thrown away, then the
    // program's link is cut (the server did it, the program never learns);
    // without, the program's link is cut before it reaches the server,
    // whose side stays open as a link lost on the way would leave it.
    void dropAfter(const QByteArray& query, bool forward = true);
    // How many links were cut so.
    int dropped() const { return dropped_.load(); }
    // While set, a new connection is closed as soon as it comes: the server
    // is away for the program.
    void refuseNew(bool refuse) { refuseNew_ = refuse; }

private:
    void run();
    QString serverSocket_;
    QString port_;
    QString folder_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<qint64> delayUs_{0};
    std::atomic<int> dropped_{0};
    std::atomic<bool> refuseNew_{false};
    // What dropAfter asked, until a statement takes it.
    std::mutex mutex_;
    QByteArray dropQuery_;
    bool dropForward_ = true;
};
