#include "kit/xlsx/sheetreader.h"

#include "kit/text/gbk.h"
#include "kit/text/systemerror.h"
#include "kit/xlsx/cellformat.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

QString megabytes(qint64 bytes) {
    return QString::number(bytes >> 20);
}

// A reading stopped by a bound of its child. A valid goods sheet takes a
// few seconds and some hundred megabytes at most, so what passes a bound is
// a damaged or crafted file, or one far larger than a goods list.
const QString OverLimitAdvice =
    u"请用Excel打开这个文件检查是否完好，或把数据分成几个较小的Excel文件后分别导入。"_s;

[[noreturn]] void overCpu(const QString& path, int seconds) {
    throw SheetReadOverLimit(
        (u"读取Excel文件〖%1〗用去的处理器时间超过了%2秒，已停止。"_s.arg(path).arg(seconds) +
         OverLimitAdvice)
            .toStdString());
}

[[noreturn]] void overMemory(const QString& path, qint64 bytes) {
    throw SheetReadOverLimit(
        (u"读取Excel文件〖%1〗所需的内存超过了%2MB，已停止。"_s.arg(path, megabytes(bytes)) + OverLimitAdvice)
            .toStdString());
}

// A child that reads `path` and writes to fds[1], its reader keeping fds[0].
pid_t forkWithPipe(const QString& path, int fds[2]) {
    auto refuse = [&](int error) {
        qWarning("reading %s in a child: %s", qPrintable(path), strerror(error));
        fail(u"无法读取Excel文件〖%1〗：%2。"_s.arg(path, SystemErrorText(error)));
    };
    if (pipe2(fds, O_CLOEXEC) != 0)
        refuse(errno);
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        refuse(error);
    }
    return child;
}

// "B7" for column 1, row 6.
QString cellName(int column, int row) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

[[noreturn]] void cellTooLong(const QString& path, int row, int column) {
    fail(u"Excel文件〖%1〗的工作表1中单元格〖%2〗的文字超过%3个字符，无法读取。"_s
             .arg(path, cellName(column, row))
             .arg(SheetLimit::CellCharacters));
}

// A shared text the cell names by a number that is not one of them.
[[noreturn]] void noSharedText(const QString& path, int row, int column, const QString& index) {
    fail(u"Excel文件〖%1〗的工作表1中单元格〖%2〗引用的共享文字“%3”不存在，无法读取。"_s.arg(
        path, cellName(column, row), index.size() > 20 ? index.left(20) + u"…"_s : index));
}

[[noreturn]] void cannotOpen(const QString& path, const QFile& f) {
    qWarning("opening %s: %s", qPrintable(path), qPrintable(f.errorString()));
    fail(u"无法打开Excel文件〖%1〗：%2。"_s.arg(path, FileReadFault(path)));
}

// The cells of a sheet as the readers meet them, reduced to the kept
// columns. A reader first hands in the header row (row 0), which decides
// the columns, then every cell; the rows grow down to the last used one.
class Collector {
public:
    Collector(const QString& path, const SheetColumns& keep) : path_(path), keep_(keep) {}

    void header(int column, const QString& text) {
        if (!text.isEmpty())
            headers_.insert(column, text);
    }
    void chooseColumns() {
        for (auto it = headers_.cbegin(); it != headers_.cend(); ++it)
            if (keep_ ? keep_(it.value()) : true) {
                if (index_.size() >= SheetLimit::Columns)
                    fail(u"Excel文件〖%1〗的工作表1中要读取的列超过%2列，无法读取。"_s.arg(path_).arg(
                        SheetLimit::Columns));
                index_.insert(it.key(), int(index_.size()));
            }
        headers_.clear();
    }
    int kept(int column) const { return index_.value(column, -1); }
    // Whether the text of this cell matters: a kept cell, or one that may
    // be the last used row.
    bool wanted(int row, int column) const { return row >= cells_.texts.size() || kept(column) >= 0; }
    // A used row, whatever its kept cells hold.
    void used(int row) {
        if (row >= SheetLimit::Rows)
            fail(u"Excel文件〖%1〗的工作表1超过%2行，无法读取。"_s.arg(path_).arg(SheetLimit::Rows));
        if (cells_.texts.size() <= row)
            cells_.texts.resize(row + 1);
    }
    // A cell holding a number comes with it, also when its format shows
    // nothing of it; a formula without a kept result is marked.
    void cell(int row, int column, const QString& text, std::optional<double> number, bool unworked = false) {
        if ((text.isEmpty() && !number && !unworked) || row < 0)
            return;
        used(row);
        const int k = kept(column);
        if (k < 0)
            return;
        if (unworked)
            cells_.setUnworked(row, k);
        if (number)
            cells_.setNumber(row, k, *number);
        if (text.isEmpty())
            return;
        if (text.size() > SheetLimit::CellCharacters)
            cellTooLong(path_, row, column);
        characters_ += text.size();
        if (characters_ > SheetLimit::Characters)
            fail(u"Excel文件〖%1〗的工作表1中的文字超过%2个字符，无法读取。"_s.arg(path_).arg(
                SheetLimit::Characters));
        QStringList& r = cells_.texts[row];
        if (r.size() <= k)
            r.resize(k + 1);
        r[k] = text;
    }
    SheetCells take() { return std::move(cells_); }

private:
    QString path_;
    SheetColumns keep_;
    QMap<int, QString> headers_;
    QHash<int, int> index_; // sheet column -> place in a row
    SheetCells cells_;
    qint64 characters_ = 0;
};

