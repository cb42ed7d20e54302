/*
 * Drives the goods search dialog against a small kcxx table and checks what a search leaves
 * behind: the rows in the shared dataset DM->FDQuery8 and the condition in the globals SearchWhere
 * and SearchParams. The fixture opens that dataset on SP003 alone before a test starts, so a
 * refused search can be told from one that ran. One table of cases fills controls by object name,
 * presses BtnSearch and compares codes; a second one checks refusals and their messages. The
 * remaining tests cover the defaults at opening and the category picker, whose choice comes back
 * into the dialog's own box.
 */
#include "masterdata/frmspzl_search.h"
#include "support/support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Four goods whose number columns tell a numeric comparison from a text one
// (99.9 < 100 < 1500 as numbers, not as texts).
class GoodsSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three days back from today lies inside the dialog's default range, which starts seven
        // days back, on whatever day the test runs. A fixed date would drop out of that range with
        // time.
        const QString recent = QDate::currentDate().addDays(-3).toString(u"yyyy-MM-dd"_s);
        // RECENT in the script is a placeholder, replaced by the computed date before the script
        // runs. SP004 has a null receipt date and cost, and SP002 a null remark, so conditions
        // also meet nulls.
        db().execScript(uR"(
            insert into splb (id, pid, lb_name, pyjm, haschild) values (2, 0, '手机', 'SJ', 0), (3, 0, '耳机', 'EJ', 0);
            insert into jldw (id, dwmc, pyjm) values (1, '部', 'B'), (2, '副', 'F');
            insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, bxsj, lbmc, kcsl, jj, sj, pfj, zjjj, zjjhrq,
                              cbj, kcsx, kcxx, gdtc, sjtc, lrtc, bz) values
                ('SP001', '诺基亚N95', 'NJYN95', '电池', '部', '芬兰', 12, '手机', 3, 1000, 1500, 1400, 990, 'RECENT',
                 995, 10, 1, 5, 1.5, 2, '热销'),
                ('SP002', '诺基亚', 'NJY', '充电器', '部', '中国', 12, '手机', 0, 200.5, 300, 280, 200, '2020-01-01',
                 200, 5, 0, 0, 0, 0, null),
                ('SP003', 'O''Neil耳机', 'ONEJ', '', '副', '美国', 6, '耳机', 10, 50, 99.9, 80, 50, '2020-01-01',
                 50, 20, 2, 1, 10, 0, '进口'),
                ('SP004', '三星', 'SX', '电池', '部', '韩国', 6, '手机', 5, 900, 1200, 1100, null, null,
                 null, 10, 1, 0, 1.5, 3, '');
        )"_s.replace(u"RECENT"_s, recent));
        // The dataset starts with SP003 only. The refusal test expects exactly this row
        // afterwards, which shows that no query replaced it.
        DM->FDQuery8->setTable(u"kcxx"_s);
        DM->FDQuery8->open(u"select id,spbh from kcxx where spbh='SP003'"_s);
    }

    Db& db() { return program.db(); }
    // Codes come out in the dataset's row order, so comparing them checks the sorting as well as
    // the selection.
    QStringList codes() {
        QStringList out;
        for (const Row& r : DM->FDQuery8->rows())
            out << r.text(u"spbh");
        return out;
    }

    TempProgram program;
    MsgScript msgs;
};

// One control to set before the search. For Opt2 and Check1 the value stays empty, because a
// button is just checked.
struct Condition {
    QString control; // a box, an operator list (…_tj), Opt2 or Check1
    QString value;
};

} // namespace

