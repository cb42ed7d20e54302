#include "kit/db/server.h"

#include "kit/db/cells.h"
#include "kit/db/dialect.h"
#include "kit/db/param.h"

#include <libpq-fe.h>
#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <poll.h>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The server's type numbers (pg_type.oid) of the types the schema uses.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    NameOid = 19,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    NumericOid = 1700,
};

// Every save takes this lock first: saves go one at a time on every
// computer, as on the file, and what a save re-checks stays true until it
// commits. Held to the end of its transaction.
constexpr qint64 SaveLock = 0x5159'5348'4F50; // "QYSHOP"

// When the server was started, in whole microseconds: the same text on
// every connection, whatever its time zone.
constexpr const char* ServerStartedSql =
    "(extract(epoch from pg_postmaster_start_time()) * 1000000)::bigint";

// What every connection of the program sets first: figures travel as the
// shortest text that reads back as the same double, texts as UTF-8.
constexpr const char* SessionSettings =
    "set extra_float_digits = 1; set client_encoding = 'UTF8'; "
    "set application_name = 'qymobile'; set standard_conforming_strings = on";

std::atomic<ServerAudience> audience{ServerAudience::Program};

bool toCommand() {
    return audience.load(std::memory_order_relaxed) == ServerAudience::Command;
}

// Where the address is, as the words name it: "QY_DATABASE_URL 中的" for the
// program, "连接串中的" for a command given it.
QString inAddress() {
    return toCommand() ? u"连接串中的"_s : u"QY_DATABASE_URL 中的"_s;
}

// What to do once the address or the server is put right.
QString thenStartAgain() {
    return toCommand() ? u"然后再运行一次这个命令。"_s : u"然后重新启动软件。"_s;
}

// What to do after a server that went away: the program connects again
// by itself; a command is run again.
QString onceItAnswers() {
    return toCommand()
               ? u"请等服务器恢复应答后再运行一次这个命令。"_s
               : u"本软件会自动重新连接，不必重新启动软件：请等服务器恢复应答后再做一次刚才的操作。"_s;
}

// What a link to the server that broke says: what became of the action, and
// what to do (the program connects again by itself).
QString ConnectionLostText(bool reading) {
    const QString lost = u"与数据库服务器的连接中断了（服务器可能停了或正在重新启动，或者网络不通），"_s;
    const QString what = reading ? u"数据没有读出，刚才的操作没有完成。"_s
                                 : u"本次操作没有完成，已写的内容都已撤销。"_s;
    return lost + what + onceItAnswers();
}

// Whether a statement's answer never came: the link broke, or the server
// ended the connection, so that what the statement did is not known.
bool answerLost(const pg_result* res, pg_conn* conn) {
    if (PQstatus(conn) != CONNECTION_OK)
        return true;
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    if (!state)
        return true;
    const QByteArray s(state);
    return s.startsWith("08") || s.startsWith("57P");
}

QString textOf(const char* s) {
    return QString::fromUtf8(s ? s : "").trimmed();
}

// The shortest text that reads back as the same double.
QByteArray doubleText(double d) {
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QByteArray(buf, r.ptr - buf);
}

// A value bound as the file would bind it: whole numbers as bigint, REALs
// and money as double precision, texts (and null) of the type their place
// in the statement asks for.
struct Bound {
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    std::vector<Oid> types;
    std::string signature;
};

Bound bind(const QVariantList& params) {
    Bound b;
    const auto n = static_cast<size_t>(params.size());
    b.values.resize(n);
    b.pointers.resize(n, nullptr);
    b.types.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const QVariant& v = params[static_cast<qsizetype>(i)];
        switch (KindOfParam(v)) {
        case ParamKind::Null:
            b.signature += 'n';
            continue;
        case ParamKind::Money:
            // Past what a REAL keeps exactly: refused, not written rounded.
            b.values[i] = doubleText(v.value<Currency>().stored().toDouble());
            b.types[i] = Float8Oid;
            break;
        case ParamKind::Integer:
            b.values[i] = QByteArray::number(v.toLongLong());
            b.types[i] = Int8Oid;
            break;
        case ParamKind::Real:
            b.values[i] = doubleText(v.toDouble());
            b.types[i] = Float8Oid;
            break;
        case ParamKind::Blob:
            b.values[i] = "\\x" + v.toByteArray().toHex();
            b.types[i] = ByteaOid;
            break;
        case ParamKind::Text:
            b.values[i] = v.toString().toUtf8();
            break;
        }
        b.pointers[i] = b.values[i].constData();
        b.signature += b.types[i] == Int8Oid ? 'i' : b.types[i] == Float8Oid ? 'f' : b.types[i] == ByteaOid ? 'b' : 't';
    }
    return b;
}

// The file engine's code for a kind of failure the server reports by its
// SQLSTATE, so that what the program makes of it (busy, a full disk) is the same.
int codeOf(const QByteArray& state) {
    if (state == "55P03" || state == "40P01" || state == "40001" || state == "57014")
        return SQLITE_BUSY;
    if (state == "53100")
        return SQLITE_FULL;
    if (state == "53200")
        return SQLITE_NOMEM;
    if (state.startsWith("42501"))
        return SQLITE_PERM;
    if (state == "25006")
        return SQLITE_READONLY;
    if (state.startsWith("23"))
        return SQLITE_CONSTRAINT;
    if (state.startsWith("08") || state.startsWith("57P") || state == "53300")
        return SQLITE_IOERR;
    if (state == "XX001" || state == "XX002")
        return SQLITE_CORRUPT;
    // A text longer than an index of the server holds.
    if (state == "54000")
        return SQLITE_TOOBIG;
    return SQLITE_ERROR;
}

// Where an address written as a URI ("postgresql://user:password@host/db")
// starts after its scheme; -1 for a key=value string.
qsizetype uriStart(const QString& conninfo) {
    for (const QStringView scheme : {u"postgresql://", u"postgres://"})
        if (conninfo.startsWith(scheme))
            return scheme.size();
    return -1;
}

// The refusal of an address that libpq would split otherwise than its
// writer meant: a '@' or '/' written as it is in the password (or the user)
// of a URI puts part of the password into the server's name or the
// database's. Empty when it is sound.
QString addressRefusal(const QString& conninfo) {
    const qsizetype start = uriStart(conninfo);
    if (start < 0)
        return {};
    // libpq looks for the user's part up to the first '@' or '/'.
    QString rest = conninfo.mid(start);
    static const QRegularExpression userEnd(u"[@/]"_s);
    const qsizetype stop = rest.indexOf(userEnd);
    if (stop >= 0 && rest[stop] == u'@')
        rest = rest.mid(stop + 1);
    // What follows it, up to the options, names the server and the database:
    // another '@' there was meant as part of the password.
    const qsizetype options = rest.indexOf(u'?');
    if (!rest.left(options < 0 ? rest.size() : options).contains(u'@'))
        return {};
    return u"连接数据库服务器失败：%1密码（或用户名）含有没有编码的“@”或“/”，"
           u"连接串会被拆错，无法按原意连接。请把这些字符按百分号编码写（@ 写作 %40，/ 写作 %2F，"
           u"% 写作 %25），或把密码放在 PGPASSWORD 或 ~/.pgpass 中，%2"_s.arg(inAddress(), thenStartAgain());
}

// The password of an address as libpq takes it and, in a URI, as its
// writer meant it (up to the last '@'), with the pieces of it that a split
// at a '@' or '/' inside it would leave in the host, the port or the
// database: none of them is ever shown.
QStringList secretsOf(const QString& conninfo) {
    QStringList meant;
    if (PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), nullptr)) {
        for (PQconninfoOption* o = opts; o->keyword; ++o)
            if (o->val && *o->val && std::strcmp(o->keyword, "password") == 0)
                meant << QString::fromUtf8(o->val);
        PQconninfoFree(opts);
    }
    // A URI that libpq splits otherwise than meant (refused before it is
    // used) holds its password up to its last '@'.
    if (const qsizetype start = uriStart(conninfo); start >= 0 && !addressRefusal(conninfo).isEmpty()) {
        const QString rest = conninfo.mid(start);
        const qsizetype at = rest.lastIndexOf(u'@');
        const qsizetype colon = rest.indexOf(u':');
        if (at > 0 && colon >= 0 && colon < at) {
            const QString raw = rest.mid(colon + 1, at - colon - 1);
            meant << raw << QUrl::fromPercentEncoding(raw.toUtf8());
        }
    }
    QStringList secrets;
    static const QRegularExpression cuts(u"[@/:?#&,=\\s]"_s);
    for (const QString& m : std::as_const(meant)) {
        if (m.isEmpty())
            continue;
        secrets << m;
        for (const QString& piece : m.split(cuts, Qt::SkipEmptyParts))
            if (piece.size() >= 3)
                secrets << piece;
    }
    secrets.removeDuplicates();
    // The longest first, so that a piece inside another goes with it.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return secrets;
}

