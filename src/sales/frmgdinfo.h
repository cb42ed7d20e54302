#pragma once
// The held orders of the point of sale: lists them, takes one back into the
// screen (it stays listed until sold or deleted) or deletes one with its
// working lines.
#include "sales/poschooser.h"

class Tfrmxsck_pos;

class Tfrmgdinfo : public PosChooser {
    Q_OBJECT
public:
    explicit Tfrmgdinfo(Tfrmxsck_pos& screen, QWidget* parent = nullptr);

    // RetrieveHeldOrder.
    void choose() override;
    void deleteHeld();

protected:
    bool extraKey(QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;

private:
    Tfrmxsck_pos& screen_;
    bool shown_ = false;
};
