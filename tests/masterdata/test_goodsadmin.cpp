// The catalogue's administration windows opened from its entries: frozen
// columns of the goods grid, the goods import with the shipped sample
// workbook, batch commission rates and the shown columns.
#include "app/logic/dm.h"
#include "app/pathchooser.h"
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/xlsx/sheetreader.h"
#include "masterdata/frmspzl.h"
#include "masterdata/goodsadmin.h"
#include "masterdata/goodswindows.h"
#include "masterdata/logic/goodsimport.h"
#include "support/support.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <xlsxwriter.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Name of the sample workbook in the source tree's sample folder, an old-style .xls, while the
// workbooks written by these tests are .xlsx.
const QString SampleName = u"商品资料导入模板.xls"_s;

// Writes the rows as the first sheet of an .xlsx; texts that read as
// numbers go in as numbers, as a spreadsheet program would keep them.
void writeXlsx(const QString& path, const SheetRows& rows) {
    // The library takes the path as bytes, so it is encoded the way the file system expects; this
    // matters for non-ASCII folders.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& text = rows[r][c];
            bool number = false;
            const double v = text.toDouble(&number);
            if (number)
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v, nullptr);
            else if (!text.isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), nullptr);
        }
    // The file is written to disk only by workbook_close, which also frees the workbook. A failure
    // here ends this helper but not the calling test.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Builds a header row and n goods of the category 手机. Index r in the result is spreadsheet row r +
// 1, so N1 stands in row 2. There are no columns for stock or commission rates; an import has to
// supply those itself.
SheetRows importSheet(int n) {
    SheetRows rows{{u"商品编号"_s, u"商品名称"_s, u"类别名称"_s, u"预设进价"_s, u"预设售价"_s,
                    u"预设批发价"_s, u"库存上限"_s, u"库存下限"_s, u"保修时间"_s}};
    for (int i = 1; i <= n; ++i)
        rows << QStringList{u"N%1"_s.arg(i), u"新机%1"_s.arg(i), u"手机"_s, u"100.5"_s,
                            u"120"_s,        u"110"_s,           u"50"_s,   u"2"_s,
                            u"12"_s};
    return rows;
}

// A window class registered for the test's length only.
struct Registered {
    QString name;
    Registered(QString n, WindowFactory f) : name(std::move(n)) { RegisterWindow(name, std::move(f)); }
    // Runs also when an assertion leaves the test early, so the name does not stay registered for
    // the next test.
    ~Registered() { UnregisterWindow(name); }
};

// Makes a factory that creates a W for the given parent. It returns a plain pointer: with a null
// parent the caller has to take ownership.
template <class W> WindowFactory make() {
    return [](QWidget* parent) -> QDialog* { return new W(parent); };
}

// 配件类 (built in) with 耳机 under it, 手机 on its own; SP001 is a phone,
// SP004 an accessory.
class GoodsAdmin : public ::testing::Test {
protected:
    void SetUp() override {
        // 耳机 has pid 1, so 配件类 must be marked as having children. The goods start with rates of 0
        // while 手机 carries 5, 1.5 and 2, which makes it visible when a category's rates reach its
        // goods.
        db().execScript(uR"(
            update splb set haschild=1 where lb_name='配件类';
            insert into splb (id, pid, lb_name, pyjm, haschild, gdtc, sjtc, lrtc) values
                (2, 0, '手机', 'SJ', 0, 5, 1.5, 2),
                (4, 1, '耳机', 'EJ', 0, 1, 0, 0);
            insert into kcxx (spbh, spmc, pyjm, dw, bxsj, lbmc, kcsl, sj, sjtc, gdtc, lrtc) values
                ('SP001', '诺基亚', 'NJY', '部', 12, '手机', 3, 1500, 0, 0, 0),
                ('SP004', '充电器', 'CDQ', '个', 3, '配件类', 0, 35, 0, 0, 0);
        )"_s);
        // The catalogue is created by name, so its registration must come first.
        RegisterGoodsWindows();
        window.reset(CreateWindow(u"Tfrmspzl"_s, nullptr));
        spzl = qobject_cast<Tfrmspzl*>(window.get());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use spzl
        // without a null check.
        ASSERT_NE(spzl, nullptr);
        // The size is fixed so that the grid is wider than its viewport; the frozen column tests
        // need room to scroll and one of them asserts it.
        window->resize(900, 500);
        window->show();
        Settle();
    }
    // The path chooser is global and would otherwise go on answering in later tests.
    void TearDown() override { setPathChooser({}); }

