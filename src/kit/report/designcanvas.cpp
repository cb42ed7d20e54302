/*
 * Turns mouse and key input into changes of a template kept in millimetres, and paints it in two
 * layers. Hit tests and painting share one geometry, built from pxPerMm(), bandTop() and
 * memoRect(). The lower layer is the kept picture: stale() marks where it is outdated, and
 * paintEvent() has paintTemplate() refill those parts. The selection frame, its handles and the
 * dashed band edge are drawn over it at every paint, so update() is enough for them. A drag runs
 * from press to release on values saved at the press. After bands or memos are removed elsewhere,
 * relayout() must run before the selection is used again.
 */
#include "kit/report/designcanvas.h"

#include "kit/report/report.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
constexpr double Gutter = 104; // band captions, left of the paper
constexpr double Pad = 10;
constexpr double Gap = 8;
// A band lower than this on the screen is shown at this height, so its drawn height is no longer
// to scale.
constexpr double MinBandPx = 18;
constexpr double HandlePx = 7;
} // namespace

// The template is held by reference and must outlive the canvas. relayout() comes last because it
// sets the widget's size from the template's page and bands.
DesignCanvas::DesignCanvas(ReportTemplate& layout, QWidget* parent) : QWidget(parent), layout_(layout) {
    setObjectName(u"DesignCanvas"_s);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and updateCursor() would never
    // run on a plain hover.
    setMouseTracking(true);
    // Every pixel of a paint comes from the picture kept: nothing under the
    // canvas is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    relayout();
}

// At 96 dpi and zoom 1 a millimetre is 96 / 25.4 = 3.78 pixels; at zoom 2 it is 7.56.
double DesignCanvas::pxPerMm() const {
    return zoom_ * logicalDpiX() / 25.4;
}

void DesignCanvas::setZoom(double zoom) {
    zoom_ = zoom;
    relayout();
}

// The selection is checked first, since the template may have lost bands or memos. An index past
// the end is dropped without selectionChanged(), so the caller has to refresh whatever shows the
// selection. The whole picture then counts as outdated, because any band may have moved.
void DesignCanvas::relayout() {
    if (band_ >= layout_.bands.size())
        band_ = memo_ = -1;
    if (band_ >= 0 && memo_ >= layout_.bands[band_].memos.size())
        memo_ = -1;
    double w = Gutter + layout_.page.paper().width() * pxPerMm() + 2 * Pad;
    // The top of the band after the last one is the end of the stack, with the last gap included.
    double h = bandTop(int(layout_.bands.size())) + Pad;
    setFixedSize(int(std::ceil(w)), int(std::ceil(std::max(h, 120.0))));
    stale(rect());
}

// Adds up the bands above, each with its gap. At 3.78 pixels per mm, a first band of 20 mm puts
// the second at 10 + 75.6 + 8 = 93.6; a first band of 2 mm counts as 18 pixels, not 7.6, and puts
// it at 36.
double DesignCanvas::bandTop(int band) const {
    double y = Pad;
    for (int i = 0; i < band && i < layout_.bands.size(); ++i)
        y += std::max(layout_.bands[i].height * pxPerMm(), MinBandPx) + Gap;
    return y;
}

QRectF DesignCanvas::bandRect(int band) const {
    const Band& b = layout_.bands.at(band);
    return QRectF(Gutter, bandTop(band), layout_.page.paper().width() * pxPerMm(),
                  std::max(b.height * pxPerMm(), MinBandPx));
}

// A memo's rectangle is in millimetres from the top left corner of its band. At 3.78 pixels per
// mm, x = 10 mm lands at 104 + 37.8 = 141.8.
QRectF DesignCanvas::memoRect(int band, int memo) const {
    const QRectF& r = layout_.bands.at(band).memos.at(memo).rect;
    double z = pxPerMm();
    QPointF o = bandRect(band).topLeft();
    return QRectF(o.x() + r.x() * z, o.y() + r.y() * z, r.width() * z, r.height() * z);
}

