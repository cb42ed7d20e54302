#include "app/logic/datamaint.h"
#include "app/logic/upgrade.h"

#include "app/logic/dm.h"
#include "app/logic/saveorder.h"
#include "app/logic/settings.h"
#include "app/logic/shopcopy.h"
#include "app/logic/shopschema.h"
#include "kit/db/rowcopy.h"
#include "kit/db/onlinecopy.h"
#include "kit/text/systemerror.h"

#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Each names who held the database: a computer saving holds the write lock,
// one reading (a list, a print, a backup) keeps a commit from finishing.
const QString BackupBusyText =
    BusySaving + u"，数据库忙，本次备份没有完成，原有的备份文件保持不变。请稍后再备份一次。"_s;
const QString RestoreBusyText =
    BusySaving + u"，数据库忙，本次没有恢复数据，现在的数据文件保持不变。请稍后再恢复一次。"_s;
const QString RestoreReadBusyText =
    BusyReading + u"，数据库忙，本次没有恢复数据，现在的数据文件保持不变。请稍后再恢复一次。"_s;
const QString ClearAllBusyText =
    BusySaving + u"，数据库忙，本次没有初始化数据，现有的数据保持不变。请稍后再初始化一次。"_s;
const QString ClearAllReadBusyText =
    BusyReading + u"，数据库忙，本次没有初始化数据，现有的数据保持不变。请稍后再初始化一次。"_s;

QString BackupTimeNotRecordedText(const QString& file, bool othersRead) {
    return u"数据已备份为〖%1〗，但%2，数据库忙，备份时间没有记下。"_s.arg(file, othersRead ? BusyReading
                                                                                            : BusySaving);
}

QString ManualBackupFileName(const QString& folder, const QDate& day) {
    return folder + u"Mo_"_s + day.toString(u"yyyyMMdd"_s) + u".db"_s;
}

QString BackupFolderShown(const QString& backpath, const QString& programDir) {
    if (backpath == QStringView(InitialPassword))
        return programDir + u"backup/"_s;
    return backpath;
}

