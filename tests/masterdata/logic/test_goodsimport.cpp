// The goods import: every cell checked before the first write, the fault
// named by its spreadsheet row, then all rows in one transaction; and the
// batch commission rates of one category.
#include "kit/db/saverefused.h"
#include "masterdata/logic/batchrates.h"
#include "masterdata/logic/fieldvisibility.h"
#include "masterdata/logic/goodsimport.h"
#include "support/logic/pgserver.h"
#include "support/logic/queryplan.h"
#include "support/logic/support.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QStringList Header = {u"商品编号"_s,   u"商品名称"_s, u"类别名称"_s, u"预设进价"_s, u"预设售价"_s,
                            u"预设批发价"_s, u"库存上限"_s, u"库存下限"_s, u"保修时间"_s};

QStringList goodRow(int i) {
    return {u"P%1"_s.arg(i), u"诺基亚%1"_s.arg(i), u"手机"_s, u"100.5"_s, u"120"_s, u"110"_s, u"50"_s, u"2"_s,
            u"12"_s};
}

class GoodsImport : public ::testing::Test {
protected:
    GoodsImport() {
        db().exec(
            u"insert into splb (id, pid, lb_name, gdtc, sjtc, lrtc) values (100, 0, '手机', 5, 2.5, 1)"_s);
    }
    TempProgram tp;
    Db& db() { return tp.db(); }
    SheetRows sheet(int n) {
        SheetRows rows{Header};
        for (int i = 1; i <= n; ++i)
            rows << goodRow(i);
        return rows;
    }
    qint64 goods() { return db().count(u"select count(*) from kcxx"_s); }
};

