// The four price-protection and rebate record windows and their searches.
#include "app/logic/dm.h"
#include "rebate/ppinfo.h"
#include "support/support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct RecordCase {
    const char* name;
    std::function<PpRecordWindow*()> make;
    QString table, party, amountBox, amountList;
};

class PpInfoTest : public ::testing::TestWithParam<RecordCase> {
protected:
    // A saved line of 200 for X1 and, newer, one of 50 for X2; newest, a
    // draft line of a bill still being entered (no date, handler or
    // operator yet) and another computer's draft under B1's number.
    void SetUp() override {
        const RecordCase& c = GetParam();
        db().exec(u"insert into %1 (djid, djid_bak, kdrq, %2, spbh, spmc, sl, zje, jsr, czy) values "
                  u"('B1', 'B1PC', '2026-01-05', 'X1', 'P1', '手机甲', 2, 200, '张三', 'admin'), "
                  u"('B2', 'B2PC', '2026-01-06', 'X2', 'P2', '手机''乙', 1, 50, '李四', 'admin'), "
                  u"('B3', 'B3PC', null, 'X2', 'P2', '手机''乙', 1, 70, null, null), "
                  u"('B1', 'B1PC-B', null, 'X1', 'P2', '手机''乙', 1, 90, null, null)"_s.arg(c.table, c.party));
        window.reset(c.make());
        window->show();
        Settle();
    }
    Db& db() { return program.db(); }
    QStringList shown() {
        QStringList out;
        for (int i = 0; i < DM->FDQuery1->rowCount(); ++i)
            out << DM->FDQuery1->row(i).text(u"djid");
        return out;
    }
    // Runs the search dialog with `fill`.
    void search(std::function<void(QDialog&)> fill) {
        modals.then([fill](QDialog& d) {
            fill(d);
            Click(Find(&d, u"BtnSearch"_s));
        });
        Click(Find(window.get(), u"TBtnSearch"_s));
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<QDialog> window;
};

// The records are what saved bills recorded: a draft line belongs to the
// bill window that entered it.
TEST_P(PpInfoTest, ListsEverySavedLineNewestFirst) {
    EXPECT_EQ(shown(), (QStringList{u"B2"_s, u"B1"_s}));
    EXPECT_EQ(DM->FDQuery1->row(0).text(u"kdrq"), u"2026-01-06"_s);
    EXPECT_EQ(DM->FDQuery1->sum(u"zje").toString2(), u"250.00"_s);
}

TEST_P(PpInfoTest, SearchesBindQuotesAndRefuseABadNumber) {
    const RecordCase& c = GetParam();
    // A quote in a text box is a value like any other.
    search([](QDialog& d) { Type(Find(&d, u"Edtspmc"_s), u"手机'乙"_s); });
    EXPECT_EQ(shown(), QStringList{u"B2"_s}) << messages.texts().join(u'|').toStdString();

    // A number that is no amount stops the search with the box's message.
    search([&](QDialog& d) {
        Find<QComboBox>(&d, c.amountList)->setCurrentText(u">"_s);
        Type(Find(&d, c.amountBox), u"1.2.3"_s);
        Click(Find(&d, u"BtnSearch"_s));
        EXPECT_EQ(messages.last().text, u"输入的不是货币型数据！请检查。"_s);
        EXPECT_TRUE(d.isVisible());
        Type(Find(&d, c.amountBox), u"100"_s);
    });
    EXPECT_EQ(shown(), QStringList{u"B1"_s}) << messages.texts().join(u'|').toStdString();

    // An operator without a number names the missing value.
    search([&](QDialog& d) {
        Find<QComboBox>(&d, c.amountList)->setCurrentText(u"="_s);
        Type(Find(&d, c.amountBox), QString());
        Click(Find(&d, u"BtnSearch"_s));
        EXPECT_TRUE(messages.last().text.startsWith(u"请输入"_s)) << messages.last().text.toStdString();
        Find<QComboBox>(&d, c.amountList)->setCurrentIndex(0);
        Find<QCheckBox>(&d, u"Check1"_s)->setChecked(true);
    });
    EXPECT_TRUE(shown().isEmpty());

    Click(Find(window.get(), u"TBtnRefresh"_s));
    EXPECT_EQ(shown(), (QStringList{u"B2"_s, u"B1"_s}));
}

// A quantity box left empty stays empty, so an operator on its row asks
// for the number; a money box left empty takes 0.
TEST(PpRecordSearchTest, AQuantityLeftEmptyIsAskedForAMoneyBoxTakesZero) {
    TempProgram program;
    MsgScript messages;
    const struct {
        PpRecords kind;
        QString list, box, missing, moneyBox;
    } cases[] = {
        {PpRecords::SupplierPriceProtection, u"Cmbjbsl_tj"_s, u"Edtjbsl"_s, u"请输入价保数量！"_s,
         u"Edtjbzje"_s},
        {PpRecords::SupplierRebate, u"Cmbflsl_tj"_s, u"Edtflsl"_s, u"请输入返利数量！"_s, u"Edtflzje"_s},
        {PpRecords::CustomerRebate, u"Cmbflsl_tj"_s, u"Edtflsl"_s, u"请输入返利数量！"_s, u"Edtflzje"_s},
        {PpRecords::CustomerPriceProtection, u"Cmbjbsl_tj"_s, u"Edtjbsl"_s, u"请输入价保数量！"_s,
         u"Edtjbzje"_s},
    };
    const auto leave = [](QWidget* w) {
        QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &ev);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        int searches = 0;
        PpRecordSearch search(c.kind, [&](const SearchCondition&) { return ++searches, true; });
        search.show();
        Settle();
        auto* money = Find<QLineEdit>(&search, c.moneyBox);
        Type(money, QString());
        leave(money);
        EXPECT_EQ(money->text(), u"0"_s);
        auto* quantity = Find<QLineEdit>(&search, c.box);
        Find<QComboBox>(&search, c.list)->setCurrentText(u">"_s);
        Type(quantity, QString());
        leave(quantity);
        EXPECT_EQ(quantity->text(), QString());
        messages.clear();
        Click(Find(&search, u"BtnSearch"_s));
        EXPECT_EQ(messages.last().text, c.missing);
        EXPECT_EQ(searches, 0);
        EXPECT_TRUE(search.isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, PpInfoTest,
    ::testing::Values(RecordCase{"SupplierPriceProtection", [] { return new Tfrmghsjbinfo; }, u"ghsjbinfo"_s,
                                 u"ghsmc"_s, u"Edtjbzje"_s, u"Cmbjbzje_tj"_s},
                      RecordCase{"SupplierRebate", [] { return new Tfrmghsflinfo; }, u"ghsflinfo"_s,
                                 u"ghsmc"_s, u"Edtflzje"_s, u"Cmbflzje_tj"_s},
                      RecordCase{"CustomerRebate", [] { return new Tfrmkhflinfo; }, u"khflinfo"_s, u"khmc"_s,
                                 u"Edtflzje"_s, u"Cmbflzje_tj"_s},
                      RecordCase{"CustomerPriceProtection", [] { return new Tfrmkhjbinfo; }, u"khjbinfo"_s,
                                 u"khmc"_s, u"Edtjbzje"_s, u"Cmbjbzje_tj"_s}),
    [](const ::testing::TestParamInfo<RecordCase>& p) { return std::string(p.param.name); });

} // namespace