namespace {

// A cause said as a sentence of its own: the system's words end without a
// full stop, the engine's with one.
QString sentence(const QString& cause) {
    return cause.endsWith(u'。') ? cause : cause + u'。';
}

// Makes a rename or a new file in the folder survive a power cut.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString folderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

// Puts `from` in place of `to` in one step: `to` is the old file or the new
// one at every moment.
void renameOver(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BackupError(u"无法将文件〖%1〗改名为〖%2〗：%3"_s.arg(from, to, SystemErrorText(errno)));
    syncFolder(folderOf(to));
}

// Every table of the schema with its columns (lower case).
const QMap<QString, QSet<QString>>& requiredColumns() {
    static const QMap<QString, QSet<QString>> tables = [] {
        Db& scratch = SchemaDatabase();
        QMap<QString, QSet<QString>> out;
        for (const Row& t : scratch.query(u"select name from sqlite_master where type='table'"_s).rows) {
            const QString name = t.text(u"name");
            for (const Row& c : scratch.query(u"pragma table_info(\"%1\")"_s.arg(name)).rows)
                out[name.toLower()].insert(c.text(u"name").toLower());
        }
        return out;
    }();
    return tables;
}

// The disk under a file being checked refused to read or write it (full,
// past the file-size limit, failing): the fault of that folder, not of the
// data in the file.
class DiskFault : public BackupError {
public:
    using BackupError::BackupError;
};

// Throws DiskFault when the file cannot be forced onto the disk.
void syncFile(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw DiskFault(SystemErrorText(error));
}

bool diskFault(const DbError& e) {
    const int code = e.code() & 0xff;
    return code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_CANTOPEN;
}

// The cause the data layer gave, without its opening words.
QString causeOf(const DbError& e) {
    const QString text = e.text();
    const qsizetype colon = text.indexOf(u'：');
    return colon < 0 ? text : text.mid(colon + 1);
}

// How far the pages are checked: every page read and its tree checked
// (Pages), or besides every index compared with its table (Full), which on
// a file of years takes several times as long.
enum class Depth { Pages, Full };

// Throws BackupError in the operator's words unless the open database holds
// every table and column of this program and passes an integrity check of
// `depth` (and the cipher's own page check where the library has one). The
// engine's findings go to the log, not into a message box.
void checkDatabase(Db& db, const QString& shown, Depth depth = Depth::Full) {
    try {
        QMap<QString, QSet<QString>> present;
        for (const Row& t : db.query(u"select name from sqlite_master where type='table'"_s).rows)
            present.insert(t.text(u"name").toLower(), {});
        const auto& required = requiredColumns();
        // What a later version added, an older backup lacks; the restore
        // upgrades it as a start does.
        for (auto it = required.cbegin(); it != required.cend(); ++it) {
            if (!present.contains(it.key())) {
                if (AddedByALaterVersion(it.key()))
                    continue;
                throw BackupError(u"文件〖%1〗中没有本软件的数据表 %2。"_s.arg(shown, it.key()));
            }
            QSet<QString> columns;
            for (const Row& c : db.query(u"pragma table_info(\"%1\")"_s.arg(it.key())).rows)
                columns.insert(c.text(u"name").toLower());
            for (const QString& column : it.value())
                if (!columns.contains(column) && !AddedByALaterVersion(it.key(), column))
                    throw BackupError(
                        u"文件〖%1〗的数据表 %2 中没有本软件需要的字段 %3。"_s.arg(shown, it.key(), column));
        }
        // Every page of every table and index is read and verified; a page
        // the cipher cannot authenticate fails the read.
        const Result check =
            db.query(depth == Depth::Full ? u"pragma integrity_check"_s : u"pragma quick_check"_s);
        if (check.size() != 1 || check.rows.first().value(0).toString() != u"ok"_s) {
            for (const Row& r : check.rows.mid(0, 5))
                qWarning("integrity check of %s: %s", qPrintable(shown), qPrintable(r.value(0).toString()));
            throw BackupError(u"文件〖%1〗未通过完整性检查，其中的数据已损坏。"_s.arg(shown));
        }
        // Later cipher versions check every page's authentication code here
        // and list the failures; an older one knows no such pragma and
        // returns nothing.
        const Result cipher = db.query(u"pragma cipher_integrity_check"_s);
        if (!cipher.empty()) {
            qWarning("cipher check of %s: %s", qPrintable(shown),
                     qPrintable(cipher.rows.first().value(0).toString()));
            throw BackupError(u"文件〖%1〗未通过加密校验，其中的数据已损坏。"_s.arg(shown));
        }
    } catch (const DbError& e) {
        qWarning("checking %s: %s", qPrintable(shown), qPrintable(e.text()));
        if (e.busy())
            throw;
        if (diskFault(e))
            throw DiskFault(causeOf(e));
        throw BackupError(u"文件〖%1〗已损坏，无法读取其中的数据。"_s.arg(shown));
    }
}

std::unique_ptr<Db> openChecked(const QString& file, const QString& password, const QString& shown,
                                Depth depth = Depth::Full) {
    std::unique_ptr<Db> db;
    try {
        db = std::make_unique<Db>(file, password);
    } catch (const DbError& e) {
        qWarning("opening %s: %s", qPrintable(shown), qPrintable(e.text()));
        if (diskFault(e))
            throw DiskFault(causeOf(e));
        throw BackupError(
            u"文件〖%1〗无法打开：它不是本软件的数据文件，或者数据库密码不同，或者已损坏。"_s.arg(shown));
    }
    checkDatabase(*db, shown, depth);
    return db;
}

// A copy stopped by pages of the live file that cannot be read: the cipher
// reports a page that fails its check as a plain error, the file's own
// errors name themselves; errors of the file written are I/O errors.
bool damage(const DbError& e) {
    const int code = e.code() & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_ERROR;
}

// The working folders of restores, in the backup folder, and of
// compactions, beside the database, where the start looks for what a
// stopped one left; and of qyshopdb's moves and checks, in the temporary
// folder, where its next run looks.
const QString WorkFolderPattern = u"restore-??????"_s;
const QString CompactFolderStem = u"compact-"_s;
const QString MoveFolderStem = u"qyshopdb-"_s;

// What a working folder notes of a file of its work outside it: the file's
// name, its device and its inode, so that only that very file is removed.
const QString NoteName = u"unfinished"_s;

// Removes a working folder that is no longer held and the file it notes.
void clearWorkFolder(const QString& folder) {
    QFile note(folder + u'/' + NoteName);
    if (note.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(note.readAll()).split(u'\n');
        note.close();
        struct stat now {};
        const QByteArray file = QFile::encodeName(lines.value(0));
        if (lines.size() >= 3 && !file.isEmpty() && ::lstat(file.constData(), &now) == 0 &&
            S_ISREG(now.st_mode) && QString::number(now.st_dev) == lines[1] &&
            QString::number(now.st_ino) == lines[2]) {
            ::unlink(file.constData());
            ::unlink((file + "-journal").constData());
        }
    }
    QDir(folder).removeRecursively();
}

// The working folders this process holds, for a stop by a signal.
std::mutex heldFoldersLock;
QStringList heldFolders;

// A working folder, held locked while it lives: a start (or the next run
// of qyshopdb) removes only the folders whose lock it can take, with the
// file outside that one noted.
class WorkFolder {
public:
    // Throws DiskFault with the cause when the folder takes none.
    WorkFolder(const QString& parent, const QString& stem) {
        QDir().mkpath(parent);
        for (;;) {
            QByteArray name = QFile::encodeName(parent + stem + u"XXXXXX"_s);
            if (!::mkdtemp(name.data()))
                throw DiskFault(SystemErrorText(errno));
            path_ = QFile::decodeName(name);
            fd_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
                break;
            // A start on another computer may have taken it for a leftover.
            struct stat held {
            }, named{};
            if (::fstat(fd_, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
                held.st_ino == named.st_ino)
                break;
            ::close(fd_);
        }
        const std::lock_guard hold(heldFoldersLock);
        heldFolders << path_;
    }
    ~WorkFolder() {
        {
            const std::lock_guard hold(heldFoldersLock);
            heldFolders.removeOne(path_);
        }
        QDir(path_).removeRecursively();
        if (fd_ >= 0)
            ::close(fd_);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const QString& path() const { return path_; }
    // Notes `file`, just made outside the folder for its work; the work
    // itself removes it when it fails, a stopped one leaves that to whoever
    // clears the folder. Throws DiskFault when the note cannot be written.
    void note(const QString& file) const {
        struct stat made {};
        if (::stat(QFile::encodeName(file).constData(), &made) != 0)
            throw DiskFault(SystemErrorText(errno));
        QFile note(path_ + u'/' + NoteName);
        const QByteArray text =
            (file + u'\n' + QString::number(made.st_dev) + u'\n' + QString::number(made.st_ino) + u'\n')
                .toUtf8();
        if (!note.open(QIODevice::WriteOnly) || note.write(text) != text.size() || !note.flush())
            throw DiskFault(SystemErrorText(note.error() == QFileDevice::ResourceError ? ENOSPC : EIO));
    }

private:
    QString path_;
    int fd_ = -1;
};

// Removes the folders matching `pattern` in `folder` that no running work
// holds (with what they note); in a folder every user writes (the
// temporary one), `ownOnly`: only this user's.
void removeUnheldFolders(const QString& folder, const QString& pattern, bool ownOnly = false) {
    for (const QFileInfo& f : QDir(folder).entryInfoList({pattern}, QDir::Dirs | QDir::Hidden)) {
        const QByteArray name = QFile::encodeName(f.filePath());
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (!ownOnly || st.st_uid == ::geteuid()) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            clearWorkFolder(f.filePath());
        ::close(fd);
    }
}

// A file of its own beside `target` for a copy to be written into: the
// target's name without ".db", a dash, six random letters and ".db.tmp"
// (what the start clears when a stopped copy left it). Created exclusively,
// so that copies made at once, here or on other computers, never share one.
// Throws DiskFault when the folder takes no new file.
QString createTempBeside(const QString& target) {
    QString stem = target;
    if (stem.endsWith(u".db"_s))
        stem.chop(3);
    static const QString letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;
    for (int tries = 1;; ++tries) {
        QString name = stem + u'-';
        for (int i = 0; i < 6; ++i)
            name += letters.at(int(QRandomGenerator::system()->bounded(quint32(letters.size()))));
        name += u".db.tmp"_s;
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            // A journal with that name was left by a copy killed long ago; it
            // must not be taken for this file's.
            QFile::remove(name + u"-journal"_s);
            return name;
        }
        if (errno != EEXIST || tries == 100)
            throw DiskFault(SystemErrorText(errno));
    }
}

// Writes a copy of the live database, one state of it (a file's taken in
// one piece under its read lock, a server's read in one snapshot), into a
// file of its own beside `target` (createTempBeside) and returns that
// file's name; `stamp` then writes into the copy, and the copy is forced
// onto the disk. Throws DbError (busy, or damage of the live file),
// CopySourceFailed (the server's rows could not be read) or DiskFault (the
// file could not be written); the file is gone then.
QString writeCopyBeside(Db& live, const QString& target, const QString& password, int waitMs,
                        const std::function<void(Db&)>& stamp = {}, const CopyProgress& progress = {},
                        const std::function<void(const QString&)>& made = {},
                        QHash<QString, qint64>* copied = nullptr) {
    const QString file = createTempBeside(target);
    auto removeFile = [&] {
        QFile::remove(file);
        QFile::remove(file + u"-journal"_s);
    };
    try {
        if (made)
            made(file);
        {
            Db out(file, password, Db::Mode::Create);
            if (live.onServer()) {
                const QHash<QString, qint64> rows = CopyShop(live, out, progress);
                if (copied)
                    *copied = rows;
            } else
                OnlineCopy(live, out).run(waitMs);
            if (stamp) {
                Transaction t(out);
                // The copy is the shop's row for row, but for its stamp.
                out.leaveUnmarked();
                stamp(out);
                t.commit();
            }
        }
        syncFile(file);
    } catch (const CopySourceFailed&) {
        removeFile();
        throw;
    } catch (const RowRefused&) {
        removeFile();
        throw;
    } catch (const DbError& e) {
        removeFile();
        // From a server, only the file written can have failed here.
        if (live.onServer())
            throw DiskFault(diskFault(e) ? causeOf(e) : e.text());
        if (e.busy() || damage(e))
            throw;
        throw DiskFault(e.text());
    } catch (...) {
        removeFile();
        throw;
    }
    return file;
}

// Puts `from` in place under `to` unless a file of that name is there:
// false then, and both stay as they were.
bool renameUnlessTaken(const QString& from, const QString& to) {
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // A file system that cannot rename so: a second link is made only
    // where no file is, which is as good.
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(f.constData(), t.constData()) == 0) {
            ::unlink(f.constData());
            return true;
        }
        if (errno == EEXIST)
            return false;
    }
    throw BackupError(u"无法将文件〖%1〗改名为〖%2〗：%3"_s.arg(from, to, SystemErrorText(errno)));
}

