// Reports a crafted template or a crafted saved report could make slow:
// a 10 x 10 mm page with a memo stretching over thousands of pages, a
// thousand stretching memos (past what a template may hold to paint in
// about a second: refused), the largest saved report the reader admits,
// the largest page of each shape, and a list of 100,000 rows for
// comparison. Peak memory: run one filter at a time under /usr/bin/time -v.
#include "kit/db/dataset.h"
#include "kit/report/report.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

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
        t += u"[memo M%1]\nrect = %2 %3 4 5\nstretch = yes\ntext = \"%4\"\n"_s.arg(i).arg(10 + (i % 45) * 4).arg(
            (i / 45) % 2 * 5).arg(text);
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
    prepareOrRefuse(state, layout, &rows(100000, u"华为手机"_s));
}
BENCHMARK(BM_ReportList100k)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    s << quint32(0x51595250) << quint32(1) << u"标题"_s << QSizeF(210, 297) << false << QMarginsF(10, 10, 10, 10)
      << qint32(shape.pages);
    for (int p = 0; p < shape.pages; ++p) {
        s << qint32(shape.items);
        for (int i = 0; i < shape.items; ++i) {
            const QRectF rect = shape.memo.width() > 100
                                    ? QRectF(QPointF(10, 10), shape.memo)
                                    : QRectF(QPointF(10 + i % 19 * 10, 10 + i / 19 % 46 * 6), shape.memo);
            s << rect << (shape.text.isEmpty() ? u"文字%1"_s.arg(i) : shape.text);
            s << u"Memo%1"_s.arg(i % 50) << u"宋体"_s << shape.fontPt << false << false << qint32(0) << qint32(1)
              << qint32(15) << true << false << QString();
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
const QString Distinct = u"商品资料打印测试文字华为手机小米苹果三星诺基亚摩托罗拉联想中兴酷派魅族一加真我荣耀红米黑鲨"_s;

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
