#include "sales/logic/ticketbook.h"

#include "purchase/logic/billno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

std::runtime_error bookError(const QString& path, const QString& why) {
    qWarning("ticket book %s: %s", qPrintable(path), qPrintable(why));
    return std::runtime_error(
        u"无法记录小票打印任务（文件 %1）：%2"_s.arg(QDir::toNativeSeparators(path), why).toStdString());
}

} // namespace

namespace {

// The print system's list shows a title's first 39 bytes.
constexpr int ListedTitleBytes = 39;

// A checkout as its ticket's title names it: its 128 bits in 22 characters;
// a number of an older version as it is.
QString checkoutInTitle(const QString& checkout) {
    const QUuid id(checkout);
    return !id.isNull() && id.toString(QUuid::WithoutBraces) == checkout
               ? QString::fromLatin1(
                     id.toRfc4122().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
               : checkout;
}

// `head`, then the computer's name cut to what the list shows.
QString withComputer(QString title, const QString& computer) {
    qsizetype bytes = title.toUtf8().size();
    for (const QChar c : computer) {
        const qsizetype more = QString(c).toUtf8().size();
        if (bytes + more > ListedTitleBytes || c.isSpace() || c.category() == QChar::Other_Control)
            break;
        title += c;
        bytes += more;
    }
    return title.trimmed();
}

} // namespace

QString TicketJobTitle(const QString& computer, const QString& checkout) {
    // The checkout comes first: a list that cuts titles shorter still shows
    // it whole; the computer's name is cut to what is left.
    return withComputer(checkoutInTitle(checkout) + u" 小票 "_s, computer);
}

ListedTitle ReadTicketJobTitle(const QString& listed, const QString& computer, const QString& checkout) {
    // A list cuts a title by bytes, perhaps within a character, and pads it.
    QString shown = listed.trimmed();
    while (shown.endsWith(QChar::ReplacementCharacter))
        shown.chop(1);
    const QString named = checkoutInTitle(checkout);
    if (checkout.isEmpty() || named.isEmpty())
        return ListedTitle::Other;
    // The earlier form put "小票 " first; a job of it may still be held.
    const struct {
        QString head, whole;
    } forms[] = {{named, TicketJobTitle(computer, checkout)},
                 {u"小票 "_s + named, withComputer(u"小票 "_s + named + u' ', computer)}};
    ListedTitle read = ListedTitle::Other;
    for (const auto& f : forms) {
        // What is shown agrees as far as it goes; it tells only when it shows
        // the checkout whole.
        if (!f.whole.startsWith(shown))
            continue;
        if (shown.size() >= f.head.size())
            return ListedTitle::Mine;
        read = ListedTitle::Unclear;
    }
    return read;
}

bool SameJobId(const QString& a, const QString& b) {
    const auto number = [](const QString& id) { return id.section(u'-', -1); };
    return !a.isEmpty() && number(a) == number(b);
}

namespace {
// Computers may share the database's folder: each keeps a book of its own,
// its name made safe for a file name.
QString bookName(const QString& computer) {
    return u"ticketjobs-"_s + QString::fromLatin1(QUrl::toPercentEncoding(computer, {}, "%")) + u".txt"_s;
}
} // namespace

TicketBook::TicketBook(const Db& db, const QString& computer, const QString& localFolder)
    : path_(db.localFile(bookName(computer), localFolder)), computer_(computer) {}

TicketBook::TicketBook(const QString& databasePath, const QString& computer)
    : path_(QFileInfo(databasePath).absoluteDir().filePath(bookName(computer))), computer_(computer) {}

QList<HeldTicket> TicketBook::tickets() const {
    QList<HeldTicket> out;
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // A book of an older version notes no checkout and no printer; a
        // note made before the hand-over has no job yet.
        const QStringList parts = QString::fromUtf8(line).split(u'\t');
        if ((parts.size() == 3 || parts.size() == 5) && (!parts[0].isEmpty() || !parts.value(3).isEmpty()))
            out << HeldTicket{parts[0], parts[1], parts[2], parts.value(3), parts.value(4)};
    }
    return out;
}