// `text` with every piece of the address's password taken out.
QString hideSecrets(QString text, const QString& conninfo) {
    for (const QString& secret : secretsOf(conninfo))
        text.replace(secret, u"…"_s);
    return text;
}

// The server's host (or its socket's folder), port and database, as libpq
// would take them.
struct ServerWhere {
    QString host, port, db;
};

ServerWhere serverWhere(const QString& conninfo) {
    PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), nullptr);
    QString host, port, db, user;
    if (opts) {
        for (PQconninfoOption* o = opts; o->keyword; ++o) {
            if (!o->val)
                continue;
            if (std::strcmp(o->keyword, "host") == 0 || (host.isEmpty() && std::strcmp(o->keyword, "hostaddr") == 0))
                host = QString::fromUtf8(o->val);
            else if (std::strcmp(o->keyword, "port") == 0)
                port = QString::fromUtf8(o->val);
            else if (std::strcmp(o->keyword, "dbname") == 0)
                db = QString::fromUtf8(o->val);
            else if (std::strcmp(o->keyword, "user") == 0)
                user = QString::fromUtf8(o->val);
        }
        PQconninfoFree(opts);
    }
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST", u"localhost"_s);
    if (port.isEmpty())
        port = qEnvironmentVariable("PGPORT", u"5432"_s);
    if (db.isEmpty())
        db = qEnvironmentVariable("PGDATABASE");
    // Without a database named, libpq takes the one named after the user.
    if (db.isEmpty())
        db = !user.isEmpty() ? user : qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER"));
    return {hideSecrets(host, conninfo), hideSecrets(port, conninfo), hideSecrets(db, conninfo)};
}

} // namespace

QString ServerPlace(const QString& conninfo) {
    const ServerWhere w = serverWhere(conninfo);
    // A folder is where the server's socket is: the server is on this computer.
    const QString server = w.host.startsWith(u'/') ? u"本机（%1）"_s.arg(w.host) : w.host + u':' + w.port;
    return u"数据库服务器 %1 上的数据库 %2"_s.arg(server, w.db);
}

QString ServerTag(const QString& conninfo) {
    const ServerWhere w = serverWhere(conninfo);
    return w.host + u'_' + w.port + u'_' + w.db;
}

namespace {

// The part of the shop's schema whose lack (or change) the server's error
// tells, in the operator's words; empty for any other failure. An id left
// null is the trigger that numbers the table's rows not acting.
QString schemaPartMissing(const QByteArray& state, const pg_result* res, const QString& primary) {
    static const QRegularExpression quoted(u"\"([^\"]+)\""_s);
    const QString name = quoted.match(primary).captured(1);
    if (state == "42P01" && !name.isEmpty())
        return u"表或视图 "_s + name;
    if (state == "42703" && !name.isEmpty())
        return u"栏目 "_s + name;
    static const QRegularExpression function(u"^function (\\w+)\\("_s);
    if (const auto m = function.match(primary); state == "42883" && m.hasMatch())
        return u"函数 "_s + m.captured(1);
    if (state == "23502" && res) {
        const QString table = textOf(PQresultErrorField(res, PG_DIAG_TABLE_NAME));
        const QString column = textOf(PQresultErrorField(res, PG_DIAG_COLUMN_NAME));
        if (column == u"id"_s)
            return u"给表 %1 的新行编号的触发器"_s.arg(table);
    }
    return {};
}

} // namespace

