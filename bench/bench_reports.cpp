// Reports a crafted template or a crafted saved report could make slow:
// a 10 x 10 mm page with a memo stretching over thousands of pages, a
// thousand stretching memos (past what a template may hold to paint in
// about a second: refused), the largest saved report the reader admits,
// the largest page of each shape, and a list of 100,000 rows for
// comparison. Peak memory: run one filter at a time under /usr/bin/time -v;
// BM_ReportPreviewFirstPaint does so itself for the preview's first paint.
#include "kit/db/dataset.h"
#include "kit/report/designcanvas.h"
#include "kit/report/report.h"
#include "kit/report/reportdesigner.h"
#include "kit/report/reportpreview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Rows of one text column `c` and a number column `n`.
DataSet& rows(int count, const QString& text) {
    static std::unique_ptr<Db> db;
    static std::unique_ptr<DataSet> data;
    db.reset();
    data.reset();
    const QString path = folder().filePath(u"bench-report.db"_s);
    QFile::remove(path);
    db = std::make_unique<Db>(path, u"pw"_s, Db::Mode::Create);
    db->execScript(u"create table t (id integer primary key, c text, n real)"_s);
    Transaction tx(*db);
    for (int i = 0; i < count; ++i)
        db->exec(u"insert into t (c, n) values (?, ?)"_s, {text + QString::number(i), i + 0.5});
    tx.commit();
    data = std::make_unique<DataSet>(*db);
    data->open(u"select * from t order by id"_s);
    return *data;
}

QString tinyStretching() {
    return u"[page]\nsize = 10 10\nmargins = 0 0 0 0\n[band masterdata]\nheight = 5\n[memo M]\n"
           u"rect = 0 0 10 5\nstretch = yes\ntext = \""_s +
           u"[c]"_s.repeated(2000) + u"\"\n"_s;
}

QString thousandMemos() {
    QString t = u"[page]\nsize = A4\nmargins = 10 10 10 10\n[band masterdata]\nheight = 10\n"_s;
    const QString text = u"商品资料打印测试文字"_s.repeated(30);
    for (int i = 0; i < 1000; ++i)
        t += u"[memo M%1]\nrect = %2 %3 4 5\nstretch = yes\ntext = \"%4\"\n"_s.arg(i)
                 .arg(10 + (i % 45) * 4)
                 .arg((i / 45) % 2 * 5)
                 .arg(text);
    return t;
}

void prepareOrRefuse(benchmark::State& state, const QString& layout, DataSet* data) {
    for (auto _ : state) {
        Report report;
        try {
            report.loadFromText(layout);
            report.setDataSet(data);
            report.prepare();
            state.counters["pages"] = report.pageCount();
        } catch (const ReportError&) {
            state.counters["refused"] = 1;
        }
    }
}

