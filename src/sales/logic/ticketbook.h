#pragma once
// A sales ticket prints only for a sale in the books. The checkout hands the
// ticket to the print system held, commits, and only then releases it; a
// till that ends in between (killed, a power cut) leaves a held job that
// prints nothing. Each held job is noted in the till's ticket book, a small
// file beside the database, one per computer, from before the commit until
// it is released or cancelled, so the till settles it at its next start or
// checkout: released when the checkout that noted it saved its sale,
// cancelled when not. A job is noted with its checkout, never by the sale
// number alone, which a later sale takes again when the till ended before
// its commit.
#include "sales/logic/pos.h"

#include <QList>
#include <QString>

#include <functional>

struct HeldTicket {
    QString job;      // the print system's id
    QString billNo;   // the number the sale is saved under
    QString key;      // its lines' xsinfo.xsid_bak: the number and the computer
    QString checkout; // the checkout that saves the sale (xsd.jzid); empty in a book of an older version
    QString printer;  // the printer it waits on; empty: the default one
};

// What the till asks of the print system for a held job on `printer`: each
// returns empty when done and the print system's refusal (in Chinese) when
// it answers that the job is no longer held, and throws (std::exception, in
// Chinese, saying why) on any other failure: no answer, no scheduler
// running, a refusal. Only the answer "no longer held" strikes a job.
struct HeldJobs {
    std::function<QString(const QString& job, const QString& printer)> release;
    std::function<QString(const QString& job, const QString& printer)> cancel;
};

// A ticket handed over held: the job's id (empty: it went out at once) and
// the printer it was handed to.
struct HandedOverTicket {
    QString job;
    QString printer;
};

class TicketBook {
public:
    TicketBook(const QString& databasePath, const QString& computer);
    const QString& path() const { return path_; }
    // The held tickets noted, oldest first; an unreadable line is skipped.
    QList<HeldTicket> tickets() const;
    // Each writes the book whole or throws std::runtime_error, leaving it as
    // it was.
    void add(const HeldTicket& ticket);
    void remove(const QString& job);

private:
    void write(const QList<HeldTicket>& tickets);
    QString path_;
};

// Releases the noted jobs whose sale is in the books, saved by the very
// checkout that noted the job, and cancels the others: a sale that a later
// checkout saved under the same number is not theirs. A job stays noted for
// the next time unless the print system released or cancelled it, or
// answered that it holds it no longer. Returns the
// reasons of those that stay, for the log. Reads only: it waits on no other
// computer's lock while the print system answers.
QStringList SettleTicketBook(Db& db, TicketBook& book, const HeldJobs& jobs);

struct TicketedSale {
    PosSaved saved;
    QString notReleased; // why the saved sale's ticket was not released; empty when released
    // The ticket is still held and noted: the next checkout or opening of
    // the till releases it. False when the print system no longer holds it.
    bool stillHeld = false;
};
// The checkout with its ticket. Settles the book first (the till's next
// checkout), then saves the sale; `handOver` (none: no ticket) hands the
// ticket over held just before the commit, and the job is noted in the book
// with the checkout before the commit. A save that fails after the
// hand-over cancels the job; after the commit the job is released and
// struck from the book.
TicketedSale savePosSaleWithTicket(Db& db, const PosSale& sale, TicketBook& book, const HeldJobs& jobs,
                                   const std::function<HandedOverTicket(const PosSaved&)>& handOver);