DbError ServerError(const pg_result* res, pg_conn* conn, const QString& sql, bool reading) {
    const QByteArray state = res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray();
    QString primary = res ? textOf(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    // A connection that broke leaves its reason with the connection.
    if (primary.isEmpty())
        primary = textOf(PQerrorMessage(conn));
    const int code = state.isEmpty() ? SQLITE_IOERR : codeOf(state);
    if (code == SQLITE_BUSY)
        return DbError(reading ? BusyTexts::Reading : DbBusyText, code, sql);
    const QString what = reading ? u"读取数据失败："_s : u"写入数据失败："_s;
    if (const QString part = schemaPartMissing(state, res, primary); !part.isEmpty()) {
        qWarning("database server error %s: %s", state.constData(), qPrintable(primary));
        return DbError(what + SchemaFaultText(part), code, sql);
    }
    QString cause;
    switch (code) {
    case SQLITE_FULL:
        cause = u"数据库服务器的磁盘已满，请让管理员腾出空间后再试"_s;
        break;
    case SQLITE_NOMEM:
        cause = u"数据库服务器内存不足，请稍后再试"_s;
        break;
    case SQLITE_PERM:
        cause = u"登录数据库服务器所用的角色没有这个权限，请让数据库管理员授予它本数据库的读写权限"_s;
        break;
    case SQLITE_READONLY:
        cause = u"数据库服务器只允许读取，不能写入（可能是备用服务器），请连接主服务器"_s;
        break;
    case SQLITE_IOERR:
        cause = ConnectionLostText(reading);
        break;
    case SQLITE_CORRUPT:
        cause = u"数据库服务器上的数据已损坏，请让数据库管理员检查服务器"_s;
        break;
    case SQLITE_TOOBIG:
        cause = u"有一项文字太长，数据库服务器无法保存，请把它改短后再试"_s;
        break;
    default:
        break;
    }
    if (cause.isEmpty())
        return DbError(what + primary, code, sql);
    qWarning("database server error %s: %s", state.constData(), qPrintable(primary));
    return DbError(what + cause, code, sql);
}

int ServerCells::count() const {
    return PQnfields(res_);
}

bool ServerCells::isNull(int i) const {
    return PQgetisnull(res_, row_, i);
}

int ServerCells::type(int i) const {
    if (PQgetisnull(res_, row_, i))
        return SQLITE_NULL;
    switch ((*kinds_)[static_cast<size_t>(i)]) {
    case Whole:
    case Truth:
        return SQLITE_INTEGER;
    case Real:
        return SQLITE_FLOAT;
    case Bytes:
        return SQLITE_BLOB;
    case Decimal: {
        // A whole number is one; a figure with places a REAL, unless it is
        // a sum past what a REAL keeps exactly: that travels as its text,
        // as the file's sums do.
        const QByteArrayView t(PQgetvalue(res_, row_, i), PQgetlength(res_, row_, i));
        if (!t.contains('.') && !t.contains('e') && !t.contains('N')) {
            qint64 v = 0;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            return r.ec == std::errc() ? SQLITE_INTEGER : SQLITE_FLOAT;
        }
        if (const auto money = Currency::parse(QString::fromLatin1(t)); money && !money->storable())
            return SQLITE_BLOB;
        return SQLITE_FLOAT;
    }
    default:
        return SQLITE_TEXT;
    }
}

qint64 ServerCells::integer(int i) const {
    const char* v = PQgetvalue(res_, row_, i);
    if ((*kinds_)[static_cast<size_t>(i)] == Truth)
        return *v == 't' ? 1 : 0;
    qint64 out = 0;
    const auto r = std::from_chars(v, v + PQgetlength(res_, row_, i), out);
    if (r.ec != std::errc())
        return qRound64(real(i));
    return out;
}

double ServerCells::real(int i) const {
    const char* v = PQgetvalue(res_, row_, i);
    if ((*kinds_)[static_cast<size_t>(i)] == Truth)
        return *v == 't' ? 1 : 0;
    if (std::strcmp(v, "NaN") == 0)
        return std::nan("");
    if (std::strcmp(v, "Infinity") == 0)
        return INFINITY;
    if (std::strcmp(v, "-Infinity") == 0)
        return -INFINITY;
    double out = 0;
    std::from_chars(v, v + PQgetlength(res_, row_, i), out);
    // The file keeps a whole REAL as an integer, so it never gives back a
    // negative zero; adding zero makes one a zero, as there.
    return out + 0.0;
}

QByteArrayView ServerCells::bytes(int i) const {
    return {PQgetvalue(res_, row_, i), PQgetlength(res_, row_, i)};
}

std::vector<ServerCells::Kind> ServerKinds(const pg_result* res) {
    const int n = PQnfields(res);
    std::vector<ServerCells::Kind> kinds(static_cast<size_t>(n), ServerCells::Text);
    for (int i = 0; i < n; ++i) {
        switch (PQftype(res, i)) {
        case Int8Oid:
        case Int4Oid:
        case Int2Oid:
        case OidOid:
            kinds[static_cast<size_t>(i)] = ServerCells::Whole;
            break;
        case Float4Oid:
        case Float8Oid:
            kinds[static_cast<size_t>(i)] = ServerCells::Real;
            break;
        case NumericOid:
            kinds[static_cast<size_t>(i)] = ServerCells::Decimal;
            break;
        case BoolOid:
            kinds[static_cast<size_t>(i)] = ServerCells::Truth;
            break;
        default:
            break;
        }
    }
    return kinds;
}

QSharedPointer<const Columns> ServerColumns(const pg_result* res) {
    QStringList names;
    const int n = PQnfields(res);
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(PQfname(res, i));
    return QSharedPointer<const Columns>::create(std::move(names));
}

// A statement as the server has it prepared on this connection.
struct ServerLink::Prepared {
    std::string name;
    int params = 0;
    bool reads = false;
    // An insert into a table with an id: it gives the id back (lastInsertId).
    bool returnsId = false;
};

// A select whose rows come one at a time; those taken in early wait here.
struct ServerLink::Stream {
    std::deque<PGresult*> taken;
    bool ended = false;
    PGresult* error = nullptr;
};

// A statement sent in pipeline mode, waiting for its answer.
struct ServerLink::Queued {
    enum Kind { Control, Lock, Prepare, Write, Read };
    int kind = Control;
    QString sql;
    bool reads = false;
    bool returnsId = false;
    // A prepare's key in the cache, taken out again when it fails.
    std::string key;
    // A select's rows, at most `limit` of them (all when negative).
    qsizetype limit = -1;
    Result rows;
};

namespace {

struct Result_ {
    PGresult* r = nullptr;
    explicit Result_(PGresult* res) : r(res) {}
    ~Result_() { PQclear(r); }
    Result_(const Result_&) = delete;
    Result_& operator=(const Result_&) = delete;
};

// libpq's words on a connection string quote what it stumbled on, which may
// be the password or a URI that holds one: in the log a quoted piece stays
// only when it names an option or is punctuation.
QString withoutSecrets(const QString& text) {
    static const QSet<QString> options = [] {
        QSet<QString> out;
        if (PQconninfoOption* defaults = PQconndefaults()) {
            for (const PQconninfoOption* o = defaults; o->keyword; ++o)
                out.insert(QString::fromUtf8(o->keyword));
            PQconninfoFree(defaults);
        }
        return out;
    }();
    static const QRegularExpression quoted(u"\"([^\"]*)\""_s);
    static const QRegularExpression word(u"[\\p{L}\\p{N}]"_s);
    QString out;
    qsizetype last = 0;
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool plain = options.contains(m.captured(1)) || !m.captured(1).contains(word);
        out += text.mid(last, m.capturedStart() - last) + (plain ? m.captured(0) : u"\"…\""_s);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// Why a connection was not made, and what to do: at the start the program
// is started again; while it runs (`running`) it connects again by itself
// at the next action.
QString connectFailure(PGconn* conn, const QString& conninfo, bool running) {
    const QString engine = hideSecrets(textOf(PQerrorMessage(conn)), conninfo);
    qWarning("connecting to the database server: %s", qPrintable(engine));
    const QString place = ServerPlace(conninfo);
    const QString text = engine.toLower();
    if (text.contains(u"password authentication failed"_s) || text.contains(u"no password supplied"_s) ||
        text.contains(u"authentication failed"_s))
        return u"连接%1失败：用户名或密码不对。请检查%2用户名，以及连接串、PGPASSWORD 或 ~/.pgpass 中的密码，%3"_s
            .arg(place, inAddress(), thenStartAgain());
    if (text.contains(u"database \""_s) && text.contains(u"does not exist"_s))
        return u"连接%1失败：服务器上没有这个数据库。请先在服务器上建立数据库并用 qyshopdb to-server 把店里的数据放进去，或改正%2数据库名。"_s
            .arg(place, inAddress());
    if (text.contains(u"role \""_s) && text.contains(u"does not exist"_s))
        return u"连接%1失败：服务器上没有这个用户（角色）。请改正%2用户名。"_s.arg(place, inAddress());
    if (text.contains(u"permission denied"_s))
        return u"连接%1失败：这个用户没有连接该数据库的权限。请让数据库管理员授予权限。"_s.arg(place);
    if (text.contains(u"ssl"_s))
        return u"连接%1失败：加密连接（SSL）没有建立。请检查%2 sslmode 等设置和服务器的证书。"_s.arg(
            place, inAddress());
    if (text.contains(u"could not translate host name"_s))
        return u"连接%1失败：找不到这台服务器。请检查%2服务器名和网络。"_s.arg(place, inAddress());
    const QString again = u"刚才的操作没有完成。"_s + onceItAnswers();
    if (text.contains(u"starting up"_s) || text.contains(u"shutting down"_s) ||
        text.contains(u"recovery mode"_s) || text.contains(u"not yet accepting connections"_s) ||
        text.contains(u"not accepting connections"_s))
        return u"连接%1失败：数据库服务器正在启动、恢复或关闭，暂时不接受连接。"_s.arg(place) +
               (running || toCommand() ? again : u"请等它启动完毕后重新启动软件。"_s);
    if (running)
        return u"连接%1失败：服务器没有应答（可能停了、正在重新启动，或者网络不通）。"_s.arg(place) + again;
    return u"连接%1失败：服务器没有应答（没有运行、地址或端口不对，或网络不通）。请确认数据库服务器已经启动、%2地址和端口正确，%3"_s
        .arg(place, inAddress(), thenStartAgain());
}

} // namespace

void SetServerAudience(ServerAudience to) {
    audience.store(to, std::memory_order_relaxed);
}

ServerLink::ServerLink(const QString& conninfo, bool running) : conninfo_(conninfo) {
    if (const QString refused = addressRefusal(conninfo); !refused.isEmpty())
        throw DbError(refused, SQLITE_CANTOPEN, QString());
    const QByteArray info = conninfo.toUtf8();
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(info.constData(), &err);
    if (!opts) {
        qWarning("the database server's address: %s",
                 err ? qPrintable(hideSecrets(withoutSecrets(QString::fromUtf8(err)), conninfo))
                     : "not understood");
        PQfreemem(err);
        throw DbError(
            u"数据库服务器的连接串%1写得不对，无法连接。请按 libpq 的格式写（例如 "
            u"postgresql://用户@服务器:5432/数据库 或 host=服务器 dbname=数据库 user=用户），%2"_s.arg(
                toCommand() ? QString() : u" QY_DATABASE_URL "_s, thenStartAgain()),
            SQLITE_CANTOPEN, QString());
    }
    PQconninfoFree(opts);
    conn_ = PQconnectdb(info.constData());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString why =
            conn_ ? connectFailure(conn_, conninfo, running) : u"连接数据库服务器失败：内存不足"_s;
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError(why, SQLITE_CANTOPEN, QString());
    }
    // Notices stay out of the program's output.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    startSession();
}

ServerLink::~ServerLink() {
    if (stream_) {
        for (PGresult* r : stream_->taken)
            PQclear(r);
        PQclear(stream_->error);
    }
    if (conn_)
        PQfinish(conn_);
}

QString ServerLink::place() const {
    return ServerPlace(conninfo_);
}

void ServerLink::simple(const char* sql) {
    settle();
    ++roundTrips_;
    Result_ r(PQexec(conn_, sql));
    const ExecStatusType st = PQresultStatus(r.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw ServerError(r.r, conn_, QString::fromUtf8(sql), false);
}

void ServerLink::reconnectIfLost() {
    if (PQstatus(conn_) == CONNECTION_OK) {
        // A server that ended the connection while it was idle (it
        // restarted, the administrator ended it) has said so on the socket,
        // where nothing else comes between statements: seen here without
        // asking the server, before a statement fails on it.
        for (int turn = 0;; ++turn) {
            // Its last words come before the end of the connection.
            pollfd fd{PQsocket(conn_), POLLIN, 0};
            if (turn == 8 || ::poll(&fd, 1, 0) <= 0)
                return;
            if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK)
                break;
        }
    }
    // A connection the server dropped (it restarted, the network came back)
    // is made again between transactions; its prepared statements are gone.
    PQreset(conn_);
    cache_.clear();
    idTables_.reset();
    if (PQstatus(conn_) != CONNECTION_OK)
        throw DbError(connectFailure(conn_, conninfo_, true), SQLITE_IOERR, QString());
    startSession();
}

void ServerLink::startSession() {
    settle();
    ++roundTrips_;
    // The settings, then in the same round trip the last statement's row,
    // which PQexec gives back.
    const QByteArray sql =
        QByteArray(SessionSettings) + "; select pg_backend_pid(), " + ServerStartedSql +
        ", (select (extract(epoch from backend_start) * 1000000)::bigint from pg_stat_activity "
        "where pid = pg_backend_pid()), to_regclass('" +
        SaveMarksTable.toLatin1() + "') is not null";
    Result_ r(PQexec(conn_, sql.constData()));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK || PQntuples(r.r) != 1 || PQnfields(r.r) != 4)
        throw ServerError(r.r, conn_, QString::fromUtf8(SessionSettings), false);
    backend_ = std::atoi(PQgetvalue(r.r, 0, 0));
    serverStarted_ = PQgetvalue(r.r, 0, 1);
    backendStarted_ = PQgetvalue(r.r, 0, 2);
    marks_ = *PQgetvalue(r.r, 0, 3) == 't';
}

