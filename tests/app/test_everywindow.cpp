// What every window of the program has alike, opened from the registry as the
// main window opens them: the program's own icon in its title bar, and an Alt
// key of its own on every button.
#include "app/appsetup.h"
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "everywindow.h"
#include "support/support.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class EveryWindowTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEveryWindow(); }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

bool sameIcon(const QIcon& a, const QIcon& b) {
    for (int size : {16, 32, 48})
        if (a.pixmap(size).toImage() != b.pixmap(size).toImage())
            return false;
    return true;
}

// The Alt keys a window answers now: its buttons, the captions that lead to a
// box, its group boxes and tabs, each with what it reads.
QMultiMap<QKeySequence, QString> altKeys(QWidget* window) {
    QMultiMap<QKeySequence, QString> keys;
    const auto add = [&](QWidget* w, const QString& text) {
        if (w->isVisibleTo(window) && w->isEnabled())
            if (const QKeySequence k = QKeySequence::mnemonic(text); !k.isEmpty())
                keys.insert(k, text);
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window)
            add(b, b->text());
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->window() == window && l->buddy())
            add(l, l->text());
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->window() == window)
            add(g, g->title());
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        if (t->window() == window)
            for (int i = 0; i < t->count(); ++i)
                add(t, t->tabText(i));
    return keys;
}

// Buttons of the window that an operator presses by their caption and that
// no Alt key reaches.
QStringList withoutAltKey(QWidget* window) {
    QStringList out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisibleTo(window) || b->text().trimmed().isEmpty())
            continue;
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue;
        // A button named by a sign ("...", "<<") rather than a word, and the
        // quick-add button beside a name box, which comes with its box.
        if (!b->text().contains(QRegularExpression(u"[\\p{L}]"_s)) || b->objectName().endsWith(u"_add"_s))
            continue;
        if (QKeySequence::mnemonic(b->text()).isEmpty())
            out << b->objectName() + u" \""_s + b->text() + u'"';
    }
    return out;
}

// The Alt keys that more than one control of the window answers.
QStringList clashes(QWidget* window) {
    const QMultiMap<QKeySequence, QString> keys = altKeys(window);
    QStringList out;
    for (const QKeySequence& k : keys.uniqueKeys())
        if (keys.count(k) > 1)
            out << k.toString() + u": "_s + QStringList(keys.values(k)).join(u", "_s);
    return out;
}

} // namespace

// The navigation window and every window it opens show the program's icon
// in the title bar, where the navigation window once showed Qt's.
TEST_F(EveryWindowTest, EveryWindowCarriesTheProgramsIcon) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    {
        TfrmMain main;
        EXPECT_TRUE(sameIcon(main.windowIcon(), icon));
    }
    QStringList other;
    ForEveryWindow([&](const QString& cls, QDialog& w) {
        if (!sameIcon(w.windowIcon(), icon))
            other << cls;
    });
    EXPECT_TRUE(other.isEmpty()) << other.join(u", "_s).toStdString();
}

// Every button of every window is pressed from the keyboard by Alt and a
// letter of its own in that window, on every page of its page controls.
// Among them the buttons of every day that once had none: 生成工资表 beside
// its neighbours that had, and the part payment of the bills.
TEST_F(EveryWindowTest, EveryButtonHasAnAltKeyOfItsOwn) {
    QMap<QString, QString> daily = {{u"Tfrmyggz"_s, u"TBtnBuildGzb"_s},
                                    {u"Tfrmxsck"_s, u"Btnzhifubufen"_s},
                                    {u"Tfrmcgrk"_s, u"Btnzhifubufen"_s},
                                    {u"Tfrmkhxs_bill_info"_s, u"TBtnSearch"_s}};
    QStringList missing, clashing;
    ForEveryWindow([&](const QString& cls, QDialog& w) {
        if (daily.contains(cls))
            if (auto* b = w.findChild<QAbstractButton*>(daily[cls])) {
                EXPECT_FALSE(QKeySequence::mnemonic(b->text()).isEmpty()) << cls.toStdString();
                daily.remove(cls);
            }
        const auto look = [&](const QString& where) {
            for (const QString& b : withoutAltKey(&w))
                missing << where + u": "_s + b;
            for (const QString& c : clashes(&w))
                clashing << where + u": "_s + c;
        };
        look(cls);
        for (QTabWidget* tabs : w.findChildren<QTabWidget*>())
            for (int i = 1; i < tabs->count() && w.isVisible(); ++i) {
                tabs->setCurrentIndex(i);
                Settle();
                look(cls + u'/' + tabs->tabText(i));
            }
    });
    EXPECT_TRUE(daily.isEmpty()) << QStringList(daily.keys()).join(u", "_s).toStdString();
    missing.removeDuplicates();
    clashing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    EXPECT_TRUE(clashing.isEmpty()) << clashing.join(u'\n').toStdString();
}
