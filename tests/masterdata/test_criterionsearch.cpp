/*
 * Runs the criterion search dialog on three stored receipts and checks which ones each search
 * finds. A config names the searchable columns; the dialog turns the chosen one into a where
 * clause with parameters and passes both to the callback given by open(). The callback queries the
 * database as a list window would, notes the condition in applied and the receipt numbers in
 * found, and its return value decides whether the dialog closes. Whether matching starts out exact
 * or fuzzy comes from the searchdefault setting, so a test that depends on it writes it before
 * opening.
 */
#include "app/logic/settings.h"
#include "masterdata/criterionsearch.h"
#include "support/support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = Criterion::Kind;

// Each criterion gives a label, a column and a kind; a Choice takes its values from a fixed list,
// as fkfs does, or from a query, as ghs does. The static keeps the returned reference valid after
// the call.
const CriterionSearchConfig& receiptSearch() {
    static const CriterionSearchConfig config{
        u"查询"_s,
        u"采购入库查询"_s,
        {{u"入库单号"_s, u"rkid"_s, Kind::Text},
         {u"入库日期"_s, u"rkrq"_s, Kind::Dates},
         {u"供货商"_s, u"ghs"_s, Kind::Choice, {}, u"select ghsmc from ghsxx order by id"_s},
         {u"付款方式"_s, u"fkfs"_s, Kind::Choice, {u"现付"_s, u"挂帐"_s}},
         {u"备注"_s, u"bz"_s, Kind::Text}},
    };
    return config;
}

// Receipts searched through the dialog; `apply` loads them as a list would.
class CriterionSearchTest : public ::testing::Test {
protected:
    // The receipts are laid out around the dialog's default range of the last seven days: one lies
    // on its first day, one on today and one a day before it starts. Their remarks are a text,
    // NULL and an empty string, which a search with an empty value must tell apart.
    void SetUp() override {
        today = QDate::currentDate();
        for (const char16_t* name : {u"华兴数码", u"O'Neil"})
            db().exec(u"insert into ghsxx (ghsmc) values (?)"_s, {QString::fromUtf16(name)});
        receipt(u"RK2024010001"_s, today.addDays(-7), u"华兴数码"_s, u"挂帐"_s, u"首批"_s);
        receipt(u"RK2024010002"_s, today, u"华兴数码"_s, u"现付"_s, QVariant()); // no remark
        receipt(u"RK2024020001"_s, today.addDays(-8), u"O'Neil"_s, u"现付"_s, u""_s);
    }
    void receipt(const QString& no, const QDate& date, const QString& ghs, const QString& fkfs,
                 const QVariant& bz) {
        db().exec(u"insert into rkd (rkid, rkrq, ghs, fkfs, bz) values (?, ?, ?, ?, ?)"_s,
                  {no, date.toString(u"yyyy-MM-dd"_s), ghs, fkfs, bz});
    }
    Db& db() { return program.db(); }

    // The callback captures this and writes to the fixture, so the dialog must not outlive the
    // test. Passing false for loads plays a failed load.
    std::unique_ptr<CriterionSearchDialog> open(bool loads = true) {
        auto dlg =
            std::make_unique<CriterionSearchDialog>(receiptSearch(), [this, loads](const SearchCondition& c) {
                // Recorded before the early return, so a test can tell a failed load from a
                // callback that was not called.
                applied = c;
                if (!loads)
                    return false;
                found.clear();
                // The where clause holds placeholders that c.params fills; the fixed order by
                // makes the result comparable with an expected list.
                for (const Row& r :
                     db().query(FilteredQuery(u"select rkid from rkd"_s, c.where, {}, u"order by rkid"_s),
                                c.params)
                         .rows)
                    found << r.text(u"rkid");
                return true;
            });
        dlg->show();
        Settle();
        return dlg;
    }
    // Chooses the criterion, gives the value and searches.
    void search(CriterionSearchDialog& dlg, const QString& criterion, const QString& value = {}) {
        // The criterion has to be chosen first because it decides which value control is shown. A
        // label that is not in the list gives index -1, which clears the choice.
        auto* criteria = Find<QComboBox>(&dlg, u"TiaoJianCmb"_s);
        criteria->setCurrentIndex(criteria->findText(criterion));
        // For a date criterion neither the combo box nor the text box is shown; the value is then
        // empty and goes into the hidden text box.
        if (auto* values = Find<QComboBox>(&dlg, u"Cmbfkfs"_s); values->isVisibleTo(&dlg))
            Type(values, value);
        else
            Type(Find<QLineEdit>(&dlg, u"SearchStrEdt"_s), value);
        Click(Find<QPushButton>(&dlg, u"SearchBtn"_s));
    }

