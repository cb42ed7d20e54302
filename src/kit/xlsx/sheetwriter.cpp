/*
 * Streams a one-sheet workbook into a zip, with minizip writing through callbacks to the
 * descriptor that WholeFile holds. The constructor opens the archive; the first addRow, or commit
 * when there are no rows, writes the fixed parts and opens the sheet entry, which stays open while
 * rows pass through buffer_. The callbacks cannot throw through the C library, so they leave their
 * errno in Output, and check turns it into an exception after the call. commit must come last: it
 * ends the sheet, closes the archive and only then lets the file replace its target.
 */
#include "kit/xlsx/sheetwriter.h"

#include "kit/db/currency.h"
#include "kit/os/wholefile.h"

#include <QDateTime>

#include <zip.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The worksheet format's own bounds. addRow refuses a row or column past them, whereas longer text
// is cut to MaxCellText and widths past the last column are dropped.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr qsizetype MaxCellText = 32767;

// The zip's output: the temporary file's descriptor, every write checked, the
// first error kept for the message.
struct Output {
    // Borrowed from the WholeFile, which must outlive the archive.
    int fd = -1;
    // An errno value, 0 while nothing has failed. Once set it is not cleared, and writeOutput
    // writes nothing more.
    int error = 0;
};

// The opaque pointer is the Output itself, so it serves as the stream the other callbacks receive.
// The name is ignored, which is why the constructor can pass an empty one.
voidpf ZCALLBACK openOutput(voidpf opaque, const void*, int) {
    return opaque;
}

// Creating a new archive reads nothing back, so there is nothing to supply.
uLong ZCALLBACK readOutput(voidpf, voidpf, void*, uLong) {
    return 0;
}

// A write may take only part of the bytes, so the loop goes on from where it stopped. On failure
// the count returned is below size, which minizip reports as an error of its own.
uLong ZCALLBACK writeOutput(voidpf, voidpf stream, const void* buf, uLong size) {
    Output* out = static_cast<Output*>(stream);
    uLong done = 0;
    while (done < size && out->error == 0) {
        const ssize_t n = ::write(out->fd, static_cast<const char*>(buf) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so ENOSPC stands in for it; without an error here
        // the loop would never end.
        if (n <= 0)
            out->error = n < 0 ? errno : ENOSPC;
        else
            done += uLong(n);
    }
    return done;
}

// minizip asks for the position to record where an entry begins, so the descriptor must be a
// seekable file.
ZPOS64_T ZCALLBACK tellOutput(voidpf, voidpf stream) {
    const off_t at = ::lseek(static_cast<Output*>(stream)->fd, 0, SEEK_CUR);
    return at < 0 ? ZPOS64_T(-1) : ZPOS64_T(at);
}

// When an entry is closed, minizip goes back to its header to fill in the checksum and sizes that
// were unknown at the start, then returns to the end.
long ZCALLBACK seekOutput(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    Output* out = static_cast<Output*>(stream);
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
    if (::lseek(out->fd, off_t(offset), whence) < 0) {
        out->error = errno;
        return -1;
    }
    return 0;
}

int ZCALLBACK closeOutput(voidpf, voidpf) {
    return 0; // the WholeFile closes it
}

int ZCALLBACK errorOutput(voidpf, voidpf stream) {
    return static_cast<Output*>(stream)->error;
}

// Each source character is looked at once, so the ampersand that an entity brings in is not
// escaped again.
QByteArray escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            out += u"&amp;"_s;
        else if (c == u'<')
            out += u"&lt;"_s;
        else if (c == u'>')
            out += u"&gt;"_s;
        else if (c == u'"')
            out += u"&quot;"_s;
        else if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue; // not allowed in XML at all
        else
            out += c;
    }
    return out.toUtf8();
}