// The safety copy a restore makes first: backupDir + "Mo_" + MMdd +
// "_bak.db", or, when that name is taken, "Mo_MMdd_bak_2.db", "_3", ...:
// the first name free at the moment it is put in place. A restore never
// writes over an earlier safety copy (it may be the very file being
// restored, or the one a restore on another computer just made).
QString putSafetyCopyInPlace(const QString& temp, const QString& backupDir, const QDate& day) {
    const QString stem = backupDir + u"Mo_"_s + day.toString(u"MMdd"_s) + u"_bak"_s;
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? stem + u".db"_s : stem + u"_"_s + QString::number(n) + u".db"_s;
        if (!QFileInfo::exists(name) && renameUnlessTaken(temp, name)) {
            syncFolder(backupDir);
            return name;
        }
    }
}

// After a wait in vain: true when another computer holds the write lock
// (it saves), false when only readers held the wait off. Asked at once on
// a connection of this restore that holds nothing now.
bool anotherComputerSaves(Db& idle) {
    try {
        PollingWait noWait({&idle}, 0);
        Transaction t(idle);
        return false;
    } catch (const DbError& e) {
        return e.busy();
    }
}

} // namespace

namespace {

// What a copy of the shop into a file says when it fails: the file it
// writes, what is left undone and what to do.
struct CopyWords {
    QString file;
    QString undone;
    QString again;
    // What to do about a row of the shop the file cannot keep.
    QString mend;
};

const CopyWords BackupWords{u"备份文件"_s, u"本次备份没有完成，原有的备份文件保持不变。"_s,
                            u"请腾出磁盘空间，或换一个能写入的文件夹存放备份后再备份一次。"_s,
                            u"请让数据库管理员在数据库服务器上改正这一行后再备份一次。"_s};
const CopyWords MoveWords{u"文件"_s, u"转移没有完成，没有留下文件。"_s,
                          u"请腾出磁盘空间，或换一个能写入的文件夹后再转移一次。"_s,
                          u"请先在数据库服务器上改正这一行，再转移一次。"_s};

// Throws BackupError unless every table of the file holds as many rows as
// were copied into it.
void checkRowsCopied(Db& file, const QHash<QString, qint64>& copied) {
    for (auto it = copied.cbegin(); it != copied.cend(); ++it) {
        const qint64 held = file.count(u"select count(*) from \"%1\""_s.arg(it.key()));
        if (held != it.value()) {
            qWarning("copy written: %s holds %lld rows instead of %lld", qPrintable(it.key()), held, it.value());
            throw BackupError(u"写好的数据文件中数据表 %1 有 %2 行，而复制进去的是 %3 行。"_s.arg(it.key())
                                  .arg(held)
                                  .arg(it.value()));
        }
    }
}

// Writes the copy beside the target (writeCopyBeside) and checks it: a
// file's page copy as a file to restore is checked, a copy of a server's
// rows by its pages and its tables' rows. Returns the copy, whole and
// checked, still to be put in place. Throws BackupError in `words`.
QString writeCheckedCopy(Db& live, const QString& target, const QString& password, const CopyWords& words,
                         const std::function<void(Db&)>& stamp, int waitMs, const CopyProgress& progress,
                         const std::function<void(const QString&)>& made = {}) {
    const QString damaged =
        live.onServer() ? u"%1上的数据没能完整地复制出来，%2"_s.arg(live.place(), words.undone)
                        : u"数据文件〖%1〗已损坏，%2"_s.arg(QDir::toNativeSeparators(live.path()), words.undone);
    try {
        // A copy of a shop a later version extended would be refused by
        // this version's restore, and one from a server would drop what it
        // added, or what someone else added there.
        RefuseNewerShop(live);
        if (live.onServer())
            RefuseForeignObjects(live);
    } catch (const NewerShop& e) {
        throw BackupError(e.text() + u"\r\r"_s + words.undone);
    } catch (const DbError& e) {
        throw BackupError(e.busy() ? BackupBusyText : damaged);
    }
    QString temp;
    QHash<QString, qint64> copied;
    try {
        temp = writeCopyBeside(live, target, password, waitMs, stamp, progress, made, &copied);
    } catch (const DiskFault& e) {
        throw BackupError(u"无法写入%1〖%2〗：%3\r\r%4%5"_s.arg(words.file, QDir::toNativeSeparators(target),
                                                                 sentence(e.text()), words.undone, words.again));
    } catch (const CopySourceFailed& e) {
        qWarning("copying %s: %s (%s)", qPrintable(live.place()), qPrintable(e.text()), qPrintable(e.sql()));
        throw BackupError(sentence(e.text()) + u"\r\r"_s + words.undone);
    } catch (const RowRefused& e) {
        throw BackupError(e.text() + u"\r\r"_s + words.undone + words.mend);
    } catch (const DbError& e) {
        throw BackupError(e.busy() ? BackupBusyText : damaged);
    }
    if (progress)
        progress(CopyCheckCopyStep, -1);
    try {
        // The copy is one state of the live database, so damage found in it
        // is damage of the live database.
        if (live.onServer()) {
            // Its indexes were made from its tables a moment ago: every page
            // read back whole and every table holding the rows put into it
            // is what the disk could have spoilt.
            const std::unique_ptr<Db> copy = openChecked(temp, password, target, Depth::Pages);
            checkRowsCopied(*copy, copied);
        } else {
            openChecked(temp, password, target);
        }
    } catch (const DiskFault& e) {
        QFile::remove(temp);
        throw BackupError(u"无法检查写好的%1〖%2〗：%3。%4"_s.arg(words.file, QDir::toNativeSeparators(target),
                                                                 e.text(), words.undone));
    } catch (const BackupError& e) {
        QFile::remove(temp);
        throw BackupError(damaged + u"\r\r"_s + e.text());
    } catch (const DbError&) {
        QFile::remove(temp);
        throw BackupError(BackupBusyText);
    }
    return temp;
}

} // namespace

