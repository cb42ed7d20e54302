#include "kit/db/rowcopy.h"

#include "kit/db/cells.h"
#include "kit/db/currency.h"
#include "kit/db/server.h"

#include <sqlcipher/sqlite3.h>

#include <bit>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// COPY takes the rows in pieces of about this size.
constexpr qsizetype PieceBytes = 1 << 20;

// Whether the bytes are UTF-8 a server takes as text: well formed, no NUL.
bool serverText(const char* p, int size) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    int i = 0;
    while (i < size) {
        const unsigned char c = s[i];
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned int least = 0;
        if ((c & 0xe0) == 0xc0) {
            more = 1;
            least = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            more = 2;
            least = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            more = 3;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + more >= size)
            return false;
        unsigned int code = c & (0x3f >> more);
        for (int k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3f);
        }
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += more + 1;
    }
    return true;
}

// A text as COPY's text format has it: the backslash and the characters
// that end a value or a row escaped.
void appendCopyText(QByteArray& out, const char* p, int size) {
    int from = 0;
    for (int i = 0; i < size; ++i) {
        const char c = p[i];
        const char* escaped = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        if (!escaped)
            continue;
        out.append(p + from, i - from);
        out.append(escaped, 2);
        from = i + 1;
    }
    out.append(p + from, size - from);
}

void appendWhole(QByteArray& out, qint64 v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

// The shortest text that reads back as the same double.
void appendReal(QByteArray& out, double d) {
    if (std::isnan(d)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(d)) {
        out.append(d > 0 ? "Infinity" : "-Infinity");
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr - buf);
}

QString shown(const Cells& row, int i) {
    switch (row.type(i)) {
    case Cells::Null:
        return u"空值"_s;
    case Cells::Blob:
        return u"二进制数据（%1 字节）"_s.arg(row.utf8(i).size());
    case Cells::Text: {
        const QString t = QString::fromUtf8(row.utf8(i).toByteArray());
        return u"“%1”"_s.arg(t.size() > 40 ? t.left(40) + u"……"_s : t);
    }
    case Cells::Integer:
        return u"“%1”"_s.arg(row.integer(i));
    default: {
        QByteArray number;
        appendReal(number, row.real(i));
        return u"“%1”"_s.arg(QString::fromLatin1(number));
    }
    }
}

// Why a figure is carried by no move: an infinity or one past what the
// program computes is no amount, in whichever engine it stands.
QString pastTheRange(const Cells& row, int column) {
    return u"的值%1不是本软件能处理的数（超出了本软件能准确计算的范围，最大为 922337203685477.5807）"_s.arg(
        shown(row, column));
}

// Whether a REAL is a figure the program can compute with.
bool sound(double d) {
    return Currency::nearest(d).has_value();
}

// Why a value cannot go into a server's column that keeps `keeps`.
QString notOnServer(const Cells& row, int column, const QString& keeps) {
    return u"的值%1放不进数据库服务器，服务器上这个栏目只能存放%2"_s.arg(shown(row, column), keeps);
}

} // namespace

RowWriter::RowWriter(Db& db, const QString& table, const QStringList& columns)
    : db_(db), table_(table), columns_(columns) {
    db_.finishOpenReads();
    if (!db_.onServer()) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        sql_ = u"insert into %1 (%2) values (%3)"_s.arg(table, columns.join(u','), marks.join(u','));
        const QByteArray text = sql_.toUtf8();
        if (sqlite3_prepare_v2(db_.handle(), text.constData(), int(text.size()), &st_, nullptr) != SQLITE_OK)
            db_.fail(sql_);
        return;
    }
    // What each column keeps, to refuse a value the server would not take
    // with the row and the column named, before any row is sent.
    QHash<QString, Kind> kept;
    for (const Row& c : db_.query(u"select column_name, data_type from information_schema.columns where "
                                  u"table_schema = current_schema() and table_name = ?"_s,
                                  {table.toLower()})
                            .rows) {
        const QString type = c.text(u"data_type");
        kept.insert(c.text(u"column_name"), type == u"bigint"_s || type == u"integer"_s || type == u"smallint"_s
                                                ? Kind::Whole
                                            : type == u"double precision"_s || type == u"real"_s ? Kind::Real
                                            : type == u"text"_s || type.startsWith(u"character"_s) ? Kind::Text
                                                                                                  : Kind::Other);
    }
    for (const QString& c : columns) {
        const auto it = kept.constFind(c.toLower());
        if (it == kept.constEnd())
            throw DbError(u"写入数据失败：数据库中的表 %1 没有栏目 %2"_s.arg(table, c));
        kinds_.push_back(*it);
    }
    buffer_.reserve(PieceBytes + (64 << 10));
    db_.server_->copyBegin(table, columns);
    copying_ = true;
}