// Reports progress only when the thousandth changes.
class Progress {
public:
    explicit Progress(const SheetProgress& report) : report_(report) {}
    void at(qint64 done, qint64 total) {
        if (!report_ || total <= 0)
            return;
        const int permille = int(std::clamp<qint64>(done * 1000 / total, 0, 1000));
        if (permille != last_) {
            last_ = permille;
            report_(permille);
        }
    }

private:
    const SheetProgress& report_;
    int last_ = -1;
};

// Texts kept end to end in one string: a table of millions of short texts
// costs their characters and four bytes each.
class StringTable {
public:
    void add(const QString& text) {
        chars_ += text;
        ends_ << quint32(chars_.size());
    }
    // The texts end at one longer than a cell holds, of which only its
    // place is kept, so that a cell naming it is refused by its name. The
    // texts after it are not read: a number past it may name one of them.
    void endWithTooLong() {
        tooLong_ = size();
        ends_ << quint32(chars_.size());
    }
    qsizetype size() const { return ends_.size(); }
    // The place of that text; -1 when the texts are whole.
    qsizetype tooLong() const { return tooLong_; }
    QString at(qsizetype i) const {
        if (i < 0 || i >= ends_.size())
            return {};
        const quint32 start = i == 0 ? 0 : ends_.at(i - 1);
        return chars_.mid(start, ends_.at(i) - start);
    }

private:
    QString chars_;
    QList<quint32> ends_;
    qsizetype tooLong_ = -1;
};

// ---- .xlsx

// One part of the zip, unpacked as it is read and refused past a size.
class ZipPart : public QIODevice {
public:
    ZipPart(unzFile zf, qint64 limit) : zf_(zf), limit_(limit) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zf_, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
            stated_ = qint64(info.uncompressed_size);
        open(QIODevice::ReadOnly);
    }
    ~ZipPart() override { unzCloseCurrentFile(zf_); }
    bool isSequential() const override { return true; }
    bool damaged() const { return damaged_; }
    bool tooLarge() const { return tooLarge_; }
    // A text between two tags ran past SheetLimit::TextBytes.
    bool longText() const { return longText_; }
    qint64 unpacked() const { return read_; }
    qint64 stated() const { return stated_; }

protected:
    qint64 readData(char* data, qint64 max) override {
        if (damaged_ || tooLarge_)
            return -1;
        const int n = unzReadCurrentFile(zf_, data, unsigned(std::min<qint64>(max, 1 << 16)));
        if (n < 0) {
            damaged_ = true;
            return -1;
        }
        read_ += n;
        if (read_ > limit_) {
            tooLarge_ = true;
            return -1;
        }
        // The XML reader keeps a text whole before it hands it on: a long
        // one is stopped here, as it is unpacked. Blanks alone between the
        // parts of a sheet are left to the part's limit.
        for (int i = 0; i < n; ++i) {
            const char c = data[i];
            if (c == '<') {
                run_ = 0;
                ink_ = false;
            } else {
                ++run_;
                ink_ = ink_ || !(c == ' ' || c == '\t' || c == '\r' || c == '\n');
                if (ink_ && run_ > SheetLimit::TextBytes) {
                    longText_ = true;
                    return -1;
                }
            }
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile zf_;
    qint64 limit_;
    qint64 read_ = 0;
    qint64 stated_ = 0;
    qint64 run_ = 0;
    bool ink_ = false;
    bool damaged_ = false;
    bool tooLarge_ = false;
    bool longText_ = false;
};

// Appends the text of the element just started, as readElementText() reads
// it, to `text`; false, the reader left inside the element, as soon as
// `text` passes `limit` characters. A text that comments, processing
// instructions or CDATA sections cut into pieces is counted whole, not
// piece by piece.
bool appendElementText(QXmlStreamReader& x, QString& text, qsizetype limit) {
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += x.text();
            if (text.size() > limit)
                return false;
            break;
        case QXmlStreamReader::StartElement:
            x.raiseError(u"Expected character data."_s);
            return true;
        case QXmlStreamReader::EndElement:
            return true;
        default:
            break;
        }
    }
    return true;
}

// The XML reader's own words go to the log; the operator reads the cause.
[[noreturn]] void xmlFault(const QString& path, const QString& part, const QXmlStreamReader& x) {
    qWarning("reading %s, part %s, line %lld: %s", qPrintable(path), qPrintable(part), x.lineNumber(),
             qPrintable(x.errorString()));
    const QString cause = x.error() == QXmlStreamReader::PrematureEndOfDocumentError
                              ? u"〖%1〗的内容不完整"_s.arg(part)
                              : u"〖%1〗第%2行的格式不正确"_s.arg(part).arg(x.lineNumber());
    fail(u"Excel文件〖%1〗已损坏（%2），无法读取。"_s.arg(path, cause));
}

