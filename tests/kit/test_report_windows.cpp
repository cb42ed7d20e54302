#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/report/designcanvas.h"
#include "kit/report/report.h"
#include "kit/report/reportdesigner.h"
#include "kit/report/reportpagedialog.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/onework.h"
#include "kit/xlsx/exportgrid.h"
#include "support/logic/filesizelimit.h"
#include "support/support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Layout = uR"([page]
size = A5
margins = 10 10 10 10
[band title]
height = 20
[memo MemoTitle]
rect = 10 0 128 10
text = "商品资料列表"
[band masterdata]
height = 8
[memo D1]
rect = 10 0 40 8
text = "[spmc]"
[band summary]
height = 12
[memo Meo_hj]
rect = 10 2 80 6
text = "共打印记录数："
[band pagefooter]
height = 8
[memo Page]
rect = 10 1 128 6
text = "第 [PAGE#] 页，共 [TOTALPAGES] 页"
[end]
)"_s;

class ReportWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<Db>(dir.filePath(u"t.db"_s), u"pw"_s, Db::Mode::Create);
        db->execScript(u"create table goods (id integer primary key, spmc text);"_s);
        for (int i = 1; i <= 40; ++i)
            db->exec(u"insert into goods (spmc) values (?)"_s, {u"手机%1号"_s.arg(i)});
        data = std::make_unique<DataSet>(*db);
        data->open(u"select * from goods order by id"_s);
        path = dir.filePath(u"list.rmf"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Layout.toUtf8());
    }
    // `rows` goods more, eight memos a row on the report: one that takes a
    // while to prepare, print or export.
    void loadLongReport(Report& report, int rows) {
        Transaction t(*db);
        db->exec(u"with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                 u"insert into goods (spmc) select '手机' || i || '号' from n"_s,
                 {rows});
        t.commit();
        data->open(u"select * from goods order by id"_s);
        QString layout = u"[page]\nsize = A4\n[band masterdata]\nheight = 5\n"_s;
        for (int i = 0; i < 8; ++i)
            layout += u"[memo D%1]\nrect = %2 0 20 5\nframe = all\ntext = \"[spmc]\"\n"_s.arg(i).arg(10 + 20 * i);
        report.loadFromText(layout);
        report.setDataSet(data.get());
    }
    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<DataSet> data;
    QString path;
    MsgScript msgs;
};

void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void drag(QWidget* w, QPointF from, QPointF to) {
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, (from + to) / 2);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

int bandIndex(const ReportTemplate& t, BandKind kind) {
    for (int i = 0; i < t.bands.size(); ++i)
        if (t.bands[i].kind == kind)
            return i;
    return -1;
}

} // namespace

TEST_F(ReportWindows, PreviewPagesThroughAndSetsThePage) {
    Report report;
    report.load(path);
    report.setDataSet(data.get());
    // The dialog offers the template's name; the test picks the folder.
    const QString pdf = dir.filePath(u"list.pdf"_s);
    ModalScript script;
    script
        .then([&](QDialog& d) {
            auto& preview = dynamic_cast<ReportPreview&>(d);
            EXPECT_EQ(report.pageCount(), 2);
            EXPECT_EQ(Find<QLabel>(&d, u"LblPages"_s)->text(), u"页，共 2 页"_s);
            EXPECT_FALSE(Find<QToolButton>(&d, u"BtnPrior"_s)->isEnabled());
            Click(Find(&d, u"BtnNext"_s));
            EXPECT_EQ(preview.currentPage(), 1);
            EXPECT_FALSE(Find<QToolButton>(&d, u"BtnNext"_s)->isEnabled());
            Click(Find(&d, u"BtnFirst"_s));
            EXPECT_EQ(preview.currentPage(), 0);
            Click(Find(&d, u"BtnPageSetup"_s)); // the page dialog, next step
            EXPECT_TRUE(report.printPage().landscape);
            // Landscape A5 holds fewer rows a page.
            EXPECT_EQ(report.pageCount(), 3);
            EXPECT_EQ(Find<QLabel>(&d, u"LblPages"_s)->text(), u"页，共 3 页"_s);
            Click(Find(&d, u"BtnSavePdf"_s)); // the file dialog, next step
            Click(Find(&d, u"BtnClose"_s));
        })
        .then([&](QDialog& d) {
            ASSERT_NE(dynamic_cast<ReportPageDialog*>(&d), nullptr);
            Find<QRadioButton>(&d, u"OptLandscape"_s)->setChecked(true);
            Click(Find(&d, u"BtnOK"_s));
        })
        .then([&](QDialog& d) {
            auto& files = dynamic_cast<QFileDialog&>(d);
            files.selectFile(pdf);
            static_cast<QDialog&>(files).accept();
        });
    ShowReportPreview(report, nullptr);
    EXPECT_EQ(script.opened(), (QStringList{u"ReportPreview"_s, u"ReportPageDialog"_s, u"QFileDialog"_s}));
    EXPECT_TRUE(QFile::exists(pdf));
}

// A smaller paper chosen in the page setting shrinks the pages to it; one on
// which the words would be too small to read is refused, the pages shown
// staying those of the paper before.
TEST_F(ReportWindows, PreviewShrinksThePageToASmallerPaperOrRefusesIt) {
    Report report;
    report.loadFromText(u"[page]\nsize = A4\norientation = landscape\n[band title]\nheight = 20\n"
                        u"[memo Wide]\nrect = 10 0 277 8\ntext = \"商品资料列表\"\n"
                        u"[memo Small]\nrect = 10 10 100 6\nfont = \"宋体\" 5\ntext = \"备注\"\n"_s);
    const auto choose = [](bool landscape) {
        return [landscape](QDialog& d) {
            auto* paper = Find<QComboBox>(&d, u"CmbPaper"_s);
            paper->setCurrentIndex(paper->findText(u"A5"_s));
            Find<QRadioButton>(&d, landscape ? u"OptLandscape"_s : u"OptPortrait"_s)->setChecked(true);
            Click(Find(&d, u"BtnOK"_s));
        };
    };
    ModalScript script;
    script
        .then([&](QDialog& d) {
            auto& preview = dynamic_cast<ReportPreview&>(d);
            Click(Find(&d, u"BtnPageSetup"_s)); // A5 portrait: refused
            EXPECT_EQ(
                msgs.texts(),
                QStringList{
                    u"无法用“A5 纵向”纸张打印：报表要缩小到原来的 49% 才放得下，文本框“Small”的字会缩小到 "
                    u"2.5 磅，看不清。请在页面设置里选择更大的纸张，或选择报表原来的纸张“A4 横向”后再试。"_s});
            EXPECT_EQ(preview.report().printPage(), report.layout().page);
            EXPECT_EQ(preview.report().printScale(), 1);
            msgs.clear();
            Click(Find(&d, u"BtnPageSetup"_s)); // A5 landscape: shrunk to its width
            EXPECT_TRUE(msgs.shown().isEmpty());
            EXPECT_EQ(PaperText(preview.report().printPage()), u"A5 横向"_s);
            EXPECT_NEAR(preview.report().printScale(), 210.0 / 297, 1e-9);
            for (const PageItem& item : preview.report().pages()[0].items)
                EXPECT_LE(item.rect.right(), 210);
        })
        .then(choose(false))
        .then(choose(true));
    ShowReportPreview(report, nullptr);
}