// Each band also answers for half the gap above and below it, so between two bands there is no
// dead strip. Above the first or below the last by more than 4 pixels the answer is -1.
int DesignCanvas::bandAt(double y) const {
    for (int i = 0; i < layout_.bands.size(); ++i) {
        QRectF r = bandRect(i);
        if (y >= r.top() - Gap / 2 && y < r.bottom() + Gap / 2)
            return i;
    }
    return -1;
}

Band* DesignCanvas::band() {
    return band_ >= 0 ? &layout_.bands[band_] : nullptr;
}

Memo* DesignCanvas::memo() {
    return band_ >= 0 && memo_ >= 0 ? &layout_.bands[band_].memos[memo_] : nullptr;
}

QRect DesignCanvas::memoArea(int band, int memo) const {
    return memoArea(memoRect(band, memo));
}

// Handles are centred on the frame and stick out 3.5 pixels; 2 more cover the pen. Rounding
// outwards to whole pixels keeps remains of a moved frame from staying on the screen.
QRect DesignCanvas::memoArea(const QRectF& rect) const {
    const double reach = HandlePx / 2 + 2;
    return rect.adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

// Marks the kept picture as outdated and schedules a paint; the painting itself happens later in
// paintEvent(). For a change that touches only what is drawn over the picture, a plain update()
// avoids painting the template again.
void DesignCanvas::stale(const QRect& area) {
    stale_ += area;
    update(area);
}

void DesignCanvas::repaintTemplate(const QRectF& area) {
    stale(area.isEmpty() ? rect() : memoArea(area));
}

void DesignCanvas::updateSelection() {
    if (band_ < 0)
        return;
    // The band's caption shows it selected; the memo's frame and handles
    // are drawn over the template.
    const QRectF area = bandRect(band_);
    stale(QRectF(0, area.top(), Gutter, area.height()).toAlignedRect());
    if (memo_ >= 0)
        update(memoArea(band_, memo_));
}

// An index out of range becomes no selection, and no band means no memo either. Selecting what is
// already selected does nothing and sends no signal. updateSelection() runs before and after the
// change, so that both the old place and the new one are painted.
void DesignCanvas::select(int band, int memo) {
    if (band < 0 || band >= layout_.bands.size())
        band = memo = -1;
    else if (memo >= layout_.bands[band].memos.size())
        memo = -1;
    if (band == band_ && memo == memo_)
        return;
    updateSelection();
    band_ = band;
    memo_ = memo;
    updateSelection();
    emit selectionChanged();
}

void DesignCanvas::deleteSelectedMemo() {
    if (!memo())
        return;
    // The area has to be taken while the memo still exists. Its band stays selected afterwards,
    // and the signals go out only once the indices are valid again.
    stale(memoArea(band_, memo_));
    layout_.bands[band_].memos.removeAt(memo_);
    memo_ = -1;
    emit edited();
    emit selectionChanged();
}

// The order counts: clockwise from the top left corner, 0 to 7. The cursor shapes in
// updateCursor() and the edge tests in mouseMoveEvent() rely on these numbers.
QList<QRectF> DesignCanvas::handles(const QRectF& r) const {
    const double h = HandlePx;
    QList<QPointF> pts = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                          r.topRight(),    QPointF(r.right(), r.center().y()),
                          r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                          r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    QList<QRectF> out;
    for (const QPointF& p : pts)
        out << QRectF(p.x() - h / 2, p.y() - h / 2, h, h);
    return out;
}

int DesignCanvas::handleAt(const QPointF& pos) const {
    if (band_ < 0 || memo_ < 0)
        return -1;
    QList<QRectF> hs = handles(memoRect(band_, memo_));
    // Two pixels of slack on each side make an 11 pixel target of a 7 pixel handle. Where the
    // handles of a small memo overlap, the lower number wins.
    for (int i = 0; i < hs.size(); ++i)
        if (hs[i].adjusted(-2, -2, 2, 2).contains(pos))
            return i;
    return -1;
}

// 12.3 mm becomes 12.5, as round(24.6) / 2; with Alt, 12.34 becomes 12.3.
double DesignCanvas::snap(double mm, Qt::KeyboardModifiers mods) const {
    // Half millimetres line memos up; Alt places freely.
    if (mods & Qt::AltModifier)
        return std::round(mm * 10) / 10;
    return std::round(mm * 2) / 2;
}

void DesignCanvas::updateCursor(const QPointF& pos) {
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    int h = handleAt(pos);
    if (h >= 0) {
        setCursor(shapes[h]);
        return;
    }
    for (int b = 0; b < layout_.bands.size(); ++b) {
        QRectF r = bandRect(b);
        if (std::abs(pos.y() - r.bottom()) <= 3 && pos.x() >= 4 && pos.x() <= r.right()) {
            setCursor(Qt::SplitVCursor);
            return;
        }
        for (int m = 0; m < layout_.bands[b].memos.size(); ++m)
            if (memoRect(b, m).contains(pos)) {
                setCursor(Qt::SizeAllCursor);
                return;
            }
    }
    unsetCursor();
}

QRectF DesignCanvas::fit(const QRectF& rect, int band) const {
    return FitMemoRect(rect, layout_.page.paper().width(), layout_.bands[band].height);
}

void DesignCanvas::mousePressEvent(QMouseEvent* e) {
    setFocus();
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF pos = e->position();
    pressPos_ = pos;
    dragged_ = false;
    drag_ = Drag::None;
    // Handles come before memos: they reach outside their memo and may lie over a neighbour, which
    // would otherwise take the press.
    if (int h = handleAt(pos); h >= 0) {
        drag_ = Drag::Resize;
        handle_ = h;
        pressRect_ = memo()->rect;
        return;
    }
    // Searched backwards, because later memos are painted over earlier ones and the topmost should
    // be hit.
    for (int b = int(layout_.bands.size()) - 1; b >= 0; --b) {
        for (int m = int(layout_.bands[b].memos.size()) - 1; m >= 0; --m) {
            if (memoRect(b, m).contains(pos)) {
                select(b, m);
                drag_ = Drag::Move;
                pressRect_ = memo()->rect;
                return;
            }
        }
    }
    for (int b = 0; b < layout_.bands.size(); ++b) {
        QRectF r = bandRect(b);
        if (std::abs(pos.y() - r.bottom()) <= 3 && pos.x() >= 4 && pos.x() <= r.right()) {
            select(b);
            drag_ = Drag::BandHeight;
            // The height under the drag is kept apart from the band's own, which stays unchanged
            // until the release.
            pressHeight_ = dragHeight_ = layout_.bands[b].height;
            return;
        }
    }
    int b = bandAt(pos.y());
    select(b >= 0 && pos.x() <= bandRect(b).right() ? b : -1);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e) {
    const QPointF pos = e->position();
    if (drag_ == Drag::None) {
        updateCursor(pos);
        return;
    }
    // Less than 3 pixels of movement is still a click, so selecting a memo does not shift it. Once
    // passed, the threshold no longer applies, and the memo can be brought back to where it
    // started.
    if (!dragged_ && (pos - pressPos_).manhattanLength() < 3)
        return;
    dragged_ = true;
    const double z = pxPerMm();
    // Measured from the press and not from the last move, so that rounding by snap() does not add
    // up. A memo at 5 mm dragged by 38 pixels at 3.78 pixels per mm comes to 15.05 and snaps to
    // 15.
    const double dx = (pos.x() - pressPos_.x()) / z, dy = (pos.y() - pressPos_.y()) / z;
    const auto mods = e->modifiers();
    const QRect before = memo() ? memoArea(band_, memo_) : QRect();
    if (drag_ == Drag::Move) {
        QRectF r = pressRect_;
        r.moveTo(snap(r.x() + dx, mods), snap(r.y() + dy, mods));
        // Dragged below its band, a memo may land in another band on release.
        const int target = bandAt(pos.y());
        // fit() would hold the memo in its own band, so it is skipped while the pointer is over
        // another. The rectangle may then lie outside the selected band until the release settles
        // it.
        if (target >= 0 && target != band_)
            memo()->rect = r;
        else
            memo()->rect = fit(r, band_);
    } else if (drag_ == Drag::Resize) {
        // Only the edges that belong to the grabbed handle move; the opposite ones stay as
        // pressed. The limits keep the memo at least MinMemoMm wide and high, so an edge cannot
        // cross the one opposite.
        double l = pressRect_.left(), t = pressRect_.top(), r = pressRect_.right(), b = pressRect_.bottom();
        if (handle_ == 0 || handle_ == 6 || handle_ == 7)
            l = std::clamp(snap(l + dx, mods), 0.0, r - MinMemoMm);
        if (handle_ == 2 || handle_ == 3 || handle_ == 4)
            r = std::max(snap(r + dx, mods), l + MinMemoMm);
        if (handle_ == 0 || handle_ == 1 || handle_ == 2)
            t = std::clamp(snap(t + dy, mods), 0.0, b - MinMemoMm);
        if (handle_ == 4 || handle_ == 5 || handle_ == 6)
            b = std::max(snap(b + dy, mods), t + MinMemoMm);
        memo()->rect = fit(QRectF(QPointF(l, t), QPointF(r, b)), band_);
    } else if (drag_ == Drag::BandHeight) {
        // The bands below move only when the edge is dropped.
        const double y = bandRect(band_).top();
        // Reads dragHeight_ at each call: the first call covers the line where it was, the second
        // where it goes.
        auto edge = [&] {
            return QRectF(0, y + std::max(dragHeight_ * z, MinBandPx) - 3, width(), 6).toAlignedRect();
        };
        update(edge());
        dragHeight_ = std::max(1.0, snap(pressHeight_ + dy, mods));
        update(edge());
        return;
    }
    // Only the frame moves over the template as painted: where it was and
    // where it is now.
    update(before | memoArea(band_, memo_));
    emit edited();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* e) {
    // Dropped: the template is painted again where the memo was and is.
    if ((drag_ == Drag::Move || drag_ == Drag::Resize) && dragged_) {
        const QPointF o = bandRect(band_).topLeft();
        const double z = pxPerMm();
        // pressRect_ is where the kept picture still shows the memo, since paintTemplate() leaves
        // a dragged memo there.
        stale(memoArea(QRectF(o + pressRect_.topLeft() * z, pressRect_.size() * z)));
        stale(memoArea(band_, memo_));
    }
    if (drag_ == Drag::Move && dragged_) {
        // Called while band_ is still the old band, so that its caption loses the selected look;
        // the call after the move covers the new band.
        updateSelection();
        int target = bandAt(e->position().y());
        // A copy, because removing the memo from its band would leave a pointer to it dangling.
        Memo m = *memo();
        if (target >= 0 && target != band_) {
            // Keeps the memo at the same height on the screen while its origin changes. With the
            // second band's top at 93.6, a memo at 30 mm in the first is at 10 + 113.4 = 123.4,
            // which is 7.9 mm into the second and snaps to 8. The target follows the pointer, so
            // the result can be negative until fit() corrects it. x needs no change, as all bands
            // share one left edge.
            double absY = bandTop(band_) + m.rect.y() * pxPerMm();
            m.rect.moveTop(snap((absY - bandTop(target)) / pxPerMm(), e->modifiers()));
            m.rect = fit(m.rect, target);
            layout_.bands[band_].memos.removeAt(memo_);
            layout_.bands[target].memos.append(m);
            band_ = target;
            memo_ = int(layout_.bands[target].memos.size()) - 1;
            emit selectionChanged();
        } else {
            memo()->rect = fit(m.rect, band_);
        }
        stale(memoArea(band_, memo_));
        updateSelection();
        emit edited();
    } else if (drag_ == Drag::BandHeight && dragged_) {
        band()->height = dragHeight_;
        // Ended before relayout() and the signal, so that a paint they bring about no longer draws
        // the dashed edge.
        drag_ = Drag::None;
        relayout();
        emit edited();
    }
    drag_ = Drag::None;
    dragged_ = false;
}

// The press handler does the selecting, but the drag it starts is dropped: otherwise moving the
// mouse before the button is up would shift the memo whose text was asked for.
void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
    drag_ = Drag::None;
    if (memo())
        emit editTextRequested();
}

