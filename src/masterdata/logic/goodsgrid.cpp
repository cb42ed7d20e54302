/*
 * Supplies the goods list's queries and turns the stored layout into grid columns. GoodsGridDesign
 * gives the starting columns, ReadFieldShow the stored rows in order, and ApplyFieldShow lays row
 * i over column i, so row order decides what a column displays. SaveGoodsGridLayout goes the other
 * way but finds its rows by field name, not by position.
 */
#include "masterdata/logic/goodsgrid.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

QString GoodsListSelect() {
    // The text ends without a space, so whatever is appended has to begin with one.
    return u"select id,spbh,spmc,peijian,dw,cd,bxsj,kcsl,jj,sj,pfj,zjjj,zjjhrq,\n"
           u"cbj,kcsx,kcxx,gdtc,sjtc,lrtc,bz,pyjm,lbmc from kcxx"_s;
}

QString AllGoodsSql() {
    return GoodsListSelect() + u" order by id"_s;
}

QString CategoryGoodsSql() {
    return GoodsListSelect() + u" where \nlbmc=? order by id"_s;
}

bool GoodsFieldLeftAligned(const QString& field) {
    return field == u"spmc" || field == u"peijian" || field == u"bz";
}

// The two rates are percentages, while gdtc is an amount and belongs to the money list. A field in
// no group, such as kcsl, gets an empty format.
QString GoodsFieldFormat(const QString& field) {
    if (field == u"bxsj")
        return u"#0个月"_s;
    if (field == u"sjtc" || field == u"lrtc")
        return u"###0.00%"_s;
    static const QStringList money = {u"jj"_s, u"sj"_s, u"pfj"_s, u"zjjj"_s, u"cbj"_s, u"gdtc"_s};
    return money.contains(field) ? u"###0.00"_s : QString();
}

QList<GoodsGridColumn> GoodsGridDesign() {
    struct Design {
        const char16_t* field;
        const char16_t* title;
        int width;
    };
    // The order matters: an entry's place here is the column index that the stored rows are
    // matched against.
    static const Design design[] = {
        {u"spbh", u"商品编号", 80},     {u"spmc", u"商品名称", 130},   {u"peijian", u"附带配件", 100},
        {u"dw", u"单位", 46},           {u"cd", u"产地", 66},          {u"bxsj", u"保修时间(月)", 80},
        {u"kcsl", u"库存数量", 66},     {u"jj", u"预设进价", 70},      {u"sj", u"预设售价", 70},
        {u"pfj", u"预设批发价", 70},    {u"zjjj", u"最近进价", 70},    {u"zjjhrq", u"最近进货日期", 80},
        {u"cbj", u"成本价", 70},        {u"kcsx", u"库存上限", 70},    {u"kcxx", u"库存下限", 70},
        {u"gdtc", u"固定提成金额", 80}, {u"sjtc", u"售价提成率%", 80}, {u"lrtc", u"利润提成率%", 80},
        {u"bz", u"   备注", 150},
    };
    QList<GoodsGridColumn> columns;
    for (const Design& d : design) {
        const QString field = QString::fromUtf16(d.field);
        columns.append({field, QString::fromUtf16(d.title), d.width, GoodsFieldLeftAligned(field),
                        GoodsFieldFormat(field), true});
    }
    return columns;
}

QList<FieldShowRow> ReadFieldShow(Db& db) {
    // Hidden columns keep their position when the widths are saved, so two rows
    // may share one; the older row comes first on either engine.
    Result r = db.query(u"select * from fieldshow where table_name='spzl'\n order by index_id, id"_s);
    QList<FieldShowRow> rows;
    for (const Row& row : r.rows)
        rows.append({row.text(u"field_name"), row.text(u"f_name"), static_cast<int>(row.integer(u"f_width")),
                     row.boolean(u"is_show")});
    return rows;
}

void ApplyFieldShow(QList<GoodsGridColumn>& columns, const QList<FieldShowRow>& rows) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // With 19 columns a twentieth row has i = 19 and throws; the message counts from 1 and
        // names column 20.
        if (i >= columns.size())
            throw std::out_of_range(
                u"表格只有%1列，没有第%2列。"_s.arg(columns.size()).arg(i + 1).toStdString());
        GoodsGridColumn& c = columns[i];
        const FieldShowRow& r = rows[i];
        c.visible = r.show;
        // A hidden column keeps its earlier field and title, which may differ from those in the
        // stored row.
        if (!r.show)
            continue;
        c.title = r.caption;
        c.field = r.field;
        c.width = r.width;
        // Derived from the stored field, as the column may have been designed for another: bz
        // moved to the place of kcsl becomes left aligned.
        c.leftAligned = GoodsFieldLeftAligned(r.field);
        c.format = GoodsFieldFormat(r.field);
    }
}

void SaveGoodsGridLayout(Db& db, const QList<GoodsGridColumn>& columnsInOrder) {
    Transaction t(db);
    db.nameSave(u"保存商品资料表格的栏目"_s);
    for (qsizetype i = 0; i < columnsInOrder.size(); ++i) {
        const GoodsGridColumn& c = columnsInOrder[i];
        // The field of a hidden column may not be the one its stored row names, so saving under it
        // could change another column's row.
        if (!c.visible)
            continue;
        // Positions start at 0 and skip over hidden columns: with the second of three hidden, the
        // others get 0 and 2, and the hidden row keeps its old index_id.
        db.exec(u"update fieldshow set f_width=?,\nindex_id=? where field_name=\n?\n and table_name='spzl'"_s,
                {c.width, static_cast<qint64>(i), c.field});
    }
    t.commit();
}
