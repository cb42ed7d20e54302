#include "kit/report/reportpreview.h"

#include "kit/db/dataset.h"
#include "kit/report/report.h"
#include "kit/report/reportpagedialog.h"
#include "kit/ui/keysahead.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/onework.h"
#include "kit/ui/screenfit.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolTip>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
constexpr double FitWidth = -1;
constexpr double FitPage = -2;
// The largest zoom offered, and so the largest fitting takes.
constexpr double MaxZoom = 2;
// The least zoom: a chosen zoom keeps the text readable; a fit shows a long
// roll or a wide strip whole, however small that makes it.
constexpr double MinZoom = 0.1;
constexpr double MinFitZoom = 0.001;
// Groups of tool buttons side by side where the window is wide enough, else
// row under row, each at its own size: on a small screen every button stays
// on it and the find box stays wide enough to read.
class ToolRows final : public QLayout {
public:
    explicit ToolRows(int spacing) { setSpacing(spacing); setContentsMargins(0, 0, 0, 0); }
    ~ToolRows() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override {
        QSize least;
        for (const QLayoutItem* item : items_)
            least = least.expandedTo(item->minimumSize());
        return least;
    }
    QSize sizeHint() const override {
        QSize all;
        for (const QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            all = QSize(all.width() + (all.isEmpty() ? 0 : spacing()) + hint.width(),
                        std::max(all.height(), hint.height()));
        }
        return all;
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    // Lays the groups out in `rect`, or only measures; returns the height taken.
    int place(const QRect& rect, bool apply) const {
        int x = rect.x(), y = rect.y(), row = 0;
        for (QLayoutItem* item : items_) {
            QSize size = item->sizeHint();
            if (x > rect.x() && x + size.width() > rect.right() + 1) {
                x = rect.x();
                y += row + spacing();
                row = 0;
            }
            size.setWidth(std::max(item->minimumSize().width(), std::min(size.width(), rect.right() + 1 - x)));
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + spacing();
            row = std::max(row, size.height());
        }
        return y + row - rect.y();
    }

    QList<QLayoutItem*> items_;
};

} // namespace

ReportPageView::ReportPageView(Report& report, QWidget* parent) : QWidget(parent), report_(&report) {
    setObjectName(u"PageView"_s);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSizeF ReportPageView::paperPixels() const {
    QSizeF paper = report_->printPage().paper();
    double pxPerMm = logicalDpiX() / 25.4;
    return paper * pxPerMm;
}

double ScreenPaintScale(const QWidget& widget) {
    return widget.devicePixelRatioF() * widget.logicalDpiX() / 96.0;
}

namespace {

// A click on a greyed zoom of the open list closes it and says why, where
// the list would close without a word; Up or Down, which pass over a greyed
// zoom, in the list or in the closed box, show why beside it.
class GreyedZoomClick final : public QObject {
public:
    explicit GreyedZoomClick(QComboBox* zooms) : QObject(zooms), zooms_(zooms) {
        setObjectName(u"GreyedZoomClick"_s);
        zooms->view()->viewport()->installEventFilter(this);
        zooms->view()->installEventFilter(this);
        zooms->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QAbstractItemView* list = zooms_->view();
        if (watched == list || watched == zooms_) {
            if (event->type() != QEvent::KeyPress)
                return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (watched == zooms_ && (key->modifiers() & Qt::AltModifier))
                return false; // opens the list
            const int from = watched == list ? list->currentIndex().row() : zooms_->currentIndex();
            const int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
            const QModelIndex passed = list->model()->index(from + step, 0);
            if (step != 0 && passed.isValid() && !(passed.flags() & Qt::ItemIsEnabled)) {
                QWidget* beside = watched == list ? list->viewport() : zooms_;
                const QRect at = watched == list ? list->visualRect(passed) : zooms_->rect();
                QToolTip::showText(beside->mapToGlobal(at.center()), passed.data(Qt::ToolTipRole).toString(),
                                   beside, at);
            }
            return false;
        }
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return false;
        const QModelIndex index =
            zooms_->view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (!index.isValid() || (index.flags() & Qt::ItemIsEnabled))
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const QString why = index.data(Qt::ToolTipRole).toString();
            zooms_->hidePopup();
            // Said once the list has closed.
            QTimer::singleShot(0, zooms_, [why] { Msg::info(why); });
        }
        return true;
    }

private:
    QComboBox* zooms_;
};

} // namespace