// Letters count from A as 1 with no zero digit, hence the c - 1 in both steps. Column 25 gives Z;
// column 26 starts with c = 27, yields A, goes on with c = 1 and yields A again: AA. Column 702 is
// AAA.
QByteArray columnName(int column) {
    QByteArray name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// The part names here must match the entries startSheet writes; a new part needs its type declared
// here as well.
const char ContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

const char RootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// The sheet's r:id is looked up in WorkbookRels, so the two must keep the same rId1.
const char Workbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const char WorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// Styles: 0 plain, 1 thin border, 2 bold with a thin border.
const char Styles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>)"
    R"(<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
    R"(<border><left style="thin"><color auto="1"/></left><right style="thin"><color auto="1"/></right>)"
    R"(<top style="thin"><color auto="1"/></top><bottom style="thin"><color auto="1"/></bottom><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

} // namespace

// Held on the heap by the writer, so the address of out that minizip keeps stays valid for as long
// as the archive is open.
struct SheetWriter::Zip {
    Output out;
    zlib_filefunc64_def io{};
    zipFile zip = nullptr;
};

SheetWriter::SheetWriter(const QString& path)
    : file_(std::make_unique<WholeFile>(path, u"Excel文件"_s)), zip_(std::make_unique<Zip>()) {
    zip_->out.fd = file_->handle();
    zip_->io = {openOutput, readOutput, writeOutput, tellOutput, seekOutput, closeOutput, errorOutput, &zip_->out};
    zip_->zip = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &zip_->io);
    // EIO is the reason given when opening failed without a callback having recorded one.
    if (!zip_->zip)
        file_->fail(zip_->out.error ? zip_->out.error : EIO);
}

// The archive is still open here only if commit did not get as far as closing it. Closing frees
// minizip's state; its result no longer matters, as the file was not committed. This runs before
// file_ is destroyed, so the descriptor is still there for the last writes.
SheetWriter::~SheetWriter() {
    if (zip_ && zip_->zip)
        zipClose(zip_->zip, nullptr);
}

// The recorded errno comes first because it says more than minizip's code, and it counts even when
// zipResult is ZIP_OK.
void SheetWriter::check(int zipResult) {
    if (zip_->out.error)
        file_->fail(zip_->out.error);
    if (zipResult != ZIP_OK)
        throw FileWriteError(u"无法保存Excel文件“%1”：压缩数据时出错（%2）。"_s.arg(file_->target()).arg(zipResult));
}

namespace {

void openEntry(zipFile zip, const char* name, const std::function<void(int)>& check) {
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    info.tmz_date.tm_sec = uInt(now.time().second());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_mday = uInt(now.date().day());
    // minizip counts months from 0, so January is passed as 0, while the year is passed in full.
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_year = uInt(now.date().year());
    // The final 0 leaves out the zip64 sizes, so an entry has to stay below 4 GiB.
    check(zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0));
}

} // namespace

// Gathers small pieces into blocks of at least 64 KiB before they are compressed. The bytes go to
// whichever entry is open, so this is for use only after startSheet has opened the sheet.
void SheetWriter::put(const QByteArray& bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= (1 << 16))
        flush();
}

void SheetWriter::flush() {
    if (!buffer_.isEmpty())
        check(zipWriteInFileInZip(zip_->zip, buffer_.constData(), unsigned(buffer_.size())));
    buffer_.clear();
}

// Only stored: startSheet reads them once, so a call after the first row changes nothing.
void SheetWriter::setColumnWidths(const QList<int>& pixels) {
    widths_ = pixels;
}