void BM_ReportTinyPageStretchingMemo(benchmark::State& state) {
    prepareOrRefuse(state, tinyStretching(), &rows(30, u"商品"_s));
}
BENCHMARK(BM_ReportTinyPageStretchingMemo)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReportThousandStretchingMemos(benchmark::State& state) {
    prepareOrRefuse(state, thousandMemos(), &rows(1, u"x"_s));
}
BENCHMARK(BM_ReportThousandStretchingMemos)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReportThousandMemosPaint(benchmark::State& state) {
    Report report;
    try {
        report.loadFromText(thousandMemos());
        report.setDataSet(&rows(1, u"x"_s));
        report.prepare();
    } catch (const ReportError&) {
        state.SkipWithError("refused");
        return;
    }
    QImage image(600, 850, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int p = 0; p < report.pageCount(); ++p) {
            image.fill(Qt::white);
            QPainter painter(&image);
            report.paintPage(painter, p, 600 / 210.0);
        }
    }
    state.counters["pages"] = report.pageCount();
}
BENCHMARK(BM_ReportThousandMemosPaint)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReportList100k(benchmark::State& state) {
    const QString layout = uR"([page]
size = A4
margins = 10 10 10 10
[band pageheader]
height = 10
[memo T]
rect = 10 0 190 10
text = "商品资料列表"
[band masterdata]
height = 6
[memo D1]
rect = 10 0 20 6
frame = all
text = "[LINE#]"
[memo D2]
rect = 30 0 80 6
frame = all
text = "[c]"
[memo D3]
rect = 110 0 30 6
frame = all
format = "###0.00"
text = "[n]"
[band pagefooter]
height = 8
[memo P]
rect = 10 1 190 6
text = "第 [PAGE#] 页，共 [TOTALPAGES] 页"
)"_s;
    // Names that fit their column, or (the argument 1) each twice too long
    // for it: printed smaller, the size found for each row.
    const QString name =
        state.range(0) ? u"华为手机Mate 60 Pro 12GB+512GB 雅川青 全网通5G 商务旗舰版"_s : u"华为手机"_s;
    prepareOrRefuse(state, layout, &rows(100000, name));
}
BENCHMARK(BM_ReportList100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A saved report of `pages` pages of `items` items each, written as the
// preview saves one: by default short texts in 10 x 6 mm memos at 9 pt.
struct PreparedShape {
    int pages = 1;
    int items = 1;
    QSizeF memo{10, 6};
    double fontPt = 9;
    QString text; // "文字<n>" when empty
};

QString craftedPrepared(const PreparedShape& shape) {
    const QString path = folder().filePath(u"crafted-%1x%2-%3x%4-%5pt-%6.rmp"_s.arg(shape.pages)
                                               .arg(shape.items)
                                               .arg(shape.memo.width())
                                               .arg(shape.memo.height())
                                               .arg(shape.fontPt)
                                               .arg(shape.text.size()));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_4);
    s << quint32(0x51595250) << quint32(1) << u"标题"_s << QSizeF(210, 297) << false
      << QMarginsF(10, 10, 10, 10) << qint32(shape.pages);
    for (int p = 0; p < shape.pages; ++p) {
        s << qint32(shape.items);
        for (int i = 0; i < shape.items; ++i) {
            const QRectF rect = shape.memo.width() > 100
                                    ? QRectF(QPointF(10, 10), shape.memo)
                                    : QRectF(QPointF(10 + i % 19 * 10, 10 + i / 19 % 46 * 6), shape.memo);
            s << rect << (shape.text.isEmpty() ? u"文字%1"_s.arg(i) : shape.text);
            s << u"Memo%1"_s.arg(i % 50) << u"宋体"_s << shape.fontPt << false << false << qint32(0)
              << qint32(1) << qint32(15) << true << false << QString();
        }
    }
    return path;
}

QString craftedPrepared(int pages, int items) {
    PreparedShape shape;
    shape.pages = pages;
    shape.items = items;
    return craftedPrepared(shape);
}

