/*
 * Lists category names at two levels of the tree and overwrites the three commission rates on one
 * category's goods. The typed texts pass InvalidRateBox before any transaction opens, so a refused
 * text leaves kcxx untouched. The splb rows are only read here.
 */
#include "masterdata/logic/batchrates.h"

#include "kit/db/saverefused.h"

using namespace Qt::StringLiterals;

namespace {

QStringList names(const Result& r) {
    QStringList out;
    for (const Row& row : r.rows)
        out << row.text(u"lb_name");
    return out;
}

} // namespace

QStringList TopCategoryNames(Db& db) {
    return names(db.query(u"select lb_name from splb where pid=0 order by id"_s));
}

QStringList SubCategoryNames(Db& db, const QString& parent) {
    // An unknown parent makes the inner select null, and pid=null matches no row, so the list
    // comes back empty.
    return names(db.query(
        u"select lb_name from splb where pid=(select id from splb where lb_name=?) order by id"_s, {parent}));
}

std::optional<QString> InvalidRateBox(const RateTexts& r) {
    if (!Currency::parse(r.sjtc))
        return u"Edtsjtcl"_s;
    if (!Currency::parse(r.lrtc))
        return u"Edtlrtcl"_s;
    if (!Currency::parse(r.gdtc))
        return u"Edtgdtcje"_s;
    return std::nullopt;
}

int SetCategoryGoodsRates(Db& db, const QString& category, const RateTexts& r) {
    if (const auto box = InvalidRateBox(r))
        throw SaveRefused(*box == u"Edtgdtcje"_s ? u"输入的不是货币型数据！请检查。"_s
                                                 : u"输入的数据不合法！请检查。"_s,
                          u"提示"_s, SaveRefused::Kind::Error);
    Transaction t(db);
    db.nameSave(u"批量设置商品的提成"_s);
    // InvalidRateBox has parsed these same three texts, so each optional dereferenced here holds a
    // value.
    const int n = db.exec(u"update kcxx set sjtc=?, gdtc=?, lrtc=? where lbmc=?"_s,
                          {bindable(*Currency::parse(r.sjtc)), bindable(*Currency::parse(r.gdtc)),
                           bindable(*Currency::parse(r.lrtc)), category});
    t.commit();
    return n;
}
