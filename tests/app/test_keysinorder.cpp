// Keys typed ahead of a busy window are acted on in the order typed: a
// button's Alt key, the Enter or Esc that closes the message it brings, and
// what is typed next end in every bill window as they do typed slowly.
#include "app/windowregistry.h"
#include "everywindow.h"
#include "purchase/billframe.h"
#include "support/support.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class KeysInOrderTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEveryWindow(); }

    // What the operator sees once the keys are through: the messages shown,
    // the control with the focus and what it holds.
    QStringList typeInto(const QString& className, const QStringList& keys, bool burst) {
        std::unique_ptr<QDialog> window(CreateWindow(className, nullptr));
        if (!window) {
            ADD_FAILURE() << "no window " << className.toStdString();
            return {};
        }
        ShowActive(window.get());
        QStringList seen;
        {
            KeyTypist typist;
            if (burst)
                typist.inBurst(keys);
            else
                typist.slowly(keys);
            seen = typist.boxes();
        }
        MsgScript closing;
        QWidget* focus = window->focusWidget();
        while (focus && focus->objectName().isEmpty() && focus->parentWidget())
            focus = focus->parentWidget();
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(focus))
            text = combo->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(focus))
            text = edit->text();
        seen << (focus ? focus->objectName() : u"(none)"_s) << text;
        window->hide();
        window.reset();
        Settle();
        return seen;
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

TEST_F(KeysInOrderTest, EveryBillWindowActsOnABurstAsOnSlowTyping) {
    const QStringList bills{u"Tfrmcgrk"_s, u"Tfrmcgth"_s, u"Tfrmxsck"_s,  u"Tfrmxsth"_s, u"Tfrmkcdb"_s,
                            u"Tfrmkcpd"_s, u"Tfrmkhfl"_s, u"Tfrmghsfl"_s, u"Tfrmkhjb"_s, u"Tfrmghsjb"_s};
    // Finishing an empty bill: the first name box is wanted, the message
    // closed by Enter or Esc, and the name typed into the box it names.
    const QList<QStringList> typings{{u"Alt+S"_s, u"Return"_s, u"x"_s, u"y"_s},
                                     {u"Alt+S"_s, u"Esc"_s, u"x"_s, u"y"_s}};
    for (const QString& bill : bills)
        for (const QStringList& keys : typings) {
            SCOPED_TRACE((bill + u": "_s + keys.join(u' ')).toStdString());
            const QStringList slow = typeInto(bill, keys, false);
            ASSERT_EQ(slow.size(), 3) << slow.join(u'|').toStdString();
            EXPECT_TRUE(slow[2].endsWith(u"xy"_s)) << slow.join(u'|').toStdString();
            EXPECT_EQ(typeInto(bill, keys, true), slow);
        }
    std::unique_ptr<QDialog> any(CreateWindow(bills.first(), nullptr));
    EXPECT_TRUE(qobject_cast<BillFrame*>(any.get()));
}

// The numbering rules saved by their Alt key, the message closed, and the
// next digit typed where the focus went.
TEST_F(KeysInOrderTest, TheNumberingRulesActOnABurstAsOnSlowTyping) {
    const QStringList keys{u"Alt+S"_s, u"Return"_s, u"9"_s};
    const QStringList slow = typeInto(u"Tfrmbianhaoguize_set"_s, keys, false);
    ASSERT_EQ(slow.size(), 3) << slow.join(u'|').toStdString();
    EXPECT_EQ(slow[0], u"编号规则参数设置成功！"_s);
    EXPECT_EQ(typeInto(u"Tfrmbianhaoguize_set"_s, keys, true), slow);
}

} // namespace
