#pragma once
// A sales ticket prints only for a sale in the books. The checkout makes an
// identity of its own (NewCheckoutId), notes it in the till's ticket book, a
// small file of each computer's own beside the database file (for a
// database on a server: in the program's folder, one per database), hands the ticket to the
// print system held under a title that names that identity and the
// computer, commits, and only then releases it. A till that ends in between
// (killed, a power cut) leaves a held job that prints nothing, and the
// note: its next opening or checkout settles it, found by its id, or by its
// title when the till ended before it read the id. Released only for the
// sale of this computer that carries that very identity, cancelled
// otherwise. A job is never named by the sale number, nor by anything the
// file hands out: a later sale takes the number again when the till ended
// before its commit, and a restore puts the file's counters back. Nor is it
// acted on by its id alone: a print system that lost its queue gives its
// ids again, so a noted id is acted on only while the print system lists
// it under this checkout's title. A list that cuts titles within the
// checkout cannot say whose a job is: such a note stays, and the cashier is
// told how to print or cancel its ticket by hand.
#include "sales/logic/pos.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

struct HeldTicket {
    QString job;      // the print system's id; empty while the hand-over has not told it
    QString billNo;   // the number the sale is saved under (before the save: the number shown)
    QString key;      // its lines' xsid_bak: the number and the computer
    QString checkout; // the checkout that saves the sale (xsd.jzid); empty in a book of an older version
    QString printer;  // the printer it waits on; empty: the default one
};

// The title of the print job of a checkout's ticket: the checkout first, in
// 22 characters, then the computer, within what the print system's list
// shows of a title (its first 39 bytes), so that it is found there again.
QString TicketJobTitle(const QString& computer, const QString& checkout);
// What a title as a list shows it (cut to its first bytes, padded) says of
// the checkout's ticket. A title of the earlier form ("小票 " before the
// checkout) counts.
enum class ListedTitle {
    Other, // another's job
    Mine,  // the checkout whole, and the rest as far as it goes
    // Cut within the checkout (or no title at all) and agreeing as far as it
    // goes: it may be this checkout's ticket or another's.
    Unclear,
};
ListedTitle ReadTicketJobTitle(const QString& listed, const QString& computer, const QString& checkout);
// Whether two ids name the same job: the print system lists a job by its
// number alone ("3" for "小票机-3"), and numbers are one series over all its
// printers.
bool SameJobId(const QString& a, const QString& b);

// A job the print system lists as not finished with.
struct ListedJob {
    QString id;
    QString title;
};

// What the till asks of the print system for a held job on `printer`:
// release and cancel each return empty when done and the print system's
// refusal (in Chinese) when it answers that the job is no longer held, and
// throw (std::exception, in Chinese, saying why) on any other failure: no
// answer, no scheduler running, a refusal. Only the answer "no longer held"
// strikes a job. `list` gives the jobs not finished with, or throws when
// the print system gives no list.
struct HeldJobs {
    std::function<QString(const QString& job, const QString& printer)> release;
    std::function<QString(const QString& job, const QString& printer)> cancel;
    std::function<QList<ListedJob>()> list;
};

// Thrown by a hand-over that failed without knowing whether the print
// system queued the ticket all the same (no answer, its command killed, an
// answer that names no job): the note stays, and the next settling finds
// the job, if any, by its title.
class TicketMayBeQueued : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TicketBook {
public:
    // The book of `computer` for the database `db`; `localFolder` is this
    // computer's own folder (the program's), where the book of a database on
    // a server is kept.
    TicketBook(const Db& db, const QString& computer, const QString& localFolder);
    // The book of `computer` beside the database file `databasePath`.
    TicketBook(const QString& databasePath, const QString& computer);
    const QString& path() const { return path_; }
    const QString& computer() const { return computer_; }
    // The held tickets noted, oldest first; an unreadable line is skipped.
    QList<HeldTicket> tickets() const;
    // Each writes the book whole or throws std::runtime_error, leaving it as
    // it was. note() fills in the job of a note of the same checkout that
    // has none yet, or adds the ticket; strike() takes out the note of that
    // checkout and job.
    void note(const HeldTicket& ticket);
    void strike(const HeldTicket& ticket);

private:
    void write(const QList<HeldTicket>& tickets);
    QString path_;
    QString computer_;
};

// A noted ticket whose job the print system lists only under a title cut
// within its checkout: no settling can tell it from another's job, so it is
// neither released nor cancelled, and stays held and noted until someone
// prints or cancels it by hand.
struct UnclearTicket {
    HeldTicket note;
    bool saleSaved = false; // its checkout saved its sale: it is to print; else to be cancelled
    QList<ListedJob> jobs;  // the listed jobs it may be
};

struct SettledTickets {
    QStringList stayed;           // why each note that stays stays, for the log
    QList<UnclearTicket> unclear; // those of them that the list cannot tell
};

// Releases the noted jobs whose sale is in the books, a sale of this
// computer saved by the very checkout that noted the job, and cancels the
// others: a sale that a later checkout or another computer saved under the
// same number is not theirs, nor is any after a restore took theirs out.
// Every job is first looked up in the print system's list: a noted id is
// acted on only where the list shows it under the note's title (a print
// system that lost its queue gives the id to another's job, which is left
// alone); a note without a job takes the jobs of its title, one released
// at most, any other cancelled. A note whose job the list does not show so
// is struck, as is one of an older version, which names no checkout. A
// job stays noted for the next time unless the print system released or
// cancelled it, or answered that it holds it no longer; without a list
// every note stays, and so does a note whose job the list may show under a
// title too short to tell (UnclearTicket). Reads only: it waits on no other
// computer's lock while the print system answers.
SettledTickets SettleTicketBook(Db& db, TicketBook& book, const HeldJobs& jobs);

// How the checkout hands its ticket over.
struct TicketHandOver {
    QString printer; // as looked up before the save: the one the ticket's messages name
    // Hands the ticket of the sale over held under `title`; returns the
    // job's id, empty when it went out at once (no job to hold). Throws
    // TicketMayBeQueued or any other exception when it is not handed over.
    std::function<QString(const PosSaved& sale, const QString& title)> submit;
};

struct TicketedSale {
    PosSaved saved;
    QString notReleased; // why the saved sale's ticket was not released; empty when released
    // The ticket is still held and noted: the next checkout or opening of
    // the till releases it. False when the print system no longer holds it.
    bool stillHeld = false;
    // Tickets of earlier checkouts that the settling before the save could
    // not tell in the print system's list.
    QList<UnclearTicket> unclear;
};
// The checkout with its ticket. Settles the book first (the till's next
// checkout), then, with a ticket, makes the checkout's identity and notes it
// before the save begins; `ticket` hands the ticket over held just before
// the commit. A save that fails after the hand-over cancels the job; after
// the commit the job is released and the note struck. A commit in doubt
// (CommitInDoubt) leaves the job held and noted for the next settling.
// Without a ticket the sale is saved as savePosSale saves it.
TicketedSale savePosSaleWithTicket(Db& db, const PosSale& sale, TicketBook& book, const HeldJobs& jobs,
                                   const std::optional<TicketHandOver>& ticket);