void WriteBackupCopy(Db& live, const QString& target, const std::function<void(Db&)>& stamp, int waitMs,
                     const CopyProgress& progress) {
    const QString temp = writeCheckedCopy(live, target, DatabasePassword(), BackupWords, stamp, waitMs, progress);
    try {
        renameOver(temp, target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

void WriteNewShopFile(Db& live, const QString& target, const QString& password, const QString& workParent,
                      const CopyProgress& progress) {
    // The unfinished file is noted in a working folder of its own, so that
    // should this process be stopped, its next run finds it.
    std::unique_ptr<WorkFolder> work;
    try {
        work = std::make_unique<WorkFolder>(workParent.endsWith(u'/') ? workParent : workParent + u'/',
                                            MoveFolderStem);
    } catch (const DiskFault& e) {
        throw BackupError(u"无法在文件夹〖%1〗中建立临时文件夹：%2\r\r%3"_s.arg(
            QDir::toNativeSeparators(QDir::cleanPath(workParent)), sentence(e.text()), MoveWords.undone));
    }
    const QString temp = writeCheckedCopy(live, target, password, MoveWords, {}, Db::WaitMs, progress,
                                          [&](const QString& file) { work->note(file); });
    bool placed = false;
    try {
        placed = renameUnlessTaken(temp, target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (!placed) {
        QFile::remove(temp);
        throw BackupError(u"文件〖%1〗已经存在，不能覆盖它。请给出一个新的文件名，或先把这个文件移到别处。"_s.arg(target));
    }
    syncFolder(folderOf(target));
}

void RecordBackup(Db& db, const QString& file, const QList<std::pair<QString, QString>>& settings,
                  int waitMs) {
    bool begun = false;
    try {
        PollingWait wait({&db}, waitMs);
        Transaction t(db);
        db.nameSave(u"记录备份"_s);
        // The lock is taken here, not with the first statement: a refusal
        // after it is about readers.
        db.awaitWrites();
        begun = true;
        for (const auto& [column, value] : settings)
            WriteBaseSet(db, column, value);
        t.commit();
    } catch (const DbError& e) {
        // Once the write lock is ours, only readers can hold the commit off.
        if (e.busy())
            throw BackupTimeNotRecorded(BackupTimeNotRecordedText(file, begun));
        // The copy is whole and in place whatever kept its time out (a
        // role that may read the shop but not write its settings): a
        // warning that names it, not a failure that hides it.
        QString why = e.text();
        for (const QString& said : {u"写入数据失败："_s, u"读取数据失败："_s})
            if (why.startsWith(said))
                why = why.mid(said.size());
        if (why.endsWith(u'。'))
            why.chop(1);
        throw BackupTimeNotRecorded(
            u"数据已备份为〖%1〗，备份是完整的，但备份时间没有记下：%2。"_s.arg(file, why));
    }
}

QString RunManualBackup(Db& db, const QString& chosen, const QDateTime& now, int waitMs) {
    // A folder kept without its closing separator (by an earlier version, or
    // in a restored file) is still the folder, not a prefix of the file name.
    const QString folder = chosen.endsWith(u'/') ? chosen : chosen + u'/';
    const QString file = ManualBackupFileName(folder, now.date());
    const QList<std::pair<QString, QString>> settings = {
        {u"backpath"_s, folder}, {u"LastBackDate"_s, now.toString(u"yyyy-MM-dd HH:mm:ss"_s)}};
    // The copy carries its own folder and time, so that a restored backup
    // knows them; the live file records them only once the copy is whole
    // and in place, so that its time never names a backup that is not there.
    WriteBackupCopy(
        db, file,
        [&](Db& copy) {
            for (const auto& [column, value] : settings)
                WriteBaseSet(copy, column, value);
        },
        waitMs);
    RecordBackup(db, file, settings, waitMs);
    return file;
}

void CheckDatabaseFile(const QString& file, const QString& password) {
    if (!QFileInfo(file).isFile())
        throw BackupError(u"文件〖%1〗不存在！"_s.arg(file));
    try {
        openChecked(file, password, file);
    } catch (const DiskFault& e) {
        throw BackupError(u"无法检查文件〖%1〗：%2。"_s.arg(file, e.text()));
    }
}

namespace {

// Copies a file; a read that fails is the source's fault (`what` names
// it), a write that fails the working folder's (its errno is kept apart for
// that).
void copyFile(const QString& from, const QString& to, const QString& what, int* writeError) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw BackupError(u"无法读取%1〖%2〗：%3。"_s.arg(what, from, SystemErrorText(errno)));
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        *writeError = errno;
        ::close(in);
        return;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(in);
            ::close(out);
            throw BackupError(u"无法读取%1〖%2〗：%3。"_s.arg(what, from, SystemErrorText(error)));
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                *writeError = w < 0 ? errno : ENOSPC;
                ::close(in);
                ::close(out);
                return;
            }
            done += w;
        }
    }
    ::close(in);
    if (::close(out) != 0)
        *writeError = errno;
}

// A copy of the source to work on, with the journal or log beside it, so
// that opening it (which finishes or undoes an interrupted write) never
// changes the source itself. A write that fails in the working folder
// throws DiskFault with its cause.
QString stageSource(const QString& source, const QString& folder, const QString& what) {
    const QString staged = folder + u"/source.db"_s;
    for (const QString& suffix : {QString(), u"-journal"_s, u"-wal"_s}) {
        if (!suffix.isEmpty() && !QFileInfo::exists(source + suffix))
            continue;
        int writeError = 0;
        copyFile(source + suffix, staged + suffix, what, &writeError);
        if (writeError != 0)
            throw DiskFault(SystemErrorText(writeError));
    }
    return staged;
}

// A copy of a shop file that other computers may be using, to check: read
// as a backup reads it (one state, under the file's read lock, which holds
// their saves off only while the pages are copied), not while the long
// check runs. A write that fails in the working folder throws DiskFault;
// the file's own faults, BackupError.
std::unique_ptr<Db> copiedOnline(const QString& source, const QString& password, const QString& folder) {
    const QString staged = folder + u"/source.db"_s;
    try {
        Db live(source, password);
        Db copy(staged, password, Db::Mode::Create);
        OnlineCopy(live, copy).run(Db::WaitMs);
    } catch (const DbError& e) {
        qWarning("copying %s: %s (%s)", qPrintable(source), qPrintable(e.text()), qPrintable(e.sql()));
        if (e.busy())
            throw BackupError(BusyTexts::Of(QString(), u"检查"_s));
        if (diskFault(e))
            throw DiskFault(causeOf(e));
        throw BackupError(u"文件〖%1〗已损坏，无法读取其中的数据。"_s.arg(source));
    }
    return std::make_unique<Db>(staged, password);
}

// Takes, in the file to be copied in, the place after both files' newest
// and notes it as the restore's: the mark
// travels with the copy, under the copy's own lock. An attempt made again
// moves the mark it noted before.
void noteRestore(Db& source, qint64 replacedNewest, std::optional<qint64>& mark) {
    Transaction t(source);
    if (mark)
        source.exec(u"delete from djsc where id=?"_s, {*mark});
    mark = NoteFileMark(source, RestoreMark, replacedNewest);
    t.commit();
}

} // namespace

namespace {

// What staging a shop file says when it fails, by what the file is for.
struct StagingWords {
    QString what;      // the file
    QString verb;      // what is done with it
    QString unchanged; // what stays as it was
    QString room;      // what to do when the working folder is full
    QString stem;      // the working folder's name, before its six letters
    QString other;     // what to do when the file is no whole file of this program
};

const StagingWords& stagingWords(StagedShopFile::Purpose purpose) {
    static const StagingWords restore{u"要恢复的备份数据文件"_s,
                                      u"恢复"_s,
                                      u"数据恢复失败，现在的数据文件保持不变。"_s,
                                      u"请腾出磁盘空间后再恢复一次。"_s,
                                      u"restore-"_s,
                                      u"请另选一个本软件备份的数据文件。"_s};
    static const StagingWords move{
        u"要转移的数据文件"_s, u"转移"_s, u"转移没有进行，数据库服务器上的数据库保持不变。"_s,
        u"请腾出磁盘空间，或用环境变量 TMPDIR 指定一个空间足够的文件夹，再转移一次。"_s, MoveFolderStem, {}};
    static const StagingWords check{
        u"要检查的数据文件"_s, u"检查"_s, u"没有检查，文件保持不变。"_s,
        u"请腾出磁盘空间，或用环境变量 TMPDIR 指定一个空间足够的文件夹，再检查一次。"_s, MoveFolderStem, {}};
    return purpose == StagedShopFile::ForRestore ? restore
           : purpose == StagedShopFile::ForMove  ? move
                                                 : check;
}

// The refusal of a file that is no whole file of this program, with why,
// and for a restore what to do and what stays as it was.
QString notWhole(const QString& source, const StagingWords& w, const QString& why) {
    QString text = u"文件〖%1〗不是本软件完好的数据文件，不能%2！\r\r%3"_s.arg(source, w.verb, why);
    if (!w.other.isEmpty())
        text += u"\r\r"_s + w.unchanged + w.other;
    return text;
}

// A restore puts in place, with a file's pages, whatever else the file
// holds: a trigger in it would run at every later save. So a file to restore
// holds only the triggers this program makes (the upgrade has made those as
// this version makes them); an index or a view of a name this program does
// not make, which holds no data, an earlier version may have left, and it is
// dropped from the working copy, and the program's views are made as it
// makes them. Its settings are one row within the numbering rules, and
// someone can sign in to it. Throws BackupError saying what is wrong.
void checkRestorable(Db& db) {
    const SchemaCatalogue& want = ProgramSchemaCatalogue(false);
    for (const auto& [key, shape] : ReadSchemaCatalogue(db).asKeyValueRange()) {
        if (want.contains(key))
            continue;
        const QString name = key.section(u' ', 1);
        if (key.startsWith(u"trigger "_s))
            throw BackupError(
                u"其中有本软件不会建立的触发器 %1，它会在以后每次保存时执行文件里的指令。"_s.arg(name));
        if (key.startsWith(u"index "_s))
            db.exec(u"drop index if exists \"%1\""_s.arg(name));
        else if (key.startsWith(u"view "_s))
            db.exec(u"drop view if exists \"%1\""_s.arg(name));
    }
    // Every reader of a saved bill's lines, and the ledger's totals, go
    // through the program's views: one of its names that reads otherwise is
    // made anew as this program makes it, and then the triggers that sit on
    // it, with the totals they keep.
    bool remade = false;
    for (const auto& [key, shape] : want.asKeyValueRange()) {
        if (!key.startsWith(u"view "_s))
            continue;
        const QString name = key.section(u' ', 1);
        const QList<SchemaRepair> make =
            SchemaRepairs(db, {SchemaDifference{key, {}, {}, shape, true, false}});
        const QString have =
            db.scalar(u"select sql from sqlite_master where type='view' and lower(name)=?"_s, {name})
                .toString()
                .simplified();
        if (make.isEmpty() || have.compare(make.first().sql.simplified(), Qt::CaseInsensitive) == 0)
            continue;
        db.exec(u"drop view if exists \"%1\""_s.arg(name));
        db.exec(make.first().sql);
        remade = true;
    }
    if (remade)
        UpgradeDatabase(db);
    if (const qint64 rows = db.count(u"select count(*) from baseset"_s); rows != 1)
        throw BackupError(u"其中的设置表 baseset 有 %1 行，本软件的数据文件中它只有一行。"_s.arg(rows));
    const Row settings = *db.first(u"select typeof(spbh_len) as spbh_type, spbh_len, spbh_first, "
                                   u"typeof(yggh_len) as yggh_type, yggh_len, yggh_first from baseset"_s);
    for (const auto& [kind, length, prefix] : {std::tuple{u"商品编号"_s, u"spbh_len"_s, u"spbh_first"_s},
                                               {u"员工工号"_s, u"yggh_len"_s, u"yggh_first"_s}}) {
        const QString type = settings.text(length.left(4) + u"_type"_s);
        if ((type != u"null"_s && type != u"integer"_s) || settings.integer(length) < 0 ||
            settings.integer(length) > 10)
            throw BackupError(u"其中%1的自动编号位数是“%2”，本软件的编号规则最多只有10位。"_s.arg(
                kind, settings.text(length)));
        if (settings.text(prefix).size() > 10)
            throw BackupError(u"其中%1的编号前缀“%2”超过了10个字符。"_s.arg(kind, settings.text(prefix)));
    }
    if (db.count(u"select count(*) from operator"_s) == 0)
        throw BackupError(u"其中没有一个操作员，恢复后谁也不能登录本软件。"_s);
}

} // namespace

struct StagedShopFile::Parts {
    std::unique_ptr<WorkFolder> work;
    std::unique_ptr<Db> db;
    // A file read where it is stays one state while it is read: a save of
    // another computer between two of its tables would be half in the copy.
    std::optional<Snapshot> reading;
};

StagedShopFile::StagedShopFile(const QString& source, const QString& password, const QString& parent,
                               Purpose purpose)
    : p_(std::make_unique<Parts>()) {
    const StagingWords& w = stagingWords(purpose);
    // A move reads only the tables' rows, from one state of the file, and
    // makes its own indexes from them: every page of the file read and
    // whole is what it needs of it.
    const Depth depth = purpose == ForMove ? Depth::Pages : Depth::Full;
    // A file of this version with no journal beside it (nothing that an
    // open would finish or undo) is moved as it is, read under its read
    // lock: no copy of it is made to be left behind.
    if (purpose == ForMove && !QFileInfo::exists(source + u"-journal"_s) && !QFileInfo::exists(source + u"-wal"_s)) {
        try {
            std::unique_ptr<Db> db = openChecked(source, password, source, depth);
            if (UpgradeSteps(*db).isEmpty()) {
                p_->db = std::move(db);
                p_->reading.emplace(*p_->db);
                return;
            }
        } catch (const DiskFault& e) {
            throw BackupError(u"无法读取%1〖%2〗：%3\r\r%4"_s.arg(w.what, source, sentence(e.text()), w.unchanged));
        } catch (const BackupError& e) {
            throw BackupError(notWhole(source, w, e.text()));
        } catch (const DbError& e) {
            // Another computer saving held the file past the wait.
            throw BackupError(e.text() + u"\r\r"_s + w.unchanged);
        }
    }
    const QString folder = parent.endsWith(u'/') ? parent : parent + u'/';
    try {
        p_->work = std::make_unique<WorkFolder>(folder, w.stem);
    } catch (const DiskFault& e) {
        throw BackupError(u"无法在文件夹〖%1〗中建立临时文件夹：%2\r\r%3%4"_s.arg(
            QDir::toNativeSeparators(QDir::cleanPath(folder)), sentence(e.text()), w.unchanged, w.room));
    }
    const QString work = QDir::toNativeSeparators(p_->work->path());
    try {
        p_->db = purpose == ForCheck
                     ? copiedOnline(source, password, p_->work->path())
                     : openChecked(stageSource(source, p_->work->path(), w.what), password, source, depth);
    } catch (const DiskFault& e) {
        // The source was not read to its end: nothing is known against it.
        throw BackupError(u"无法在临时文件夹〖%1〗中检查%2：%3\r\r%4%5"_s.arg(work, w.what, sentence(e.text()),
                                                                               w.unchanged, w.room));
    } catch (const BackupError& e) {
        throw BackupError(notWhole(source, w, e.text()));
    }
    try {
        // A file made by an earlier version gets what this one added
        // (tables, columns, indexes, the saved-line views) here, in the
        // working folder, where it grows meanwhile. One of this version is
        // checked as it is: what it lacks is what the check names.
        if (purpose != ForCheck || SchemaVersionOf(*p_->db) < ShopSchemaVersion)
            UpgradeDatabase(*p_->db);
    } catch (const DbError& caught) {
        // Said in the words of what the file is for, with what is kept.
        const auto* framed = dynamic_cast<const UpgradeFailed*>(&caught);
        const DbError& e = framed ? framed->cause() : caught;
        qWarning("upgrading %s: %s", qPrintable(source), qPrintable(e.text()));
        if (!diskFault(e))
            throw BackupError(u"%1\r\r%2"_s.arg(e.text(), w.unchanged));
        throw BackupError(u"无法在临时文件夹〖%1〗中升级%2：%3\r\r%4%5"_s.arg(work, w.what, sentence(causeOf(e)),
                                                                               w.unchanged, w.room));
    }
    if (purpose != ForRestore)
        return;
    try {
        checkRestorable(*p_->db);
    } catch (const BackupError& e) {
        throw BackupError(notWhole(source, w, e.text()));
    } catch (const DbError& e) {
        qWarning("checking %s: %s", qPrintable(source), qPrintable(e.text()));
        throw BackupError(u"无法在临时文件夹〖%1〗中检查%2：%3\r\r%4%5"_s.arg(work, w.what, sentence(causeOf(e)),
                                                                               w.unchanged, w.room));
    }
}

StagedShopFile::~StagedShopFile() = default;

Db& StagedShopFile::db() {
    return *p_->db;
}

namespace {

// What a replacement of the live file's content says when other computers
// held the file past the wait: one of them saving, or only reading.
struct BusyWords {
    QString saving;
    QString reading;
};

// Puts the content of a database made from one state of the live file in
// place of the live file's, in place under the file's own locks: other
// connections keep working and read the new content at their next read.
// A gate connection holds the write lock, so that no other computer can
// begin a save, while `prepare` reads from a reader of the live file and
// returns the database to copy in. The gate and the reader let go only
// while the copy waits for its own write lock, which it takes before any
// other computer can: so every bill committed before is in what `prepare`
// read. Should another computer's commit fall between all the same, the
// first page shows it, `drop` undoes what `prepare` made, and it is tried
// again. `placing` runs once the lock is held and nothing was committed
// since, before the first page is copied; `drop` runs on any failure too.
// Other computers holding the file past waitMs give BackupError in `busy`'s
// words; the rest is thrown as it comes.
void replaceInPlace(const QString& databaseFile, const QString& password, int waitMs, const BusyWords& busy,
                    const std::function<Db&(Db& reader)>& prepare, const std::function<void()>& placing,
                    const std::function<void()>& drop) {
    Db live(databaseFile, password);
    Db gate(databaseFile, password);
    Db reader(databaseFile, password);
    auto letGo = [&]() noexcept {
        for (Db* db : {&gate, &reader})
            try {
                if (db->inTransaction())
                    db->exec(u"rollback"_s);
            } catch (const DbError& e) {
                qWarning("replacing %s: %s", qPrintable(databaseFile), qPrintable(e.text()));
            }
    };
    for (int attempt = 1;; ++attempt) {
        try {
            QByteArray before;
            {
                PollingWait wait({&gate, &reader}, waitMs);
                gate.exec(u"begin immediate"_s);
                reader.exec(u"begin"_s);
                reader.count(u"select count(*) from sqlite_master"_s);
                before = FirstPageOnDisk(reader);
            }
            auto copy = std::make_unique<OnlineCopy>(prepare(reader), live);
            copy->lock(waitMs, letGo);
            letGo();
            if (FirstPageOnDisk(live) != before) {
                // Unfinished, it lets go of the target and of what `drop` closes.
                copy.reset();
                drop();
                if (attempt == 10)
                    throw BackupError(busy.saving);
                continue;
            }
            if (placing)
                placing();
            copy->run(waitMs);
            return;
        } catch (const DbError& e) {
            letGo();
            drop();
            if (e.busy()) {
                qWarning("replacing %s: %s (%s)", qPrintable(databaseFile), qPrintable(e.text()),
                         qPrintable(e.sql()));
                throw BackupError(anotherComputerSaves(gate) ? busy.saving : busy.reading);
            }
            throw;
        } catch (...) {
            letGo();
            drop();
            throw;
        }
    }
}

} // namespace

QString RestoreDatabase(const QString& source, const QString& databaseFile, const QString& password,
                        const QString& backupDir, const QDate& today, int waitMs) {
    if (!QFileInfo(source).isFile())
        throw BackupError(u"要恢复的备份数据文件〖%1〗不存在！"_s.arg(source));
    // The file in use is read as a backup, whole, only under its own locks:
    // its bytes copied while other computers save would be half a save.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(databaseFile).canonicalFilePath())
        throw BackupError(u"文件〖%1〗就是现在正在使用的数据文件，不能用它来恢复。\r\r"
                          u"数据恢复没有进行，现在的数据文件保持不变。请选择备份文件夹中的备份数据文件。"_s.arg(
                              QDir::toNativeSeparators(source)));
    StagedShopFile staged(source, password, backupDir, StagedShopFile::ForRestore);
    Db& from = staged.db();
    auto unchanged = [](const QString& why) {
        return BackupError(u"%1\r\r数据恢复失败，现在的数据文件保持不变。"_s.arg(why));
    };
    try {
        // The safety copy is one state of the live file, with every bill
        // committed before the restore.
        std::optional<qint64> mark;
        QString temp, safety;
        replaceInPlace(
            databaseFile, password, waitMs, {RestoreBusyText, RestoreReadBusyText},
            [&](Db& reader) -> Db& {
                noteRestore(from, ReadNewestOrderPlace(reader), mark);
                KeepSaveMarks(reader, from);
                try {
                    temp = writeCopyBeside(reader,
                                           backupDir + u"Mo_"_s + today.toString(u"MMdd"_s) + u"_bak.db"_s,
                                           password, waitMs);
                } catch (const DbError& e) {
                    if (!damage(e))
                        throw;
                    // The restore itself would have to read those pages too.
                    throw BackupError(
                        u"现在的数据文件〖%1〗已损坏，有些数据读不出来，无法先为它做安全备份。"_s.arg(
                            QDir::toNativeSeparators(databaseFile)));
                }
                return from;
            },
            // Named while the lock is held, so that it is the safety copy
            // only of a restore that goes ahead.
            [&] {
                safety = putSafetyCopyInPlace(temp, backupDir, today);
                temp.clear();
            },
            [&] {
                if (!temp.isEmpty())
                    QFile::remove(temp);
                temp.clear();
            });
        return safety;
    } catch (const DiskFault& e) {
        // The unfinished safety copy is gone: the folder is what to clear.
        throw BackupError(
            u"无法在备份文件夹〖%1〗中为现在的数据文件做安全备份：%2\r\r数据恢复失败，现在的数据文件保持不变。请腾出磁盘空间后再恢复一次。"_s
                .arg(QDir::toNativeSeparators(QDir::cleanPath(backupDir)), sentence(e.text())));
    } catch (const BackupError& e) {
        if (e.text() == RestoreBusyText || e.text() == RestoreReadBusyText)
            throw;
        throw unchanged(e.text());
    } catch (const DbError& e) {
        qWarning("restore of %s: %s (%s)", qPrintable(source), qPrintable(e.text()), qPrintable(e.sql()));
        if (e.busy())
            throw BackupError(RestoreBusyText);
        throw unchanged(e.text());
    }
}

namespace {

// A restore into a shop on a server. The source is taken as on the file
// (staged, checked, upgraded); then, holding the save lock, so that no other
// computer saves until the commit and every save before it is in the safety
// copy, the safety copy is read in one snapshot and put in place, and every
// row is replaced in the same transaction: the other computers read the
// shop as it was up to the commit, and the restored one after it.
QString restoreOnServer(Db& live, const QString& source, const QString& password, const QString& backupDir,
                        const QDate& today, int waitMs) {
    StagedShopFile staged(source, password, backupDir, StagedShopFile::ForRestore);
    Db& from = staged.db();
    QString temp;
    auto unchanged = [&](const QString& why) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        return BackupError(u"%1\r\r数据恢复失败，现在的数据保持不变。"_s.arg(why));
    };
    QString safety;
    try {
        const WaitAtMost wait(live, waitMs);
        Transaction t(live);
        live.nameSave(u"恢复数据"_s);
        // The safety copy is of the shop as no save can change it any more.
        live.awaitWrites();
        const std::unique_ptr<Db> reader = live.another();
        temp = writeCopyBeside(*reader, backupDir + u"Mo_"_s + today.toString(u"MMdd"_s) + u"_bak.db"_s, password,
                               waitMs);
        std::optional<qint64> mark;
        noteRestore(from, ReadNewestOrderPlace(live), mark);
        safety = putSafetyCopyInPlace(temp, backupDir, today);
        temp.clear();
        ReplaceShopRows(from, live);
        t.commit();
        return safety;
    } catch (const DiskFault& e) {
        // The unfinished safety copy is gone: the folder is what to clear.
        throw BackupError(
            u"无法在备份文件夹〖%1〗中为现在的数据做安全备份：%2\r\r数据恢复失败，现在的数据保持不变。请腾出磁盘空间后再恢复一次。"_s
                .arg(QDir::toNativeSeparators(QDir::cleanPath(backupDir)), sentence(e.text())));
    } catch (const CopySourceFailed& e) {
        throw unchanged(u"无法为现在的数据做安全备份：%1"_s.arg(e.text()));
    } catch (const BackupError& e) {
        throw unchanged(e.text());
    } catch (const CommitInDoubt& e) {
        // The restore may be in: it is not told as undone.
        throw BackupError(u"%1\r\r数据可能已经恢复。请等服务器恢复应答后先查看数据是否已是备份中的样子，再决定是否重新恢复；"
                          u"恢复前的数据已备份在〖%2〗。"_s.arg(e.text(), QDir::toNativeSeparators(safety)));
    } catch (const DbError& e) {
        qWarning("restore of %s: %s (%s)", qPrintable(source), qPrintable(e.text()), qPrintable(e.sql()));
        if (e.busy()) {
            if (!temp.isEmpty())
                QFile::remove(temp);
            throw BackupError(RestoreBusyText);
        }
        throw unchanged(e.text());
    }
}

} // namespace