bool ServerLink::marksTable() {
    if (!marks_) {
        settle();
        ++roundTrips_;
        const QByteArray sql = "select to_regclass('" + SaveMarksTable.toLatin1() + "') is not null";
        Result_ r(PQexec(conn_, sql.constData()));
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK || PQntuples(r.r) != 1)
            throw ServerError(r.r, conn_, QString::fromLatin1(sql), true);
        marks_ = *PQgetvalue(r.r, 0, 0) == 't';
    }
    return *marks_;
}

bool ServerLink::resetWithin(int ms) {
    QElapsedTimer clock;
    clock.start();
    if (!PQresetStart(conn_))
        return false;
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd fd{PQsocket(conn_), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (::poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
        st = PQresetPoll(conn_);
    }
    return st == PGRES_POLLING_OK;
}

ServerLink::Outcome ServerLink::outcomeOf(const LostSave& save, qint64 ms) {
    cache_.clear();
    idTables_.reset();
    outerSavepoint_.clear();
    queue_.clear();
    pendingBegin_ = Pending::None;
    if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF)
        PQexitPipelineMode(conn_);
    // A server that is restarting answers within seconds: asked again until
    // then, within the bound, the operator hears what became of the save
    // instead of having to look for it.
    QElapsedTimer asking;
    asking.start();
    const QByteArray mark = save.mark;
    const QByteArray backend = QByteArray::number(save.backend);
    const auto ask = [&](const char* sql, std::initializer_list<const QByteArray*> values) {
        std::vector<const char*> v;
        for (const QByteArray* value : values)
            v.push_back(value->constData());
        ++roundTrips_;
        return PQexecParams(conn_, sql, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    };
    const QByteArray lookFor = "select count(*) from " + SaveMarksTable.toLatin1() + " where bcid = $1";
    // Whether the mark is there; empty when the server did not answer.
    const auto found = [&]() -> std::optional<bool> {
        Result_ r(ask(lookFor.constData(), {&mark}));
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK || PQntuples(r.r) != 1)
            return std::nullopt;
        return std::strcmp(PQgetvalue(r.r, 0, 0), "0") != 0;
    };
    // A connection made again since, between transactions, serves; the
    // one that lost the answer is made again.
    bool connected = PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
    for (bool first = true;; first = false) {
        if (!first) {
            if (asking.elapsed() + 250 >= ms)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        if (!connected) {
            connected = resetWithin(static_cast<int>(std::clamp<qint64>(ms - asking.elapsed(), 1, 5000)));
            if (!connected)
                continue;
            try {
                startSession();
            } catch (const DbError&) {
                connected = false;
                continue;
            }
        }
        const std::optional<bool> there = found();
        if (!there) {
            connected = PQstatus(conn_) == CONNECTION_OK;
            continue;
        }
        if (*there)
            return Outcome::Committed;
        // Absent: the connection that sent the commit may still hold the
        // transaction open (the link broke before the commit came) or be
        // committing it. Only in the same run of the server: a server
        // started since has ended it. Ended, it can no longer commit, and the
        // save lock it holds goes; a connection that has taken its process
        // since is another's, told by when it started.
        if (serverStarted_ == save.serverStarted) {
            constexpr const char* That =
                "from pg_stat_activity where pid = $1 and pid <> pg_backend_pid() and "
                "(extract(epoch from backend_start) * 1000000)::bigint = $2";
            Result_ ended(ask((QByteArray("select pg_terminate_backend(pid, 5000) ") + That).constData(),
                              {&backend, &save.backendStarted}));
            Result_ left(
                ask((QByteArray("select count(*) ") + That).constData(), {&backend, &save.backendStarted}));
            if (PQresultStatus(left.r) != PGRES_TUPLES_OK || PQntuples(left.r) != 1 ||
                std::strcmp(PQgetvalue(left.r, 0, 0), "0") != 0) {
                connected = PQstatus(conn_) == CONNECTION_OK;
                continue;
            }
        }
        // Looked for again in a reading that began after that connection
        // ended: what it committed is seen now.
        const std::optional<bool> after = found();
        if (!after) {
            connected = PQstatus(conn_) == CONNECTION_OK;
            continue;
        }
        return *after ? Outcome::Committed : Outcome::Aborted;
    }
    qWarning("the database server cannot be asked about a commit: %s",
             qPrintable(hideSecrets(textOf(PQerrorMessage(conn_)), conninfo_)));
    return Outcome::Unknown;
}

ServerLink::Outcome ServerLink::settleLostSave(int ms) {
    if (!lost_)
        return Outcome::Unknown;
    const Outcome o = outcomeOf(*lost_, ms);
    if (o != Outcome::Unknown)
        lost_.reset();
    return o;
}

bool ServerLink::hasIdColumn(const QString& table) {
    // Every table's at once: the first insert into each would otherwise
    // wait for the catalogue on its own.
    if (!idTables_) {
        settle();
        ++roundTrips_;
        Result_ r(PQexec(conn_, "select table_name from information_schema.columns where table_schema = "
                                "current_schema() and column_name = 'id'"));
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
            throw ServerError(r.r, conn_, u"columns of "_s + table, true);
        idTables_.emplace();
        for (int row = 0; row < PQntuples(r.r); ++row)
            (*idTables_)[PQgetvalue(r.r, row, 0)] = true;
    }
    return idTables_->count(table.toLower().toStdString()) > 0;
}

const ServerLink::Prepared& ServerLink::prepare(const QString& sql, const QVariantList& params) {
    takeStreamIn();
    if (!inTransaction() && queue_.empty())
        reconnectIfLost();
    const Bound b = bind(params);
    std::string key = sql.toStdString();
    key += '\x01';
    key += b.signature;
    auto it = cache_.find(key);
    if (it != cache_.end())
        return *it->second;
    ServerStatement st = ToServerSql(sql, sql.contains(u"order"_s, Qt::CaseInsensitive) ? &columnNulls() : nullptr);
    if (st.params != params.size())
        throw DbError(QStringLiteral("数据库语句的参数个数不对：给了 %1 个，需要 %2 个。").arg(params.size()).arg(st.params),
                      SQLITE_MISUSE, sql);
    if (!st.replaceTable.isEmpty()) {
        // The file's INSERT OR REPLACE: the row holding the new one's key
        // gives way to it.
        const QByteArray name = st.replaceTable.toUtf8();
        const char* values[] = {name.constData()};
        settle();
        ++roundTrips_;
        Result_ r(PQexecParams(conn_,
                               "select a.attname, coalesce(a.attnum = any(i.indkey), false) from pg_attribute a "
                               "left join pg_index i on i.indrelid = a.attrelid and i.indisprimary "
                               "where a.attrelid = to_regclass($1) and a.attnum > 0 and not a.attisdropped "
                               "order by a.attnum",
                               1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
            throw ServerError(r.r, conn_, sql, false);
        QStringList primary, set;
        for (int row = 0; row < PQntuples(r.r); ++row) {
            const QString column = QString::fromUtf8(PQgetvalue(r.r, row, 0));
            if (*PQgetvalue(r.r, row, 1) == 't')
                primary << column;
            else if (st.replaceColumns.isEmpty() || st.replaceColumns.contains(column))
                set << column + u"=excluded."_s + column;
        }
        if (primary.isEmpty())
            throw DbError(u"写入数据失败：表 %1 没有主键，不能替换其中的行"_s.arg(st.replaceTable), SQLITE_ERROR, sql);
        st.text += (u" on conflict (%1) do "_s.arg(primary.join(u','))).toUtf8();
        st.text += set.isEmpty() ? QByteArray("nothing") : ("update set " + set.join(u',').toUtf8());
    }
    auto p = std::make_unique<Prepared>();
    p->params = st.params;
    p->reads = st.reads;
    // An insert gives back the id it took, as the file tells its last row.
    static const QRegularExpression insert(u"^\\s*insert\\s+(?:or\\s+\\w+\\s+)?into\\s+([A-Za-z_][A-Za-z0-9_]*)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = insert.match(sql);
    if (m.hasMatch() && !sql.contains(u"returning"_s, Qt::CaseInsensitive) && hasIdColumn(m.captured(1))) {
        st.text += " returning id";
        p->returnsId = true;
    }
    if (cache_.size() > 400) {
        settle();
        ++roundTrips_;
        Result_ r(PQexec(conn_, "deallocate all"));
        cache_.clear();
    }
    p->name = "q" + std::to_string(++named_);
    // Prepared in the pipeline, ahead of its first run: no round trip of its own.
    enterPipeline();
    if (!PQsendPrepare(conn_, p->name.c_str(), st.text.constData(), p->params, b.types.data()))
        throw ServerError(nullptr, conn_, sql, st.reads);
    Queued q;
    q.kind = Queued::Prepare;
    q.sql = sql;
    q.reads = st.reads;
    q.key = key;
    queue_.push_back(std::move(q));
    return *cache_.emplace(std::move(key), std::move(p)).first->second;
}

PGresult* ServerLink::awaitResult() {
    // Asked while the statement runs, every tenth of a second, as the file's
    // engine asks every so many of its steps; no more stops the statement.
    bool cancelled = false;
    while (PQisBusy(conn_)) {
        pollfd fd{PQsocket(conn_), POLLIN, 0};
        if (::poll(&fd, 1, 100) < 0 && errno != EINTR)
            break;
        if (!PQconsumeInput(conn_))
            break;
        if (!cancelled && PQisBusy(conn_) && !goOn_()) {
            interrupt();
            cancelled = true;
        }
    }
    // A script gives a result per statement: the first that failed is kept,
    // else the last.
    PGresult* kept = nullptr;
    while (PGresult* r = PQgetResult(conn_)) {
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        PQclear(kept);
        kept = r;
    }
    return kept;
}

void ServerLink::enterPipeline() {
    if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn_))
        throw ServerError(nullptr, conn_, QString(), false);
    if (pendingBegin_ == Pending::None)
        return;
    const bool writing = pendingBegin_ == Pending::Writing;
    pendingBegin_ = Pending::None;
    const auto control = [&](const QByteArray& sql, int kind) {
        if (!PQsendQueryParams(conn_, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
            throw ServerError(nullptr, conn_, QString::fromLatin1(sql), false);
        Queued q;
        q.kind = kind;
        q.sql = QString::fromLatin1(sql);
        queue_.push_back(std::move(q));
    };
    control("begin", Queued::Control);
    if (writing)
        control("select pg_advisory_xact_lock(" + QByteArray::number(SaveLock) + ")", Queued::Lock);
}

size_t ServerLink::enqueue(const QString& sql, const QVariantList& params, int kind, qsizetype limit) {
    const Prepared& p = prepare(sql, params);
    enterPipeline();
    const Bound b = bind(params);
    if (!PQsendQueryPrepared(conn_, p.name.c_str(), p.params, b.pointers.data(), nullptr, nullptr, 0))
        throw ServerError(nullptr, conn_, sql, p.reads);
    Queued q;
    q.kind = kind;
    wrote_ = wrote_ || kind == Queued::Write;
    q.sql = sql;
    q.reads = p.reads;
    q.returnsId = p.returnsId;
    q.limit = limit;
    queue_.push_back(std::move(q));
    return queue_.size() - 1;
}

void ServerLink::settle() {
    takeStreamIn();
    if (pendingBegin_ != Pending::None)
        enterPipeline();
    sync();
}

std::vector<ServerLink::Queued> ServerLink::sync() {
    if (queue_.empty()) {
        if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF)
            PQexitPipelineMode(conn_);
        return {};
    }
    std::vector<Queued> queue = std::move(queue_);
    queue_.clear();
    ++roundTrips_;
    std::optional<DbError> failure;
    syncLost_ = false;
    const auto lost = [&](const Queued& q) {
        if (!failure) {
            failure = ServerError(nullptr, conn_, q.sql, q.reads);
            syncLost_ = true;
        }
    };
    if (!PQpipelineSync(conn_))
        lost(queue.front());
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false, toldLock = false;
    // Waits until an answer can be read without blocking: the save lock as
    // long as a save may wait for another computer, telling lockWaited_;
    // anything else as long as goOn_ lets it.
    const auto await = [&](bool locking, bool& told) {
        while (PQisBusy(conn_)) {
            pollfd fd{PQsocket(conn_), POLLIN, 0};
            if (::poll(&fd, 1, 100) < 0 && errno != EINTR)
                return;
            if (!PQconsumeInput(conn_))
                return;
            if (cancelled || !PQisBusy(conn_))
                continue;
            if (locking) {
                const qint64 elapsed = clock.elapsed();
                if (elapsed >= lockWaitMs_) {
                    interrupt();
                    cancelled = true;
                } else if (lockWaited_) {
                    lockWaited_(elapsed, lockWaitMs_ - elapsed, false);
                    told = true;
                }
            } else if (goOn_ && !goOn_()) {
                interrupt();
                cancelled = true;
            }
        }
    };
    // The server answers when it reaches the sync: everything before the
    // lock, and the lock, wait as long as the lock may.
    const auto lock =
        std::find_if(queue.begin(), queue.end(), [](const Queued& q) { return q.kind == Queued::Lock; });
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        Queued& q = *it;
        if (PQstatus(conn_) != CONNECTION_OK) {
            lost(q);
            break;
        }
        const bool locking = lock != queue.end() && it <= lock;
        bool told = false;
        const bool cancelledBefore = cancelled;
        for (;;) {
            await(locking, told);
            PGresult* r = PQgetResult(conn_);
            if (!r)
                break;
            Result_ res(r);
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_PIPELINE_ABORTED) {
                // Skipped after a failure: a statement it was to prepare
                // was never made.
                if (q.kind == Queued::Prepare)
                    cache_.erase(q.key);
                continue;
            }
            // Rows may come one at a time, as after a select read row by row.
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_SINGLE_TUPLE) {
                if (q.kind == Queued::Prepare)
                    cache_.erase(q.key);
                if (!failure) {
                    failure = locking && cancelled ? DbError(DbBusyText, SQLITE_BUSY, QString())
                                                   : ServerError(r, conn_, q.sql, q.reads);
                    syncLost_ = !(locking && cancelled) && answerLost(r, conn_);
                }
                continue;
            }
            if (q.kind == Queued::Control && std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0 &&
                q.sql == u"commit"_s && !failure)
                // A transaction one of whose statements failed ends rolled
                // back, which the server reports as done: the save is not.
                failure = DbError(
                    u"写入数据失败：保存过程中有一步出错，已写的内容都已撤销，本次没有保存。请再保存一次。"_s,
                    SQLITE_ABORT, u"commit"_s);
            if (q.kind == Queued::Write) {
                const char* changed = PQcmdTuples(r);
                lastChanged_ = changed && *changed ? std::atoi(changed) : 0;
                if (q.returnsId && PQntuples(r) > 0) {
                    const char* v = PQgetvalue(r, PQntuples(r) - 1, 0);
                    std::from_chars(v, v + std::strlen(v), lastInsertId_);
                }
            } else if (q.kind == Queued::Read) {
                if (!q.rows.columns)
                    q.rows.columns = ServerColumns(r);
                const std::vector<ServerCells::Kind> kinds = ServerKinds(r);
                const int n = PQntuples(r);
                const qsizetype room = q.limit < 0 ? n : std::max<qsizetype>(0, q.limit - q.rows.rows.size());
                const int rows = static_cast<int>(std::min<qsizetype>(n, room));
                const int columns = PQnfields(r);
                for (int row = 0; row < rows; ++row) {
                    const ServerCells server(r, row, &kinds);
                    const Cells cells(&server);
                    QVariantList values;
                    values.reserve(columns);
                    for (int i = 0; i < columns; ++i)
                        values.emplaceBack(cells.variant(i));
                    q.rows.rows.append(Row(q.rows.columns, std::move(values)));
                }
                if (q.returnsId && n > 0) {
                    const char* v = PQgetvalue(r, n - 1, 0);
                    std::from_chars(v, v + std::strlen(v), lastInsertId_);
                }
            }
        }
        toldLock = toldLock || told;
        if (it == lock && toldLock && lockWaited_)
            lockWaited_(clock.elapsed(), 0, true);
        if (locking && cancelled && !cancelledBefore && !failure)
            failure = DbError(DbBusyText, SQLITE_BUSY, QString());
    }
    // The sync's own answer ends the round trip.
    for (int nulls = 0; PQstatus(conn_) == CONNECTION_OK && nulls < 2;) {
        bool told = false;
        await(false, told);
        PGresult* r = PQgetResult(conn_);
        if (!r) {
            ++nulls;
            continue;
        }
        const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (synced)
            break;
    }
    if (PQstatus(conn_) != CONNECTION_OK && !failure)
        lost(queue.back());
    PQexitPipelineMode(conn_);
    if (failure)
        throw *failure;
    return queue;
}