TEST_F(ReportWindows, PreviewShowsThePageAtPageWidth) {
    Report report;
    report.load(path);
    report.setDataSet(data.get());
    ModalScript script;
    script.then([&](QDialog& d) {
        auto* zoom = Find<QComboBox>(&d, u"CmbZoom"_s);
        auto* view = Find(&d, u"PageView"_s);
        auto* scroll = Find<QScrollArea>(&d, u"ScrollArea"_s);
        ASSERT_EQ(zoom->currentText(), u"页宽"_s);
        // The page (with its grey border) takes the viewport's width.
        auto fitted = [&] {
            Settle();
            const int room = scroll->viewport()->width();
            EXPECT_LE(view->width(), room);
            EXPECT_GE(view->width(), room - 8);
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        };
        fitted();
        d.resize(1100, 640);
        fitted();
        // Picking 页宽 again fits the page again.
        zoom->setCurrentIndex(zoom->findText(u"50%"_s));
        ASSERT_LT(view->width(), scroll->viewport()->width() / 2 + 40);
        zoom->setCurrentIndex(zoom->findText(u"页宽"_s));
        fitted();
        static_cast<ReportPageView*>(view)->setZoom(0.2);
        emit zoom->activated(zoom->currentIndex());
        fitted();
    });
    ShowReportPreview(report, nullptr);
}

TEST_F(ReportWindows, DesignerAddsAMemoAndSavesIt) {
    ModalScript script;
    script.then([&](QDialog& d) {
        auto& designer = dynamic_cast<ReportDesigner&>(d);
        designer.setDataSet(data.get());
        Click(Find(&d, u"BtnAddMemo"_s));
        Type(Find(&d, u"EdtMemoText"_s), u"合计：[SUM(id)]"_s);
        Find<QDoubleSpinBox>(&d, u"SpnFontSize"_s)->setValue(12);
        Find<QCheckBox>(&d, u"ChkBold"_s)->setChecked(true);
        Find<QCheckBox>(&d, u"ChkFrameBottom"_s)->setChecked(true);
        EXPECT_TRUE(designer.isModified());
        EXPECT_TRUE(d.windowTitle().endsWith(u'*'));
        Click(Find(&d, u"BtnSave"_s));
        EXPECT_FALSE(designer.isModified());
    });
    ReportDesigner designer(path);
    OpenModal(designer);
    EXPECT_TRUE(msgs.shown().isEmpty());

    ReportTemplate saved = ReportTemplate::load(path);
    const Memo* m = saved.findMemo(u"Memo1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, u"合计：[SUM(id)]"_s);
    EXPECT_EQ(m->font.size, 12);
    EXPECT_TRUE(m->font.bold);
    EXPECT_EQ(m->frame, FrameBottom);
    // Nothing selected: the memo goes into the master band.
    EXPECT_TRUE(saved.band(BandKind::MasterData)->memos.contains(*m));
}

TEST_F(ReportWindows, DesignerMovesResizesAndDeletesWithTheMouseAndKeys) {
    ReportDesigner designer(path);
    designer.show();
    Settle();
    DesignCanvas* canvas = designer.canvas();
    const ReportTemplate& t = designer.layout();
    const int master = bandIndex(t, BandKind::MasterData);
    const double ppm = canvas->logicalDpiX() / 25.4;

    // Move right by 10 mm within the band.
    QRectF r = canvas->memoRect(master, 0);
    drag(canvas, r.center(), r.center() + QPointF(10 * ppm, 0));
    EXPECT_NEAR(t.bands[master].memos[0].rect.x(), 20, 0.01);
    EXPECT_NEAR(t.bands[master].memos[0].rect.y(), 0, 0.01);

    // Resize by the lower-right handle: 5 mm wider.
    r = canvas->memoRect(master, 0);
    drag(canvas, r.bottomRight(), r.bottomRight() + QPointF(5 * ppm, 0));
    EXPECT_NEAR(t.bands[master].memos[0].rect.width(), 45, 0.01);

    // The band's lower edge: 4 mm taller.
    QRectF b = canvas->bandRect(master);
    drag(canvas, QPointF(b.center().x(), b.bottom()), QPointF(b.center().x(), b.bottom() + 4 * ppm));
    EXPECT_NEAR(t.bands[master].height, 12, 0.01);

    // Dragged down into the summary band, the memo moves there.
    const int summary = bandIndex(t, BandKind::Summary);
    r = canvas->memoRect(master, 0);
    QRectF s = canvas->bandRect(summary);
    drag(canvas, r.topLeft() + QPointF(2, 2), QPointF(r.left() + 2, s.top() + 2 + 3 * ppm));
    ASSERT_TRUE(t.bands[master].memos.isEmpty());
    ASSERT_EQ(t.bands[summary].memos.size(), 2);
    EXPECT_EQ(t.bands[summary].memos[1].name, u"D1"_s);
    EXPECT_NEAR(t.bands[summary].memos[1].rect.y(), 3, 0.01);
    EXPECT_EQ(canvas->selectedBand(), summary);
    EXPECT_EQ(canvas->selectedMemo(), 1);

    // Arrow keys nudge, Delete removes.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &right);
    EXPECT_NEAR(t.bands[summary].memos[1].rect.x(), 20.5, 0.01);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &del);
    EXPECT_EQ(t.bands[summary].memos.size(), 1);
    EXPECT_EQ(t.findMemo(u"D1"), nullptr);

    // Closing asks about the changes; No leaves the file as it was.
    msgs.answer(Msg::Answer::No);
    designer.reject();
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().text, u"报表模板“list.rmf”已修改，是否保存？"_s);
    EXPECT_NE(ReportTemplate::load(path).findMemo(u"d1"), nullptr);
}

