#pragma once
// What the two sales line dialogs share: the holding's goods shown in the
// group box "商品信息", the stock still free (red), the sale price (a price
// below the cost price is pointed out) and the quantity. The entry dialog
// adds the serials in stock to tick, the edit dialog one serial.
//
// The sales-out window hands its picker and the dialogs the bill they serve
// through the context below, set before it opens them.
#include "kit/db/currency.h"
#include "kit/db/db.h"
#include "kit/ui/basedialog.h"

#include <optional>

class NumberBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The shipping warehouse (trimmed), the shown bill number, and whether the
// bill sells wholesale (the picker then proposes the wholesale price).
extern QString XsckPickWarehouse;
extern QString XsckPickBillNo;
extern bool XsckPickWholesale;
// True while the edit dialog edits a draft line of the bill, false while it
// edits a line staged in the picker.
extern bool XsspEditFromBill;

// The draft key of the bill XsckPickBillNo on this computer.
QString SalesDraftKey();
// Quantities of goods item `code` from the holding of `supplier` in
// XsckPickWarehouse: staged in the picker, and on the bill's draft lines.
qint64 SalesStagedFrom(Db& db, const QString& code, const QString& supplier);
qint64 SalesDraftedFrom(Db& db, const QString& code, const QString& supplier);

// What the opener shows in the dialog before it opens it.
struct SaleLineValues {
    QString spbh, spmc, peijian, ys, dw, cd;
    QString supplier; // of the holding the line comes from
    qint64 available = 0;
    QString price = QStringLiteral("0");
    QString quantity = QStringLiteral("1");
    QString serial; // the edit dialog's serial
};

class SaleLineDialog : public BaseDialog {
    Q_OBJECT
public:
    virtual void fill(const SaleLineValues& values);

protected:
    SaleLineDialog(const QString& caption, const QString& quantityDefault, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    // The price typed (a blank price is 0); nothing after a message.
    std::optional<Currency> checkedPrice();
    qint64 available() const;
    QString supplier() const { return supplier_; }
    virtual void ok() = 0;

    QGridLayout* form_;    // the group box's rows; subclasses add the serial rows
    QHBoxLayout* buttons_; // Btnok, Btnclose
    QLabel* Lblspbh;
    QLabel* Lblspmc;
    QLabel* Lblpeijian;
    QLabel* Lblys;
    QLabel* Lbldw;
    QLabel* Lblcd;
    QLabel* Lbldqkc;
    NumberBox* Edtxsjg;
    NumberBox* Edtxssl;
    QPushButton* Btnok;
    QPushButton* Btnclose;

private:
    // Leaving the price box: a price below the goods item's cost price is
    // only pointed out.
    void warnBelowCost();

    QString supplier_;
};