void ServerLink::send(const QString& sql, const QVariantList& params) {
    takeStreamIn();
    // What exec() turns into the server's own words (a table, a trigger, a
    // savepoint) runs there, at once.
    static const QRegularExpression savepoint(u"^\\s*(savepoint|release)\\b"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    if (savepoint.match(sql).hasMatch() || (params.isEmpty() && !SchemaObjectOf(sql).kind.isEmpty())) {
        lastChanged_ = exec(sql, params);
        return;
    }
    enqueue(sql, params, Queued::Write);
    // A long save's answers are taken in now and then, so that neither
    // side's buffers grow without bound.
    if (queue_.size() >= 1000)
        sync();
}

int ServerLink::lastChanged() {
    settle();
    return lastChanged_;
}

qint64 ServerLink::lastInsertId() {
    if (!queue_.empty())
        sync();
    return lastInsertId_;
}

QList<Result> ServerLink::queryAll(const QList<Select>& selects) {
    takeStreamIn();
    // Every statement prepared first: a preparation may settle the queue (a
    // full cache of statements, the columns' facts), which between the runs
    // would take the answers of those already sent. A pass that settled
    // nothing leaves them all prepared.
    for (qint64 trips = -1; trips != roundTrips_;) {
        trips = roundTrips_;
        for (const Select& s : selects)
            prepare(s.sql, s.params);
    }
    const qint64 trips = roundTrips_;
    std::vector<size_t> at;
    at.reserve(selects.size());
    for (const Select& s : selects)
        at.push_back(enqueue(s.sql, s.params, Queued::Read));
    if (roundTrips_ != trips)
        throw DbError(u"读取数据失败：一组查询的结果没能对应上，本次没有读取。请再操作一次。"_s, SQLITE_INTERNAL,
                      selects.front().sql);
    std::vector<Queued> done = sync();
    QList<Result> out;
    out.reserve(selects.size());
    for (size_t i : at)
        out.append(std::move(done[i].rows));
    return out;
}

void ServerLink::askWhileRunning(std::function<bool()> goOn) {
    goOn_ = std::move(goOn);
}

void ServerLink::schema(const QString& sql, const SchemaObject& o) {
    settle();
    const QString verb = sql.trimmed().section(u' ', 0, 0).toLower();
    QString native;
    if (verb == u"create"_s && o.kind == u"trigger"_s) {
        native = ServerTrigger(sql);
    } else if (verb == u"create"_s && o.kind == u"table"_s) {
        native = (QStringList{ToServerSchema(sql)} + ServerKeyKeeper(sql)).join(u";\n"_s);
    } else if (verb == u"drop"_s && o.kind == u"trigger"_s) {
        // The file names a trigger alone; the server names its table too.
        const QByteArray name = o.name.toUtf8();
        const char* values[] = {name.constData()};
        ++roundTrips_;
        Result_ r(PQexecParams(conn_,
                               "select c.relname from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                               "where t.tgname = $1 and c.relnamespace = current_schema()::regnamespace",
                               1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
            throw ServerError(r.r, conn_, sql, false);
        if (PQntuples(r.r) == 0) {
            if (sql.contains(u"if exists"_s, Qt::CaseInsensitive))
                return;
            throw DbError(u"写入数据失败：no such trigger: "_s + o.name, SQLITE_ERROR, sql);
        }
        native = u"drop trigger %1 on %2; drop function if exists qy_t_%1()"_s.arg(
            o.name, QString::fromUtf8(PQgetvalue(r.r, 0, 0)));
    } else if (verb == u"drop"_s && o.kind == u"table"_s) {
        native = QString::fromUtf8(ToServerSql(sql).text) + u"; drop function if exists qy_id_%1()"_s.arg(o.name);
    } else {
        native = ToServerSchema(sql, o.kind == u"index"_s ? &columnNulls() : nullptr);
        if (native.isEmpty())
            native = QString::fromUtf8(ToServerSql(sql).text);
    }
    execNative(native);
    // What was prepared may read the tables as they were.
    ++roundTrips_;
    Result_ r(PQexec(conn_, "deallocate all"));
    cache_.clear();
    idTables_.reset();
}

int ServerLink::exec(const QString& sql, const QVariantList& params) {
    // The file begins a transaction with a savepoint outside one, and its
    // release commits it.
    static const QRegularExpression savepoint(u"^\\s*savepoint\\s+(\\w+)\\s*;?\\s*$"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression release(u"^\\s*release\\s+(?:savepoint\\s+)?(\\w+)\\s*;?\\s*$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    if (const auto m = savepoint.match(sql); m.hasMatch() && !inTransaction()) {
        simple("begin");
        outerSavepoint_ = m.captured(1).toLower();
    } else if (const auto m2 = release.match(sql); m2.hasMatch() && m2.captured(1).toLower() == outerSavepoint_) {
        outerSavepoint_.clear();
        simple("commit");
        return 0;
    }
    if (params.isEmpty()) {
        const SchemaObject o = SchemaObjectOf(sql);
        if (!o.kind.isEmpty()) {
            schema(sql, o);
            return 0;
        }
    }
    takeStreamIn();
    enqueue(sql, params, Queued::Write);
    sync();
    return lastChanged_;
}

void ServerLink::execScript(const QString& script) {
    for (const QString& statement : SplitStatements(script))
        exec(statement, {});
}

void ServerLink::execNative(const QString& script) {
    settle();
    ++roundTrips_;
    nulls_.reset();
    wrote_ = true;
    // A table made or dropped may be the marks': asked again when needed,
    // and again after a roll-back.
    static const QRegularExpression tables(u"\\b(create|drop)\\s+(\\w+\\s+)*table\\b"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    if (tables.match(script).hasMatch()) {
        marks_.reset();
        tablesChanged_ = true;
    }
    if (goOn_) {
        if (!PQsendQuery(conn_, script.toUtf8().constData()))
            throw ServerError(nullptr, conn_, script.left(200), false);
    }
    Result_ r(goOn_ ? awaitResult() : PQexec(conn_, script.toUtf8().constData()));
    const ExecStatusType st = PQresultStatus(r.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw ServerError(r.r, conn_, script.left(200), false);
}

Result ServerLink::query(const QString& sql, const QVariantList& params, qsizetype limit) {
    takeStreamIn();
    const size_t at = enqueue(sql, params, Queued::Read, limit);
    return std::move(sync()[at].rows);
}

void ServerLink::sendStreamed(const Prepared& p, const QVariantList& params, const QString& sql) {
    settle();
    ++roundTrips_;
    const Bound b = bind(params);
    if (!PQsendQueryPrepared(conn_, p.name.c_str(), p.params, b.pointers.data(), nullptr, nullptr, 0) ||
        !PQsetSingleRowMode(conn_))
        throw ServerError(nullptr, conn_, sql, p.reads);
}

void ServerLink::takeStreamIn() {
    if (!stream_ || stream_->ended)
        return;
    while (PGresult* r = PQgetResult(conn_)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_SINGLE_TUPLE) {
            stream_->taken.push_back(r);
        } else if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
            PQclear(r);
        } else if (!stream_->error) {
            stream_->error = r;
        } else {
            PQclear(r);
        }
    }
    stream_->ended = true;
}

QSharedPointer<const Columns> ServerLink::forEachRow(const QString& sql, const QVariantList& params,
                                                     const std::function<void(const Cells&)>& row) {
    const Prepared& p = prepare(sql, params);
    sendStreamed(p, params, sql);
    Stream stream;
    stream_ = &stream;
    QSharedPointer<const Columns> columns;
    std::vector<ServerCells::Kind> kinds;
    auto finish = [&] {
        takeStreamIn();
        for (PGresult* r : stream.taken)
            PQclear(r);
        stream.taken.clear();
        PQclear(stream.error);
        stream.error = nullptr;
        if (stream_ == &stream)
            stream_ = nullptr;
    };
    try {
        for (;;) {
            PGresult* r = nullptr;
            if (!stream.taken.empty()) {
                r = stream.taken.front();
                stream.taken.pop_front();
            } else if (!stream.ended) {
                r = PQgetResult(conn_);
                if (!r) {
                    stream.ended = true;
                    continue;
                }
            } else {
                break;
            }
            Result_ res(r);
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_SINGLE_TUPLE) {
                if (!columns) {
                    columns = ServerColumns(r);
                    kinds = ServerKinds(r);
                }
                const ServerCells server(r, 0, &kinds);
                row(Cells(&server));
            } else if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
                if (!columns)
                    columns = ServerColumns(r);
            } else {
                throw ServerError(r, conn_, sql, p.reads);
            }
        }
        if (stream.error)
            throw ServerError(stream.error, conn_, sql, p.reads);
    } catch (...) {
        // Stopped half way: the server stops too, instead of sending the
        // rest to be read and thrown away.
        if (!stream.ended)
            interrupt();
        finish();
        throw;
    }
    finish();
    if (!columns)
        columns = QSharedPointer<const Columns>::create(QStringList());
    return columns;
}

QSharedPointer<const Columns> ServerLink::describe(const QString& sql, const QVariantList& params) {
    const Prepared& p = prepare(sql, params);
    settle();
    ++roundTrips_;
    Result_ r(PQdescribePrepared(conn_, p.name.c_str()));
    if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
        throw ServerError(r.r, conn_, sql, true);
    return ServerColumns(r.r);
}

bool ServerLink::inTransaction() const {
    if (pendingBegin_ != Pending::None || !queue_.empty())
        return true;
    const PGTransactionStatusType t = PQtransactionStatus(conn_);
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

void ServerLink::begin(bool writing, int waitMs, LockWaited waited) {
    takeStreamIn();
    reconnectIfLost();
    wrote_ = false;
    tablesChanged_ = false;
    pendingBegin_ = writing ? Pending::Writing : Pending::Reading;
    lockWaitMs_ = waitMs;
    lockWaited_ = std::move(waited);
}

void ServerLink::beginSnapshot() {
    takeStreamIn();
    reconnectIfLost();
    simple("begin isolation level repeatable read read only");
}

void ServerLink::commit(bool unmarked) {
    takeStreamIn();
    // A transaction that sent nothing has nothing to commit.
    if (pendingBegin_ != Pending::None && queue_.empty()) {
        pendingBegin_ = Pending::None;
        return;
    }
    // What the transaction wrote goes with its mark, in the commit's round
    // trip: a commit whose answer is lost is settled by looking for it.
    std::optional<LostSave> save;
    const bool wrote = std::exchange(wrote_, false);
    if (wrote && !unmarked && marksTable()) {
        save = LostSave{QUuid::createUuid().toString(QUuid::Id128).toLatin1(), backend_, backendStarted_,
                        serverStarted_};
        enterPipeline();
        const QByteArray insert = "insert into " + SaveMarksTable.toLatin1() + " (bcid) values ($1)";
        const char* values[] = {save->mark.constData()};
        if (!PQsendQueryParams(conn_, insert.constData(), 1, nullptr, values, nullptr, nullptr, 0))
            throw ServerError(nullptr, conn_, QString::fromLatin1(insert), false);
        Queued q;
        q.kind = Queued::Control;
        q.sql = QString::fromLatin1(insert);
        queue_.push_back(std::move(q));
    }
    enterPipeline();
    Queued q;
    q.kind = Queued::Control;
    q.sql = u"commit"_s;
    if (!PQsendQueryParams(conn_, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0))
        throw ServerError(nullptr, conn_, q.sql, false);
    queue_.push_back(std::move(q));
    try {
        sync();
    } catch (const DbError&) {
        if (syncLost_) {
            // The link broke before the answers of the writes sent with the
            // commit and of the commit came: the commit may have been done
            // all the same, and the server knows.
            qWarning("the database server's answer to a commit was lost: %s",
                     qPrintable(hideSecrets(textOf(PQerrorMessage(conn_)), conninfo_)));
            // A transaction that only read has nothing to lose.
            if (!wrote)
                return;
            if (save) {
                // Asked for up to ten seconds: a server restarting is back by then.
                switch (outcomeOf(*save, 10000)) {
                case Outcome::Committed:
                    qWarning("the commit whose answer was lost was done");
                    return;
                case Outcome::Aborted:
                    throw DbError(u"写入数据失败："_s + ConnectionLostText(false), SQLITE_IOERR, u"commit"_s);
                case Outcome::Unknown:
                    lost_ = save;
                    break;
                }
            }
            throw CommitInDoubt(u"与数据库服务器的连接在提交时中断了，不能确定是否已经保存。"_s, SQLITE_IOERR,
                                u"commit"_s);
        }
        // A statement before the commit failed: the transaction is still
        // open, in error, and is undone here.
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
            ++roundTrips_;
            Result_ r(PQexec(conn_, "rollback"));
        }
        throw;
    }
}

void ServerLink::rollback() {
    takeStreamIn();
    wrote_ = false;
    if (std::exchange(tablesChanged_, false))
        marks_.reset();
    if (pendingBegin_ != Pending::None && queue_.empty()) {
        pendingBegin_ = Pending::None;
        return;
    }
    pendingBegin_ = Pending::None;
    // What was sent and not answered yet is given up with the transaction.
    try {
        sync();
    } catch (const DbError&) {
    }
    if (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) == PQTRANS_IDLE)
        return;
    ++roundTrips_;
    Result_ r(PQexec(conn_, "rollback"));
    // What the transaction made or dropped is gone again.
    nulls_.reset();
}

const ColumnNulls& ServerLink::columnNulls() {
    if (nulls_)
        return *nulls_;
    // Statements waiting in the pipeline are answered in their order, after
    // which the catalogue cannot be asked in between: meanwhile nothing is
    // taken for never NULL, which places NULL as the file does all the same.
    if (!queue_.empty() || PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) {
        static const ColumnNulls unknown;
        return unknown;
    }
    takeStreamIn();
    ++roundTrips_;
    Result_ r(PQexec(conn_, "select c.relname::text, c.relkind in ('v', 'm'), a.attname::text, a.attnotnull "
                            "from pg_class c join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and "
                            "not a.attisdropped where c.relnamespace = current_schema()::regnamespace and "
                            "c.relkind in ('r', 'p', 'v', 'm')"));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
        throw ServerError(r.r, conn_, u"the columns of the tables"_s, true);
    ColumnNulls nulls;
    for (int row = 0; row < PQntuples(r.r); ++row) {
        const QString relation = QString::fromUtf8(PQgetvalue(r.r, row, 0));
        const QString column = QString::fromUtf8(PQgetvalue(r.r, row, 2));
        if (*PQgetvalue(r.r, row, 1) == 't')
            nulls.addView(relation, column);
        else
            nulls.addTable(relation, column, *PQgetvalue(r.r, row, 3) == 't');
    }
    nulls_ = std::move(nulls);
    return *nulls_;
}

void ServerLink::clearCache() {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        return;
    settle();
    ++roundTrips_;
    Result_ r(PQexec(conn_, "deallocate all"));
    cache_.clear();
    nulls_.reset();
}

void ServerLink::interrupt() {
    if (PGcancel* c = PQgetCancel(conn_)) {
        char err[256];
        PQcancel(c, err, sizeof err);
        PQfreeCancel(c);
    }
}

void ServerLink::read(const QString& sql, const QVariantList& params, int columns, const std::atomic<bool>* stop,
                      const std::function<bool(const Cells&)>& row) {
    const Prepared& p = prepare(sql, params);
    sendStreamed(p, params, sql);
    std::vector<ServerCells::Kind> kinds;
    bool cancelled = false, more = true;
    PGresult* failed = nullptr;
    for (;;) {
        // Waits for the server in short turns, so that a list closed
        // meanwhile stops the reading, also before its first row.
        while (PQisBusy(conn_)) {
            if (stop && stop->load() && !cancelled) {
                interrupt();
                cancelled = true;
            }
            pollfd fd{PQsocket(conn_), POLLIN, 0};
            if (::poll(&fd, 1, 50) < 0 && errno != EINTR)
                break;
            if (!PQconsumeInput(conn_))
                break;
        }
        PGresult* r = PQgetResult(conn_);
        if (!r)
            break;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_SINGLE_TUPLE && more && !cancelled) {
            if (kinds.empty()) {
                if (PQnfields(r) != columns) {
                    PQclear(r);
                    interrupt();
                    cancelled = true;
                    failed = nullptr;
                    more = false;
                    while (PGresult* rest = PQgetResult(conn_))
                        PQclear(rest);
                    throw DbError(u"读取数据失败：数据库结构已改变，请重新打开窗口。"_s);
                }
                kinds = ServerKinds(r);
            }
            const ServerCells server(r, 0, &kinds);
            if (!row(Cells(&server)) || (stop && stop->load())) {
                more = false;
                interrupt();
                cancelled = true;
            }
        } else if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && !failed) {
            failed = r;
            continue;
        }
        PQclear(r);
    }
    if (failed) {
        const DbError e = ServerError(failed, conn_, sql, true);
        PQclear(failed);
        if (!cancelled)
            throw e;
    }
}

