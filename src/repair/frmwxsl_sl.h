#pragma once
// The repair intake: a phone sold here (found by its serial, with the
// warranty of its goods item) or any other phone typed in, its faults ticked
// from the fault types, a prepaid fee taken. Saved, the order is appended to
// `orders`, the open repair list.
#include "kit/ui/basedialog.h"
#include "repair/logic/repair.h"

#include <optional>

class DataSet;
class NumberBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class Tfrmwxsl_sl : public BaseDialog {
    Q_OBJECT
public:
    Tfrmwxsl_sl(DataSet& orders, QWidget* parent = nullptr);

    // First tab.
    void lookUpSerial();
    void pickSold();
    void saveSold();
    void clearSold();
    // Second tab.
    void saveOther();
    void clearOther();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FaultPicker {
        QPlainTextEdit* memo = nullptr;
        QListWidget* types = nullptr;
        QPushButton* arrow = nullptr;
    };
    QWidget* makeSoldTab();
    QWidget* makeOtherTab();
    FaultPicker makeFaultPicker(QWidget* tab, QStringView memoName, QStringView listName,
                                QStringView arrowName);
    void addPickedFaults(const FaultPicker& picker);
    void tickAll(const FaultPicker& picker, bool on);
    // Fills the first tab from a sold serial.
    void showSold(const Row& sale);
    void showWarranty();
    std::optional<Currency> prepaid(NumberBox* box);
    bool confirmIntake(NumberBox* fee, const QString& caption);

    DataSet& orders_;
    QTabWidget* PageControl1;
    bool shown_ = false;

    // First tab.
    QLineEdit* Edtch;
    QList<QLabel*> soldLabels_;
    QLabel* Lblsfgb;
    QLineEdit* Edtphone;
    QLabel* Lblwxdh;
    QDateEdit* DTsxrq;
    QComboBox* Cmbjsr;
    NumberBox* Edtysfy;
    QLineEdit* Edtbz;
    FaultPicker soldFaults_;
    std::optional<Row> sale_;
    int months_ = 0;

    // Second tab.
    QLineEdit *Edtqtch, *Edtqtname, *Edtqtphone, *Edtqtgmrq, *Edtqtspmc, *Edtqtpeijian;
    QComboBox *Cmbqtys, *Cmbqtsfgb;
    QLabel* Lblqtwxdh;
    QDateEdit* DTqtsxrq;
    QComboBox* Cmbqtjsr;
    NumberBox* Edtqtysfy;
    QLineEdit* Edtqtbz;
    FaultPicker otherFaults_;
};
