/*
 * Drives the category add/edit dialog and the category picker against a temporary database, and
 * compares the stored rows, the tree nodes and the messages with what each action should leave
 * behind. The fixture stores one category, loads the tree and selects its root, because an add
 * goes below the selected node. Global flags, set before a dialog is built, choose between add and
 * edit and tell the picker where its choice goes. A picker test first queues a script in modals
 * and then opens the picker, since the script does the operator's clicks while the modal dialog is
 * up.
 */
#include "masterdata/categorytree.h"
#include "masterdata/frmspzl_lb_add.h"
#include "masterdata/frmspzl_select_lb.h"
#include "support/support.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The catalogue's side: its tree, on which the category dialog adds and
// renames nodes.
class CategoryDialogTest : public ::testing::Test {
protected:
    // loader works on catalogueTree and the program's database, so both must exist first. Members
    // are built in declaration order, whatever this list says, which is why loader is declared
    // last.
    CategoryDialogTest() : loader(&catalogueTree, program.db()) {}
    void SetUp() override {
        // A new database already holds one splb row: with this one the table counts 2, the next id
        // is 3, and 手机 is the second child below the root. SHOUJI is not what the dialog derives
        // from the name, so a test can tell a stored code from a computed one.
        db().exec(u"insert into splb (id, pid, lb_name, pyjm, gdtc, sjtc, lrtc) "
                  u"values (2, 0, '手机', 'SHOUJI', 5, 1.5, 2)"_s);
        loader.load();
        catalogueTree.setCurrentItem(loader.root());
    }
    Db& db() { return program.db(); }
    std::optional<Row> row(const QString& name) {
        return db().first(u"select * from splb where lb_name=?"_s, {name});
    }
    static QLineEdit* box(QWidget* dlg, const char* name) {
        return Find<QLineEdit>(dlg, QString::fromLatin1(name));
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    QTreeWidget catalogueTree;
    CategoryTree loader;
};

TEST_F(CategoryDialogTest, AddsUnderTheSelectedNodeAndStaysOpen) {
    SplbAddMode = true;
    Tfrmspzl_lb_add dlg;
    // The tree supplies the parent: its current item is still the root from SetUp, so the new row
    // gets pid 0.
    dlg.setTree(&catalogueTree);
    dlg.setParentText(u"所有类别"_s);
    dlg.show();
    Settle();
    EXPECT_EQ(dlg.windowTitle(), u"新增商品类别及提成"_s);
    EXPECT_EQ(box(&dlg, "Edtsjtcl")->text(), u"0"_s);

    Type(box(&dlg, "Edtsplb"), u" 电脑 "_s);
    EXPECT_EQ(box(&dlg, "Edtpyjm")->text(), u" DN "_s); // as typed; the save trims it
    box(&dlg, "Edtgdtcje")->setText(u"8"_s);
    box(&dlg, "Edtsjtcl")->setText(u"2.5"_s);
    Click(Find(&dlg, u"BtnSave"_s));
    EXPECT_TRUE(messages.shown().isEmpty());
    auto added = row(u"电脑"_s);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->integer(u"id"), 3);
    EXPECT_EQ(added->integer(u"pid"), 0);
    EXPECT_EQ(added->text(u"pyjm"), u"DN"_s);
    EXPECT_EQ(added->money(u"gdtc"), Currency(8));
    // Raw currency counts ten-thousandths: 2.5 is 25000.
    EXPECT_EQ(added->money(u"sjtc"), Currency::fromRaw(25000));
    EXPECT_TRUE(loader.find(u"电脑"_s));
    EXPECT_EQ(loader.find(u"电脑"_s)->parent(), loader.root());
    // After an add the dialog stays up with name and code cleared and the rate back at 0, ready
    // for the next category.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(box(&dlg, "Edtsplb")->text(), QString());
    EXPECT_EQ(box(&dlg, "Edtpyjm")->text(), QString());
    EXPECT_EQ(box(&dlg, "Edtsjtcl")->text(), u"0"_s);

