#pragma once
// The money records of one bill (payments to the supplier, refunds from
// it, collections from the customer, payments to the customer): one window
// over the records query, configured four times. The bill list reads the
// records of its current bill and shows the window (ShowMoneyHistory).
#include "kit/ui/modal.h"
#include "masterdata/listwindow.h"

#include <QString>

#include <memory>

// The records of one kind: the window's configuration (its grid reads
// FDQuery8) and the column of the bill number.
struct MoneyHistory {
    ListConfig config;
    QString billColumn; // "rkid"
};

enum class MoneyHistoryKind { ReceiptPayments, ReturnRefunds, SalesCollections, SalesReturnPayments };
const MoneyHistory& MoneyHistoryOf(MoneyHistoryKind kind);

class Tfrmcgrk_fk_history : public ListWindow {
    Q_OBJECT
public:
    static const MoneyHistory& history() { return MoneyHistoryOf(MoneyHistoryKind::ReceiptPayments); }
    explicit Tfrmcgrk_fk_history(QWidget* parent = nullptr) : ListWindow(history().config, parent) {}
};

class Tfrmcgth_tk_history : public ListWindow {
    Q_OBJECT
public:
    static const MoneyHistory& history() { return MoneyHistoryOf(MoneyHistoryKind::ReturnRefunds); }
    explicit Tfrmcgth_tk_history(QWidget* parent = nullptr) : ListWindow(history().config, parent) {}
};

class Tfrmxsck_sk_history : public ListWindow {
    Q_OBJECT
public:
    static const MoneyHistory& history() { return MoneyHistoryOf(MoneyHistoryKind::SalesCollections); }
    explicit Tfrmxsck_sk_history(QWidget* parent = nullptr) : ListWindow(history().config, parent) {}
};

class Tfrmxsth_fk_history : public ListWindow {
    Q_OBJECT
public:
    static const MoneyHistory& history() { return MoneyHistoryOf(MoneyHistoryKind::SalesReturnPayments); }
    explicit Tfrmxsth_fk_history(QWidget* parent = nullptr) : ListWindow(history().config, parent) {}
};

// Reads the records of the bill into the window's query (a failure is
// shown, false returned and nothing opened).
bool LoadMoneyRecords(const MoneyHistory& history, const QString& billNo);

// Reads the bill's records, then shows the window modally and frees it.
template <class Window> bool ShowMoneyHistory(const QString& billNo, QWidget* parent) {
    if (!LoadMoneyRecords(Window::history(), billNo))
        return false;
    auto window = std::make_unique<Window>(parent);
    OpenModal(*window);
    return true;
}
