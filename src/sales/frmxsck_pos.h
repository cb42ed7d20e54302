#pragma once
// The point-of-sale screen: the cashier scans serials or types goods names
// and codes into the entry box, corrects discount, price and quantity of the
// working lines, holds and retrieves sales and checks out, all from the
// keyboard. The working lines and held sales are written by the point of
// sale's logic; the screen shows them in the data module's FDQy_Temp.
#include "masterdata/quickaddtarget.h"
#include "purchase/nameboxes.h"

#include <QDialog>
#include <QSet>

class DataGrid;
class DataSet;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;
struct HeldOrder;
struct PosContext;
struct PosRefusal;
class TicketBook;
struct SettledTickets;

// A refusal of the point of sale's rules, with its caption and icon.
void ShowPosRefusal(const PosRefusal& refusal);

class Tfrmxsck_pos : public QDialog, public QuickAddTarget {
    Q_OBJECT
public:
    explicit Tfrmxsck_pos(QWidget* parent = nullptr);

    QString saleNo() const;
    // Trimmed texts of the header.
    QString customer() const;
    QString warehouse() const;
    QString handler() const;
    QString remark() const;
    QString cashier() const;
    QString clockText() const;
    QString totalText() const;
    // The computer this till runs on: its working lines and held orders.
    const QString& computer() const { return computer_; }
    PosContext context() const;
    // The book of this till's tickets held in the print system.
    TicketBook ticketBook() const;
    // Tells the cashier of the held tickets a settling could not settle, each
    // once while the screen is open (TicketsTold).
    void tellHeldTickets(const SettledTickets& settled);
    DataSet& lines() const;
    QComboBox* quickAddBox(QuickAddBox box) override;

    // The screen's operations, as its keys and buttons run them.
    void enterItem();
    void openCheckout();
    void holdSale();
    void retrieveHeld();
    void deleteLine();
    void deleteAll();
    void stepQuantity(int delta);
    void ticketSettings();

    // The checkout saved: a new sale under `nextSaleNo`, the header emptied,
    // the last sale's amounts shown.
    void startNextSale(const QString& nextSaleNo, const QString& due, const QString& paid,
                       const QString& change);
    // A held order taken back.
    void showHeld(const HeldOrder& held);
    // The working lines read again (a held order deleted).
    void reloadLines();
    // A line appended by the goods picker.
    void refreshTotal();
    // After the goods picker closes.
    void clearEntry();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openLines(const QString& saleNo);
    // The lines read again when a busy file left them unread.
    void ensureLines();
    bool formKey(QKeyEvent& key, QWidget* focus);
    bool hasLines() const;
    qint64 currentLineId() const;
    void showCurrentLine();
    // The discount, price and quantity boxes on Enter or when left; false
    // when refused (the box keeps the focus).
    bool applyDiscount();
    bool applyPrice();
    bool applyQuantity();
    bool applyBox(QLineEdit* box);
    // A figure typed into a line box and not applied yet is applied before
    // an action that takes the sale as it stands; false when refused.
    bool applyPending();
    void afterLineChange();
    bool checkoutChecks();

    QLabel* Lblxsdh;
    QList<BillNameBox> nameBoxes_;
    QComboBox* Cmbkhmc;
    QComboBox* Cmbchck;
    QComboBox* Cmbjsr;
    QLineEdit* Edtbz;
    QLabel* Lblsyy;
    QLabel* Lblyinfu;
    QLabel* Lblshifu;
    QLabel* Lblzhaoling;
    DataGrid* DBGridEh1;
    QLineEdit* Edtch;
    QLineEdit* Edtzhekou;
    QLineEdit* Edtzhekou_2;
    QLineEdit* Edtdj;
    QLineEdit* Edtsl;
    QLabel* Lblzje;
    QLabel* Lbltime;
    QTimer* Timer1;
    QString computer_;
    // The held tickets told of: by checkout and job.
    QSet<QString> toldTickets_;
    bool shown_ = false;
    bool closing_ = false;
    bool applying_ = false;
};