class Zip {
public:
    explicit Zip(const QString& path) : path_(path), zf_(unzOpen64(QFile::encodeName(path).constData())) {
        if (!zf_)
            fail(u"无法读取Excel文件〖%1〗。"_s.arg(path));
        try {
            refuseTwins();
        } catch (...) {
            unzClose(zf_);
            throw;
        }
    }
    ~Zip() { unzClose(zf_); }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;
    bool has(const QString& name) { return unzLocateFile(zf_, name.toUtf8().constData(), 0) == UNZ_OK; }
    // Parses the part with `parse`, which reads the XML as it unpacks; an
    // absent part gives an empty document.
    void read(const QString& name, const std::function<void(QXmlStreamReader&, const ZipPart*)>& parse) {
        if (!has(name) || unzOpenCurrentFile(zf_) != UNZ_OK) {
            QXmlStreamReader none;
            parse(none, nullptr);
            return;
        }
        ZipPart part(zf_, SheetLimit::PartBytes);
        // The size the zip states is as far as the unpacking goes: a part
        // that states more is refused before it is unpacked.
        if (part.stated() > SheetLimit::PartBytes)
            tooLarge(name);
        QXmlStreamReader x(&part);
        parse(x, &part);
        if (part.tooLarge())
            tooLarge(name);
        if (part.damaged())
            fail(u"Excel文件已损坏，无法读取其中的〖%1〗。"_s.arg(name));
        if (part.longText())
            fail(u"Excel文件〖%1〗的〖%2〗中有一段文字超过%3MB，无法读取。"_s.arg(
                path_, name, megabytes(SheetLimit::TextBytes)));
        if (x.hasError())
            xmlFault(path_, name, x);
    }

private:
    // A part is found by its name: of two of one name (which a spreadsheet
    // program compares without regard to case) either may be the one meant.
    void refuseTwins() {
        QSet<QString> names;
        for (int at = unzGoToFirstFile(zf_); at == UNZ_OK; at = unzGoToNextFile(zf_)) {
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zf_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            QByteArray raw(qsizetype(info.size_filename), '\0');
            if (unzGetCurrentFileInfo64(zf_, &info, raw.data(), uLong(raw.size()), nullptr, 0, nullptr, 0) !=
                UNZ_OK)
                break;
            const QString name = QString::fromUtf8(raw);
            const QString key = name.toLower();
            if (names.contains(key))
                fail(u"Excel文件〖%1〗中有两个名为〖%2〗的部分，无法读取。"_s.arg(path_, name));
            names.insert(key);
        }
    }
    [[noreturn]] void tooLarge(const QString& name) const {
        fail(u"Excel文件〖%1〗中的〖%2〗解压后超过%3MB，无法读取。"_s.arg(path_, name,
                                                                          megabytes(SheetLimit::PartBytes)));
    }
    QString path_;
    unzFile zf_;
};

QString firstSheetPart(Zip& zip) {
    QString relId;
    zip.read(u"xl/workbook.xml"_s, [&](QXmlStreamReader& wb, const ZipPart*) {
        while (!wb.atEnd() && relId.isEmpty())
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet")
                for (const auto& a : wb.attributes())
                    if (a.name() == u"id")
                        relId = a.value().toString();
    });
    QString target;
    zip.read(u"xl/_rels/workbook.xml.rels"_s, [&](QXmlStreamReader& rels, const ZipPart*) {
        while (!rels.atEnd() && target.isEmpty())
            if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship" &&
                rels.attributes().value(QLatin1String("Id")) == relId)
                target = rels.attributes().value(QLatin1String("Target")).toString();
    });
    if (target.isEmpty())
        return u"xl/worksheets/sheet1.xml"_s;
    if (target.startsWith(u'/'))
        return target.mid(1);
    return u"xl/"_s + target;
}

[[noreturn]] void sharedTooLong(const QString& path, qsizetype index) {
    fail(u"Excel文件〖%1〗中的第%2条共享文字超过%3个字符，无法读取。"_s.arg(path).arg(index + 1).arg(
        SheetLimit::CellCharacters));
}

// Ends the reading of the shared texts at one too long for a cell.
struct SharedTooLong {};

// The shared texts up to one too long for a cell, if any
// (StringTable::endWithTooLong): the sheet names the cell that uses it.
StringTable sharedStrings(Zip& zip, const QString& path) {
    StringTable out;
    try {
        zip.read(u"xl/sharedStrings.xml"_s, [&](QXmlStreamReader& x, const ZipPart* device) {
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
                    } else if (x.name() == u"t" && inSi && !inPhonetic &&
                               !appendElementText(x, current, SheetLimit::CellCharacters)) {
                        throw SharedTooLong();
                    }
                } else if (t == QXmlStreamReader::EndElement) {
                    if (x.name() == u"si") {
                        if (out.size() >= SheetLimit::SharedStrings)
                            fail(u"Excel文件〖%1〗中的共享文字超过%2条，无法读取。"_s.arg(path).arg(
                                SheetLimit::SharedStrings));
                        out.add(current);
                        inSi = false;
                    } else if (x.name() == u"rPh") {
                        inPhonetic = false;
                    }
                }
            }
            if (device && device->longText())
                throw SharedTooLong();
        });
    } catch (const SharedTooLong&) {
        out.endWithTooLong();
    }
    return out;
}

void checkFormat(const QString& path, const QString& format) {
    if (format.size() > SheetLimit::FormatLength)
        fail(u"Excel文件〖%1〗中有超过%2个字符的数字格式，无法读取。"_s.arg(path).arg(
            SheetLimit::FormatLength));
}

[[noreturn]] void tooManyStyles(const QString& path) {
    fail(u"Excel文件〖%1〗中的单元格样式超过%2个，无法读取。"_s.arg(path).arg(SheetLimit::CellStyles));
}

// The number format of each cell style (the s attribute of a cell), and
// whether dates count from 1904.
struct XlsxStyles {
    QList<int> formatIds;
    QHash<int, QString> custom;
    bool date1904 = false;
    QString format(int style) const {
        if (style < 0 || style >= formatIds.size())
            return u"General"_s;
        const int id = formatIds.at(style);
        return custom.value(id, BuiltInNumberFormat(id));
    }
};