void TicketBook::write(const QList<HeldTicket>& tickets) {
    if (tickets.isEmpty()) {
        if (QFile::exists(path_) && !QFile::remove(path_))
            throw bookError(path_, u"无法删除"_s);
        return;
    }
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

namespace {

bool sameNote(const HeldTicket& a, const HeldTicket& b) {
    return a.checkout == b.checkout && a.job == b.job;
}

} // namespace

void TicketBook::note(const HeldTicket& ticket) {
    QList<HeldTicket> all = tickets();
    const auto waiting = std::find_if(all.begin(), all.end(), [&](const HeldTicket& t) {
        return !ticket.checkout.isEmpty() && t.checkout == ticket.checkout && t.job.isEmpty();
    });
    if (waiting != all.end())
        *waiting = ticket;
    else
        all << ticket;
    write(all);
}

void TicketBook::strike(const HeldTicket& ticket) {
    QList<HeldTicket> all = tickets();
    if (all.removeIf([&](const HeldTicket& t) { return sameNote(t, ticket); }) > 0)
        write(all);
}

namespace {

// Whether the checkout that noted the ticket saved its sale: a sale of this
// computer that carries exactly that checkout.
bool saleSaved(Db& db, const HeldTicket& t, const QString& computer) {
    return db.count(u"select count(*) from xsd d where d.jzid=? and exists "
                    u"(select 1 from xsinfo i where i.xsid=d.xsid and i.xsid_bak=d.xsid || ?)"_s,
                    {t.checkout, computer}) > 0;
}

} // namespace

SettledTickets SettleTicketBook(Db& db, TicketBook& book, const HeldJobs& jobs) {
    SettledTickets settled;
    const QList<HeldTicket> notes = book.tickets();
    if (notes.isEmpty())
        return settled;
    // The print system's list, read once: no job is acted on that it does
    // not show under its note's title.
    std::optional<QList<ListedJob>> listed;
    QString unlisted;
    try {
        if (!jobs.list)
            throw std::runtime_error("无法查看所有打印机的打印队列。");
        listed = jobs.list();
    } catch (const std::exception& e) {
        unlisted = QString::fromUtf8(e.what());
    }
    const auto stay = [&](const HeldTicket& t, const QString& why) {
        settled.stayed << why;
        qWarning("held ticket %s of checkout %s: %s", qPrintable(t.job), qPrintable(t.checkout),
                 qPrintable(why));
    };
    for (const HeldTicket& t : notes) {
        try {
            if (!listed)
                throw std::runtime_error(unlisted.toStdString());
            // A note of an older version names no checkout: its job cannot be
            // told from another's of the same id, and is left as it is.
            const bool sold = !t.checkout.isEmpty() && saleSaved(db, t, book.computer());
            QStringList found;
            QList<ListedJob> unclear;
            for (const ListedJob& j : *listed) {
                if (!t.job.isEmpty() && !SameJobId(j.id, t.job))
                    continue;
                switch (ReadTicketJobTitle(j.title, book.computer(), t.checkout)) {
                case ListedTitle::Mine:
                    found << (t.job.isEmpty() ? j.id : t.job);
                    break;
                case ListedTitle::Unclear:
                    unclear << j;
                    break;
                case ListedTitle::Other:
                    if (!t.job.isEmpty())
                        qWarning("held ticket %s of checkout %s: the print system holds another's job under "
                                 "that id (\"%s\"), left alone",
                                 qPrintable(t.job), qPrintable(t.checkout), qPrintable(j.title));
                    break;
                }
            }
            if (!unclear.isEmpty()) {
                // Acting on a job that may be another's, or taking its note
                // out while it may be this one's, would print a ticket for no
                // sale or leave this one held for good: it stays, and whoever
                // prints or cancels it by hand is told.
                settled.unclear.append({t, sold, unclear});
                stay(t, u"打印系统列出的任务名称太短，认不出是不是这张小票的任务。"_s);
                continue;
            }
            for (qsizetype i = 0; i < found.size(); ++i) {
                const QString& job = found[i];
                // A checkout hands its ticket over once: a second job of its
                // title is none of its sale's.
                const QString refused = (sold && i == 0 ? jobs.release : jobs.cancel)(job, t.printer);
                if (!refused.isEmpty())
                    qWarning("held ticket %s: %s", qPrintable(job), qPrintable(refused));
            }
            book.strike(t);
        } catch (const std::exception& e) {
            stay(t, QString::fromUtf8(e.what()));
        }
    }
    return settled;
}

TicketedSale savePosSaleWithTicket(Db& db, const PosSale& sale, TicketBook& book, const HeldJobs& jobs,
                                   const std::optional<TicketHandOver>& ticket) {
    TicketedSale result;
    result.unclear = SettleTicketBook(db, book, jobs).unclear;
    if (!ticket) {
        result.saved = savePosSale(db, sale);
        return result;
    }
    PosSale withTicket = sale;
    withTicket.checkout = NewCheckoutId();
    // Noted before anything is handed over: a till that ends from here on
    // leaves the note, and its job is found by its title.
    const HeldTicket noted{{}, sale.saleNo, DraftKey(sale.saleNo, sale.computerName), withTicket.checkout,
                           ticket->printer};
    try {
        book.note(noted);
    } catch (const std::exception& e) {
        throw std::runtime_error(
            u"小票打印失败，本单没有保存：%1"_s.arg(QString::fromUtf8(e.what())).toStdString());
    }
    const auto strike = [&](const HeldTicket& t) {
        try {
            book.strike(t);
        } catch (const std::exception& e) {
            qWarning("held ticket of checkout %s settled, still noted: %s", qPrintable(t.checkout), e.what());
        }
    };
    QString job;
    QString savedNo = sale.saleNo;
    try {
        result.saved = savePosSale(db, withTicket, [&](const PosSaved& s) {
            savedNo = s.billNo;
            job = ticket->submit(s, TicketJobTitle(sale.computerName, s.checkout));
        });
    } catch (const TicketMayBeQueued&) {
        // Nothing was saved; whether the print system took the ticket is not
        // known. The note stays: the next settling cancels the job, if any.
        throw;
    } catch (const CommitInDoubt& e) {
        // The sale may be in the books: its ticket is neither printed nor
        // cancelled, but stays held and noted with its job, and the next
        // settling, once the server answers, releases it for a sale saved
        // and cancels it otherwise.
        if (job.isEmpty()) {
            strike(noted);
            throw;
        }
        HeldTicket handed = noted;
        handed.job = job;
        handed.billNo = savedNo;
        handed.key = DraftKey(savedNo, sale.computerName);
        try {
            book.note(handed);
        } catch (const std::exception& written) {
            // The note without its job stays: found by its title.
            qWarning("held ticket %s noted without its id: %s", qPrintable(job), written.what());
        }
        throw CommitInDoubt(
            e.text() + u"\n小票暂不打印，留在打印队列里：服务器恢复应答后，本机下次结账或重新打开 POS "
                       u"销售窗口时，本单已经保存就打印它，没有保存就取消它。"_s,
            e.code(), e.sql());
    } catch (...) {
        // Nothing was saved: the ticket never prints. A job the print
        // system keeps all the same stays noted, so the next settling
        // cancels it.
        if (job.isEmpty()) {
            strike(noted);
            throw;
        }
        HeldTicket handed = noted;
        handed.job = job;
        try {
            jobs.cancel(job, ticket->printer);
            strike(noted);
        } catch (const std::exception& e) {
            qWarning("held ticket %s of a sale not saved: %s", qPrintable(job), e.what());
            try {
                book.note(handed);
            } catch (const std::exception&) {
                // The note without its job stays: found by its title.
            }
        }
        throw;
    }
    if (job.isEmpty()) {
        // It went out at once: there is no job to hold.
        strike(noted);
        return result;
    }
    try {
        result.notReleased = jobs.release(job, ticket->printer);
    } catch (const std::exception& e) {
        // Still noted, now with its job: the next settling releases it.
        result.notReleased = QString::fromUtf8(e.what());
        result.stillHeld = true;
        HeldTicket handed = noted;
        handed.job = job;
        handed.billNo = result.saved.billNo;
        handed.key = DraftKey(result.saved.billNo, sale.computerName);
        try {
            book.note(handed);
        } catch (const std::exception& written) {
            qWarning("held ticket %s noted without its id: %s", qPrintable(job), written.what());
        }
        return result;
    }
    strike(noted);
    return result;
}