// Lists all memos as (band, memo) pairs and steps through the list. With 2, 0 and 1 memos in three
// bands it holds (0,0), (0,1), (2,0); from the empty middle band, next gives (2,0) and previous
// (0,1). With nothing selected, next starts at the first memo and previous at the last. A step off
// either end returns false and leaves the selection alone.
bool DesignCanvas::selectAdjacentMemo(bool next) {
    QList<std::pair<int, int>> order;
    for (int b = 0; b < layout_.bands.size(); ++b)
        for (int m = 0; m < layout_.bands[b].memos.size(); ++m)
            order.append({b, m});
    qsizetype to = -1;
    if (memo()) {
        to = order.indexOf(std::pair{band_, memo_}) + (next ? 1 : -1);
    } else if (next) {
        for (qsizetype i = 0; i < order.size() && to < 0; ++i)
            if (order[i].first >= band_)
                to = i;
    } else {
        for (qsizetype i = order.size() - 1; i >= 0 && to < 0; --i)
            if (band_ < 0 || order[i].first <= band_)
                to = i;
    }
    if (to < 0 || to >= order.size())
        return false;
    select(order[to].first, order[to].second);
    bringMemoIntoSight();
    return true;
}

void DesignCanvas::bringMemoIntoSight() {
    if (!memo())
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            const QRectF r = memoRect(band_, memo_);
            // ensureVisible() takes a point and margins, so the centre and half the size stand for
            // the memo, with 12 pixels to spare for its handles. The coordinates are the canvas's
            // own, which fits only when the canvas itself is the widget being scrolled.
            scroll->ensureVisible(int(r.center().x()), int(r.center().y()), int(r.width() / 2) + 12,
                                  int(r.height() / 2) + 12);
            return;
        }
}

