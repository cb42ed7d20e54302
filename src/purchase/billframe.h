#pragma once
// The bill-entry window of every bill (purchase receipt and return, sales-out
// and sales return, and the bills built the same way): a header of name
// boxes with bill number, date and payment mode; the bill's draft lines in a
// grid over the data module's FDQuery1; buttons and a pop-up menu to add,
// edit, delete and print lines; the part-payment dialog; the finish checks,
// the save and the close question. What differs between bills is data
// (BillConfig) and a few hooks that a small subclass fills in: its picker,
// its line edit dialog, its save and its part-payment member.
#include "kit/db/currency.h"
#include "kit/grid/gridcolumn.h"
#include "kit/ui/basedialog.h"
#include "masterdata/logic/quicklocate.h"
#include "masterdata/quickaddtarget.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"
#include "purchase/partpayment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// A name box of the header (supplier, warehouse, handler, customer).
struct BillNameBox {
    QString name;  // objectName of the combo, "Cmbgys"
    QString label; // "供 货 商："
    QString hint;
    QString listSql; // its items, in order
    LocateKind locate;
    QString quoteMessage; // a quote refused on leaving the box ("定位失败")
    QString existsSql;    // one `?`: the trimmed name; counts its rows
    QString emptyMessage; // information, "提示"
    // A name not in its table is refused (warning, "错误"), or let through
    // after a Yes to the question (caption "提示").
    enum class Missing { Refuse, Ask } missing = Missing::Refuse;
    QString missingMessage;
    QString printMemo; // "Meo_Ghs"
    // The quick-add button beside the box; none when addName is empty.
    QString addName;
    QString addHint;
    QuickAddBox quickAdd = QuickAddBox::Supplier;
    std::function<QDialog*(QuickAddTarget&, QWidget*)> makeQuickAdd;
};

struct BillConfig {
    QString objectName;
    QString caption;                   // "采购入库"
    QString heading;                   // "采购入库单"
    QString numberName, numberCaption; // "Lblrkdh", "入库单号："
    QString dateName, dateCaption;     // "DTrkrq", "入库日期："
    QString modeName, modeCaption;     // "Cmbfkfs", "付款方式："
    QString partButtonName, partButtonCaption, partButtonHint;
    QString moneyNoName; // hidden label of the money-record number, "Lblfkdh"
    QString partName;    // hidden label of the part settled now, "Lblyifu"
    BillSeries billSeries;
    BillSeries moneySeries;
    DraftTable drafts;
    QList<BillNameBox> boxes;
    QList<GridColumn> columns;
    QString gridHint;
    bool newGoodsButton = false; // BtnAddNew and SubMenu_AddNew
    // objectNames in tab order.
    QStringList tabOrder;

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
    QString partEmpty; // part payment without lines
    QString printEmpty;
    QString saved;

    // The print of the bill being entered.
    QString printTemplate;                  // "cgrkd.rmf"
    QString numberMemo;                     // "Meo_Rkdh"
    QString modeMemo;                       // "Meo_fkfs"
    QString dueMemo, settledMemo, openMemo; // "Meo_yfje", "Meo_yf", "Meo_wfje"
};

class BillFrame : public BaseDialog, public QuickAddTarget {
    Q_OBJECT
public:
    explicit BillFrame(const BillConfig& config, QWidget* parent = nullptr);

    const BillConfig& config() const { return config_; }
    DataSet& lines() const;
    DataGrid* grid() const { return grid_; }

    QString billNo() const;
    QString moneyNo() const;
    QDate billDate() const;
    QString draftKey() const;
    QComboBox* nameBox(const QString& name) const;
    // Trimmed.
    QString nameText(const QString& name) const;
    QString paymentMode() const;
    QString remark() const;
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
    virtual PartPaymentDialog* makePartPayment(PartPaymentTarget target) = 0;
    // The last line went: the header locks of the bill come off.
    virtual void linesEmptied() {}

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // The header grid: subclasses add their own boxes to it.
    QGridLayout* headerLayout() const { return header_; }

private:
    enum class Mode { Finish, Close, Print };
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
    bool headerChecks(Mode mode);
    Walk walkLines() const;
    bool serialChecks(const Walk& walk);
    bool partCheck(const Walk& walk);
    bool confirmAndSave();
    bool save();
    bool closeQuestion();
    void fillPrintMemos(Report& report, const Walk& walk);
    void showError(const std::exception& e);

    const BillConfig& config_;
    QLabel* number_;
    QDateEdit* date_;
    QComboBox* mode_;
    QPushButton* partButton_;
    QLineEdit* Edtbz;
    QLabel* moneyNo_;
    QLabel* part_;
    QList<QComboBox*> boxes_;
    QGridLayout* header_;
    DataGrid* grid_;
    QMenu* menu_;
    QPushButton* BtnAddSP;
    bool shown_ = false;
    bool closing_ = false;
};
