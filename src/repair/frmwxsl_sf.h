#pragma once
// The charge dialog: adds charge lines to one repair order (staying open for
// the next) or edits the current line of `lines`, the list's detail dataset,
// as RepairChargeAddMode says.
#include "kit/ui/basedialog.h"

class DataSet;
class NumberBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

class Tfrmwxsl_sf : public BaseDialog {
    Q_OBJECT
public:
    Tfrmwxsl_sf(DataSet& lines, const QString& orderNo, QWidget* parent = nullptr);

    void save();

private:
    DataSet& lines_;
    QString orderNo_;
    bool adding_;
    QDateEdit* DTwxrq;
    NumberBox* Edtwxfy;
    QComboBox* Cmbjsr;
    QLineEdit* Edtwxxm;
};