    void trigger(const QString& name) {
        QAction* a = Find<QAction>(window.get(), name);
        // Triggering a disabled QAction does nothing, so without this check a test would fail
        // later and less clearly. When the entry opens a modal dialog, the handler must be queued
        // before this helper is called.
        ASSERT_TRUE(a && a->isEnabled()) << name.toStdString();
        a->trigger();
        Settle();
    }
    void answerPath(const QString& path) {
        // The path is captured by value because the chooser is called long after this function has
        // returned.
        setPathChooser([path](QWidget*, const PathRequest&) { return path; });
    }
    Db& db() { return program.db(); }
    DataGrid* grid() { return spzl->grid(); }
    // Finds the index in columns(), which is not the place on screen once columns have been moved;
    // -1 when no column shows the field.
    int columnOf(const QString& field) {
        for (int i = 0; i < grid()->columns().size(); ++i)
            if (grid()->columns()[i].field == field)
                return i;
        return -1;
    }

    // Members are destroyed in reverse order, so the order matters: the window goes first, then
    // the registrations, and the program with its database last. spzl points into window and owns
    // nothing.
    TempProgram program;
    MsgScript msgs;
    ModalScript modals;
    Registered frozen{u"TfrmfrozenCols"_s, make<TfrmfrozenCols>()};
    Registered rates{u"Tfrmspzl_tj"_s, make<Tfrmspzl_tj>()};
    Registered import{u"Tfrmspzl_in_excel"_s, make<Tfrmspzl_in_excel>()};
    Registered shown{u"Tfrmspzlfieldviewset"_s, make<Tfrmspzlfieldviewset>()};
    std::unique_ptr<QDialog> window;
    Tfrmspzl* spzl = nullptr;
};

// The goods search and the import have a fixed frame, sized at their show
// for the font they are shown with.
TEST_F(GoodsAdmin, SearchAndImportHaveAFixedFrameThatFollowsTheFont) {
    for (const QString& entry : {u"TBtnSearch"_s, u"TBtnExportFromExcel"_s}) {
        SCOPED_TRACE(entry.toStdString());
        // Queued before the click, since the click opens the dialog modally; done() afterwards
        // shows that the dialog really came up.
        modals.then([](QDialog& d) { ExpectFixedDialog(d); });
        Click(Find(window.get(), entry));
        EXPECT_TRUE(modals.done());
    }
    Tfrmspzl_in_excel normal;
    normal.show();
    Settle();
    Tfrmspzl_in_excel large;
    QFont font = large.font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    // The larger font is set before the dialog is shown, because the frame is computed at the
    // show.
    large.setFont(font);
    ExpectFixedDialog(large);
    EXPECT_GE(large.width(), normal.width());
    EXPECT_GT(large.height(), normal.height());

    // The row count shown once a file is chosen still finds its room.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"goods.xlsx"_s);
    writeXlsx(file, importSheet(3));
    answerPath(file);
    const int before = large.height();
    Click(Find(&large, u"BitBtn1"_s));
    Settle();
    ASSERT_TRUE(Find(&large, u"Lblcount"_s)->isVisible());
    // Choosing a file reveals the row count, so the fixed frame must grow by that row and then be
    // fixed again: equal minimum and maximum sizes. A height below the size hint would cut the
    // contents.
    EXPECT_GT(large.height(), before);
    EXPECT_EQ(large.minimumSize(), large.maximumSize());
    EXPECT_GE(large.height(), large.sizeHint().height());
}

