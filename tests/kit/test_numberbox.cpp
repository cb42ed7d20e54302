#include "kit/ui/moneybox.h"
#include "kit/ui/numberbox.h"
#include "support/support.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void press(QWidget* w, Qt::Key key, const QString& text) {
    QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &ev);
}

void leave(QWidget* w) {
    QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &ev);
}

class NumberBoxTest : public ::testing::Test {
protected:
    NumberBoxTest() {
        auto* layout = new QVBoxLayout(&window);
        money = new NumberBox(NumberBox::Kind::Money, u"0"_s, &window);
        money->setInvalidMessage(u"输入的不是货币型数据！请检查。"_s);
        whole = new NumberBox(NumberBox::Kind::Whole, u"12"_s, &window);
        layout->addWidget(money);
        layout->addWidget(whole);
        window.show();
        Settle();
    }
    MsgScript messages;
    QDialog window;
    NumberBox* money = nullptr;
    NumberBox* whole = nullptr;
};

TEST_F(NumberBoxTest, OnlyDigitsAndThePointGetThrough) {
    money->clear();
    whole->clear();
    for (auto [key, text] : {std::pair{Qt::Key_1, u"1"_s},
                             {Qt::Key_A, u"a"_s},
                             {Qt::Key_Period, u"."_s},
                             {Qt::Key_Minus, u"-"_s},
                             {Qt::Key_5, u"5"_s},
                             {Qt::Key_Space, u" "_s}}) {
        press(money, key, text);
        press(whole, key, text);
    }
    EXPECT_EQ(money->text(), u"1.5"_s);
    EXPECT_EQ(whole->text(), u"15"_s);
    press(money, Qt::Key_Backspace, QString());
    EXPECT_EQ(money->text(), u"1."_s);
}

TEST_F(NumberBoxTest, AWholeNumberBoxRefusesAPastedText) {
    whole->setText(u"12"_s);
    whole->end(false);
    QApplication::clipboard()->setText(u"3 OR 1=1"_s);
    whole->paste();
    EXPECT_EQ(whole->text(), u"12"_s);
    QApplication::clipboard()->setText(u"34"_s);
    whole->paste();
    EXPECT_EQ(whole->text(), u"1234"_s);
    // A money box takes the paste and checks it on leaving.
    money->setText(QString());
    QApplication::clipboard()->setText(u"1x"_s);
    money->paste();
    EXPECT_EQ(money->text(), u"1x"_s);
}

TEST_F(NumberBoxTest, LeavingPutsBackTheDefaultOrRefusesAText) {
    whole->setText(u" "_s);
    leave(whole);
    EXPECT_EQ(whole->text(), u"12"_s);
    money->setText(u""_s);
    leave(money);
    EXPECT_EQ(money->text(), u"0"_s);
    EXPECT_TRUE(messages.shown().isEmpty());

    money->setText(u"1.2.3"_s);
    leave(money);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.last().text, u"输入的不是货币型数据！请检查。"_s);
    EXPECT_EQ(messages.last().caption, u"提示"_s);
    EXPECT_EQ(messages.last().icon, Msg::Icon::Error);
    EXPECT_EQ(window.focusWidget(), money);
    EXPECT_EQ(money->text(), u"1.2.3"_s);
    EXPECT_EQ(money->money(), std::nullopt);
    money->setText(u"12.5"_s);
    EXPECT_EQ(money->money(), Currency::fromRaw(125000));
}

