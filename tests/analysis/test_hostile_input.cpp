// Every window of the program against hostile typing, and every gate against
// an operator without the right. Lives with the last subsystem, whose test
// program links every window.
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/pathchooser.h"
#include "app/windowregistry.h"
#include "everywindow.h"
#include "kit/xlsx/exportgrid.h"
#include "support/logic/queryplan.h"
#include "support/support.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <QToolButton>
#include <QValidator>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Drives the program's registered windows through two sweeps. The first types hostile texts into
// the boxes of each window, presses its search, confirm and save buttons and scans the messages
// for leaked SQL errors; dialogs opened on the way get the same text from the fixture's modal
// handler. The second acts as an operator without rights, runs the guarded menu entries and
// presses buttons and actions, learning from the traced SQL which permission column a press asked,
// and ends by comparing the columns met with those of the operator table. In both, a window that a
// press closed or destroyed is built again before the next one.
struct Hostile {
    const char* label;
    QString text;
};

QList<Hostile> HostileInputs() {
    // The label stands for the text in failure messages, so a NUL or ten thousand characters never
    // reach the test log. Both emoji lie outside the basic plane, so that text is four UTF-16
    // units long.
    return {
        {"quotes", u"O'Brien \"x\" ''; drop table operator; --"_s},
        {"percent", u"%"_s},
        {"underscore", u"_"_s},
        {"nul", u"a"_s + QChar(u'\0') + u"b"_s},
        {"emoji", u"📱😀"_s},
        {"10000 chars", QString(10000, u'机')},
    };
}

// What an SQL failure that leaked to the operator looks like.
bool LooksLikeSqlError(const QString& text) {
    // The bar ending the first piece joins it to the second. A bar at the very end would add an
    // empty alternative, which matches every text. "SQL" matches in any case and anywhere, so an
    // ordinary message that mentions it counts as a leak too.
    static const QRegularExpression re(
        uR"(SQL|sqlite|syntax error|no such (column|table|function)|unrecognized token|near ".*":|)"
        uR"(incomplete input|misuse|datatype mismatch|constraint failed)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// The boxes an operator types into, in a stable order.
QList<QWidget*> TextBoxes(QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isEnabled())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // An editable combo box or a spin box owns an inner line edit. Skipping it keeps a
            // combo box from being listed twice, once as itself, and leaves spin boxes out
            // altogether.
            QWidget* p = e->parentWidget();
            if (!e->isReadOnly() && !qobject_cast<QComboBox*>(p) && !qobject_cast<QAbstractSpinBox*>(p))
                out << w;
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable())
                out << w;
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            if (!t->isReadOnly())
                out << w;
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            if (!p->isReadOnly())
                out << w;
        }
    }
    return out;
}

// Types as an operator could: a box's validator refuses what cannot be typed.
bool TypeInto(QWidget* box, const QString& text) {
    QLineEdit* line = qobject_cast<QLineEdit*>(box);
    if (auto* c = qobject_cast<QComboBox*>(box))
        line = c->lineEdit();
    // Only Invalid refuses. Intermediate is a state typing can leave behind, such as an empty text
    // under a QIntValidator, so the pass that empties the boxes still clears those. The validator
    // may rewrite its argument, hence the copy.
    if (line && line->validator()) {
        QString probe = text;
        int pos = 0;
        if (line->validator()->validate(probe, pos) == QValidator::Invalid)
            return false;
    }
    Type(box, text);
    return true;
}

