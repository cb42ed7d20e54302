#include "masterdata/logic/goodsimport.h"

#include "app/logic/pinyin.h"
#include "kit/db/saverefused.h"
#include "kit/text/countsubstr.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class Field {
    Code,
    Name,
    Accessories,
    Unit,
    Origin,
    Warranty,
    Category,
    Cost,
    Retail,
    Wholesale,
    Upper,
    Lower,
    Remark
};

constexpr int FieldCount = int(Field::Remark) + 1;

std::optional<Field> fieldOfHeader(const QString& header) {
    static const QHash<QString, Field> headers = {
        {u"商品编号"_s, Field::Code},
        {u"物品编号"_s, Field::Code},
        {u"编号"_s, Field::Code},
        {u"商品名称"_s, Field::Name},
        {u"物品名称"_s, Field::Name},
        {u"名称"_s, Field::Name},
        {u"附带配件"_s, Field::Accessories},
        {u"配件"_s, Field::Accessories},
        {u"单位"_s, Field::Unit},
        {u"产地"_s, Field::Origin},
        {u"保修时间"_s, Field::Warranty},
        {u"保修"_s, Field::Warranty},
        {u"类别名称"_s, Field::Category},
        {u"商品分类"_s, Field::Category},
        {u"所属类别"_s, Field::Category},
        {u"预设进价"_s, Field::Cost},
        {u"进价"_s, Field::Cost},
        {u"预设售价"_s, Field::Retail},
        {u"售价"_s, Field::Retail},
        {u"预设批发价"_s, Field::Wholesale},
        {u"批发价"_s, Field::Wholesale},
        {u"库存上限"_s, Field::Upper},
        {u"上限"_s, Field::Upper},
        {u"库存下限"_s, Field::Lower},
        {u"下限"_s, Field::Lower},
        {u"备注"_s, Field::Remark},
    };
    const auto it = headers.constFind(header);
    if (it == headers.cend())
        return std::nullopt;
    return *it;
}

QString cell(const SheetRows& rows, int row, int column) {
    const QStringList& r = rows.at(row);
    return column < r.size() ? r.at(column).trimmed() : QString();
}

int columnCount(const SheetRows& rows) {
    qsizetype n = 0;
    for (const QStringList& r : rows)
        n = std::max(n, r.size());
    return int(n);
}

