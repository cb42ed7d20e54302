#pragma once
// Where the handsets of one goods item lie: every warehouse with the number
// of the item's serials in stock there, and the serials of the warehouse
// selected. The catalogue sets the goods code (Lblspbh) and its total stock
// (Lblkcsl) before showing it; the viewer reads the rest and changes nothing.
#include "kit/ui/basedialog.h"

class DataGrid;
class QLabel;
class QPlainTextEdit;

class Tfrmspzl_chinfo : public BaseDialog {
    Q_OBJECT
public:
    explicit Tfrmspzl_chinfo(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void open();
    void showSerials();

    QLabel* Lblspbh;
    QLabel* Lblspmc;
    QLabel* Lblpeijian;
    QLabel* Lbldw;
    QLabel* Lblys;
    QLabel* Lblcd;
    QLabel* Lblkcsl;
    DataGrid* DBGridEh1;
    QLabel* Lblch_count;
    QPlainTextEdit* MeoCh;
    bool shown_ = false;
};