void SheetWriter::startSheet() {
    // Set before anything is written, so a later call does not begin the parts a second time in
    // the same archive.
    started_ = true;
    const auto checker = [this](int r) { check(r); };
    const std::pair<const char*, const char*> parts[] = {{"[Content_Types].xml", ContentTypes},
                                                         {"_rels/.rels", RootRels},
                                                         {"xl/workbook.xml", Workbook},
                                                         {"xl/_rels/workbook.xml.rels", WorkbookRels},
                                                         {"xl/styles.xml", Styles}};
    // An archive has one open entry at a time, so each part is closed before the next is opened.
    for (const auto& [name, text] : parts) {
        openEntry(zip_->zip, name, checker);
        check(zipWriteInFileInZip(zip_->zip, text, unsigned(qstrlen(text))));
        check(zipCloseFileInZip(zip_->zip));
    }
    // Left open on purpose: the rows go into it until commit closes it.
    openEntry(zip_->zip, "xl/worksheets/sheet1.xml", checker);
    put(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)");
    // The column list must stand before the sheet data and may not be empty, so it is left out
    // when no widths were given.
    if (!widths_.isEmpty()) {
        put("<cols>");
        // Columns count from 1 in the file. A width of 70 pixels becomes 10.0000, and a negative
        // one becomes 0.
        for (int c = 0; c < widths_.size() && c < MaxColumns; ++c)
            // A spreadsheet counts widths in characters of 7 pixels.
            put(QByteArray("<col min=\"") + QByteArray::number(c + 1) + "\" max=\"" + QByteArray::number(c + 1) +
                "\" width=\"" + QByteArray::number(std::max(0, widths_[c]) / 7.0, 'f', 4) +
                "\" customWidth=\"1\"/>");
        put("</cols>");
    }
    put("<sheetData>");
}

void SheetWriter::addRow(const QList<SheetCell>& cells) {
    if (!started_)
        startSheet();
    // Tested before the row is counted or buffered, so a refused row leaves the sheet as it was.
    if (rows_ >= MaxRows || cells.size() > MaxColumns)
        throw FileWriteError(u"无法保存Excel文件“%1”：超出了工作表的最大行数或列数。"_s.arg(file_->target()));
    const QByteArray r = QByteArray::number(++rows_);
    QByteArray row = "<row r=\"" + r + "\">";
    for (int c = 0; c < cells.size(); ++c) {
        const SheetCell& cell = cells[c];
        // Indexes into the cell formats of Styles; reordering those changes what the cells look
        // like.
        const QByteArray style = cell.bold ? "2" : "1";
        // The reference joins column letters and row number: index 26 in the third row is AA3.
        row += "<c r=\"" + columnName(c) + r + "\" s=\"" + style + "\"";
        switch (cell.kind) {
        // A blank cell is still written, since its style carries the border.
        case SheetCell::Kind::Blank:
            row += "/>";
            break;
        case SheetCell::Kind::Number:
            // The value goes in as given, without escaping, so the caller must pass plain number
            // text.
            row += "><v>" + cell.value.toLatin1() + "</v></c>";
            break;
        case SheetCell::Kind::Text:
            // Text is kept inside the cell, so no table of shared texts has to be gathered before
            // the rows can be written. It is cut before escaping: the limit then counts real
            // characters and no entity is split.
            row += " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + escaped(cell.value.left(MaxCellText)) +
                   "</t></is></c>";
            break;
        }
    }
    put(row + "</row>");
}

void SheetWriter::commit() {
    // A workbook without rows still gets its parts and an empty sheet.
    if (!started_)
        startSheet();
    put("</sheetData></worksheet>");
    // The rest of the buffer must go out while the sheet entry is still open.
    flush();
    check(zipCloseFileInZip(zip_->zip));
    const int closed = zipClose(zip_->zip, nullptr);
    // Cleared before the check, so that if it throws, the destructor does not close the same
    // archive twice.
    zip_->zip = nullptr;
    check(closed);
    file_->commit();
}

// An infinite or undefined value gives an empty text. From 9e14 upwards fifteen significant digits
// are kept: 9e14 gives 900000000000000 and 1e15 gives 1e+15.
QString SheetWriter::numberText(double value) {
    if (!std::isfinite(value))
        return QString();
    // Amounts carry four places; beyond what they can hold, the double as it is.
    if (std::fabs(value) < 9e14)
        return Currency::fromDouble(value).toString();
    return QString::number(value, 'g', 15);
}
