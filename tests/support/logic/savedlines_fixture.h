#pragma once
// Bill lines written straight into a fixture as saved lines: a save dates
// each line and files it under the saved key, and every reader of saved
// lines reads only such rows. Rows without a key are filed so; their date
// is kept, or `date` when they have none. Draft rows (with a key) stay drafts.
#include "app/logic/savedlines.h"
#include "kit/db/db.h"

inline void FileFixtureLinesAsSaved(Db& db, const QString& date = QStringLiteral("2018-10-08"),
                                    const QString& computer = QStringLiteral("PC-A")) {
    for (const SavedLineView& v : SavedLineViews)
        db.exec(QStringLiteral("update %1 set %3=%2||?, %4=coalesce(%4, ?) where %3 is null")
                    .arg(v.table, v.number, v.key, v.date),
                {computer, date});
}