// A refusal that names a memo can be acted on without the mouse: Tab walks
// the memos band by band and past the last one lets the focus go on, the
// arrows move the memo selected and Shift+arrows size it, Enter opens its
// text, and Shift+Tab back from its boxes finds it still selected.
TEST_F(ReportWindows, DesignerSelectsMovesSizesAndOpensAMemoByKeyboard) {
    ReportDesigner designer(path);
    ShowActive(&designer);
    DesignCanvas* canvas = designer.canvas();
    const ReportTemplate& t = designer.layout();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(designer.focusWidget(), key, mods);
        Settle();
    };
    auto selected = [&] {
        const QString name = Find<QLineEdit>(&designer, u"EdtMemoName"_s)->text();
        EXPECT_EQ(canvas->memo() ? canvas->memo()->name : QString(), name);
        return name;
    };
    ASSERT_EQ(designer.focusWidget(), canvas);
    ASSERT_EQ(canvas->memo(), nullptr);

    QStringList walked;
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Tab);
        walked << selected();
    }
    EXPECT_EQ(walked, (QStringList{u"MemoTitle"_s, u"D1"_s, u"Meo_hj"_s, u"Page"_s, QString()}));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(selected(), u"Page"_s);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(selected(), u"Meo_hj"_s);
    EXPECT_EQ(designer.focusWidget(), canvas);

    const int summary = bandIndex(t, BandKind::Summary);
    auto hj = [&]() -> const Memo& { return t.bands[summary].memos[0]; };
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_NEAR(hj().rect.x(), 10.5, 0.01);
    EXPECT_NEAR(hj().rect.y(), 2.5, 0.01);
    EXPECT_NEAR(hj().rect.width(), 80.4, 0.01);
    EXPECT_TRUE(designer.isModified());

    press(Qt::Key_Return);
    auto* text = Find<QPlainTextEdit>(&designer, u"EdtMemoText"_s);
    ASSERT_EQ(designer.focusWidget(), text);
    QTest::keyClicks(text, u"Sum"_s);
    Settle();
    EXPECT_EQ(hj().text, u"Sum"_s);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(designer.focusWidget(), canvas);
    EXPECT_EQ(selected(), u"Meo_hj"_s);
}

namespace {

// What a widget is asked to paint, from the moment it is told to start.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

} // namespace

// A memo dragged, nudged or resized repaints where it was and where it is,
// not the whole template: a full template once took seconds a step.
TEST_F(ReportWindows, DraggingAMemoRepaintsOnlyWhatMoved) {
    ReportDesigner designer(path);
    designer.show();
    Settle();
    DesignCanvas* canvas = designer.canvas();
    const int master = bandIndex(designer.layout(), BandKind::MasterData);
    const double ppm = canvas->logicalDpiX() / 25.4;
    PaintSpy spy(canvas);
    // Where the memo and its handles were and are, with a pixel of rounding.
    auto around = [&](const QRectF& a, const QRectF& b) { return (a | b).adjusted(-7, -7, 7, 7).toAlignedRect(); };

    QRectF was = canvas->memoRect(master, 0);
    const QPointF from = was.center();
    mouse(canvas, QEvent::MouseButtonPress, from);
    Settle();
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        spy.painted = QRegion();
        mouse(canvas, QEvent::MouseMove, from + QPointF(2 * step * ppm, step * ppm));
        Settle();
        const QRectF now = canvas->memoRect(master, 0);
        ASSERT_NE(now, was);
        EXPECT_FALSE(spy.painted.isEmpty());
        EXPECT_TRUE((spy.painted - around(was, now)).isEmpty());
        was = now;
    }
    mouse(canvas, QEvent::MouseButtonRelease, from + QPointF(6 * ppm, 3 * ppm), Qt::NoButton);
    Settle();

    spy.painted = QRegion();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QCoreApplication::sendEvent(canvas, &right);
    Settle();
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_TRUE((spy.painted - around(was, canvas->memoRect(master, 0))).isEmpty());
}

namespace {

// Pixels that differ between two pictures of the canvas, but for the phase of
// its dotted lines (frameless memos, margins), which Qt lays from where each
// part painted begins, and for the shading of a glyph's edge, which at screen
// scale 2 shifts by a few greys with where the part begins. A memo left
// stale differs by far more: text against the white paper.
int mismatches(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return INT_MAX;
    const QRgb dots[] = {qRgb(0xa0, 0xa8, 0xb4), qRgb(0x7d, 0xa7, 0xd8)};
    auto dotted = [&](QRgb c) {
        return std::find(std::begin(dots), std::end(dots), qRgb(qRed(c), qGreen(c), qBlue(c))) !=
               std::end(dots);
    };
    auto far = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))}) > 0x60;
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (far(a.pixel(x, y), b.pixel(x, y)) && !dotted(a.pixel(x, y)) && !dotted(b.pixel(x, y)))
                ++n;
    return n;
}

} // namespace

// The designer keeps the template as painted and paints again only what
// changed; a drag moves the memo's frame over that picture and the memo
// itself lands when dropped. After each change (a drag, a drop into another
// band, a nudge, a text typed, a band's edge dragged, a scroll) what the
// canvas shows is what a canvas painting the template afresh shows.
TEST_F(ReportWindows, TheDesignersPictureFollowsEveryChange) {
    ReportDesigner designer(path);
    designer.show();
    Settle();
    auto* zoom = Find<QComboBox>(&designer, u"CmbZoom"_s);
    zoom->setCurrentIndex(zoom->findText(u"200%"_s));
    Settle();
    DesignCanvas* canvas = designer.canvas();
    const ReportTemplate& t = designer.layout();
    const int master = bandIndex(t, BandKind::MasterData), summary = bandIndex(t, BandKind::Summary);
    const double ppm = canvas->zoom() * canvas->logicalDpiX() / 25.4;
    auto afresh = [&] {
        ReportTemplate copy = t;
        DesignCanvas fresh(copy);
        fresh.setZoom(canvas->zoom());
        fresh.select(canvas->selectedBand(), canvas->selectedMemo());
        return fresh.grab().toImage();
    };
    auto* scroll = Find<QScrollArea>(&designer, u"CanvasScroll"_s);
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"a memo dragged 10 mm right",
         [&] {
             const QPointF at = canvas->memoRect(master, 0).center();
             drag(canvas, at, at + QPointF(10 * ppm, 0));
         }},
        {"dragged into the summary band",
         [&] {
             const QRectF r = canvas->memoRect(master, 0);
             drag(canvas, r.topLeft() + QPointF(2, 2),
                  QPointF(r.left() + 2, canvas->bandRect(summary).top() + 2 * ppm));
         }},
        {"nudged and widened with the keys",
         [&] {
             QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
             QCoreApplication::sendEvent(canvas, &right);
             QKeyEvent wider(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
             QCoreApplication::sendEvent(canvas, &wider);
         }},
        {"its text typed",
         [&] { Find<QPlainTextEdit>(&designer, u"EdtMemoText"_s)->setPlainText(u"合计：[SUM(id)]"_s); }},
        {"the summary band's edge dragged down",
         [&] {
             const QRectF b = canvas->bandRect(summary);
             drag(canvas, QPointF(b.center().x(), b.bottom()), QPointF(b.center().x(), b.bottom() + 6 * ppm));
         }},
        {"scrolled",
         [&] {
             for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()})
                 bar->setValue(bar->maximum() / 2);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        Settle();
        EXPECT_TRUE(designer.isModified());
        EXPECT_EQ(mismatches(canvas->grab().toImage(), afresh()), 0);
    }
    EXPECT_EQ(canvas->selectedBand(), summary);
    EXPECT_NEAR(t.bands[summary].height, 18, 0.01);
}

