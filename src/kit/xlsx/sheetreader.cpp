#include "kit/xlsx/sheetreader.h"

#include "kit/xlsx/cellformat.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>

#include <cerrno>
#include <cstring>
#include <functional>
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

// The number format of each cell style (the s attribute of a cell), and
// whether dates count from 1904.
struct XlsxStyles {
    QStringList formats;
    bool date1904 = false;
    QString format(int style) const {
        return style >= 0 && style < formats.size() ? formats.at(style) : u"General"_s;
    }
};

XlsxStyles xlsxStyles(Zip& zip) {
    XlsxStyles out;
    QHash<int, QString> custom;
    QXmlStreamReader x(zip.part(u"xl/styles.xml"_s));
    bool inCellXfs = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == u"numFmt") {
                custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                              x.attributes().value(QLatin1String("formatCode")).toString());
            } else if (x.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (x.name() == u"xf" && inCellXfs) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                out.formats << custom.value(id, BuiltInNumberFormat(id));
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    QXmlStreamReader wb(zip.part(u"xl/workbook.xml"_s));
    while (!wb.atEnd())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"workbookPr") {
            const auto v = wb.attributes().value(QLatin1String("date1904"));
            out.date1904 = v == u"1" || v == u"true";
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
    const XlsxStyles styles = xlsxStyles(zip);
    const QByteArray sheet = zip.part(firstSheetPart(zip));
    if (sheet.isEmpty())
        fail(u"Excel文件〖%1〗中没有工作表1。"_s.arg(path));
    QList<QStringList> rows;
    QXmlStreamReader x(sheet);
    int nextRow = 0;
    int column = 0;
    int row = 0;
    QString type;
    int style = 0;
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
            style = x.attributes().value(QLatin1String("s")).toInt();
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
                        // A number, or the kept result of a formula: shown
                        // in the cell's format.
                        bool ok = false;
                        const double d = v.toDouble(&ok);
                        text = ok ? FormatNumber(d, styles.format(style), styles.date1904) : v;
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

// A BIFF8 workbook (every spreadsheet program since 1997) is read here: the
// compound file's sectors, then the records of the shared strings, number
// formats, cell styles and the cells of the first worksheet. FreeXL, which
// garbles or refuses texts that run over several records and gives numbers
// without their format, reads only the older kinds.

// Far beyond any goods list; a larger file is not read into memory.
constexpr qint64 MaxXlsBytes = qint64(256) << 20;

int u8(const QByteArray& b, qsizetype at) {
    return at >= 0 && at < b.size() ? uchar(b[at]) : 0;
}

quint16 u16(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 2 <= b.size() ? quint16(uchar(b[at]) | uchar(b[at + 1]) << 8) : 0;
}

quint32 u32(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 4 <= b.size() ? quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16 : 0;
}

double f64(const QByteArray& b, qsizetype at) {
    const quint64 bits = quint64(u32(b, at)) | quint64(u32(b, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The "Workbook" stream of a compound file; empty when there is none.
QByteArray workbookStream(const QByteArray& f) {
    static const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (f.size() < 512 || !f.startsWith(magic))
        return {};
    const int shift = u16(f, 0x1E), miniShift = u16(f, 0x20);
    if ((shift != 9 && shift != 12) || miniShift < 6 || miniShift > shift)
        return {};
    const qsizetype size = qsizetype(1) << shift, miniSize = qsizetype(1) << miniShift;
    const quint32 sectors = quint32((f.size() - size) / size);
    constexpr quint32 End = 0xFFFFFFFA; // this and above: no sector
    auto sector = [&](quint32 n) {
        return n < sectors ? f.mid((qsizetype(n) + 1) * size, size) : QByteArray();
    };

    QList<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        if (const quint32 v = u32(f, 0x4C + 4 * i); v < End)
            fatSectors << v;
    quint32 difat = u32(f, 0x44);
    for (quint32 k = 0; k < u32(f, 0x48) && difat < sectors && k <= sectors; ++k) {
        const QByteArray s = sector(difat);
        for (qsizetype j = 0; j + 4 < size; j += 4)
            if (const quint32 v = u32(s, j); v < End)
                fatSectors << v;
        difat = u32(s, size - 4);
    }
    QByteArray fat;
    for (quint32 n : fatSectors.mid(0, qsizetype(u32(f, 0x2C))))
        fat += sector(n);
    // A chain that loops or leaves the file ends where it goes wrong.
    auto chain = [&](quint32 start, const QByteArray& table, const std::function<QByteArray(quint32)>& block,
                     quint32 limit) {
        QByteArray out;
        for (quint32 n = start, steps = 0; n < End && steps <= limit; ++steps) {
            const QByteArray b = block(n);
            if (b.isEmpty())
                break;
            out += b;
            n = qsizetype(n) * 4 + 4 <= table.size() ? u32(table, qsizetype(n) * 4) : End;
        }
        return out;
    };
    const QByteArray dir = chain(u32(f, 0x30), fat, sector, sectors);
    quint32 rootStart = End, bookStart = End, bookSize = 0;
    bool found = false;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const int type = uchar(dir[at + 66]);
        QString name;
        for (qsizetype i = 0; i + 2 < std::min<qsizetype>(u16(dir, at + 64), 64); i += 2)
            name += QChar(u16(dir, at + i));
        if (type == 5)
            rootStart = u32(dir, at + 116);
        else if (type == 2 && !found && (name == u"Workbook" || name == u"Book")) {
            bookStart = u32(dir, at + 116);
            bookSize = u32(dir, at + 120);
            found = true;
        }
    }
    if (!found)
        return {};
    if (bookSize >= u32(f, 0x38)) // at or above the cutoff: in the sectors themselves
        return chain(bookStart, fat, sector, sectors).left(bookSize);
    const QByteArray miniStream = chain(rootStart, fat, sector, sectors);
    const QByteArray miniFat = chain(u32(f, 0x3C), fat, sector, sectors);
    const quint32 miniCount = quint32(miniStream.size() / miniSize);
    auto mini = [&](quint32 n) {
        return n < miniCount ? miniStream.mid(qsizetype(n) * miniSize, miniSize) : QByteArray();
    };
    return chain(bookStart, miniFat, mini, miniCount).left(bookSize);
}

QString biffString(const QByteArray& data, qsizetype at) {
    const int count = u16(data, at);
    const bool wide = u8(data, at + 2) & 1;
    QString out;
    for (int i = 0; i < count; ++i) {
        const qsizetype p = at + 3 + (wide ? 2 * i : i);
        if (p + (wide ? 2 : 1) > data.size())
            break;
        out += QChar(wide ? u16(data, p) : char16_t(u8(data, p)));
    }
    return out;
}

double rkValue(quint32 rk) {
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 1 ? v / 100 : v;
}

QString biffError(int code) {
    switch (code) {
    case 0x00:
        return u"#NULL!"_s;
    case 0x07:
        return u"#DIV/0!"_s;
    case 0x0F:
        return u"#VALUE!"_s;
    case 0x17:
        return u"#REF!"_s;
    case 0x1D:
        return u"#NAME?"_s;
    case 0x24:
        return u"#NUM!"_s;
    default:
        return u"#N/A"_s;
    }
}

// The records of a BIFF8 stream, each as its type and its data; a record
// that claims more bytes than the stream holds is damage.
class Records {
public:
    explicit Records(const QByteArray& stream) : stream_(stream) {}
    bool next(quint16& type, QByteArray& data) {
        if (at_ + 4 > stream_.size())
            return false;
        type = u16(stream_, at_);
        const quint16 length = u16(stream_, at_ + 2);
        if (at_ + 4 + length > stream_.size()) {
            damaged_ = true;
            return false;
        }
        data = stream_.mid(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    quint16 peekType() const { return at_ + 4 <= stream_.size() ? u16(stream_, at_) : 0; }
    void seek(qsizetype at) { at_ = at; }
    bool damaged() const { return damaged_; }

private:
    const QByteArray& stream_;
    qsizetype at_ = 0;
    bool damaged_ = false;
};

// The shared strings: the SST record and the CONTINUE records after it, read
// as one run of bytes except where a text's characters go on in the next
// record, which then starts with the characters' width flag again.
class SharedStrings {
public:
    explicit SharedStrings(QList<QByteArray> parts) : parts_(std::move(parts)) {}

    // False when the records end inside a text: the file is damaged.
    bool read(QStringList& out) {
        const quint32 count = u32(parts_.value(0), 4);
        at_ = 8;
        for (quint32 i = 0; i < count; ++i) {
            QByteArray head;
            if (!take(3, &head))
                return head.isEmpty(); // a count larger than the strings written
            const int length = u16(head, 0);
            const int flags = u8(head, 2);
            QByteArray extra;
            int runs = 0;
            quint32 ext = 0;
            if (flags & 0x08) {
                if (!take(2, &extra))
                    return false;
                runs = u16(extra, 0);
            }
            if (flags & 0x04) {
                if (!take(4, &extra))
                    return false;
                ext = u32(extra, 0);
            }
            QString text;
            if (!chars(length, flags & 1, text) || !take(qsizetype(runs) * 4, nullptr) || !take(ext, nullptr))
                return false;
            out << text;
        }
        return true;
    }

private:
    bool nextPart() {
        if (part_ + 1 >= parts_.size())
            return false;
        ++part_;
        at_ = 0;
        return true;
    }
    qsizetype left() const { return parts_[part_].size() - at_; }

    bool take(qsizetype n, QByteArray* out) {
        while (n > 0) {
            if (left() <= 0) {
                if (!nextPart())
                    return false;
                continue;
            }
            const qsizetype k = std::min(n, left());
            if (out)
                out->append(parts_[part_].mid(at_, k));
            at_ += k;
            n -= k;
        }
        return true;
    }

    bool chars(int count, bool wide, QString& out) {
        out.reserve(count);
        while (count > 0) {
            if (left() <= 0) {
                if (!nextPart())
                    return false;
                wide = u8(parts_[part_], 0) & 1; // the width may change here
                at_ = 1;
                continue;
            }
            const int size = wide ? 2 : 1;
            const qsizetype k = std::min<qsizetype>(count, left() / size);
            if (k == 0)
                return false; // half a character before the record's end
            const QByteArray& b = parts_[part_];
            for (qsizetype i = 0; i < k; ++i)
                out += QChar(wide ? u16(b, at_ + 2 * i) : char16_t(u8(b, at_ + i)));
            at_ += k * size;
            count -= int(k);
        }
        return true;
    }

    QList<QByteArray> parts_;
    qsizetype part_ = 0;
    qsizetype at_ = 0;
};

enum XlsResult { XlsRead = 0, XlsUnreadable = 1, XlsNoSheet = 2, XlsDamaged = 3 };

// The first worksheet of a BIFF8 stream, every cell as shown: texts whole
// however many records they run over, numbers and kept formula results in
// their cell's number format.
XlsResult readBiff8(const QByteArray& stream, QList<QStringList>& rows) {
    QHash<int, QString> formats;
    QList<int> xfFormats;
    QStringList strings;
    bool date1904 = false;
    qsizetype sheetAt = -1;
    Records records(stream);
    quint16 type;
    QByteArray data;
    records.next(type, data); // BOF of the globals
    while (records.next(type, data) && type != 0x000A) {
        if (type == 0x0022)
            date1904 = u16(data, 0) == 1;
        else if (type == 0x041E)
            formats.insert(u16(data, 0), biffString(data, 2));
        else if (type == 0x00E0)
            xfFormats << u16(data, 2);
        else if (type == 0x0085 && sheetAt < 0 && data.size() > 5 && uchar(data[5]) == 0)
            sheetAt = u32(data, 0);
        else if (type == 0x00FC) {
            QList<QByteArray> parts{data};
            while (records.peekType() == 0x003C && records.next(type, data))
                parts << data;
            if (!SharedStrings(parts).read(strings))
                return XlsDamaged;
        }
    }
    if (records.damaged())
        return XlsDamaged;
    if (sheetAt < 0 || sheetAt >= stream.size())
        return XlsNoSheet;
    auto shown = [&](int xf, double v) {
        const int id = xf >= 0 && xf < xfFormats.size() ? xfFormats.at(xf) : 0;
        return FormatNumber(v, formats.value(id, BuiltInNumberFormat(id)), date1904);
    };
    records.seek(sheetAt);
    if (!records.next(type, data) || type != 0x0809)
        return XlsNoSheet;
    int depth = 0;                           // charts and the like nest their own BOF..EOF
    int pendingRow = -1, pendingColumn = -1; // a formula whose text result follows
    while (records.next(type, data)) {
        if (type == 0x0809) {
            ++depth;
            continue;
        }
        if (type == 0x000A) {
            if (depth-- == 0)
                break;
            continue;
        }
        if (depth > 0)
            continue;
        const int row = u16(data, 0), column = u16(data, 2), xf = u16(data, 4);
        switch (type) {
        case 0x00FD: { // LABELSST
            const quint32 index = u32(data, 6);
            if (index >= quint32(strings.size()))
                return XlsDamaged;
            put(rows, row, column, strings.at(index));
            break;
        }
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            put(rows, row, column, biffString(data, 6));
            break;
        case 0x0205: // BOOLERR
            put(rows, row, column,
                u8(data, 7) ? biffError(u8(data, 6)) : u8(data, 6) ? u"TRUE"_s : u"FALSE"_s);
            break;
        case 0x0203: // NUMBER
            put(rows, row, column, shown(xf, f64(data, 6)));
            break;
        case 0x027E: // RK
            put(rows, row, column, shown(xf, rkValue(u32(data, 6))));
            break;
        case 0x00BD: // MULRK
            for (qsizetype i = 0; 6 + 6 * i + 6 <= data.size(); ++i)
                put(rows, row, column + int(i), shown(u16(data, 4 + 6 * i), rkValue(u32(data, 6 + 6 * i))));
            break;
        case 0x0006: // FORMULA, with the result kept when it was last worked out
            if (u16(data, 12) != 0xFFFF)
                put(rows, row, column, shown(xf, f64(data, 6)));
            else if (u8(data, 6) == 0) {
                pendingRow = row;
                pendingColumn = column;
            } else if (u8(data, 6) == 1)
                put(rows, row, column, u8(data, 8) ? u"TRUE"_s : u"FALSE"_s);
            else if (u8(data, 6) == 2)
                put(rows, row, column, biffError(u8(data, 8)));
            break;
        case 0x0207: // STRING: the text result of the formula before it
            if (pendingRow >= 0)
                put(rows, pendingRow, pendingColumn, biffString(data, 0));
            pendingRow = -1;
            break;
        default:
            break;
        }
    }
    return records.damaged() ? XlsDamaged : XlsRead;
}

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
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(u"无法打开Excel文件〖%1〗：%2"_s.arg(path, f.errorString()));
        if (f.size() > MaxXlsBytes)
            fail(u"Excel文件〖%1〗太大，无法读取。"_s.arg(path));
        const QByteArray stream = workbookStream(f.readAll());
        if (u16(stream, 0) == 0x0809 && u16(stream, 4) == 0x0600) {
            QList<QStringList> rows;
            switch (readBiff8(stream, rows)) {
            case XlsRead:
                return rows;
            case XlsNoSheet:
                fail(u"Excel文件〖%1〗中没有工作表1。"_s.arg(path));
            default:
                fail(u"Excel文件〖%1〗已损坏，无法读取。"_s.arg(path));
            }
        }
    }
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
