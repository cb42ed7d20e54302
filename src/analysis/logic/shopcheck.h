#pragma once
// The shop checker as the shop owner runs it (qyshopdb check), on a file or
// a shop on a server. A file is read into a copy of its own the way a
// backup reads it, so that the check, however long, never holds another
// computer's save off; a shop on a server is read in one snapshot, which
// holds nobody off.
#include <QString>
#include <QStringList>

#include <functional>

// The checker's findings for the shop at `where` (a file, or a server's
// connection string). A file of an earlier version is checked as this
// version would have it, upgraded in its copy; the copy is made in a
// working folder inside `workParent`, gone afterwards. `say` hears what is
// going on; `checking` runs once the shop is ready to be read, before the
// rules. Throws BackupError or DbError in the owner's words when the shop
// cannot be checked (not there, not a shop, a later version's, ...).
QStringList CheckShopAt(const QString& where, const QString& password, const QString& workParent,
                        const std::function<void(const QString&)>& say,
                        const std::function<void()>& checking = {});

// A connection string or URI, not a file's name: also what may be one
// mistyped ("postgresq://", "postgresql:/", "user:secret@host"), which may
// hold a password all the same. A file that is there is a file.
bool IsServerAddress(const QString& where);
