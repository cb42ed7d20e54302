#include "kit/grid/datagrid.h"

#include "kit/grid/gridfind.h"
#include "kit/grid/gridmodel.h"
#include "kit/grid/sumtext.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <array>
#include <cmath>
#include <limits>

// The title row: paints the sort marks and remembers the keyboard
// modifiers of the click, which decide whether a column joins the sort.
class SortHeader : public QHeaderView {
public:
    explicit SortHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
        setSectionsClickable(true);
        setHighlightSections(false);
        setSortIndicatorShown(false);
    }
    Qt::KeyboardModifiers clickModifiers() const { return modifiers_; }

    // The base measures every title again after each reset of the model,
    // shaping its text, and a list resets on every load. The titles, the
    // shown sections and the font decide the hint, so it is kept while they
    // stay the same.
    QSize sizeHint() const override {
        QString key = font().key();
        key += QChar(u'\x1f');
        key += QString::number(reinterpret_cast<quintptr>(style()));
        for (int i = 0; i < count(); ++i) {
            key += QChar(isSectionHidden(i) ? u'\x1e' : u'\x1d');
            key += model() ? model()->headerData(i, orientation()).toString() : QString();
        }
        if (key != hintKey_) {
            hint_ = QHeaderView::sizeHint();
            hintKey_ = key;
        }
        return hint_;
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        modifiers_ = e->modifiers();
        QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        modifiers_ = e->modifiers();
        QHeaderView::mouseReleaseEvent(e);
    }
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        auto mark = grid_->sortMark(logicalIndex);
        if (!mark || rect.width() < 14)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        const int x = rect.right() - 10, y = rect.center().y();
        QPolygon p;
        if (mark->ascending)
            p << QPoint(x - 4, y + 2) << QPoint(x + 4, y + 2) << QPoint(x, y - 3);
        else
            p << QPoint(x - 4, y - 2) << QPoint(x + 4, y - 2) << QPoint(x, y + 3);
        painter->drawPolygon(p);
        if (grid_->sortKeys().size() > 1) {
            QFont f = painter->font();
            f.setPointSizeF(f.pointSizeF() * 0.75);
            painter->setFont(f);
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(QRect(x - 14, rect.top(), 9, rect.height()), Qt::AlignCenter,
                              QString::number(mark->order));
        }
        painter->restore();
    }

private:
    DataGrid* grid_;
    Qt::KeyboardModifiers modifiers_;
    mutable QString hintKey_;
    mutable QSize hint_;
};

// The footer row under the grid: one cell per visible column, at the
// column's place and width, moved with the horizontal scroll.
class GridFooterBar : public QWidget {
public:
    explicit GridFooterBar(DataGrid* grid) : QWidget(grid), grid_(grid) {
        setObjectName(QStringLiteral("GridFooter"));
    }
    int rowHeight() const { return fontMetrics().height() + 8; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QHeaderView* h = grid_->horizontalHeader();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        // Scrolled cells pass under the frozen ones, which keep their place.
        const int frozenWidth = grid_->frozenWidth();
        for (int visual = 0; visual < h->count(); ++visual) {
            int logical = h->logicalIndex(visual);
            if (h->isSectionHidden(logical))
                continue;
            const bool frozen = grid_->isColumnFrozen(logical);
            int x = grid_->columnShownX(logical);
            int w = h->sectionSize(logical);
            if (x + w < 0 || x > width() || (!frozen && x + w <= frozenWidth))
                continue;
            if (frozen)
                p.setClipping(false);
            else
                p.setClipRect(QRect(frozenWidth, 0, width() - frozenWidth, height()));
            QRect cell(x, 1, w, height() - 1);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            QString text = grid_->footerText(logical);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -4, 0), grid_->columns()[logical].alignment | Qt::AlignVCenter,
                       text);
        }
    }