XlsxStyles xlsxStyles(Zip& zip, const QString& path) {
    XlsxStyles out;
    zip.read(u"xl/styles.xml"_s, [&](QXmlStreamReader& x, const ZipPart*) {
        bool inCellXfs = false;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (x.name() == u"numFmt") {
                    const QString code = x.attributes().value(QLatin1String("formatCode")).toString();
                    checkFormat(path, code);
                    if (out.custom.size() >= SheetLimit::CellStyles)
                        tooManyStyles(path);
                    out.custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(), code);
                } else if (x.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (x.name() == u"xf" && inCellXfs) {
                    if (out.formatIds.size() >= SheetLimit::CellStyles)
                        tooManyStyles(path);
                    out.formatIds << x.attributes().value(QLatin1String("numFmtId")).toInt();
                }
            } else if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    });
    zip.read(u"xl/workbook.xml"_s, [&](QXmlStreamReader& wb, const ZipPart*) {
        while (!wb.atEnd())
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"workbookPr") {
                const auto v = wb.attributes().value(QLatin1String("date1904"));
                out.date1904 = v == u"1" || v == u"true";
                return;
            }
    });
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

// The number a cell holds, as an import takes it: none for a text, and none
// for an infinity or "nan", which no cell holds as a figure.
std::optional<double> sheetNumber(bool isNumber, double d) {
    return isNumber && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// The shared text a cell names: a plain decimal number below `count`, or -1.
qsizetype sharedIndex(const QString& value, qsizetype count) {
    if (value.isEmpty() || value.size() > 10)
        return -1;
    qint64 n = 0;
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n < count ? qsizetype(n) : -1;
}

// Each cell of the sheet part with its text worked out only when `cell`
// asks for it, the number it holds, if any, and whether it is a formula
// without a kept result; `cell` returns false to stop.
using CellVisit = std::function<bool(int row, int column, const std::function<QString()>& text,
                                     std::optional<double> number, bool unworked)>;

void walkXlsxSheet(Zip& zip, const QString& part, const QString& path, const StringTable& strings,
                   const XlsxStyles& styles, const CellVisit& cell, Progress* progress) {
    zip.read(part, [&](QXmlStreamReader& x, const ZipPart* device) {
        int nextRow = 0;
        int column = 0;
        int row = 0;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"row") {
                bool ok = false;
                const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
                row = ok && r >= 1 && r <= MaxRows ? r - 1 : nextRow;
                nextRow = row + 1;
                column = 0;
                if (progress && device)
                    progress->at(device->unpacked(), device->stated());
            } else if (x.name() == u"c") {
                cellRef(x.attributes().value(QLatin1String("r")), column, row);
                const QString type = x.attributes().value(QLatin1String("t")).toString();
                const int style = x.attributes().value(QLatin1String("s")).toInt();
                QString value;
                bool hasValue = false, hasFormula = false;
                QString inline_;
                while (!(x.readNext() == QXmlStreamReader::EndElement && x.name() == u"c") && !x.atEnd()) {
                    if (!x.isStartElement())
                        continue;
                    if (x.name() == u"f")
                        hasFormula = true;
                    if (x.name() == u"v") {
                        value.clear();
                        if (!appendElementText(x, value, SheetLimit::CellCharacters))
                            cellTooLong(path, row, column);
                        hasValue = true;
                    } else if (x.name() == u"t") {
                        if (!appendElementText(x, inline_, SheetLimit::CellCharacters))
                            cellTooLong(path, row, column);
                    }
                }
                if (x.hasError()) {
                    if (device && device->longText())
                        cellTooLong(path, row, column);
                    return;
                }
                qsizetype shared = -1;
                if (hasValue && type == u"s") {
                    shared = sharedIndex(value,
                                         strings.tooLong() < 0 ? strings.size() : SheetLimit::SharedStrings);
                    if (shared < 0)
                        noSharedText(path, row, column, value);
                    if (shared == strings.tooLong())
                        cellTooLong(path, row, column);
                }
                // A number, or the kept result of a formula: shown in the
                // cell's format.
                bool isNumber = false;
                const double d = hasValue && (type.isEmpty() || type == u"n") ? value.toDouble(&isNumber) : 0;
                // A text, a formula's too, in the text section of its format.
                auto text = [&]() -> QString {
                    if (!hasValue)
                        return FormatText(inline_, styles.format(style));
                    if (type == u"s")
                        return FormatText(strings.at(shared), styles.format(style));
                    if (type == u"b")
                        return value == u"1" ? u"TRUE"_s : u"FALSE"_s;
                    if (isNumber)
                        return FormatNumber(d, styles.format(style), styles.date1904);
                    if (type == u"str")
                        return FormatText(value, styles.format(style));
                    return value;
                };
                // A formula's kept result may be written empty ("<v></v>", as some
                // programs write every formula they never worked out): only a
                // text result is kept empty.
                const bool unworked = hasFormula && (!hasValue || (value.isEmpty() && type != u"str"));
                if (!cell(row, column, text, sheetNumber(isNumber, d), unworked))
                    return;
                ++column;
            }
        }
    });
}