void OfferZooms(QComboBox& zooms, double cap, const QString& what) {
    if (!zooms.findChild<GreyedZoomClick*>(u"GreyedZoomClick"_s, Qt::FindDirectChildrenOnly))
        new GreyedZoomClick(&zooms);
    auto* model = static_cast<QStandardItemModel*>(zooms.model());
    // The words name the largest zoom the list offers, not the cap itself,
    // which the list may not hold.
    QString most;
    for (int i = 0; i < zooms.count(); ++i)
        if (const double z = zooms.itemData(i).toDouble(); z > 0 && z <= cap)
            most = zooms.itemText(i);
    const QString rest = most.isEmpty() ? u"无法再放大"_s : u"最多可放大到 %1"_s.arg(most);
    for (int i = 0; i < zooms.count(); ++i) {
        const bool offered = zooms.itemData(i).toDouble() <= cap;
        QStandardItem* item = model->item(i);
        item->setEnabled(offered);
        item->setToolTip(offered ? QString()
                                 : u"%1的文字太多或字号太大，放大到 %2 无法在一秒内显示，%3。"_s.arg(
                                       what, zooms.itemText(i), rest));
    }
}

void ReportPageView::setReport(Report& report) {
    report_ = &report;
    page_ = 0;
    highlight_ = QRectF();
    reload();
}

void ReportPageView::setPage(int page) {
    page_ = page;
    update();
}

QRect ReportPageView::paperRect() const {
    const QSizeF s = paperPixels() * zoom_;
    return QRect(20, 20, int(std::ceil(s.width())), int(std::ceil(s.height())));
}