TEST_F(ReportWindows, DesignerRefusesADuplicateMemoName) {
    ReportDesigner designer(path);
    designer.canvas()->select(bandIndex(designer.layout(), BandKind::MasterData), 0);
    auto* name = Find<QLineEdit>(&designer, u"EdtMemoName"_s);
    name->setText(u"meo_HJ"_s);
    emit name->editingFinished();
    EXPECT_EQ(msgs.last().text, u"文本框名称“meo_HJ”已被使用，请换一个名称！"_s);
    EXPECT_EQ(name->text(), u"D1"_s);
    name->setText(u"Meo_khmc"_s);
    emit name->editingFinished();
    EXPECT_NE(designer.layout().findMemo(u"Meo_khmc"), nullptr);
}

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(ReportWindows, AFailedSaveKeepsTheTemplateAndItsUnsavedMark) {
    const QByteArray before = fileBytes(path);
    ASSERT_GT(before.size(), 300);
    ReportDesigner designer(path);
    designer.addMemo();
    ASSERT_TRUE(designer.isModified());
    {
        FileSizeLimit limit(300);
        EXPECT_FALSE(designer.save());
    }
    EXPECT_TRUE(designer.isModified());
    EXPECT_EQ(fileBytes(path), before);
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
    // The system's reason, not a silent success.
    EXPECT_TRUE(msgs.last().text.startsWith(u"无法保存报表文件“"_s)) << msgs.last().text.toStdString();
    EXPECT_GT(msgs.last().text.size(), u"无法保存报表文件“”："_s.size() + path.size());
    EXPECT_EQ(QDir(dir.path()).entryList({u"list.rmf*"_s}, QDir::Files), QStringList{u"list.rmf"_s});
    // Saved again with room, it is whole.
    EXPECT_TRUE(designer.save());
    EXPECT_NE(ReportTemplate::load(path).findMemo(u"Memo1"), nullptr);
}

TEST_F(ReportWindows, MemosStayOnTheirPageAndBand) {
    ReportDesigner designer(path);
    designer.show();
    Settle();
    DesignCanvas* canvas = designer.canvas();
    const ReportTemplate& t = designer.layout();
    const int master = bandIndex(t, BandKind::MasterData);
    const double paper = t.page.paper().width(); // A5: 148 mm
    canvas->select(master, 0);

    // Typed past the edge: the memo ends at the paper's edge and the box says so.
    auto* left = Find<QDoubleSpinBox>(&designer, u"SpnLeft"_s);
    left->setValue(500);
    EXPECT_NEAR(t.bands[master].memos[0].rect.right(), paper, 0.01);
    EXPECT_NEAR(left->value(), paper - 40, 0.01);
    Find<QDoubleSpinBox>(&designer, u"SpnHeight"_s)->setValue(50);
    EXPECT_NEAR(t.bands[master].memos[0].rect.bottom(), t.bands[master].height, 0.01);

    // Dragged far to the right and up, and nudged further: still on the page.
    const double ppm = canvas->logicalDpiX() / 25.4;
    left->setValue(10);
    const QRectF r = canvas->memoRect(master, 0);
    drag(canvas, r.center(), r.center() + QPointF(400 * ppm, -3 * ppm));
    EXPECT_NEAR(t.bands[master].memos[0].rect.right(), paper, 0.01);
    EXPECT_GE(t.bands[master].memos[0].rect.top(), 0);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &right);
    EXPECT_NEAR(t.bands[master].memos[0].rect.right(), paper, 0.01);
    QKeyEvent wider(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QCoreApplication::sendEvent(canvas, &wider);
    EXPECT_LE(t.bands[master].memos[0].rect.right(), paper + 0.01);
}

TEST_F(ReportWindows, AMemoLoadedOffThePageIsBroughtIntoView) {
    QString text = Layout;
    text.replace(u"[memo D1]\nrect = 10 0 40 8"_s, u"[memo D1]\nrect = 500 30 40 8"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    ReportDesigner designer(path);
    const ReportTemplate& t = designer.layout();
    const int master = bandIndex(t, BandKind::MasterData);
    const Memo& d1 = t.bands[master].memos[0];
    EXPECT_LE(d1.rect.right(), t.page.paper().width());
    EXPECT_LE(d1.rect.bottom(), t.bands[master].height);
    EXPECT_TRUE(designer.isModified());
    EXPECT_TRUE(Find<QLabel>(&designer, u"LblStatus"_s)->text().contains(u"1 个文本框"_s));
    // It can be picked with the mouse where it now stands.
    designer.show();
    Settle();
    DesignCanvas* canvas = designer.canvas();
    mouse(canvas, QEvent::MouseButtonPress, canvas->memoRect(master, 0).center());
    mouse(canvas, QEvent::MouseButtonRelease, canvas->memoRect(master, 0).center(), Qt::NoButton);
    EXPECT_EQ(canvas->selectedBand(), master);
    EXPECT_EQ(canvas->selectedMemo(), 0);
}

TEST_F(ReportWindows, FindShowsEachHitInTurnOnLaterPages) {
    Report report;
    report.load(path);
    report.setDataSet(data.get());
    ModalScript script;
    script.then([&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        auto* view = static_cast<ReportPageView*>(Find(&d, u"PageView"_s));
        ASSERT_EQ(report.pageCount(), 2);
        Type(Find(&d, u"EdtFind"_s), u"手机40号"_s);
        Click(Find(&d, u"BtnFind"_s));
        EXPECT_EQ(preview.currentPage(), 1);
        EXPECT_FALSE(view->highlight().isEmpty());
        // "手机3" is on both pages: each hit in turn, then round to the first.
        Find<QLineEdit>(&d, u"EdtFind"_s)->setText(u"手机3"_s);
        QList<int> pages;
        for (int i = 0; i < 13; ++i) {
            Click(Find(&d, u"BtnFind"_s));
            pages << preview.currentPage();
        }
        EXPECT_EQ(pages.count(0) + pages.count(1), 13);
        // 手机3号 and 手机30号..39号: eleven hits, then round to the first again.
        EXPECT_EQ(pages[11], pages[0]);
        EXPECT_TRUE(pages.contains(0) && pages.contains(1));
        Find<QLineEdit>(&d, u"EdtFind"_s)->setText(u"没有这个"_s);
        Click(Find(&d, u"BtnFind"_s));
        EXPECT_EQ(msgs.last().text, u"没有找到“没有这个”。"_s);
        EXPECT_TRUE(view->highlight().isEmpty());
    });
    ShowReportPreview(report, nullptr);
}

TEST_F(ReportWindows, ASavedReportOpensAgainAsItWasPrepared) {
    Report report;
    report.load(path);
    report.setDataSet(data.get());
    report.setMemo(u"Meo_hj", u"共打印记录数：40"_s);
    report.prepare();
    const QString kept = dir.filePath(u"list.rmp"_s);
    ModalScript script;
    script
        .then([&](QDialog& d) {
            Click(Find(&d, u"BtnSave"_s)); // the file dialog, next step
        })
        .then([&](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(kept);
            static_cast<QDialog&>(d).accept();
        });
    ShowReportPreview(report, nullptr);
    ASSERT_TRUE(QFile::exists(kept));

    // Another report's preview opens the saved one, without template or data.
    Report other;
    other.loadFromText(u"[band title]\nheight = 10\n[memo A]\nrect = 1 1 30 5\ntext = other\n"_s);
    script
        .then([&](QDialog& d) {
            Click(Find(&d, u"BtnOpen"_s)); // the file dialog, next step
            auto& preview = dynamic_cast<ReportPreview&>(d);
            ASSERT_EQ(preview.report().pageCount(), report.pageCount());
            for (int p = 0; p < report.pageCount(); ++p)
                EXPECT_EQ(preview.report().pageText(p), report.pageText(p));
            EXPECT_EQ(preview.report().layout().page, report.layout().page);
            EXPECT_EQ(Find<QLabel>(&d, u"LblPages"_s)->text(), u"页，共 2 页"_s);
            Click(Find(&d, u"BtnLast"_s));
            EXPECT_EQ(preview.currentPage(), 1);
        })
        .then([&](QDialog& d) {
            // Typed into the name box, as an operator picks a file to open.
            Find<QLineEdit>(&d, u"fileNameEdit"_s)->setText(kept);
            static_cast<QDialog&>(d).accept();
        });
    ShowReportPreview(other, nullptr);
    EXPECT_EQ(other.pageText(0), u"other"_s);

    // Anything else is refused with a message, the report shown stays.
    const QString junk = dir.filePath(u"junk.rmp"_s);
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(fileBytes(kept).left(fileBytes(kept).size() / 2));
    j.close();
    script.then([&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        preview.openPrepared(junk);
        EXPECT_EQ(
            msgs.last().text,
            u"文件“%1”不是保存的报表，或已经损坏。请打开在预览里保存的报表文件，或回到原来的窗口重新打印。"_s
                .arg(junk));
        EXPECT_EQ(preview.report().pageText(0), u"other"_s);
    });
    ShowReportPreview(other, nullptr);
}

// A PDF that cannot be written whole is an error with the reason (the
// preview shows it), and a PDF exported before stays as it was.
TEST_F(ReportWindows, APdfNotWrittenWholeIsSaidAndTheEarlierOneStays) {
    Report report;
    report.load(path);
    report.setDataSet(data.get());
    const QString pdf = dir.filePath(u"list.pdf"_s);
    report.exportPdf(pdf);
    const QByteArray before = fileBytes(pdf);
    ASSERT_TRUE(before.startsWith("%PDF"));
    ASSERT_GT(before.size(), 4000);
    for (rlim_t limit : {rlim_t(1024), rlim_t(before.size() / 2), rlim_t(before.size() - 100)}) {
        SCOPED_TRACE(limit);
        FileSizeLimit lower(limit);
        try {
            report.exportPdf(pdf);
            ADD_FAILURE() << "written under the limit";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), u"无法保存PDF文件“%1”：文件超出了系统允许的大小。原有的文件没有改动。"
                                u"请腾出磁盘空间，或把文件保存到别的磁盘后再试一次。"_s.arg(pdf));
        }
    }
    EXPECT_EQ(fileBytes(pdf), before);
    EXPECT_EQ(QDir(dir.path()).entryList({u"list.pdf*"_s}, QDir::Files), QStringList{u"list.pdf"_s});
}

