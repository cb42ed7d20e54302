/*
 * Checks the quick lookup at two levels: QuickLocateByPinyin called directly with a table of
 * inputs, and AttachQuickLocate wired to real widgets, where leaving a box starts the search. Both
 * levels read the rows written by seed(), so changing a name, short code or id there can change
 * the expected results. The widget tests need a shown window and real focus changes.
 */
#include "masterdata/quicklocate.h"
#include "support/support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Several rows collide on purpose. 个 and 根 share the code G, "zs" fits both ZS and ZSI, and "sj"
// fits both SJ and SJPJ; in these cases the row with the lower id is expected. The unit tai has
// the unrelated code X, so it can be found by name or by code separately.
void seed(Db& db) {
    db.execScript(uR"(
        insert into jldw (id, dwmc, pyjm) values (1, '个', 'G'), (2, '根', 'G'), (3, '台', 'T'), (4, 'tai', 'X');
        insert into ys (id, ysmc, pyjm) values (1, '黑色', 'HS'), (2, '白色', 'BS');
        insert into khxx (id, khmc, pyjm) values (1, '张三', 'ZS'), (2, '张四', 'ZSI');
        insert into ghsxx (id, ghsmc, pyjm) values (1, '华强电子', 'HQDZ');
        insert into ckxx (id, ckmc, pyjm) values (1, '总仓', 'ZC');
        insert into ygxx (id, gh, xm, pyjm) values (1, '0001', '李明', 'LM'), (2, '0002', '王芳', 'WF');
        insert into splb (id, pid, lb_name, pyjm, gdtc, sjtc, lrtc) values
            (2, 0, '所有类别', 'SYLB', 1, 1, 1),
            (3, 0, '手机', 'SJ', 5, 1.5, 2),
            (4, 1, '手机配件', 'SJPJ', 0.5, 0, 0);
    )"_s);
}

struct LocateCase {
    const char* what;
    LocateKind kind;
    QString typed;
    // nullopt means that the lookup must find nothing.
    std::optional<QString> found;
};

// The exact kinds trim the text and compare it whole and case-sensitively: "T" finds 台, "t" does
// not. The initials kinds accept a part in any case, so "SI" finds 张四 through ZSI. Employee needs
// the whole number or code, so "L" misses LM.
const LocateCase LocateCases[] = {
    {"unit by short code", LocateKind::UnitExact, u"T"_s, u"台"_s},
    {"unit by name", LocateKind::UnitExact, u" 台 "_s, u"台"_s},
    {"unit short code is case-sensitive", LocateKind::UnitExact, u"t"_s, std::nullopt},
    {"unit name in lower case matches exactly", LocateKind::UnitExact, u"tai"_s, u"tai"_s},
    {"unit: first row wins", LocateKind::UnitExact, u"G"_s, u"个"_s},
    {"unit without a match keeps nothing", LocateKind::UnitExact, u"部"_s, std::nullopt},
    {"colour by short code", LocateKind::ColourExact, u"BS"_s, u"白色"_s},
    {"customer initials in any case", LocateKind::CustomerInitials, u"zs"_s, u"张三"_s},
    {"customer initials as a part", LocateKind::CustomerInitials, u"SI"_s, u"张四"_s},
    {"supplier initials", LocateKind::SupplierInitials, u"dz"_s, u"华强电子"_s},
    {"warehouse initials", LocateKind::WarehouseInitials, u"ZC"_s, u"总仓"_s},
    {"colour initials", LocateKind::ColourInitials, u"h"_s, u"黑色"_s},
    {"unit initials", LocateKind::UnitInitials, u"x"_s, u"tai"_s},
    {"employee by number", LocateKind::Employee, u"0002"_s, u"王芳"_s},
    {"employee by short code", LocateKind::Employee, u"LM"_s, u"李明"_s},
    {"employee short code is not searched as a part", LocateKind::Employee, u"L"_s, std::nullopt},
    {"category by initials", LocateKind::Category, u"sj"_s, u"手机"_s},
    {"category by part of the name", LocateKind::Category, u"配件"_s, u"手机配件"_s},
    {"never the root label", LocateKind::Category, u"SYLB"_s, std::nullopt},
    {"never the accessories", LocateKind::Category, u"PJL"_s, std::nullopt},
    {"a quote finds nothing and breaks nothing", LocateKind::CustomerInitials, u"z's"_s, std::nullopt},
    {"blank text", LocateKind::UnitExact, u"  "_s, std::nullopt},
};