TEST_F(GoodsImport, FaultsNameTheirSpreadsheetRowAndWriteNothing) {
    struct Case {
        int column;
        QString value;
        QString message;
    };
    const QString moneyForms = u"文本单元格里的金额只能写成不带千位分隔符、货币符号、单位和指数的数字，如“1234.5”，"
                               u"最多四位小数。请在表格中照此改写，或改为数值单元格后再导入。"_s;
    const QString wholeForms =
        u"文本单元格里的数只能写成不带千位分隔符和单位的整数，如“12”。请在表格中照此改写，或改为数值单元格后再导入。"_s;
    // Data row 6 is spreadsheet row 7.
    const Case cases[] = {
        // Text in a figure cell is taken only as a plain number; the cell
        // is quoted, with what it may hold.
        {3, u"12元"_s,
         u"要导入的EXCEL数据中，第7行的预设进价格式不是货币型数据！单元格中是“12元”。"_s + moneyForms},
        {4, u"1,234.50"_s,
         u"要导入的EXCEL数据中，第7行的预设售价格式不是货币型数据！单元格中是“1,234.50”。"_s + moneyForms},
        {5, u"¥5"_s,
         u"要导入的EXCEL数据中，第7行的预设批发价格式不是货币型数据！单元格中是“¥5”。"_s + moneyForms},
        {3, u"1e3"_s,
         u"要导入的EXCEL数据中，第7行的预设进价格式不是货币型数据！单元格中是“1e3”。"_s + moneyForms},
        {3, u"５"_s,
         u"要导入的EXCEL数据中，第7行的预设进价格式不是货币型数据！单元格中是“５”。"_s + moneyForms},
        {3, u"0x10"_s,
         u"要导入的EXCEL数据中，第7行的预设进价格式不是货币型数据！单元格中是“0x10”。"_s + moneyForms},
        {3, u"nan"_s,
         u"要导入的EXCEL数据中，第7行的预设进价格式不是货币型数据！单元格中是“nan”。"_s + moneyForms},
        {4, u""_s, u"要导入的EXCEL数据中，第7行的预设售价栏为空，不能导入！"_s},
        {1, u""_s, u"要导入的EXCEL数据中，第7行的商品名称栏为空，不能导入！"_s},
        {0, u"P'1"_s, u"要导入的EXCEL数据中，第7行的商品编号中出现了引号，不能导入！"_s},
        {0, u"P2"_s, u"要导入的EXCEL数据中，第3行和第7行的商品编号重复，请检查！"_s},
        {2, u"平板"_s,
         u"要导入的EXCEL数据中，第7行的类别名称不存在！\r\r将无法得到其提成信息，请先在软件中录入该类别名称：平板"_s},
        {6, u"1.5"_s,
         u"要导入的EXCEL数据中，第7行的库存上限格式不是整数型数据！单元格中是“1.5”。"_s + wholeForms},
        {8, u"一年"_s,
         u"要导入的EXCEL数据中，第7行的保修时间必须为整数型！单元格中是“一年”。"_s + wholeForms},
        // A price is never below zero, however little.
        {3, u"-5"_s,
         u"要导入的EXCEL数据中，第7行的预设进价“-5”小于0，商品的价格不能是负数，不能导入！请在表格中改为0或正数后再导入。"_s},
        {4, u"-0.0001"_s,
         u"要导入的EXCEL数据中，第7行的预设售价“-0.0001”小于0，商品的价格不能是负数，不能导入！请在表格中改为0或正数后再导入。"_s},
        {5, u" -1.50 "_s,
         u"要导入的EXCEL数据中，第7行的预设批发价“-1.50”小于0，商品的价格不能是负数，不能导入！请在表格中改为0或正数后再导入。"_s},
        // Past what the file keeps exactly, and past what can be counted at all.
        {3, u"549755813888"_s,
         u"要导入的EXCEL数据中，第7行的预设进价“549755813888”太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999），不能导入！"_s},
        // More decimals than the file keeps: refused, never rounded (to 0,
        // or past the range).
        {3, u"0.00005"_s,
         u"要导入的EXCEL数据中，第7行的预设进价“0.00005”超过四位小数，本软件的金额只能记到0.0001，不能导入！请在表格中改为最多四位小数后再导入。"_s},
        {5, u"12.34567"_s,
         u"要导入的EXCEL数据中，第7行的预设批发价“12.34567”超过四位小数，本软件的金额只能记到0.0001，不能导入！请在表格中改为最多四位小数后再导入。"_s},
        {4, u"-549755813887.99995"_s,
         u"要导入的EXCEL数据中，第7行的预设售价“-549755813887.99995”超过四位小数，本软件的金额只能记到0.0001，不能导入！请在表格中改为最多四位小数后再导入。"_s},
        {5, u"123456789012345678901234"_s,
         u"要导入的EXCEL数据中，第7行的预设批发价“123456789012345678901234”太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999），不能导入！"_s},
        // A cell of 10,000 digits is quoted by its start.
        {3, QString(10000, u'9'),
         u"要导入的EXCEL数据中，第7行的预设进价“99999999999999999999…”（共10000个字符）太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999），不能导入！"_s},
        {4, u"0."_s + QString(9998, u'1'),
         u"要导入的EXCEL数据中，第7行的预设售价“0.111111111111111111…”（共10000个字符）超过四位小数，本软件的金额只能记到0.0001，不能导入！请在表格中改为最多四位小数后再导入。"_s},
        // A negative written another way is named as plainly as "-5".
        {5, u"（5.00）"_s,
         u"要导入的EXCEL数据中，第7行的预设批发价“（5.00）”小于0，商品的价格不能是负数，不能导入！请在表格中改为0或正数后再导入。"_s},
        {3, u"¥-1,234.50"_s,
         u"要导入的EXCEL数据中，第7行的预设进价“¥-1,234.50”小于0，商品的价格不能是负数，不能导入！请在表格中改为0或正数后再导入。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        SheetRows rows = sheet(10);
        rows[6][c.column] = c.value;
        try {
            ImportGoodsSheet(db(), rows);
            ADD_FAILURE() << "imported";
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(goods(), 0);
    }
}

// A money or whole-number cell holding a number is imported at that number
// only when its shown text writes the same figure; a decimal past the
// fourth (of a price) or any (of a whole number) is refused even when the
// sheet shows the figure rounded, but a formula's binary noise past the
// sheet's fifteen digits is none. A figure refused is quoted as shown, with
// the number held beside it when they differ.
TEST_F(GoodsImport, ANumberIsImportedAsHeldOrRefusedNamingBothFigures) {
    const QString pastFour =
        u"超过四位小数，本软件的金额只能记到0.0001，不能导入！请在表格中改为最多四位小数后再导入。"_s;
    const QString tooLarge =
        u"太大，超出了本软件能准确计算和记录的范围（最大为 549755813887.9999），不能导入！"_s;
    const QString another =
        u"，显示的不是实际的金额，不能导入！请在表格中把该单元格设为能显示全部数字的格式（如0.00##）后再导入。"_s;
    const QString notWhole = u"带有小数，本软件的%1只能是整数，不能导入！请在表格中改为整数后再导入。"_s;
    const QString anotherWhole =
        u"，显示的不是实际的数值，不能导入！请在表格中把该单元格设为能显示全部数字的格式（如0）后再导入。"_s;
    enum { Cost = 3, Upper = 6, Lower = 7, Warranty = 8 };
    const struct {
        QString shown;
        double held;
        QString imported; // the figure stored, or empty when refused with
        QString refusal;  // this, after the row and the column
        int column = Cost;
    } cases[] = {
        {u"100.5"_s, 100.5, u"100.5"_s, {}},
        {u"110"_s, 100 * 1.1, u"110"_s, {}}, // holds 110.00000000000001
        {u"0.30"_s, 0.1 + 0.2, u"0.3"_s, {}},
        {u"RMB 1,234,567.80"_s, 1234567.8, u"1234567.8"_s, {}},
        // a currency's code or symbol, before or after, as any other
        {u"USD 12.50"_s, 12.5, u"12.5"_s, {}},
        {u"1,234.50 USD"_s, 1234.5, u"1234.5"_s, {}},
        {u"US$5.00"_s, 5, u"5"_s, {}},
        {u"€ 12.50"_s, 12.5, u"12.5"_s, {}},
        {u"¥ -   "_s, 0, u"0"_s, {}}, // an accounting format's zero
        // a unit of the goods after the figure, each or not
        {u"88.88元/台"_s, 88.88, u"88.88"_s, {}},
        {u"88.88 / 部"_s, 88.88, u"88.88"_s, {}},
        {u"1,200.00 元每套"_s, 1200, u"1200"_s, {}},
        {u"88.88元/万台"_s, 88.88, {}, u"显示为“88.88元/万台”，而单元格中的数值为“88.88”"_s + another},
        {u"88.4956"_s, 100 / 1.13, {}, u"“88.4956”（单元格中的数值为“88.49557522123895”）"_s + pastFour},
        {u"12.34565"_s, 12.34565, {}, u"“12.34565”"_s + pastFour},
        {u"12345678901.2346"_s,
         12345678901.23456,
         {},
         u"“12345678901.2346”（单元格中的数值为“12345678901.23456”）"_s + pastFour},
        {u"549755813888"_s, 549755813888.0, {}, u"“549755813888”"_s + tooLarge},
        {u"1E+20"_s, 1e20, {}, u"“1E+20”"_s + tooLarge},
        {u"50%"_s, 0.5, {}, u"显示为“50%”，而单元格中的数值为“0.5”"_s + another},
        {u"2024/5/1"_s, 45413, {}, u"显示为“2024/5/1”，而单元格中的数值为“45413”"_s + another},
        {u"5万"_s, 5, {}, u"显示为“5万”，而单元格中的数值为“5”"_s + another},
        {u"1,23.5"_s, 123.5, {}, u"显示为“1,23.5”，而单元格中的数值为“123.5”"_s + another},
        {QString(), 5, {}, u"显示为“”，而单元格中的数值为“5”"_s + another}, // a format that shows nothing
        {u"¥-5.00"_s,
         -5,
         {},
         u"“¥-5.00”小于0，商品的价格不能是负数，不能导入！请在表格中改为0或正数后再导入。"_s},
        // A whole number: grouped, with zero decimals, or a negative in
        // brackets it is the number held, past what a price holds too.
        {u"1,234"_s, 1234, u"1234"_s, {}, Upper},
        {u"1,000,000,000,000,000,000"_s, 1e18, u"1000000000000000000"_s, {}, Upper},
        {u"11.00"_s, 10 * 1.1, u"11"_s, {}, Warranty}, // holds 11.000000000000002
        {u"(5)"_s, -5, u"-5"_s, {}, Lower},
        {u"12 台"_s, 12, u"12"_s, {}, Upper},
        {u"5个"_s, 5, u"5"_s, {}, Upper},
        {u"24 PCS"_s, 24, u"24"_s, {}, Lower},
        // Rounded, its sign hidden, a word of scale or nothing shown: refused.
        {u"3"_s, 2.6, {}, u"“3”（单元格中的数值为“2.6”）"_s + notWhole.arg(u"库存上限"_s), Upper},
        {u"12"_s,
         12.00001,
         {},
         u"“12”（单元格中的数值为“12.00001”）"_s + notWhole.arg(u"保修时间"_s),
         Warranty},
        {u"5"_s, -5, {}, u"显示为“5”，而单元格中的数值为“-5”"_s + anotherWhole, Lower},
        {u"5十"_s, 5, {}, u"显示为“5十”，而单元格中的数值为“5”"_s + anotherWhole, Upper},
        {u"5K"_s, 5, {}, u"显示为“5K”，而单元格中的数值为“5”"_s + anotherWhole, Upper},
        {u"¥5"_s, 5, {}, u"显示为“¥5”，而单元格中的数值为“5”"_s + anotherWhole, Lower},
        {QString(), 12, {}, u"显示为“”，而单元格中的数值为“12”"_s + anotherWhole, Warranty},
        {u"1E+19"_s,
         1e19,
         {},
         u"“1E+19”太大，超出了本软件能准确计算和记录的范围（最大为 9223372036854775807），不能导入！"_s,
         Upper},
    };
    const QHash<int, QString> stored = {
        {Cost, u"jj"_s}, {Upper, u"kcsx"_s}, {Lower, u"kcxx"_s}, {Warranty, u"bxsj"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        db().exec(u"delete from kcxx"_s);
        SheetCells rows = sheet(10);
        rows.texts[6][c.column] = c.shown;
        rows.setNumber(6, c.column, c.held);
        try {
            ImportGoodsSheet(db(), rows);
            const Row row = *db().first(u"select * from kcxx where spbh='P6'"_s);
            const QString column = stored.value(c.column);
            EXPECT_EQ(c.column == Cost ? row.money(column).toString() : QString::number(row.integer(column)),
                      c.imported);
        } catch (const SaveRefused& e) {
            EXPECT_EQ(e.text(), u"要导入的EXCEL数据中，第7行的"_s + Header[c.column] + c.refusal)
                << e.text().toStdString();
            EXPECT_EQ(goods(), 0);
        }
    }
}

// The import's refusals of the Part stand whole in its source, where an
// operator's report of one finds them.
TEST(GoodsImportTexts, EveryRefusalStandsWholeInTheSource) {
    QFile f(SourceDir() + u"/src/masterdata/logic/goodsimport.cpp"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(f.readAll());
    const char16_t* const endings[] = {u"行的商品编号中出现了引号，不能导入！",
                                       u"行的商品编号在数据库中重复，请检查！",
                                       u"行的商品名称栏为空，不能导入！",
                                       u"行的保修时间必须为整数型！",
                                       u"行的类别名称栏为空，不能导入！",
                                       u"行的类别名称中出现了引号，不能导入！",
                                       u"行的类别名称不存在！",
                                       u"行的预设进价栏为空，不能导入！",
                                       u"行的预设进价格式不是货币型数据！",
                                       u"行的预设售价栏为空，不能导入！",
                                       u"行的预设售价格式不是货币型数据！",
                                       u"行的预设批发价栏为空，不能导入！",
                                       u"行的预设批发价格式不是货币型数据！",
                                       u"行的库存上限栏为空，不能导入！",
                                       u"行的库存上限格式不是整数型数据！",
                                       u"行的库存下限栏为空，不能导入！",
                                       u"行的库存下限格式不是整数型数据！"};
    for (const char16_t* ending : endings)
        EXPECT_TRUE(source.contains(u"u\"要导入的EXCEL数据中，第%1"_s + QString::fromUtf16(ending)))
            << QString::fromUtf16(ending).toStdString();
}

// A formula whose result the sheet has not kept shows nothing, but is no
// empty cell: refused in any column, naming it as what it is (once a price
// was "empty" and a code imported empty).
TEST_F(GoodsImport, AFormulaWithoutAResultIsNamedSo) {
    for (const int column : {0, 1, 3, 8}) {
        SCOPED_TRACE(column);
        SheetCells rows = sheet(10);
        rows.texts[6][column].clear();
        rows.setUnworked(6, column);
        EXPECT_EQ(CheckGoodsSheet(db(), rows),
                  u"要导入的EXCEL数据中，第7行的%1是公式，表格中没有保存它的计算结果，不能导入！"
                  u"请用表格程序打开这个文件，重新计算并保存后再导入。"_s.arg(Header[column]));
    }
}

TEST_F(GoodsImport, FaultsAreFoundColumnByColumnFromTheLeft) {
    SheetRows rows = sheet(10);
    rows[6][1] = QString(); // name, row 7
    rows[2][3] = u"x"_s;    // cost, row 3, a later column
    EXPECT_EQ(CheckGoodsSheet(db(), rows), u"要导入的EXCEL数据中，第7行的商品名称栏为空，不能导入！"_s);
}

TEST_F(GoodsImport, StoredCodesMissingColumnsAndHeadersWithBlanks) {
    db().exec(u"insert into kcxx (spbh, spmc) values ('P3', 'x')"_s);
    EXPECT_EQ(CheckGoodsSheet(db(), sheet(5)),
              u"要导入的EXCEL数据中，第4行的商品编号在数据库中重复，请检查！"_s);
    SheetRows rows = sheet(2);
    rows[0][3] = u"预设进价 "_s; // not recognised
    EXPECT_EQ(CheckGoodsSheet(db(), rows), u"要导入的EXCEL数据中没有“预设进价”列，不能导入！"_s);
    EXPECT_EQ(ImportGoodsSheet(db(), SheetRows{Header}), 0);
}

TEST_F(GoodsImport, GoodRowsArriveWithZeroStockShortCodesAndCategoryRates) {
    SheetRows rows = sheet(25);
    rows[1][0] = QString(); // empty codes pass
    rows[2][0] = QString();
    rows[3][8] = QString(); // empty warranty imports as 0
    rows[4][1] = u"  三星 Galaxy "_s;
    rows[5][3] = u"88.123400"_s; // zeros past the fourth decimal change nothing
    QList<int> progress;
    EXPECT_EQ(ImportGoodsSheet(db(), rows, [&](int r) { progress << r; }), 25);
    EXPECT_EQ(progress.size(), 25);
    EXPECT_EQ(goods(), 25);
    const auto row = db().first(u"select * from kcxx where spmc=?"_s, {u"三星 Galaxy"_s});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"pyjm"), u"SX GALAXY"_s);
    EXPECT_EQ(row->integer(u"kcsl"), 0);
    EXPECT_EQ(row->money(u"jj").toString2(), u"100.50"_s);
    EXPECT_EQ(row->money(u"gdtc").toString2(), u"5.00"_s);
    EXPECT_EQ(row->money(u"sjtc").toString2(), u"2.50"_s);
    EXPECT_TRUE(row->isNull(u"cbj"));
    EXPECT_EQ(db().first(u"select jj from kcxx where spmc='诺基亚5'"_s)->money(u"jj"),
              *Currency::parse(u"88.1234"_s));
    EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh=''"_s), 2);
    EXPECT_EQ(db().count(u"select bxsj from kcxx where spmc='诺基亚3'"_s), 0);
}

TEST_F(GoodsImport, ThousandRowsThroughIndexesAndAFailureLeavesNone) {
    if (OnTestServer())
        GTEST_SKIP() << "the file engine's own query plans and handle";
    int imported = 0;
    const QStringList statements =
        TracedStatements(db(), [&] { imported = ImportGoodsSheet(db(), sheet(1000)); });
    EXPECT_EQ(imported, 1000);
    for (const QString& sql : statements)
        EXPECT_TRUE(SlowPlanLines(db(), sql).isEmpty()) << sql.toStdString();
    db().exec(u"delete from kcxx"_s);
    db().exec(u"create trigger stop_import before insert on kcxx when new.spbh='P10' "
              "begin select raise(abort, 'disk full'); end"_s);
    EXPECT_THROW(ImportGoodsSheet(db(), sheet(20)), DbError);
    EXPECT_EQ(goods(), 0);
}

TEST_F(GoodsImport, BatchRatesTouchOnlyTheExactCategory) {
    db().exec(u"insert into splb (id, pid, lb_name) values (101, 100, '智能机')"_s);
    db().exec(u"insert into kcxx (spbh, lbmc) values ('A', '手机'), ('B', '智能机')"_s);
    EXPECT_EQ(TopCategoryNames(db()), (QStringList{u"配件类"_s, u"手机"_s}));
    EXPECT_EQ(SubCategoryNames(db(), u"手机"_s), QStringList{u"智能机"_s});
    EXPECT_EQ(SetCategoryGoodsRates(db(), u"手机"_s, {u"3"_s, u"1.5"_s, u"8"_s}), 1);
    const Row a = *db().first(u"select sjtc, lrtc, gdtc, typeof(sjtc) as t from kcxx where spbh='A'"_s);
    EXPECT_EQ((QList<double>{a.value(u"sjtc").toDouble(), a.value(u"lrtc").toDouble(), a.value(u"gdtc").toDouble()}),
              (QList<double>{3, 1.5, 8}));
    EXPECT_EQ(a.text(u"t"), u"real"_s);
    EXPECT_EQ(db().scalar(u"select sjtc from kcxx where spbh='B'"_s).toDouble(), 0);
    EXPECT_EQ(db().scalar(u"select sjtc from splb where lb_name='手机'"_s).toDouble(), 2.5);
    EXPECT_EQ(SetCategoryGoodsRates(db(), u"空类"_s, {u"1"_s, u"1"_s, u"1"_s}), 0);
    EXPECT_THROW(SetCategoryGoodsRates(db(), u"手机"_s, {u"3"_s, u"1.5.1"_s, u"8"_s}), SaveRefused);
}

TEST_F(GoodsImport, FieldVisibilityRoundTrip) {
    QStringList shown = GoodsFieldNames(db(), true);
    ASSERT_GE(shown.size(), 2);
    const QString hidden = shown.takeLast();
    SaveGoodsFieldVisibility(db(), shown, {hidden});
    EXPECT_EQ(GoodsFieldNames(db(), true), shown);
    EXPECT_TRUE(GoodsFieldNames(db(), false).contains(hidden));
}

} // namespace
