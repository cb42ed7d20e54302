#pragma once
// The point of sale's goods picker: the stock holdings that the screen's
// name-or-code entry found, one of which becomes a working line without
// serial. It searches nothing itself.
#include "sales/logic/pos.h"
#include "sales/poschooser.h"

class Tfrmxsck_pos;

class Tfrmxsck_pos_select : public PosChooser {
    Q_OBJECT
public:
    Tfrmxsck_pos_select(Tfrmxsck_pos& screen, const QList<PosHolding>& holdings, QWidget* parent = nullptr);

    void choose() override;

protected:
    void done(int result) override;

private:
    Tfrmxsck_pos& screen_;
    QList<PosHolding> holdings_;
};
