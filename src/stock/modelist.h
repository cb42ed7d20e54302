#pragma once
// The stock bill lists (transfers, stocktakings) in their two display modes:
// bill mode shows the bills (DBGridEh1, FDQuery1) over the lines of the
// current one (DBGridEh2, FDQuery2); detail mode shows in their place one
// row per line joined with its bill (DBGridEh3, FDQuery3). Both are loaded
// at opening and by a search; refresh, print and export act on the mode
// shown; a delete, in bill mode, removes the current bill through the
// list's removal. What a list differs in is data (ModeListShape).
#include "kit/ui/msg.h"
#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"
#include "purchase/billlist.h"

#include <functional>

class Db;
struct BillPrint;

struct ModeListShape {
    // The bills and their lines, joined by the number column both carry.
    // Names reach the statements, so they come from constants only.
    QString headerTable, lineTable, numberColumn;
    QStringList headerFields; // in the bill grid's order
    // Caption, size and the columns of the bills and their lines (the lines'
    // select too); the queries, tools and search are made by FinishModeList.
    ListConfig list;
    // The detail mode's grid: its select, columns, export and print.
    ListGrid details;
    // Made by FinishModeList: the bills as a search lists them, those with a
    // line matching, once each.
    ListGrid searchedBills;
    CriterionSearchConfig search;
    std::function<QDialog*(const CriterionSearchConfig&, CriterionSearchDialog::Apply, QWidget*)> makeSearch;

    // The current bill prints on its entry window's template, from its row.
    const BillPrint* billPrint = nullptr;
    BillMenuItem printOne, printAll, printDetails;
    GridPrint printAllGrid;
    struct Design {
        BillMenuItem item;
        ReportDesign design;
        DataRole rows;
    };
    QList<Design> designs;
    GridExport billExport;
    // The icon of the messages refusing a print in the other mode (a delete
    // there is warned about).
    Msg::Icon wrongModeIcon = Msg::Icon::Information;

    QString deletePermission;
    QString deleteInDetailMode;
    QString deleteEmpty;
    QString deleteQuestion; // %1: the bill's number
    // One transaction; throws SaveRefused when the bill may not go.
    std::function<void(Db&, const QString& billNo)> remove;
};

// A design item: the template opens in the designer after the gate on
// `permission`, with the columns of `rows` offered.
ModeListShape::Design ModeListDesign(const QString& name, const QString& caption, const QString& file,
                                     const QString& permission, DataRole rows);

// The list's configuration, its queries, tool bar and search made from the description.
ModeListShape FinishModeList(ModeListShape shape);

class ModeList : public ListWindow {
    Q_OBJECT
public:
    // `shape` has been through FinishModeList and outlives the window.
    ModeList(const ModeListShape& shape, QWidget* parent = nullptr);

    bool detailMode() const { return detailMode_; }
    void showBills();
    void showDetails();
    // The grid of the mode shown loaded again, any search dropped.
    void reload();
    // Both modes with the search's condition; false when a load failed.
    bool applyModeSearch(const SearchCondition& condition);
    void removeCurrent();
    void printOne();
    void printAll();
    void printDetails();
    void exportShown();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setMode(bool details);
    // False after the message when the mode shown is not the one wanted.
    bool inMode(bool details, const QString& message, Msg::Icon icon);

    const ModeListShape& shape_;
    DataGrid* DBGridEh3;
    bool detailMode_ = false;
    bool detailsLoaded_ = false;
};
