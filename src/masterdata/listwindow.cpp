/*
 * Builds a list window from a ListConfig and runs its loading, refresh, search, export and print.
 * The constructor makes either tabs with a grid each or a master grid with an optional detail, and
 * later methods tell the two apart by whether tabs_ is set. The rows live in shared datasets of
 * the data module, so closing the window clears the sorts and closes them. The first show loads
 * the list, and signals of the master dataset bring the detail along. The config is held by
 * reference and must outlive the window.
 */
#include "masterdata/listwindow.h"

#include "app/gatedialog.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

DataSet& RoleDataSet(DataRole role) {
    // The role is resolved through DM on each call, so the data module must exist by then.
    return *(DM->*role);
}

bool LoadGrid(const ListGrid& grid, const SearchCondition& condition) {
    DataSet& data = RoleDataSet(grid.data);
    try {
        HourglassGuard hourglass;
        // Set on every load because the dataset is shared, and another window may have used it
        // with a different table.
        data.setTable(grid.table);
        // The values follow the order of the `?` marks: the search's conditions come first and the
        // fixed ones after. A search on `a=?` with a fixed `b=?` needs the value of a, then that
        // of b.
        data.reload(FilteredQuery(grid.select, condition.where, grid.fixed, grid.order),
                    condition.params + grid.fixedParams);
        return true;
    } catch (const std::exception& e) {
        Msg::exception(e);
        return false;
    }
}

ListTool SearchTool() {
    return {QStringLiteral("TBtnSearch"), QStringLiteral("查找(&S)"), &ListWindow::search};
}

ListTool RefreshTool() {
    return {QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"), &ListWindow::refresh};
}

ListTool ExportTool(const QString& caption) {
    return {QStringLiteral("TBtnExport"), caption, &ListWindow::exportGrid};
}

ListTool PrintTool(const QString& caption) {
    return {QStringLiteral("TBtnPrint"), caption, &ListWindow::print};
}

ListTool CloseTool() {
    return {QStringLiteral("TBtnClose"), QStringLiteral("关闭(&X)"), [](ListWindow& w) { w.close(); }};
}

ListTool Separator() {
    // An empty name is what makeToolBar and addPopup take as a separator.
    return {};
}

ListTool DesignTool(const QString& name, const QString& caption, const ReportDesign& design) {
    // The design is captured by copy because the handler runs long after this call. The dataset is
    // looked up at the click.
    return {name, caption, [design](ListWindow& w) { DesignReportTemplate(design, &w, &w.list()); }};
}

namespace {

// The tool's handler behind its gate.
std::function<void()> gated(ListWindow& w, const ListTool& tool) {
    // Copies `run` and `permission`, so the handler does not depend on the ListTool it was made
    // from. The permission is asked at each click, not once when the window is built.
    return [&w, run = tool.run, permission = tool.permission] {
        if (!permission.isEmpty() && !CheckPermission(permission))
            return;
        if (run)
            run(w);
    };
}

} // namespace

ListWindow::ListWindow(const ListConfig& config, QWidget* parent) : QDialog(parent), config_(config) {
    setWindowTitle(config_.caption);
    if (config_.resizable) {
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        // A default QSize is not valid, so a config without a size leaves the size alone.
        if (config_.size.isValid())
            resize(Scaled(config_.size));
    } else {
        MakeFixedDialog(this);
        if (config_.size.isValid())
            setFixedSize(Scaled(config_.size));
    }

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(makeToolBar());

    // With pages the constructor ends inside this block: grid_ and detailGrid_ stay null, and the
    // config's own activate, popup and detail are not used.
    if (!config_.pages.isEmpty()) {
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QStringLiteral("PageControl1"));
        for (const ListPage& page : config_.pages) {
            auto* tab = new QWidget(tabs_);
            tab->setObjectName(page.name);
            auto* v = new QVBoxLayout(tab);
            v->setContentsMargins(0, 0, 0, 0);
            pageGrids_.append(MakeListGrid(page.grid, tab));
            v->addWidget(pageGrids_.last());
            tabs_->addTab(tab, page.caption);
        }
        layout_->addWidget(tabs_, 1);
        return;
    }

    grid_ = MakeListGrid(config_, this);
    connect(grid_, &DataGrid::rowDoubleClicked, this, [this] {
        if (config_.activate)
            config_.activate(*this);
    });
    addPopup(grid_, config_.popup, QStringLiteral("PopupMenu1"));
    if (!config_.detail) {
        layout_->addWidget(grid_, 1);
        return;
    }
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(grid_);
    detailGrid_ = MakeListGrid(*config_.detail, split);
    connect(detailGrid_, &DataGrid::rowDoubleClicked, this, [this] {
        if (config_.detail->activate)
            config_.detail->activate(*this);
    });
    addPopup(detailGrid_, config_.detail->popup, QStringLiteral("PopupMenu2"));
    split->addWidget(detailGrid_);
    split->setStretchFactor(0, 1);
    // The master gets what the detail leaves, but at least 100. A window height of 500 with a
    // detail of 141 gives 359 and 141; a height of 200 gives 100 and 141.
    split->setSizes({qMax(height() - config_.detail->height, 100), config_.detail->height});
    layout_->addWidget(split, 1);
    // Any move, reload or change of the current master row shows its lines.
    DataSet& master = list();
    // Two signals are needed: the first for a move to another row, the second for new values in
    // the row that is already current. The datasets outlive the window, so `this` is the context
    // that drops the connections with it.
    connect(&master, &DataSet::currentChanged, this, [this] { reloadDetail(); });
    connect(&master, &DataSet::rowChanged, this, [this, &master](int row) {
        if (row == master.current())
            reloadDetail();
    });
}

