/*
 * Drives the quick-add dialogs against a temporary database and checks three results: the messages
 * shown, the rows stored and the contents of the opener's combo boxes. A test queues a step on the
 * ModalScript and only then calls OpenModal; the step types and clicks while the dialog is open,
 * so checks on the final state come after OpenModal returns. Supplier, warehouse and employee
 * share one parameterised suite because they save repeatedly and reload a list on close. The
 * customer dialog has its own suite, since a global flag picks the box it fills and a successful
 * save closes it.
 */
#include "masterdata/frmaddckxx.h"
#include "masterdata/frmaddghs.h"
#include "masterdata/frmaddkhxx.h"
#include "masterdata/frmaddygxx.h"
#include "support/support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using Icon = Msg::Icon;

// The opener's side: editable combo boxes of the kinds it has.
class StandInOpener : public QuickAddTarget {
public:
    // Creates an empty box for each listed kind; a kind left out has no box at all.
    explicit StandInOpener(std::initializer_list<QuickAddBox> kinds) {
        for (QuickAddBox k : kinds) {
            auto& box = boxes_[k];
            box = std::make_unique<QComboBox>();
            box->setEditable(true);
        }
    }
    // Returns null for a kind the constructor was not given. The map keeps ownership, so the
    // pointer is valid only as long as the opener.
    QComboBox* quickAddBox(QuickAddBox kind) override {
        auto it = boxes_.find(kind);
        return it == boxes_.end() ? nullptr : it->second.get();
    }
    // The kind must be one given to the constructor, because the result of quickAddBox() is used
    // without a null check.
    QStringList items(QuickAddBox kind) {
        QStringList out;
        for (int i = 0; i < quickAddBox(kind)->count(); ++i)
            out << quickAddBox(kind)->itemText(i);
        return out;
    }

private:
    // The boxes have no Qt parent and die with this map, so tests declare the opener before the
    // dialog that holds a pointer to it.
    std::map<QuickAddBox, std::unique_ptr<QComboBox>> boxes_;
};

// The three dialogs of the purchase receipt.
struct ReceiptCase {
    const char* id;
    // The caller owns the returned dialog; run() puts it in a unique_ptr.
    QDialog* (*make)(QuickAddTarget*);
    QuickAddBox box;
    QString caption;
    // Spliced into the query of stored(), so both must be plain SQL identifiers.
    QString table, column;
    QString existing; // an insert of 旧
    // Fills the boxes for the entry `name`; `i` keeps other keys apart.
    void (*fill)(QDialog&, const QString& name, int i);
    // `duplicate` is compared as it stands, while `added` carries a %1 that the test replaces with
    // the trimmed name.
    QString duplicate, added;
};

void fillName(QDialog& d, const QString& box, const QString& name) {
    Type(Find<QLineEdit>(&d, box), name);
}

const ReceiptCase receiptCases[] = {
    {"supplier", [](QuickAddTarget* o) -> QDialog* { return new Tfrmaddghs(o); }, QuickAddBox::Supplier,
     u"新增供货商"_s, u"ghsxx"_s, u"ghsmc"_s, u"insert into ghsxx (ghsmc) values ('旧')"_s,
     [](QDialog& d, const QString& n, int) { fillName(d, u"Edtghsmc"_s, n); }, u"供货商名称重复，请检查！"_s,
     u"供货商〖%1〗信息录入成功！"_s},
    {"warehouse", [](QuickAddTarget* o) -> QDialog* { return new Tfrmaddckxx(o); }, QuickAddBox::Warehouse,
     u"新增仓库信息"_s, u"ckxx"_s, u"ckmc"_s, u"insert into ckxx (ckmc) values ('旧')"_s,
     [](QDialog& d, const QString& n, int) { fillName(d, u"Edtckmc"_s, n); }, u"仓库名称重复，请检查！"_s,
     u"仓库〖%1〗信息录入成功！"_s},
    {"employee", [](QuickAddTarget* o) -> QDialog* { return new Tfrmaddygxx(o); }, QuickAddBox::Handler,
     u"新增员工信息"_s, u"ygxx"_s, u"xm"_s, u"insert into ygxx (gh, xm) values ('0000', '旧')"_s,
     [](QDialog& d, const QString& n, int i) {
         // Gives 101, 102 and 103 for the three entries. None equals the stored 0000, so the
         // second entry is refused for its name 旧 and not for its number.
         Type(Find<QLineEdit>(&d, u"Edtgh"_s), u"10%1"_s.arg(i));
         fillName(d, u"Edtname"_s, n);
     },
     u"员工姓名【旧】有重复，可能会影响到该员工计算提成金额，请区分一下！"_s, u"员工〖%1〗资料录入成功！"_s},
};