// A case names only the controls it changes; the others keep the dialog's defaults, and some cases
// rely on that. With kcsl >= 5 and bxsj < the default 12, stock leaves SP003 (10) and SP004 (5),
// and both have a warranty of 6. With sjtc = 1.5 and lrtc <> 2, SP001 and SP004 pass the first
// test and SP001 fails the second.
TEST_F(GoodsSearchTest, ConditionsGiveTheirRows) {
    const QString weekAgo = QDate::currentDate().addDays(-7).toString(u"yyyy-MM-dd"_s);
    struct Case {
        const char* what;
        QList<Condition> conditions;
        QStringList rows;
    } cases[] = {
        {"nothing: all goods in id order", {}, {u"SP001"_s, u"SP002"_s, u"SP003"_s, u"SP004"_s}},
        {"fuzzy name", {{u"Edtspmc"_s, u"诺基亚"_s}}, {u"SP001"_s, u"SP002"_s}},
        {"exact name", {{u"Opt2"_s, {}}, {u"Edtspmc"_s, u"诺基亚"_s}}, {u"SP002"_s}},
        {"initials in any case", {{u"Edtpyjm"_s, u"njy"_s}}, {u"SP001"_s, u"SP002"_s}},
        {"a quote is looked for", {{u"Edtspmc"_s, u"O'Neil"_s}}, {u"SP003"_s}},
        {"category and unit",
         {{u"Cmbsplb"_s, u"手机"_s}, {u"Cmbdw"_s, u"部"_s}, {u"Edtpeijian"_s, u"电池"_s}},
         {u"SP001"_s, u"SP004"_s}},
        {"code, origin, remark",
         {{u"Edtspbh"_s, u"SP00"_s}, {u"Edtcd"_s, u"国"_s}, {u"Edtbz"_s, u"进"_s}},
         {u"SP003"_s}},
        {"last receipt this week", {{u"Check1"_s, {}}}, {u"SP001"_s}},
        {"a range that ends before it starts",
         {{u"Check1"_s, {}}, {u"DT_Zjjhrq_1"_s, u"2020-02-01"_s}, {u"DT_Zjjhrq_2"_s, u"2019-12-01"_s}},
         {}},
        {"the default 0 is a value", {{u"Cmbkcsl_tj"_s, u"="_s}}, {u"SP002"_s}},
        {"prices compare as numbers",
         {{u"Cmbsj_tj"_s, u">"_s}, {u"Edtsj"_s, u"100"_s}},
         {u"SP001"_s, u"SP002"_s, u"SP004"_s}},
        {"stock and warranty",
         {{u"Cmbkcsl_tj"_s, u">="_s}, {u"Edtkcsl"_s, u"5"_s}, {u"Cmbbxsj_tj"_s, u"<"_s}},
         {u"SP003"_s, u"SP004"_s}},
        {"rates and limits",
         {{u"Cmbsjtc_tj"_s, u"="_s},
          {u"Edtsjtc"_s, u"1.5"_s},
          {u"Cmblrtc_tj"_s, u"<>"_s},
          {u"Edtlrtc"_s, u"2"_s}},
         {u"SP004"_s}},
        {"the other number columns",
         {{u"Cmbjj_tj"_s, u"<="_s},
          {u"Edtjj"_s, u"200.5"_s},
          {u"Cmbpfj_tj"_s, u">="_s},
          {u"Edtpfj"_s, u"280"_s},
          {u"Cmbzjjj_tj"_s, u"="_s},
          {u"Edtzjjj"_s, u"200"_s},
          {u"Cmbcbj_tj"_s, u"<"_s},
          {u"Edtcbj"_s, u"201"_s},
          {u"Cmbkcsx_tj"_s, u"="_s},
          {u"Edtkcsx"_s, u"5"_s},
          {u"Cmbkcxx_tj"_s, u"="_s},
          {u"Cmbgdtc_tj"_s, u"="_s}},
         {u"SP002"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case keeps conditions from leaking into the next one. The dataset
        // is shared, so a search has to replace the rows left by the case before.
        Tfrmspzl_search dlg;
        dlg.show();
        Settle();
        // The start date is preset even while Check1 is off. The case that only ticks Check1
        // depends on it: SP001, received three days ago, is found and the goods of 2020 are not.
        EXPECT_EQ(Find<QDateEdit>(&dlg, u"DT_Zjjhrq_1"_s)->date().toString(u"yyyy-MM-dd"_s), weekAgo);
        // Conditions are applied in the order listed, so a case can tick Check1 before it sets the
        // dates.
        for (const Condition& k : c.conditions) {
            QWidget* w = Find(&dlg, k.control);
            // The widget's class decides how the value goes in. QAbstractButton covers both the
            // radio button Opt2 and the check box Check1; edits and combo boxes fall through to
            // Type.
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setChecked(true);
            else if (auto* d = qobject_cast<QDateEdit*>(w))
                d->setDate(QDate::fromString(k.value, u"yyyy-MM-dd"_s));
            else
                Type(w, k.value);
        }
        Click(Find(&dlg, u"BtnSearch"_s));
        // The streamed text is evaluated only when the expectation fails, so last() is not called
        // on an empty list.
        EXPECT_TRUE(msgs.shown().isEmpty()) << msgs.last().text.toStdString();
        EXPECT_EQ(codes(), c.rows);
        // A search that ran closes the dialog, even when it found no rows.
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST_F(GoodsSearchTest, TheConditionIsKeptWithItsValuesBound) {
    Tfrmspzl_search dlg;
    dlg.show();
    Settle();
    Type(Find(&dlg, u"Edtspmc"_s), u"诺基亚"_s);
    Type(Find(&dlg, u"Cmbkcsl_tj"_s), u">"_s);
    Type(Find(&dlg, u"Edtkcsl"_s), u"1"_s);
    Click(Find(&dlg, u"BtnSearch"_s));
    // Typed values do not appear in the SQL text. They travel in SearchParams in the order of the
    // question marks, the name first and the stock second.
    EXPECT_EQ(SearchWhere, u"spmc like ? and kcsl>?"_s);
    ASSERT_EQ(SearchParams.size(), 2);
    EXPECT_EQ(SearchParams[0], QVariant(u"%诺基亚%"_s));
    // The stock is bound as a 64-bit integer and not as the typed text, so the comparison with
    // kcsl is numeric.
    EXPECT_EQ(SearchParams[1].typeId(), QMetaType::LongLong);
}

// Covers an empty box, one holding only a space, and malformed numbers such as 1.2.3 and 1..5. The
// message depends on the column: a price and a rate are refused with different words.
TEST_F(GoodsSearchTest, AnOperatorWithoutAValueIsAskedForAndTheGridStays) {
    struct Case {
        QString op;
        QString box;
        QString text;
        QString message;
    } cases[] = {
        {u"Cmbkcsl_tj"_s, u"Edtkcsl"_s, QString(), u"请输入库存数量！"_s},
        {u"Cmbbxsj_tj"_s, u"Edtbxsj"_s, u" "_s, u"请输入保修时间！"_s},
        {u"Cmbgdtc_tj"_s, u"Edtgdtc"_s, QString(), u"请输入固定提成金额！"_s},
        {u"Cmblrtc_tj"_s, u"Edtlrtc"_s, QString(), u"请输入利润提成率！"_s},
        {u"Cmbsj_tj"_s, u"Edtsj"_s, u"1.2.3"_s, u"输入的不是货币型数据！请检查。"_s},
        {u"Cmbsjtc_tj"_s, u"Edtsjtc"_s, u"1..5"_s, u"输入的数据不合法！请检查。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op.toStdString());
        // Messages accumulate in the fixture, so they are cleared to let the count of one below
        // apply to this case alone.
        msgs.clear();
        Tfrmspzl_search dlg;
        dlg.show();
        Settle();
        Type(Find(&dlg, c.op), u">"_s);
        // setText replaces the preset value and is not held back by a validator, so malformed text
        // can reach the search.
        Find<QLineEdit>(&dlg, c.box)->setText(c.text);
        Click(Find(&dlg, u"BtnSearch"_s));
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.last().text, c.message);
        EXPECT_EQ(msgs.last().caption, u"提示"_s);
        EXPECT_TRUE(dlg.isVisible());
        // Still the fixture's row, after this case and the ones before it: a refusal must come
        // before the dataset is touched.
        EXPECT_EQ(codes(), QStringList{u"SP003"_s});
    }
}

TEST_F(GoodsSearchTest, OpensWithTheDefaultsAndTheStoredMode) {
    // The stored mode has to be in baseset before the dialog is created; with 1 the dialog opens
    // on Opt2, the exact name match.
    db().exec(u"update baseset set searchdefault=1"_s);
    Tfrmspzl_search dlg;
    dlg.show();
    Settle();
    EXPECT_EQ(dlg.windowTitle(), u"商品资料查询"_s);
    EXPECT_TRUE(Find<QRadioButton>(&dlg, u"Opt2"_s)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(&dlg, u"Check1"_s)->isChecked());
    // The presets count as values once an operator is chosen, as the search cases with bxsj < 12
    // and kcsl = 0 show.
    EXPECT_EQ(Find<QLineEdit>(&dlg, u"Edtbxsj"_s)->text(), u"12"_s);
    EXPECT_EQ(Find<QLineEdit>(&dlg, u"Edtcbj"_s)->text(), u"0"_s);
    EXPECT_EQ(Find<QComboBox>(&dlg, u"Cmbsplb"_s)->count(), 2); // never 配件类
    EXPECT_EQ(Find<QComboBox>(&dlg, u"Cmbdw"_s)->count(), 2);
    EXPECT_EQ(Find<QComboBox>(&dlg, u"Cmbjj_tj"_s)->count(), 7);
}

TEST_F(GoodsSearchTest, TheCategoryPickerFillsTheCategoryBox) {
    ModalScript modals;
    Tfrmspzl_search dlg;
    dlg.show();
    Settle();
    // The handler is queued before the click, because the click does not return until the modal
    // picker has closed.
    modals.then([&](QDialog& picker) {
        // The flag is set only while the picker is open for this dialog; the last check of the
        // test sees it cleared again.
        EXPECT_TRUE(SplbPickForSpzlSearch);
        auto* tree = Find<QTreeWidget>(&picker, u"TreeView1"_s);
        // The categories hang under one root item. The built-in 配件类 and 手机 come first, which puts
        // 耳机 at index 2.
        tree->setCurrentItem(tree->topLevelItem(0)->child(2)); // 耳机
        Click(Find(&picker, u"TBtnSelect"_s));
    });
    Click(Find(&dlg, u"BtnSelectSplb"_s));
    EXPECT_EQ(Find<QComboBox>(&dlg, u"Cmbsplb"_s)->currentText(), u"耳机"_s);
    EXPECT_FALSE(SplbPickForSpzlSearch);
}
