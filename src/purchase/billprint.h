#pragma once
// Printing one bill through its single-bill template: the bill being entered
// (from its window) and a saved bill (from its list). Both fill the company
// name, the header memos, the total in capital words and the money memos,
// bind the lines and show the preview. What differs between the purchase
// receipt and return and the sales-out and sales-return bills is data only.
#include "kit/db/currency.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class DataSet;
class QWidget;
class Report;

// A header memo of a saved bill and the column of the bill row it prints,
// with where the operator changes that text (a name in its dictionary).
struct BillPrintColumn {
    QString memo;
    QString column;
    QString source = {};
};

struct BillPrint {
    QString templateName; // "cgrkd.rmf"
    QString numberMemo;   // "Meo_Rkdh"
    QString modeMemo;     // "Meo_fkfs"
    QString dueMemo, settledMemo, openMemo;
    // The saved bill. Table and column names reach the statements, so they
    // come from the constants below only.
    QString headerTable = {};  // "rkd"
    QString numberColumn = {}; // "rkid", also in the line table
    QString lineTable = {};    // "saved_rkinfo": the saved lines only
    QString modeColumn = {};   // "fkfs"
    QString dueColumn = {}, settledColumn = {}, openColumn = {};
    QList<BillPrintColumn> headerMemos; // parties, warehouse, handler, ...
    // The sales agreement of the settings row under the bill, when switched on there.
    bool sellAgreement = false;
    QString emptyList; // the list has no bill to print
    // The amount of a line, summed into the capital-words total (an account
    // book prints a bill with its money records as the lines).
    QString lineAmountColumn = QStringLiteral("zje");
};

extern const BillPrint ReceiptBillPrint;
extern const BillPrint ReturnBillPrint;
extern const BillPrint SalesOutBillPrint;
extern const BillPrint SalesReturnBillPrint;

// The bill being entered, as its window shows it.
struct DraftBill {
    QString number;
    QString remark;
    // Memo and text of the window's header boxes (parties, warehouse, handler, ...).
    QList<std::pair<QString, QString>> memos;
    // The line total; none when the lines carry no amount.
    std::optional<Currency> total;
    // Without the payment part no mode or money memo is filled.
    bool payment = true;
    QString mode;
    Currency settled; // paid or refunded now, by the mode
};

// Prints the bill being entered, its lines being `lines` (moved to the first
// row). The window has made its checks; here the template is checked (a
// missing one is warned about and false returned), loaded, filled (`extra`
// fills the bill's own memos last), and the preview shown. Throws on a
// template that cannot be read.
bool PrintDraftBillReport(const BillPrint& member, const DraftBill& bill, DataSet& lines,
                          QWidget* parent = nullptr, const std::function<void(Report&)>& extra = {});

// Prints the current bill of a bill list, `bills` (its row carries the
// member's number column), with `lines` its detail query; an empty list
// shows the member's message. The header and the money come from the bill
// as saved now, so payments made since print. `extra` fills what the caller
// adds, last. False when nothing printed.
bool PrintBillReport(const BillPrint& member, const DataSet& bills, DataSet& lines, QWidget* parent = nullptr,
                     const std::function<void(Report&)>& extra = {});
