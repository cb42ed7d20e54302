#include "kit/os/wholefile.h"
#include "kit/text/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Follows a chain of links to the name that is no link (which may not exist yet).
QString followLinks(const QString& path, int* error) {
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        QByteArray link(4096, '\0');
        const ssize_t n = ::readlink(QFile::encodeName(at).constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size()) {
            *error = n < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        link.truncate(n);
        const QString next = QFile::decodeName(link);
        at = QDir::cleanPath(QFileInfo(next).isAbsolute() ? next : QFileInfo(at).absolutePath() + u'/' + next);
    }
    *error = ELOOP;
    return {};
}

// A write's temporary file: the target's name, six random characters and
// this ending. The write holds it locked; a lock that can be taken belongs
// to a write that was stopped.
constexpr char TempEnding[] = ".part";

void removeUnheld(const QDir& dir, const QString& pattern) {
    for (const QFileInfo& f : dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray name = QFile::encodeName(f.filePath());
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(name.constData());
        ::close(fd);
    }
}

QString tempPattern(const QString& fileName) {
    return fileName + u".??????"_s + QLatin1String(TempEnding);
}

} // namespace

void RemoveUnfinishedWrites(const QString& folder) {
    removeUnheld(QDir(folder), u"*.??????"_s + QLatin1String(TempEnding));
}

WholeFile::WholeFile(const QString& path, const QString& what) : path_(path), what_(what) {
    int error = 0;
    target_ = followLinks(path, &error);
    if (target_.isEmpty())
        fail(error);
    const QByteArray target = QFile::encodeName(target_);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        if (!S_ISREG(st.st_mode))
            throw FileWriteError(u"无法保存%1“%2”：这不是普通文件。"_s.arg(what_, path_));
        // A file without write permission was made read-only on purpose; the
        // rename would go round that, also for the administrator.
        if ((st.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0)
            throw FileWriteError(u"无法保存%1“%2”：文件是只读的，请先取消它的只读属性。"_s.arg(what_, path_));
        exists_ = true;
        mode_ = st.st_mode & 07777;
        uid_ = st.st_uid;
        gid_ = st.st_gid;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0666 & ~mask;
    }
    const QFileInfo info(target_);
    removeUnheld(info.dir(), tempPattern(info.fileName()));
    for (;;) {
        temp_ = target + ".XXXXXX" + TempEnding;
        fd_ = ::mkstemps(temp_.data(), int(sizeof(TempEnding) - 1));
        if (fd_ < 0) {
            temp_.clear();
            fail(errno);
        }
        struct stat held {}, named {};
        if (::flock(fd_, LOCK_EX) != 0)
            break; // a file system without locks: the write goes on unguarded
        // Another start may have taken it for a leftover before the lock.
        if (::fstat(fd_, &held) == 0 && ::stat(temp_.constData(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            break;
        ::close(fd_);
    }
}

WholeFile::~WholeFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.isEmpty())
        ::unlink(temp_.constData());
}

void WholeFile::fail(int error) {
    QString text = u"无法保存%1“%2”：%3。"_s.arg(what_, path_, SystemErrorText(error));
    // No room where it goes: another disk, or room made, takes it.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        text += u"原有的文件没有改动。请腾出磁盘空间，或把文件保存到别的磁盘后再试一次。"_s;
    throw FileWriteError(text);
}

void WholeFile::write(const char* data, qsizetype size) {
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        done += n;
    }
}

void WholeFile::commit() {
    // The owner first: changing it clears the set-id bits the mode may hold.
    struct stat st {};
    if (exists_ && ::fstat(fd_, &st) == 0 && (st.st_uid != uid_ || st.st_gid != gid_) &&
        ::fchown(fd_, uid_, gid_) != 0)
        throw FileWriteError(u"无法保存%1“%2”：不能保留文件原来的所有者（%3）。"_s.arg(
            what_, path_, SystemErrorText(errno)));
    if (::fchmod(fd_, mode_t(mode_)) != 0)
        fail(errno);
    if (::fsync(fd_) != 0)
        fail(errno);
    const int fd = fd_;
    // The lock stays on the file until it has its name.
    fd_ = ::dup(fd);
    if (::close(fd) != 0)
        fail(errno);
    // Only a complete file replaces the old one, in one step.
    if (::rename(temp_.constData(), QFile::encodeName(target_).constData()) != 0)
        fail(errno);
    temp_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // The new name is on the disk too, not only in memory.
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void WriteFileWhole(const QString& path, const QByteArray& bytes, const QString& what) {
    WholeFile file(path, what);
    file.write(bytes);
    file.commit();
}