// Buttons that search, confirm or save; printing, export, import and design
// would reach printers and files, and removal is not what is tried here.
QList<QPointer<QAbstractButton>> ActionButtons(QWidget* root) {
    // A button must match the first pattern and not the second, so one reading 保存并打印 is left out.
    static const QRegularExpression want(u"查询|确定|保存|完成|搜索|查找|确认|开始|统计|检索|结算|OK"_s);
    static const QRegularExpression skip(u"打印|预览|导出|导入|Excel|PDF|设计|删除|退出|关闭|取消"_s);
    // Guarded pointers, because pressing one button may destroy the others; callers test each for
    // null before they use it.
    QList<QPointer<QAbstractButton>> out;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        // Without the mnemonic mark a caption such as 确&定 matches 确定. A button without a caption
        // is judged by its tooltip.
        QString text = b->text().remove(u'&');
        if (text.isEmpty() && !b->toolTip().isEmpty())
            text = b->toolTip();
        if (want.match(text).hasMatch() && !skip.match(text).hasMatch())
            out << b;
    }
    return out;
}

// File dialogs answer "cancelled", exports open nothing, and relative paths
// land in the temporary program folder, not beside the build.
class QuietDesktop {
public:
    explicit QuietDesktop(const QString& folder) : oldCwd_(QDir::currentPath()) {
        QDir::setCurrent(folder);
        setSaveFileChooser([](QWidget*, const QString&, const QString&) { return QString(); });
        setExportFileOpener([](const QString&) {});
        setPathChooser([](QWidget*, const PathRequest&) { return QString(); });
    }
    ~QuietDesktop() {
        setPathChooser({});
        setSaveFileChooser({});
        setExportFileOpener({});
        QDir::setCurrent(oldCwd_);
    }

private:
    QString oldCwd_;
};

// The modal handler, the presses and the message check work on shared state: the sweep sets the
// current text in input, nested() types it into whatever dialog a press opens, and depth bounds
// how far that goes.
class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEveryWindow();
        program.copyReports();
        setModalHandler([this](QDialog& d) { return nested(d); });
    }
    // The handler captures this fixture, so it has to go before the fixture does.
    void TearDown() override { setModalHandler({}); }

    // A dialog opened by a click: the same input in every box, then its
    // search and OK buttons; deeper dialogs are only cancelled.
    int nested(QDialog& d) {
        const QString cls = QString::fromLatin1(d.metaObject()->className());
        dialogsOpened.insert(cls);
        // Clears a result left from an earlier showing, so the value returned at the end belongs
        // to this run.
        d.setResult(0);
        d.show();
        Settle();
        // Levels 0 and 1 are typed into and pressed, level 2 is only shown and rejected. A dialog
        // opened by a window's button runs at 0, one opened from it at 1, and one opened from that
        // at 2, where the chain ends. Dialogs with Report in their class name are rejected at
        // once.
        if (depth < 2 && !cls.contains(u"Report"_s)) {
            ++depth;
            for (QWidget* box : TextBoxes(&d))
                if (TypeInto(box, input))
                    boxesSeen.insert(cls + u'.' + box->objectName());
            // An earlier button may have closed the dialog, so its visibility is asked again
            // before each press.
            for (const auto& b : ActionButtons(&d))
                if (b && b->isEnabled() && d.isVisible())
                    press(b, cls);
            --depth;
        }
        Settle();
        // A dialog that a button already closed keeps the result that button gave it; only one
        // still open is rejected.
        if (d.isVisible())
            d.reject();
        return d.result();
    }

    void press(QAbstractButton* b, const QString& where) {
        ++clicks;
        // Written before the click, so after a crash the last line on stderr names the button that
        // caused it.
        if (qEnvironmentVariableIsSet("QY_TRACE_CLICKS"))
            std::fprintf(stderr, "%s %s\n", qPrintable(where), qPrintable(b->objectName()));
        // A throwing button is recorded as a failure and the sweep goes on to the next one.
        try {
            b->click();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "uncaught exception in " << where.toStdString() << " "
                          << b->objectName().toStdString() << ": " << e.what();
        }
        Settle();
    }

    // New messages since the last look that show an SQL error.
    void checkMessages(const QString& where) {
        const auto& shown = messages.shown();
        // seenMessages is a cursor into a list that only grows here: with 3 seen and 5 shown,
        // entries 3 and 4 are read and blamed on the current box. Clearing the messages without
        // resetting it would let new ones pass unread.
        for (; seenMessages < shown.size(); ++seenMessages)
            if (LooksLikeSqlError(shown[seenMessages].text))
                ADD_FAILURE() << where.toStdString() << ": " << shown[seenMessages].text.toStdString();
    }

    TempProgram program;
    // Must follow program, whose folder it needs. Members are destroyed in reverse order, so the
    // working directory leaves that folder before the program is torn down.
    QuietDesktop desktop{program.dir()};
    MsgScript messages;
    QString input;
    int depth = 0;
    int clicks = 0;
    qsizetype seenMessages = 0;
    QSet<QString> dialogsOpened;
    // Keyed by class and object name, so a box tried with several texts counts once, and unnamed
    // boxes of one class share a key.
    QSet<QString> boxesSeen;
};