QString RestoreShop(Db& live, const QString& source, const QString& password, const QString& backupDir,
                    const QDate& today, int waitMs) {
    // What a later version added to the shop would go with its rows.
    try {
        RefuseNewerShop(live);
    } catch (const NewerShop& e) {
        throw BackupError(e.text() + u"\r\r"_s + stagingWords(StagedShopFile::ForRestore).unchanged);
    }
    if (!live.onServer())
        return RestoreDatabase(source, live.path(), password, backupDir, today, waitMs);
    if (!QFileInfo(source).isFile())
        throw BackupError(u"要恢复的备份数据文件〖%1〗不存在！"_s.arg(source));
    return restoreOnServer(live, source, password, backupDir, today, waitMs);
}

void RemoveRestoreLeftovers(const QString& databaseFile, const QString& backupDir) {
    // Left by a restore of an earlier version that was stopped half way:
    // the database file itself is whole either way.
    for (const QString& suffix : {u".restore"_s, u".previous"_s})
        QFile::remove(databaseFile + suffix);
    RemoveBackupLeftovers(backupDir);
    // The working folders of stopped restores and compactions; one that a
    // restore or a compaction holds is its own.
    removeUnheldFolders(backupDir, WorkFolderPattern);
    removeUnheldFolders(folderOf(databaseFile), CompactFolderStem + u"??????"_s);
}