TEST_F(GoodsAdmin, FrozenColumnsStayWhileTheRestScrollAndUnfreezeRestores) {
    const QList<int> order = grid()->visibleColumns();
    ASSERT_GE(order.size(), 3);
    const int first = order[0], second = order[1];
    // The width is taken before freezing, as the reference for the positions checked below.
    const int w0 = grid()->columnWidth(first);
    modals.then([](QDialog& d) {
        EXPECT_TRUE(FrozenColsForSpzl);
        Find<QLineEdit>(&d, u"Edtdjls"_s)->setText(u"2"_s);
        Click(Find(&d, u"BtnSave"_s));
    });
    trigger(u"N_FrozenCols"_s);
    EXPECT_FALSE(FrozenColsForSpzl);
    EXPECT_EQ(grid()->frozenColumns(), 2);
    // The frozen strip is exactly as wide as its columns. With widths of 80 and 100 it would be
    // 180, the second column would start at 80, and x = 81 would lie in it.
    EXPECT_EQ(grid()->frozenWidth(), w0 + grid()->columnWidth(second));

    QScrollBar* across = grid()->horizontalScrollBar();
    // Scrolling by more than the frozen width moves both frozen columns completely out of the
    // grid's own view; otherwise the checks below would prove nothing.
    ASSERT_GT(across->maximum(), grid()->frozenWidth()) << "the grid must be wider than its viewport";
    across->setValue(across->maximum());
    Settle();
    // The grid itself has scrolled its first columns away; what is shown at
    // the left is still them.
    EXPECT_NE(grid()->columnAt(1), first);
    // columnAt answers for the scrolled grid alone, columnShownAt for what the user sees, with the
    // frozen columns taken into account.
    EXPECT_EQ(grid()->columnShownAt(1), first);
    EXPECT_EQ(grid()->columnShownAt(w0 + 1), second);
    EXPECT_EQ(grid()->columnShownX(second), w0);
    // Just right of the frozen strip the third column would appear if nothing had scrolled.
    EXPECT_NE(grid()->columnShownAt(grid()->frozenWidth() + 1), order[2]);

    trigger(u"N_UnfrozenCols"_s);
    EXPECT_EQ(grid()->frozenColumns(), 0);
    // Without frozen columns both lookups agree again. The scroll position is kept, so the first
    // column is still out of view.
    EXPECT_EQ(grid()->columnShownAt(1), grid()->columnAt(1));
    EXPECT_NE(grid()->columnShownAt(1), first);
    EXPECT_TRUE(msgs.shown().isEmpty());
    // The first unfreeze was silent; a second one finds nothing to undo and says so.
    trigger(u"N_UnfrozenCols"_s);
    EXPECT_EQ(msgs.texts(), QStringList{u"表格未设置冻结列！"_s});
}

TEST_F(GoodsAdmin, FrozenColumnsFollowTheOrderShown) {
    const QList<int> order = grid()->visibleColumns();
    // order holds column indexes, while moveSection expects positions on screen, hence
    // visualIndex. The fourth column moves to the front and must be the one frozen, while
    // order[0], now second, scrolls.
    grid()->horizontalHeader()->moveSection(grid()->horizontalHeader()->visualIndex(order[3]), 0);
    grid()->setFrozenColumns(1);
    Settle();
    grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->maximum());
    Settle();
    EXPECT_EQ(grid()->columnShownAt(1), order[3]);
    EXPECT_TRUE(grid()->isColumnFrozen(order[3]));
    EXPECT_FALSE(grid()->isColumnFrozen(order[0]));
}