namespace {

// A paint device that keeps no pixels, only what is drawn on it: the text
// items and the largest picture, in pixels.
class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    int textItems() const { return engine_.texts; }
    qint64 largestPicture() const { return engine_.picture; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap& pm, const QRectF&) override {
            picture = std::max(picture, qint64(pm.width()) * pm.height());
        }
        void drawImage(const QRectF&, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override {
            picture = std::max(picture, qint64(image.width()) * image.height());
        }
        void drawTextItem(const QPointF&, const QTextItem&) override { ++texts; }
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }
        int texts = 0;
        qint64 picture = 0;
    };
    QSize size_;
    mutable Engine engine_;
};

} // namespace

// A long page is painted as far as the screen shows it: a 10 x 5000 mm
// label once took 40 s and 3 GB, kept whole as one picture, and a roll of
// 5,000 memos painted every one of them. Fitted to the window, neither is
// shown past 200%.
TEST_F(ReportWindows, APreviewPaintsOnlyWhatTheScreenShowsOfALongPage) {
    struct Case {
        const char* name;
        QString layout;
        int mostTextItems; // what the part shown holds, with room to spare
    };
    QString roll = u"[page]\nsize = 58 3000\nmargins = 0 0 0 0\n[band title]\nheight = 3000\n"_s;
    for (int i = 0; i < 5000; ++i)
        roll += u"[memo M%1]\nrect = 5 %2 48 8\nframe = all\ntext = \"%3\"\n"_s.arg(i)
                    .arg(5 + i * 0.59)
                    .arg(u"商品资料打印测试文字"_s.repeated(4).left(39));
    const Case cases[] = {
        {"10 x 5000 mm, one memo",
         u"[page]\nsize = 10 5000\nmargins = 0 0 0 0\n[band title]\nheight = 5000\n[memo M]\nrect = 0 0 10 "
         u"5000\n"
         u"frame = all\ntext = \"%1\"\n"_s.arg(u"手机"_s.repeated(50)),
         200},
        {"58 mm roll, 5,000 memos", roll, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        report.loadFromText(c.layout);
        report.prepare();
        ModalScript script;
        script.then([&](QDialog& d) {
            auto* zoom = Find<QComboBox>(&d, u"CmbZoom"_s);
            auto* view = Find<ReportPageView>(&d, u"PageView"_s);
            auto* scroll = Find<QScrollArea>(&d, u"ScrollArea"_s);
            ASSERT_EQ(zoom->currentText(), u"页宽"_s);
            EXPECT_LE(view->zoom(), 2.0);
            Settle();
            QWidget* shown = scroll->viewport();
            CountingDevice device(shown->size());
            shown->render(&device);
            // No picture of the page, nor of more than the screen.
            EXPECT_LE(device.largestPicture(), qint64(shown->width()) * shown->height());
            EXPECT_GT(device.textItems(), 0);
            EXPECT_LE(device.textItems(), c.mostTextItems);
        });
        ShowReportPreview(report, nullptr);
        EXPECT_EQ(script.opened(), QStringList{u"ReportPreview"_s});
    }
}

// A template the operator wrote with a memo past what the designer takes is
// no damaged file: the designer names the memo and its line, and says to
// shorten it, rather than to put a sound file back.
TEST_F(ReportWindows, TheDesignerNamesAMemoTooLongToOpen) {
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString(Layout).replace(u"text = \"[spmc]\""_s, u"text = \"%1\""_s.arg(QString(MaxMemoText + 5, u'字')))
                    .toUtf8());
    }
    try {
        ReportDesigner designer(path);
        ADD_FAILURE() << "opened";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), u"报表文件“%1”第13行文本框“D1”的文字有 20005 个字符，超过了 20000 个，无法打开。"
                            u"请用文本编辑器（如记事本）打开这个文件，把这段文字改短到 20000 个字符以内后再试；"
                            u"如果这是软件自带的报表文件，也可以重新安装软件把它恢复。"_s.arg(path));
    }
}

