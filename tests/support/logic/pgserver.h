#pragma once
// A PostgreSQL server of the tests' own: initdb into a folder of their own,
// its Unix socket in that folder, no TCP listener, run as the postgres user
// when the tests run as root (initdb refuses root). ctest starts one for the
// whole run (QY_TEST_SERVER names its folder) and stops it at the end; a
// test executable run alone starts one for itself. Either way a guard
// process stops the server and removes its folder once whoever started it
// has ended, also when it failed or was killed. Every shop a test opens
// there is a database of its own, copied from a template that holds the
// schema and the seed rows. Local connections are trusted, except those of
// PasswordRole, which the server asks for its password.
#include <QString>

#include <sys/types.h>

// Whether the logic tests run against the server (QY_TEST_ENGINE=server, or
// QY_TEST_SERVER naming the folder of a running one) rather than the
// encrypted file.
bool OnTestServer();

class TestServer {
public:
    // A role that signs in with RolePassword only.
    static inline const QString PasswordRole = QStringLiteral("qy_password");
    static inline const QString RolePassword = QStringLiteral("qy-Test-pw-7");

    // The server of this run.
    static TestServer& shared();
    // Starts a server in `folder` (made if missing; one left there by an
    // earlier run is stopped first) with the template in it, and its guard,
    // which stops it once the process `owner` has ended. Throws
    // std::runtime_error saying what failed. With `safety`, it keeps the
    // server's own safety settings (see keepSafetySettings).
    static void start(const QString& folder, pid_t owner, bool safety = false);
    // Stops the server in `folder` and removes the folder.
    static void stop(const QString& folder);
    // Stops the server in `folder` at once, as a crash would: what it had
    // not written of its log yet is lost. And starts it again.
    static void stopAtOnce(const QString& folder);
    static void startAgain(const QString& folder, bool safety = false);
    // The server started in `folder`.
    static TestServer at(const QString& folder) { return TestServer(folder); }
    // A server started from now on keeps the server's own safety settings
    // (fsync, synchronous_commit and full_page_writes on), as a shop's
    // server runs, where the tests' run without them: for the benchmarks
    // that time saves.
    static void keepSafetySettings() { safe() = true; }

    // The connection string of `database` on this server.
    QString conninfo(const QString& database) const;
    // A new shop (a copy of the template) and its connection string.
    QString newShop();
    // A new empty database and its connection string.
    QString newDatabase();
    // Drops the database of `conninfo`, ending its connections.
    void drop(const QString& conninfo);
    const QString& folder() const { return folder_; }

private:
    explicit TestServer(const QString& folder) : folder_(folder) {}
    static bool& safe() {
        static bool on = false;
        return on;
    }
    QString newName();
    void admin(const QString& sql);
    QString folder_;
};

// A server of a test's own that the test stops at once, as a crash would,
// while the other tests' server runs on. It keeps the server's own safety
// settings, so that a commit it answered outlives the crash, as on a shop's
// server; and its log is written out by itself only every ten seconds, so
// that what a save left unwritten when it was cut off is still unwritten
// when it goes down: the server, started again, hands the lost save's
// transaction id to the next one. Stopped, and its folder removed, when it
// goes.
class CrashingServer {
public:
    CrashingServer();
    ~CrashingServer();
    CrashingServer(const CrashingServer&) = delete;
    CrashingServer& operator=(const CrashingServer&) = delete;
    const QString& folder() const { return folder_; }
    // The connection string of the shop made on it.
    const QString& shop() const { return shop_; }
    // Writes whatever came before into the server's files, outside any
    // save: the next transaction id it hands out after a crash is the one
    // the next save takes now.
    void checkpoint();
    // Stops it at once, and starts it again `downMs` later.
    void crash(int downMs = 0);

private:
    QString folder_, shop_;
};