void ServerLink::copyBegin(const QString& table, const QStringList& columns) {
    takeStreamIn();
    // Unquoted, the names are the server's own (in lower case), as the
    // tables were made.
    const QString sql = u"copy %1 (%2) from stdin"_s.arg(table, columns.join(u','));
    settle();
    wrote_ = true;
    ++roundTrips_;
    Result_ r(PQexec(conn_, sql.toUtf8().constData()));
    if (PQresultStatus(r.r) != PGRES_COPY_IN)
        throw ServerError(r.r, conn_, sql, false);
}

void ServerLink::copyPut(const char* data, int size) {
    if (PQputCopyData(conn_, data, size) != 1)
        throw ServerError(nullptr, conn_, u"copy"_s, false);
}

namespace {

// Reads the results a COPY ends with; throws the first failure among them.
void throwUnlessCopyEnded(pg_conn* conn, const QString& sql, bool reading) {
    PGresult* failed = nullptr;
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !failed)
            failed = r;
        else
            PQclear(r);
    }
    if (failed) {
        const DbError e = ServerError(failed, conn, sql, reading);
        PQclear(failed);
        throw e;
    }
}

} // namespace

void ServerLink::copyEnd() {
    ++roundTrips_;
    if (PQputCopyEnd(conn_, nullptr) != 1)
        throw ServerError(nullptr, conn_, u"copy"_s, false);
    throwUnlessCopyEnded(conn_, u"copy"_s, false);
}