void openFindLast(benchmark::State& state, int pages, int items) {
    const QString path = craftedPrepared(pages, items);
    for (auto _ : state) {
        try {
            Report r = Report::openPrepared(path);
            int hits = 0;
            for (const ReportPage& page : r.pages())
                for (const PageItem& item : page.items)
                    hits += item.text.contains(u"不在其中"_s);
            benchmark::DoNotOptimize(hits);
            QImage image(600, 850, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            r.paintPage(painter, r.pageCount() - 1, 600 / 210.0);
        } catch (const ReportError&) {
            state.counters["refused"] = 1;
        }
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / (1 << 20);
}

void BM_ReportOpenCrafted35x99000(benchmark::State& state) {
    openFindLast(state, 35, 99000);
}
BENCHMARK(BM_ReportOpenCrafted35x99000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The largest saved report the reader admits.
void BM_ReportOpenLargestAdmitted(benchmark::State& state) {
    openFindLast(state, int(state.range(0)), int(state.range(1)));
}
BENCHMARK(BM_ReportOpenLargestAdmitted)->Args({100, 5000})->Unit(benchmark::kMillisecond)->Iterations(1);

// One page of the largest shapes each limit admits, painted as the preview
// paints it at 100% and at 200%: every page within the paint limit should
// take about a second at most. The text is distinct characters, so no glyph
// is drawn from the cache twice at one place in the text.
const QString Distinct =
    u"商品资料打印测试文字华为手机小米苹果三星诺基亚摩托罗拉联想中兴酷派魅族一加真我荣耀红米黑鲨"_s;

const PreparedShape LargestPages[] = {
    // 5,000 memos of 40 characters at 9 pt.
    {1, 5000, {10, 6}, 9, Distinct.left(40)},
    // 40 page-wide memos of 5,000 characters at 9 pt: the page's 200,000.
    {1, 40, {190, 277}, 9, Distinct.repeated(125).left(5000)},
    // Page-wide memos of 40 characters at 48 pt: every character may show.
    {1, 61, {190, 277}, 48, Distinct.left(40)},
    // Page-wide memos of 40 characters at 200 pt: 24 characters may show in each.
    {1, 102, {190, 277}, 200, Distinct.left(40)},
    // One page-wide memo of 5,000 characters at 20 pt.
    {1, 1, {190, 277}, 20, Distinct.repeated(125).left(5000)},
    // One memo past the limit of each of the last three (refused).
    {1, 62, {190, 277}, 48, Distinct.left(40)},
    {1, 103, {190, 277}, 200, Distinct.left(40)},
    {1, 2, {190, 277}, 20, Distinct.repeated(125).left(5000)},
};

void BM_ReportPaintLargestPage(benchmark::State& state) {
    const PreparedShape& shape = LargestPages[state.range(0)];
    const double zoom = state.range(1) / 100.0;
    const QString path = craftedPrepared(shape);
    std::optional<Report> report;
    try {
        report.emplace(Report::openPrepared(path));
    } catch (const ReportError&) {
        state.counters["refused"] = 1;
        for (auto _ : state) {
        }
        return;
    }
    // The font's faces load once in a program's life: not the page's cost.
    {
        QImage warm(64, 64, QImage::Format_RGB32);
        QPainter painter(&warm);
        Memo style;
        style.font.size = shape.fontPt;
        PaintMemo(painter, QRectF(0, 0, 10, 10), style, u"国"_s);
    }
    const double pxPerMm = 96 / 25.4 * zoom;
    QImage image(int(210 * pxPerMm), int(297 * pxPerMm), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        report->paintPage(painter, 0, pxPerMm);
    }
    qint64 work = 0;
    for (const PageItem& item : report->pages().first().items)
        work += MemoPaintWork(item.style.font, item.rect.size(), item.text.size());
    state.counters["work"] = double(work);
}
BENCHMARK(BM_ReportPaintLargestPage)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

namespace {

// The largest page of each shape the loader accepts, as a template whose
// one band fills the page: `memos` memos of `text` at `pt`, each `size` mm,
// placed by `at` (mm from the paper's corner).
struct PreviewShape {
    const char* name;
    QSizeF paper;
    int memos;
    double pt;
    QSizeF size;
    QString text;
    std::function<QPointF(int)> at;
};

const QString Forty = Distinct.left(40);

const std::vector<PreviewShape>& previewShapes() {
    static const std::vector<PreviewShape> shapes = {
        // 5,000 memos of 40 characters at 9 pt: the paint limit.
        {"A4_9pt",
         {210, 297},
         5000,
         9,
         {10, 6},
         Forty,
         [](int i) { return QPointF(i % 19 * 10 + 10, i / 19 % 46 * 6 + 10); }},
        // 40 page-wide memos of 5,000 characters just under the large size: the page's text limit.
        {"A4_19.9pt",
         {210, 297},
         40,
         19.9,
         {190, 277},
         Distinct.repeated(125).left(5000),
         [](int) { return QPointF(10, 10); }},
        // One page-wide memo of 5,000 characters at 20 pt.
        {"A4_20pt",
         {210, 297},
         1,
         20,
         {190, 277},
         Distinct.repeated(125).left(5000),
         [](int) { return QPointF(10, 10); }},
        // Roll paper: 5,000 memos of 39 characters at 9 and 19.9 pt, down the roll and all at its head.
        {"roll58x3000_9pt",
         {58, 3000},
         5000,
         9,
         {48, 8},
         Forty.left(39),
         [](int i) { return QPointF(5, 5 + i * 0.59); }},
        {"roll58x3000_19.9pt_head",
         {58, 3000},
         5000,
         19.9,
         {48, 8},
         Forty.left(39),
         [](int) { return QPointF(5, 5); }},
        {"roll80x5000_1memo",
         {80, 5000},
         1,
         9,
         {70, 4990},
         Distinct.repeated(500).left(20000),
         [](int) { return QPointF(5, 5); }},
        // A 10 mm label 5 m long: one memo its whole length, and 5,000 memos down it.
        {"10x5000_1memo",
         {10, 5000},
         1,
         9,
         {10, 5000},
         Distinct.repeated(500).left(20000),
         [](int) { return QPointF(0, 0); }},
        {"10x5000_5000memos",
         {10, 5000},
         5000,
         9,
         {10, 4},
         Forty,
         [](int i) { return QPointF(0, i * 0.999); }},
        // The largest paper, 5,000 memos over it.
        {"2000x5000_5000memos",
         {2000, 5000},
         5000,
         9,
         {40, 8},
         Forty,
         [](int i) { return QPointF(i % 50 * 40, i / 50 * 50); }},
    };
    return shapes;
}

QString previewTemplate(const PreviewShape& s) {
    QString t = u"[page]\nsize = %1 %2\nmargins = 0 0 0 0\n[band title]\nheight = %3\n"_s.arg(s.paper.width())
                    .arg(s.paper.height())
                    .arg(s.paper.height());
    for (int i = 0; i < s.memos; ++i) {
        const QPointF p = s.at(i);
        t += u"[memo M%1]\nrect = %2 %3 %4 %5\nfont = 宋体 %6\nframe = all\ntext = \"%7\"\n"_s.arg(i)
                 .arg(p.x())
                 .arg(p.y())
                 .arg(s.size.width())
                 .arg(s.size.height())
                 .arg(s.pt)
                 .arg(s.text);
    }
    return t;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Starts `program` on an offscreen screen of 2560 x 1440 pixels, which the
// preview's and the designer's windows fit at either scale, at `scale`.
void startAtScale(QProcess& child, int scale, const QString& program, const QStringList& arguments) {
    const QString screen = folder().filePath(u"screen.json"_s);
    QFile json(screen);
    if (json.open(QIODevice::WriteOnly))
        json.write(R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 2560, "height": 1440}]})");
    json.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + screen);
    env.insert(u"QT_SCALE_FACTOR"_s, QString::number(scale));
    child.setProcessEnvironment(env);
    child.start(program, arguments);
}

// In this process: the preview of the shape's page opened at a zoom (0 for
// page width, else percent), from the dialog's making to its first paint.
// Prints the CPU seconds for the parent below.
void BM_ReportPreviewPaintHere(benchmark::State& state) {
    const PreviewShape& shape = previewShapes().at(size_t(state.range(0)));
    Report report;
    try {
        report.loadFromText(previewTemplate(shape));
        report.prepare();
    } catch (const ReportError& e) {
        state.SkipWithError(e.what());
        return;
    }
    {
        QImage warm(64, 64, QImage::Format_RGB32);
        QPainter painter(&warm);
        Memo style;
        style.font.size = shape.pt;
        PaintMemo(painter, QRectF(0, 0, 10, 10), style, u"国"_s);
    }
    for (auto _ : state) {
        const double start = cpuSeconds();
        ReportPreview preview(report);
        auto* zoom = preview.findChild<QComboBox*>(u"CmbZoom"_s);
        if (state.range(1) > 0)
            zoom->setCurrentIndex(zoom->findText(u"%1%"_s.arg(state.range(1))));
        preview.show();
        QCoreApplication::processEvents();
        const double spent = cpuSeconds() - start;
        std::printf("QY_FIRST_PAINT_CPU_S=%.3f\n", spent);
        state.counters["cpu_s"] = spent;
    }
}
BENCHMARK(BM_ReportPreviewPaintHere)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

// The first paint of the preview of each shape at page width, 100% and
// 200%, on a screen at scale 1 and 2, each in a fresh process run under
// /usr/bin/time -v: the CPU seconds to its first paint and the process's
// peak memory.
void BM_ReportPreviewFirstPaint(benchmark::State& state) {
    const QString filter = u"^BM_ReportPreviewPaintHere/%1/%2/"_s.arg(state.range(0)).arg(state.range(1));
    for (auto _ : state) {
        QProcess child;
        startAtScale(child, int(state.range(2)), u"/usr/bin/time"_s,
                     {u"-v"_s, QCoreApplication::applicationFilePath(), u"--benchmark_filter="_s + filter,
                      u"--benchmark_repetitions=1"_s});
        if (!child.waitForFinished(-1)) {
            state.SkipWithError("no child");
            return;
        }
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        const auto cpu = QRegularExpression(u"QY_FIRST_PAINT_CPU_S=([0-9.]+)"_s).match(out);
        const auto rss = QRegularExpression(u"Maximum resident set size \\(kbytes\\): ([0-9]+)"_s).match(err);
        if (!cpu.hasMatch() || !rss.hasMatch()) {
            state.SkipWithError("child failed");
            return;
        }
        state.counters["paint_cpu_s"] = cpu.captured(1).toDouble();
        state.counters["peak_MB"] = rss.captured(1).toDouble() / 1024;
    }
    state.SetLabel(previewShapes().at(size_t(state.range(0))).name);
}
BENCHMARK(BM_ReportPreviewFirstPaint)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 100, 200}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

