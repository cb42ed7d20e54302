#include "kit/xlsx/sheetreader.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

QString number(double v) {
    return QString::number(v, 'g', 15);
}

void put(QList<QStringList>& rows, int row, int column, const QString& text) {
    if (text.isEmpty())
        return;
    while (rows.size() <= row)
        rows.append(QStringList());
    QStringList& r = rows[row];
    while (r.size() <= column)
        r.append(QString());
    r[column] = text;
}

// ---- .xlsx

class Zip {
public:
    explicit Zip(const QString& path) : zf_(unzOpen64(QFile::encodeName(path).constData())) {
        if (!zf_)
            fail(u"无法读取Excel文件〖%1〗。"_s.arg(path));
    }
    ~Zip() { unzClose(zf_); }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;
    // Empty when the part is absent.
    QByteArray part(const QString& name) {
        QByteArray data;
        if (unzLocateFile(zf_, name.toUtf8().constData(), 0) != UNZ_OK || unzOpenCurrentFile(zf_) != UNZ_OK)
            return data;
        char buf[1 << 16];
        int n;
        while ((n = unzReadCurrentFile(zf_, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(zf_);
        if (n < 0)
            fail(u"Excel文件已损坏，无法读取其中的〖%1〗。"_s.arg(name));
        return data;
    }

private:
    unzFile zf_;
};

QString firstSheetPart(Zip& zip) {
    QString relId;
    QXmlStreamReader wb(zip.part(u"xl/workbook.xml"_s));
    while (!wb.atEnd() && relId.isEmpty())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet")
            for (const auto& a : wb.attributes())
                if (a.name() == u"id")
                    relId = a.value().toString();
    QXmlStreamReader rels(zip.part(u"xl/_rels/workbook.xml.rels"_s));
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship" &&
            rels.attributes().value(QLatin1String("Id")) == relId) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(u'/'))
                return target.mid(1);
            return u"xl/"_s + target;
        }
    return u"xl/worksheets/sheet1.xml"_s;
}

QStringList sharedStrings(Zip& zip) {
    QStringList out;
    QXmlStreamReader x(zip.part(u"xl/sharedStrings.xml"_s));
    QString current;
    bool inSi = false;
    bool inPhonetic = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.name() == u"rPh") {
                inPhonetic = true;
            } else if (x.name() == u"t" && inSi && !inPhonetic) {
                current += x.readElementText();
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (x.name() == u"si") {
                out << current;
                inSi = false;
            } else if (x.name() == u"rPh") {
                inPhonetic = false;
            }
        }
    }
    return out;
}

// Excel's own bounds of a sheet. A reference outside them (a row 0, a
// column of ten letters) is not a cell; such a cell goes where the one before
// it leaves off, as one without a reference does.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// "BC12" -> column 54, row 11.
bool cellRef(QStringView ref, int& column, int& row) {
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && c <= MaxColumns; ++i) {
        const char32_t ch = QChar::toUpper(char32_t(ref[i].unicode()));
        if (ch < U'A' || ch > U'Z')
            break;
        c = c * 26 + int(ch - U'A' + 1);
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || c < 1 || c > MaxColumns || r < 1 || r > MaxRows)
        return false;
    column = c - 1;
    row = r - 1;
    return true;
}

QList<QStringList> readXlsx(const QString& path) {
    Zip zip(path);
    const QStringList strings = sharedStrings(zip);
    const QByteArray sheet = zip.part(firstSheetPart(zip));
    if (sheet.isEmpty())
        fail(u"Excel文件〖%1〗中没有工作表1。"_s.arg(path));
    QList<QStringList> rows;
    QXmlStreamReader x(sheet);
    int nextRow = 0;
    int column = 0;
    int row = 0;
    QString type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && r >= 1 && r <= MaxRows ? r - 1 : nextRow;
            nextRow = row + 1;
            column = 0;
        } else if (x.name() == u"c") {
            cellRef(x.attributes().value(QLatin1String("r")), column, row);
            type = x.attributes().value(QLatin1String("t")).toString();
            QString text;
            while (!(x.readNext() == QXmlStreamReader::EndElement && x.name() == u"c") && !x.atEnd()) {
                if (!x.isStartElement())
                    continue;
                if (x.name() == u"v") {
                    const QString v = x.readElementText();
                    if (type == u"s")
                        text = strings.value(v.toInt());
                    else if (type == u"b")
                        text = v == u"1" ? u"TRUE"_s : u"FALSE"_s;
                    else if (type.isEmpty() || type == u"n") {
                        bool ok = false;
                        const double d = v.toDouble(&ok);
                        text = ok ? number(d) : v;
                    } else
                        text = v;
                } else if (x.name() == u"t") {
                    text += x.readElementText();
                }
            }
            put(rows, row, column, text);
            ++column;
        }
    }
    if (x.hasError())
        fail(u"Excel文件〖%1〗已损坏：%2"_s.arg(path, x.errorString()));
    return rows;
}

// ---- .xls

enum XlsResult { XlsRead = 0, XlsUnreadable = 1, XlsNoSheet = 2 };

XlsResult readXlsHere(const QByteArray& path, QList<QStringList>& rows) {
    const void* handle = nullptr;
    if (freexl_open(path.constData(), &handle) != FREEXL_OK)
        return XlsUnreadable;
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK)
        return XlsNoSheet;
    for (unsigned int r = 0; r < rowCount; ++r)
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                continue;
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = number(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(v.value.text_value);
                break;
            default:
                break;
            }
            put(rows, int(r), int(c), text);
        }
    return XlsRead;
}

// FreeXL believes the lengths a file states: a damaged .xls has made it read
// far past its own buffers. It therefore reads the file in a child process
// that hands the rows back through a pipe, so a damaged file costs the child,
// never the program.
QList<QStringList> readXls(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    int fds[2];
    if (pipe(fds) != 0)
        fail(u"无法读取Excel文件〖%1〗：%2"_s.arg(path, QString::fromLocal8Bit(strerror(errno))));
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        fail(u"无法读取Excel文件〖%1〗：%2"_s.arg(path, QString::fromLocal8Bit(strerror(errno))));
    }
    if (child == 0) {
        close(fds[0]);
        QList<QStringList> rows;
        const XlsResult result = readXlsHere(file, rows);
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << rows;
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(XlsUnreadable);
            done += n;
        }
        _exit(result);
    }
    close(fds[1]);
    QByteArray in;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        in.append(buf, n);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        fail(u"Excel文件〖%1〗已损坏，无法读取。"_s.arg(path));
    if (WEXITSTATUS(status) == XlsNoSheet)
        fail(u"Excel文件〖%1〗中没有工作表1。"_s.arg(path));
    QList<QStringList> rows;
    QDataStream stream(in);
    stream >> rows;
    if (WEXITSTATUS(status) != XlsRead || stream.status() != QDataStream::Ok)
        fail(u"无法读取Excel文件〖%1〗。"_s.arg(path));
    return rows;
}

} // namespace

QList<QStringList> ReadFirstSheet(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(u"无法打开Excel文件〖%1〗：%2"_s.arg(path, f.errorString()));
    const QByteArray magic = f.read(2);
    f.close();
    return magic == "PK" ? readXlsx(path) : readXls(path);
}