TEST_F(HostileInputTest, NoWindowShowsAnSqlErrorOrCrashesOnHostileText) {
    const QStringList classes = RegisteredWindows();
    // Keeps the test from passing on an empty or badly shortened registry.
    ASSERT_GT(classes.size(), 40);
    const QList<Hostile> inputs = HostileInputs();
    QElapsedTimer clock;
    clock.start();
    int windows = 0;
    QStringList notOpened;

    for (const QString& cls : classes) {
        QPointer<QDialog> w;
        // Returns at once while the window is visible, otherwise discards what is left of it and
        // builds a new one. It is false when creation throws or yields nothing, or when the window
        // does not stay visible.
        auto open = [&]() -> bool {
            if (w && w->isVisible())
                return true;
            delete w.data();
            try {
                w = CreateWindow(cls, nullptr);
            } catch (const std::exception& e) {
                // A window may refuse to open on a fresh shop; that fails the test only if the
                // exception reads like an SQL error.
                if (LooksLikeSqlError(QString::fromUtf8(e.what())))
                    ADD_FAILURE() << cls.toStdString() << " on opening: " << e.what();
                return false;
            }
            if (!w)
                return false;
            depth = 1; // what the window shows on opening is only cancelled
            w->show();
            Settle();
            depth = 0;
            return w && w->isVisible();
        };
        if (!open()) {
            notOpened << cls;
            checkMessages(cls + u" on opening"_s);
            delete w.data();
            continue;
        }
        ++windows;
        dialogsOpened.insert(cls);
        const int boxes = TextBoxes(w).size();
        for (int i = 0; i < boxes; ++i) {
            for (const Hostile& h : inputs) {
                if (!open())
                    break;
                // Listed anew for each text, since a rebuilt window has new widgets. A box is
                // known only by its position, and the list may have become shorter than it was at
                // first.
                const QList<QWidget*> now = TextBoxes(w);
                if (i >= now.size())
                    break;
                QWidget* box = now[i];
                const QString where =
                    cls + u'.' + box->objectName() + u" <"_s + QLatin1StringView(h.label) + u'>';
                // Set before any press, so that dialogs opened by the buttons receive the same
                // text.
                input = h.text;
                if (!TypeInto(box, h.text))
                    continue;
                boxesSeen.insert(cls + u'.' + box->objectName());
                Settle();
                // Other boxes keep what earlier rounds typed as long as the window survives, so
                // later boxes are tried together with those leftovers.
                for (const auto& b : ActionButtons(w))
                    if (b && w && w->isVisible() && b->isEnabled() && b->isVisible())
                        press(b, where);
                checkMessages(where);
            }
        }
        // Buttons with every box empty, and the window's own dialogs with hostile text.
        for (const Hostile& h : inputs) {
            if (!open())
                break;
            input = h.text;
            // With the window's own boxes empty, the hostile text can only enter through the
            // dialogs its buttons open.
            for (QWidget* box : TextBoxes(w))
                TypeInto(box, {});
            for (const auto& b : ActionButtons(w))
                if (b && w && w->isVisible() && b->isEnabled() && b->isVisible())
                    press(b, cls);
            checkMessages(cls + u" <"_s + QLatin1StringView(h.label) + u'>');
        }
        delete w.data();
        Settle();
    }

    std::printf("hostile input: %d of %lld windows opened, %lld windows and dialogs in all, %lld text boxes, "
                "%d clicks, %lld messages, %.1f s\n",
                windows, static_cast<long long>(classes.size()), static_cast<long long>(dialogsOpened.size()),
                static_cast<long long>(boxesSeen.size()), clicks,
                static_cast<long long>(messages.shown().size()), clock.elapsed() / 1000.0);
    if (!notOpened.isEmpty())
        std::printf("hostile input: not shown on a fresh shop: %s\n", qPrintable(notOpened.join(u", "_s)));
    // With 41 registered windows the integer half is 20, so at least 21 have to open.
    EXPECT_GT(windows, classes.size() / 2);
}