RowWriter::~RowWriter() {
    if (st_)
        sqlite3_finalize(st_);
    if (copying_)
        db_.server_->copyAbort();
}

void RowWriter::add(const Cells& row) {
    if (!st_) {
        addToServer(row);
        ++rows_;
        return;
    }
    const int n = int(columns_.size());
    for (int i = 0; i < n; ++i) {
        const CellValue v = row.raw(i);
        int rc = SQLITE_OK;
        // The row's cells stay as they are until the statement has run.
        switch (v.type) {
        case Cells::Integer:
            rc = sqlite3_bind_int64(st_, i + 1, sqlite3_int64(v.bits));
            break;
        case Cells::Float:
            // The file keeps a NaN as null: the value would be lost.
            if (std::isnan(std::bit_cast<double>(v.bits)))
                refuse(row, i, u"的值不是一个数（NaN），数据文件中存不下它"_s);
            if (!sound(std::bit_cast<double>(v.bits)))
                refuse(row, i, pastTheRange(row, i));
            rc = sqlite3_bind_double(st_, i + 1, std::bit_cast<double>(v.bits));
            break;
        case Cells::Text:
            rc = sqlite3_bind_text(st_, i + 1, v.bytes, v.size, SQLITE_STATIC);
            break;
        case Cells::Blob:
            rc = sqlite3_bind_blob(st_, i + 1, v.bytes, v.size, SQLITE_STATIC);
            break;
        default:
            rc = sqlite3_bind_null(st_, i + 1);
            break;
        }
        if (rc != SQLITE_OK)
            throw Db::errorOf(db_.handle(), sql_, st_);
    }
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_CONSTRAINT)
        refuseBrokenRule(row);
    sqlite3_reset(st_);
    if (rc != SQLITE_DONE)
        db_.fail(sql_, st_);
    ++rows_;
}

void RowWriter::addToServer(const Cells& row) {
    const int n = int(columns_.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            buffer_.append('\t');
        const CellValue v = row.raw(i);
        const Kind kind = kinds_[size_t(i)];
        switch (v.type) {
        case Cells::Null:
            buffer_.append("\\N", 2);
            break;
        case Cells::Integer:
            if (kind == Kind::Other)
                refuse(row, i, notOnServer(row, i, u"二进制数据"_s));
            appendWhole(buffer_, qint64(v.bits));
            break;
        case Cells::Float:
            if (kind != Kind::Real)
                refuse(row, i,
                       notOnServer(row, i,
                                   kind == Kind::Whole  ? u"整数"_s
                                   : kind == Kind::Text ? u"文字"_s
                                                        : u"二进制数据"_s));
            if (!sound(std::bit_cast<double>(v.bits)))
                refuse(row, i,
                       std::isnan(std::bit_cast<double>(v.bits)) ? u"的值不是一个数（NaN）"_s
                                                                 : pastTheRange(row, i));
            appendReal(buffer_, std::bit_cast<double>(v.bits));
            break;
        case Cells::Text:
            if (kind != Kind::Text)
                refuse(row, i,
                       notOnServer(row, i,
                                   kind == Kind::Whole  ? u"整数"_s
                                   : kind == Kind::Real ? u"数字"_s
                                                        : u"二进制数据"_s));
            if (!serverText(v.bytes, v.size))
                refuse(row, i, notOnServer(row, i, u"能识别的文字（UTF-8 编码，不含 0 字符）"_s));
            appendCopyText(buffer_, v.bytes, v.size);
            break;
        default:
            if (kind != Kind::Other)
                refuse(row, i,
                       notOnServer(row, i,
                                   kind == Kind::Whole  ? u"整数"_s
                                   : kind == Kind::Real ? u"数字"_s
                                                        : u"文字"_s));
            buffer_.append("\\\\x", 3);
            buffer_.append(QByteArray::fromRawData(v.bytes, v.size).toHex());
            break;
        }
    }
    buffer_.append('\n');
    if (buffer_.size() >= PieceBytes)
        flush();
}

