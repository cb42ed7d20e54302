#pragma once
// The sales ticket's settings in the settings row: its printer, its two
// header and two footer lines, and whether the checkout prints it.
#include "kit/db/db.h"

#include <QString>

struct TicketSettings {
    QString printer; // empty: the system's default printer
    QString title1, title2;
    QString end1, end2;
};

TicketSettings ReadTicketSettings(Db& db);
// The texts as typed (blanks kept), the printer name trimmed; one write.
void SaveTicketSettings(Db& db, const TicketSettings& settings);

bool PrintTicketAtCheckout(Db& db);
void SetPrintTicketAtCheckout(Db& db, bool on);
