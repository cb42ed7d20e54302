/*
 * Words the failure of a file operation for the operator. SystemErrorText() is the shared source
 * of the reasons, and FileReadFault() falls back on it where reading needs no words of its own.
 * SaysDiskFull() compares with the same output, so a reason can be reworded in one place, but a
 * message must end with it, with nothing added behind.
 */
#include "kit/text/systemerror.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return u"磁盘空间不足"_s;
    case EDQUOT:
        return u"超出了磁盘配额"_s;
    case EFBIG:
        return u"文件超出了系统允许的大小"_s;
    case EACCES:
    case EPERM:
        return u"没有写入的权限"_s;
    case EROFS:
        return u"磁盘是只读的"_s;
    case ENOENT:
        return u"文件夹不存在"_s;
    case ENOTDIR:
        return u"路径中有一项不是文件夹"_s;
    case EISDIR:
        return u"这是一个文件夹"_s;
    case ENAMETOOLONG:
        return u"文件名太长"_s;
    case ELOOP:
        return u"链接层数太多"_s;
    case EIO:
        return u"磁盘读写出错"_s;
    case EMFILE:
    case ENFILE:
        return u"打开的文件太多"_s;
    case EBUSY:
    case ETXTBSY:
        return u"文件正在使用中"_s;
    default:
        return u"系统错误 %1（%2）"_s.arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString FileReadFault(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return u"文件不存在"_s;
        // SystemErrorText() words EACCES as a missing right to write, so reading answers it here.
        return errno == EACCES ? u"没有读取的权限"_s : SystemErrorText(errno);
    }
    if (S_ISDIR(st.st_mode))
        return SystemErrorText(EISDIR);
    // Settled before open(), which would wait on a named pipe until something opens it for
    // writing.
    if (!S_ISREG(st.st_mode))
        return u"这不是普通文件"_s;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    // Opening works now, yet the answer is still a fault: the function explains a failure already
    // met and never returns an empty text.
    if (fd >= 0) {
        ::close(fd);
        return u"无法打开文件"_s;
    }
    return errno == EACCES || errno == EPERM ? u"没有读取的权限"_s : SystemErrorText(errno);
}

bool SaysDiskFull(const QString& text) {
    return text.endsWith(SystemErrorText(ENOSPC)) || text.endsWith(SystemErrorText(EDQUOT));
}