SheetCells readXlsx(const QString& path, const SheetColumns& keep, const SheetProgress& report) {
    Zip zip(path);
    const QString part = firstSheetPart(zip);
    if (!zip.has(part))
        fail(u"Excel文件〖%1〗中没有工作表1。"_s.arg(path));
    const StringTable strings = sharedStrings(zip, path);
    const XlsxStyles styles = xlsxStyles(zip, path);
    Collector sheet(path, keep);
    // The header row first, which names the columns kept; it is the first
    // row of the part, so this reading stops soon after it.
    bool seenHeader = false;
    walkXlsxSheet(
        zip, part, path, strings, styles,
        [&](int row, int column, const std::function<QString()>& text, std::optional<double>, bool) {
            if (row == 0) {
                seenHeader = true;
                sheet.header(column, text());
            }
            return row == 0 || !seenHeader;
        },
        nullptr);
    sheet.chooseColumns();
    Progress progress(report);
    walkXlsxSheet(
        zip, part, path, strings, styles,
        [&](int row, int column, const std::function<QString()>& text, std::optional<double> number,
            bool unworked) {
            if (sheet.wanted(row, column))
                sheet.cell(row, column, text(), number, unworked);
            return true;
        },
        &progress);
    // A shared text too long for a cell that no cell uses.
    if (strings.tooLong() >= 0)
        sharedTooLong(path, strings.tooLong());
    return sheet.take();
}

// ---- .xls

// A binary workbook is read here: the compound file's sectors, then the
// records of the shared strings, number formats, cell styles and the cells
// of the first worksheet. Both kinds a spreadsheet program writes to .xls
// are read: BIFF8 (since 1997, texts in UTF-16 and shared strings) and
// BIFF5 (1993-1995, texts in the workbook's code page). Every length the
// file states is checked against the bytes it has.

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

// What makes a compound file damaged rather than no workbook at all.
enum class CompoundFault { None, Loop, Claims };

// The "Workbook" (BIFF8) or "Book" (BIFF5) stream of a compound file;
// empty when there is none. `fault` says when the file is damaged: a chain
// of sectors that runs in a loop, or a header that claims more sectors for
// its tables than the file holds.
QByteArray workbookStream(const QByteArray& f, CompoundFault& fault) {
    static const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    fault = CompoundFault::None;
    if (f.size() < 512 || !f.startsWith(magic))
        return {};
    const int shift = u16(f, 0x1E), miniShift = u16(f, 0x20);
    if (shift != 9 && shift != 12)
        return {};
    const qsizetype size = qsizetype(1) << shift;
    const quint32 sectors = quint32((f.size() - size) / size);
    constexpr quint32 End = 0xFFFFFFFA; // this and above: no sector
    auto sector = [&](quint32 n) {
        return n < sectors ? f.mid((qsizetype(n) + 1) * size, size) : QByteArray();
    };
    // The sectors of the table of sectors, and those listing them past the
    // header's 109, are sectors of the file.
    if (u32(f, 0x2C) > sectors || u32(f, 0x48) > sectors) {
        fault = CompoundFault::Claims;
        return {};
    }

    // The table of sectors needs no more of its own sectors than it takes
    // to give every sector of the file its entry.
    const qsizetype fatNeeded = std::min<qsizetype>(u32(f, 0x2C), sectors / (size / 4) + 1);
    QList<quint32> fatSectors;
    for (int i = 0; i < 109 && fatSectors.size() < fatNeeded; ++i)
        if (const quint32 v = u32(f, 0x4C + 4 * i); v < End)
            fatSectors << v;
    QList<bool> seen(sectors, false);
    quint32 difat = u32(f, 0x44);
    for (quint32 k = 0; k < u32(f, 0x48) && difat < sectors; ++k) {
        if (seen[difat]) {
            fault = CompoundFault::Loop;
            return {};
        }
        seen[difat] = true;
        const QByteArray s = sector(difat);
        for (qsizetype j = 0; j + 4 < size && fatSectors.size() < fatNeeded; j += 4)
            if (const quint32 v = u32(s, j); v < End)
                fatSectors << v;
        difat = u32(s, size - 4);
    }
    QByteArray fat;
    for (quint32 n : fatSectors)
        fat += sector(n);
    // A chain that leaves the file ends there; one that comes back to a
    // sector it passed is damage, also past the `want` bytes it gives.
    auto chain = [&](quint32 start, const QByteArray& table, const std::function<QByteArray(quint32)>& block,
                     quint32 count, qsizetype want) {
        QByteArray out;
        QList<bool> visited(count, false);
        for (quint32 n = start; n < End && n < count;) {
            if (visited[n]) {
                fault = CompoundFault::Loop;
                return QByteArray();
            }
            visited[n] = true;
            if (out.size() < want)
                out += block(n);
            n = qsizetype(n) * 4 + 4 <= table.size() ? u32(table, qsizetype(n) * 4) : End;
        }
        return out;
    };
    const qsizetype all = f.size();
    const QByteArray dir = chain(u32(f, 0x30), fat, sector, sectors, all);
    quint32 rootStart = End, bookStart = End, bookSize = 0, rootSize = 0;
    bool found = false;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const int type = uchar(dir[at + 66]);
        QString name;
        for (qsizetype i = 0; i + 2 < std::min<qsizetype>(u16(dir, at + 64), 64); i += 2)
            name += QChar(u16(dir, at + i));
        if (type == 5) {
            rootStart = u32(dir, at + 116);
            rootSize = u32(dir, at + 120);
        } else if (type == 2 && !found && (name == u"Workbook" || name == u"Book")) {
            bookStart = u32(dir, at + 116);
            bookSize = u32(dir, at + 120);
            found = true;
        }
    }
    if (!found || fault != CompoundFault::None)
        return {};
    QByteArray book;
    if (bookSize >= u32(f, 0x38)) { // at or above the cutoff: in the sectors themselves
        book = chain(bookStart, fat, sector, sectors, bookSize);
    } else {
        if (miniShift < 6 || miniShift > shift)
            return {};
        const qsizetype miniSize = qsizetype(1) << miniShift;
        const QByteArray miniStream =
            chain(rootStart, fat, sector, sectors, std::min<qsizetype>(rootSize, all));
        const QByteArray miniFat = chain(u32(f, 0x3C), fat, sector, sectors, all);
        const quint32 miniCount = quint32(miniStream.size() / miniSize);
        auto mini = [&](quint32 n) {
            return n < miniCount ? miniStream.mid(qsizetype(n) * miniSize, miniSize) : QByteArray();
        };
        book = chain(bookStart, miniFat, mini, miniCount, bookSize);
    }
    return fault == CompoundFault::None ? book.left(bookSize) : QByteArray();
}