class QuickLocateCases : public ::testing::TestWithParam<LocateCase> {};

TEST_P(QuickLocateCases, Lookup) {
    TempProgram program;
    seed(program.db());
    const LocateCase& c = GetParam();
    auto match = QuickLocateByPinyin(program.db(), c.kind, c.typed);
    // Reduces the match to an optional name, so hits and misses go through the same comparison.
    EXPECT_EQ(match ? std::optional<QString>(match->name) : std::nullopt, c.found) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Lookups, QuickLocateCases, ::testing::ValuesIn(LocateCases));

// "SJ" must bring the rates of 手机 and not those of 手机配件. The raw value counts ten-thousandths, so
// 1.5 is 15000.
TEST(QuickLocate, CategoryMatchCarriesItsRates) {
    TempProgram program;
    seed(program.db());
    auto match = QuickLocateByPinyin(program.db(), LocateKind::Category, u"SJ"_s);
    ASSERT_TRUE(match && match->rates);
    EXPECT_EQ(match->rates->gdtc, Currency(5));
    EXPECT_EQ(match->rates->sjtc, Currency::fromRaw(15000));
    EXPECT_EQ(match->rates->lrtc, Currency(2));
}

// A window with a name box and three rate boxes, as the dialogs attach them.
class QuickLocateBoxTest : public ::testing::Test {
protected:
    QuickLocateBoxTest() {
        seed(program.db());
        auto* layout = new QVBoxLayout(&window);
        for (QLineEdit** e : {&name, &gdtc, &sjtc, &lrtc}) {
            *e = new QLineEdit(&window);
            layout->addWidget(*e);
        }
        combo = new QComboBox(&window);
        combo->setEditable(true);
        layout->addWidget(combo);
        window.show();
        Settle();
    }
    // Gives the box the focus and takes it away again, as leaving it does.
    static void leave(QWidget* box) {
        // Focus needs an active window, and a box that never had the focus cannot lose it, so
        // clearFocus() alone would not start a lookup.
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        Settle();
        box->clearFocus();
        Settle();
    }
    // Declared before the window, so the database outlives the widgets attached to it.
    TempProgram program;
    MsgScript messages;
    QDialog window;
    // Owned by the window as their Qt parent; they must not be deleted here.
    QLineEdit *name = nullptr, *gdtc = nullptr, *sjtc = nullptr, *lrtc = nullptr;
    QComboBox* combo = nullptr;
};

TEST_F(QuickLocateBoxTest, LeavingACategoryBoxFillsNameAndRates) {
    AttachQuickLocate({LocateKind::Category, name, {}, {}, gdtc, sjtc, lrtc});
    name->setText(u"sj"_s);
    leave(name);
    EXPECT_EQ(name->text(), u"手机"_s);
    EXPECT_EQ(gdtc->text(), u"5"_s);
    EXPECT_EQ(sjtc->text(), u"1.5"_s);
    EXPECT_EQ(lrtc->text(), u"2"_s);

    // Without a match the typed name and the rate already entered stay as they are, and no message
    // appears.
    name->setText(u"没有"_s);
    gdtc->setText(u"9"_s);
    leave(name);
    EXPECT_EQ(name->text(), u"没有"_s);
    EXPECT_EQ(gdtc->text(), u"9"_s);
    EXPECT_TRUE(messages.shown().isEmpty());
}

// Text with a quote brings up the warning and stays in the box for correction. The same box then
// resolves "zs" to 张三, so a refusal does not switch the lookup off.
TEST_F(QuickLocateBoxTest, QuoteGuardRefusesBeforeTheLookup) {
    AttachQuickLocate({LocateKind::CustomerInitials, combo, u"客户名称栏里不能出现引号，否则无法快速查找！"_s,
                       u"定位失败"_s, nullptr, nullptr, nullptr});
    combo->setEditText(u"z'"_s);
    leave(combo);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.last().text, u"客户名称栏里不能出现引号，否则无法快速查找！"_s);
    EXPECT_EQ(messages.last().caption, u"定位失败"_s);
    EXPECT_EQ(messages.last().icon, Msg::Icon::Warning);
    EXPECT_EQ(combo->currentText(), u"z'"_s);

    combo->setEditText(u"zs"_s);
    leave(combo);
    EXPECT_EQ(combo->currentText(), u"张三"_s);
}

} // namespace
