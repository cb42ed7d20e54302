/*
 * Maps a group of columns in the settings row baseset to a struct and back, and one more column to
 * a yes/no flag. Nothing is cached, so each call goes to the database.
 */
#include "sales/logic/ticketsettings.h"

#include "app/logic/settings.h"

using namespace Qt::StringLiterals;

TicketSettings ReadTicketSettings(Db& db) {
    TicketSettings s;
    // Without a settings row the struct comes back with its texts empty instead of failing.
    if (const std::optional<Row> row = ReadBaseSetRow(db)) {
        s.printer = row->text(u"print_name");
        s.title1 = row->text(u"printtitle1");
        s.title2 = row->text(u"printtitle2");
        s.end1 = row->text(u"printend1");
        s.end2 = row->text(u"printend2");
    }
    return s;
}

void SaveTicketSettings(Db& db, const TicketSettings& s) {
    // The subquery narrows the update to the row with the lowest id; on an empty table it yields
    // null, which matches nothing, so nothing is written.
    db.exec(u"update baseset set print_name=?, printtitle1=?, printtitle2=?, printend1=?, printend2=? "
            "where id=(select min(id) from baseset)"_s,
            {s.printer.trimmed(), s.title1, s.title2, s.end1, s.end2});
}

bool PrintTicketAtCheckout(Db& db) {
    return ReadBaseSetBool(db, u"isprint_pos");
}

void SetPrintTicketAtCheckout(Db& db, bool on) {
    WriteBaseSet(db, u"isprint_pos", on ? 1 : 0);
}