    TempProgram program;
    MsgScript msgs;
    QDate today;
    std::optional<SearchCondition> applied;
    QStringList found;
};

TEST_F(CriterionSearchTest, OpensWithTheSettingsModeTheLastDaysAndNoCriterion) {
    for (const bool exact : {true, false}) {
        // 1 opens the dialog on Opt2, the exact mode, and 0 on Opt1, the fuzzy one.
        WriteBaseSet(db(), u"searchdefault", exact ? 1 : 0);
        auto dlg = open();
        EXPECT_EQ(Find<QRadioButton>(dlg.get(), u"Opt2"_s)->isChecked(), exact);
        EXPECT_EQ(Find<QRadioButton>(dlg.get(), u"Opt1"_s)->isChecked(), !exact);
        EXPECT_EQ(Find<QDateEdit>(dlg.get(), u"DTP1"_s)->date(), today.addDays(-7));
        EXPECT_EQ(Find<QDateEdit>(dlg.get(), u"DTP2"_s)->date(), today);
        // A combo box selects its first item by itself when it is filled, so the index has to be
        // reset to -1; otherwise a search without a choice would quietly use the first criterion.
        EXPECT_EQ(Find<QComboBox>(dlg.get(), u"TiaoJianCmb"_s)->currentIndex(), -1);
        EXPECT_TRUE(Find<QLineEdit>(dlg.get(), u"SearchStrEdt"_s)->isVisible());
        for (const QString& hidden : {u"DTP1"_s, u"Label4"_s, u"DTP2"_s, u"Cmbfkfs"_s})
            EXPECT_FALSE(Find<QWidget>(dlg.get(), hidden)->isVisible()) << hidden.toStdString();
    }
}

TEST_F(CriterionSearchTest, TheChosenCriterionShowsItsOwnValueControl) {
    auto dlg = open();
    auto* criteria = Find<QComboBox>(dlg.get(), u"TiaoJianCmb"_s);
    auto* edit = Find<QLineEdit>(dlg.get(), u"SearchStrEdt"_s);
    auto* values = Find<QComboBox>(dlg.get(), u"Cmbfkfs"_s);
    auto* from = Find<QDateEdit>(dlg.get(), u"DTP1"_s);
    auto items = [values] {
        QStringList l;
        for (int i = 0; i < values->count(); ++i)
            l << values->itemText(i);
        return l;
    };

    criteria->setCurrentIndex(criteria->findText(u"供货商"_s));
    EXPECT_TRUE(values->isVisible());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(items(), (QStringList{u"华兴数码"_s, u"O'Neil"_s}));
    EXPECT_EQ(values->currentText(), QString());
    Type(values, u"华兴"_s);

    // Another list replaces the items and drops the typed text.
    criteria->setCurrentIndex(criteria->findText(u"付款方式"_s));
    EXPECT_EQ(items(), (QStringList{u"现付"_s, u"挂帐"_s}));
    EXPECT_EQ(values->currentText(), QString());

    criteria->setCurrentIndex(criteria->findText(u"入库日期"_s));
    EXPECT_TRUE(from->isVisible());
    EXPECT_FALSE(values->isVisible());
    EXPECT_FALSE(edit->isVisible());

    criteria->setCurrentIndex(criteria->findText(u"备注"_s));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(values->isVisible());
    EXPECT_FALSE(from->isVisible());
}

