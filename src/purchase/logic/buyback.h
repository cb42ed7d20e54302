#pragma once
// A handset is its customer's exactly while its sold records stand: the
// sold-serial row (`xsspinfo`) that the repair intake looks up and the
// returnable row (`xsjl`) that the sales return lists. A receipt that brings
// a sold handset back (bought back, from whoever offers it) takes them off
// and keeps them in `hgjl`, so that a handset has at most one sold record,
// that of the sale it last left on; a removal of the receipt puts them back
// as they were.
#include "kit/db/db.h"

#include <QString>

// Takes the serial's sold records (under any goods code) off into the
// keeping of receipt `rkid`. Part of the receipt's save.
void TakeOffItsCustomer(Db& db, const QString& rkid, const QString& chId);
// Puts back every record receipt `rkid` took off, each under the id it had
// while that id is free. Part of the receipt's removal.
void PutBackWithItsCustomer(Db& db, const QString& rkid);
