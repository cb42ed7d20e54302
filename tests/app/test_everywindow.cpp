// What every window of the program has alike, opened from the registry as the
// main window opens them: the program's own icon in its title bar, an Alt key
// of its own on every button, and the keys of its date boxes. The dialogs the
// windows open (pickers, the preview and the designer) keep the same keys.
#include "app/appsetup.h"
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "everywindow.h"
#include "kit/report/report.h"
#include "kit/report/reportdesigner.h"
#include "kit/report/reportpreview.h"
#include "purchase/billframe.h"
#include "purchase/frmrksp_select.h"
#include "purchase/frmthsp_select.h"
#include "sales/frmxssp_select.h"
#include "sales/frmxsth_select.h"
#include "stock/frmdbsp_select.h"
#include "stock/frmkcpd_select.h"
#include "support/support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class EveryWindowTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEveryWindow(); }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
};

// The dialogs the windows open, each made on its own as its window makes it,
// shown and handed to `look` as ForEveryWindow does.
void ForEveryOpenedDialog(TempProgram& program,
                          const std::function<void(const QString& className, QDialog& dialog)>& look) {
    program.copyReports();
    Report report;
    report.load(program.dir() + u"report/khxx.rmf"_s);
    const std::pair<QString, std::function<QDialog*()>> dialogs[] = {
        {u"Tfrmrksp_select"_s, [] { return new Tfrmrksp_select; }},
        {u"Tfrmthsp_select"_s, [] { return new Tfrmthsp_select; }},
        {u"Tfrmxssp_select"_s, [] { return new Tfrmxssp_select; }},
        {u"Tfrmxsth_select"_s, [] { return new Tfrmxsth_select; }},
        {u"Tfrmdbsp_select"_s, [] { return new Tfrmdbsp_select; }},
        {u"Tfrmkcpd_select"_s, [] { return new Tfrmkcpd_select; }},
        {u"ReportPreview"_s, [&] { return new ReportPreview(report); }},
        {u"ReportDesigner"_s, [&] { return new ReportDesigner(program.dir() + u"report/khxx.rmf"_s); }},
    };
    for (const auto& [cls, make] : dialogs) {
        std::unique_ptr<QDialog> d(make());
        d->show();
        Settle();
        look(cls, *d);
        d.reset();
        Settle();
    }
}

// A control the operator sees: shown in its window, or in the overflow of a
// tool bar too narrow for it, which its extension button shows.
bool shown(QWidget* w, QWidget* window) {
    if (w->isVisibleTo(window))
        return true;
    auto* bar = qobject_cast<QToolBar*>(w->parentWidget());
    if (!bar || !bar->isVisibleTo(window))
        return false;
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == w)
            return a->isVisible();
    return false;
}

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
        if (shown(w, window) && w->isEnabled())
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
        if (b->window() != window || !shown(b, window) || b->text().trimmed().isEmpty())
            continue;
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue;
        // A button named by a sign ("...", "<<") rather than a word.
        if (!b->text().contains(QRegularExpression(u"[\\p{L}]"_s)))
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

// Every bill window, each made as the main window makes it.
const char* const BillWindows[] = {"Tfrmcgrk", "Tfrmcgth", "Tfrmxsck",  "Tfrmxsth", "Tfrmkcdb",
                                   "Tfrmkcpd", "Tfrmkhfl", "Tfrmghsfl", "Tfrmkhjb", "Tfrmghsjb"};

std::unique_ptr<BillFrame> openBill(const char* cls) {
    std::unique_ptr<BillFrame> bill(
        qobject_cast<BillFrame*>(CreateWindow(QString::fromLatin1(cls), nullptr)));
    if (bill)
        ShowActive(bill.get());
    return bill;
}

void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &up);
    Settle();
}

