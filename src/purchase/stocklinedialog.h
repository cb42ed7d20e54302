#pragma once
// The line dialogs of a bill that takes goods out of one stock holding
// (purchase return, sales out): the holding's goods shown in the group box
// "商品信息", the quantity still available (red), the price and quantity.
// The entry dialog adds the serials in stock to tick, the edit dialog one
// serial. A bill configures them with its control names, captions,
// messages and stock context; every such bill gets what one gets.
#include "kit/db/currency.h"
#include "kit/db/db.h"
#include "kit/ui/basedialog.h"
#include "purchase/lineform.h"

#include <QStringList>
#include <optional>

class NumberBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

// What the opener shows in the dialog before it opens it.
struct StockLineValues {
    QString spbh, spmc, peijian, ys, dw, cd;
    QString supplier; // of the holding, where the line brings its own
    qint64 available = 0;
    QString price = QStringLiteral("0");
    QString quantity = QStringLiteral("1");
    QString serial; // the edit dialog's serial
};

// The goods of a holding or line row; the supplier too where the row's
// holding decides it (the sale).
StockLineValues StockLineValuesOf(const Row& row, bool withSupplier = false);

struct StockLineConfig {
    // The group box: the available stock label, the price and quantity
    // boxes, by objectName and caption.
    QString availableBox, availableCaption;
    QString priceBox, priceCaption; // no price box when empty: lines without money
    QString quantityBox, quantityCaption;
    // Leaving the price box points out a price below the cost price.
    bool warnBelowCost = false;
    // The holding's supplier shown among the goods (Lblghs); none when empty.
    QString supplierCaption;

    // The entry dialog.
    QString entryName, entryCaption;
    QString serialBoxCaption, serialListCaption;
    // The typed serial comes first (tab order, first focus), else the price.
    bool serialBoxFirst = false;
    QString historyButton, historyTip;
    void (*openHistory)(const QString& code, const QString& name, QWidget* parent) = nullptr;
    QString nothingToTick, nothingToUntick;
    // A holding with one serial opens with it ticked.
    bool tickSingleSerial = false;
    QString zeroQuantity, overStock, noSerialTicked, serialCountDiffers;
    bool focusListOnCountDiffers = true;
    // The bill's refusal of the ticked serials (or, without serials, of the
    // holding) already on its lines or staged: the message ("提醒"), or
    // empty. None: nothing refused here.
    QString (*entryRefusal)(Db& db, const StockLineValues& goods, const QStringList& serials) = nullptr;

    // The edit dialog.
    QString editName, editCaption, editSerialCaption;
    QString emptyQuantity, serialNotHeld /* %1: the serial */, overStockWithOthers;
    QString previousSerialName = QStringLiteral("Lblch"); // hidden label of the line's serial
    QString serialRequired = QStringLiteral(
        "如果不输入串号，而之前入库又有串号，那么本次不输入\r\n\r\n串号将可能导致软件出现错误！");
    // The bill's refusal of a changed serial already on its lines or staged
    // ("提醒"), or empty. None: nothing refused here.
    QString (*editRefusal)(Db& db, const QString& code, const QString& supplier, const QString& serial,
                           bool fromBill) = nullptr;

    // The stock context the bill sets before it opens a dialog: whether the
    // edit dialog edits a draft line of the bill (FDQuery1, price in `dj`)
    // or a line staged in the picker (FDQy_Temp, price in `jhj`), the
    // warehouse, and the supplier of the holding. Without a supplier each
    // line comes from the holding in its values, and staged lines carry it
    // in `ghs`.
    const bool* editFromBill = nullptr;
    const QString* warehouse = nullptr;
    const QString* supplier = nullptr;
    // The quantity of goods item `code` from the holding on the bill's draft
    // lines (fromBill) or staged in the picker.
    qint64 (*linesOfHolding)(Db& db, const QString& code, const QString& supplier, bool fromBill) = nullptr;
};

class StockLineDialog : public BaseDialog {
    Q_OBJECT
public:
    virtual void fill(const StockLineValues& values);

protected:
    StockLineDialog(const StockLineConfig& config, const QString& caption, const QString& quantityDefault,
                    QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    // The price typed (a blank price is 0); nothing after a message.
    std::optional<Currency> checkedPrice();
    // The line's price times `quantity`; nothing after a message that names
    // the figure the file cannot keep (see CheckedLineAmount).
    std::optional<Currency> checkedAmount(Currency price, qint64 quantity);
    // The quantity typed, a whole number other than 0; nothing after a
    // message.
    std::optional<qint64> checkedQuantity();
    qint64 available() const;
    QString holdingSupplier() const;
    // The goods shown, with the holding's supplier.
    StockLineValues shownGoods() const;
    virtual void ok() = 0;

    const StockLineConfig& config_;
    QGridLayout* form_;    // the group box's rows; subclasses add the serial rows
    QHBoxLayout* buttons_; // Btnok, Btnclose
    GoodsLabels goods_;
    QLabel* available_;
    QLabel* supplierLabel_ = nullptr; // with a supplier caption
    NumberBox* price_ = nullptr;      // none without a price caption
    NumberBox* quantity_;
    QPushButton* Btnok;
    QPushButton* Btnclose;

private:
    void warnBelowCost();

    QString supplier_;
};

// Price and quantity of one holding, and its serials in stock ticked in a
// list (or found by typing one); quantity follows the ticks. OK stages the
// line in the picker, one line per ticked serial.
class StockLineEntryDialog : public StockLineDialog {
    Q_OBJECT
public:
    // The serials in stock of the holding, shown unticked.
    void setSerials(const QStringList& serials);
    void fill(const StockLineValues& values) override;

protected:
    StockLineEntryDialog(const StockLineConfig& config, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ok() override;

private:
    void findSerial();
    // How a serial is ticked from the keyboard, said when none is.
    QString tickHow() const;
    void tickAll(bool on);
    int ticked() const;
    void countTicked();
    void stage(Currency price, qint64 quantity, const QString& serial);

    QLabel* Lblghs = nullptr; // the line's holding, when lines bring their own
    QLineEdit* Edtch;
    QListWidget* CheckList;
    QMenu* PopupMenu1;
    QPushButton* BitBtn1;
};

// Price, quantity and serial of one line, written back at OK.
class StockLineEditDialog : public StockLineDialog {
    Q_OBJECT
public:
    void fill(const StockLineValues& values) override;

protected:
    StockLineEditDialog(const StockLineConfig& config, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void ok() override;

private:
    QLineEdit* Edtch;
    QLabel* Lblch; // the serial the line had
};
