/*
 * Unpacks three parts of the workbook and joins them by index. ReadXlsx takes each part whole
 * through ReadZipEntry: shared strings first, then styles, and the sheet last, because a cell
 * names its text and format by position in the earlier lists. CellPosition turns a reference such
 * as B3 into the key of the cell map. A part that can't be read comes back empty, which for the
 * sheet leaves ok false.
 */
#pragma once
// Reads back a written .xlsx for the tests: cells of the first sheet with
// their type and whether their style is bold and bordered, and the column
// widths. Enough of the format to check what the export wrote.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QXmlStreamReader>

#include <unzip.h>

struct XlsxCell {
    QString text;
    bool number = false;
    bool bold = false;
    bool bordered = false;
};

struct XlsxSheet {
    bool ok = false;
    // Highest position used plus one, so a lone cell at C5 gives 5 rows and 3 columns.
    int rows = 0;
    int columns = 0;
    QHash<QPoint, XlsxCell> cells; // (column, row), both from 0
    QHash<int, double> widths;     // column from 0, in character units

    // A position with no cell gives a default one: empty text, not a number, neither bold nor
    // bordered.
    XlsxCell cell(int column, int row) const { return cells.value(QPoint(column, row)); }
    QStringList row(int r) const {
        QStringList out;
        for (int c = 0; c < columns; ++c)
            out << cell(c, r).text;
        return out;
    }
};

// An archive that won't open, an absent entry and an empty entry all give an empty array.
inline QByteArray ReadZipEntry(const QString& zipPath, const char* entry) {
    QByteArray data;
    unzFile zf = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!zf)
        return data;
    if (unzLocateFile(zf, entry, 1) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
        char buf[8192];
        int n;
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(zf);
    }
    unzClose(zf);
    return data;
}

// Letters count in base 26 with A as 1: AB12 gives 1 * 26 + 2 = 28, less one is column 27, and row
// 11.
inline QPoint CellPosition(QStringView ref) {
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter())
        col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    return QPoint(col - 1, ref.mid(i).toInt() - 1);
}

inline XlsxSheet ReadXlsx(const QString& path) {
    XlsxSheet sheet;
    QStringList shared;
    {
        QXmlStreamReader x(ReadZipEntry(path, "xl/sharedStrings.xml"));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                // Text in several formatted runs has one t per run, so the runs are joined.
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                // An empty si is added too, because cells refer to positions in this list.
                shared << current;
                inSi = false;
            }
        }
    }
    // Styles: which cell formats are bold, which have a thin border all round.
    QList<bool> boldFont, thinBorder, xfBold, xfBorder;
    {
        QXmlStreamReader x(ReadZipEntry(path, "xl/styles.xml"));
        QString section;
        int sides = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                auto n = x.name();
                // Elements named font or xf also occur elsewhere in the styles, such as xf in
                // cellStyleXfs; counting those would shift the indexes that cells use.
                if (n == u"fonts" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs")
                    section = n.toString();
                else if (section == u"fonts" && n == u"font")
                    boldFont << false;
                else if (section == u"fonts" && n == u"b")
                    boldFont.last() = true;
                else if (section == u"borders" && n == u"border")
                    sides = 0;
                else if (section == u"borders" &&
                         (n == u"left" || n == u"right" || n == u"top" || n == u"bottom") &&
                         x.attributes().value(QLatin1StringView("style")) == u"thin")
                    ++sides;
                else if (section == u"cellXfs" && n == u"xf") {
                    // Fonts and borders precede cellXfs in the part, so both lists are complete
                    // here; an index outside them reads as false.
                    xfBold << boldFont.value(x.attributes().value(QLatin1StringView("fontId")).toInt());
                    xfBorder << thinBorder.value(x.attributes().value(QLatin1StringView("borderId")).toInt());
                }
            } else if (x.isEndElement()) {
                if (section == u"borders" && x.name() == u"border")
                    thinBorder << (sides == 4);
                if (x.name() == section)
                    section.clear();
            }
        }
    }
    QByteArray xml = ReadZipEntry(path, "xl/worksheets/sheet1.xml");
    if (xml.isEmpty())
        return sheet;
    QXmlStreamReader x(xml);
    QPoint pos;
    QString type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"col") {
            int min = x.attributes().value(QLatin1StringView("min")).toInt(),
                max = x.attributes().value(QLatin1StringView("max")).toInt();
            // One col element covers an inclusive range counted from 1: min 2 and max 4 set
            // columns 1 to 3.
            for (int c = min; c <= max; ++c)
                sheet.widths[c - 1] = x.attributes().value(QLatin1StringView("width")).toDouble();
        } else if (x.name() == u"c") {
            pos = CellPosition(x.attributes().value(QLatin1StringView("r")));
            type = x.attributes().value(QLatin1StringView("t")).toString();
            style = x.attributes().value(QLatin1StringView("s")).toInt();
            XlsxCell cell;
            cell.bold = xfBold.value(style);
            cell.bordered = xfBorder.value(style);
            // Stored before any value is seen, so a cell with only a style still counts towards
            // rows and columns.
            sheet.cells.insert(pos, cell);
            sheet.rows = std::max(sheet.rows, pos.y() + 1);
            sheet.columns = std::max(sheet.columns, pos.x() + 1);
        } else if (x.name() == u"v") {
            QString v = x.readElementText();
            XlsxCell& cell = sheet.cells[pos];
            if (type == u"s") {
                cell.text = shared.value(v.toInt());
            } else {
                cell.text = v;
                // A cell without a t attribute is numeric by default in this format.
                cell.number = type.isEmpty() || type == u"n";
            }
        } else if (x.name() == u"t" && type == u"inlineStr") {
            sheet.cells[pos].text = x.readElementText();
        }
    }
    sheet.ok = !x.hasError();
    return sheet;
}
