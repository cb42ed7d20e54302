#pragma once
// The stock transfer: its save moves each line's serial and quantity from
// the source warehouse to the destination (the holding of the same goods
// code and supplier, created there when missing) and stores the bill
// (`dbd`, the lines of `dbinfo` from draft to final); its removal moves them
// back. Neither touches the goods items' stock, the ledger or any money.
#include "kit/db/db.h"
#include "purchase/logic/drafts.h"

#include <QDate>
#include <QList>
#include <QString>

// The transfer's draft lines: no price, no amount; each line keeps the
// supplier of the holding it was picked from.
inline constexpr DraftTable TransferDrafts{u"dbinfo", u"dbid", u"dbid_bak", u"", u"", u"ghs", u"ghs"};

// Copies the picker's staged lines into the transfer's draft lines (see
// CopyStagedLines), each marked with the source warehouse they were picked
// from (`dcck`), in one transaction: drafts left from an earlier opening
// bring their source back with them. Returns the number of lines added.
int CopyTransferPicks(Db& db, const QString& billNo, const QString& draftKey, const QString& source,
                      const QString& computer);

// What the transfer window holds when it saves. Texts are trimmed by the save.
struct TransferHeader {
    QString billNo; // shown number, "DB"...
    QDate date;
    QString source;
    QString destination;
    QString handler;
    QString remark;
    QString computerName;
    QString operatorName; // CurrentOperator
};

// Saves the transfer whose lines are the draft rows `lineIds`, in the order
// the window shows them; returns the number saved under (a taken one is
// replaced). Refused before anything is written (SaveRefused): no lines, the
// same warehouse twice, a serial repeated or no longer in the source
// warehouse, a source holding missing or short of what the lines take from
// it together, no number left for the day. Commits before it returns (or
// leaves the commit to the caller's open transaction).
QString saveTransfer(Db& db, const TransferHeader& header, const QList<qint64>& lineIds);