void ServerLink::copyAbort() {
    PQputCopyEnd(conn_, "abandoned");
    while (PGresult* r = PQgetResult(conn_))
        PQclear(r);
}

namespace {

// A number of COPY's binary format, most significant byte first.
template <class T> T bigEndian(const char* p) {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<T>(v);
}

// The rows of COPY ... TO STDOUT (FORMAT binary), as the server sends them:
// the header, then a row at a time, then -1 where the next row's count of
// fields would be.
class BinaryRows {
public:
    explicit BinaryRows(const std::vector<Oid>& types) : types_(types), cells_(types.size()) {}
    // Takes the next piece the server sent; hands each whole row in it to
    // `row`. False once the end was read. Throws DbError on what is no row.
    bool take(const char* p, int size, const std::function<void(const Cells&)>& row) {
        const char* end = p + size;
        if (!headerRead_) {
            // "PGCOPY\n\377\r\n\0", the flags and the length of an extension.
            static const char signature[] = "PGCOPY\n\377\r\n";
            if (size < 19 || std::memcmp(p, signature, 11) != 0)
                bad();
            const qint32 extension = bigEndian<qint32>(p + 15);
            if (extension < 0 || 19 + extension > size)
                bad();
            p += 19 + extension;
            headerRead_ = true;
        }
        while (p < end) {
            if (end - p < 2)
                bad();
            const qint16 fields = bigEndian<qint16>(p);
            p += 2;
            if (fields == -1)
                return false;
            if (fields != qint16(types_.size()))
                bad();
            for (size_t i = 0; i < types_.size(); ++i) {
                if (end - p < 4)
                    bad();
                const qint32 length = bigEndian<qint32>(p);
                p += 4;
                CellValue& c = cells_[i];
                c = CellValue{};
                if (length < 0)
                    continue;
                if (end - p < length)
                    bad();
                cell(types_[i], p, length, c);
                p += length;
            }
            row(Cells(cells_.data(), int(cells_.size())));
        }
        return true;
    }

private:
    [[noreturn]] static void bad() {
        throw DbError(u"读取数据失败：数据库服务器发来的数据格式不对"_s, SQLITE_ERROR, u"copy"_s);
    }
    // One value, as the file's engine would give it: a REAL never a negative
    // zero (the file keeps a whole REAL as an integer), a truth 1 or 0.
    static void cell(Oid type, const char* p, qint32 length, CellValue& c) {
        auto whole = [&](qint64 v) {
            c.type = SQLITE_INTEGER;
            c.bits = quint64(v);
        };
        auto real = [&](double d) {
            c.type = SQLITE_FLOAT;
            c.bits = std::bit_cast<quint64>(d + 0.0);
        };
        switch (type) {
        case Int8Oid:
            return length == 8 ? whole(bigEndian<qint64>(p)) : bad();
        case Int4Oid:
        case OidOid:
            return length == 4 ? whole(type == OidOid ? qint64(bigEndian<quint32>(p)) : bigEndian<qint32>(p)) : bad();
        case Int2Oid:
            return length == 2 ? whole(bigEndian<qint16>(p)) : bad();
        case BoolOid:
            return length == 1 ? whole(*p != 0) : bad();
        case Float8Oid:
            return length == 8 ? real(std::bit_cast<double>(bigEndian<quint64>(p))) : bad();
        case ByteaOid:
            c.type = SQLITE_BLOB;
            break;
        default:
            c.type = SQLITE_TEXT;
            break;
        }
        c.bytes = p;
        c.size = length;
    }