// ---- the gates ---------------------------------------------------------------

class GateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEveryWindow();
        // Some design entries look for their template before they ask for the right.
        program.copyReports();
        // Only the name is given, so the permission columns keep the table's defaults, and the
        // refusals expected below rest on those.
        program.db().exec(u"insert into operator (czy) values ('无权者')"_s);
        CurrentOperator = u"无权者"_s;
    }

    // Exactly the refusal, and no window behind it.
    void expectRefused(const QString& where, const std::function<void()>& act) {
        SCOPED_TRACE(where.toStdString());
        // Cleared first, so the single message asserted below can only come from this act. Dialogs
        // are compared by count before and after instead.
        messages.clear();
        const qsizetype before = modals.opened().size();
        act();
        EXPECT_EQ(modals.opened().size(), before) << modals.opened().join(u", "_s).toStdString();
        // An assertion, because the next line reads the last message and needs one to exist. It
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(messages.shown().size(), 1) << messages.texts().join(u" | "_s).toStdString();
        EXPECT_EQ(messages.last().text, u"对不起，您没有这个权限！"_s);
    }

    QStringList permissionColumns() {
        QStringList cols;
        DataSet info(program.db());
        // The columns are read from the table itself, so a permission added there is expected at
        // once and reported as missing until some entry or button asks for it.
        info.open(u"pragma table_info(operator)"_s);
        for (int i = 0; i < info.rowCount(); ++i) {
            const QString name = info.row(i).text(u"name"_s);
            if (name != u"id"_s && name != u"czy"_s && name != u"pass"_s)
                cols << name;
        }
        return cols;
    }

    TempProgram program;
    QuietDesktop desktop{program.dir()};
    MsgScript messages;
    ModalScript modals;
};

