#include "sales/logic/ticketbook.h"

#include "purchase/logic/billno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
        // A book of an older version notes no checkout and no printer.
        const QStringList parts = QString::fromUtf8(line).split(u'\t');
        if ((parts.size() == 3 || parts.size() == 5) && !parts[0].isEmpty())
            out << HeldTicket{parts[0], parts[1], parts[2], parts.value(3), parts.value(4)};
    }
    return out;
}

void TicketBook::write(const QList<HeldTicket>& tickets) {
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        throw bookError(path_, f.errorString());
    QByteArray text;
    // A printer's name is typed in the settings: it must not break its line.
    static const QRegularExpression breaks(u"[\\t\\r\\n]"_s);
    for (const HeldTicket& t : tickets)
        text += QStringList{t.job, t.billNo, t.key, t.checkout, QString(t.printer).replace(breaks, u" "_s)}
                    .join(u'\t')
                    .append(u'\n')
                    .toUtf8();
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
        // The sale is in the books when the checkout that noted the job
        // saved it. A job noted by an older version names only the number
        // and the computer: its sale is one of this till's saved without a
        // checkout, by that version.
        const bool sold =
            t.checkout.isEmpty()
                ? db.count(u"select count(*) from xsd d where d.xsid=? and d.jzid is null and exists "
                           u"(select 1 from xsinfo i where i.xsid=d.xsid and i.xsid_bak=?)"_s,
                           {t.billNo, t.key}) > 0
                : db.count(u"select count(*) from xsd where xsid=? and jzid=?"_s, {t.billNo, t.checkout}) > 0;
        try {
            const QString refused = (sold ? jobs.release : jobs.cancel)(t.job, t.printer);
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
                                   const std::function<HandedOverTicket(const PosSaved&)>& handOver) {
    SettleTicketBook(db, book, jobs);
    HandedOverTicket handed;
    TicketedSale result;
    try {
        std::function<void(const PosSaved&)> ticket;
        if (handOver)
            ticket = [&](const PosSaved& s) {
                handed = handOver(s);
                if (handed.job.isEmpty())
                    return;
                try {
                    book.add({handed.job, s.billNo, DraftKey(s.billNo, sale.computerName), s.checkout,
                              handed.printer});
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
        if (!handed.job.isEmpty()) {
            try {
                jobs.cancel(handed.job, handed.printer);
                book.remove(handed.job);
            } catch (const std::exception& e) {
                qWarning("held ticket %s of a sale not saved: %s", qPrintable(handed.job), e.what());
            }
        }
        throw;
    }
    if (handed.job.isEmpty())
        return result;
    try {
        result.notReleased = jobs.release(handed.job, handed.printer);
    } catch (const std::exception& e) {
        // Still noted: the next settling releases it.
        result.notReleased = QString::fromUtf8(e.what());
        result.stillHeld = true;
        return result;
    }
    try {
        book.remove(handed.job);
    } catch (const std::exception& e) {
        qWarning("held ticket %s printed, still noted: %s", qPrintable(handed.job), e.what());
    }
    return result;
}
