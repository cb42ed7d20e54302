/*
 * Turns a short typed text into one stored name. The kind selects a fixed statement and the way
 * the text is bound, and the first row gives the name, plus three rates for a category. Each
 * statement orders by id, so of several matches the lowest id wins.
 */
#include "masterdata/logic/quicklocate.h"

namespace {

struct Lookup {
    const char16_t* sql;
    bool likeText; // the text is searched as a part (%t%)
    // Has to equal the number of ? marks in sql, because the same text is bound once for each
    // mark.
    int textParams;
};

Lookup lookupOf(LocateKind kind) {
    switch (kind) {
    case LocateKind::UnitExact:
        return {u"select dwmc from jldw where pyjm=? or dwmc=? order by id", false, 2};
    case LocateKind::ColourExact:
        return {u"select ysmc from ys where pyjm=? or ysmc=? order by id", false, 2};
    case LocateKind::CustomerInitials:
        return {u"select khmc from khxx where pyjm like ? order by id", true, 1};
    case LocateKind::SupplierInitials:
        return {u"select ghsmc from ghsxx where pyjm like ? order by id", true, 1};
    case LocateKind::WarehouseInitials:
        return {u"select ckmc from ckxx where pyjm like ? order by id", true, 1};
    case LocateKind::ColourInitials:
        return {u"select ysmc from ys where pyjm like ? order by id", true, 1};
    case LocateKind::UnitInitials:
        return {u"select dwmc from jldw where pyjm like ? order by id", true, 1};
    case LocateKind::Employee:
        return {u"select xm from ygxx where gh=? or pyjm=? order by id", false, 2};
    case LocateKind::Category:
        // The brackets make both exclusions apply to either alternative; "and" binds tighter than
        // "or", so without them a short-code match could return an excluded row.
        return {u"select lb_name,gdtc,sjtc,lrtc from splb where (pyjm like ? or lb_name like ?) and "
                u"lb_name<>'所有类别' and lb_name<>'配件类' order by id",
                true, 2};
    }
    throw DbError(QStringLiteral("unknown lookup"));
}

} // namespace

// Several names may match: the first made is found, on either engine.
std::optional<LocateMatch> QuickLocateByPinyin(Db& db, LocateKind kind, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const Lookup lookup = lookupOf(kind);
    // Typed "zs" is bound as "%zs%" for CustomerInitials but as plain "zs" for Employee.
    const QString bound = lookup.likeText ? QStringLiteral("%") + t + QStringLiteral("%") : t;
    QVariantList params;
    for (int i = 0; i < lookup.textParams; ++i)
        params << bound;
    auto row = db.first(QString::fromUtf16(lookup.sql), params);
    if (!row)
        return std::nullopt;
    // Read by position, so a statement has to select the name as its first column.
    LocateMatch match{row->value(0).toString(), std::nullopt};
    if (kind == LocateKind::Category)
        match.rates = CategoryRates{row->money(u"gdtc"), row->money(u"sjtc"), row->money(u"lrtc")};
    return match;
}