void mouse(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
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
    const auto lookAt = [&](const QString& cls, QDialog& w) {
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
    };
    ForEveryWindow(lookAt);
    ForEveryOpenedDialog(program, lookAt);
    EXPECT_TRUE(daily.isEmpty()) << QStringList(daily.keys()).join(u", "_s).toStdString();
    missing.removeDuplicates();
    clashing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    EXPECT_TRUE(clashing.isEmpty()) << clashing.join(u'\n').toStdString();
}

// Alt+Down, Alt+Up and F4 open the calendar of every date box and leave its
// date as it was: Alt+Down once moved a bill's date back a day unseen (and
// the bill to that day's number), and no key opened the calendar.
TEST_F(EveryWindowTest, EveryDateBoxOpensItsCalendarFromTheKeyboard) {
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Alt+Down", Qt::Key_Down, Qt::AltModifier},
                {"Alt+Up", Qt::Key_Up, Qt::AltModifier},
                {"F4", Qt::Key_F4, Qt::NoModifier}};
    QStringList wrong;
    int boxes = 0;
    const auto lookAt = [&](const QString& cls, QDialog& w) {
        QApplication::setActiveWindow(&w);
        for (QDateTimeEdit* box : w.findChildren<QDateTimeEdit*>()) {
            if (!box->calendarPopup() || !box->isVisibleTo(&w) || !box->isEnabled() || box->isReadOnly())
                continue;
            ++boxes;
            for (const auto& k : keys) {
                box->setFocus();
                const QDateTime before = box->dateTime();
                QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
                QApplication::sendEvent(box, &press);
                Settle();
                const bool opened = box->calendarWidget()->isVisible();
                if (!opened || box->dateTime() != before)
                    wrong << u"%1.%2 %3: %4"_s.arg(cls, box->objectName(), QString::fromLatin1(k.name),
                                                    opened ? u"date changed"_s : u"no calendar"_s);
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                Settle();
            }
        }
    };
    ForEveryWindow(lookAt);
    ForEveryOpenedDialog(program, lookAt);
    EXPECT_GT(boxes, 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// A bill's calendar changes its date, and the bill's number with it, only
// when a day is chosen. The box once followed the highlight: Alt+Down, Right
// and Esc left the sales-out bill on the next day's number.
TEST_F(EveryWindowTest, ABillsCalendarChangesTheDateOnlyWhenADayIsChosen) {
    enum class Leave { Esc, ClickOutside, Enter, Space, ClickDay };
    const struct {
        const char* name;
        Leave leave;
        bool chosen;
    } ways[] = {{"Esc", Leave::Esc, false},
                {"a click outside", Leave::ClickOutside, false},
                {"Enter", Leave::Enter, true},
                {"Space", Leave::Space, true},
                {"a click on the day", Leave::ClickDay, true}};
    for (const char* cls : BillWindows) {
        SCOPED_TRACE(cls);
        const std::unique_ptr<BillFrame> bill = openBill(cls);
        ASSERT_TRUE(bill);
        auto* box = Find<QDateEdit>(bill.get(), bill->config().dateName);
        ASSERT_TRUE(box);
        const QDate today = box->date();
        const QString todayNo = bill->billNo();
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            box->setFocus();
            press(box, Qt::Key_Down, Qt::AltModifier);
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_TRUE(popup && popup->isAncestorOf(box->calendarWidget()));
            auto* days = box->calendarWidget()->findChild<QAbstractItemView*>();
            ASSERT_TRUE(days);
            press(days, Qt::Key_Right);
            EXPECT_EQ(box->date(), today);
            EXPECT_EQ(bill->billNo(), todayNo);
            switch (way.leave) {
            case Leave::Esc:
                press(days, Qt::Key_Escape);
                break;
            case Leave::ClickOutside:
                mouse(popup, QEvent::MouseButtonPress, QPoint(-5, -5));
                mouse(popup, QEvent::MouseButtonRelease, QPoint(-5, -5));
                break;
            case Leave::Enter:
                press(days, Qt::Key_Return);
                break;
            case Leave::Space:
                press(days, Qt::Key_Space, Qt::NoModifier, u" "_s);
                break;
            case Leave::ClickDay: {
                const QPoint at = days->visualRect(days->currentIndex()).center();
                mouse(days->viewport(), QEvent::MouseButtonPress, at);
                mouse(days->viewport(), QEvent::MouseButtonRelease, at);
                break;
            }
            }
            Settle();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_TRUE(bill->isVisible());
            if (way.chosen) {
                EXPECT_EQ(box->date(), today.addDays(1));
                EXPECT_TRUE(bill->billNo().contains(today.addDays(1).toString(u"yyyyMMdd"_s)))
                    << bill->billNo().toStdString();
                box->setDate(today);
            }
            EXPECT_EQ(box->date(), today);
            EXPECT_EQ(bill->billNo(), todayNo);
        }
    }
}