void RemoveMoveLeftovers(const QString& tempFolder) {
    removeUnheldFolders(tempFolder, MoveFolderStem + u"??????"_s, true);
}

void RemoveOwnWorkOnStop() {
    const std::lock_guard hold(heldFoldersLock);
    for (const QString& folder : heldFolders)
        clearWorkFolder(folder);
    heldFolders.clear();
}

void RemoveBackupLeftovers(const QString& folder) {
    // Copies stopped half way, of a backup or of a restore's safety copy,
    // with their journals; one that a backup running now on another
    // computer writes is younger than an hour.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const QStringList names = {u"Mo_*.db.tmp"_s, u"Mo_*.db.tmp-journal"_s, u"Qy*.db.tmp"_s, u"Qy*.db.tmp-journal"_s};
    for (const QFileInfo& f : QDir(folder).entryInfoList(names, QDir::Files | QDir::Hidden))
        if (f.lastModified() < hourAgo)
            QFile::remove(f.filePath());
}

const QStringList& ClearAllTables() {
    static const QStringList tables = {
        u"dbd"_s, u"dbinfo"_s, u"ghsfld"_s, u"ghsflinfo"_s, u"ghsjbd"_s, u"ghsjbfldtemp"_s, u"ghsjbinfo"_s,
        u"ghsyfkinfo"_s, u"ghsyfyt"_s, u"ghsytk"_s, u"ghsytkinfo"_s, u"kcxx"_s, u"khfld"_s, u"khflinfo"_s,
        u"khjbd"_s, u"khjbfldtemp"_s, u"khjbinfo"_s, u"khyfk"_s, u"khyfkinfo"_s, u"khyskinfo"_s, u"khysyf"_s,
        u"pdd"_s, u"pddinfo"_s, u"rkd"_s, u"rkinfo"_s, u"spch"_s, u"sprkinfo"_s, u"spzhd"_s, u"tempygb"_s,
        u"thd"_s, u"thinfo"_s, u"wxd"_s, u"wxdinfo"_s, u"xsd"_s, u"xsinfo"_s, u"xsjl"_s, u"xsspinfo"_s,
        u"xsthd"_s, u"xsthinfo"_s, u"ygz"_s, u"ygz_info"_s, u"ygz_jc_info"_s, u"ygz_tc_info"_s,
        // The movement order, the removals' marks, the return-to-sale links,
        // the salesmen's, customers' and goods items' totals of the commission
        // ledger, the sold records that receipts bought back and the older
        // writings of serials belong to the bills above and go with them.
        u"djxh"_s, u"djsc"_s, u"xsthjl"_s, u"ygz_tc_jsr"_s, u"ygz_tc_kh"_s, u"ygz_tc_sp"_s, u"hgjl"_s,
        u"chxf"_s};
    return tables;
}

