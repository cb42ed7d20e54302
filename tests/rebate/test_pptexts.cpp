// The messages of the price-protection and rebate windows that differ from
// what the shared bill frame and bill list say by default.
#include "rebate/frmghsfl.h"
#include "rebate/frmghsjb.h"
#include "rebate/frmghsjb_fl_manage.h"
#include "rebate/frmkhfl.h"
#include "rebate/frmkhjb.h"
#include "rebate/frmkhjb_fl_manage.h"
#include "rebate/ppfixture.h"
#include "rebate/ppinfo.h"

#include <QAction>
#include <QLabel>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The suite adds no state of its own; the window, the message log and find() come from
// PpWindowTest.
class PpTextsTest : public PpWindowTest {};

// One bill window and its wording. Print and Finish refuse the same empty party box in different
// words, so each case carries two texts.
struct BillCase {
    std::function<QDialog*()> make;
    QString party;       // the party box
    QString printEmpty;  // printing with it empty
    QString finishEmpty; // finishing with it empty
    QString hint;        // the party box's hint, where the two customer bills word it apart
};

// Nothing is entered before the clicks, so both buttons meet an empty party box.
TEST_F(PpTextsTest, ThePartyBoxAndPrintingWithItEmptySpeakInTheBillsWords) {
    const BillCase cases[] = {
        {[] { return new Tfrmghsjb; }, u"Cmbghs"_s, u"请选择价保供货商！"_s, u"请选择供货商！"_s, {}},
        {[] { return new Tfrmghsfl; }, u"Cmbghs"_s, u"请选择要返利的供货商！"_s, u"请选择供货商！"_s, {}},
        {[] { return new Tfrmkhjb; }, u"Cmbkhmc"_s, u"请选择要价保的客户！"_s, u"请选择客户！"_s,
         u"输入客户名称的首拼可以快速定位！"_s},
        {[] { return new Tfrmkhfl; }, u"Cmbkhmc"_s, u"请选择要返利的客户名称！"_s, u"请选择客户！"_s,
         u"输入客户名称拼音简码快速定位"_s},
    };
    for (const BillCase& c : cases) {
        window.reset(c.make());
        window->show();
        Settle();
        SCOPED_TRACE(window->objectName().toStdString());
        // An empty hint skips the check: the two supplier cases leave their tooltip untested.
        if (!c.hint.isEmpty()) {
            EXPECT_EQ(find(c.party)->toolTip(), c.hint);
        }
        // Clearing first makes the count of one belong to Print alone.
        messages.clear();
        Click(find(u"BtnPrintSP"_s));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, c.printEmpty);
        EXPECT_EQ(messages.last().caption, u"提示"_s);
        // The refusal also has to leave the focus in the box that needs filling.
        EXPECT_EQ(window->focusWidget(), find(c.party));
        // Finishing keeps the frame's own words, and the menu item its key.
        messages.clear();
        Click(find(u"BtnSure"_s));
        EXPECT_EQ(messages.last().text, c.finishEmpty);
        EXPECT_EQ(Find<QAction>(window.get(), u"SubMenu_DeleteAll"_s)->text(), u"删除所有明细(&Z)"_s);
        // Destroys this window before the next make(). Without it, reset(c.make()) would construct
        // the new window while the old one still exists.
        window.reset();
    }
}

// No bills are inserted first, so both lists open empty.
TEST_F(PpTextsTest, DeleteOnAnEmptyListSaysSoUnderTheCaptionPrompt) {
    const std::pair<std::function<QDialog*()>, QString> cases[] = {
        {[] { return new Tfrmghsjb_fl_manage; }, u"没有要删除的供货商价保、返利单数据！"_s},
        {[] { return new Tfrmkhjb_fl_manage; }, u"没有要删除的客户价保、返利单数据！"_s},
    };
    for (const auto& [make, text] : cases) {
        window.reset(make());
        window->show();
        Settle();
        messages.clear();
        Click(find(u"TBtnDelete"_s));
        // A single message means that Delete gives up at once, without asking for confirmation
        // first.
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, text);
        EXPECT_EQ(messages.last().caption, u"提示"_s);
        window.reset();
    }
}

TEST_F(PpTextsTest, RecordSearchesPutZhiBetweenTheDates) {
    for (PpRecords kind : {PpRecords::SupplierPriceProtection, PpRecords::SupplierRebate,
                           PpRecords::CustomerRebate, PpRecords::CustomerPriceProtection}) {
        PpRecordSearch search(kind, [](const SearchCondition&) { return true; });
        QStringList labels;
        // The labels are read without showing the dialog; its constructor has to create them.
        for (const QLabel* l : search.findChildren<QLabel*>())
            labels << l->text();
        // contains() compares whole label texts, so a "~" inside a longer label would not be
        // noticed here.
        EXPECT_TRUE(labels.contains(u"至"_s)) << labels.join(u' ').toStdString();
        EXPECT_FALSE(labels.contains(u"~"_s));
    }
}

} // namespace