private:
    DataGrid* grid_;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
    auto* header = new SortHeader(this);
    setHorizontalHeader(header);
    setModel(model_);
    footer_ = new GridFooterBar(this);
    footer_->hide();

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell is edited on its own: Tab goes on to the next control rather
    // than walking the cells of every row.
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed row heights keep scrolling through many rows cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    connect(header, &QHeaderView::sectionClicked, this, [this, header](int logical) {
        titleClicked(logical, header->clickModifiers().testFlag(Qt::ControlModifier));
    });
    auto repaintFooter = [this] { footer_->update(); };
    connect(header, &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(header, &QHeaderView::sectionMoved, footer_, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::noteSelection);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { selectionOrder_.clear(); });

    frozen_ = new QTableView(this);
    frozen_->setObjectName(QStringLiteral("FrozenColumns"));
    auto* frozenHeader = new SortHeader(this);
    frozen_->setHorizontalHeader(frozenHeader);
    frozen_->setModel(model_);
    QItemSelectionModel* own = frozen_->selectionModel();
    frozen_->setSelectionModel(selectionModel());
    delete own;
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frozen_->setSelectionMode(selectionMode());
    frozen_->setWordWrap(false);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozenHeader->setStretchLastSection(false);
    frozenHeader->setDefaultAlignment(Qt::AlignCenter);
    frozen_->hide();
    viewport()->stackUnder(frozen_);
    connect(frozenHeader, &QHeaderView::sectionClicked, this, [this, frozenHeader](int logical) {
        titleClicked(logical, frozenHeader->clickModifiers().testFlag(Qt::ControlModifier));
    });
    // A frozen column resized by its own title resizes the grid's column.
    connect(frozenHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!syncing_)
            horizontalHeader()->resizeSection(logical, size);
    });
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::syncFrozen);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::syncFrozen);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::syncFrozen);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozen_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked(index.row());
    });
    // The grid's context menu opens over the frozen columns as well.
    frozen_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frozen_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QPoint global = frozen_->viewport()->mapToGlobal(pos);
        if (contextMenuPolicy() == Qt::ActionsContextMenu && !actions().isEmpty())
            QMenu::exec(actions(), global, nullptr, this);
        else if (contextMenuPolicy() == Qt::CustomContextMenu)
            emit customContextMenuRequested(viewport()->mapFromGlobal(global));
    });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSet(DataSet* dataSet) {
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    model_->setDataSet(dataSet);
    dataSet_ = dataSet;
    footerSums_.clear();
    if (dataSet_) {
        // Connected after the model's, so the model has the change first.
        connect(dataSet_, &DataSet::reset, this, &DataGrid::onReset);
        connect(dataSet_, &DataSet::rowInserted, this, &DataGrid::onRowsChanged);
        connect(dataSet_, &DataSet::rowChanged, this, &DataGrid::onRowsChanged);
        connect(dataSet_, &DataSet::rowRemoved, this, [this] {
            footerSums_.clear();
            footer_->update();
        });
        connect(dataSet_, &DataSet::currentChanged, this, &DataGrid::followDataSet);
        // The totals wait for the last row.
        connect(dataSet_, &DataSet::loaded, this, [this] {
            footerSums_.clear();
            fitValues();
            footer_->update();
        });
        connect(dataSet_, &DataSet::loadFailed, this, [](const QString& text) { Msg::error(text); });
        fitValues();
        followDataSet(dataSet_->current());
    }
    footer_->update();
}

DataSet* DataGrid::dataSet() const {
    return dataSet_;
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    model_->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        horizontalHeader()->resizeSection(i, Scaled(columns[i].width));
        setColumnHidden(i, !columns[i].visible);
    }
    footerSums_.clear();
    footer_->setVisible(hasFooter());
    fitValues();
    syncFrozen();
    updateGeometries();
    if (dataSet_)
        followDataSet(dataSet_->current());
}

const QList<GridColumn>& DataGrid::columns() const {
    return model_->columns();
}

void DataGrid::setColumnVisible(int column, bool visible) {
    setColumnHidden(column, !visible);
    syncFrozen();
    footer_->update();
}

int DataGrid::designWidth(int column) const {
    if (isColumnHidden(column))
        return columns()[column].width;
    return Unscaled(columnWidth(column));
}