    std::vector<Oid> types_;
    std::vector<CellValue> cells_;
    bool headerRead_ = false;
};

} // namespace

bool ServerLink::copyOut(const QString& sql, const std::function<void(const Cells&)>& row) {
    const Prepared& p = prepare(sql, {});
    // What waits in the pipeline (the statement's own making among it) is
    // answered first: a COPY goes outside it.
    settle();
    std::vector<Oid> types;
    {
        ++roundTrips_;
        Result_ d(PQdescribePrepared(conn_, p.name.c_str()));
        if (PQresultStatus(d.r) != PGRES_COMMAND_OK)
            throw ServerError(d.r, conn_, sql, true);
        for (int i = 0; i < PQnfields(d.r); ++i) {
            const Oid type = PQftype(d.r, i);
            switch (type) {
            case BoolOid:
            case ByteaOid:
            case NameOid:
            case Int8Oid:
            case Int2Oid:
            case Int4Oid:
            case TextOid:
            case OidOid:
            case Float8Oid:
            case BpcharOid:
            case VarcharOid:
                types.push_back(type);
                break;
            default:
                // A figure of the server's own (numeric, or a four-byte
                // REAL, whose text is its shortest decimal) reads as the
                // file would have it only through its text.
                return false;
            }
        }
    }
    const QByteArray copy = "copy (" + ToServerSql(sql).text + ") to stdout (format binary)";
    {
        ++roundTrips_;
        Result_ r(PQexec(conn_, copy.constData()));
        if (PQresultStatus(r.r) != PGRES_COPY_OUT)
            throw ServerError(r.r, conn_, sql, true);
    }
    BinaryRows rows(types);
    bool more = true;
    try {
        for (;;) {
            char* piece = nullptr;
            const int size = PQgetCopyData(conn_, &piece, 0);
            if (size == -1)
                break;
            if (size < 0)
                throw ServerError(nullptr, conn_, sql, true);
            const std::unique_ptr<char, decltype(&PQfreemem)> held(piece, &PQfreemem);
            if (more)
                more = rows.take(piece, size, row);
        }
    } catch (...) {
        // Stopped half way: the server stops too, and the rest is read and
        // thrown away, so that the connection is free again.
        interrupt();
        char* piece = nullptr;
        while (PQgetCopyData(conn_, &piece, 0) >= 0)
            PQfreemem(piece);
        while (PGresult* r = PQgetResult(conn_))
            PQclear(r);
        throw;
    }
    throwUnlessCopyEnded(conn_, sql, true);
    if (more)
        throw DbError(u"读取数据失败：数据库服务器发来的数据不完整"_s, SQLITE_IOERR, sql);
    return true;
}
