#pragma once
// The line dialog of the sales return: one sold line (`xsjl`) with the
// refund price and the quantity to take back, limited to what the sold line
// still holds. It adds a sold line to the picker's staging, edits a staged
// line, or edits a draft line of the return, as the mode below says.
//
// The sales return window hands its picker and this dialog the return they
// serve through the context below, set before it opens them.
#include "purchase/stocklinedialog.h"

// The shown return number and the return's customer (trimmed).
extern QString XsthPickBillNo;
extern QString XsthPickCustomer;
// Exactly one is true while the line dialog is open.
extern bool XsthAddFromPicker;
extern bool XsthEditFromPicker;
extern bool XsthEditFromBill;

// The draft key of the return XsthPickBillNo on this computer.
QString SalesReturnDraftKey();

// What the dialog shows of the sold line besides its goods.
struct SoldLineValues {
    StockLineValues goods; // available: the returnable quantity
    QString salesman, saleNo, warehouse;
    qint64 soldRow = 0; // the `xsjl` row; 0 for a line staged before lines named theirs
};

// The goods and sale of an `xsjl` row, the price paid for it and its
// returnable quantity.
SoldLineValues SoldLineOf(const Row& sold);
// The sale of a staged or draft line: the returnable row it names
// (`soldRow`), or else the row of customer XsthPickCustomer, sale `saleNo`
// and goods `code`: the row of the serial, or for a line without one a row
// without a serial. Nothing when the sale no longer has it.
std::optional<Row> ReturnableRow(Db& db, const QString& code, const QString& saleNo, const QString& serial,
                                 qint64 soldRow = 0);

// A staged or draft line of the return as the dialog edits it: its goods,
// price (`priceColumn`), quantity and serial, and what its sale (the number
// in `saleNoColumn`) still has to return.
SoldLineValues PickedLineOf(const Row& line, const QString& priceColumn, const QString& saleNoColumn);

const StockLineConfig& SalesReturnLineConfig();

class Tfrmxsth_select_add : public StockLineDialog {
    Q_OBJECT
public:
    explicit Tfrmxsth_select_add(QWidget* parent = nullptr);

    void fillSold(const SoldLineValues& values);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void ok() override;

private:
    // A refusal of a line already chosen, shown; true then.
    bool chosenAlready();
    void stage(Currency price, qint64 quantity, Currency amount);

    QLabel* Lbljsr;
    QLabel* Lblxsid;
    QLabel* Lblchck;
    QLabel* Lblch;
    QPushButton* BtnViewSellInfo;
    qint64 soldRow_ = 0;
};
