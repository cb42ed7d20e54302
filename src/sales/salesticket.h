#pragma once
// The small paper ticket of a point-of-sale checkout: a 58 mm layout kept
// here rather than as a file beside the program, so it cannot be lost and
// the designer never offers it. Four texts and the printer come from the
// settings row; the rest from the sale just saved.
#include "kit/db/currency.h"
#include "kit/report/report.h"
#include "sales/logic/ticketbook.h"
#include "sales/logic/ticketsettings.h"

#include <QString>

class DataSet;
class Db;

struct SalesTicket {
    QString saleNo;
    QString customer;
    QString handler;
    QString cashier; // the signed-in operator
    QString clock;   // the screen's clock text
    qint64 quantity = 0;
    QString due; // the amount due as shown, two decimals
    Currency tendered;
    QString change; // as shown, two decimals
};

// The layout, for the checkout's report.
ReportTemplate SalesTicketLayout();
// The layout with its memos filled from the settings row and the ticket;
// `lines` (the sale's working lines) feeds the line band and must outlive it.
Report SalesTicketReport(Db& db, const SalesTicket& ticket, const DataSet& lines);
// The settings' header and footer texts as the ticket prints them: each cut
// to what its one-line box holds.
TicketSettings TicketTextsThatPrint(const TicketSettings& settings);
// The settings' ticket printer; empty: the system default.
QString TicketPrinter(Db& db);
// Fills the layout and hands it straight to `printer` (looked up with
// LookUpPrinter before the sale's save began), with no dialog, held under
// the job title `title` (TicketJobTitle): the print system prints it once
// released after the sale's commit. Returns the job's id; empty where jobs
// cannot be held and it went out at once. Throws ReportError when it cannot
// print, TicketMayBeQueued when the print system may hold it all the same;
// either says what the cashier can do (TicketNotPrintedText).
QString PrintSalesTicket(Db& db, const SalesTicket& ticket, const DataSet& lines, const QString& printer,
                         const QString& title);
// What the checkout says when the ticket cannot be printed, from the print
// system's failure: what happened and what the cashier can do about it
// (start the print service, check the printer in the ticket settings, call
// the administrator), and that F1 sells without a ticket.
QString TicketNotPrintedText(const ReportError& e);
// The print system's release, cancel and list of held tickets.
HeldJobs TicketJobs();
// What the till of `computer` tells the cashier of the held tickets a
// settling could not settle. Of those the print system lists under titles
// too short to tell: that each is still held, and how to print it (a saved
// sale's) or cancel it (an unsaved one's) by hand. Of those it does not
// list: how to print a saved sale's again, should it not have printed, and
// how to cancel an unsaved one's, should it show up.
QString HeldTicketsText(const SettledTickets& settled, const QString& computer);