// How the texts of a workbook are written: BIFF8 gives each text its
// characters' count and width, BIFF5 its bytes in the workbook's code page.
struct BiffTexts {
    bool biff5 = false;
    int codePage = 936; // what a Chinese desktop writes when it says nothing

    // The text at `at`, its length given in `lengthBytes` bytes (2, or 1 for
    // the names of number formats in BIFF5); cut where the record ends.
    QString at(const QByteArray& data, qsizetype at, int lengthBytes = 2) const {
        const int count = lengthBytes == 1 ? u8(data, at) : u16(data, at);
        if (biff5) {
            return FromCodePage(data.mid(at + lengthBytes, count), codePage);
        }
        const bool wide = u8(data, at + lengthBytes) & 1;
        QString out;
        for (int i = 0; i < count; ++i) {
            const qsizetype p = at + lengthBytes + 1 + (wide ? 2 * i : i);
            if (p + (wide ? 2 : 1) > data.size())
                break;
            out += QChar(wide ? u16(data, p) : char16_t(u8(data, p)));
        }
        return out;
    }
};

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

// The records of a BIFF stream, each as its type and its data; a record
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
    qsizetype at() const { return at_; }
    qsizetype size() const { return stream_.size(); }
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
    bool read(StringTable& out, const QString& path) {
        const quint32 count = u32(parts_.value(0), 4);
        if (count > quint32(SheetLimit::SharedStrings))
            fail(u"Excel文件〖%1〗中的共享文字超过%2条，无法读取。"_s.arg(path).arg(
                SheetLimit::SharedStrings));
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
            out.add(text);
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

enum XlsResult { XlsRead = 0, XlsNoSheet = 2, XlsDamaged = 3, XlsLocked = 4 };

// The first worksheet of a BIFF8 or BIFF5 stream, every cell as shown: texts
// whole however many records they run over, numbers and kept formula results
// in their cell's number format.
XlsResult readBiff(const QByteArray& stream, bool biff5, const QString& path, Collector& sheet,
                   const SheetProgress& report) {
    QHash<int, QString> formats;
    QList<int> xfFormats;
    StringTable strings;
    BiffTexts texts{biff5};
    bool date1904 = false;
    qsizetype sheetAt = -1;
    Records records(stream);
    quint16 type;
    QByteArray data;
    records.next(type, data); // BOF of the globals
    while (records.next(type, data) && type != 0x000A) {
        if (type == 0x002F) // FILEPASS: what follows is enciphered
            return XlsLocked;
        if (type == 0x0042)
            texts.codePage = u16(data, 0);
        else if (type == 0x0022)
            date1904 = u16(data, 0) == 1;
        else if (type == 0x041E) {
            const QString code = texts.at(data, 2, biff5 ? 1 : 2);
            checkFormat(path, code);
            formats.insert(u16(data, 0), code);
        } else if (type == 0x00E0) {
            if (xfFormats.size() >= SheetLimit::CellStyles)
                tooManyStyles(path);
            xfFormats << u16(data, 2);
        } else if (type == 0x0085 && sheetAt < 0 && data.size() > 5 && uchar(data[5]) == 0)
            sheetAt = u32(data, 0);
        else if (type == 0x00FC && !biff5) {
            QList<QByteArray> parts{data};
            while (records.peekType() == 0x003C && records.next(type, data))
                parts << data;
            if (!SharedStrings(parts).read(strings, path))
                return XlsDamaged;
        }
    }
    if (records.damaged())
        return XlsDamaged;
    if (sheetAt < 0 || sheetAt >= stream.size())
        return XlsNoSheet;
    auto formatOf = [&](int xf) {
        const int id = xf >= 0 && xf < xfFormats.size() ? xfFormats.at(xf) : 0;
        return formats.value(id, BuiltInNumberFormat(id));
    };
    // Every cell of the worksheet's records, its text worked out only when
    // `cell` asks; `cell` returns false to stop. A formula here always keeps
    // its result.
    auto walk = [&](const CellVisit& cell, Progress* progress) {
        auto textCell = [&](int row, int column, const std::function<QString()>& text) {
            return cell(row, column, text, std::nullopt, false);
        };
        // A text in the text section of its cell's format.
        auto formattedText = [&](int row, int column, int xf, const std::function<QString()>& text) {
            return textCell(row, column, [&] { return FormatText(text(), formatOf(xf)); });
        };
        auto numberCell = [&](int row, int column, int xf, double v) {
            return cell(
                row, column, [&] { return FormatNumber(v, formatOf(xf), date1904); }, sheetNumber(true, v),
                false);
        };
        records.seek(sheetAt);
        if (!records.next(type, data) || type != 0x0809)
            return XlsNoSheet;
        int depth = 0;                           // charts and the like nest their own BOF..EOF
        int pendingRow = -1, pendingColumn = -1, pendingXf = 0; // a formula whose text result follows
        while (records.next(type, data)) {
            if (progress)
                progress->at(records.at() - sheetAt, stream.size() - sheetAt);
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
            bool go = true;
            switch (type) {
            case 0x00FD: { // LABELSST
                const quint32 index = u32(data, 6);
                if (index >= quint32(strings.size()))
                    noSharedText(path, row, column, QString::number(index));
                go = formattedText(row, column, xf, [&] { return strings.at(index); });
                break;
            }
            case 0x0204: // LABEL
            case 0x00D6: // RSTRING
                go = formattedText(row, column, xf, [&] { return texts.at(data, 6); });
                break;
            case 0x0205: // BOOLERR
                go = textCell(row, column, [&] {
                    return u8(data, 7) ? biffError(u8(data, 6)) : u8(data, 6) ? u"TRUE"_s : u"FALSE"_s;
                });
                break;
            case 0x0203: // NUMBER
                go = numberCell(row, column, xf, f64(data, 6));
                break;
            case 0x027E: // RK
                go = numberCell(row, column, xf, rkValue(u32(data, 6)));
                break;
            case 0x00BD: // MULRK
                for (qsizetype i = 0; go && 6 + 6 * i + 6 <= data.size(); ++i)
                    go =
                        numberCell(row, column + int(i), u16(data, 4 + 6 * i), rkValue(u32(data, 6 + 6 * i)));
                break;
            case 0x0006: // FORMULA, with the result kept when it was last worked out
                if (u16(data, 12) != 0xFFFF)
                    go = numberCell(row, column, xf, f64(data, 6));
                else if (u8(data, 6) == 0) {
                    pendingRow = row;
                    pendingColumn = column;
                    pendingXf = xf;
                } else if (u8(data, 6) == 1)
                    go = textCell(row, column, [&] { return u8(data, 8) ? u"TRUE"_s : u"FALSE"_s; });
                else if (u8(data, 6) == 2)
                    go = textCell(row, column, [&] { return biffError(u8(data, 8)); });
                break;
            case 0x0207: // STRING: the text result of the formula before it
                if (pendingRow >= 0)
                    go = formattedText(pendingRow, pendingColumn, pendingXf, [&] { return texts.at(data, 0); });
                pendingRow = -1;
                break;
            default:
                break;
            }
            if (!go)
                break;
        }
        return records.damaged() ? XlsDamaged : XlsRead;
    };
    bool seenHeader = false;
    const XlsResult header = walk(
        [&](int row, int column, const std::function<QString()>& text, std::optional<double>, bool) {
            if (row == 0) {
                seenHeader = true;
                sheet.header(column, text());
            }
            return row == 0 || !seenHeader;
        },
        nullptr);
    if (header == XlsNoSheet)
        return header;
    sheet.chooseColumns();
    Progress progress(report);
    return walk(
        [&](int row, int column, const std::function<QString()>& text, std::optional<double> number, bool) {
            if (sheet.wanted(row, column))
                sheet.cell(row, column, text(), number);
            return true;
        },
        &progress);
}

// The address space the child may reach: what the program already maps
// plus the reading's own share.
rlim_t addressLimit(qint64 memory) {
    QFile statm(u"/proc/self/statm"_s);
    qint64 pages = 0;
    if (statm.open(QIODevice::ReadOnly))
        pages = statm.readAll().split(' ').value(0).toLongLong();
    return rlim_t(pages * sysconf(_SC_PAGESIZE) + memory);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// Holds this (child) process to the bounds: its own processor time, and
// the address space it already has plus the reading's share.
void limitThisProcess(const SheetBounds& bounds) {
    const rlimit cpu{rlim_t(bounds.cpuSeconds), rlim_t(bounds.cpuSeconds + 1)};
    setrlimit(RLIMIT_CPU, &cpu);
    // The sanitizer's shadow memory is address space of its own; its build
    // has its own memory limit.
    if (!AddressSanitizer) {
        const rlim_t limit = addressLimit(bounds.memoryBytes);
        const rlimit as{limit, limit};
        setrlimit(RLIMIT_AS, &as);
    }
}

// The first sheet of an .xls: its workbook stream read here, its lengths
// checked against what the file holds.
SheetCells readXls(const QString& path, const SheetColumns& keep, const SheetProgress& report) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        cannotOpen(path, f);
    if (f.size() > SheetLimit::XlsBytes)
        fail(u"Excel文件〖%1〗超过%2MB，无法读取。"_s.arg(path, megabytes(SheetLimit::XlsBytes)));
    CompoundFault fault = CompoundFault::None;
    const QByteArray stream = workbookStream(f.readAll(), fault);
    if (fault == CompoundFault::Loop)
        fail(u"Excel文件〖%1〗已损坏（其中的数据块首尾相连），无法读取。"_s.arg(path));
    // A workbook stream found but not starting as one is damage.
    if (fault == CompoundFault::Claims || (!stream.isEmpty() && u16(stream, 0) != 0x0809))
        fail(u"Excel文件〖%1〗已损坏，无法读取。"_s.arg(path));
    const int version = u16(stream, 4);
    if (stream.isEmpty() || (version != 0x0600 && version != 0x0500))
        fail(
            u"Excel文件〖%1〗中没有能读取的工作簿（Excel 5.0至2003的.xls），无法读取。请用Excel打开它，另存为"
            u"Excel工作簿（*.xlsx）后再导入。"_s.arg(path));
    Collector sheet(path, keep);
    switch (readBiff(stream, version == 0x0500, path, sheet, report)) {
    case XlsRead:
        return sheet.take();
    case XlsNoSheet:
        fail(u"Excel文件〖%1〗中没有工作表1。"_s.arg(path));
    case XlsLocked:
        fail(u"Excel文件〖%1〗设有密码，无法读取。请用Excel打开它，去掉密码另存后再导入。"_s.arg(path));
    default:
        fail(u"Excel文件〖%1〗已损坏，无法读取。"_s.arg(path));
    }
}

// ---- the bounded reading

// What the child sends through the pipe: frames of a kind and a length.
enum Frame : char { FrameProgress = 'P', FrameRows = 'R', FrameRefusal = 'E' };
constexpr int ExitOutOfMemory = 3;

bool writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool sendFrame(int fd, Frame kind, const QByteArray& payload) {
    QByteArray frame;
    frame.reserve(payload.size() + 5);
    frame.append(char(kind));
    const quint32 n = quint32(payload.size());
    frame.append(reinterpret_cast<const char*>(&n), 4);
    frame.append(payload);
    return writeAll(fd, frame);
}

[[noreturn]] void runChild(int fd, const SheetReading& reading, const SheetBounds& bounds) {
    setpgid(0, 0); // its own group, so a stop ends whatever it starts too
    limitThisProcess(bounds);
    try {
        const SheetCells cells =
            reading([fd](int permille) { sendFrame(fd, FrameProgress, QByteArray::number(permille)); });
        QByteArray out;
        {
            QDataStream stream(&out, QIODevice::WriteOnly);
            stream << cells.texts << cells.numbers << cells.unworked;
        }
        _exit(sendFrame(fd, FrameRows, out) ? 0 : 1);
    } catch (const std::bad_alloc&) {
        _exit(ExitOutOfMemory);
    } catch (const std::runtime_error& e) {
        _exit(sendFrame(fd, FrameRefusal, QByteArray(e.what())) ? 0 : 1);
    } catch (...) {
        _exit(1);
    }
}

} // namespace