    // The trailing blank is trimmed before the comparison, so this collides with the stored 手机 and
    // the count stays at 3: two rows at the start plus 电脑.
    Type(box(&dlg, "Edtsplb"), u"手机 "_s);
    Click(Find(&dlg, u"BtnSave"_s));
    EXPECT_EQ(messages.last().text, u"所填写的商品类别已经存在！请检查。"_s);
    EXPECT_EQ(messages.last().caption, u"重复"_s);
    EXPECT_EQ(messages.last().icon, Msg::Icon::Error);
    EXPECT_EQ(db().count(u"select count(*) from splb"_s), 3);
}

TEST_F(CategoryDialogTest, AddUnderACategoryGivesItChildren) {
    // With 手机 selected, the new row gets its id 2 as pid. The save must also set haschild on the
    // parent's row, because the picker relies on it to offer the expand mark.
    catalogueTree.setCurrentItem(loader.find(u"手机"_s));
    SplbAddMode = true;
    Tfrmspzl_lb_add dlg;
    dlg.setTree(&catalogueTree);
    dlg.setParentText(u"手机"_s);
    dlg.show();
    Settle();
    Type(box(&dlg, "Edtsplb"), u"智能机"_s);
    Click(Find(&dlg, u"BtnSave"_s));
    EXPECT_EQ(row(u"智能机"_s)->integer(u"pid"), 2);
    EXPECT_TRUE(row(u"手机"_s)->boolean(u"haschild"));
    EXPECT_EQ(loader.find(u"智能机"_s)->parent(), loader.find(u"手机"_s));
}

TEST_F(CategoryDialogTest, SaveChecksInOrder) {
    // One refused save: the field texts, the message with its icon, and the box that must have the
    // focus afterwards. Some rows leave several fields wrong to pin the order: the quote row also
    // lacks the fixed amount, yet the quote is what gets reported.
    struct Check {
        const char* what;
        QString name, gdtc, sjtc, lrtc, message;
        Msg::Icon icon;
        const char* focus;
    } checks[] = {
        {"no name", u" "_s, u""_s, u"0"_s, u"0"_s, u"请填写商品类别名称！"_s, Msg::Icon::Information,
         "Edtsplb"},
        {"quote", u"a'b"_s, u""_s, u"0"_s, u"0"_s, u"类别名称中不能出现引号！"_s, Msg::Icon::Information,
         "Edtsplb"},
        {"no fixed amount", u"平板"_s, u" "_s, u""_s, u"0"_s, u"请填写此商品类别的固定提成金额！"_s,
         Msg::Icon::Information, "Edtgdtcje"},
        {"no sale rate", u"平板"_s, u"0"_s, u""_s, u""_s, u"请填写此商品类别的售价提成率！"_s,
         Msg::Icon::Information, "Edtsjtcl"},
        {"no profit rate", u"平板"_s, u"0"_s, u"0"_s, u""_s, u"请填写此商品类别的利润提成率！"_s,
         Msg::Icon::Information, "Edtlrtcl"},
        {"amount not money", u"平板"_s, u"1.2.3"_s, u"0"_s, u"0"_s, u"输入的不是货币型数据！请检查。"_s,
         Msg::Icon::Error, "Edtgdtcje"},
        {"rate not a number", u"平板"_s, u"0"_s, u"0"_s, u"."_s, u"输入的数据不合法！请检查。"_s,
         Msg::Icon::Error, "Edtlrtcl"},
    };
    SplbAddMode = true;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.what);
        // A new dialog per row, so neither text nor focus carries over. It gets no tree, which is
        // enough here because each of these saves is refused.
        Tfrmspzl_lb_add dlg;
        dlg.show();
        Settle();
        box(&dlg, "Edtsplb")->setText(c.name);
        box(&dlg, "Edtgdtcje")->setText(c.gdtc);
        box(&dlg, "Edtsjtcl")->setText(c.sjtc);
        box(&dlg, "Edtlrtcl")->setText(c.lrtc);
        messages.clear();
        Click(Find(&dlg, u"BtnSave"_s));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.last().text, c.message);
        EXPECT_EQ(messages.last().caption, u"提示"_s);
        EXPECT_EQ(messages.last().icon, c.icon);
        EXPECT_EQ(dlg.focusWidget(), Find(&dlg, QString::fromLatin1(c.focus)));
        EXPECT_EQ(db().count(u"select count(*) from splb"_s), 2);
    }
}