// GoogleTest picks this up by argument-dependent lookup and prints the id instead of the raw bytes
// of the struct.
void PrintTo(const ReceiptCase& c, std::ostream* os) {
    *os << c.id;
}

class ReceiptQuickAddTest : public ::testing::TestWithParam<ReceiptCase> {
protected:
    const ReceiptCase& c() const { return GetParam(); }
    // Sorting by id gives the order of insertion, so the row from `existing` comes first.
    QStringList stored() {
        QStringList out;
        for (const Row& r : tp.db().query(u"select %1 from %2 order by id"_s.arg(c().column, c().table)).rows)
            out << r.value(0).toString();
        return out;
    }
    // The dialog is destroyed on return; afterwards only the database, the messages and the opener
    // can be inspected.
    void run(StandInOpener& opener) {
        std::unique_ptr<QDialog> d(c().make(&opener));
        OpenModal(*d);
    }

    TempProgram tp;
    MsgScript msgs;
    ModalScript modal;
};

// Three saves in one session: " 甲 " is stored without its spaces, 旧 is refused as a duplicate, and
// 乙 shows that the dialog still works after the refusal.
TEST_P(ReceiptQuickAddTest, SavesEntriesInARowAndReloadsTheReceiptListOnClose) {
    tp.db().exec(c().existing);
    StandInOpener opener{c().box};
    QComboBox* box = opener.quickAddBox(c().box);
    // The box already lists 旧, so a reload that appended instead of replacing would show it twice.
    box->addItem(u"旧"_s);
    // Half-typed text in the receipt has to survive the reload.
    box->setEditText(u"正在录入"_s);
    modal.then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), c().caption);
        c().fill(d, u" 甲 "_s, 1);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        // An empty short-code box shows that a successful save resets the form for the next entry.
        EXPECT_TRUE(Find<QLineEdit>(&d, u"Edtpyjm"_s)->text().isEmpty());
        c().fill(d, u"旧"_s, 2);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_TRUE(d.isVisible());
        c().fill(d, u"乙"_s, 3);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        // Nothing reaches the receipt until the dialog closes.
        EXPECT_EQ(box->count(), 1);
        Click(Find<QPushButton>(&d, u"BtnExit"_s));
    });
    run(opener);
    EXPECT_EQ(stored(), (QStringList{u"旧"_s, u"甲"_s, u"乙"_s}));
    // Stops the test here if a message is missing, since the lines below index into the list.
    ASSERT_EQ(msgs.shown().size(), 3);
    EXPECT_EQ(msgs.shown()[0].text, c().added.arg(u"甲"_s));
    EXPECT_EQ(msgs.shown()[0].icon, Icon::Information);
    EXPECT_EQ(msgs.shown()[1].text, c().duplicate);
    EXPECT_EQ(msgs.shown()[1].icon, Icon::Error);
    EXPECT_EQ(opener.items(c().box), (QStringList{u"旧"_s, u"甲"_s, u"乙"_s}));
    EXPECT_EQ(box->currentText(), u"正在录入"_s);
}