QList<int> DataGrid::visibleColumns() const {
    QList<int> out;
    const QHeaderView* h = horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

QString DataGrid::cellText(int row, int column) const {
    return model_->cellText(row, column);
}

void DataGrid::find() {
    if (!dataSet_ || !dataSet_->isOpen() || model_->rowCount() == 0) {
        Msg::info(QStringLiteral("表格内没有可查找的数据！"));
        return;
    }
    GridFindDialog dialog(*this);
    OpenModal(dialog);
}

void DataGrid::setRowColors(RowColorRule rule) {
    model_->setRowColors(std::move(rule));
}

void DataGrid::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    frozen_->setSelectionMode(selectionMode());
}

QList<int> DataGrid::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::noteSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    if (!deselected.isEmpty())
        selectionOrder_.removeIf([this](const QPersistentModelIndex& i) {
            return !i.isValid() || !selectionModel()->isRowSelected(i.row());
        });
    QSet<int> known;
    for (const QPersistentModelIndex& i : std::as_const(selectionOrder_))
        known.insert(i.row());
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (!known.contains(row)) {
                known.insert(row);
                selectionOrder_.append(QPersistentModelIndex(model_->index(row, 0)));
            }
}

QList<int> DataGrid::selectionOrder() const {
    QList<int> rows;
    QSet<int> seen;
    for (const QPersistentModelIndex& i : selectionOrder_)
        if (i.isValid() && selectionModel()->isRowSelected(i.row()) && !seen.contains(i.row())) {
            seen.insert(i.row());
            rows << i.row();
        }
    for (int row : selectedRows())
        if (!seen.contains(row))
            rows << row;
    return rows;
}

void DataGrid::titleClicked(int column, bool add) {
    if (!dataSet_ || !dataSet_->isOpen() || column < 0 || column >= columns().size() ||
        model_->fieldIndex(column) < 0 || !columns()[column].sortable)
        return;
    const QString field = columns()[column].field;
    qsizetype at = -1;
    for (qsizetype i = 0; i < sortKeys_.size(); ++i)
        if (sortKeys_[i].column == field)
            at = i;
    if (add) {
        if (at >= 0)
            sortKeys_[at].ascending = !sortKeys_[at].ascending;
        else
            sortKeys_.append({field, true});
    } else {
        bool ascending = at >= 0 ? !sortKeys_[at].ascending : true;
        sortKeys_ = {{field, ascending}};
    }
    applySort();
}

void DataGrid::clearSort() {
    sortKeys_.clear();
    if (dataSet_)
        dataSet_->stopSort();
    horizontalHeader()->viewport()->update();
}

std::optional<DataGrid::SortMark> DataGrid::sortMark(int column) const {
    if (column < 0 || column >= columns().size())
        return std::nullopt;
    for (qsizetype i = 0; i < sortKeys_.size(); ++i)
        if (sortKeys_[i].column == columns()[column].field)
            return SortMark{static_cast<int>(i) + 1, sortKeys_[i].ascending};
    return std::nullopt;
}

void DataGrid::applySort() {
    if (sorting_ || !dataSet_ || !dataSet_->isOpen())
        return;
    // A new select may lack a column the sort used.
    sortKeys_.removeIf([this](const DataSet::SortKey& k) { return dataSet_->columns().find(k.column) < 0; });
    horizontalHeader()->viewport()->update();
    if (sortKeys_.isEmpty())
        return;
    // A long list is sorted off the window's thread: the window answers
    // meanwhile, and the last order asked for is the one put in place.
    sorting_ = true;
    dataSet_->sortApart(sortKeys_);
    sorting_ = false;
}

void DataGrid::onReset() {
    footerSums_.clear();
    fitValues();
    footer_->update();
    // A reloaded list keeps the sort the operator chose.
    applySort();
}

void DataGrid::onRowsChanged() {
    footerSums_.clear();
    fitValues();
    footer_->update();
    // A new or changed row takes its place in the sort order.
    applySort();
}

namespace {

bool letterOrDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Dates, amounts, quantities, serials and codes: a value that is worthless
// when cut. Names and notes may be cut; their columns keep their width. A
// sign, then a letter or digit, then those, ".:/%,_ -", and a digit somewhere.
bool ValueLike(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i >= text.size() || !letterOrDigit(text[i].unicode()))
        return false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (!letterOrDigit(c) && !QStringView(u".:/%,_ -").contains(QChar(c)))
            return false;
    }
    return digit;
}

