#include "everywindow.h"
#include "kit/ui/qtwords.h"
#include "support/support.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The words of a window an operator reads: its title, captions, buttons,
// list entries and menu entries, without the mnemonics' "(&X)".
QStringList wordsOf(QWidget* window) {
    QStringList out{window->windowTitle()};
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisibleTo(window))
            out << l->text();
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window))
            out << b->text();
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->isVisibleTo(window))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->isVisibleTo(window))
            out << g->title();
    for (QAction* a : window->findChildren<QAction*>())
        out << a->text().section(u'\t', 0, 0); // without its shortcut
    out.replaceInStrings(QRegularExpression(u"\\(&.\\)|&"_s), QString());
    out.removeAll(QString());
    return out;
}

// The words among them in English: a run of three letters or more, apart
// from the names a Chinese text keeps (PDF, a printer's or a file's).
QStringList english(const QStringList& words, const QStringList& names = {}) {
    QStringList out;
    static const QRegularExpression latin(u"[A-Za-z]{3,}"_s);
    for (QString w : words) {
        for (const QString& n : names)
            w.remove(n);
        w.remove(u"PDF"_s, Qt::CaseInsensitive);
        if (latin.match(w).hasMatch())
            out << w;
    }
    return out;
}

} // namespace

// Qt's own dialogs and menus speak Chinese once the program has loaded Qt's
// translation at start-up (the tests start as the program does), where they
// once spoke English: the edit menu of every text box, the file dialogs and
// the print dialog.
TEST(QtWords, QtsOwnDialogsAndMenusSpeakChinese) {
    ASSERT_TRUE(LoadQtChinese());
    EXPECT_TRUE(LoadQtChinese()); // once only
    EXPECT_EQ(qApp->findChildren<QTranslator*>(u"QtChinese"_s).size(), 1);

    QLineEdit edit(u"手机"_s);
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QStringList menuWords = wordsOf(menu.get());
    EXPECT_TRUE(english(menuWords).isEmpty()) << menuWords.join(u" | "_s).toStdString();
    EXPECT_TRUE(menuWords.contains(u"撤销"_s) || menuWords.contains(u"撤消"_s)) << menuWords.join(u" | "_s).toStdString();

    QFileDialog files(nullptr, u"保存为PDF文件"_s, QDir::tempPath(), u"PDF 文件 (*.pdf)"_s);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList fileWords = wordsOf(&files);
    // The folder's own name may be Latin.
    EXPECT_TRUE(english(fileWords, {QDir::tempPath(), QDir::rootPath(), QDir::homePath()}).isEmpty())
        << fileWords.join(u" | "_s).toStdString();

    QPrinter printer;
    QPrintDialog print(&printer);
    const QStringList printWords = wordsOf(&print);
    EXPECT_TRUE(english(printWords, QPrinterInfo::availablePrinterNames()).isEmpty())
        << printWords.join(u" | "_s).toStdString();
    EXPECT_TRUE(printWords.contains(u"打印机"_s)) << printWords.join(u" | "_s).toStdString();
}

// Under the machine's own language, C.UTF-8 or English, with no Chinese
// anywhere, the calendar of every date box names its months and weekdays in
// Chinese, where it once read "December 2026", "Mon Tue Wed ...": the
// program's start-up makes Chinese the default, whatever the machine's. The
// check runs again in a child started under each language, since the
// machine's language is read when the application starts.
TEST(QtWords, EveryDateBoxsCalendarSpeaksChineseUnderTheMachinesLanguage) {
    if (!qEnvironmentVariableIsSet("QY_TEST_LANG")) {
        for (const QString& lang : {u"C.UTF-8"_s, u"en_US.UTF-8"_s}) {
            SCOPED_TRACE(lang.toStdString());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"QY_TEST_LANG"_s, lang);
            env.insert(u"LANG"_s, lang);
            env.insert(u"LC_ALL"_s, lang);
            env.remove(u"LANGUAGE"_s);
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {u"--gtest_filter=QtWords.EveryDateBoxsCalendarSpeaksChineseUnderTheMachinesLanguage:"
                         u"QtWords.QtsOwnDialogsAndMenusSpeakChinese"_s});
            ASSERT_TRUE(child.waitForFinished(300000));
            const QString out = QString::fromLocal8Bit(child.readAll());
            EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(out.contains(u"[  PASSED  ] 2 tests"_s)) << out.toStdString();
        }
        return;
    }
    ASSERT_EQ(QLocale::system().name(), qEnvironmentVariable("QY_TEST_LANG") == u"C.UTF-8"_s ? u"C"_s : u"en_US"_s);
    RegisterEveryWindow();
    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    int boxes = 0;
    QStringList latin;
    ForEveryWindow([&](const QString& cls, QDialog& w) {
        for (QDateEdit* box : w.findChildren<QDateEdit*>()) {
            if (!box->calendarPopup())
                continue;
            ++boxes;
            box->setDate(QDate(2026, 12, 5));
            QCalendarWidget* calendar = box->calendarWidget();
            QStringList words = wordsOf(calendar);
            // The weekdays head the month's table.
            const QAbstractItemModel* days = calendar->findChild<QTableView*>()->model();
            for (int c = 0; c < days->columnCount(); ++c)
                words << days->index(0, c).data().toString();
            for (QToolButton* b : calendar->findChildren<QToolButton*>())
                if (b->menu())
                    words << wordsOf(b->menu());
            for (const QString& word : english(words))
                latin << cls + u' ' + box->objectName() + u": "_s + word;
            EXPECT_TRUE(words.contains(u"十二月"_s) && words.contains(u"周六"_s))
                << cls.toStdString() << ": " << words.join(u" | "_s).toStdString();
        }
    });
    EXPECT_GT(boxes, 5);
    EXPECT_TRUE(latin.isEmpty()) << latin.join(u'\n').toStdString();
}