// The cases share one grid and depend on their order: the two refused entries expect 0 because
// nothing is frozen yet, 8 then freezes eight columns, and the final 0 releases them. After 9 is
// refused the box is corrected to 8, but nothing is frozen until it is saved again.
TEST_F(GoodsAdmin, FreezeDialogRefusesEmptyAndMoreThanEight) {
    struct Case {
        QString typed;
        QString message; // empty when accepted
        QString boxAfter;
        int frozen;
    };
    const Case cases[] = {
        {u" "_s, u"请输入具体的冻结列数！"_s, u" "_s, 0},
        {u"9"_s, u"商品资料表格最多只能冻结8列！"_s, u"8"_s, 0},
        {u"8"_s, {}, u"8"_s, 8},
        {u"0"_s, {}, u"0"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        msgs.clear();
        modals.then([&](QDialog& d) {
            auto* box = Find<QLineEdit>(&d, u"Edtdjls"_s);
            box->setText(c.typed);
            Click(Find(&d, u"BtnSave"_s));
            EXPECT_EQ(msgs.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
            EXPECT_EQ(box->text(), c.boxAfter);
            // A refusal leaves the dialog open for another try, and an accepted number closes it.
            EXPECT_EQ(d.isVisible(), !c.message.isEmpty());
        });
        trigger(u"N_FrozenCols"_s);
        EXPECT_EQ(grid()->frozenColumns(), c.frozen);
        EXPECT_FALSE(FrozenColsForSpzl);
    }
}

// The sample's numbers pass as the window reads them, with the numbers its
// cells hold (3.2 holds 3.2000000000000002).
TEST_F(GoodsAdmin, ShippedSampleImportsAndReadsTheSameAsXlsx) {
    const SheetCells sample = ReadFirstSheetCells(SourceDir() + u"/sample/"_s + SampleName);
    // At least the header and one row of goods, so that the counts below are not trivially zero.
    ASSERT_GE(sample.size(), 2);
    EXPECT_EQ(sample.texts[0].value(0), u"商品编号"_s);
    // CheckGoodsSheet returns the complaint as text; an empty string means the sheet may be
    // imported.
    EXPECT_EQ(CheckGoodsSheet(db(), sample), QString());

    // The .xlsx reader sees the same cells as the .xls one.
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"sample.xlsx"_s);
    // Texts that read as numbers are written as number cells, so the comparison also checks that
    // the reader turns them back into the same texts.
    writeXlsx(xlsx, sample.texts);
    EXPECT_EQ(ReadFirstSheet(xlsx), sample.texts);

    const qint64 before = db().count(u"select count(*) from kcxx"_s);
    // The header row is not imported, so a sheet of 5 rows would add 4 goods.
    EXPECT_EQ(ImportGoodsSheet(db(), sample), sample.size() - 1);
    EXPECT_EQ(db().count(u"select count(*) from kcxx"_s), before + sample.size() - 1);
}

TEST_F(GoodsAdmin, ImportNamesTheFaultyRowThenImportsAGoodFile) {
    QTemporaryDir dir;
    SheetRows bad = importSheet(10);
    // The header is row 1, so index 6 is row 7, the goods N6; index 3 is the column 预设进价. The
    // expected message names both.
    bad[6][3] = u"12元"_s; // purchase price of spreadsheet row 7
    const QString badFile = dir.filePath(u"bad.xlsx"_s), goodFile = dir.filePath(u"good.xlsx"_s);
    writeXlsx(badFile, bad);
    writeXlsx(goodFile, importSheet(25));
    const qint64 before = db().count(u"select count(*) from kcxx"_s);

    modals.then([&](QDialog& d) {
        auto* count = Find<QLabel>(&d, u"Lblcount"_s);
        // Pressed before a file is chosen, which must only ask for one.
        Click(Find(&d, u"Btnok"_s));
        EXPECT_EQ(msgs.texts(), QStringList{u"请选择要导入数据的外部EXCEL文件！"_s});

        msgs.clear();
        answerPath(badFile);
        Click(Find(&d, u"BitBtn1"_s));
        EXPECT_TRUE(count->isVisible());
        // The label counts goods without the header: 10 from 11 rows.
        EXPECT_EQ(count->text(), u"10"_s);
        Click(Find(&d, u"Btnok"_s));
        EXPECT_EQ(msgs.texts(),
                  QStringList{u"要导入的EXCEL数据中，第7行的预设进价格式不是货币型数据！单元格中是“12元”。"
                              u"文本单元格里的金额只能写成不带千位分隔符、货币符号、单位和指数的数字，"
                              u"如“1234.5”，最多四位小数。请在表格中照此改写，或改为数值单元格后再导入。"_s});
        EXPECT_EQ(msgs.last().caption, u"提示"_s);
        EXPECT_EQ(Find<QLabel>(&d, u"Lblhint"_s)->text(), u"准备导入的数据不正确，请检查..."_s);
        // One faulty row holds back the nine good ones as well; nothing is written until the whole
        // sheet passes.
        EXPECT_EQ(db().count(u"select count(*) from kcxx"_s), before);

        msgs.clear();
        // The same dialog accepts another file after the refusal, without being reopened.
        answerPath(goodFile);
        Click(Find(&d, u"BitBtn1"_s));
        EXPECT_EQ(count->text(), u"25"_s);
        Click(Find(&d, u"Btnok"_s));
        EXPECT_EQ(msgs.texts(), QStringList{u"数据导入成功！本次共导入数据 25 条。"_s});
        // Success clears the path and hides the count, so the next import starts with a new choice
        // of file.
        EXPECT_TRUE(Find<QLineEdit>(&d, u"Edtexcelpath"_s)->text().isEmpty());
        EXPECT_FALSE(count->isVisible());
    });
    Click(Find(window.get(), u"TBtnExportFromExcel"_s));
    EXPECT_TRUE(modals.done());
    // The sheet has no rate column: 1.5 comes from the category 手机. SP001 is of the same category
    // but has rate 0 and stock 3, so only the 25 imported goods match.
    EXPECT_EQ(db().count(u"select count(*) from kcxx where lbmc='手机' and sjtc=1.5 and kcsl=0"_s), 25);
    // The catalogue shows the new goods at once.
    EXPECT_EQ(spzl->goods().rowCount(), before + 25);
}

// The window repaints while the rows are appended: 确定 pressed again then
// (and the other buttons, and Esc) starts no second import, and the close
// waits for the import's end. One import, one message, with or without
// goods codes.
TEST_F(GoodsAdmin, ImportRunsOnceWhilePressedAgainDuringTheAppend) {
    const struct {
        const char* name;
        bool codes;
    } cases[] = {{"with codes", true}, {"without codes", false}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRows rows = importSheet(300);
        // Starts at 1 to leave the header alone. Without codes the first cell stays empty and
        // writeXlsx skips it. Both cases use the same goods names, and the second must still add
        // 300 goods.
        for (int r = 1; r < rows.size(); ++r)
            rows[r][0] = c.codes ? u"T%1%2"_s.arg(c.name[0]).arg(r) : QString();
        const QString file = dir.filePath(QString::fromLatin1(c.name) + u".xlsx"_s);
        writeXlsx(file, rows);
        const qint64 before = db().count(u"select count(*) from kcxx"_s);
        msgs.clear();
        bool closed = true;
        modals.then([&](QDialog& d) {
            answerPath(file);
            Click(Find(&d, u"BitBtn1"_s));
            auto* bar = Find<QProgressBar>(&d, u"ProgressBar1"_s);
            int pressed = 0;
            QTimer again;
            // With interval 0 the timer fires whenever events are processed, which is how the
            // presses land in the middle of the import.
            again.setInterval(0);
            QObject::connect(&again, &QTimer::timeout, [&] {
                // Waits until the bar has moved, which shows that rows are being appended, and
                // then acts only once. The counter is raised before the presses, so a timeout
                // nested inside them returns here.
                if (pressed > 0 || bar->value() == 0)
                    return;
                ++pressed;
                // The sample's button would start the desktop's program: only looked at.
                EXPECT_FALSE(Find<QPushButton>(&d, u"BtnOpen"_s)->isEnabled());
                for (const char16_t* name : {u"Btnok", u"BitBtn1", u"Btnexit"}) {
                    auto* b = Find<QPushButton>(&d, QString::fromUtf16(name));
                    EXPECT_FALSE(b->isEnabled()) << QString::fromUtf16(name).toStdString();
                    Click(b);
                }
                // The close is requested during the import and must not take effect yet; closed,
                // set after the import, checks that it did in the end.
                d.close();
                EXPECT_TRUE(d.isVisible());
            });
            // The timer must run before 确定 is clicked, because that click returns only when the
            // import is over.
            again.start();
            Click(Find(&d, u"Btnok"_s));
            again.stop();
            // Guards the test itself: 0 would mean that the presses never happened during the
            // import.
            EXPECT_EQ(pressed, 1);
            closed = !d.isVisible();
        });
        Click(Find(window.get(), u"TBtnExportFromExcel"_s));
        EXPECT_TRUE(modals.done());
        EXPECT_TRUE(closed);
        EXPECT_EQ(msgs.texts(), QStringList{u"数据导入成功！本次共导入数据 300 条。"_s});
        EXPECT_EQ(db().count(u"select count(*) from kcxx"_s), before + 300);
    }
}

TEST_F(GoodsAdmin, BatchRatesSetOneCategoryAndRefuseBadInput) {
    modals.then([&](QDialog& d) {
        auto* category = Find<QComboBox>(&d, u"Cmbsplb"_s);
        // setCurrentIndex does not emit textActivated, which Qt reserves for a choice by the user,
        // so the signal is sent by hand to make the dialog react.
        auto choose = [&](const QString& name) {
            category->setCurrentIndex(category->findText(name));
            emit category->textActivated(name);
        };
        auto* sjtc = Find<QLineEdit>(&d, u"Edtsjtcl"_s);
        auto* lrtc = Find<QLineEdit>(&d, u"Edtlrtcl"_s);
        auto* gdtc = Find<QLineEdit>(&d, u"Edtgdtcje"_s);

        // 配件类 has the subcategory 耳机, so a choice of the main category alone is not enough: one
        // message comes on choosing it, the second on pressing 确定.
        choose(u"配件类"_s);
        EXPECT_EQ(Find<QComboBox>(&d, u"Cmbsplb_xl"_s)->count(), 1);
        Click(Find(&d, u"Btnok"_s));
        EXPECT_EQ(msgs.texts(), (QStringList{u"请再选择小类！"_s, u"请再选择配件类的小类！"_s}));

        msgs.clear();
        choose(u"手机"_s);
        // Choosing a category loads its stored rates into the boxes; the fixed amount is shown as
        // money with two decimals.
        EXPECT_EQ(sjtc->text(), u"1.5"_s);
        EXPECT_EQ(lrtc->text(), u"2"_s);
        EXPECT_EQ(gdtc->text(), u"5.00"_s);
        lrtc->setText(u"abc"_s); // pasted
        Click(Find(&d, u"Btnok"_s));
        EXPECT_EQ(msgs.texts(), QStringList{u"输入的数据不合法！请检查。"_s});

        msgs.clear();
        lrtc->setText(u"2"_s);
        sjtc->setText(u"3"_s);
        Click(Find(&d, u"Btnok"_s));
        // Two messages on success; only the second, the result, is compared.
        ASSERT_EQ(msgs.shown().size(), 2);
        EXPECT_EQ(msgs.shown()[1].text, u"商品类别【手机】提成率批量调整成功！"_s);
        // After saving, the form is back to zero rates and no category, so a second press cannot
        // repeat the change by accident.
        EXPECT_EQ(sjtc->text(), u"0"_s);
        EXPECT_EQ(category->currentIndex(), -1);
    });
    Click(Find(window.get(), u"TBtnTiaoJia"_s));
    EXPECT_TRUE(modals.done());
    // The three rates are written together: 3 was typed, while 2 and 5 are the category's own
    // values left in the boxes. SP001 had zeros before.
    EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh='SP001' and sjtc=3 and lrtc=2 and gdtc=5"_s),
              1);
    // SP004 belongs to 配件类 and must keep its zeros.
    EXPECT_EQ(db().count(u"select count(*) from kcxx where spbh='SP004' and sjtc=0 and lrtc=0 and gdtc=0"_s),
              1);
}