TEST_F(GateTest, EveryGuardedEntryAndButtonRefusesAnOperatorWithoutTheRight) {
    QSet<QString> covered;

    TfrmMain main;
    main.refreshEntries();
    for (const MainEntry& e : MainEntries()) {
        if (!e.permission)
            continue;
        const QString handler = QLatin1StringView(e.handler);
        expectRefused(handler, [&] { EXPECT_TRUE(main.runEntry(handler)); });
        covered.insert(QString::fromUtf16(e.permission));
    }

    // Inside the windows: every button and action of every window, pressed by
    // the operator without rights; a gate shows itself by the column it reads.
    static const QRegularExpression asks(u"^select (\\w+) from operator where czy=\\?$"_s);
    // Filters the traced queries: a statement of the same shape that reads pass, for instance,
    // matches the pattern but is no gate.
    const QStringList columns = permissionColumns();
    for (const QString& cls : RegisteredWindows()) {
        auto open = [&] {
            // Built under the administrator's name, so a check during construction does not refuse
            // the window. The operator without rights is put back even when creation throws, since
            // the handler falls through to that line.
            CurrentOperator = u"系统管理员"_s;
            QPointer<QDialog> w;
            try {
                w = CreateWindow(cls, nullptr);
            } catch (const std::exception&) {
            }
            CurrentOperator = u"无权者"_s;
            return w;
        };
        QPointer<QDialog> w = open();
        if (!w)
            continue;
        QStringList names;
        for (QObject* o : w->findChildren<QObject*>()) {
            auto* b = qobject_cast<QAbstractButton*>(o);
            auto* a = qobject_cast<QAction*>(o);
            auto* t = qobject_cast<QToolButton*>(o);
            // Those that carry a menu are passed over, and so are separators. Nameless ones too,
            // because a press looks its target up by name in a window that may have been rebuilt.
            if (((b && !(t && t->menu())) || (a && !a->menu() && !a->isSeparator())) &&
                !o->objectName().isEmpty())
                names << o->objectName();
        }
        // findChild returns a single match, so a repeated name would press the same object again.
        names.removeDuplicates();
        // Presses one button or action; the gate columns it asked.
        const auto press = [&](const QString& name) {
            QStringList asked;
            QObject* o = w->findChild<QObject*>(name);
            auto* b = qobject_cast<QAbstractButton*>(o);
            auto* a = qobject_cast<QAction*>(o);
            if ((!b && !a) || (b && !b->isEnabled()) || (a && !a->isEnabled()))
                return asked;
            messages.clear();
            if (qEnvironmentVariableIsSet("QY_TRACE_CLICKS"))
                std::fprintf(stderr, "%s.%s\n", qPrintable(cls), qPrintable(name));
            try {
                for (const QString& sql : TracedStatements(program.db(), [&] {
                         if (b)
                             b->click();
                         else
                             a->trigger();
                         // Settling inside the traced call also catches statements run by work the
                         // click put off.
                         Settle();
                     }))
                    if (auto m = asks.match(sql); m.hasMatch() && columns.contains(m.captured(1)))
                        asked << m.captured(1);
            } catch (const std::exception& e) {
                ADD_FAILURE() << cls.toStdString() << "." << name.toStdString() << ": " << e.what();
            }
            // No gate was asked, so the window stays for the next name. After a gate it is thrown
            // away, and the callers, who share this pointer, find it null and open a new one.
            if (asked.isEmpty())
                return asked;
            EXPECT_TRUE(messages.texts().contains(u"对不起，您没有这个权限！"_s))
                << cls.toStdString() << "." << name.toStdString() << " asked "
                << asked.join(u' ').toStdString() << " and showed "
                << messages.texts().join(u" | "_s).toStdString();
            for (const QString& c : asked)
                covered.insert(c);
            if (w && w->isVisible())
                w->reject();
            delete w.data();
            return asked;
        };
        QStringList gated, views;
        for (const QString& name : names) {
            if (!w)
                w = open();
            if (!w)
                break;
            // Noted before the press, which may destroy the window and the button with it.
            if (qobject_cast<QRadioButton*>(w->findChild<QObject*>(name)))
                views << name;
            if (!press(name).isEmpty())
                gated << name;
        }
        // A gated button may act on the view the window shows (the summary
        // page's design entry): press each gate again with every view chosen.
        for (const QString& view : views)
            for (const QString& name : gated) {
                if (!w)
                    w = open();
                if (!w)
                    break;
                if (auto* r = w->findChild<QRadioButton*>(view); r && r->isEnabled()) {
                    r->click();
                    Settle();
                }
                // Choosing the view may itself have closed the window.
                if (w)
                    press(name);
            }
        delete w.data();
    }

    const QStringList& all = columns;
    QStringList missing;
    for (const QString& c : all)
        if (!covered.contains(c))
            missing << c;
    // Columns found inside windows were already checked against the table; this catches a menu
    // entry whose permission names a column that does not exist.
    for (const QString& c : covered)
        EXPECT_TRUE(all.contains(c)) << "gate asks a column the operator table lacks: " << c.toStdString();
    std::printf("gates: %lld of %lld guarded columns refused through the menus and the windows' buttons\n",
                static_cast<long long>(covered.size()), static_cast<long long>(all.size()));
    EXPECT_TRUE(missing.isEmpty()) << "not reached by a button on a fresh shop: "
                                   << missing.join(u' ').toStdString();
}

} // namespace