std::optional<qint64> integer(const QString& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A money cell as the sheet shows it; zeros past the fourth decimal (a cell
// formatted with more places) change nothing.
std::optional<Currency> moneyOf(const QString& text) {
    static const QRegularExpression zerosPastFour(uR"(^(\s*[+-]?\d*\.\d{4})0+(\s*)$)"_s);
    return Currency::parse(QString(text).replace(zerosPastFour, u"\\1\\2"_s));
}

// A figure with more than four decimals that are not all zeros: the file
// keeps four, and the import never rounds what the sheet says (a price a
// formula worked out, shown in General, is rounded in the sheet).
bool pastFourDecimals(const QString& text) {
    static const QRegularExpression pastFour(uR"(^\s*[+-]?\d*\.\d{4}\d*[1-9]\d*\s*$)"_s);
    return pastFour.match(text).hasMatch();
}

// A number as a sheet may show one, whatever its size: digits with at most
// one full stop and a sign.
bool numberShaped(const QString& text) {
    static const QRegularExpression number(uR"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"_s);
    return number.match(text).hasMatch();
}

// A cell as a refusal quotes it: a long one by its start and its length,
// so that the message stays readable whatever the sheet holds.
QString quoted(const QString& cell) {
    constexpr qsizetype Whole = 24, Start = 20;
    if (cell.size() <= Whole)
        return u"“%1”"_s.arg(cell);
    return u"“%1…”（共%2个字符）"_s.arg(cell.left(Start), QString::number(cell.size()));
}

// `message` names the spreadsheet row as %1; the header is row 1.
QString fault(int dataRow, const QString& message) {
    return message.arg(dataRow + 1);
}

struct Required {
    Field field;
    QString caption;
};

// A column whose empty cell the checks refuse; a sheet without it would
// give goods without a name, a category, prices or limits.
const Required RequiredColumns[] = {
    {Field::Name, u"商品名称"_s},   {Field::Category, u"类别名称"_s},    {Field::Cost, u"预设进价"_s},
    {Field::Retail, u"预设售价"_s}, {Field::Wholesale, u"预设批发价"_s}, {Field::Upper, u"库存上限"_s},
    {Field::Lower, u"库存下限"_s},
};

QString checkCell(Db& db, Field field, const QString& v, int row, QHash<QString, int>& codesSeen) {
    // The refusals of a money column: empty, not a number, more decimals
    // than the file keeps, an amount past what it keeps exactly and one
    // below zero (every money column is a price); of a
    // whole-number column: empty, and not a whole number.
    auto money = [&](const QString& empty, const QString& notMoney, const QString& column) -> QString {
        if (v.isEmpty())
            return fault(row, empty);
        if (pastFourDecimals(v))
            return u"要导入的EXCEL数据中，第%1行的%2%3超过四位小数，本软件的金额只能记到0.0001，不能导入！"
                   u"请在表格中改为最多四位小数后再导入。"_s.arg(row + 1)
                       .arg(column, quoted(v));
        const std::optional<Currency> amount = moneyOf(v);
        if ((amount && !amount->storable()) || (!amount && numberShaped(v)))
            return u"要导入的EXCEL数据中，第%1行的%2%3太大，超出了本软件能准确计算和记录的范围（最大为 %4），不能导入！"_s
                .arg(row + 1)
                .arg(column, quoted(v), Currency::maxStoredText());
        if (!amount)
            return fault(row, notMoney);
        if (*amount < Currency())
            return u"要导入的EXCEL数据中，第%1行的%2%3小于0，商品的价格不能是负数，不能导入！"
                   u"请在表格中改为0或正数后再导入。"_s.arg(row + 1)
                       .arg(column, quoted(v));
        return {};
    };
    auto limit = [&](const QString& empty, const QString& notWhole) -> QString {
        if (v.isEmpty())
            return fault(row, empty);
        if (!integer(v))
            return fault(row, notWhole);
        return {};
    };
    switch (field) {
    case Field::Code:
        if (v.isEmpty())
            return {};
        if (CountSubStr(v, u"'"_s) > 0)
            return fault(row, u"要导入的EXCEL数据中，第%1行的商品编号中出现了引号，不能导入！"_s);
        if (db.count(u"select count(*) as bh_count from kcxx where spbh=?"_s, {v}) > 0)
            return fault(row, u"要导入的EXCEL数据中，第%1行的商品编号在数据库中重复，请检查！"_s);
        if (const auto it = codesSeen.constFind(v); it != codesSeen.cend())
            return u"要导入的EXCEL数据中，第%1行和第%2行的商品编号重复，请检查！"_s.arg(*it + 1).arg(row + 1);
        codesSeen.insert(v, row);
        return {};
    case Field::Name:
        return v.isEmpty() ? fault(row, u"要导入的EXCEL数据中，第%1行的商品名称栏为空，不能导入！"_s)
                           : QString();
    case Field::Warranty:
        return !v.isEmpty() && !integer(v)
                   ? fault(row, u"要导入的EXCEL数据中，第%1行的保修时间必须为整数型！"_s)
                   : QString();
    case Field::Category:
        if (v.isEmpty())
            return fault(row, u"要导入的EXCEL数据中，第%1行的类别名称栏为空，不能导入！"_s);
        if (CountSubStr(v, u"'"_s) > 0)
            return fault(row, u"要导入的EXCEL数据中，第%1行的类别名称中出现了引号，不能导入！"_s);
        if (db.count(u"select count(*) as lb_count from splb where lb_name=?"_s, {v}) == 0)
            return u"要导入的EXCEL数据中，第%1行的类别名称不存在！\r\r将无法得到其提成信息，请先在软件中录入该类别名称：%2"_s
                .arg(row + 1)
                .arg(v);
        return {};
    case Field::Cost:
        return money(u"要导入的EXCEL数据中，第%1行的预设进价栏为空，不能导入！"_s,
                     u"要导入的EXCEL数据中，第%1行的预设进价格式不是货币型数据！"_s, u"预设进价"_s);
    case Field::Retail:
        return money(u"要导入的EXCEL数据中，第%1行的预设售价栏为空，不能导入！"_s,
                     u"要导入的EXCEL数据中，第%1行的预设售价格式不是货币型数据！"_s, u"预设售价"_s);
    case Field::Wholesale:
        return money(u"要导入的EXCEL数据中，第%1行的预设批发价栏为空，不能导入！"_s,
                     u"要导入的EXCEL数据中，第%1行的预设批发价格式不是货币型数据！"_s, u"预设批发价"_s);
    case Field::Upper:
        return limit(u"要导入的EXCEL数据中，第%1行的库存上限栏为空，不能导入！"_s,
                     u"要导入的EXCEL数据中，第%1行的库存上限格式不是整数型数据！"_s);
    case Field::Lower:
        return limit(u"要导入的EXCEL数据中，第%1行的库存下限栏为空，不能导入！"_s,
                     u"要导入的EXCEL数据中，第%1行的库存下限格式不是整数型数据！"_s);
    default:
        return {};
    }
}

// The column of each goods field; the right-hand one when two share it.
std::array<int, FieldCount> fieldColumns(const SheetRows& rows) {
    std::array<int, FieldCount> columns;
    columns.fill(-1);
    const int n = columnCount(rows);
    for (int c = 0; c < n; ++c)
        if (c < rows.at(0).size())
            if (const auto f = fieldOfHeader(rows.at(0).at(c)))
                columns[int(*f)] = c;
    return columns;
}

} // namespace

bool IsGoodsHeader(const QString& header) {
    return fieldOfHeader(header).has_value();
}

QString CheckGoodsSheet(Db& db, const SheetRows& rows) {
    if (rows.size() < 2)
        return {};
    const auto columns = fieldColumns(rows);
    for (const Required& r : RequiredColumns)
        if (columns[int(r.field)] < 0)
            return u"要导入的EXCEL数据中没有“%1”列，不能导入！"_s.arg(r.caption);
    QHash<QString, int> codesSeen;
    const int n = columnCount(rows);
    for (int c = 0; c < n; ++c) {
        if (c >= rows.at(0).size())
            continue;
        const auto field = fieldOfHeader(rows.at(0).at(c));
        if (!field)
            continue;
        codesSeen.clear();
        for (int r = 1; r < rows.size(); ++r)
            if (QString text = checkCell(db, *field, cell(rows, r, c), r, codesSeen); !text.isEmpty())
                return text;
    }
    return {};
}

int ImportGoodsSheet(Db& db, const SheetRows& rows, const ImportProgress& progress) {
    if (rows.size() < 2)
        return 0;
    if (const QString refusal = CheckGoodsSheet(db, rows); !refusal.isEmpty())
        throw SaveRefused(refusal, u"提示"_s, SaveRefused::Kind::Warning);
    const auto columns = fieldColumns(rows);
    QHash<QString, std::optional<Row>> categories;
    Transaction t(db);
    for (int r = 1; r < rows.size(); ++r) {
        auto v = [&](Field f) { return columns[int(f)] < 0 ? QString() : cell(rows, r, columns[int(f)]); };
        const QString name = v(Field::Name);
        const QString category = v(Field::Category);
        auto rates = categories.constFind(category);
        if (rates == categories.cend())
            rates = categories.insert(
                category, db.first(u"select gdtc,sjtc,lrtc from splb where lb_name=?"_s, {category}));
        auto rate = [&](QStringView column) {
            return *rates ? bindable((*rates)->money(column)) : QVariant(0);
        };
        db.exec(u"insert into kcxx (spbh,spmc,pyjm,peijian,dw,cd,bxsj,lbmc,kcsl,jj,sj,pfj,kcsx,kcxx,"
                "gdtc,sjtc,lrtc,bz) values (?,?,?,?,?,?,?,?,0,?,?,?,?,?,?,?,?,?)"_s,
                {v(Field::Code), name, pinyinShortCode(name), v(Field::Accessories), v(Field::Unit),
                 v(Field::Origin), integer(v(Field::Warranty)).value_or(0), category,
                 bindable(*moneyOf(v(Field::Cost))), bindable(*moneyOf(v(Field::Retail))),
                 bindable(*moneyOf(v(Field::Wholesale))), *integer(v(Field::Upper)),
                 *integer(v(Field::Lower)), rate(u"gdtc"), rate(u"sjtc"), rate(u"lrtc"), v(Field::Remark)});
        if (progress)
            progress(r);
    }
    t.commit();
    return int(rows.size() - 1);
}