// The catalogue stays on the category the operator was looking at and shows
// its goods with their new rates.
TEST_F(GoodsAdmin, BatchRatesKeepTheCatalogueOnItsCategory) {
    auto* tree = Find<QTreeWidget>(window.get(), u"TreeView1"_s);
    // The categories are not at the top level of the tree, so the search has to be recursive.
    const QList<QTreeWidgetItem*> phones = tree->findItems(u"手机"_s, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(phones.size(), 1);
    tree->setCurrentItem(phones[0]);
    Settle();
    DataSet& goods = *DM->FDQuery8;
    // Only SP001 is of this category; two rows would mean that the selection had not filtered the
    // goods.
    ASSERT_EQ(goods.rowCount(), 1);
    modals.then([&](QDialog& d) {
        auto* category = Find<QComboBox>(&d, u"Cmbsplb"_s);
        category->setCurrentIndex(category->findText(u"手机"_s));
        emit category->textActivated(u"手机"_s);
        Find<QLineEdit>(&d, u"Edtsjtcl"_s)->setText(u"3"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    Click(Find(window.get(), u"TBtnTiaoJia"_s));
    ASSERT_TRUE(modals.done());
    // The current item is asked for again instead of using phones[0], which would dangle if the
    // tree had been refilled.
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), u"手机"_s);
    // Fetches the remaining rows first, so that the count covers the complete result.
    goods.fetchAll();
    ASSERT_EQ(goods.rowCount(), 1);
    EXPECT_EQ(goods.row(0).text(u"spbh"), u"SP001"_s);
    EXPECT_EQ(goods.row(0).money(u"sjtc"), Currency(3));
}

TEST_F(GoodsAdmin, HiddenColumnIsWrittenAndLeavesTheGrid) {
    // cd is the field name; the dialog's lists and the fieldshow table know the same column by its
    // caption 产地.
    const int origin = columnOf(u"cd"_s);
    ASSERT_GE(origin, 0);
    ASSERT_TRUE(grid()->isColumnVisible(origin));
    modals.then([&](QDialog& d) {
        auto* shownList = Find<QListWidget>(&d, u"ListBox1"_s);
        const auto found = shownList->findItems(u"产地"_s, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found[0]->setSelected(true);
        // Moves the selected caption from the shown list to the hidden one. Nothing is stored
        // until SureBtn is clicked.
        Click(Find(&d, u"BitBtn2"_s));
        EXPECT_EQ(Find<QListWidget>(&d, u"CheckList"_s)->findItems(u"产地"_s, Qt::MatchExactly).size(), 1);
        Click(Find(&d, u"SureBtn"_s));
        EXPECT_EQ(msgs.texts(), QStringList{u"商品资料表格显示字段显示设置成功！"_s});
    });
    trigger(u"N_SetGrid"_s);
    EXPECT_EQ(
        db().scalar(u"select is_show from fieldshow where f_name='产地' and table_name='spzl'"_s).toInt(), 0);
    // The grid follows the stored setting as soon as the dialog is done, without the catalogue
    // being reopened.
    EXPECT_FALSE(grid()->isColumnVisible(origin));
}

} // namespace
