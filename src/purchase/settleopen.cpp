/*
 * Takes the bill on a list's current row to the settle dialog through one function kept for the
 * whole program. SettleCurrentRow tests permission, then an empty list, then the pay mode, and
 * only then fills the request.
 */
#include "purchase/settleopen.h"

#include "app/gatedialog.h"
#include "kit/ui/msg.h"
#include "masterdata/listwindow.h"
#include "purchase/logic/paymode.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {
// A local static is constructed at first use, so the hook can be set at any point of start-up.
SettleOpener& opener() {
    static SettleOpener o;
    return o;
}
} // namespace

void SetSettleOpener(SettleOpener o) {
    opener() = std::move(o);
}

bool OpenSettleDialog(const SettleRequest& request, QWidget* parent) {
    if (!opener())
        return false;
    opener()(request, parent);
    return true;
}

void SettleCurrentRow(ListWindow& w, const SettleAction& a, const SettleRowColumns& c) {
    if (!CheckPermission(a.permission))
        return;
    if (!w.hasRows()) {
        Msg::info(a.emptyMessage);
        return;
    }
    const Row& r = w.list().currentRow();
    if (r.text(c.mode) != PayOnAccount) {
        Msg::info(a.notOpenMessage);
        return;
    }
    SettleRequest request;
    request.kind = a.kind;
    request.dialog = a.dialog;
    request.billNo = r.text(c.number);
    const QString stored = r.text(c.date);
    // Only the first ten characters are parsed: "2024-03-05 10:20:00" becomes 2024-03-05. Text
    // that is no date is passed on as stored.
    const QDate d = QDate::fromString(stored.left(10), Qt::ISODate);
    request.billDate = c.dateAsStored || !d.isValid() ? stored : d.toString(u"yyyy-MM-dd"_s);
    request.party = r.text(c.party);
    request.fourth = c.fourthColumn.isEmpty() ? c.fourthText : r.text(c.fourthColumn);
    request.due = r.money(c.due);
    request.done = r.money(c.done);
    request.open = r.money(c.open);
    // Captures the list by reference, so the list must outlive the request.
    request.settled = [&w] { w.refreshCurrent(); };
    OpenSettleDialog(request, &w);
}