QString RowWriter::whichRow(const Cells& row, int column) const {
    const QString key = columns_.isEmpty() || column == 0
                            ? QString()
                            : u"（%1 为 %2）"_s.arg(columns_.first(), shown(row, 0));
    return u"表 %1 的第 %2 行%3"_s.arg(table_).arg(rows_ + 1).arg(key);
}

void RowWriter::refuse(const Cells& row, int column, const QString& why) const {
    throw RowRefused(
        u"写入数据失败：%1中，栏目 %2 %3。"_s.arg(whichRow(row, column), columns_.at(column), why));
}

void RowWriter::refuseBrokenRule(const Cells& row) {
    // The engine names the rule and its columns: "NOT NULL constraint
    // failed: t.c", "UNIQUE constraint failed: t.c, t.d".
    const QString said = QString::fromUtf8(sqlite3_errmsg(db_.handle()));
    sqlite3_reset(st_);
    qWarning("copying into %s: %s", qPrintable(table_), qPrintable(said));
    QStringList named;
    for (const QString& part : said.section(u':', 1).split(u',', Qt::SkipEmptyParts))
        named << part.trimmed().section(u'.', -1);
    const int column = named.isEmpty() ? -1 : int(columns_.indexOf(named.first()));
    if (said.startsWith(u"NOT NULL"_s) && column >= 0)
        refuse(row, column, u"是空值，而数据文件中这个栏目不能为空"_s);
    if (said.startsWith(u"UNIQUE"_s) && column >= 0) {
        QStringList values;
        for (const QString& c : named)
            if (const qsizetype i = columns_.indexOf(c); i >= 0)
                values << u"%1 为 %2"_s.arg(c, shown(row, int(i)));
        throw RowRefused(u"写入数据失败：%1中，%2与前面的一行相同，而数据文件中不能有两行相同的 %3。"_s.arg(
            whichRow(row, column), values.join(u"、"_s), named.join(u"、"_s)));
    }
    throw RowRefused(u"写入数据失败：%1不符合数据文件的规定（%2）。"_s.arg(whichRow(row, 0), said));
}

void RowWriter::flush() {
    if (buffer_.isEmpty())
        return;
    db_.server_->copyPut(buffer_.constData(), int(buffer_.size()));
    buffer_.clear();
}

void RowWriter::finish() {
    if (st_) {
        sqlite3_finalize(st_);
        st_ = nullptr;
        return;
    }
    if (!copying_)
        return;
    flush();
    copying_ = false;
    db_.server_->copyEnd();
}

qint64 CopyRows(Db& from, Db& to, const QString& table, const QStringList& columns, const QString& order,
                const std::function<void(qint64)>& tick) {
    RowWriter out(to, table, columns);
    bool writing = false;
    // A file's rows come from the table itself, never from an index that
    // holds every column: the table is what is copied.
    const QString sql = u"select %1 from %2 not indexed%3"_s.arg(columns.join(u','), table,
                                                                 order.isEmpty() ? QString() : u" order by "_s + order);
    try {
        from.copyEachRow(sql, [&](const Cells& row) {
            writing = true;
            out.add(row);
            if (tick && out.rows() % 16384 == 0)
                tick(out.rows());
            writing = false;
        });
    } catch (const DbError& e) {
        if (writing)
            throw;
        throw CopySourceFailed(e);
    }
    out.finish();
    if (tick)
        tick(out.rows());
    return out.rows();
}
