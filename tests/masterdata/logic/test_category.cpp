/*
 * Checks adding and editing goods categories against the rows they leave in splb and in the goods
 * table kcxx. Each test gets its own TempProgram, whose database starts with the single category
 * 配件类, so ids and counts can be stated exactly. The tests build their input with values() and read
 * the result back by name through row().
 */
#include "masterdata/logic/category.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

// Raw amounts have four decimal places, so 15000 is 1.5; it is read back as sjtc to show that
// fractions survive.
CategoryValues values(const QString& name, int gdtc = 0) {
    return {name, u"X"_s, {Currency(gdtc), Currency::fromRaw(15000), Currency(2)}};
}

class CategoryTest : public ::testing::Test {
protected:
    Db& db() { return program.db(); }
    std::optional<Row> row(const QString& name) {
        return db().first(u"select * from splb where lb_name=?"_s, {name});
    }
    TempProgram program;
};

TEST_F(CategoryTest, AddUnderRootIsTopLevelAndUnderACategoryMarksItsParent) {
    ASSERT_EQ(AddCategory(db(), u"所有类别"_s, values(u"手机"_s, 5)), CategorySave::Saved);
    auto phone = row(u"手机"_s);
    ASSERT_TRUE(phone);
    // The shipped category holds id 1, so the first one added gets 2; pid 0 marks the top level.
    EXPECT_EQ(phone->integer(u"id"), 2);
    EXPECT_EQ(phone->integer(u"pid"), 0);
    EXPECT_FALSE(phone->boolean(u"haschild"));
    EXPECT_EQ(phone->money(u"gdtc"), Currency(5));
    EXPECT_EQ(phone->money(u"sjtc"), Currency::fromRaw(15000));

    ASSERT_EQ(AddCategory(db(), u"手机"_s, values(u"智能机"_s)), CategorySave::Saved);
    EXPECT_EQ(row(u"智能机"_s)->integer(u"pid"), 2);
    EXPECT_TRUE(row(u"手机"_s)->boolean(u"haschild"));
    EXPECT_FALSE(row(u"配件类"_s)->boolean(u"haschild"));
}

TEST_F(CategoryTest, DuplicateNameIsRefusedAnywhereInTheTree) {
    AddCategory(db(), u"配件类"_s, values(u"耳机"_s));
    EXPECT_EQ(AddCategory(db(), u"所有类别"_s, values(u"耳机"_s)), CategorySave::Duplicate);
    // The shipped category and 耳机: the refused add left no row.
    EXPECT_EQ(db().count(u"select count(*) from splb"_s), 2);
    AddCategory(db(), u"所有类别"_s, values(u"手机"_s));
    EXPECT_EQ(EditCategory(db(), u"手机"_s, values(u"耳机"_s)), CategorySave::Duplicate);
    EXPECT_TRUE(row(u"手机"_s));
}

TEST_F(CategoryTest, RenameCarriesTheGoodsAlongAndKeepsTheTreePlace) {
    AddCategory(db(), u"所有类别"_s, values(u"手机"_s));
    AddCategory(db(), u"手机"_s, values(u"智能机"_s));
    // One item in the renamed category and one in its parent, so a rename that reaches too far
    // shows up.
    db().exec(u"insert into kcxx (spbh, spmc, lbmc) values ('1', 'a', '智能机'), ('2', 'b', '手机')"_s);

    ASSERT_EQ(EditCategory(db(), u"智能机"_s, values(u"智能手机"_s, 9)), CategorySave::Saved);
    auto renamed = row(u"智能手机"_s);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->integer(u"pid"), 2);
    EXPECT_EQ(renamed->money(u"gdtc"), Currency(9));
    EXPECT_EQ(db().scalar(u"select lbmc from kcxx where spbh='1'"_s).toString(), u"智能手机"_s);
    EXPECT_EQ(db().scalar(u"select lbmc from kcxx where spbh='2'"_s).toString(), u"手机"_s);

    // The same name again skips the duplicate check and rewrites the rest.
    EXPECT_EQ(EditCategory(db(), u"智能手机"_s, values(u"智能手机"_s, 3)), CategorySave::Saved);
    EXPECT_EQ(row(u"智能手机"_s)->money(u"gdtc"), Currency(3));
}

TEST_F(CategoryTest, RenameIsUndoneWhenTheGoodsCannotFollow) {
    AddCategory(db(), u"所有类别"_s, values(u"手机"_s));
    db().exec(
        u"create trigger fail_goods before update on kcxx begin select raise(abort, 'goods locked'); end"_s);
    // The trigger fires once per updated row, so without this item the rename would meet no error.
    // Inserting it is not blocked.
    db().exec(u"insert into kcxx (spbh, spmc, lbmc) values ('1', 'a', '手机')"_s);
    EXPECT_THROW(EditCategory(db(), u"手机"_s, values(u"电话"_s)), DbError);
    EXPECT_TRUE(row(u"手机"_s));
    EXPECT_FALSE(row(u"电话"_s));
}

} // namespace