// The designer on templates at its paint limit: A4 with 5,000 memos of 39
// characters at 19.9 pt; A4 with 102 page-wide memos of 40 characters at 200
// pt, one over the other; a 58 mm roll with 294 memos of 40 characters at 200
// pt, one over the other at its head. In this process: the designer opened at
// a zoom (0 for the largest it offers on this screen), maximised; then each
// move of the operator, painted, in CPU seconds: the whole template painted
// again; the zoom chosen again from the one next to it; one memo in sight
// pressed, dragged 10 steps of 3 mm and dropped; its top-left handle dragged
// 10 steps of 3 mm and let go; a scroll down by a third of the view; and the
// window made smaller and larger again. Prints them for the parent below.
struct DesignerShape {
    const char* name;
    PreviewShape shape;
    int dragged; // a memo near the top of the page, in sight at every zoom
};

const std::vector<DesignerShape>& designerShapes() {
    static const std::vector<DesignerShape> shapes = {
        // The topmost of the six at its place (the memos repeat every 874).
        {"A4_19.9pt_5000memos",
         {"",
          {210, 297},
          5000,
          19.9,
          {10, 6},
          Forty.left(39),
          [](int i) { return QPointF(i % 19 * 10 + 10, i / 19 % 46 * 6 + 10); }},
         59 + 874 * 5},
        {"A4_200pt_102memos",
         {"", {210, 297}, 102, 200, {190, 277}, Forty, [](int) { return QPointF(10, 10); }},
         101},
        {"roll58_200pt_294memos",
         {"", {58, 3000}, 294, 200, {48, 277}, Forty, [](int) { return QPointF(5, 5); }},
         293},
    };
    return shapes;
}

