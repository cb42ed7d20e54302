/*
 * Drives the stock alert window against a throwaway database of four goods and checks which of
 * them it lists, finds and lets the user change. A test queues what to do in the next modal
 * dialog, clicks the button that opens it, and then reads the outcome from DM->FDQuery1, the query
 * it shares with the window. Messages gather in one script across a whole test, so it is cleared
 * where earlier ones would spoil an exact comparison.
 */
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "masterdata/frmspzl_alert.h"
#include "support/support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class StockAlertWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // P1, P2 and P4 are listed because their stock (kcsl) has reached the upper limit (kcsx):
        // 5 of 5, 12 of 10 and 0 of 0. P3 stays out, as 6 lies strictly between its limits 5 and
        // 10.
        program.db().execScript(uR"(
            insert into kcxx (spbh, spmc, pyjm, dw, cd, kcsl, kcsx, kcxx) values
                ('P1', '红', 'H', '台', '国产', 5, 5, 0),
                ('P2', '红米', 'HM', '台', '国产', 12, 10, 5),
                ('P3', '蓝', 'L', '台', '进口', 6, 10, 5),
                ('P4', 'O''N', 'ON', '台', '进口', 0, 0, 0);
        )"_s);
        window = std::make_unique<Tfrmspzl_alert>();
        window->show();
        Settle();
    }

    QStringList listed() {
        QStringList out;
        DataSet& rows = *DM->FDQuery1;
        for (int i = 0; rows.isOpen() && i < rows.rowCount(); ++i)
            out << rows.row(i).text(u"spbh");
        return out;
    }

    struct Search {
        QString box, value;
        bool exact = false;
        QString op = {}, amount = {};
    };
    void search(const Search& s) {
        // The step is queued before the click that opens the dialog. It holds its own copy of s,
        // so it does not depend on the caller's object.
        modals.then([s](QDialog& d) {
            Find<QRadioButton>(&d, s.exact ? u"Opt2"_s : u"Opt1"_s)->setChecked(true);
            if (!s.box.isEmpty())
                Find<QLineEdit>(&d, s.box)->setText(s.value);
            Find<QComboBox>(&d, u"Cmbkcsl_tj"_s)->setCurrentText(s.op);
            Find<QLineEdit>(&d, u"Edtkcsl"_s)->setText(s.amount);
            Click(Find(&d, u"BtnSearch"_s));
        });
        Click(Find(window.get(), u"TBtnSearch"_s));
    }

    // Members are destroyed in reverse order: the window goes first and the database under it
    // last.
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmspzl_alert> window;
};

TEST_F(StockAlertWindowTest, SearchesAmongTheAlertsOnly) {
    EXPECT_EQ(listed(), (QStringList{u"P1"_s, u"P2"_s, u"P4"_s}));
    struct Case {
        const char* what;
        Search search;
        QStringList found;
    };
    const Case cases[] = {
        {"nothing filled", {}, {u"P1"_s, u"P2"_s, u"P4"_s}},
        {"fuzzy name", {u"Edtspmc"_s, u"红"_s}, {u"P1"_s, u"P2"_s}},
        {"exact name", {u"Edtspmc"_s, u"红"_s, true}, {u"P1"_s}},
        {"a quote is looked for", {u"Edtspmc"_s, u"O'N"_s}, {u"P4"_s}},
        {"stock at least 10", {{}, {}, false, u">="_s, u"10"_s}, {u"P2"_s}},
        {"origin and stock", {u"Edtcd"_s, u"国"_s, false, u"<"_s, u"10"_s}, {u"P1"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search(c.search);
        EXPECT_EQ(listed(), c.found);
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(u'|').toStdString();

    // An operator without an amount is answered with a message. It is the only one so far, since
    // the searches above showed none.
    search({{}, {}, false, u"="_s, QString()});
    EXPECT_EQ(messages.texts(), QStringList{u"请输入库存数量！"_s});
}

TEST_F(StockAlertWindowTest, NewLimitsShowInTheRowWhichStaysUntilRefreshed) {
    modals.then([this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"修改商品库存警戒值"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblspbh"_s)->text(), u"P1"_s);
        auto* upper = Find<QLineEdit>(&d, u"Edtkcsx"_s);
        EXPECT_EQ(upper->text(), u"5"_s);
        // Saving without an upper limit leaves the dialog open, so the same step can fill in the
        // limits and save again.
        upper->clear();
        Click(Find(&d, u"BtnSave"_s));
        EXPECT_EQ(messages.last().text, u"库存上限数值不能为空！"_s);
        upper->setText(u"30"_s);
        Find<QLineEdit>(&d, u"Edtkcxx"_s)->setText(u"1"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    Click(Find(window.get(), u"TBtnModify"_s));
    EXPECT_EQ(messages.texts().last(), u"库存警戒数值修改成功！"_s);
    // With limits 1 and 30 a stock of 5 is no longer an alert, yet P1 keeps its row, with the new
    // limit in it, until Refresh reads the list again.
    EXPECT_EQ(listed(), (QStringList{u"P1"_s, u"P2"_s, u"P4"_s}));
    EXPECT_EQ(DM->FDQuery1->row(0).text(u"kcsx"), u"30"_s);
    EXPECT_EQ(program.db().scalar(u"select kcxx from kcxx where spbh='P1'"_s).toInt(), 1);

    Click(Find(window.get(), u"TBtnRefresh"_s));
    EXPECT_EQ(listed(), (QStringList{u"P2"_s, u"P4"_s}));

    search({u"Edtspbh"_s, u"none"_s});
    messages.clear();
    Click(Find(window.get(), u"TBtnModify"_s));
    EXPECT_EQ(messages.texts(), QStringList{u"表格内没有要修改的商品！"_s});
}

} // namespace
