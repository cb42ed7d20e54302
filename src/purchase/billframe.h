#pragma once
// The bill-entry window of every bill (purchase receipt and return, sales-out
// and sales return, and the bills built the same way): a header of name
// boxes with bill number, date and payment mode; the bill's draft lines in a
// grid over the data module's FDQuery1; buttons and a pop-up menu to add,
// edit, delete and print lines; the part-payment dialog; the finish checks,
// the save and the close question. What differs between bills is data
// (BillConfig) and a few hooks that a small subclass fills in: its picker,
// its line edit dialog, its save and its part-payment member. A bill without
// money (stock transfer, stocktaking) turns the payment part off; a bill
// whose lines carry no amount or no serial leaves those columns empty.
#include "kit/db/currency.h"
#include "kit/grid/gridcolumn.h"
#include "kit/ui/basedialog.h"
#include "masterdata/quickaddtarget.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/nameboxes.h"
#include "purchase/partpayment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DataGrid;
class DataSet;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class Report;
struct BillPrint;

// A drop-down list of the header besides the name boxes (the sale type): on
// its first item at show and after a save.
struct BillChoice {
    QString name;    // "Cmbxslx"
    QString caption; // "销售类型："
    QStringList items;
    QString printMemo; // "Meo_xslx"; empty: not printed
};

struct BillConfig {
    QString objectName;
    QString caption;                   // "采购入库"
    QString heading;                   // "采购入库单"
    QString numberName, numberCaption; // "Lblrkdh", "入库单号："
    QString dateName, dateCaption;     // "DTrkrq", "入库日期："
    BillSeries billSeries;
    DraftTable drafts; // an empty amountColumn: the lines carry no amount
    // The column of the line's serial; empty: the serial checks are off.
    QString serialColumn = QStringLiteral("ch_id");
    QList<BillNameBox> boxes;
    // Laid out after the name boxes.
    QList<BillChoice> choices;
    // Boxes (objectNames) disabled once a pick leaves lines in the bill, and
    // enabled again when the lines are emptied or the bill is saved.
    QStringList pickLocks;
    // The locks also hold when the window opens on lines left from earlier.
    bool pickLocksAtOpen = false;
    // Two name boxes that may not name the same (trimmed text): checked when
    // the second passes its own checks; information, "提示", focus on it.
    struct Distinct {
        QString first, second; // objectNames
        QString message;
    };
    QList<Distinct> distinctBoxes;
    QString remarkName = QStringLiteral("Edtbz");
    QString remarkCaption = QStringLiteral("备　　注：");
    QList<GridColumn> columns;
    QString gridHint;
    bool newGoodsButton = false; // BtnAddNew and SubMenu_AddNew
    QString finishCaption = QStringLiteral("完成(&S)");
    // objectNames in tab order.
    QStringList tabOrder;

    // The payment part: mode box, part-payment button, the hidden labels of
    // the money-record number and of the part settled now. Off: none of
    // them, no money-record number, no part check, no money memos.
    bool payment = true;
    QString modeName, modeCaption; // "Cmbfkfs", "付款方式："
    QString partButtonName, partButtonCaption, partButtonHint;
    QString moneyNoName; // "Lblfkdh"
    QString partName;    // "Lblyifu"
    BillSeries moneySeries;

    // Messages. %1 in confirm is the bill number, in duplicateSerial the serial.
    QString noLines; // finish without lines
    QString duplicateSerial;
    bool serialsMustBeNew = false; // a serial in stock already stops finish and print
    QString partAbove;             // the part settled now is above the total
    QString confirm;
    QString closeQuestion;
    QString editEmpty;
    QString deleteEmpty;
    QString deleteAllEmpty;
    QString deleteQuestion = QStringLiteral("确实要删除当前明细商品？");
    QString deleteAllQuestion = QStringLiteral("确实要删除所有明细商品？");
    QString deleteAllItem = QStringLiteral("删除所有明细"); // the grid menu's item
    QString partEmpty; // part payment without lines
    QString printEmpty;
    QString saved;

    // The print of the bill being entered.
    const BillPrint* print = nullptr; // &ReceiptBillPrint
    // The print also refuses names not in their tables; off: it only wants
    // them filled in.
    bool printLooksUpNames = true;
};