QRect ReportPageView::highlightRect() const {
    if (highlight_.isEmpty())
        return {};
    const double z = logicalDpiX() / 25.4 * zoom_;
    const QRect paper = paperRect();
    const QRectF r(paper.left() + highlight_.left() * z, paper.top() + highlight_.top() * z,
                   highlight_.width() * z, highlight_.height() * z);
    return r.adjusted(-1, -1, 1, 1).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ReportPageView::setHighlight(const QRectF& rectMm) {
    // Only the frames change: the page's memos under them are painted again.
    update(highlightRect());
    highlight_ = rectMm;
    update(highlightRect());
}

void ReportPageView::setZoom(double zoom) {
    zoom_ = zoom;
    const QRect paper = paperRect();
    setFixedSize(paper.width() + 40, paper.height() + 40);
    update();
}

void ReportPageView::reload() {
    setZoom(zoom_);
}

// Paints only the part of the page the paint asks for: the visible part, or
// the strip a scroll uncovers. Nothing of the page is kept, so a long page
// at a large zoom costs what the screen shows, not the page's size.
void ReportPageView::paintEvent(QPaintEvent* event) {
    const QRect dirty = event->rect();
    QPainter p(this);
    p.fillRect(dirty, QColor(128, 128, 128));
    const QRect paper = paperRect();
    p.fillRect(paper.translated(4, 4) & dirty, QColor(60, 60, 60));
    const QRect shown = paper & dirty;
    if (!shown.isEmpty()) {
        p.fillRect(shown, Qt::white);
        const double pxPerMm = logicalDpiX() / 25.4 * zoom_;
        const QRectF areaMm(QRectF(shown.translated(-paper.topLeft())).topLeft() / pxPerMm,
                            QSizeF(shown.size()) / pxPerMm);
        p.save();
        p.setClipRect(shown);
        p.translate(paper.topLeft());
        report_->paintPage(p, page_, pxPerMm, areaMm);
        p.restore();
    }
    if (!highlight_.isEmpty()) {
        const QRectF r = QRectF(highlightRect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(QColor(0xe0, 0x40, 0x20), 2));
        p.setBrush(QColor(0xff, 0xd0, 0x40, 70));
        p.drawRect(r);
    }
}

ReportPreview::ReportPreview(Report& report, QWidget* parent) : QDialog(parent), report_(&report) {
    setWindowTitle(u"打印预览"_s);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    if (!report_->isPrepared())
        report_->prepare();

    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    QToolButton* open = button(u"BtnOpen"_s, u"打开(&O)"_s);
    QToolButton* save = button(u"BtnSave"_s, u"保存(&S)"_s);
    QToolButton* print = button(u"BtnPrint"_s, u"打印(&P)"_s);
    QToolButton* setup = button(u"BtnPageSetup"_s, u"页面设置(&U)"_s);
    QToolButton* pdf = button(u"BtnSavePdf"_s, u"导出PDF(&E)"_s);
    edtFind_ = new QLineEdit(this);
    edtFind_->setObjectName(u"EdtFind"_s);
    edtFind_->setPlaceholderText(u"查找的文字"_s);
    edtFind_->setClearButtonEnabled(true);
    edtFind_->setMaximumWidth(Scaled(160));
    // Room for the text typed, however narrow the window.
    edtFind_->setMinimumWidth(Scaled(100));
    QToolButton* find = button(u"BtnFind"_s, u"查找(&F)"_s);
    btnFirst_ = button(u"BtnFirst"_s, u"首页(&H)"_s);
    btnPrior_ = button(u"BtnPrior"_s, u"上一页(&B)"_s);
    btnNext_ = button(u"BtnNext"_s, u"下一页(&N)"_s);
    btnLast_ = button(u"BtnLast"_s, u"末页(&L)"_s);
    QToolButton* close = button(u"BtnClose"_s, u"关闭(&X)"_s);

    cmbZoom_ = new QComboBox(this);
    cmbZoom_->setObjectName(u"CmbZoom"_s);
    // Reached by Alt+Z; the page keys still turn pages there.
    cmbZoom_->installEventFilter(this);
    auto* zoomCaption = new QLabel(u"缩放(&Z)："_s, this);
    zoomCaption->setBuddy(cmbZoom_);
    for (int z : {50, 75, 100, 150, int(MaxZoom * 100)})
        cmbZoom_->addItem(u"%1%"_s.arg(z), z / 100.0);
    cmbZoom_->addItem(u"页宽"_s, FitWidth);
    cmbZoom_->addItem(u"整页"_s, FitPage);
    spnPage_ = new QSpinBox(this);
    spnPage_->setObjectName(u"SpnPage"_s);
    lblPages_ = new QLabel(this);
    lblPages_->setObjectName(u"LblPages"_s);

    // The file and find buttons, and the zoom and the pages: side by side, or
    // one under the other on a narrow screen, 关闭 always at the right.
    auto group = [this](std::initializer_list<QWidget*> widgets) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget* c : widgets) {
            if (c)
                h->addWidget(c);
            else
                h->addSpacing(12);
        }
        return w;
    };
    auto* rows = new ToolRows(12);
    rows->addWidget(group({open, save, print, setup, pdf, nullptr, edtFind_, find}));
    rows->addWidget(group({zoomCaption, cmbZoom_, nullptr, btnFirst_, btnPrior_,
                           new QLabel(u"第"_s, this), spnPage_, lblPages_, btnNext_, btnLast_}));
    auto* bar = new QHBoxLayout;
    bar->addLayout(rows, 1);
    bar->addWidget(close, 0, Qt::AlignTop);

    view_ = new ReportPageView(*report_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"ScrollArea"_s);
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(bar);
    v->addWidget(scroll_, 1);

    connect(open, &QToolButton::clicked, this, &ReportPreview::openFile);
    connect(save, &QToolButton::clicked, this, &ReportPreview::saveFile);
    connect(find, &QToolButton::clicked, this, &ReportPreview::findNext);
    connect(edtFind_, &QLineEdit::returnPressed, this, &ReportPreview::findNext);
    connect(print, &QToolButton::clicked, this, &ReportPreview::printReport);
    connect(setup, &QToolButton::clicked, this, &ReportPreview::pageSetup);
    connect(pdf, &QToolButton::clicked, this, &ReportPreview::savePdf);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(btnFirst_, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(btnPrior_, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(btnNext_, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(btnLast_, &QToolButton::clicked, this, [this] { showPage(report_->pageCount() - 1); });
    connect(spnPage_, &QSpinBox::valueChanged, this, [this](int n) { showPage(n - 1); });
    connect(cmbZoom_, &QComboBox::currentIndexChanged, this, &ReportPreview::applyZoom);
    // Picking the zoom already chosen fits the page again.
    connect(cmbZoom_, &QComboBox::activated, this, &ReportPreview::applyZoom);

    resize(FitOnScreen(Scaled(QSize(900, 700)), this));
    cmbZoom_->setCurrentIndex(cmbZoom_->findData(FitWidth));
    applyZoom();
    updateNavigation();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showPage(int page) {
    page = std::clamp(page, 0, std::max(0, report_->pageCount() - 1));
    if (page != page_) {
        page_ = page;
        view_->setPage(page_);
        view_->setHighlight(QRectF());
        applyZoom();
        scroll_->verticalScrollBar()->setValue(0);
    }
    updateNavigation();
}

void ReportPreview::findNext() {
    const QString text = edtFind_->text().trimmed();
    if (text.isEmpty()) {
        Msg::info(u"请输入要查找的文字！"_s);
        edtFind_->setFocus();
        return;
    }
    // A new text starts from the page shown; the same text goes on after the last hit.
    int page = page_, item = -1;
    if (text == found_ && foundPage_ >= 0) {
        page = foundPage_;
        item = foundItem_;
    }
    const QList<ReportPage>& pages = report_->pages();
    const int n = int(pages.size());
    for (int step = 0; step <= n; ++step) {
        const int p = (page + step) % std::max(1, n);
        if (p >= n)
            break;
        const QList<PageItem>& items = pages[p].items;
        for (int i = step == 0 ? item + 1 : 0; i < items.size(); ++i) {
            if (!items[i].text.contains(text, Qt::CaseInsensitive))
                continue;
            found_ = text;
            foundPage_ = p;
            foundItem_ = i;
            showPage(p);
            view_->setHighlight(items[i].rect);
            const double z = view_->logicalDpiX() / 25.4 * view_->zoom();
            scroll_->ensureVisible(int(20 + items[i].rect.center().x() * z),
                                   int(20 + items[i].rect.center().y() * z), 40, 60);
            return;
        }
        item = -1;
    }
    found_.clear();
    foundPage_ = foundItem_ = -1;
    view_->setHighlight(QRectF());
    Msg::info(u"没有找到“%1”。"_s.arg(text));
}

void ReportPreview::updateNavigation() {
    int n = std::max(1, report_->pageCount());
    QSignalBlocker block(spnPage_);
    spnPage_->setRange(1, n);
    spnPage_->setValue(page_ + 1);
    lblPages_->setText(u"页，共 %1 页"_s.arg(n));
    btnFirst_->setEnabled(page_ > 0);
    btnPrior_->setEnabled(page_ > 0);
    btnNext_->setEnabled(page_ < n - 1);
    btnLast_->setEnabled(page_ < n - 1);
}

void ReportPreview::applyZoom() {
    double z = cmbZoom_->currentData().toDouble();
    const bool fitted = z < 0;
    if (fitted) {
        // Fitted to the scroll area's whole inside, which does not change as
        // the scroll bars come and go; a page left taller than that at page
        // width makes room for the vertical bar.
        const QSizeF paper = view_->paperPixels();
        const QSize full = scroll_->maximumViewportSize();
        const QSizeF room = QSizeF(full - QSize(44, 44)).expandedTo(QSizeF(1, 1));
        if (z == FitWidth) {
            z = room.width() / paper.width();
            if (paper.height() * z > room.height()) {
                const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                              scroll_->verticalScrollBar());
                z = (room.width() - bar) / paper.width();
            }
        } else {
            z = std::min(room.width() / paper.width(), room.height() / paper.height());
        }
        // A narrow roll or label fitted to the window would be shown at
        // twenty times its size, each character hundreds of pixels tall.
        z = std::min(z, MaxZoom);
    }
    // A page heavy with text is not shown larger than it paints in about a
    // second: past that its glyphs are filled as outlines. The zooms beyond
    // are not offered for it.
    const double cap = report_->largestPaintScale(page_) / ScreenPaintScale(*view_);
    OfferZooms(*cmbZoom_, cap, u"这一页"_s);
    view_->setZoom(std::max(fitted ? MinFitZoom : MinZoom, std::min(z, cap)));
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (cmbZoom_->currentData().toDouble() < 0)
        applyZoom();
}

// The scroll area has its real size only once the dialog is laid out for
// showing; a fit worked out before that draws the page as a thumbnail.
void ReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (cmbZoom_->currentData().toDouble() < 0)
        applyZoom();
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmbZoom_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ends = (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
                          (key->modifiers() & Qt::ControlModifier);
        if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp || ends) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(page_ + 1);
        return;
    case Qt::Key_PageUp:
        showPage(page_ - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(report_->pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreview::printReport() {
    const OneWork one;
    if (!one)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印"_s);
    dialog.setMinMax(1, std::max(1, report_->pageCount()));
    if (OpenModal(dialog) != QDialog::Accepted)
        return;
    try {
        if (!RunReportWork(this, u"打印"_s, u"正在打印，请稍候..."_s,
                           [&](ReportProgress& progress) { report_->print(printer, &progress); }))
            Msg::info(printer.outputFormat() == QPrinter::PdfFormat
                          ? u"打印已停止，没有生成文件。"_s
                          : u"打印已停止，没有打印任何内容。"_s,
                      u"提示"_s);
    } catch (const ReportError& e) {
        Msg::error(e.text());
    }
}

void ReportPreview::pageSetup() {
    const OneWork one;
    if (!one)
        return;
    ReportPageDialog dialog(report_->printPage(), this);
    if (OpenModal(dialog) != QDialog::Accepted)
        return;
    // Laid out apart while the page shown stays: on failure, or stopped, the
    // pages stay those of the paper they were laid out on.
    Report changed = *report_;
    changed.setPrintPage(dialog.page());
    try {
        if (!PrepareReport(changed, this))
            return;
    } catch (const ReportError& e) {
        Msg::error(e.text());
        return;
    }
    *report_ = std::move(changed);
    page_ = std::min(page_, report_->pageCount() - 1);
    view_->setPage(page_);
    applyZoom();
    updateNavigation();
}

void ReportPreview::savePdf() {
    const OneWork one;
    if (!one)
        return;
    QString base =
        report_->fileName().isEmpty() ? u"report"_s : QFileInfo(report_->fileName()).completeBaseName();
    QFileDialog dialog(this, u"保存为PDF文件"_s, QDir::home().filePath(base + u".pdf"_s),
                       u"PDF 文件 (*.pdf)"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"pdf"_s);
    if (OpenModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    try {
        RunReportWork(this, u"导出PDF"_s, u"正在导出PDF文件，请稍候..."_s,
                      [&](ReportProgress& progress) { report_->exportPdf(path, &progress); });
    } catch (const ReportError& e) {
        Msg::error(e.text());
    }
}

void ReportPreview::saveFile() {
    const OneWork one;
    if (!one)
        return;
    QString base =
        report_->fileName().isEmpty() ? u"report"_s : QFileInfo(report_->fileName()).completeBaseName();
    QFileDialog dialog(this, u"保存报表"_s, QDir::home().filePath(base + u".rmp"_s), u"报表文件 (*.rmp)"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"rmp"_s);
    if (OpenModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    savePrepared(dialog.selectedFiles().first());
}

void ReportPreview::openFile() {
    const OneWork one;
    if (!one)
        return;
    QFileDialog dialog(this, u"打开报表"_s, QDir::homePath(), u"报表文件 (*.rmp)"_s);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (OpenModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openPrepared(dialog.selectedFiles().first());
}

void ReportPreview::savePrepared(const QString& path) {
    try {
        report_->savePrepared(path);
    } catch (const ReportError& e) {
        Msg::error(e.text());
    }
}

void ReportPreview::openPrepared(const QString& path) {
    std::unique_ptr<Report> opened;
    try {
        if (!RunReportWork(this, u"打开报表"_s, u"正在打开报表，请稍候..."_s, [&](ReportProgress& progress) {
                opened = std::make_unique<Report>(Report::openPrepared(path, &progress));
            }))
            return;
    } catch (const ReportError& e) {
        Msg::error(e.text());
        return;
    }
    opened_ = std::move(opened);
    report_ = opened_.get();
    page_ = 0;
    found_.clear();
    foundPage_ = foundItem_ = -1;
    view_->setReport(*report_);
    applyZoom();
    updateNavigation();
}

bool RunReportWork(QWidget* parent, const QString& title, const QString& label,
                   const std::function<void(ReportProgress&)>& work) {
    ReportProgress progress;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QProgressDialog dialog(label, u"停止(&S)"_s, 0, 1000, parent);
    dialog.setObjectName(u"ReportProgress"_s);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    // The progress window keeps the keyboard while it is up: a click on the
    // window it blocks (the preview behind) makes that one active, and the
    // keys of 停止 (Alt+S, Esc) would go there and do nothing. A window shown
    // over it (a message) keeps the keyboard itself.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &dialog, [&dialog](QWindow* focus) {
        if (focus && dialog.isVisible() && focus != dialog.windowHandle() &&
            QApplication::activeModalWidget() == &dialog)
            dialog.activateWindow();
    });
    std::thread worker([&] {
        try {
            work(progress);
        } catch (const std::bad_alloc&) {
            failure =
                std::make_exception_ptr(ReportError(u"内存不足，无法完成。请减少要打印的数据后再试。"_s));
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    // Until the progress window shows, what the operator does waits, so
    // that nothing starts a second piece of work meanwhile.
    std::optional<KeysWait> keysWait(std::in_place);
    while (!done) {
        if (dialog.isVisible())
            keysWait.reset();
        QCoreApplication::processEvents(
            dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 50);
        if (dialog.wasCanceled())
            progress.stop = true;
        else
            dialog.setValue(progress.permille.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ReportStopped&) {
            return false;
        }
    }
    return true;
}

bool PrepareReport(Report& report, QWidget* parent) {
    // The rows still being read come in here, on the thread that owns them.
    if (report.dataSet())
        report.dataSet()->fetchAll();
    return RunReportWork(parent, u"准备报表"_s, u"正在准备报表，请稍候..."_s,
                         [&](ReportProgress& progress) { report.prepare(&progress); });
}

void ShowReportPreview(Report& report, QWidget* parent) {
    {
        // The preview's own prints and exports take the place in their turn.
        const OneWork one;
        if (!one)
            return;
        if (!report.isPrepared()) {
            try {
                if (!PrepareReport(report, parent))
                    return;
            } catch (const ReportError& e) {
                Msg::error(e.text());
                return;
            } catch (const DbError& e) {
                // The list's last rows could not be read: said, as any reading that failed.
                Msg::exception(e);
                return;
            }
        }
    }
    ReportPreview preview(report, parent);
    OpenModal(preview);
}