// The width a value takes, laid out, is at most the sum of its characters'
// own advances and a generous allowance for kerning: only a value that may
// not fit its column is laid out and measured, which a screen of values of
// every column would otherwise take milliseconds for at each load. A font
// spaced wider than its letters has no such bound: every value is measured.
class ValueWidths {
public:
    ValueWidths(const QFont& font, const QFontMetricsF& m)
        : m_(m), allowance_(m.averageCharWidth() / 4),
          spaced_(font.letterSpacing() != 0 || font.wordSpacing() != 0) {
        advance_.fill(-1);
    }
    // `text` is ValueLike: its characters are ASCII.
    double atMost(QStringView text) {
        if (spaced_)
            return std::numeric_limits<double>::infinity();
        double w = 0;
        for (const QChar c : text) {
            double& a = advance_[c.unicode() & 127];
            if (a < 0)
                a = m_.horizontalAdvance(c);
            w += a + allowance_;
        }
        return w;
    }

private:
    const QFontMetricsF& m_;
    const double allowance_;
    const bool spaced_;
    std::array<double, 128> advance_{};
};

} // namespace

// A serial longer than a handset's, or a total of years of bills, outgrows
// the width its column was given: the column grows to show the values of the
// first screen and the footer whole, and never shrinks here.
void DataGrid::fitValues() {
    if (!dataSet_ || !dataSet_->isOpen())
        return;
    const QFontMetricsF cells(font());
    const QFontMetricsF footer(footer_->font());
    auto advance = [](const QFontMetricsF& m, const QString& text) {
        return static_cast<int>(std::ceil(m.horizontalAdvance(text)));
    };
    ValueWidths bound(font(), cells);
    // The delegate keeps a margin each side of the text; the grid line takes a pixel.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    const int rows = std::min(model_->rowCount(), 64);
    for (int i = 0; i < columns().size(); ++i) {
        if (isColumnHidden(i))
            continue;
        const int given = horizontalHeader()->sectionSize(i);
        int needed = 0;
        for (int row = 0; row < rows; ++row) {
            const QString text = cellText(row, i);
            if (ValueLike(text) && bound.atMost(text) + margins > std::max(needed, given))
                needed = std::max(needed, advance(cells, text) + margins);
        }
        // The footer draws its text 3 px in from the left and 4 px from the right, beside the grid line.
        if (columns()[i].footer.kind != GridFooter::Kind::Text && columns()[i].footer.kind != GridFooter::Kind::None)
            needed = std::max(needed, advance(footer, footerText(i)) + 8);
        if (given < needed)
            horizontalHeader()->resizeSection(i, needed);
    }
}

void DataGrid::setFrozenColumns(int count) {
    frozenCount_ = std::max(0, count);
    syncFrozen();
}

bool DataGrid::isColumnFrozen(int column) const {
    if (frozenCount_ == 0 || isColumnHidden(column))
        return false;
    return visibleColumns().indexOf(column) < frozenCount_;
}

int DataGrid::frozenWidth() const {
    if (frozenCount_ == 0)
        return 0;
    int w = 0;
    for (int column : visibleColumns().mid(0, frozenCount_))
        w += horizontalHeader()->sectionSize(column);
    return w;
}

int DataGrid::columnShownX(int column) const {
    if (isColumnFrozen(column))
        return frozen_->horizontalHeader()->sectionViewportPosition(column);
    return columnViewportPosition(column);
}

int DataGrid::columnShownAt(int x) const {
    if (x < frozenWidth())
        return frozen_->horizontalHeader()->logicalIndexAt(x);
    return columnAt(x);
}

// The frozen view shows the frozen columns in the grid's order and widths,
// with the grid's row height, and hides every other column.
void DataGrid::syncFrozen() {
    if (syncing_ || !frozen_)
        return;
    // Nothing frozen: the view stays hidden, and setFrozenColumns brings it
    // up to date when columns are frozen.
    if (frozenCount_ == 0) {
        frozen_->hide();
        footer_->update();
        return;
    }
    syncing_ = true;
    QHeaderView* mine = horizontalHeader();
    QHeaderView* theirs = frozen_->horizontalHeader();
    for (int visual = 0; visual < mine->count() && visual < theirs->count(); ++visual) {
        const int logical = mine->logicalIndex(visual);
        if (theirs->visualIndex(logical) != visual)
            theirs->moveSection(theirs->visualIndex(logical), visual);
    }
    for (int logical = 0; logical < theirs->count(); ++logical) {
        const bool frozen = isColumnFrozen(logical);
        theirs->setSectionHidden(logical, !frozen);
        if (frozen)
            theirs->resizeSection(logical, mine->sectionSize(logical));
    }
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->setVisible(frozenWidth() > 0);
    syncing_ = false;
    placeFrozen();
    footer_->update();
}