void ClearAllData(Db& db, const std::function<void(int)>& progress, int waitMs) {
    bool begun = false;
    try {
        PollingWait wait({&db}, waitMs);
        Transaction t(db);
        db.nameSave(u"初始化数据库"_s);
        // The lock is taken here, not with the first statement: a refusal
        // after it is about readers.
        db.awaitWrites();
        begun = true;
        // The triggers that name the bills the employee bill list must write
        // again would turn each emptying into a delete row by row, naming
        // years of bills that will be gone; they act again after.
        ShopTriggersOff off(db);
        int done = 0;
        for (const QString& table : ClearAllTables()) {
            db.exec(u"delete from "_s + table);
            if (progress)
                progress(++done);
        }
        off.putBack();
        t.commit();
    } catch (const DbError& e) {
        // Once the write lock is ours, only readers can hold the deletes off.
        if (e.busy())
            throw DbError(begun ? ClearAllReadBusyText : ClearAllBusyText, e.code(), e.sql());
        throw;
    }
}

namespace {

const QString CompactUnchanged = u"本次没有压缩数据库，数据文件保持不变。"_s;
const QString CompactRoom = u"请腾出磁盘空间（空余的空间最好有数据文件的两倍大）后再压缩一次。"_s;
const QString CompactBusyText = BusySaving + u"，数据库忙，"_s + CompactUnchanged + u"请稍后再压缩一次。"_s;
const QString CompactReadBusyText =
    BusyReading + u"，数据库忙，"_s + CompactUnchanged + u"请稍后再压缩一次。"_s;

// What stopped the engine's export: the export reports every failure as a
// plain error, with the engine's own words for its cause.
int exportCause(const DbError& e) {
    const int code = e.code() & 0xff;
    if (code != SQLITE_ERROR)
        return code;
    for (int cause : {SQLITE_FULL, SQLITE_IOERR, SQLITE_CANTOPEN, SQLITE_READONLY, SQLITE_NOMEM,
                      SQLITE_CORRUPT, SQLITE_NOTADB})
        if (e.text().endsWith(QString::fromUtf8(sqlite3_errstr(cause))))
            return cause;
    return code;
}

// Writes the live file's tables, indexes and the rest anew into `copy`, a
// new file enciphered with the same password and the same page settings
// (those the program opens every file with), page after page on the disk:
// the engine's export holds no more of either file in memory than its
// caches. Read while the gate holds off every save, so it is the state the
// reader sees. Throws DiskFault when the copy cannot be written, BackupError
// in the operator's words for the rest, DbError when busy.
void writeCompactedCopy(const QString& databaseFile, const QString& password, const QString& copy) {
    // The connection opens no file that is not there.
    const int fd = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DiskFault(SystemErrorText(errno));
    ::close(fd);
    try {
        Db exporter(databaseFile, password);
        exporter.exec(u"attach database ? as compacted key ?"_s, {copy, password});
        exporter.exec(u"begin"_s);
        exporter.query(u"select sqlcipher_export('compacted')"_s);
        exporter.exec(u"commit"_s);
        exporter.exec(u"detach database compacted"_s);
    } catch (const DbError& e) {
        qWarning("compacting %s: %s", qPrintable(databaseFile), qPrintable(e.text()));
        if (e.busy())
            throw;
        switch (exportCause(e)) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
            throw DiskFault(causeOf(e));
        case SQLITE_NOMEM:
            throw BackupError(u"内存不足，无法压缩数据库。"_s + CompactUnchanged +
                              u"请关闭其他程序后再压缩一次。"_s);
        default:
            throw BackupError(
                u"数据文件〖%1〗已损坏，有些数据读不出来，无法压缩。%2请用最近的备份恢复数据。"_s.arg(
                    QDir::toNativeSeparators(databaseFile), CompactUnchanged));
        }
    }
    syncFile(copy);
}

