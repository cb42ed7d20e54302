#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target in one step only once every byte is
// on the disk. A target that is a link is written through to the file it
// names; an existing file keeps its owner and mode, and one its owner made
// read-only is refused. Every failure says why, in Chinese.
#include <QByteArray>
#include <QString>

#include <stdexcept>

// A file that could not be written, with the reason for the operator.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

class WholeFile {
public:
    // `what` names the file for the operator ("报表文件", "Excel文件").
    // Throws FileWriteError when the target cannot be written.
    WholeFile(const QString& path, const QString& what);
    ~WholeFile(); // a file never committed is removed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // The temporary file, open for writing; for writers that take a descriptor.
    int handle() const { return fd_; }
    // Writes every byte or throws.
    void write(const char* data, qsizetype size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Throws the error of a writer that used handle() (an errno value).
    [[noreturn]] void fail(int error);
    // Puts the file in place; throws, leaving the target untouched.
    void commit();

    // The file that is written: the target, or what its link names.
    const QString& target() const { return target_; }

private:
    QString path_; // as the operator named it
    QString what_;
    QString target_;
    QByteArray temp_;
    int fd_ = -1; // held locked while the write is under way
    bool exists_ = false;
    unsigned mode_ = 0;
    unsigned uid_ = 0, gid_ = 0;
};

// Writes the bytes as one WholeFile; throws FileWriteError.
void WriteFileWhole(const QString& path, const QByteArray& bytes, const QString& what);

// Removes the temporary files that writes stopped half way (the program
// killed) left in the folder; those of writes under way are kept. The next
// write of the same file removes its own.
void RemoveUnfinishedWrites(const QString& folder);