void DataGrid::placeFrozen() {
    if (!frozen_ || !frozen_->isVisibleTo(this))
        return;
    const QRect vg = viewport()->geometry();
    const int top = horizontalHeader()->isVisibleTo(this) ? horizontalHeader()->geometry().top() : vg.top();
    frozen_->horizontalHeader()->setFixedHeight(vg.top() - top);
    frozen_->horizontalHeader()->setVisible(vg.top() > top);
    frozen_->setGeometry(vg.left(), top, std::min(frozenWidth(), vg.width()), vg.bottom() + 1 - top);
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (frozenCount_ == 0 || !index.isValid())
        return;
    // A frozen column is always in sight; another one must not end up
    // under the frozen strip.
    if (isColumnFrozen(index.column())) {
        horizontalScrollBar()->setValue(across);
        return;
    }
    const int hidden = frozenWidth() - columnViewportPosition(index.column());
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

bool DataGrid::hasFooter() const {
    for (const GridColumn& c : columns())
        if (c.footer.kind != GridFooter::Kind::None)
            return true;
    return false;
}

QString DataGrid::footerText(int column) const {
    if (column < 0 || column >= columns().size())
        return {};
    const GridColumn& c = columns()[column];
    switch (c.footer.kind) {
    case GridFooter::Kind::None:
        return {};
    case GridFooter::Kind::Text:
        return c.footer.text;
    case GridFooter::Kind::Count:
        if (dataSet_ && dataSet_->isLoading())
            return {};
        return QString::number(dataSet_ && dataSet_->isOpen() ? dataSet_->rowCount() : 0);
    case GridFooter::Kind::Sum: {
        if (dataSet_ && dataSet_->isLoading())
            return {};
        auto it = footerSums_.constFind(column);
        if (it != footerSums_.constEnd())
            return *it;
        const QString text = SumText(dataSet_, c.field, c.format);
        footerSums_.insert(column, text);
        return text;
    }
    }
    return {};
}

QWidget* DataGrid::footer() const {
    return footer_;
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    // The base lays the viewport out under the titles; the footer takes a
    // strip at the bottom of it.
    int h = hasFooter() ? footer_->rowHeight() : 0;
    QMargins m = viewportMargins();
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    if (h > 0) {
        QRect vg = viewport()->geometry();
        footer_->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), h);
        footer_->update();
    }
    placeFrozen();
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        event->accept();
        find();
        return;
    }
    const bool choose =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (keysChooseRow_ && choose && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Taken here also without a row: the window's default button
        // (a search) is not what the key was meant for.
        if (currentIndex().isValid())
            emit rowDoubleClicked(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (following_ || !dataSet_ || !current.isValid())
        return;
    following_ = true;
    dataSet_->setCurrent(current.row());
    following_ = false;
}

void DataGrid::followDataSet(int row) {
    if (following_)
        return;
    following_ = true;
    if (row < 0 || row >= model_->rowCount()) {
        if (selectionModel())
            selectionModel()->clear();
    } else {
        int column = currentIndex().isValid() && !isColumnHidden(currentIndex().column())
                         ? currentIndex().column()
                         : firstVisibleColumn();
        if (column >= 0) {
            QModelIndex index = model_->index(row, column);
            // Moving the current row onto a selected one keeps the
            // selection of several rows.
            if (selectionMode() == QAbstractItemView::ExtendedSelection &&
                selectionModel()->isRowSelected(row))
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            else
                setCurrentIndex(index);
            scrollTo(index);
        }
    }
    following_ = false;
}

int DataGrid::firstVisibleColumn() const {
    QList<int> v = visibleColumns();
    return v.isEmpty() ? -1 : v.first();
}