// The line grid of a bill of goods lines; `priceColumn` and `priceTitle`
// name its price ("jhj" 进价 on a receipt, "dj" 单价 elsewhere).
QList<GridColumn> BillLineColumns(const QString& priceColumn, const QString& priceTitle);

class BillFrame : public BaseDialog, public QuickAddTarget {
    Q_OBJECT
public:
    explicit BillFrame(const BillConfig& config, QWidget* parent = nullptr);

    const BillConfig& config() const { return config_; }
    DataSet& lines() const;
    DataGrid* grid() const { return grid_; }

    QString billNo() const;
    // Empty without the payment part.
    QString moneyNo() const;
    QDate billDate() const;
    QString draftKey() const;
    QComboBox* nameBox(const QString& name) const;
    QComboBox* choiceBox(const QString& name) const;
    // Trimmed.
    QString nameText(const QString& name) const;
    // Empty without the payment part.
    QString paymentMode() const;
    QString remark() const;
    // "0" without the payment part.
    QString partText() const;
    QComboBox* quickAddBox(QuickAddBox box) override;

    // The handlers of the buttons and menu items.
    void addLines();
    void editLine();
    void deleteLine();
    void deleteAllLines();
    void printBill();
    void addNewGoods();
    void partPayment();
    void finish();

protected:
    // The bill's picker; the frame reloads the lines afterwards.
    virtual void pickLines() = 0;
    // The line edit dialog on the current line (there is one).
    virtual void editCurrentLine() = 0;
    virtual void openNewGoods() {}
    // Writes the bill in one transaction, the lines being the draft rows of
    // `lineIds` in the order shown. Throws SaveRefused or DbError, having
    // written nothing.
    virtual void saveBill(const QList<qint64>& lineIds) = 0;
    // Asked for only when the payment part is on; none after the bill's
    // own refusal was shown.
    virtual PartPaymentDialog* makePartPayment(PartPaymentTarget) { return nullptr; }
    // The last line went: the header locks of the bill come off.
    virtual void linesEmptied() {}
    // The bill's own header checks, after those of its name boxes; false
    // after a message stops the finish, the print or the save on closing.
    enum class Check { Finish, Close, Print };
    virtual bool extraHeaderChecks(Check) { return true; }
    // The bill's own memos of the print, after the frame's.
    virtual void extraPrintMemos(Report&) {}

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // The header grid: subclasses add their own boxes to it.
    QGridLayout* headerLayout() const { return header_; }

private:
    struct Walk {
        QStringList serials;
        Currency total;
    };

    void open();
    void numberBill();
    void openLines();
    void dateChanged();
    void fillNameBoxes();
    bool hasRows() const;
    void afterLinesChanged();
    void resetHeader();
    bool headerChecks(Check check);
    // False after the message when box `box` names what an earlier one does.
    bool distinctFromEarlier(int box);
    Walk walkLines() const;
    bool serialChecks(const Walk& walk);
    bool partCheck(const Walk& walk);
    bool confirmAndSave();
    bool save();
    // Clears the bill for the next one, the one shown being saved.
    void takeNextBill();
    // Whether an action may go on with the bill: a save of it whose end is
    // not known yet is settled first and the operator told; while it cannot
    // be, nothing is done with the bill. One found saved leaves the next
    // bill in the window, and the action goes on only when `afterSaved`.
    bool settled(bool afterSaved = false);
    bool closeQuestion();
    void fillPrintMemos(Report& report, const Walk& walk);
    void applyPickLocks();
    void focusBillStart();

    const BillConfig& config_;
    QLabel* number_;
    QDateEdit* date_;
    QComboBox* mode_ = nullptr;
    QPushButton* partButton_ = nullptr;
    QLineEdit* remark_;
    QLabel* moneyNo_ = nullptr;
    QLabel* part_ = nullptr;
    QList<QComboBox*> boxes_;
    QList<QComboBox*> choices_;
    QGridLayout* header_;
    DataGrid* grid_;
    QMenu* menu_;
    QPushButton* BtnAddSP;
    bool shown_ = false;
    bool closing_ = false;
    // The last save's commit lost its answer and its end is not known (the
    // connection's number of that save; 0: none): the bill, its number and
    // its lines stay as they are until it is.
    quint64 doubt_ = 0;
    // The total the part settled now was confirmed against: the mode the
    // part-payment dialog chose holds for that total only.
    std::optional<Currency> partTotal_;
};