// The designer writes only a template it can open again: one past a limit
// of the loader is refused with the reason, the file and the unsaved mark
// staying, where it once was saved without a word and then refused by
// every print of its list.
TEST_F(ReportWindows, TheDesignerSavesOnlyWhatItCanOpenAgain) {
    // Twelve memos of 20,000 characters and one of 9,870: 250,000 paint units.
    QString atPaintLimit = u"[page]\nsize = A4\n[band title]\nheight = 200\n"_s;
    for (int i = 0; i < 13; ++i)
        atPaintLimit += u"[memo M%1]\nrect = 10 10 100 100\ntext = \"%2\"\n"_s.arg(i).arg(
            QString(i == 0 ? 9870 : MaxMemoText, u'x'));
    QString atMemoLimit = u"[band title]\nheight = 20\n"_s;
    for (int i = 0; i < MaxMemos; ++i)
        atMemoLimit += u"[memo M%1]\nrect = 10 1 10 5\n"_s.arg(i);
    const struct {
        const char* name;
        QString layout;
        std::function<void(ReportDesigner&)> change;
        QString why;
    } cases[] = {
        {"a memo of 20,001 characters", Layout.chopped(int(u"[end]\n"_s.size())),
         [](ReportDesigner& d) {
             d.canvas()->select(bandIndex(d.layout(), BandKind::MasterData), 0);
             Find<QPlainTextEdit>(&d, u"EdtMemoText"_s)->setPlainText(QString(MaxMemoText + 1, u'字'));
         },
         u"（文本框“D1”）：文本超过 20000 个字符。"_s},
        {"one character past the paint limit", atPaintLimit,
         [](ReportDesigner& d) {
             d.canvas()->select(0, 0);
             Find<QPlainTextEdit>(&d, u"EdtMemoText"_s)->setPlainText(QString(9871, u'x'));
         },
         u"（文本框“M1”）：报表里的文字太多或字号太大，无法显示；其他文本框不变时，这个文本框最多能有 19999 个字。"_s},
        {"a memo past the count", atMemoLimit, [](ReportDesigner& d) { d.addMemo(); },
         u"（栏目“主数据”）：文本框超过 5000 个。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write((c.layout + u"[end]\n"_s).toUtf8());
        }
        const QByteArray before = fileBytes(path);
        ReportDesigner designer(path);
        c.change(designer);
        ASSERT_TRUE(designer.isModified());
        EXPECT_FALSE(designer.save());
        EXPECT_TRUE(designer.isModified());
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(msgs.last().icon, Msg::Icon::Error);
        EXPECT_EQ(msgs.last().text, u"无法保存报表文件“%1”"_s.arg(path) + c.why)
            << msgs.last().text.toStdString();
        EXPECT_NO_THROW(ReportTemplate::load(path));
    }
    // At the limits themselves it saves, and opens again.
    ReportDesigner designer(path);
    designer.canvas()->select(0, 1);
    Find<QPlainTextEdit>(&designer, u"EdtMemoText"_s)->setPlainText(QString(MaxMemoText, u'字'));
    EXPECT_TRUE(designer.save());
    EXPECT_EQ(ReportTemplate::load(path).findMemo(u"M1")->text.size(), MaxMemoText);
}

// Preparing and printing a long list run away from the window, which
// answers meanwhile, and 停止 ends them: the report is as it was, and a
// stopped print leaves no file and says so. While the progress window is
// up it keeps the keyboard: after a click on the preview behind it (which
// the window manager makes active), Alt+S still reaches 停止.
TEST_F(ReportWindows, ALongPreparationOrPrintAnswersAndStops) {
    // Eight memos a row: 480,000 of the 500,000 a report may hold.
    Report report;
    loadLongReport(report, 60000);
    // The window's own timer: it runs while the work does, and stops it
    // once its progress shows.
    int ticks = 0, stopped = 0;
    std::function<void(QProgressDialog&)> stop = [](QProgressDialog& p) { p.findChild<QPushButton*>()->click(); };
    bool stopping = false; // the timer ticks on while a stop waits for the window manager
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (stopping)
            return;
        // Found first, then stopped: stopping runs events, which may delete
        // other windows of the list (ones an earlier test left to go).
        QProgressDialog* progress = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && !p->wasCanceled()) {
                progress = p;
                break;
            }
        if (!progress)
            return;
        EXPECT_EQ(progress->objectName(), u"ReportProgress"_s);
        ++stopped;
        stopping = true;
        stop(*progress);
        stopping = false;
    });
    timer.start(20);

    ModalScript script;
    ShowReportPreview(report, nullptr);
    EXPECT_EQ(stopped, 1);
    EXPECT_GT(ticks, 1);
    EXPECT_TRUE(script.opened().isEmpty());
    EXPECT_FALSE(report.isPrepared());
    EXPECT_TRUE(msgs.shown().isEmpty());

    // Printed from the preview, to a file.
    timer.stop();
    report.prepare();
    const int pages = report.pageCount();
    ASSERT_GT(pages, 500);
    const QString pdf = dir.filePath(u"printed.pdf"_s);
    script
        .then([&](QDialog& d) {
            stop = [&d](QProgressDialog& p) {
                // The window manager makes the clicked preview active, in its
                // own time; then the progress window takes the keyboard back.
                bool previewActive = false;
                const QMetaObject::Connection seen =
                    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow* w) {
                        previewActive = previewActive || w == d.windowHandle();
                    });
                QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, d.rect().center());
                d.activateWindow();
                const bool back = QTest::qWaitFor(
                    [&] { return previewActive && QGuiApplication::focusWindow() == p.windowHandle(); }, 5000);
                QObject::disconnect(seen);
                ASSERT_TRUE(back);
                QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_S, Qt::AltModifier);
                // The shortcut presses the button as the eye sees it: a moment later.
                EXPECT_TRUE(QTest::qWaitFor([&] { return p.wasCanceled(); }, 3000));
            };
            timer.start(20);
            ticks = stopped = 0;
            Click(Find(&d, u"BtnPrint"_s)); // the print dialog, next step
            EXPECT_EQ(stopped, 1);
            EXPECT_GT(ticks, 1);
            // The preview goes on as it was.
            EXPECT_EQ(dynamic_cast<ReportPreview&>(d).report().pageCount(), pages);
            Click(Find(&d, u"BtnClose"_s));
        })
        .then([&](QDialog& d) {
            // To a file once the dialog has set the printer up, with or without a print system.
            auto& print = dynamic_cast<QPrintDialog&>(d);
            QObject::connect(&print, &QDialog::accepted, [&] {
                print.printer()->setOutputFormat(QPrinter::PdfFormat);
                print.printer()->setOutputFileName(pdf);
            });
            static_cast<QDialog&>(print).accept();
        });
    ShowReportPreview(report, nullptr);
    EXPECT_EQ(script.opened(), (QStringList{u"ReportPreview"_s, u"QPrintDialog"_s}));
    EXPECT_EQ(msgs.texts(), QStringList{u"打印已停止，没有生成文件。"_s});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QDir(dir.path()).entryList({u"*.pdf*"_s, u".*pdf*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

// One print or export at a time. Keys reaching the preview behind a
// progress window (the window manager makes it active in its own time)
// press its buttons: a second PDF export, or an Excel export of a list,
// started while the first export's progress window is up is refused in words
// before it asks for a file, and no second progress window comes up to take
// the keyboard from the first (the two once did so for ever).
TEST_F(ReportWindows, ASecondExportWhileOneRunsIsRefused) {
    Report report;
    loadLongReport(report, 20000);
    report.prepare();
    DataGrid grid;
    grid.setColumns({{u"spmc"_s, u"商品名称"_s, 120}});
    grid.setDataSet(data.get());
    QStringList chosen;
    setSaveFileChooser([&](QWidget*, const QString&, const QString&) {
        chosen << u"xlsx"_s;
        return dir.filePath(u"second.xlsx"_s);
    });
    struct Reset {
        ~Reset() { setSaveFileChooser({}); }
    } reset;

    const struct {
        const char* name;
        std::function<void(QDialog& preview)> second;
    } cases[] = {
        {"a second PDF export", [](QDialog& d) { Click(Find(&d, u"BtnSavePdf"_s)); }},
        {"an Excel export", [&](QDialog&) { ExportGridToExcel(grid, {u"表格内没有要导出的数据！"_s}); }},
    };
    // Were two progress windows to take the keyboard from each other, the
    // window's thread would never come back to the test: it ends then.
    struct Watchdog {
        std::atomic<bool> over{false};
        std::thread thread{[this] {
            for (int i = 0; i < 1200 && !over; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!over) {
                std::fprintf(stderr,
                             "Two progress windows took the keyboard from each other for two minutes.\n");
                std::_Exit(1);
            }
        }};
        ~Watchdog() {
            over = true;
            thread.join();
        }
    } watchdog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        chosen.clear();
        const QString first = dir.filePath(u"first.pdf"_s), second = dir.filePath(u"second.pdf"_s);
        int most = 0;
        bool started = false;
        QDialog* preview = nullptr;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QList<QProgressDialog*> up;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && !p->wasCanceled())
                    up << p;
            most = std::max(most, int(up.size()));
            if (up.size() > 1 || (started && !up.isEmpty())) {
                // Stopped once the second has had its answer.
                for (QProgressDialog* p : up)
                    p->findChild<QPushButton*>()->click();
            } else if (!up.isEmpty() && !started) {
                started = true;
                c.second(*preview);
            }
        });
        timer.start(20);
        ModalScript script;
        script
            .then([&](QDialog& d) {
                preview = &d;
                Click(Find(&d, u"BtnSavePdf"_s));
                Click(Find(&d, u"BtnClose"_s));
            })
            .then([&](QDialog& d) {
                dynamic_cast<QFileDialog&>(d).selectFile(first);
                d.accept();
            })
            .then([&](QDialog& d) {
                dynamic_cast<QFileDialog&>(d).selectFile(second);
                d.accept();
            });
        ShowReportPreview(report, nullptr);
        timer.stop();
        EXPECT_TRUE(started);
        EXPECT_EQ(most, 1);
        EXPECT_EQ(script.opened(), (QStringList{u"ReportPreview"_s, u"QFileDialog"_s}));
        EXPECT_TRUE(chosen.isEmpty());
        EXPECT_EQ(msgs.texts(), QStringList{WorkRunningText});
        EXPECT_FALSE(QFile::exists(second));
        EXPECT_FALSE(QFile::exists(dir.filePath(u"second.xlsx"_s)));
        EXPECT_FALSE(WorkRunning());
    }
}

