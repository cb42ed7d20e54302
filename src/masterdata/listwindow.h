#pragma once
// The list window every list of the program is built from: a tool bar over a
// master grid, with an optional detail grid that follows the master's current
// row, or over tabs of pages, each a grid with its own footer (the
// enquiries). Every grid shows a dataset of the data module, loaded from the
// query its ListGrid describes; refresh, search, export and print are written
// once here. A window differs from another only by its ListConfig and, where
// it must, a few handlers of its own.
#include "app/logic/dm.h"
#include "kit/grid/gridcolumn.h"
#include "kit/xlsx/exportgrid.h"
#include "masterdata/gridprint.h"
#include "masterdata/logic/searchwhere.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DataGrid;
class ListWindow;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

// A shared dataset of the data module by its role (&TDM::FDQuery1 for a
// bill list's master, &TDM::FDQuery8 for a dictionary, ...): the config is
// static, the data module is not.
using DataRole = std::unique_ptr<DataSet> TDM::*;
DataSet& RoleDataSet(DataRole role);

// One grid of a list and the query behind it.
struct ListGrid {
    QString name = QStringLiteral("DBGridEh1"); // the grid's objectName
    DataRole data = &TDM::FDQuery8;
    QString table;                      // what posts and deletes on the dataset write
    QString select;                     // the query without where and order
    QStringList fixed;                  // conditions that always hold, after a search's
    QVariantList fixedParams;           // the values of the `?` marks in `fixed`, in order
    QString order;                      // "order by ..."
    QString key = QStringLiteral("id"); // finds a row again after a refresh
    QList<GridColumn> columns;
    QString hint;
    RowColorRule rowColors;
    GridExport exporting;
    GridPrint printing;
};

// Opens the grid's dataset with the condition (none: every row). A failure
// is shown and leaves the dataset closed, so the grid stays empty until the
// next load; false then.
bool LoadGrid(const ListGrid& grid, const SearchCondition& condition = {});

// The grid of a ListGrid's name, hint, columns, colours and dataset.
DataGrid* MakeListGrid(const ListGrid& shape, QWidget* parent);

// A button of the tool bar. With a menu, the button opens it and the items
// run instead (print one bill or all). A tool without a name is a separator.
struct ListTool {
    QString name;
    QString caption;
    std::function<void(ListWindow&)> run = {};
    // Asked when the window is built; none: always enabled.
    std::function<bool()> enabled = {};
    QString hint = {};
    QList<ListTool> menu = {};
    // The operator column the gate asks before `run`; none: no gate.
    QString permission = {};
};

// The lines of the master's current row, read again whenever that row
// changes: `column` = the master's `masterColumn`, bound.
struct DetailGrid : ListGrid {
    QString masterColumn;
    QString column;
    int height = 141;
    // A double click on a data row, and the right-click menu (PopupMenu2).
    std::function<void(ListWindow&)> activate = {};
    QList<ListTool> popup = {};
};

// A tab of an enquiry.
struct ListPage {
    QString name; // the tab page's objectName
    QString caption;
    ListGrid grid;
};

// The master grid is the config's own ListGrid part; it is not shown when
// the window has pages.
struct ListConfig : ListGrid {
    QString caption;
    bool resizable = false; // fixed single border otherwise
    QSize size;
    QList<ListTool> tools;
    // A double click on a data row of the master grid.
    std::function<void(ListWindow&)> activate;
    // The master grid's right-click menu (PopupMenu1); none: no menu.
    QList<ListTool> popup;
    // The search dialog, handed the window to load (applySearch).
    std::function<QDialog*(ListWindow&)> makeSearch;
    std::optional<DetailGrid> detail;
    QList<ListPage> pages;
    bool loadOnShow = true;
};

// The standard buttons, with their usual names and captions.
ListTool SearchTool();
ListTool RefreshTool();
ListTool ExportTool(const QString& caption);
ListTool PrintTool(const QString& caption = QStringLiteral("打印(&P)"));
ListTool CloseTool();
ListTool Separator();
// A menu item that opens the template in the designer, with the list's
// columns offered.
ListTool DesignTool(const QString& name, const QString& caption, const ReportDesign& design);

class ListWindow : public QDialog {
    Q_OBJECT
public:
    explicit ListWindow(const ListConfig& config, QWidget* parent = nullptr);

    const ListConfig& config() const { return config_; }
    // The master grid; nullptr when the window has pages.
    DataGrid* grid() const { return grid_; }
    DataGrid* detailGrid() const { return detailGrid_; }
    DataGrid* pageGrid(int page) const { return pageGrids_.value(page); }
    QTabWidget* pages() const { return tabs_; }
    // What export and print act on: the master, or the current page.
    DataGrid* currentGrid() const;
    const ListGrid& currentGridConfig() const;
    DataSet& list() const;
    // The list is open and holds rows.
    bool hasRows() const;

    // Every row, any search dropped: the master (its detail follows), or
    // every page.
    void load();
    // load(), then the row that was current is current again where it is
    // still listed.
    void refresh();
    // The master's current row read again by its key (after a dialog wrote
    // to it), the rest of the list, a search in force and the order left
    // alone; its detail follows. Falls back to refresh() when the row is gone.
    void refreshCurrent();
    // The master with the condition in force (the search dialogs).
    bool applySearch(const SearchCondition& condition);
    bool loadPage(int page, const SearchCondition& condition = {});
    void search();
    void exportGrid();
    void print();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // Puts a panel (an enquiry's criteria) between the tool bar and the grids.
    void addAboveGrids(QWidget* panel);
    // Shows a dialog of the list modally and frees it.
    void openDialog(QDialog* dialog);

private:
    QToolBar* makeToolBar();
    // The grid's right-click menu of these items; none without items.
    void addPopup(DataGrid* grid, const QList<ListTool>& items, const QString& name);
    void reloadDetail();
    QList<DataSet*> dataSets() const;

    const ListConfig& config_;
    QVBoxLayout* layout_;
    DataGrid* grid_ = nullptr;
    DataGrid* detailGrid_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QList<DataGrid*> pageGrids_;
    bool shown_ = false;
};