void ListWindow::addPopup(DataGrid* grid, const QList<ListTool>& items, const QString& name) {
    if (items.isEmpty())
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    for (const ListTool& item : items) {
        if (item.name.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(item.caption);
        a->setObjectName(item.name);
        connect(a, &QAction::triggered, this, gated(*this, item));
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the coordinates of the viewport, not of the grid with its headers, so
    // it is mapped from there.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
}

QToolBar* ListWindow::makeToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    for (const ListTool& tool : config_.tools) {
        if (tool.name.isEmpty()) {
            bar->addSeparator();
            continue;
        }
        auto* b = new QToolButton(bar);
        b->setObjectName(tool.name);
        b->setText(tool.caption);
        b->setToolTip(tool.hint);
        b->setAutoRaise(true);
        if (tool.enabled)
            b->setEnabled(tool.enabled());
        // A button with a menu does not use its own `run` and `permission`; each item passes its
        // own gate instead.
        if (!tool.menu.isEmpty()) {
            auto* menu = new QMenu(b);
            for (const ListTool& item : tool.menu) {
                QAction* a = menu->addAction(item.caption);
                a->setObjectName(item.name);
                connect(a, &QAction::triggered, this, gated(*this, item));
            }
            b->setMenu(menu);
            b->setPopupMode(QToolButton::InstantPopup);
        } else {
            connect(b, &QToolButton::clicked, this, gated(*this, tool));
        }
        bar->addWidget(b);
    }
    return bar;
}

DataGrid* MakeListGrid(const ListGrid& shape, QWidget* parent) {
    auto* g = new DataGrid(parent);
    g->setObjectName(shape.name);
    g->setToolTip(shape.hint);
    g->setColumns(shape.columns);
    if (shape.rowColors)
        g->setRowColors(shape.rowColors);
    g->setDataSet(&RoleDataSet(shape.data));
    return g;
}

DataSet& ListWindow::list() const {
    return RoleDataSet(config_.data);
}

DataGrid* ListWindow::currentGrid() const {
    // Tabs, pageGrids_ and config_.pages share one index, because the constructor fills the first
    // two in the order of the third.
    return tabs_ ? pageGrids_.value(tabs_->currentIndex()) : grid_;
}

const ListGrid& ListWindow::currentGridConfig() const {
    if (tabs_)
        return config_.pages.at(tabs_->currentIndex()).grid;
    return config_;
}

QList<DataSet*> ListWindow::dataSets() const {
    QList<DataSet*> all;
    // With pages the config's own dataset is left out, so done() does not close one that this
    // window never showed.
    if (tabs_) {
        for (const ListPage& page : config_.pages)
            all << &RoleDataSet(page.grid.data);
        return all;
    }
    all << &list();
    if (config_.detail)
        all << &RoleDataSet(config_.detail->data);
    return all;
}

void ListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can get several show events, for example when hidden and shown again; the flag
    // keeps the load to the first one.
    if (!shown_) {
        shown_ = true;
        if (config_.loadOnShow)
            load();
    }
}