namespace {

// An A4 template of 5,000 memos of one character at 19.9 pt, which each
// shows whole and prints as designed: light until its glyphs outgrow the
// glyph cache, far past the paint limit then.
QString fullA4() {
    QString t = u"[page]\nsize = A4\nmargins = 0 0 0 0\n[band title]\nheight = 297\n"_s;
    for (int i = 0; i < 5000; ++i)
        t += u"[memo M%1]\nrect = %2 %3 10 9\nfont = 宋体 19.9\nframe = all\ntext = \"商\"\n"_s.arg(i)
                 .arg(i % 19 * 10 + 10)
                 .arg(i / 19 % 46 * 6 + 10);
    return t;
}

// The zooms of a list that are greyed.
QStringList greyed(QComboBox* zooms) {
    QStringList out;
    auto* model = static_cast<QStandardItemModel*>(zooms->model());
    for (int i = 0; i < zooms->count(); ++i)
        if (!model->item(i)->isEnabled())
            out << zooms->itemText(i);
    return out;
}

// The screen scale a test runs at: 1 here, or what runInChild asked for.
int screenScale() {
    return std::max(1, qEnvironmentVariableIntValue("QY_TEST_SCALE"));
}

// Runs the test again in a child process on a 2560 x 1440 screen scaled by
// `scale` (the scale must be set before the application starts); the child's
// failures are the test's.
void runInChild(const char* test, int scale) {
    QTemporaryDir dir;
    const QString screen = dir.filePath(u"screen.json"_s);
    QFile json(screen);
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 2560, "height": 1440}]})");
    json.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + screen);
    env.insert(u"QT_SCALE_FACTOR"_s, QString::number(scale));
    env.insert(u"QY_TEST_SCALE"_s, QString::number(scale));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=ReportWindows."_s + QString::fromLatin1(test)});
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(u"[  PASSED  ] 1 test"_s)) << out.toStdString();
}

} // namespace