// 旧 is only in the table and not in the box, so its appearance proves that closing alone triggers
// the reload.
TEST_P(ReceiptQuickAddTest, LeavingWithoutASaveStillReloadsTheList) {
    tp.db().exec(c().existing);
    StandInOpener opener{c().box};
    run(opener); // the script has no step: the dialog is closed at once
    EXPECT_EQ(opener.items(c().box), QStringList{u"旧"_s});
    // A QComboBox selects its first item when an empty list is filled, so 旧 would show here unless
    // the reload kept the text empty.
    EXPECT_TRUE(opener.quickAddBox(c().box)->currentText().isEmpty());
}

// The ids become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Receipt, ReceiptQuickAddTest, ::testing::ValuesIn(receiptCases),
                         [](const auto& p) { return std::string(p.param.id); });

// The first save repeats both the number and the name of 王五, yet only the number is reported,
// which fixes the order of the checks. The second save goes through and its row is read back
// column by column.
TEST(QuickAddEmployeeTest, NumberBeforeNameAndTheRowWithItsMoneyAndDate) {
    TempProgram tp;
    MsgScript msgs;
    ModalScript modal;
    tp.db().exec(u"insert into ygxx (gh, xm) values ('0001', '王五')"_s);
    StandInOpener opener{QuickAddBox::Handler};
    modal.then([&](QDialog& d) {
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtgh"_s)->text(), QString()); // typed, never proposed
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtbtgz"_s)->text(), u"0"_s);
        EXPECT_EQ(Find<QDateEdit>(&d, u"DTDate"_s)->date(), QDate::currentDate());
        Type(Find<QLineEdit>(&d, u"Edtgh"_s), u"0001"_s);
        Type(Find<QLineEdit>(&d, u"Edtname"_s), u"王五"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        Type(Find<QLineEdit>(&d, u"Edtgh"_s), u"0002"_s);
        Type(Find<QLineEdit>(&d, u"Edtname"_s), u"赵六"_s);
        Type(Find<QComboBox>(&d, u"Cmbsex"_s), u"男"_s);
        Find<QDateEdit>(&d, u"DTDate"_s)->setDate(QDate(2024, 6, 1));
        Type(Find<QLineEdit>(&d, u"Edtjbgz"_s), u"2500.25"_s);
        Type(Find<QLineEdit>(&d, u"Edtbz"_s), u"O'Brien"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        // The sex stays selected for the next entry, while the pay box goes back to 0.
        EXPECT_EQ(Find<QComboBox>(&d, u"Cmbsex"_s)->currentText(), u"男"_s);
        EXPECT_EQ(Find<QLineEdit>(&d, u"Edtjbgz"_s)->text(), u"0"_s);
    });
    Tfrmaddygxx dialog(&opener);
    OpenModal(dialog);
    ASSERT_EQ(msgs.shown().size(), 2);
    EXPECT_EQ(msgs.shown()[0].text, u"员工的工号重复，请检查！"_s);
    EXPECT_EQ(msgs.shown()[0].caption, u"提示"_s);
    EXPECT_EQ(msgs.shown()[1].text, u"员工〖赵六〗资料录入成功！"_s);
    auto row = tp.db().first(u"select * from ygxx where gh='0002'"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(u"xm"), u"赵六"_s);
    // Nothing was typed into the short code; it is derived from the name, 赵六 giving ZL.
    EXPECT_EQ(row->text(u"pyjm"), u"ZL"_s);
    EXPECT_EQ(row->text(u"xb"), u"男"_s);
    EXPECT_EQ(row->text(u"rzrq"), u"2024-06-01"_s);
    // The raw value counts ten-thousandths: 2500.25 × 10000 = 25002500.
    EXPECT_EQ(row->money(u"jbgz"), Currency::fromRaw(25002500));
    EXPECT_EQ(row->money(u"btgz"), Currency(0));
    EXPECT_EQ(row->text(u"bz"), u"O'Brien"_s);
    EXPECT_EQ(opener.items(QuickAddBox::Handler), (QStringList{u"王五"_s, u"赵六"_s}));
}

// The customer dialog goes to the window AddKhxxForXsck names, then closes.
struct CustomerCase {
    const char* id;
    // Copied to the global AddKhxxForXsck before the dialog is built.
    bool forSalesOut;
    // The opener offers both boxes in each case, so a customer sent to the wrong one is noticed.
    QuickAddBox filled, untouched;
};

const CustomerCase customerCases[] = {
    {"sales_out", true, QuickAddBox::SalesCustomer, QuickAddBox::PosCustomer},
    {"point_of_sale", false, QuickAddBox::PosCustomer, QuickAddBox::SalesCustomer},
};

void PrintTo(const CustomerCase& c, std::ostream* os) {
    *os << c.id;
}

class QuickAddCustomerTest : public ::testing::TestWithParam<CustomerCase> {
protected:
    TempProgram tp;
    MsgScript msgs;
    ModalScript modal;
};

TEST_P(QuickAddCustomerTest, TheNewCustomerBecomesTheNamedWindowsCurrentCustomer) {
    const CustomerCase& c = GetParam();
    tp.db().exec(u"insert into khxx (khmc) values ('李四')"_s);
    StandInOpener opener{QuickAddBox::SalesCustomer, QuickAddBox::PosCustomer};
    for (QuickAddBox k : {QuickAddBox::SalesCustomer, QuickAddBox::PosCustomer}) {
        opener.quickAddBox(k)->addItem(u"李四"_s);
        opener.quickAddBox(k)->setEditText(u"李"_s);
    }
    // Recorded inside the step, right after the save: once OpenModal has returned, a hidden dialog
    // no longer tells whether the save closed it.
    bool closed = false;
    modal.then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"新增客户信息"_s);
        Type(Find<QLineEdit>(&d, u"Edtkhmc"_s), u"李四"_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        EXPECT_TRUE(d.isVisible());
        Type(Find<QLineEdit>(&d, u"Edtkhmc"_s), u"  张三 "_s);
        Click(Find<QPushButton>(&d, u"BtnSave"_s));
        closed = !d.isVisible();
    });
    // Both cases set the flag explicitly, because a global keeps its value from one test to the
    // next.
    AddKhxxForXsck = c.forSalesOut;
    Tfrmaddkhxx dialog(&opener);
    OpenModal(dialog);
    EXPECT_TRUE(closed);
    EXPECT_EQ(msgs.texts(), (QStringList{u"客户名称重复，请检查！"_s, u"客户〖张三〗信息录入成功！"_s}));
    EXPECT_EQ(opener.items(c.filled), (QStringList{u"李四"_s, u"张三"_s}));
    EXPECT_EQ(opener.quickAddBox(c.filled)->currentText(), u"张三"_s);
    EXPECT_EQ(opener.items(c.untouched), QStringList{u"李四"_s});
    EXPECT_EQ(opener.quickAddBox(c.untouched)->currentText(), u"李"_s);
    EXPECT_EQ(tp.db().count(u"select count(*) from khxx where khmc='张三' and pyjm='ZS'"_s), 1);
}

// No step is queued, so the dialog closes unsaved and must leave neither a row nor a list item.
TEST_P(QuickAddCustomerTest, ClosingWithoutASaveChangesNothing) {
    StandInOpener opener{QuickAddBox::SalesCustomer, QuickAddBox::PosCustomer};
    AddKhxxForXsck = GetParam().forSalesOut;
    Tfrmaddkhxx dialog(&opener);
    OpenModal(dialog);
    EXPECT_EQ(opener.quickAddBox(GetParam().filled)->count(), 0);
    EXPECT_EQ(tp.db().count(u"select count(*) from khxx"_s), 0);
}

INSTANTIATE_TEST_SUITE_P(Customer, QuickAddCustomerTest, ::testing::ValuesIn(customerCases),
                         [](const auto& p) { return std::string(p.param.id); });

} // namespace