bool DesignCanvas::focusNextPrevChild(bool next) {
    if (!hasFocus())
        return QWidget::focusNextPrevChild(next);
    if (selectAdjacentMemo(next))
        return true;
    // Past the last memo the focus goes on, with nothing selected, so that
    // coming back by Tab starts again at the first memo.
    select(-1);
    return QWidget::focusNextPrevChild(next);
}

// A memo still selected is kept. Otherwise Tab enters at the first memo and Shift+Tab at the last,
// counted from the selected band if there is one; focus gained by a click selects nothing here.
void DesignCanvas::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (memo())
        return;
    if (e->reason() == Qt::TabFocusReason)
        selectAdjacentMemo(true);
    else if (e->reason() == Qt::BacktabFocusReason)
        selectAdjacentMemo(false);
}

void DesignCanvas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete && memo()) {
        deleteSelectedMemo();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F2) && memo()) {
        emit editTextRequested();
        return;
    }
    double dx = 0, dy = 0;
    // Steps are added without snapping: a memo at 10.2 mm goes to 10.7, keeping its offset from
    // the half millimetre.
    const double step = (e->modifiers() & Qt::ControlModifier) ? 0.1 : 0.5;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    Memo* m = memo();
    if (!m)
        return;
    const QRect before = memoArea(band_, memo_);
    QRectF r = m->rect;
    if (e->modifiers() & Qt::ShiftModifier) {
        r.setWidth(std::max(MinMemoMm, r.width() + dx));
        r.setHeight(std::max(MinMemoMm, r.height() + dy));
    } else {
        r.moveTo(r.x() + dx, r.y() + dy);
    }
    m->rect = fit(r, band_);
    // Unlike a mouse drag, each key press is a finished change, so the template is painted again
    // at both places at once.
    stale(before | memoArea(band_, memo_));
    bringMemoIntoSight();
    emit edited();
}

