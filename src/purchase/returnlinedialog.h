#pragma once
// What the two line dialogs of the purchase return share: the holding's
// goods shown in the group box "商品信息", the quantity still available
// (red), the return price and quantity. The entry dialog adds the list of
// serials in stock to tick, the edit dialog one serial.
//
// The return window hands the dialogs and its picker the return they serve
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

// The shown return number, its warehouse and supplier (trimmed).
extern QString CgthPickBillNo;
extern QString CgthPickWarehouse;
extern QString CgthPickSupplier;
// True while the edit dialog edits a draft line of the return, false while
// it edits a line staged in the picker.
extern bool ThspEditFromBill;

// The return's quantities of goods item `code`, in the holding of
// CgthPickSupplier in CgthPickWarehouse (0 when there is none), staged in
// the picker and drafted on the return CgthPickBillNo.
qint64 ReturnHolding(Db& db, const QString& code);
qint64 ReturnStaged(Db& db, const QString& code);
qint64 ReturnDrafted(Db& db, const QString& code);

// What the opener shows in the dialog before it opens it.
struct ReturnLineValues {
    QString spbh, spmc, peijian, ys, dw, cd;
    qint64 available = 0;
    QString price = QStringLiteral("0");
    QString quantity = QStringLiteral("1");
    QString serial; // the edit dialog's serial
};

class ReturnLineDialog : public BaseDialog {
    Q_OBJECT
public:
    virtual void fill(const ReturnLineValues& values);

protected:
    ReturnLineDialog(const QString& caption, const QString& quantityDefault, QWidget* parent);

    void done(int result) override;
    // The price typed (a blank price is 0); nothing after a message.
    std::optional<Currency> checkedPrice();
    qint64 available() const;
    // Stages one line in the picker's staging grid (FDQy_Temp).
    void stage(Currency price, qint64 quantity, const QString& serial);
    virtual void ok() = 0;

    QGridLayout* form_;    // the group box's rows; subclasses add the serial rows
    QHBoxLayout* buttons_; // Btnok, Btnclose
    QLabel* Lblspbh;
    QLabel* Lblspmc;
    QLabel* Lblpeijian;
    QLabel* Lblys;
    QLabel* Lbldw;
    QLabel* Lblcd;
    QLabel* Lblkcsl;
    NumberBox* Edtthjg;
    NumberBox* Edtthsl;
    QPushButton* Btnok;
    QPushButton* Btnclose;
};