TEST_F(CategoryDialogTest, EditRenamesRowNodeAndGoodsAndCloses) {
    // Goods carry the category's name, not its id, so a rename has to reach kcxx.lbmc as well or
    // the goods would refer to a name that no longer exists.
    db().exec(u"insert into kcxx (spbh, spmc, lbmc) values ('1', '诺基亚', '手机')"_s);
    catalogueTree.setCurrentItem(loader.find(u"手机"_s));
    SplbAddMode = false;
    HandOverKey = u"手机"_s;
    Tfrmspzl_lb_add dlg;
    dlg.setTree(&catalogueTree);
    dlg.setParentText(u"所有类别"_s);
    dlg.loadCategory(u"手机"_s);
    dlg.show();
    Settle();
    EXPECT_EQ(dlg.windowTitle(), u"修改商品类别及提成"_s);
    // Loading shows the stored code without recomputing it; typing a new name below does recompute
    // it, giving SJL for 手机类.
    EXPECT_EQ(box(&dlg, "Edtpyjm")->text(), u"SHOUJI"_s);
    EXPECT_EQ(box(&dlg, "Edtsjtcl")->text(), u"1.5"_s);

    Type(box(&dlg, "Edtsplb"), u"手机类"_s);
    EXPECT_EQ(box(&dlg, "Edtpyjm")->text(), u"SJL"_s);
    box(&dlg, "Edtlrtcl")->setText(u"4"_s);
    Click(Find(&dlg, u"BtnSave"_s));
    EXPECT_TRUE(messages.shown().isEmpty());
    EXPECT_FALSE(dlg.isVisible());
    auto edited = row(u"手机类"_s);
    ASSERT_TRUE(edited);
    // The rename updates the row in place, so children that refer to id 2 by pid stay attached.
    EXPECT_EQ(edited->integer(u"id"), 2);
    EXPECT_EQ(edited->text(u"pyjm"), u"SJL"_s);
    EXPECT_EQ(edited->money(u"lrtc"), Currency(4));
    EXPECT_EQ(db().scalar(u"select lbmc from kcxx"_s).toString(), u"手机类"_s);
    EXPECT_EQ(catalogueTree.currentItem()->text(0), u"手机类"_s);
}

// A dialog that receives the picker's choice.
struct PickRecorder : CategoryPickTarget {
    // Appends instead of overwriting, so a pick delivered twice would show up as an extra entry.
    // The rates may be absent; the last ones received are kept.
    void setPickedCategory(const QString& name, const std::optional<CategoryRates>& rates) override {
        picks << name;
        lastRates = rates;
    }
    QStringList picks;
    std::optional<CategoryRates> lastRates;
};

class PickerTest : public CategoryDialogTest {
protected:
    QTreeWidget* tree(QDialog& picker) { return Find<QTreeWidget>(&picker, u"TreeView1"_s); }
};

