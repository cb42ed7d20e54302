#pragma once
// Writes one worksheet to an .xlsx file, row by row, whole or not at all: the
// workbook is zipped straight into a temporary file beside the target
// (kit/os/wholefile.h), with no other temporary folder, and replaces the
// target only when complete. Numbers are written as the text they are given,
// so an amount keeps exactly its four places.
#include <QList>
#include <QString>

#include <memory>

class WholeFile;

struct SheetCell {
    enum class Kind { Blank, Text, Number };
    Kind kind = Kind::Blank;
    QString value; // the text, or the number as written in the file ("604.8493")
    bool bold = false;
};

class SheetWriter {
public:
    // Throws FileWriteError (kit/os/wholefile.h) with the reason.
    explicit SheetWriter(const QString& path);
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Widths in pixels of the columns from the first; before the first row.
    void setColumnWidths(const QList<int>& pixels);
    // Every cell gets a thin border.
    void addRow(const QList<SheetCell>& cells);
    // Finishes the workbook and puts it in place.
    void commit();

    // A number as the sheet should hold it: an amount with at most four
    // places exactly, whatever residue the double carries; empty for no number.
    static QString numberText(double value);

private:
    void put(const QByteArray& bytes);
    void flush();
    void startSheet();
    void check(int zipResult);

    std::unique_ptr<WholeFile> file_;
    struct Zip;
    std::unique_ptr<Zip> zip_;
    QByteArray buffer_;
    QList<int> widths_;
    bool started_ = false;
    int rows_ = 0;
};
