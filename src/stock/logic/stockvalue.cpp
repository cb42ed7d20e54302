/*
 * Turns the statistics window's filter boxes into a search condition, and parses and stores a
 * hand-set cost price. The price lives on the goods item in kcxx, not on its holdings, so one
 * update revalues them all when StockValueSelect next runs.
 */
#include "stock/logic/stockvalue.h"

#include "kit/db/saverefused.h"

using namespace Qt::StringLiterals;

SearchCondition StockValueCondition(const StockFilter& filter) {
    // The conditions name sprkinfo columns, so the result only fits a statement that selects from
    // that table.
    SearchWhereBuilder b(MatchMode::Fuzzy);
    b.text(u"sprkinfo.spbh"_s, filter.spbh)
        .text(u"sprkinfo.spmc"_s, filter.spmc)
        .text(u"sprkinfo.ys"_s, filter.ys)
        .text(u"sprkinfo.cd"_s, filter.cd)
        .text(u"sprkinfo.ck"_s, filter.ck)
        .text(u"sprkinfo.ghs"_s, filter.ghs);
    return b.result();
}

std::optional<Currency> ParseCostPrice(const QString& text) {
    const QString t = text.trimmed();
    // Only what the box lets through: digits and points, no sign.
    for (const QChar c : t)
        if (!c.isDigit() && c != u'.')
            return std::nullopt;
    // An empty text or "1.2.3" passes the loop above; it is the parse that turns these down.
    return Currency::parse(t);
}

void SetCostPrice(Db& db, const QString& spbh, Currency cbj) {
    // The box takes amounts the file cannot keep exactly: named here, not
    // refused as a bill's figures.
    if (!cbj.storable())
        RefuseFigure(u"商品〖%1〗的成本价"_s.arg(spbh), cbj, ChangeBox(u"现成本价"_s));
    Transaction t(db);
    db.nameSave(u"修改商品的成本价"_s);
    // No row updated means the goods code is gone; the throw leaves before the commit.
    if (db.exec(u"update kcxx set cbj=? where spbh=?"_s, {bindable(cbj), spbh}) == 0)
        throw SaveRefused(u"商品〖%1〗已不存在，成本价没有调整，请刷新后再试。"_s.arg(spbh));
    t.commit();
}

QStringList SerialsInWarehouse(Db& db, const QString& spbh, const QString& ck) {
    QStringList serials;
    // Not narrowed by supplier: serials of the goods item from different suppliers come back in
    // one list.
    for (const Row& r :
         db.query(u"select ch_id from spch where ck=? and spbh=? order by id"_s, {ck, spbh}).rows)
        serials << r.text(u"ch_id");
    return serials;
}
