#pragma once
// The save order (djxh): every save of a bill that moves stock (or, a price
// protection, its cost price) takes the next place in it, and so do a
// removal and a restore, which leave no bill there. The sequence hands out each place once, also after its
// bill was removed, so the newest place handed out names the state of the file.
#include "kit/db/db.h"

#include <QStringView>

// The newest place handed out, as an SQL expression.
inline constexpr QStringView NewestOrderPlace =
    u"max((select coalesce(max(id),0) from djxh), "
    u"(select coalesce(max(seq),0) from sqlite_sequence where name='djxh'))";
// The same, read now.
qint64 ReadNewestOrderPlace(Db& db);
// Takes the place after the newest handed out, and after `past`, for what
// leaves no bill in the order (a removal, a restore): inserting it moves the
// sequence on, so it is never handed out again.
qint64 TakeOrderPlace(Db& db, qint64 past = 0);

// A restore takes the save order back to the backup's. So that no place is
// handed out twice, the restored file's order goes on past the newest place
// the replaced file had handed out, and the restore notes that first place
// in djsc under this mark: a book read before it (a count listed then) is
// of a file that is gone.
inline constexpr QStringView RestoreMark = u"hf";
// An upgrade in place notes its place the same way: an earlier version may
// have removed bills without noting which holdings they had moved, so a
// book read before the upgrade is judged as one read before a restore.
inline constexpr QStringView UpgradeMark = u"sj";

// Takes a place as TakeOrderPlace does and notes it in djsc under `mark`
// (RestoreMark, UpgradeMark); returns the row noted.
qint64 NoteFileMark(Db& db, QStringView mark, qint64 past = 0);
