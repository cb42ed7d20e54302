#include "masterdata/logic/goodsimport.h"

#include "app/logic/pinyin.h"
#include "kit/db/heldamount.h"
#include "kit/db/saverefused.h"
#include "kit/text/countsubstr.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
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

QString cell(const SheetCells& sheet, int row, int column) {
    const QStringList& r = sheet.texts.at(row);
    return column < r.size() ? r.at(column).trimmed() : QString();
}

int columnCount(const SheetCells& sheet) {
    qsizetype n = 0;
    for (const QStringList& r : sheet.texts)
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

bool isMinus(QChar c) {
    return c == u'-' || c == u'\u2212' || c == u'\uFF0D'; // also the minus sign and the full-width one
}

// Every currency's symbol and code as the locales write them ("US$", "USD",
// "€", "kr"), and the Chinese units, in upper case without blanks.
const QSet<QString>& currencyTexts() {
    static const QSet<QString> texts = [] {
        QSet<QString> all = {u"人民币"_s, u"RMB"_s, u"CNY"_s, u"元"_s, u"圆"_s};
        for (const QLocale& l :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            for (const auto kind : {QLocale::CurrencySymbol, QLocale::CurrencyIsoCode}) {
                QString t = l.currencySymbol(kind).toUpper();
                t.removeIf([](QChar c) { return c.isSpace(); });
                if (!t.isEmpty())
                    all.insert(t);
            }
        return all;
    }();
    return texts;
}

// The length of a currency sign, code or unit at the front (or the back) of
// `s`: the longest currency text among the characters there that are no
// part of a figure.
qsizetype currencyAt(QStringView s, bool front) {
    const auto inFigure = [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || isMinus(c) || c == u'(' || c == u')' ||
               c == u'（' || c == u'）';
    };
    qsizetype run = 0;
    while (run < s.size() && !inFigure(front ? s[run] : s[s.size() - 1 - run]))
        ++run;
    for (qsizetype n = run; n > 0; --n) {
        const QStringView piece = front ? s.left(n) : s.right(n);
        if ((n == 1 && piece.front().category() == QChar::Symbol_Currency) ||
            currencyTexts().contains(piece.toString().toUpper()))
            return n;
    }
    return 0;
}

// The length of a unit at the back of `s` as goods are counted ("台", "部",
// "套", "PCS"), maybe each ("/台", "每台"): Han letters that are no numeral
// and no word of scale (十, 万, 亿: "12万" is another figure), or one of the
// few Latin words for a piece; none for anything else.
qsizetype unitAtBack(QStringView s) {
    static const QString numerals = u"〇零一二三四五六七八九十百千万亿兆两壹贰叁肆伍陆柒捌玖拾佰仟萬億"_s;
    static const QStringList latin = {u"PCS"_s, u"PC"_s, u"SET"_s, u"SETS"_s, u"UNIT"_s, u"UNITS"_s};
    qsizetype n = 0;
    while (n < s.size() && n < 3 && QChar::script(s[s.size() - 1 - n].unicode()) == QChar::Script_Han &&
           !numerals.contains(s[s.size() - 1 - n]))
        ++n;
    if (n == 0)
        for (const QString& word : latin)
            if (s.size() > word.size() && s.right(word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
                !s[s.size() - 1 - word.size()].isLetter()) {
                n = word.size();
                break;
            }
    if (n == 0 || n == s.size())
        return 0;
    const QChar each = s[s.size() - 1 - n];
    return (each == u'/' || each == u'每') && n + 1 < s.size() ? n + 1 : n;
}

// The figure a shown text writes, as a plain signed decimal without
// trailing zeros in its decimals: digits, grouped by commas or not, with a
// decimal point; a currency sign, code or unit before or after them
// ("¥1,234.50", "USD 5", "7 元") when `currency`; a unit of the goods after
// them ("12 台", "88.88元/台"); a minus sign before or after them, or
// brackets around them ("-5", "－5", "5-", "(5.00)"); a dash alone is the
// zero of an accounting format. None for anything else (a per cent, an
// exponent, a fraction, a date, a word such as 万).
std::optional<QString> writtenFigure(QStringView shown, bool currency) {
    QString packed;
    packed.reserve(shown.size());
    for (const QChar c : shown)
        if (!c.isSpace())
            packed += c;
    QStringView s(packed);
    s.chop(unitAtBack(s));
    int minus = 0, open = 0, close = 0;
    for (bool front : {true, false})
        for (;;) {
            const QChar c = s.isEmpty() ? QChar() : front ? s.front() : s.back();
            qsizetype n = currency ? currencyAt(s, front) : 0;
            if (n == 0 && isMinus(c)) {
                ++minus;
                n = 1;
            } else if (n == 0 && (front ? c == u'(' || c == u'（' : c == u')' || c == u'）')) {
                ++(front ? open : close);
                n = 1;
            }
            if (n == 0)
                break;
            s = front ? s.mid(n) : s.chopped(n);
        }
    if (open != close || minus + open > 1)
        return std::nullopt;
    if (s.isEmpty() && minus == 1)
        return u"0"_s;
    const qsizetype point = s.indexOf(u'.');
    const QStringView whole = point < 0 ? s : s.left(point);
    QStringView fraction = point < 0 ? QStringView() : s.mid(point + 1);
    auto digits = [](QStringView t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!digits(fraction) || whole.size() + fraction.size() == 0)
        return std::nullopt;
    QString figure = minus + open > 0 ? u"-"_s : QString();
    if (whole.contains(u',')) {
        // Thousands: one to three digits, then groups of three.
        const QList<QStringView> groups = whole.split(u',');
        for (qsizetype i = 0; i < groups.size(); ++i)
            if (!digits(groups[i]) || groups[i].isEmpty() || groups[i].size() > 3 ||
                (i > 0 && groups[i].size() != 3))
                return std::nullopt;
        figure += whole.toString().remove(u',');
    } else if (digits(whole)) {
        figure += whole;
    } else {
        return std::nullopt;
    }
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        figure += u'.' + fraction.toString();
    return figure;
}

// A figure column: a price, kept to four decimals, or a whole number.
enum class Figure { Price, Whole };

// A figure in the column's units (ten-thousandths of a price, or the whole
// number): none for another figure or one past what the units hold.
std::optional<std::int64_t> unitsOf(QStringView figure, Figure kind) {
    if (kind == Figure::Whole)
        return integer(figure.toString());
    const std::optional<Currency> amount = Currency::parse(figure);
    return amount ? std::optional<std::int64_t>(amount->raw()) : std::nullopt;
}

// The figure a shown text writes, in the column's units; only a price may
// show a currency sign or unit.
std::optional<std::int64_t> writtenUnits(QStringView shown, Figure kind) {
    const std::optional<QString> figure = writtenFigure(shown, kind == Figure::Price);
    return figure ? unitsOf(*figure, kind) : std::nullopt;
}

// The number a figure cell holds, as the import reads it.
struct HeldNumber {
    std::optional<std::int64_t> units; // in the column's units, to the nearest; none past them
    bool exact = false;                // units is the number: no digit past the column's units
    QString text;                      // as a refusal quotes it
};

HeldNumber heldNumber(double v, Figure kind) {
    HeldNumber held;
    const std::optional<Currency> amount = Currency::nearest(v);
    // A formula's result may carry the binary noise of its arithmetic
    // (100*1.1 holds 110.00000000000001): past the sheet's own fifteen
    // digits it is no decimal of the figure.
    const bool fourPlaces = HeldAmount(v).has_value();
    // Every double from -2^63 up to below 2^63 converts to a 64-bit integer.
    const bool inRange = v >= -0x1p63 && v < 0x1p63;
    if (kind == Figure::Price) {
        if (amount)
            held.units = amount->raw();
        held.exact = fourPlaces;
    } else if (inRange && std::trunc(v) == v) {
        // Also past what a price holds: a double this large is whole.
        held.units = std::int64_t(v);
        held.exact = true;
    } else if (fourPlaces && amount->raw() % Currency::Scale == 0) {
        held.units = amount->raw() / Currency::Scale;
        held.exact = true;
    } else if (inRange) {
        held.units = std::int64_t(v);
    }
    if (held.exact)
        held.text =
            kind == Figure::Price ? Currency::fromRaw(*held.units).toString() : QString::number(*held.units);
    else if (fourPlaces)
        held.text = amount->toString();
    else if (std::abs(v) >= 1e-6 && std::abs(v) < 1e16)
        held.text = QString::number(v, 'f', QLocale::FloatingPointShortest);
    else
        held.text = QString::number(v, 'g', QLocale::FloatingPointShortest).toUpper();
    return held;
}

// Digits of a figure past the fifteen a sheet shows of any number.
bool pastFifteenDigits(const QString& figure) {
    qsizetype n = 0;
    for (const QChar c : figure)
        if (c.isDigit() && (n > 0 || c != u'0'))
            ++n;
    return n > 15;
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

struct Named {
    Field field;
    QString caption;
    // Its empty cell is refused, and a sheet without it: there would be
    // goods without a name, a category, prices or limits.
    bool required = true;
    // A figure column's refusals of an empty cell and of one that writes no
    // figure of its kind, %1 the spreadsheet row.
    QString empty = {};
    QString notFigure = {};
};

// The columns the refusals name.
const Named NamedColumns[] = {
    {Field::Name, u"商品名称"_s},
    {Field::Category, u"类别名称"_s},
    {Field::Cost, u"预设进价"_s, true, u"要导入的EXCEL数据中，第%1行的预设进价栏为空，不能导入！"_s,
     u"要导入的EXCEL数据中，第%1行的预设进价格式不是货币型数据！"_s},
    {Field::Retail, u"预设售价"_s, true, u"要导入的EXCEL数据中，第%1行的预设售价栏为空，不能导入！"_s,
     u"要导入的EXCEL数据中，第%1行的预设售价格式不是货币型数据！"_s},
    {Field::Wholesale, u"预设批发价"_s, true, u"要导入的EXCEL数据中，第%1行的预设批发价栏为空，不能导入！"_s,
     u"要导入的EXCEL数据中，第%1行的预设批发价格式不是货币型数据！"_s},
    {Field::Upper, u"库存上限"_s, true, u"要导入的EXCEL数据中，第%1行的库存上限栏为空，不能导入！"_s,
     u"要导入的EXCEL数据中，第%1行的库存上限格式不是整数型数据！"_s},
    {Field::Lower, u"库存下限"_s, true, u"要导入的EXCEL数据中，第%1行的库存下限栏为空，不能导入！"_s,
     u"要导入的EXCEL数据中，第%1行的库存下限格式不是整数型数据！"_s},
    {Field::Warranty, u"保修时间"_s, false, {}, u"要导入的EXCEL数据中，第%1行的保修时间必须为整数型！"_s},
};

const Named& named(Field field) {
    return *std::find_if(std::begin(NamedColumns), std::end(NamedColumns),
                         [&](const Named& r) { return r.field == field; });
}

// The refusal of a figure cell, shown as `v` and holding `number` when it
// holds one; empty when it passes, `units` then getting what is imported
// (ten-thousandths of a price, or the whole number). Refused: empty in a
// required column, not a figure of the column's kind, a price below zero,
// past what the column keeps exactly, a digit past its units, and a shown
// text that is another figure than the number held.
QString figureFault(Figure kind, Field field, int row, const QString& v, std::optional<double> number,
                    std::int64_t& units) {
    const Named& column = named(field);
    const bool price = kind == Figure::Price;
    // Worded only when refused: a large sheet's cells pass.
    auto refuse = [&](const QString& figure, const QString& why) {
        return u"要导入的EXCEL数据中，第%1行的%2"_s.arg(row + 1).arg(column.caption) + figure + why;
    };
    static const QString belowZero =
        u"小于0，商品的价格不能是负数，不能导入！请在表格中改为0或正数后再导入。"_s;
    auto pastUnits = [&] {
        return price
                   ? u"超过四位小数，本软件的金额只能记到0.0001，不能导入！请在表格中改为最多四位小数后再导入。"_s
                   : u"带有小数，本软件的%1只能是整数，不能导入！请在表格中改为整数后再导入。"_s.arg(
                         column.caption);
    };
    auto tooLarge = [&] {
        return u"太大，超出了本软件能准确计算和记录的范围（最大为 %1），不能导入！"_s.arg(
            price ? Currency::maxStoredText() : QString::number(INT64_MAX));
    };
    // What a cell of text may hold, said where one is refused.
    auto typedForms = [&] {
        return (price ? u"文本单元格里的金额只能写成不带千位分隔符、货币符号、单位和指数的数字，如“1234.5”，"
                        u"最多四位小数。"_s
                      : u"文本单元格里的数只能写成不带千位分隔符和单位的整数，如“12”。"_s) +
               u"请在表格中照此改写，或改为数值单元格后再导入。"_s;
    };
    // A cell of text that writes no figure: what it holds, and how to write one.
    auto notFigure = [&] {
        return fault(row, column.notFigure) + u"单元格中是%1。"_s.arg(quoted(v)) + typedForms();
    };
    if (!number) {
        // Text, taken as written.
        if (v.isEmpty()) {
            units = 0;
            return column.required ? fault(row, column.empty) : QString();
        }
        if (!price) {
            const std::optional<qint64> typed = integer(v);
            if (!typed)
                return notFigure();
            units = *typed;
            return {};
        }
        if (pastFourDecimals(v))
            return refuse(quoted(v), pastUnits());
        const std::optional<Currency> typed = moneyOf(v);
        if ((typed && !typed->storable()) || (!typed && numberShaped(v)))
            return refuse(quoted(v), tooLarge());
        if (!typed) {
            if (const std::optional<std::int64_t> written = writtenUnits(v, kind); written && *written < 0)
                return refuse(quoted(v), belowZero);
            return notFigure();
        }
        if (*typed < Currency())
            return refuse(quoted(v), belowZero);
        units = typed->raw();
        return {};
    }
    const HeldNumber held = heldNumber(*number, kind);
    const bool same = v == held.text || (held.exact && writtenUnits(v, kind) == held.units);
    // The figure as shown, and the number held beside it when they differ.
    auto figure = [&] {
        return same ? quoted(v) : u"%1（单元格中的数值为%2）"_s.arg(quoted(v), quoted(held.text));
    };
    if (price && *number < 0)
        return refuse(figure(), belowZero);
    const std::int64_t max = price ? Currency::MaxStoredRaw : INT64_MAX;
    if (!held.units || *held.units > max || *held.units < -max)
        return refuse(figure(), tooLarge());
    if (!held.exact)
        return refuse(figure(), pastUnits());
    if (!same)
        return refuse(
            u"显示为%1，而单元格中的数值为%2"_s.arg(quoted(v), quoted(held.text)),
            u"，显示的不是实际的%1，不能导入！"_s.arg(price ? u"金额"_s : u"数值"_s) +
                (pastFifteenDigits(held.text)
                     ? u"表格最多显示15位数字，请在表格中把该单元格设为文本格式，输入%1后再导入。"_s.arg(
                           quoted(held.text))
                     : u"请在表格中把该单元格设为能显示全部数字的格式（如%1）后再导入。"_s.arg(
                           price ? u"0.00##"_s : u"0"_s)));
    units = *held.units;
    return {};
}

// The kind of figure a column holds, if any.
std::optional<Figure> figureOf(Field field) {
    switch (field) {
    case Field::Cost:
    case Field::Retail:
    case Field::Wholesale:
        return Figure::Price;
    case Field::Warranty:
    case Field::Upper:
    case Field::Lower:
        return Figure::Whole;
    default:
        return std::nullopt;
    }
}

QString checkCell(Db& db, Field field, const QString& v, std::optional<double> number, int row,
                  QHash<QString, int>& codesSeen) {
    if (const std::optional<Figure> kind = figureOf(field)) {
        std::int64_t units = 0;
        return figureFault(*kind, field, row, v, number, units);
    }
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
    default:
        return {};
    }
}

// The column of each goods field; the right-hand one when two share it.
std::array<int, FieldCount> fieldColumns(const SheetCells& sheet) {
    std::array<int, FieldCount> columns;
    columns.fill(-1);
    const QStringList& header = sheet.texts.at(0);
    const int n = columnCount(sheet);
    for (int c = 0; c < n; ++c)
        if (c < header.size())
            if (const auto f = fieldOfHeader(header.at(c)))
                columns[int(*f)] = c;
    return columns;
}

} // namespace

bool IsGoodsHeader(const QString& header) {
    return fieldOfHeader(header).has_value();
}

QString CheckGoodsSheet(Db& db, const SheetCells& sheet) {
    if (sheet.size() < 2)
        return {};
    const auto columns = fieldColumns(sheet);
    for (const Named& r : NamedColumns)
        if (r.required && columns[int(r.field)] < 0)
            return u"要导入的EXCEL数据中没有“%1”列，不能导入！"_s.arg(r.caption);
    QHash<QString, int> codesSeen;
    const int n = columnCount(sheet);
    for (int c = 0; c < n; ++c) {
        if (c >= sheet.texts.at(0).size())
            continue;
        const auto field = fieldOfHeader(sheet.texts.at(0).at(c));
        if (!field)
            continue;
        codesSeen.clear();
        for (int r = 1; r < sheet.size(); ++r) {
            // It shows nothing, but what it holds is not known: never taken as empty.
            if (sheet.isUnworked(r, c))
                return u"要导入的EXCEL数据中，第%1行的%2是公式，表格中没有保存它的计算结果，不能导入！"
                       u"请用表格程序打开这个文件，重新计算并保存后再导入。"_s.arg(r + 1)
                    .arg(sheet.texts.at(0).at(c));
            if (QString text = checkCell(db, *field, cell(sheet, r, c), sheet.number(r, c), r, codesSeen);
                !text.isEmpty())
                return text;
        }
    }
    return {};
}

int ImportGoodsSheet(Db& db, const SheetCells& sheet, const ImportProgress& progress) {
    if (sheet.size() < 2)
        return 0;
    if (const QString refusal = CheckGoodsSheet(db, sheet); !refusal.isEmpty())
        throw SaveRefused(refusal, u"提示"_s, SaveRefused::Kind::Warning);
    const auto columns = fieldColumns(sheet);
    QHash<QString, std::optional<Row>> categories;
    Transaction t(db);
    db.nameSave(u"导入商品资料"_s);
    for (int r = 1; r < sheet.size(); ++r) {
        auto v = [&](Field f) { return columns[int(f)] < 0 ? QString() : cell(sheet, r, columns[int(f)]); };
        // Checked above: every figure cell passes.
        auto units = [&](Field f) {
            std::int64_t n = 0;
            figureFault(*figureOf(f), f, r, v(f), sheet.number(r, columns[int(f)]), n);
            return qint64(n);
        };
        auto money = [&](Field f) { return bindable(Currency::fromRaw(units(f))); };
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
                 v(Field::Origin), units(Field::Warranty), category, money(Field::Cost), money(Field::Retail),
                 money(Field::Wholesale), units(Field::Upper), units(Field::Lower), rate(u"gdtc"),
                 rate(u"sjtc"), rate(u"lrtc"), v(Field::Remark)});
        if (progress)
            progress(r);
    }
    t.commit();
    return int(sheet.size() - 1);
}
