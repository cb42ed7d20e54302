#pragma once
// What the two line dialogs of the purchase receipt share: the goods shown
// in the group box "商品信息", the line's accessories and colour, its
// purchase price and quantity, and the button to the goods item's purchase
// history. The entry dialog adds the serial memo, the edit dialog one serial.
#include "kit/db/currency.h"
#include "kit/db/db.h"
#include "kit/ui/basedialog.h"

#include <optional>

class NumberBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// What the opener shows in the dialog before it opens it.
struct ReceiptLineValues {
    QString spbh, spmc, peijian, ys, dw, cd;
    QString stock;     // current stock of the goods item
    QString lastPrice; // last purchase price, two decimals
    QString lastDate;  // last purchase date
    QString price = QStringLiteral("0");
    QString quantity = QStringLiteral("1");
    QString serial; // the edit dialog's serial
};

// The values of a receipt line (a draft or a staged row: both carry spbh …
// cd, jhj, sl, ch_id) with the goods item's stock and last purchase.
ReceiptLineValues ReceiptLineValuesOf(Db& db, const Row& line);

class ReceiptLineDialog : public BaseDialog {
    Q_OBJECT
public:
    // The values shown; the colour list is filled when the dialog shows.
    virtual void fill(const ReceiptLineValues& values);

protected:
    explicit ReceiptLineDialog(const QString& caption, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // The price and quantity typed, after their checks (a blank price is 0,
    // a blank or 0 quantity 1); nothing after a message.
    std::optional<Currency> checkedPrice();
    std::optional<qint64> checkedQuantity();
    // The line's amount; nothing after a message that names the figure the
    // file cannot keep (see CheckedLineAmount).
    std::optional<Currency> checkedAmount(Currency price, qint64 quantity);
    virtual void ok() = 0;

    QGridLayout* form_;    // the group box's rows; subclasses add the serial row
    QHBoxLayout* buttons_; // Btnok, BtnJhinfo, Btnclose
    QLabel* Lblspbh;
    QLabel* Lblspmc;
    QLineEdit* Edtpeijian;
    QComboBox* Cmbys;
    QLabel* Lbldw;
    QLabel* Lblcd;
    QLabel* Lbldqkc;
    QLabel* Lblscjj;
    QLabel* Lblscjhrq;
    NumberBox* Edtjhjg;
    NumberBox* Edtjhsl;
    QPushButton* Btnok;
    QPushButton* BtnJhinfo;
    QPushButton* Btnclose;

private:
    bool shown_ = false;
};
