/*
 * Maintains the category tree in splb, whose rows link to their parent by id while callers and
 * goods rows refer to a category by name. Adding, editing and deleting each run their lookups and
 * writes in one transaction, so the parent's haschild mark or the goods' lbmc changes together
 * with the category row. The name check comes before the writes because the later lookups by name
 * count on one match.
 */
#include "masterdata/logic/category.h"

qint64 NextCategoryId(Db& db) {
    auto row = db.first(QStringLiteral("select id from splb order by id desc limit 1"));
    // A largest id of 7 gives 8; once row 7 is deleted, 7 is given out again.
    return row ? row->integer(u"id") + 1 : 1;
}

std::optional<CategoryRates> CategoryRatesOf(Db& db, const QString& name) {
    auto row = db.first(QStringLiteral("select gdtc,sjtc,lrtc from splb where lb_name=?"), {name});
    if (!row)
        return std::nullopt;
    return CategoryRates{row->money(u"gdtc"), row->money(u"sjtc"), row->money(u"lrtc")};
}

bool CategoryExists(Db& db, const QString& name) {
    return db.count(QStringLiteral("select count(*) as lb_count from splb where lb_name=?"), {name}) > 0;
}

CategorySave AddCategory(Db& db, const QString& parentName, const CategoryValues& values) {
    Transaction t(db);
    db.nameSave(QStringLiteral("新增商品类别"));
    if (CategoryExists(db, values.name))
        return CategorySave::Duplicate;
    qint64 id = NextCategoryId(db);
    auto parent = db.first(QStringLiteral("select id from splb where lb_name=?"), {parentName});
    qint64 pid = parent ? parent->integer(u"id") : 0;
    db.exec(QStringLiteral("insert into splb (id,lb_name,pyjm,pid,gdtc,sjtc,lrtc) values (?,?,?,?,?,?,?)"),
            {id, values.name, values.pyjm, pid, bindable(values.rates.gdtc), bindable(values.rates.sjtc),
             bindable(values.rates.lrtc)});
    // For a top-level category the parent lookup found no such name, so this update matches
    // nothing.
    db.exec(QStringLiteral("update splb set haschild=1 where lb_name=? and id=?"), {parentName, pid});
    t.commit();
    return CategorySave::Saved;
}

CategorySave EditCategory(Db& db, const QString& oldName, const CategoryValues& values) {
    Transaction t(db);
    db.nameSave(QStringLiteral("修改商品类别"));
    // An unchanged name would find the row being edited and be refused as its own duplicate.
    if (values.name != oldName && CategoryExists(db, values.name))
        return CategorySave::Duplicate;
    db.exec(QStringLiteral("update splb set lb_name=?,pyjm=?,gdtc=?,sjtc=?,lrtc=? where lb_name=?"),
            {values.name, values.pyjm, bindable(values.rates.gdtc), bindable(values.rates.sjtc),
             bindable(values.rates.lrtc), oldName});
    // Only goods need the new name; sub-categories point to the id, which stays the same.
    if (values.name != oldName)
        db.exec(QStringLiteral("update kcxx set lbmc=? where lbmc=?"), {values.name, oldName});
    t.commit();
    return CategorySave::Saved;
}

void DeleteCategory(Db& db, const QString& parentName, const QString& name) {
    Transaction t(db);
    db.nameSave(QStringLiteral("删除商品类别"));
    // The root is no row: its children have pid 0.
    auto parent = db.first(QStringLiteral("select id from splb where lb_name=?"), {parentName});
    const qint64 pid = parent ? parent->integer(u"id") : 0;
    // Counted before the delete, so the category itself is included: 1 means it is the last child,
    // while 2 leaves a sibling and keeps the mark.
    if (db.count(QStringLiteral("select count(*) as id_count from splb where \npid=?"), {pid}) <= 1)
        db.exec(QStringLiteral("update splb set haschild=0 where lb_name=?"), {parentName});
    db.exec(QStringLiteral("delete from splb where lb_name=?"), {name});
    t.commit();
}
