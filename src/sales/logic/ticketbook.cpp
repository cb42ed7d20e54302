#include "sales/logic/ticketbook.h"

#include "purchase/logic/billno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

std::runtime_error bookError(const QString& path, const QString& why) {
    qWarning("ticket book %s: %s", qPrintable(path), qPrintable(why));
    return std::runtime_error(
        u"无法记录小票打印任务（文件 %1）：%2"_s.arg(QDir::toNativeSeparators(path), why).toStdString());
}

} // namespace

TicketBook::TicketBook(const QString& databasePath, const QString& computer) {
    // Computers share the database's folder: each keeps a book of its own,
    // its name made safe for a file name.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(computer, {}, "%"));
    path_ = QFileInfo(databasePath).absoluteDir().filePath(u"ticketjobs-"_s + name + u".txt"_s);
}

QList<HeldTicket> TicketBook::tickets() const {
    QList<HeldTicket> out;
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(line).split(u'\t');
        if (parts.size() == 3 && !parts[0].isEmpty())
            out << HeldTicket{parts[0], parts[1], parts[2]};
    }
    return out;
}

void TicketBook::write(const QList<HeldTicket>& tickets) {
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        throw bookError(path_, f.errorString());
    QByteArray text;
    for (const HeldTicket& t : tickets)
        text += (t.job + u'\t' + t.billNo + u'\t' + t.key + u'\n').toUtf8();
    if (f.write(text) != text.size() || !f.commit())
        throw bookError(path_, f.errorString());
}

void TicketBook::add(const HeldTicket& ticket) {
    QList<HeldTicket> all = tickets();
    all << ticket;
    write(all);
}

void TicketBook::remove(const QString& job) {
    QList<HeldTicket> all = tickets();
    const qsizetype before = all.size();
    all.removeIf([&](const HeldTicket& t) { return t.job == job; });
    if (all.size() == before)
        return;
    if (all.isEmpty() && QFile::remove(path_))
        return;
    write(all);
}

QStringList SettleTicketBook(Db& db, TicketBook& book, const HeldJobs& jobs) {
    QStringList stayed;
    for (const HeldTicket& t : book.tickets()) {
        // The sale is in the books when its lines are, written by this
        // till's save under that number.
        const bool sold =
            db.count(u"select count(*) from xsinfo where xsid=? and xsid_bak=?"_s, {t.billNo, t.key}) > 0;
        try {
            const QString refused = (sold ? jobs.release : jobs.cancel)(t.job);
            if (!refused.isEmpty())
                qWarning("held ticket %s: %s", qPrintable(t.job), qPrintable(refused));
            book.remove(t.job);
        } catch (const std::exception& e) {
            stayed << QString::fromUtf8(e.what());
            qWarning("held ticket %s: %s", qPrintable(t.job), e.what());
        }
    }
    return stayed;
}

TicketedSale savePosSaleWithTicket(Db& db, const PosSale& sale, TicketBook& book, const HeldJobs& jobs,
                                   const std::function<QString(const PosSaved&)>& handOver) {
    SettleTicketBook(db, book, jobs);
    QString job;
    TicketedSale result;
    try {
        std::function<void(const PosSaved&)> ticket;
        if (handOver)
            ticket = [&](const PosSaved& s) {
                job = handOver(s);
                if (job.isEmpty())
                    return;
                try {
                    book.add({job, s.billNo, DraftKey(s.billNo, sale.computerName)});
                } catch (const std::exception& e) {
                    throw std::runtime_error(
                        u"小票打印失败，本单没有保存：%1"_s.arg(QString::fromUtf8(e.what())).toStdString());
                }
            };
        result.saved = savePosSale(db, sale, ticket);
    } catch (...) {
        // Nothing was saved: the ticket never prints. A job the print
        // system keeps all the same stays held, and noted when it was, so
        // the next settling cancels it.
        if (!job.isEmpty()) {
            try {
                jobs.cancel(job);
                book.remove(job);
            } catch (const std::exception& e) {
                qWarning("held ticket %s of a sale not saved: %s", qPrintable(job), e.what());
            }
        }
        throw;
    }
    if (job.isEmpty())
        return result;
    try {
        result.notReleased = jobs.release(job);
    } catch (const std::exception& e) {
        // Still noted: the next settling releases it.
        result.notReleased = QString::fromUtf8(e.what());
        return result;
    }
    try {
        book.remove(job);
    } catch (const std::exception& e) {
        qWarning("held ticket %s printed, still noted: %s", qPrintable(job), e.what());
    }
    return result;
}
