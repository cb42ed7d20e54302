#pragma once
// Finding a handset however its serial was typed. Every serial the program
// writes is in its one form (kit/text/serial.h); an older version wrote what
// was typed, so a file may hold "ab1 " for the handset now typed "AB1", or
// even "ab1" and "AB1" for one handset. Those rows stay as they are: the
// upgrade lists each such writing under its one form (`chxf`), and every
// lookup goes through that list, on its index, so that the saves and the
// searches treat every writing of a handset as that one handset.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

class Db;

// The condition that `column` names the handset whose one form is bound
// twice after it (SerialParams): that form, or a writing an older version
// stored for it. Exact, on the column's index.
QString SerialIs(QStringView column);
// The same for a fragment of a serial (bound twice as "%FORM%").
QString SerialLike(QStringView column);
QVariantList SerialParams(const QString& form);
// The values of SerialIs or SerialLike for a serial in any writing: as typed,
// or as a row stores it (which may be an older version's writing).
QVariantList SerialParamsOf(const QString& writing);
// The condition that `column` names the same handset as the serial stored
// in `other` (a column of another row), in whichever writings the two rows
// keep it: for the statements that join a handset's rows.
QString SameHandset(QStringView column, QStringView other);

// Every writing the shop may hold the handset typed as `typed` under: its
// one form first, then those an older version stored, in text order. Empty
// for a blank serial.
QStringList SerialWritings(Db& db, const QString& typed);

// The writing under which the shop keeps the handset typed as `typed`: its
// one form, unless only an older version's writing names it in the shop;
// of several writings, the one in stock, else the one that moved last, else
// the one a customer holds. Empty for a blank serial.
QString StoredSerial(Db& db, const QString& typed);
// The same for a bill's serials, in their order (blank ones stay empty),
// with one reading of the older writings for the whole bill.
QStringList StoredSerials(Db& db, const QStringList& typed);

// Why the first of the serials `typed` that a person could not tell from
// another cannot come in as a new handset (SerialFault); empty when each
// one can, or names a handset the shop already knows (in stock, moved in
// its ledger, with a customer or in a repair order), which stays found and
// sellable under its serial.
QString NewSerialFault(Db& db, const QStringList& typed);
// The same, thrown as SaveRefused.
void RefuseNewSerialFaults(Db& db, const QStringList& typed);

// The writings of the shop's serials that are not in the one form, each
// with that form: what the upgrade lists in `chxf`. Reads every table that
// names a handset.
QList<QPair<QString, QString>> OlderSerialWritings(Db& db);
// The tables that name handsets by serial (`ch_id`).
inline constexpr QStringView SerialTables[] = {u"spch",  u"spzhd",    u"xsspinfo", u"xsjl",        u"hgjl",
                                               u"rkinfo", u"thinfo",  u"xsinfo",   u"xsthinfo",    u"dbinfo",
                                               u"wxd",    u"templssp", u"temp_xsinfo"};