// Moves the part still in sight to its new place in the image and leaves the rest marked as stale
// for paintEvent(). Scrolling down by 100 pixels at ratio 1 copies row 100 to row 0, and only the
// 100 rows coming in at the bottom are painted.
void DesignCanvas::keepInSight(const QRect& want, qreal dpr) {
    // What stays in sight keeps its pixels, where device pixels line up
    // with the canvas's own; the rest is painted.
    QRect both;
    // At a ratio such as 1.5 a canvas pixel can start in the middle of a device pixel, and a copy
    // would be off; then nothing is kept.
    if (!cache_.isNull() && cache_.devicePixelRatio() == dpr && dpr == std::floor(dpr))
        both = want & cacheRect_;
    const QRegion kept = both.isEmpty() ? QRegion() : QRegion(both) - stale_;
    // Fresh memory costs much on some machines: the image is made once as
    // large as the window, more than the canvas ever shows of itself, and
    // its pixels are moved within it; only a larger window makes it anew.
    const QSize size = (want.size() * dpr).grownBy(QMargins(0, 0, 1, 1)).expandedTo(window()->size() * dpr);
    QImage fresh;
    if (cache_.isNull() || cache_.devicePixelRatio() != dpr ||
        cache_.width() < int(std::ceil(want.width() * dpr)) ||
        cache_.height() < int(std::ceil(want.height() * dpr))) {
        // At the same ratio the image never gets smaller, so a window resized back and forth does
        // not allocate each time.
        fresh = QImage(cache_.devicePixelRatio() == dpr ? size.expandedTo(cache_.size()) : size,
                       QImage::Format_RGB32);
        fresh.setDevicePixelRatio(dpr);
        fresh.fill(0); // its memory taken now, not when a later zoom first paints there
    }
    QImage& into = fresh.isNull() ? cache_ : fresh;
    if (!kept.isEmpty()) {
        const int d = int(dpr);
        const QPoint from = (both.topLeft() - cacheRect_.topLeft()) * d,
                     to = (both.topLeft() - want.topLeft()) * d;
        const int rows = both.height() * d;
        const qsizetype bytes = qsizetype(both.width()) * d * 4;
        // Source and target may be the same image. Going up, rows are copied from the top, going
        // down from the bottom, so that no row is overwritten before it is read; memmove handles
        // the overlap within a row.
        const bool up = to.y() <= from.y();
        for (int i = 0; i < rows; ++i) {
            const int row = up ? i : rows - 1 - i;
            std::memmove(into.scanLine(to.y() + row) + to.x() * 4,
                         cache_.constScanLine(from.y() + row) + from.x() * 4, size_t(bytes));
        }
    }
    if (!fresh.isNull())
        cache_ = std::move(fresh);
    cacheRect_ = want;
    // All of the new area that was not kept is stale, including parts inside the overlap that were
    // stale before. Marks outside it can go: what is not held counts as stale when it comes into
    // sight again.
    stale_ = QRegion(want) - kept;
}

