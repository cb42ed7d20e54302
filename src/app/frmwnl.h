#pragma once
// The perpetual calendar window: one calendar control filling it, opened today, the lunar texts
// in a right-hand column of each cell and the festivals along its bottom.
#include <QDialog>

class TLssCalendar;

class Tfrmwnl : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmwnl(QWidget* parent = nullptr);
    TLssCalendar* calendar() const { return LssCalendar1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fixFontSizes();

    TLssCalendar* LssCalendar1 = nullptr;
};
