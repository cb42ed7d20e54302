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
    // std::runtime_error saying what failed.
    static void start(const QString& folder, pid_t owner);
    // Stops the server in `folder` and removes the folder.
    static void stop(const QString& folder);
    // Stops the server in `folder` at once, as a crash would: what it had
    // not written of its log yet is lost. And starts it again.
    static void stopAtOnce(const QString& folder);
    static void startAgain(const QString& folder);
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
