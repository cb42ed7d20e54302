#pragma once
// The sales line entry dialog: price and quantity of one holding to sell,
// and its serials in stock ticked in a list (or found by typing one). OK
// stages the line in the picker, one line per ticked serial, under the
// holding's supplier.
#include "sales/salelinedialog.h"

#include <QStringList>

class QLineEdit;
class QListWidget;
class QMenu;

class Tfrmxssp_select_add : public SaleLineDialog {
    Q_OBJECT
public:
    explicit Tfrmxssp_select_add(QWidget* parent = nullptr);
    void fill(const SaleLineValues& values) override;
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
    void stage(Currency price, qint64 quantity, const QString& serial);

    QLabel* Lblghs;
    QLineEdit* Edtch;
    QListWidget* CheckList;
    QMenu* PopupMenu1;
    QPushButton* BitBtn1;
};