// Tab and Shift+Tab leave a bill's date box as they leave every other box,
// also once its calendar has closed: they once stepped through its year,
// month and day, and "731" typed behind moved the bill to July 31st. Its
// parts stay reachable by the arrow keys and by typing.
TEST_F(EveryWindowTest, TabLeavesEveryBillsDateBox) {
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool calendar;
    } ways[] = {{"Tab", Qt::NoModifier, false},
                {"Shift+Tab", Qt::ShiftModifier, false},
                {"Tab after its calendar", Qt::NoModifier, true}};
    for (const char* cls : BillWindows) {
        SCOPED_TRACE(cls);
        const std::unique_ptr<BillFrame> bill = openBill(cls);
        ASSERT_TRUE(bill);
        auto* box = Find<QDateEdit>(bill.get(), bill->config().dateName);
        ASSERT_TRUE(box);
        const QDate today = box->date();
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            box->setDate(today);
            box->setFocus();
            if (way.calendar) {
                press(box, Qt::Key_Down, Qt::AltModifier);
                auto* days = box->calendarWidget()->findChild<QAbstractItemView*>();
                ASSERT_TRUE(days);
                press(days, Qt::Key_Right);
                press(days, Qt::Key_Return);
                ASSERT_EQ(box->date(), today.addDays(1));
            }
            const QDate before = box->date();
            ASSERT_TRUE(QApplication::focusWidget());
            press(QApplication::focusWidget(), Qt::Key_Tab, way.modifiers);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            EXPECT_FALSE(focus == box || box->isAncestorOf(focus)) << focus->objectName().toStdString();
            for (const QChar digit : u"731"_s)
                press(QApplication::focusWidget(), Qt::Key_0 + digit.digitValue(), Qt::NoModifier, digit);
            EXPECT_EQ(box->date(), before);
            if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                edit->clear();
            if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
                combo->setEditText({});
        }
        // The month by the arrow keys, the day by typing.
        box->setDate(today);
        box->setFocus();
        press(box, Qt::Key_Home);
        for (int i = 0; i < 5; ++i)
            press(box, Qt::Key_Right);
        press(box, today.month() < 12 ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(box->date(), today.addMonths(today.month() < 12 ? 1 : -1));
        box->setSelectedSection(QDateTimeEdit::DaySection);
        for (const QChar digit : u"09"_s)
            press(box, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, digit);
        EXPECT_EQ(box->date().day(), 9);
        box->setDate(today);
    }
}

// Every bill window opens in its first name box: the transfer and the
// stocktaking opened in the date box, where "731" became the year 0731.
TEST_F(EveryWindowTest, EveryBillOpensInItsFirstNameBox) {
    for (const char* cls : BillWindows) {
        SCOPED_TRACE(cls);
        const std::unique_ptr<BillFrame> bill = openBill(cls);
        ASSERT_TRUE(bill);
        QComboBox* first = bill->nameBox(bill->config().boxes.first().name);
        ASSERT_TRUE(first);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(focus == first || first->isAncestorOf(focus)) << focus->objectName().toStdString();
        const QDate today = bill->billDate();
        for (const QChar digit : u"731"_s)
            press(focus, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, digit);
        EXPECT_EQ(bill->billDate(), today);
        EXPECT_EQ(first->currentText(), u"731"_s);
    }
}