// The largest amount the program computes is taken as it is; one past it
// is said to be past the range, with the largest amount, where it was
// called no money value at all; a text that is no amount keeps the box's
// own message.
TEST_F(NumberBoxTest, AnAmountPastTheRangeIsSaidToBeSo) {
    const QString past = u"输入的金额超出计算范围！请输入不超过 922337203685477.5807 的金额。"_s;
    const struct {
        const char* text;
        std::optional<qint64> raw; // none: refused
        QString message;
    } cases[] = {
        {"922337203685477.5807", INT64_MAX, {}},
        {"922337203685477.5808", {}, past},
        {"99999999999999999999", {}, past},
        {"922337203685478", {}, past},
        {"1.23456", {}, u"输入的不是货币型数据！请检查。"_s},
        // Full-width digits are no amount at all, however many.
        {"１２", {}, u"输入的不是货币型数据！请检查。"_s},
        {"９９９９９９９９９９９９９９９９９９９９", {}, u"输入的不是货币型数据！请检查。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MsgScript msgs;
        money->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(money->checkValue(), c.raw.has_value());
        if (c.raw) {
            EXPECT_EQ(money->money(), Currency::fromRaw(*c.raw));
            EXPECT_TRUE(msgs.shown().isEmpty());
        } else {
            EXPECT_EQ(money->money(), std::nullopt);
            ASSERT_EQ(msgs.shown().size(), 1);
            EXPECT_EQ(msgs.last().text, c.message);
            EXPECT_EQ(money->invalidMessage(), c.message);
        }
    }
}

// A whole number past what the program computes is said to be so, naming
// the box by the caption laid out for it; any other text that is no whole
// number keeps the box's own message.
TEST_F(NumberBoxTest, AWholeNumberPastTheRangeIsSaidToBeSoNamingTheBox) {
    const QString past = u"超出计算范围！请输入不超过 9223372036854775807 的整数。"_s;
    const struct {
        const char* text;
        bool captioned;
        std::optional<qint64> value; // none: refused
        QString message;
    } cases[] = {
        {"9223372036854775807", false, INT64_MAX, {}},
        {"9223372036854775808", false, {}, u"输入的整数"_s + past},
        {"99999999999999999999", true, {}, u"“进货数量”"_s + past},
        {"１２", true, {}, u"输入的不是整数！请检查。"_s},
        {"1e3", true, {}, u"输入的不是整数！请检查。"_s},
    };
    whole->setInvalidMessage(u"输入的不是整数！请检查。"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<QLabel> label;
        if (c.captioned) {
            label = std::make_unique<QLabel>(u"进货数量："_s, &window);
            label->setBuddy(whole);
        }
        EXPECT_EQ(whole->caption(), c.captioned ? u"进货数量"_s : QString());
        whole->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(whole->whole(), c.value);
        EXPECT_EQ(whole->invalidMessage(), c.value ? u"输入的不是整数！请检查。"_s : c.message);
    }
}

TEST_F(NumberBoxTest, ClosingTheWindowIsNotLeavingTheBox) {
    QApplication::setActiveWindow(&window);
    money->setFocus();
    Settle();
    ASSERT_TRUE(money->hasFocus());
    money->setText(u"abc"_s);
    window.reject();
    Settle();
    EXPECT_TRUE(messages.shown().isEmpty());
}

} // namespace

namespace {

// A money value put into the box is shown with two decimals and stays exact
// behind it: its two-decimal figure (left or typed again) is the value; any
// other text is what it says.
TEST_F(NumberBoxTest, AMoneyValueStaysExactBehindItsTwoDecimalFigure) {
    const struct {
        const char* value;
        const char* shown;
        const char* typed; // null: left as shown
        const char* read;
    } cases[] = {
        {"12.345", "12.34", nullptr, "12.345"}, {"12.345", "12.34", "12.34", "12.345"},
        {"12.345", "12.34", "12.340", "12.345"}, {"12.345", "12.34", "12.35", "12.35"},
        {"12.345", "12.34", "12.3449", "12.3449"}, {"10.005", "10.00", "10.004", "10.004"},
        {"0.125", "0.12", nullptr, "0.125"},     {"250.1234", "250.12", "250.1234", "250.1234"},
        {"100", "100.00", nullptr, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + (c.typed ? c.typed : "as shown"));
        SetMoney(money, *Currency::parse(QString::fromLatin1(c.value)));
        EXPECT_EQ(money->text(), QString::fromLatin1(c.shown));
        if (c.typed)
            Type(money, QString::fromLatin1(c.typed));
        EXPECT_EQ(money->money(), Currency::parse(QString::fromLatin1(c.read)));
    }
    // A second amount whose figure stands for it (an amount due).
    money->setText(u"0"_s);
    AlsoStandsFor(money, *Currency::parse(u"100.2468"));
    Type(money, u"100.25"_s);
    EXPECT_EQ(money->money(), Currency::parse(u"100.2468"));
    Type(money, u"100.24"_s);
    EXPECT_EQ(money->money(), Currency::parse(u"100.24"));
}

} // namespace