void DesignCanvas::paintEvent(QPaintEvent* event) {
    const qreal dpr = devicePixelRatioF();
    // The picture kept covers what is in sight; on a scroll what stays in
    // sight is kept and only what comes into sight is painted.
    const QRect want = visibleRegion().boundingRect() | event->rect();
    if (cache_.isNull() || cache_.devicePixelRatio() != dpr || !cacheRect_.contains(want))
        keepInSight(want, dpr);
    // Only the stale part this event asks for is painted; the rest stays marked for a later event.
    if (const QRegion todo = stale_ & event->region(); !todo.isEmpty()) {
        // Room for the largest glyph of the largest zoom, taken at once.
        double largest = 0;
        for (const Band& b : layout_.bands)
            for (const Memo& m : b.memos)
                largest = std::max(largest, m.font.size);
        // Relies on DesignerZooms ending with its largest entry. A 48 point font at 96 dpi, 200 %
        // and ratio 1 gives 48 / 72 * 96 * 2 = 128 pixels, and 160 are reserved; 20 points give 53
        // and reserve nothing.
        const double mostZoom = DesignerZooms[std::size(DesignerZooms) - 1] / 100.0;
        const double em = largest / 72 * logicalDpiX() * mostZoom * dpr;
        if (em > 64)
            glyphMasks_.reserve(int(std::ceil(em * 1.25)));
        QPainter into(&cache_);
        into.translate(-cacheRect_.topLeft());
        for (const QRect& r : todo) {
            into.save();
            // paintTemplate() draws whole bands and memos that touch the rectangle; the clip keeps
            // it from painting over neighbouring pixels that are still valid.
            into.setClipRect(r);
            paintTemplate(into, r);
            into.restore();
        }
        stale_ -= todo;
    }

    QPainter p(this);
    // The source rectangle is in the image's device pixels, the target in canvas pixels. With the
    // picture starting at x = 100 and ratio 2, canvas x = 300 is read from image x = 400.
    for (const QRect& r : event->region())
        p.drawImage(QRectF(r), cache_,
                    QRectF(QPointF(r.topLeft() - cacheRect_.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    if (memo()) {
        QRectF r = memoRect(band_, memo_);
        p.setPen(QPen(QColor(0x1f, 0x6f, 0xd6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(QColor(0x1f, 0x6f, 0xd6));
        p.setBrush(Qt::white);
        for (const QRectF& h : handles(r))
            p.drawRect(h);
    }
    if (drag_ == Drag::BandHeight && dragged_) {
        const QRectF band = bandRect(band_);
        const double y = band.top() + std::max(dragHeight_ * pxPerMm(), MinBandPx);
        p.setPen(QPen(QColor(0x1f, 0x6f, 0xd6), 1.5, Qt::DashLine));
        p.drawLine(QPointF(4, y), QPointF(band.right(), y));
    }
}

// Equal keys must hash equally, so only members that operator== compares may be used here. Keys
// that differ in something left out merely collide.
size_t qHash(const DesignCanvas::PictureKey& k, size_t seed) {
    return qHashMulti(seed, k.text, k.font.family, k.font.size, k.size.width(), k.size.height(),
                      int(k.halign), int(k.valign), k.wrap, k.frame);
}

// Zoom and position are not in the key, so zooming or moving a memo finds the same picture again,
// while a change of text or size makes a new one. The reference is good only until a later call
// clears the table; paintTemplate() uses it at once.
const MemoPicture& DesignCanvas::picture(const Memo& memo, const QSizeF& size) const {
    PictureKey key{memo.text, memo.font, size, memo.halign, memo.valign, memo.wrap, memo.frame};
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        // Pictures of memos since changed are let go now and then.
        if (pictures_.size() > 2 * MaxMemos)
            pictures_.clear();
        it = pictures_.insert(key, std::make_shared<MemoPicture>(memo, memo.text, size));
    }
    return **it;
}

// Paints in the list order that mousePressEvent() searches backwards. Lines and captions are in
// canvas pixels; only the memo pictures are painted in millimetres, under a scaled painter. The
// caller must set the clip, since bands are drawn at full size.
void DesignCanvas::paintTemplate(QPainter& p, const QRect& area) const {
    // Only what is asked for: a memo costs its whole text, and a large page
    // at a large zoom shows a small part of it.
    const QRectF dirty = QRectF(area).adjusted(-2, -2, 2, 2);
    p.fillRect(area, QColor(0xc9, 0xcd, 0xd4));
    const double z = pxPerMm();
    const PageSetup& ps = layout_.page;
    QFont small = font();
    small.setPixelSize(11);
    // A memo being dragged stays where it was until it is dropped.
    const bool dragging = (drag_ == Drag::Move || drag_ == Drag::Resize) && dragged_;

    for (int b = 0; b < layout_.bands.size(); ++b) {
        const Band& band = layout_.bands[b];
        QRectF bandArea = bandRect(b);
        if (bandArea.bottom() < dirty.top() || bandArea.top() > dirty.bottom())
            continue;
        QRectF gutter(4, bandArea.top(), Gutter - 8, bandArea.height());
        p.setPen(QColor(0x8a, 0x96, 0xa8));
        p.setBrush(b == band_ ? QColor(0xa9, 0xc4, 0xe8) : QColor(0xe6, 0xea, 0xf0));
        p.drawRect(gutter);
        p.setFont(small);
        p.setPen(QColor(0x2a, 0x35, 0x45));
        QString cap = bandCaption(band.kind);
        // A band too low for two lines shows its name without the height.
        if (bandArea.height() >= 30)
            cap += u"\n%1 毫米"_s.arg(band.height, 0, 'f', 1);
        p.drawText(gutter.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, cap);

        p.fillRect(bandArea, Qt::white);
        // A light 5 mm grid to line memos up by eye.
        p.setPen(QPen(QColor(0xee, 0xf0, 0xf4), 1));
        for (double x = 5; x < ps.paper().width(); x += 5)
            p.drawLine(QPointF(bandArea.left() + x * z, bandArea.top()),
                       QPointF(bandArea.left() + x * z, bandArea.bottom()));
        for (double y = 5; y < band.height; y += 5)
            p.drawLine(QPointF(bandArea.left(), bandArea.top() + y * z),
                       QPointF(bandArea.right(), bandArea.top() + y * z));
        QPen margin(QColor(0x7d, 0xa7, 0xd8), 1, Qt::DashLine);
        p.setPen(margin);
        double ml = bandArea.left() + ps.margins.left() * z;
        double mr = bandArea.left() + (ps.paper().width() - ps.margins.right()) * z;
        p.drawLine(QPointF(ml, bandArea.top()), QPointF(ml, bandArea.bottom()));
        p.drawLine(QPointF(mr, bandArea.top()), QPointF(mr, bandArea.bottom()));
        p.setPen(QPen(QColor(0x6a, 0x76, 0x88), 1));
        p.drawLine(bandArea.bottomLeft(), bandArea.bottomRight());

        for (int m = 0; m < band.memos.size(); ++m) {
            const Memo& memo = band.memos[m];
            // The saved rectangle also gives the picture's size, so during a resize the text is
            // not laid out anew for each mouse move.
            const QRectF rect = dragging && b == band_ && m == memo_ ? pressRect_ : memo.rect;
            const QRectF shown(bandArea.topLeft() + rect.topLeft() * z, rect.size() * z);
            if (!dirty.intersects(shown.adjusted(-2, -2, 2, 2)))
                continue;
            p.save();
            // From here to restore() the painter's unit is the millimetre, with its origin at the
            // band's corner, so the dirty area is converted the same way.
            p.translate(bandArea.topLeft());
            p.scale(z, z);
            p.setRenderHint(QPainter::Antialiasing);
            picture(memo, rect.size())
                .paint(p, rect.topLeft(),
                       QRectF((dirty.topLeft() - bandArea.topLeft()) / z, dirty.size() / z), &glyphMasks_);
            p.restore();
            if (memo.text.isEmpty()) {
                QFont f = small;
                f.setItalic(true);
                p.setFont(f);
                p.setPen(QColor(0x90, 0x98, 0xa4));
                p.drawText(shown.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, memo.name);
            }
            // A memo without a full frame would show no bounds, so a dotted outline marks them on
            // the canvas.
            if (memo.frame != FrameAll) {
                p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(shown);
            }
        }
    }
}