// Throws BackupError unless every table holds as many rows in the copy as
// in the live file.
void checkSameRows(Db& live, Db& copy) {
    for (const Row& t :
         live.query(u"select name from sqlite_master where type='table' order by name"_s).rows) {
        const QString name = t.text(u"name");
        const QString count = u"select count(*) from \"%1\""_s.arg(name);
        const qint64 there = live.count(count), here = copy.count(count);
        if (here != there) {
            qWarning("compacted copy of %s: %lld rows instead of %lld", qPrintable(name), here, there);
            throw BackupError(
                u"压缩好的数据副本中数据表 %1 有 %2 行，而数据文件中有 %3 行。"_s.arg(name).arg(here).arg(
                    there));
        }
    }
}

} // namespace

QString CompactDatabase(Db& db, int waitMs) {
    // Neither runs within a transaction, nor beside statements still prepared.
    db.clearCache();
    if (db.onServer()) {
        db.exec(u"vacuum (analyze)"_s);
        return u"数据库整理成功！数据库服务器已回收删除的数据所占的空间，以便再用，并更新了查询所用的统计信息。"
               u"服务器上的数据由服务器自己维护和检查，不需要修复。"_s;
    }
    db.finishOpenReads();
    const QString file = db.path(), password = DatabasePassword();
    const QString folder = folderOf(file) + u'/';
    // The copy is written beside the file, on the same disk, in a folder
    // held while it lives: the start removes one a compaction stopped half
    // way left there.
    std::unique_ptr<WorkFolder> work;
    try {
        work = std::make_unique<WorkFolder>(folder, CompactFolderStem);
    } catch (const DiskFault& e) {
        throw BackupError(u"无法在数据文件所在的文件夹〖%1〗中建立临时文件夹：%2\r\r%3%4"_s.arg(
            QDir::toNativeSeparators(QDir::cleanPath(folder)), sentence(e.text()), CompactUnchanged,
            CompactRoom));
    }
    const QString copy = work->path() + u'/' + QFileInfo(file).fileName();
    std::unique_ptr<Db> compacted;
    auto drop = [&] {
        compacted.reset();
        QFile::remove(copy);
        QFile::remove(copy + u"-journal"_s);
    };
    try {
        replaceInPlace(
            file, password, waitMs, {CompactBusyText, CompactReadBusyText},
            [&](Db& reader) -> Db& {
                drop();
                writeCompactedCopy(file, password, copy);
                try {
                    // The engine wrote every index from its table a moment
                    // ago: every page read back whole and every table
                    // holding its rows is what the disk could have spoilt.
                    compacted = openChecked(copy, password, QDir::toNativeSeparators(copy), Depth::Pages);
                    checkSameRows(reader, *compacted);
                } catch (const BackupError& e) {
                    if (dynamic_cast<const DiskFault*>(&e))
                        throw;
                    throw BackupError(
                        u"压缩好的数据副本没有通过检查：%1\r\r%2请先备份数据，再压缩一次。"_s.arg(
                            e.text(), CompactUnchanged));
                }
                return *compacted;
            },
            {}, drop);
    } catch (const DiskFault& e) {
        throw BackupError(u"无法在文件夹〖%1〗中写入压缩用的数据副本：%2\r\r%3%4"_s.arg(
            QDir::toNativeSeparators(QDir::cleanPath(folder)), sentence(e.text()), CompactUnchanged,
            CompactRoom));
    } catch (const DbError& e) {
        // Writing the compacted pages back: the engine's journal puts back
        // what it had written.
        qWarning("compacting %s: %s (%s)", qPrintable(file), qPrintable(e.text()), qPrintable(e.sql()));
        if (e.busy())
            throw BackupError(CompactBusyText);
        if ((e.code() & 0xff) == SQLITE_NOMEM)
            throw BackupError(u"内存不足，无法压缩数据库。"_s + CompactUnchanged +
                              u"请关闭其他程序后再压缩一次。"_s);
        throw BackupError(u"无法把压缩好的数据写回数据文件〖%1〗：%2\r\r%3%4"_s.arg(
            QDir::toNativeSeparators(file), sentence(causeOf(e)), CompactUnchanged,
            diskFault(e) ? CompactRoom : u"请稍后再压缩一次。"_s));
    }
    return u"数据库压缩和修复成功！"_s;
}