void ListWindow::done(int result) {
    // The next window that uses these datasets starts unsorted and closed.
    for (DataGrid* g : {grid_, detailGrid_})
        if (g)
            g->clearSort();
    for (DataGrid* g : pageGrids_)
        g->clearSort();
    // Must come before QDialog::done, which hides the dialog and hands control back to whoever
    // opened it.
    for (DataSet* d : dataSets())
        d->close();
    QDialog::done(result);
}

void ListWindow::addAboveGrids(QWidget* panel) {
    // Index 0 is the tool bar, so the panel lands right under it. With several panels, the one
    // added last stands on top.
    layout_->insertWidget(1, panel);
}

void ListWindow::reloadDetail() {
    const DetailGrid& detail = *config_.detail;
    DataSet& master = list();
    // Without a current master row the detail is closed; otherwise it would go on showing the
    // lines of the row before.
    if (!master.isOpen() || master.current() < 0) {
        RoleDataSet(detail.data).close();
        return;
    }
    // The link to the master is passed as a search condition, so the detail's own fixed conditions
    // still apply after it.
    LoadGrid(detail,
             {detail.column + QStringLiteral("=?"), {master.currentRow().value(detail.masterColumn)}});
}

void ListWindow::load() {
    if (tabs_) {
        // The result of each page is ignored, so a page that fails does not keep the later ones
        // from loading.
        for (int i = 0; i < config_.pages.size(); ++i)
            loadPage(i);
        return;
    }
    LoadGrid(config_);
}

void ListWindow::refresh() {
    DataSet* rows = currentGrid()->dataSet();
    const QString key = currentGridConfig().key;
    QVariant current;
    // The key value is copied before load() replaces the rows. A row with id 7 at index 3 may come
    // back at index 5, so the index alone would not find it. With pages, only the visible page
    // gets its row back, although all are loaded.
    if (rows->isOpen() && rows->current() >= 0 && rows->currentRow().has(key))
        current = rows->currentRow().value(key);
    load();
    if (current.isNull() || !rows->isOpen())
        return;
    // After load: a sort of the grid is in force again, so the index is the one shown.
    const int at = rows->columns().find(key);
    // If the key column is missing the loop does not run, and if the row is gone nothing matches;
    // either way the current row stays as load() left it.
    for (int i = 0; at >= 0 && i < rows->rowCount(); ++i) {
        if (rows->cell(i, at) == current) {
            rows->setCurrent(i);
            return;
        }
    }
}

void ListWindow::refreshCurrent() {
    DataSet& rows = list();
    // Stays false when there is no current row, when the guarded read fails and when the row is
    // not found. All three end in refresh(), which loads the full list and so drops a search in
    // force.
    bool read = false;
    Msg::guard([&] {
        if (!rows.isOpen() || rows.current() < 0)
            return;
        // By its key alone: the row stays listed even when it no longer
        // matches the search that listed it.
        read = rows.refreshCurrent(
            FilteredQuery(config_.select, config_.key + QStringLiteral("=?"), config_.fixed, {}),
            QVariantList{rows.currentRow().value(config_.key)} + config_.fixedParams);
    });
    if (!read)
        refresh();
}

bool ListWindow::applySearch(const SearchCondition& condition) {
    // The condition is not kept anywhere, which is why a later load() or refresh() lists every row
    // again.
    return LoadGrid(config_, condition);
}

bool ListWindow::loadPage(int page, const SearchCondition& condition) {
    return LoadGrid(config_.pages.at(page).grid, condition);
}

bool ListWindow::hasRows() const {
    return list().isOpen() && !list().isEmpty();
}

void ListWindow::openDialog(QDialog* dialog) {
    // Takes ownership first, so the dialog is freed on every way out. A null from makeSearch shows
    // nothing.
    std::unique_ptr<QDialog> owned(dialog);
    if (owned)
        OpenModal(*owned);
}

void ListWindow::search() {
    if (config_.makeSearch)
        openDialog(config_.makeSearch(*this));
}

void ListWindow::exportGrid() {
    ExportGridToExcel(*currentGrid(), currentGridConfig().exporting);
}

void ListWindow::print() {
    DataSet* rows = currentGrid()->dataSet();
    // The print settings come from the same page as the rows, so template and messages fit the
    // visible tab. The config's own dataset serves only when the grid has none.
    PrintGridReport(rows ? *rows : list(), currentGridConfig().printing, this);
}
