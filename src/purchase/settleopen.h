#pragma once
// The settle dialogs belong to the accounts, which come after the bill lists
// that open them; both reach the dialogs through this hook, which the
// accounts fill at start-up.
#include "purchase/logic/settle.h"

#include <QString>

#include <functional>

class QWidget;

// What the opener shows of the bill on its current row, for the dialog's
// labels: amounts exact as stored, the date as the opener shows it.
struct SettleRequest {
    SettleKind kind = SettleKind::SupplierPayment;
    QString billNo;
    QString billDate;
    QString party;
    QString fourth; // the warehouse (payment, collection) or the bill type (the refund side)
    Currency due;
    Currency done;
    Currency open;
    // The member's class name when the opener has one of its own (the
    // combined price-protection and rebate lists); empty: the kind's.
    QString dialog = {};
    // Called after a settlement has been committed: the opener shows the
    // row's new amounts and reloads its lower grid.
    std::function<void()> settled = {};
};

using SettleOpener = std::function<void(const SettleRequest&, QWidget* parent)>;
void SetSettleOpener(SettleOpener opener);
// Shows the settle dialog modally; false when no dialog is registered.
bool OpenSettleDialog(const SettleRequest& request, QWidget* parent);

class ListWindow;

// Where a list keeps what the settle dialog needs on its current row.
struct SettleRowColumns {
    QString number, date, party, mode, due, done, open;
    // The dialog's fourth label: this column, or the fixed text when empty.
    QString fourthColumn = {};
    QString fourthText = {};
    bool dateAsStored = false; // shown as stored instead of as yyyy-mm-dd
};

// The settle action of a bill list or book: its gate, its empty-list and
// not-on-account messages, then the dialog on the current row, which the
// list re-reads after a settlement (a search in force stays).
struct SettleAction {
    SettleKind kind = SettleKind::SupplierPayment;
    QString permission;
    QString emptyMessage;
    QString notOpenMessage;
    QString dialog = {}; // as in SettleRequest
};
void SettleCurrentRow(ListWindow& list, const SettleAction& action, const SettleRowColumns& columns);