TEST_F(CriterionSearchTest, FindsByTheOneChosenCriterion) {
    struct Case {
        const char* name;
        bool exact;
        QString criterion, value;
        QStringList found;
    };
    // Traced on the stored numbers: 2024010 is part of RK2024010001 and RK2024010002 but not of
    // RK2024020001. An empty fuzzy value matches the text and the empty remark but not NULL; an
    // empty exact value matches the empty remark alone. The date case leaves the range at its
    // default, so the receipt seven days old is found and the one eight days old is not.
    const Case cases[] = {
        {"fuzzy part of a number",
         false,
         u"入库单号"_s,
         u"2024010"_s,
         {u"RK2024010001"_s, u"RK2024010002"_s}},
        {"exact part of a number", true, u"入库单号"_s, u"2024010"_s, {}},
        {"exact whole number", true, u"入库单号"_s, u" RK2024010002 "_s, {u"RK2024010002"_s}},
        {"a quote is looked for", false, u"入库单号"_s, u"O'N"_s, {}},
        {"a quote in a name", true, u"供货商"_s, u"O'Neil"_s, {u"RK2024020001"_s}},
        {"typed part of a name", false, u"供货商"_s, u"华兴"_s, {u"RK2024010001"_s, u"RK2024010002"_s}},
        {"fuzzy empty: every remark not null",
         false,
         u"备注"_s,
         u""_s,
         {u"RK2024010001"_s, u"RK2024020001"_s}},
        {"exact empty: the empty remark", true, u"备注"_s, u""_s, {u"RK2024020001"_s}},
        {"dates include both ends", true, u"入库日期"_s, {}, {u"RK2024010001"_s, u"RK2024010002"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBaseSet(db(), u"searchdefault", c.exact ? 1 : 0);
        // Emptied so that a case whose callback does not run cannot pass on the previous case's
        // result.
        found.clear();
        auto dlg = open();
        search(*dlg, c.criterion, c.value);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(found, c.found);
        // Searching also leaves the condition in the globals SearchWhere and SearchParams, which
        // must equal what the callback received.
        EXPECT_EQ(SearchWhere, applied->where);
        EXPECT_EQ(SearchParams, applied->params);
        EXPECT_TRUE(msgs.shown().isEmpty());
    }
}

TEST_F(CriterionSearchTest, AFromDateAfterTheToDateFindsNothing) {
    auto dlg = open();
    // From tomorrow to today is an empty range. Were the ends swapped, today's RK2024010002 would
    // be found.
    Find<QDateEdit>(dlg.get(), u"DTP1"_s)->setDate(today.addDays(1));
    search(*dlg, u"入库日期"_s);
    EXPECT_TRUE(found.isEmpty());
}

TEST_F(CriterionSearchTest, WithoutACriterionItAsksForOne) {
    auto dlg = open();
    Type(Find<QLineEdit>(dlg.get(), u"SearchStrEdt"_s), u"RK"_s);
    Click(Find<QPushButton>(dlg.get(), u"SearchBtn"_s));
    EXPECT_EQ(msgs.last().text, u"请选择查询依据！"_s);
    EXPECT_EQ(msgs.last().caption, u"提示"_s);
    // Without a criterion the callback is not reached, so applied stays empty.
    EXPECT_FALSE(applied.has_value());
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(CriterionSearchTest, AFailedLoadKeepsTheDialogOpen) {
    auto dlg = open(false);
    search(*dlg, u"入库单号"_s, u"RK"_s);
    ASSERT_TRUE(applied.has_value());
    EXPECT_TRUE(dlg->isVisible());
    // Rejected is what result() holds until a dialog is accepted.
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(CriterionSearchTest, EnterInTheValueMovesToTheSearchButton) {
    auto dlg = open();
    dlg->activateWindow();
    auto* criteria = Find<QComboBox>(dlg.get(), u"TiaoJianCmb"_s);
    for (const QString& criterion : {u"入库单号"_s, u"付款方式"_s}) {
        criteria->setCurrentIndex(criteria->findText(criterion));
        // An editable combo box takes its keys in an inner line edit, so the event goes there and
        // not to the combo box.
        QWidget* value = criterion == u"入库单号"_s ? Find<QWidget>(dlg.get(), u"SearchStrEdt"_s)
                                                    : Find<QComboBox>(dlg.get(), u"Cmbfkfs"_s)->lineEdit();
        value->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(value, &enter);
        EXPECT_EQ(dlg->focusWidget(), Find<QPushButton>(dlg.get(), u"SearchBtn"_s));
        // Enter moves the focus and no more; the search waits for the button.
        EXPECT_FALSE(applied.has_value());
    }
}

} // namespace
