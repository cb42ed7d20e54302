#include "purchase/logic/drafts.h"

using namespace Qt::StringLiterals;

int CopyStagedReceiptLines(Db& db, const QString& billNo, const QString& draftKey) {
    Transaction tx(db);
    // Rows are numbered in the order the select yields them: staging order.
    const int copied =
        db.exec(u"insert into rkinfo (rkid, rkid_bak, spbh, spmc, peijian, ys, dw, cd, jhj, sl, zje, ch_id) "
                u"select ?, ?, spbh, spmc, peijian, ys, dw, cd, jhj, sl, zje, coalesce(ch_id, '') "
                u"from templssp order by id"_s,
                {billNo, draftKey});
    db.exec(u"delete from templssp"_s);
    tx.commit();
    return copied;
}

int DeleteDraftLines(Db& db, const DraftTable& drafts, const QString& draftKey) {
    return db.exec(u"delete from %1 where %2=?"_s.arg(drafts.table, drafts.keyColumn), {draftKey});
}

Currency DraftTotal(Db& db, const DraftTable& drafts, const QString& draftKey) {
    const QVariant total =
        db.scalar(u"select (case when count(*)>0 then sum(%3) else 0 end) from %1 where %2=?"_s.arg(
                      drafts.table, drafts.keyColumn, drafts.amountColumn),
                  {draftKey});
    return Currency::fromDouble(total.toDouble());
}

int MoveDraftLines(Db& db, const DraftTable& drafts, const QString& oldKey, const QString& newBillNo,
                   const QString& newKey) {
    if (oldKey == newKey)
        return 0;
    return db.exec(
        u"update %1 set %2=?, %3=? where %3=?"_s.arg(drafts.table, drafts.numberColumn, drafts.keyColumn),
        {newBillNo, newKey, oldKey});
}

std::optional<QString> FirstDuplicateSerial(const QStringList& serials) {
    for (qsizetype i = 0; i < serials.size(); ++i)
        for (qsizetype j = i + 1; j < serials.size(); ++j)
            if (!serials[j].isEmpty() && serials[i] == serials[j])
                return serials[i];
    return std::nullopt;
}

std::optional<QString> FirstSerialInStock(Db& db, const QStringList& serials) {
    for (const QString& s : serials) {
        const QString serial = s.trimmed();
        if (serial.isEmpty())
            continue;
        if (db.count(u"select count(*) as CHCount from spch where ch_id=?"_s, {serial}) > 0)
            return serial;
    }
    return std::nullopt;
}

void ClearStaging(Db& db) {
    db.exec(QStringLiteral("delete from templssp"));
}