QString designerTemplate(int shape) {
    const QString path = folder().filePath(u"designer-%1.rmf"_s.arg(shape));
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write((previewTemplate(designerShapes().at(size_t(shape)).shape) + u"[end]\n"_s).toUtf8());
    }
    return path;
}

// The moves timed, as the child prints them and the parent's counters name them.
const char* const DesignerMoves[] = {"paint", "zoom", "press", "drag10", "step_max", "drop",
                                     "resize_step_max", "resize_drop", "scroll", "window"};

void BM_ReportDesignerHere(benchmark::State& state) {
    const DesignerShape& shape = designerShapes().at(size_t(state.range(0)));
    std::optional<ReportDesigner> designer;
    try {
        designer.emplace(designerTemplate(int(state.range(0))));
    } catch (const ReportError& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto* zoom = designer->findChild<QComboBox*>(u"CmbZoom"_s);
    auto* zooms = static_cast<QStandardItemModel*>(zoom->model());
    // A zoom not offered is chosen all the same: the designer shows the
    // template at the largest it can, as after an edit made it heavier.
    int target = zoom->findText(u"%1%"_s.arg(state.range(1)));
    if (state.range(1) == 0)
        for (int i = zoom->count() - 1; i >= 0; --i)
            if (zooms->item(i)->isEnabled()) {
                target = i;
                break;
            }
    // Shown first at the zoom next to it, so that choosing it is a change.
    const int before = target > 0 ? target - 1 : target + 1;
    zoom->setCurrentIndex(before);
    DesignCanvas* canvas = designer->canvas();
    auto* scroll = designer->findChild<QScrollArea*>(u"CanvasScroll"_s);
    // Maximised: the most of the template on the screen at once.
    designer->showMaximized();
    QCoreApplication::processEvents();
    auto timed = [](const std::function<void()>& move) {
        const double start = cpuSeconds();
        move();
        QCoreApplication::processEvents();
        return cpuSeconds() - start;
    };
    for (auto _ : state) {
        std::map<std::string, double> spent;
        spent["zoom"] = timed([&] { zoom->setCurrentIndex(target); });
        // The whole template painted again, as after an edit outside the canvas.
        spent["paint"] = timed([&] {
            canvas->repaintTemplate();
            canvas->repaint();
        });
        const double step = 3 * canvas->zoom() * canvas->logicalDpiX() / 25.4;
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            return timed([&] {
                QMouseEvent e(type, at, canvas->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
                QCoreApplication::sendEvent(canvas, &e);
            });
        };
        // A move of the mouse by 10 steps from `from`, the button held: the
        // slowest step and all ten, then the release.
        auto dragFrom = [&](QPointF from, const char* most, const char* all, const char* drop) {
            spent["press"] = std::max(spent["press"], send(QEvent::MouseButtonPress, from, Qt::LeftButton));
            for (int i = 1; i <= 10; ++i) {
                const double one = send(QEvent::MouseMove, from + QPointF(step * i, step * i / 2), Qt::LeftButton);
                spent[most] = std::max(spent[most], one);
                if (all)
                    spent[all] += one;
            }
            spent[drop] = send(QEvent::MouseButtonRelease, from + QPointF(step * 10, step * 5), Qt::NoButton);
        };
        dragFrom(canvas->memoRect(0, shape.dragged).topLeft() + QPointF(4, 4), "step_max", "drag10", "drop");
        // The memo dropped stays selected: its top-left handle.
        dragFrom(canvas->memoRect(canvas->selectedBand(), canvas->selectedMemo()).topLeft(), "resize_step_max",
                 nullptr, "resize_drop");
        spent["scroll"] = timed([&] {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() +
                                                  scroll->viewport()->height() / 3);
        });
        // Made smaller and then larger again: what the larger window shows
        // anew is painted.
        const QSize full = designer->size();
        designer->showNormal();
        designer->resize(full * 3 / 4);
        QCoreApplication::processEvents();
        spent["window"] = timed([&] { designer->resize(full); });
        std::printf("QY_DESIGNER_ZOOM=%.0f", canvas->zoom() * 100);
        for (const char* move : DesignerMoves) {
            std::printf(" %s=%.3f", move, spent[move]);
            state.counters[std::string(move) + "_cpu_s"] = spent[move];
        }
        std::printf("\n");
    }
    state.SetLabel(shape.name);
}
BENCHMARK(BM_ReportDesignerHere)
    ->ArgsProduct({{0, 1, 2}, {0, 75, 100, 125, 150, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

// The designer of each shape at each zoom (0: the largest offered) on a
// screen at scale 1 and 2, in a fresh process each: the zoom it shows, the
// CPU seconds of each move (BM_ReportDesignerHere) and the slowest move on
// the canvas. A zoom the designer does not offer shows at the largest it
// does.
void BM_ReportDesignerAtScale(benchmark::State& state) {
    for (auto _ : state) {
        QProcess child;
        startAtScale(
            child, int(state.range(2)), QCoreApplication::applicationFilePath(),
            {u"--benchmark_filter=^BM_ReportDesignerHere/%1/%2/"_s.arg(state.range(0)).arg(state.range(1)),
             u"--benchmark_repetitions=1"_s});
        if (!child.waitForFinished(-1)) {
            state.SkipWithError("no child");
            return;
        }
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        const auto line = QRegularExpression(u"QY_DESIGNER_ZOOM=([0-9]+)(.*)"_s).match(out);
        if (!line.hasMatch()) {
            state.SkipWithError("child failed");
            return;
        }
        state.counters["zoom_pc"] = line.captured(1).toDouble();
        double most = 0;
        for (const char* move : DesignerMoves) {
            const auto m = QRegularExpression(u" %1=([0-9.]+)"_s.arg(QLatin1String(move))).match(line.captured(2));
            const double v = m.captured(1).toDouble();
            state.counters[std::string(move) + "_cpu_s"] = v;
            // The window's own growth is mostly the platform's new backing
            // store, as for any dialog of that size.
            if (std::string(move) != "window")
                most = std::max(most, v);
        }
        state.counters["worst_move_cpu_s"] = most;
    }
    state.SetLabel(designerShapes().at(size_t(state.range(0))).name);
}
BENCHMARK(BM_ReportDesignerAtScale)
    ->ArgsProduct({{0, 1, 2}, {0, 75, 100, 125, 150, 200}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

} // namespace