TEST_F(PickerTest, WritesIntoEveryDialogWhoseFlagIsSetThenClearsTheFlags) {
    PickRecorder search, newGoods, goods;
    // Two flags are set while three targets are registered below. goods has a target but no flag,
    // so it must stay without a pick.
    SplbPickForSpzlSearch = true;
    SplbPickForCgrkNewAdd = true;
    // Queued before OpenModal, which returns after the picker has closed. Child 1 of the root is
    // 手机.
    modals.then([&](QDialog& picker) {
        tree(picker)->setCurrentItem(tree(picker)->topLevelItem(0)->child(1));
        Click(Find(&picker, u"TBtnSelect"_s));
    });
    Tfrmspzl_select_lb picker;
    picker.setTarget(Tfrmspzl_select_lb::Destination::SpzlAdd, &goods);
    picker.setTarget(Tfrmspzl_select_lb::Destination::SpzlSearch, &search);
    picker.setTarget(Tfrmspzl_select_lb::Destination::CgrkNewAdd, &newGoods);
    EXPECT_EQ(OpenModal(picker), QDialog::Accepted);
    EXPECT_EQ(search.picks, QStringList{u"手机"_s});
    EXPECT_EQ(newGoods.picks, QStringList{u"手机"_s});
    ASSERT_TRUE(newGoods.lastRates);
    EXPECT_EQ(newGoods.lastRates->sjtc, Currency::fromRaw(15000));
    EXPECT_TRUE(goods.picks.isEmpty());
    EXPECT_FALSE(SplbPickForSpzlSearch || SplbPickForCgrkNewAdd || SplbPickForSpzlAdd);
}

TEST_F(PickerTest, ClosingWithoutAChoiceWritesNothing) {
    PickRecorder search;
    SplbPickForSpzlSearch = true;
    modals.then([&](QDialog& picker) { Click(Find(&picker, u"TBtnClose"_s)); });
    Tfrmspzl_select_lb picker;
    picker.setTarget(Tfrmspzl_select_lb::Destination::SpzlSearch, &search);
    OpenModal(picker);
    EXPECT_TRUE(search.picks.isEmpty());
    // Cleared although nothing was picked; a flag left set would send the next picker's choice to
    // this destination too.
    EXPECT_FALSE(SplbPickForSpzlSearch);
}

TEST_F(PickerTest, ChildrenAreReadAtEveryExpansion) {
    // 手机 claims children it does not have yet.
    db().exec(u"update splb set haschild=1 where id=2"_s);
    modals.then([&](QDialog& picker) {
        QTreeWidgetItem* phone = tree(picker)->topLevelItem(0)->child(1);
        EXPECT_EQ(phone->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        // haschild alone gives the expand mark; the expansion then looks for children and finds
        // none.
        phone->setExpanded(true);
        EXPECT_EQ(phone->childCount(), 0);
        db().exec(u"insert into splb (id, pid, lb_name, haschild) values (3, 2, '智能机', 1)"_s);
        // Expanding a node that is already expanded has no effect in Qt, so it is collapsed first
        // to trigger the second read, which finds the row inserted meanwhile.
        phone->setExpanded(false);
        phone->setExpanded(true);
        ASSERT_EQ(phone->childCount(), 1);
        EXPECT_EQ(phone->child(0)->text(0), u"智能机"_s);
        EXPECT_EQ(phone->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    });
    Tfrmspzl_select_lb picker;
    OpenModal(picker);
}

TEST_F(PickerTest, NothingToChooseFromAnEmptyTable) {
    db().exec(u"delete from splb"_s);
    modals.then([&](QDialog& picker) {
        EXPECT_EQ(tree(picker)->topLevelItemCount(), 1);
        EXPECT_EQ(tree(picker)->currentItem(), nullptr); // a lone root is not selected
        // With no current node the picker reports the missing choice and stays open instead of
        // accepting.
        Click(Find(&picker, u"TBtnSelect"_s));
        EXPECT_EQ(messages.last().text, u"没有要选择的商品类别！"_s);
        EXPECT_EQ(messages.last().icon, Msg::Icon::Information);
        EXPECT_TRUE(picker.isVisible());
    });
    Tfrmspzl_select_lb picker;
    OpenModal(picker);
}

} // namespace
