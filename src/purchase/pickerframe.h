#pragma once
// The goods picker of every bill: search boxes over an upper grid of goods
// or stock holdings (FDQuery8), a lower grid of the lines picked so far,
// pop-up menus on both, OK and Cancel, and the question on closing with
// lines. What a bill's picker differs in is data (PickerConfig) and a few
// hooks: the line dialog a pick opens, the one that edits a picked line and
// the copy of staged lines into the bill.
//
// With staging, the lines gather in `templssp` (FDQy_Temp) under this
// computer's name, its own emptied at every opening, and are copied into the bill's draft lines on closing,
// in one transaction. Without, the line dialogs write the bill's draft lines directly and the lower grid
// (FDQuery2) shows them all, picked at this opening or an earlier one.
#include "kit/grid/gridcolumn.h"
#include "masterdata/logic/quicklocate.h"
#include "masterdata/logic/searchwhere.h"
#include "purchase/logic/drafts.h"

#include "masterdata/quicklocate.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class DataGrid;
class DataSet;
class QCheckBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QWidget;
class Row;

struct PickerSearchBox {
    QString name = {};    // "Edtspbh"
    QString caption = {}; // "商品编号："
    QString column = {};  // the typed text is looked for as part of it
    // A combo box of these items, quick-located on leaving; empty: an edit.
    QString listSql = {};
    LocateKind locate = LocateKind::Category;
    QString locateHint = {};
    QString quoteMessage = {};
    bool serial = false; // a handset's serial, found in any writing
};

// An edit box that finds the typed text as part of `column`.
PickerSearchBox SearchBox(const QString& name, const QString& caption, const QString& column);

struct PickerConfig {
    QString objectName;
    QString caption;
    QList<PickerSearchBox> searchBoxes; // three to a row

    // The upper grid.
    QString goodsTable;  // "kcxx"
    QString goodsSelect; // "select * from kcxx"
    QString goodsOrder;  // "order by id"
    // The catalogue's goods columns with their stored layout, or these.
    bool catalogueColumns = false;
    QList<GridColumn> goodsColumns;
    QString goodsHint = QStringLiteral("双击或按回车选取商品，单击鼠标右键，弹出快捷菜单！");
    // A check box beside the search boxes that lists only the rows with
    // stock: ticked, the list ignores the search boxes; a search keeps the
    // condition while it is ticked; unticked, everything is listed again.
    // No box when the name is empty.
    QString stockCheckName;    // "CheckBox1"
    QString stockCheckCaption; // "只显示有库存"
    QString stockCondition;    // "sprkinfo.rksl>0", constant text
    // A condition the search and the stock check box keep but showing all
    // does not (a holding whose goods item is gone), constant text; none
    // when empty.
    QString pickableCondition;
    // A date range under the search boxes (DT1 "至" DT2, both ends included)
    // that every listing of the upper grid keeps; from `dateDaysBack` days
    // ago to today at every opening. No range when the column is empty.
    QString dateColumn;  // "rkrq", constant text
    QString dateCaption; // "进货日期："
    QString dateNote;    // "←可选择时间段", in red
    int dateDaysBack = 30;

    // The lower grid.
    bool staging = true;
    DraftTable drafts; // without staging: the bill's line table
    QList<GridColumn> lineColumns;
    QString linesHint = QStringLiteral("双击或按回车修改商品，单击鼠标右键，弹出快捷菜单！");
    // OK refuses a serial picked twice; empty: lines carry no serial.
    QString serialColumn;

    // Messages; %1 in duplicateSerial is the serial.
    QString noGoods;
    QString editEmpty;
    QString deleteEmpty;
    QString deleteQuestion = QStringLiteral("确实要删除当前明细商品？");
    QString deleteAllQuestion = QStringLiteral("确实要删除所有明细商品？");
    QString duplicateSerial;
    QString okEmpty;
    QString keepQuestion; // closing with lines, not confirmed
    // Whether an OK refused for want of lines still counts as confirmed, so
    // that lines picked afterwards are kept without the close question.
    bool emptyOkConfirms = true;
};

// The lower grid of a picker whose lines carry goods, price, quantity and
// serial (receipt, return, sale); `priceTitle` names the price column.
QList<GridColumn> PickedLineColumns(const QString& priceTitle);

// A picker over the stock holdings of a warehouse (`sprkinfo` with its
// goods item): the six search boxes, "只显示有库存", staged lines with
// serials and the messages such pickers share. The bill adds its caption,
// query, upper columns and its own messages.
PickerConfig HoldingPickerConfig();

class PickerFrame : public QDialog {
    Q_OBJECT
public:
    explicit PickerFrame(const PickerConfig& config, QWidget* parent = nullptr);

    const PickerConfig& config() const { return config_; }
    // The computer whose staged lines this picker shows and copies.
    const QString& computer() const { return computer_; }
    DataSet& goods() const;
    // The staged lines, or the bill's draft lines without staging.
    DataSet& lines() const;

    void search();
    void clearConditions();
    void showAll();
    void pickGoodsLine();
    void editPickedLine();
    void deletePickedLine();
    void deleteAllPicked();
    void confirm();
    // Ticking the stock check box; unticking lists everything.
    void stockOnlyChanged(bool on);

protected:
    // The line dialog on the current goods row.
    virtual void pickGoods(const Row& goods) = 0;
    // The line dialog on the current picked line (there is one).
    virtual void editLine(const Row& line) = 0;
    // With staging: the staged lines into the bill's draft lines and the
    // staging table emptied. The frame holds the transaction.
    virtual void copyStaged() {}
    // Without staging: the draft key of the bill's lines.
    virtual QString draftKey() const { return {}; }
    // A condition every listing of the upper grid keeps (a warehouse).
    virtual SearchCondition fixedCondition() const { return {}; }

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openGoods(const SearchCondition& condition);
    void openLines();
    bool hasLines() const;
    qint64 storedLines();
    QStringList storedSerials();
    // Shows the first serial picked twice; true then.
    bool serialPickedTwice();
    void emptyLines();
    // The search condition (box, date or check box) that holds `focus`.
    QWidget* conditionWith(QWidget* focus) const;
    // Enter in a search condition: the search, then the goods grid when it
    // lists anything.
    void searchFrom(QWidget* condition);
    // Whether the close may go on.
    bool closeQuery();
    bool copyLines();

    const PickerConfig& config_;
    const QString computer_;
    QList<QWidget*> boxes_;
    // The look-up each combo box runs on leaving.
    QHash<QWidget*, QuickLocateConfig> locates_;
    QCheckBox* stockOnly_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    DataGrid* DBGridEh1;
    DataGrid* DBGridEh2;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    // Set by OK, cleared by Cancel and at every opening: a confirmed picker
    // keeps its lines on closing without asking.
    bool confirmed_ = false;
    bool shown_ = false;
    bool closed_ = false;
};
