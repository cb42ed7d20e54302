#pragma once
// The return line entry dialog: price and quantity of one holding to send
// back, and its serials in stock ticked in a list (or found by typing one).
// OK stages the line in the picker, one line per ticked serial.
#include "purchase/returnlinedialog.h"

#include <QStringList>

class QLineEdit;
class QListWidget;
class QMenu;

class Tfrmthsp_select_add : public ReturnLineDialog {
    Q_OBJECT
public:
    explicit Tfrmthsp_select_add(QWidget* parent = nullptr);
    // The serials in stock of the holding, shown unticked.
    void setSerials(const QStringList& serials);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ok() override;

private:
    void findSerial();
    void tickAll(bool on);
    int ticked() const;
    void countTicked();

    QLineEdit* Edtch;
    QListWidget* CheckList;
    QMenu* PopupMenu1;
    QPushButton* BitBtn1;
};
