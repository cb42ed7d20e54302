/*
 * Builds the search dialog of an account book from a table keyed by the dialog's class name. An
 * entry joins a shared opening (number, date, party), the book's own criteria and a shared ending
 * (handler, operator, remark). MakeBookSearch looks the name up and hands the entry to a
 * CriterionSearchDialog with a callback; the condition made in the dialog goes through it to the
 * book's applySearch, whose result returns to the dialog.
 */
#include "accounts/booksearch.h"

#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"
#include "masterdata/logic/namelists.h"
#include "purchase/billlist.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Made during static initialization, so they exist before configs() first reads them for its
// entries.
const QString Suppliers = SupplierNamesSql();
const QString Customers = CustomerNamesSql();
const QString Warehouses = WarehouseNamesSql();

// Every book starts with its bill's number, date and party...
QList<Criterion> head(const QString& number, const QString& numberColumn, const QString& date,
                      const QString& dateColumn, const QString& party, const QString& partyColumn,
                      const QString& parties) {
    return {{.caption = number, .column = numberColumn},
            {.caption = date, .column = dateColumn, .kind = Criterion::Kind::Dates},
            NameCriterion(party, partyColumn, parties)};
}

// ... and ends with its handler, operator and remark.
QList<Criterion> tail(const QString& handlerColumn) {
    // Returned as a list, which << in configs() appends item by item, so an entry's criteria stay
    // one flat list. The operator and remark columns are the same in the four books; the handler's
    // differs, e.g. rkjsr for receipts and xsjsr for sales.
    return {NameCriterion(u"经手人"_s, handlerColumn, EmployeeNamesSql()),
            NameCriterion(u"操作员"_s, u"czy"_s, OperatorNamesSql()),
            {.caption = u"备注"_s, .column = u"bz"_s}};
}

Criterion fixedList(const QString& caption, const QString& column, const QStringList& items) {
    return {.caption = caption, .column = column, .kind = Criterion::Kind::Choice, .items = items};
}

// The refunds-due and customer-payables books hold returns, price
// protection and rebates.
Criterion billKind() {
    return fixedList(u"单据类型"_s, u"djlx"_s, {u"退货单"_s, u"价保单"_s, u"返利单"_s});
}

// Filled at the first call and constant afterwards, so references into it stay valid for the rest
// of the run.
const QHash<QString, CriterionSearchConfig>& configs() {
    static const QHash<QString, CriterionSearchConfig> all = {
        {u"Tfrmghsyfk_search"_s,
         {.groupCaption = u"供货商应付款查询"_s,
          .criteria =
              head(u"入库单号"_s, u"rkid"_s, u"入库日期"_s, u"rkrq"_s, u"供货商名称"_s, u"ghs"_s, Suppliers)
              << PayModeCriterion(u"付款方式"_s, u"fkfs"_s)
              << NameCriterion(u"收货仓库"_s, u"shck"_s, Warehouses) << tail(u"rkjsr"_s)}},
        {u"Tfrmghsysk_search"_s,
         {.groupCaption = u"供货商应退款查询"_s,
          .criteria =
              head(u"单据编号"_s, u"djid"_s, u"开单日期"_s, u"kdrq"_s, u"供货商名称"_s, u"ghs"_s, Suppliers)
              << PayModeCriterion(u"退款方式"_s, u"tkfs"_s) << billKind() << tail(u"jsr"_s)}},
        {u"Tfrmkhysk_search"_s,
         {.groupCaption = u"客户应收款查询"_s,
          .criteria =
              head(u"销售单号"_s, u"xsid"_s, u"销售日期"_s, u"xsrq"_s, u"客户名称"_s, u"khmc"_s, Customers)
              << PayModeCriterion(u"付款方式"_s, u"fkfs"_s)
              << fixedList(u"销售类型"_s, u"xslx"_s, {u"零售"_s, u"批发"_s})
              << NameCriterion(u"出货仓库"_s, u"chck"_s, Warehouses) << tail(u"xsjsr"_s),
          .comboName = u"Cmblx"_s}},
        // The payables dialog takes its values from the lists only.
        {u"Tfrmkhytk_search"_s,
         {.groupCaption = u"客户应退款查询"_s,
          .criteria =
              head(u"单据编号"_s, u"djid"_s, u"开单日期"_s, u"kdrq"_s, u"客户名称"_s, u"khmc"_s, Customers)
              << PayModeCriterion(u"付款方式"_s, u"fkfs"_s) << billKind() << tail(u"jsr"_s),
          .comboEditable = false}},
    };
    return all;
}

} // namespace

QDialog* MakeBookSearch(const QString& className, ListWindow& book) {
    const auto found = configs().constFind(className);
    if (found == configs().constEnd())
        return nullptr;
    // The callback holds the book by reference. The book is also the dialog's parent and deletes
    // it, so the dialog does not outlive what the callback uses.
    auto* dialog = new CriterionSearchDialog(
        *found, [&book](const SearchCondition& condition) { return book.applySearch(condition); }, &book);
    dialog->setObjectName(className);
    return dialog;
}
