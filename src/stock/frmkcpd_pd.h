#pragma once
// The counted-quantity dialog of the stocktaking: the holding's goods, cost
// price and book quantity shown, the counted quantity typed, the gain or
// loss worked out as it is typed. OK writes the line straight into the
// bill's draft lines: a new line for a holding picked in the picker, or the
// new count of a line already on the bill (edited from the stocktaking
// window or from the picker's lower grid). The stocktaking window hands the
// dialog and its picker the bill they serve through the globals below, set
// before it opens them.
#include "kit/db/currency.h"
#include "kit/ui/basedialog.h"
#include "stock/logic/stocktaking_lines.h"

class NumberBox;
class QLabel;
class QPushButton;
class Row;

// The trimmed stocktaking warehouse and the shown stocktaking number.
extern QString PdWarehouse;
extern QString PdBillNo;
// Which line OK writes: a new one from the picker's current holding, the
// stocktaking window's current line, or (both false) the picker's current
// picked line.
extern bool PdLineAddFromPicker;
extern bool PdLineEditInBill;

// The draft key of the stocktaking PdBillNo on this computer.
QString StocktakingDraftKey();

class Tfrmkcpd_pd : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmkcpd_pd(QWidget* parent = nullptr);

    // A holding of the picker (with its goods item's `cbj`): no count yet.
    void fillFromHolding(const Row& holding);
    // A draft line of the bill with its count.
    void fillFromLine(const Row& line);

private:
    void showGoods(const Row& row, const QString& bookField);
    void countChanged();
    void ok();

    QLabel* Lblspbh;
    QLabel* Lblspmc;
    QLabel* Lblpeijian;
    QLabel* Lblghs;
    QLabel* Lbldw;
    QLabel* Lblys;
    QLabel* Lblcbj;
    QLabel* Lblcd;
    QLabel* Lblkcsl;
    NumberBox* Edtpdsl;
    QLabel* Lblyksl;
    QLabel* Lblykje;
    QPushButton* Btnok;
    QPushButton* Btnclose;

    StocktakingPick pick_; // the holding and its unrounded cost, when picked
    qint64 lineId_ = 0;    // the line, when edited
};