SheetCells ReadFirstSheetCells(const QString& path, const SheetColumns& keep, const SheetProgress& progress) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        cannotOpen(path, f);
    const QByteArray magic = f.read(2);
    f.close();
    return magic == "PK" ? readXlsx(path, keep, progress) : readXls(path, keep, progress);
}

QList<QStringList> ReadFirstSheet(const QString& path, const SheetColumns& keep,
                                  const SheetProgress& progress) {
    return ReadFirstSheetCells(path, keep, progress).texts;
}

SheetCells ReadFirstSheetBounded(const QString& path, const SheetColumns& keep, const SheetBounds& bounds,
                                 const SheetProgress& progress, const std::function<bool()>& stop,
                                 bool* stopped) {
    return ReadInBoundedChild(
        path, [&](const SheetProgress& report) { return ReadFirstSheetCells(path, keep, report); }, bounds,
        progress, stop, stopped);
}

SheetCells ReadInBoundedChild(const QString& path, const SheetReading& reading, const SheetBounds& bounds,
                              const SheetProgress& progress, const std::function<bool()>& stop,
                              bool* stopped) {
    if (stopped)
        *stopped = false;
    int fds[2];
    const pid_t child = forkWithPipe(path, fds);
    if (child == 0) {
        close(fds[0]);
        runChild(fds[1], reading, bounds);
    }
    close(fds[1]);
    setpgid(child, child); // also here, so the group exists before any stop
    QByteArray in;
    QByteArray rows;
    QString refusal;
    bool ended = false, halted = false;
    char buf[1 << 16];
    while (!ended) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 50);
        if (ready > 0) {
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ended = true;
            else
                in.append(buf, n);
        }
        // Whole frames off the front.
        while (in.size() >= 5) {
            quint32 n;
            std::memcpy(&n, in.constData() + 1, 4);
            if (in.size() < 5 + qsizetype(n))
                break;
            const char kind = in.at(0);
            const QByteArray payload = in.mid(5, n);
            in.remove(0, 5 + n);
            if (kind == FrameProgress && progress)
                progress(payload.toInt());
            else if (kind == FrameRows)
                rows = payload;
            else if (kind == FrameRefusal)
                refusal = QString::fromUtf8(payload);
        }
        if (ended)
            break;
        if (stop && stop()) {
            halted = true;
            break;
        }
    }
    close(fds[0]);
    if (halted) {
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
    }
    int status = 0;
    rusage used{};
    while (wait4(child, &status, 0, &used) < 0 && errno == EINTR) {
    }
    if (halted) {
        if (stopped)
            *stopped = true;
        return {};
    }
    // The processor bound signals at its soft limit and kills a second
    // later; a kill before it came from the system, short of memory.
    const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                       double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    if (WIFSIGNALED(status) &&
        (WTERMSIG(status) == SIGXCPU || (WTERMSIG(status) == SIGKILL && cpu >= bounds.cpuSeconds)))
        overCpu(path, bounds.cpuSeconds);
    if ((WIFEXITED(status) && WEXITSTATUS(status) == ExitOutOfMemory) ||
        (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
        overMemory(path, bounds.memoryBytes);
    if (!refusal.isEmpty())
        fail(refusal);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || rows.isEmpty())
        fail(u"Excel文件〖%1〗已损坏，无法读取。"_s.arg(path));
    SheetCells out;
    QDataStream stream(rows);
    stream >> out.texts >> out.numbers >> out.unworked;
    if (stream.status() != QDataStream::Ok)
        fail(u"Excel文件〖%1〗已损坏，无法读取。"_s.arg(path));
    return out;
}
