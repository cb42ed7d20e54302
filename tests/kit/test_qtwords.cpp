#include "kit/ui/qtwords.h"
#include "support/support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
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
// translation at start-up, where they once spoke English: the edit menu of
// every text box, the file dialogs and the print dialog.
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

    // Put back as the other tests of this program expect.
    QTranslator* words = qApp->findChild<QTranslator*>(u"QtChinese"_s);
    QCoreApplication::removeTranslator(words);
    delete words;
}