// The designer offers no zoom past what its template paints in about a
// second, as the preview does for the same page: at screen scale 2 the A4
// template at the paint limit greys 125% and up, where one paint at 125% once
// took seconds. A greyed zoom says why, hovered or clicked. Scale 1 here,
// scale 2 in a child.
TEST_F(ReportWindows, TheDesignersZoomIsCappedAsThePreviews) {
    const int scale = screenScale();
    struct Greyed {
        QStringList designer, preview;
    };
    const Greyed expected =
        scale == 2 ? Greyed{{u"125%"_s, u"150%"_s, u"200%"_s}, {u"150%"_s, u"200%"_s}} : Greyed{};
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((fullA4() + u"[end]\n"_s).toUtf8());
    }
    ReportDesigner designer(path);
    designer.show();
    Settle();
    auto* zoom = Find<QComboBox>(&designer, u"CmbZoom"_s);
    DesignCanvas* canvas = designer.canvas();
    EXPECT_EQ(greyed(zoom), expected.designer);
    EXPECT_EQ(canvas->zoom(), 1.0);
    zoom->setCurrentIndex(zoom->findText(u"200%"_s));
    const double cap = designer.layout().largestPaintScale() / ScreenPaintScale(*canvas);
    EXPECT_DOUBLE_EQ(canvas->zoom(), std::min(2.0, cap));

    Report report;
    report.loadFromText(fullA4());
    report.prepare();
    ReportPreview preview(report);
    EXPECT_EQ(greyed(Find<QComboBox>(&preview, u"CmbZoom"_s)), expected.preview);

    if (scale == 1) {
        runInChild("TheDesignersZoomIsCappedAsThePreviews", 2);
        return;
    }
    // Hovered, a greyed zoom says why, naming the largest zoom the list
    // offers (the words once named 120%, which it does not); passed over by
    // Down, it says so too, where the keys once skipped it without a word;
    // clicked, the list closes and says it.
    const auto why = [](const char* offered) {
        return u"报表模板的文字太多或字号太大，放大到 %1 无法在一秒内显示，最多可放大到 100%。"_s.arg(
            QString::fromLatin1(offered));
    };
    zoom->setCurrentIndex(zoom->findText(u"100%"_s));
    zoom->showPopup();
    Settle();
    QAbstractItemView* list = zoom->view();
    ASSERT_TRUE(list->isVisible());
    QToolTip::hideText();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(QToolTip::text(), why("125%"));
    zoom->setCurrentIndex(zoom->findText(u"200%"_s));
    const QPoint at = list->visualRect(list->model()->index(zoom->findText(u"150%"_s), 0)).center();
    QHelpEvent tip(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), why("150%"));
    mouse(list->viewport(), QEvent::MouseButtonPress, at);
    mouse(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
    Settle();
    EXPECT_FALSE(list->isVisible());
    ASSERT_FALSE(msgs.shown().isEmpty());
    EXPECT_EQ(msgs.last().text, why("150%"));
    EXPECT_EQ(zoom->currentText(), u"200%"_s);

    // From the keyboard: Alt+Z reaches the preview's zoom, which once took
    // no focus, and Down there, passing over a greyed zoom, says why.
    designer.close();
    preview.show();
    preview.activateWindow();
    Settle();
    auto* previewZoom = Find<QComboBox>(&preview, u"CmbZoom"_s);
    previewZoom->setCurrentIndex(previewZoom->findText(u"100%"_s));
    QTest::keyClick(preview.windowHandle(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), previewZoom);
    QToolTip::hideText();
    QTest::keyClick(previewZoom, Qt::Key_Down);
    EXPECT_EQ(QToolTip::text(),
              u"这一页的文字太多或字号太大，放大到 150% 无法在一秒内显示，最多可放大到 100%。"_s);
}

// 页宽 and 整页 show a long strip or roll whole across, or whole, however
// small that makes it: they once stopped at a zoom of 0.1, leaving a page
// 5 m long 1,930 pixels across.
TEST_F(ReportWindows, FittingShowsALongStripWhole) {
    const struct {
        const char* name;
        const char* paper;
        QString fit;
        bool wholeHeight;
    } cases[] = {
        {"5000 x 10 mm at page width", "10 5000\norientation = landscape", u"页宽"_s, false},
        {"5000 x 10 mm whole", "10 5000\norientation = landscape", u"整页"_s, true},
        {"10 x 5000 mm at page width", "10 5000", u"页宽"_s, false},
        {"10 x 5000 mm whole", "10 5000", u"整页"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        report.loadFromText(u"[page]\nsize = %1\nmargins = 0 0 0 0\n[band title]\nheight = 10\n[memo M]\n"
                            u"rect = 0 0 10 5\nframe = all\ntext = \"手机\"\n"_s.arg(QString::fromLatin1(c.paper)));
        report.prepare();
        ReportPreview preview(report);
        preview.resize(900, 700);
        preview.show();
        auto* zoom = Find<QComboBox>(&preview, u"CmbZoom"_s);
        zoom->setCurrentIndex(zoom->findText(c.fit));
        Settle();
        auto* view = Find<ReportPageView>(&preview, u"PageView"_s);
        auto* scroll = Find<QScrollArea>(&preview, u"ScrollArea"_s);
        EXPECT_LE(view->width(), scroll->viewport()->width());
        if (c.wholeHeight) {
            EXPECT_LE(view->height(), scroll->viewport()->height());
        }
        EXPECT_GT(view->zoom(), 0);
    }
}

// Maximised on a small screen (the test's own: 800 x 600), the preview keeps
// 关闭 and every button on it, whole, and the find box wide enough to read
// what is typed: the buttons go on a second row.
TEST_F(ReportWindows, ThePreviewKeepsItsButtonsOnASmallScreen) {
    Report report;
    report.load(path);
    report.setDataSet(data.get());
    report.prepare();
    ReportPreview preview(report);
    preview.showMaximized();
    Settle();
    const QRect screen = preview.screen()->availableGeometry();
    ASSERT_LE(screen.width(), 1024);
    EXPECT_LE(preview.width(), screen.width());
    for (QToolButton* b : preview.findChildren<QToolButton*>(QRegularExpression(u"^Btn"_s))) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(preview.rect().contains(QRect(b->mapTo(&preview, QPoint(0, 0)), b->size())));
        EXPECT_GE(b->width(), b->sizeHint().width());
    }
    auto* find = Find<QLineEdit>(&preview, u"EdtFind"_s);
    EXPECT_TRUE(preview.rect().contains(QRect(find->mapTo(&preview, QPoint(0, 0)), find->size())));
    EXPECT_GE(find->width(), find->fontMetrics().horizontalAdvance(u"华为手机小米八"_s));
}

// Every crafted template the fuzzers keep, opened as the operator opens one:
// in the designer, drawn, and through its 预览 in the preview, drawn too. A
// file either opens and paints, or is refused with a Chinese reason that
// names the file; nothing crashes, and nothing the preview says is in English.
TEST_F(ReportWindows, EveryCraftedTemplateOpensInTheDesignerAndPreviewOrIsRefused) {
    const QDir corpus(SourceDir() + u"/tools/fuzz/corpus/reporttemplate"_s);
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    const QRegularExpression chinese(u"[\\x{4e00}-\\x{9fff}]"_s);
    int opened = 0, refused = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString copy = dir.filePath(u"crafted.rmf"_s);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(corpus.filePath(name), copy));
        const qsizetype said = msgs.texts().size();
        std::unique_ptr<ReportDesigner> designer;
        try {
            designer = std::make_unique<ReportDesigner>(copy);
        } catch (const ReportError& e) {
            ++refused;
            EXPECT_TRUE(e.text().contains(copy)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(chinese)) << e.text().toStdString();
            continue;
        }
        ++opened;
        designer->setDataSet(data.get());
        designer->resize(800, 600);
        designer->show();
        Settle();
        EXPECT_FALSE(designer->grab().isNull());
        ModalScript script;
        script.then([](QDialog& d) {
            d.resize(800, 600);
            d.show();
            Settle();
            EXPECT_FALSE(d.grab().isNull());
            d.reject();
        });
        Click(Find(designer.get(), u"BtnPreview"_s));
        // Shown, or refused in a message that says why.
        if (script.opened().isEmpty()) {
            ASSERT_GT(msgs.texts().size(), said);
        }
        for (qsizetype i = said; i < msgs.texts().size(); ++i)
            EXPECT_TRUE(msgs.texts()[i].contains(chinese)) << msgs.texts()[i].toStdString();
        designer->hide();
    }
    // The corpus holds both kinds, so both roads were walked.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}
