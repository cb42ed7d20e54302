#pragma once
// The bill lists: the shared master–detail list over a bill's headers and
// lines, with the settle, records, delete, search, print, design and export
// actions every bill list has. A list is a BillListShape (tables, columns,
// messages, permissions); BillListConfig turns it into the ListConfig that
// the window shows. A bill without money (a stock transfer, a stocktaking)
// leaves `settle` and `records` out.
#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"
#include "purchase/billprint.h"
#include "purchase/logic/settle.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Db;

// Pay, refund or collect against the current bill when it is on account.
struct BillSettleAction {
    QString name = {}; // "TBtnFukuan"
    QString caption = {};
    QString hint = {};
    QString permission = {};
    SettleKind kind = SettleKind::SupplierPayment;
    QString dialog = {}; // the settle dialog's class name when not the kind's own
    // The fourth label of the dialog: this column of the bill (the
    // warehouse), or, when empty, the fixed text (the bill type).
    QString fourthColumn = {};
    QString fourthText = {};
    QString emptyMessage = {}; // no bill listed
    QString doneMessage = {};  // the bill is not on account
};

// The money records of the current bill, in its history window.
struct BillRecordsAction {
    QString name = {}; // "TBtnFukuan_history"
    QString caption = {};
    QString hint = {};
    QString emptyMessage = {};
    // Reads the bill's records and shows the window; false when the read failed.
    std::function<bool(const QString& billNo, QWidget* parent)> show = {};
};

// A line of the bill blocks the removal when the goods movement ledger holds
// a movement of this kind for its goods code (and serial, on a serial line).
struct BillLineCheck {
    QString mark = {};    // spzhd.bj: "tk", "xs", "ts"
    QString message = {}; // %1 the goods code, %2 its name
};

struct BillDeleteAction {
    QString hint = {};
    QString emptyMessage = {};
    QString emptyCaption = QStringLiteral("提醒");
    QList<BillLineCheck> lineChecks = {};
    QString question = {}; // %1: the bill number
    // One transaction; throws SaveRefused when the bill may not go.
    std::function<void(Db&, const QString& billNo)> remove = {};
};

// A print or design entry of the tool bar's menus.
struct BillMenuItem {
    QString name = {};
    QString caption = {};
};

struct BillListShape {
    QString caption = {};
    QSize size;
    QString hint = {}; // of the master grid

    // The bills: the header table, its columns in the list's order, and
    // the number, date, party and money columns the actions read.
    QString headerTable = {};
    QStringList headerFields = {};
    QString numberColumn = {};
    QString dateColumn = {};
    QString partyColumn = {};
    QString modeColumn = {}; // "挂帐" rows are drawn in red; none without money
    QString dueColumn = {}, doneColumn = {}, openColumn = {};
    QList<GridColumn> columns = {};

    // The lines, by the same number column.
    QString lineTable = {};
    QStringList lineFields = {};
    QList<GridColumn> lineColumns = {};

    std::optional<BillSettleAction> settle;
    std::optional<BillRecordsAction> records;
    BillDeleteAction removal;

    const BillPrint* billPrint = nullptr;
    BillMenuItem printOne, printAll;
    BillMenuItem designOne{QStringLiteral("pop_desinger_single")},
        designAll{QStringLiteral("pop_desinger_all")};
    // The operator columns of the list's gates: its delete and its two
    // design entries are this + "_delete", "_designer_single", "_designer_all".
    QString permissions = {};
    // The whole list's template; its empty message is the single bill's.
    QString printAllTemplate = {};
    GridExport exporting{.emptyMessage = QStringLiteral("表格内没有要导出的数据！")};

    CriterionSearchConfig search;
    // Makes the list's search dialog (its own class) over the config.
    std::function<QDialog*(const CriterionSearchConfig&, CriterionSearchDialog::Apply, QWidget*)> makeSearch =
        {};
};

// The list window's configuration; the handlers keep their own copy of the description.
ListConfig BillListConfig(const BillListShape& shape);

// The master as a search shows it: the bills with at least one line
// matching, once each, newest first.
ListGrid BillSearchGrid(const BillListShape& shape);

// The makeSearch of a list whose search dialog is the class D.
template <class D> auto BillSearchDialog() {
    return [](const CriterionSearchConfig& config, CriterionSearchDialog::Apply apply,
              QWidget* parent) -> QDialog* { return new D(config, std::move(apply), parent); };
}

// Columns of the bill grids. The first column of a grid carries the footer
// text, the second the count.
GridColumn BillNumberColumn(const QString& field, const QString& title, const QString& footer,
                            bool centred = false);
GridColumn BillCountColumn(const QString& field, const QString& title, int width);
GridColumn BillTextColumn(const QString& field, const QString& title, int width, bool centred = false);
// "###0.00", centred, with a sum footer unless told otherwise.
GridColumn BillMoneyColumn(const QString& field, const QString& title, int width, bool sum = true);
// Handler, operator and remark, ending every master grid.
QList<GridColumn> BillTailColumns(const QString& handlerField);

// The goods lines of a bill, as every bill list shows them below its bills.
struct BillLineLayout {
    QString numberField = {}, numberTitle = {};
    bool numberCentred = false;
    int codeWidth = 78;
    int nameWidth = 120;
    bool serialCentred = false;
    QString priceField = {}, priceTitle = {};
    int priceWidth = 70;
    int quantityWidth = 46;
};
QList<GridColumn> BillLineColumns(const BillLineLayout& layout);

// The search criteria every bill search ends with: the goods of its lines,
// the operator of its lines and the bill's remark.
QList<Criterion> BillLineCriteria(const QString& headerTable, const QString& lineTable);
// The goods of the lines alone: code, name, accessories, colour, unit, origin.
QList<Criterion> BillGoodsCriteria(const QString& lineTable);
// A criterion whose value is picked from the names of a dictionary.
Criterion NameCriterion(const QString& caption, const QString& column, const QString& itemsQuery);
// The payment (refund) mode: "现付" or "挂帐".
Criterion PayModeCriterion(const QString& caption, const QString& column);
