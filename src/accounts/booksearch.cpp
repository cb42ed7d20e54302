#include "accounts/booksearch.h"

#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

using Kind = Criterion::Kind;

const QString Suppliers = u"select ghsmc from ghsxx order by id"_s;
const QString Customers = u"select khmc from khxx order by id"_s;
const QString Warehouses = u"select ckmc from ckxx order by id"_s;
const QString Employees = u"select xm from ygxx order by gh"_s;
const QString Operators = u"select czy from operator order by id"_s;
const QStringList Modes = {u"现付"_s, u"挂帐"_s};
const QStringList BillKinds = {u"退货单"_s, u"价保单"_s, u"返利单"_s};

Criterion edit(const QString& caption, const QString& column) {
    return {.caption = caption, .column = column};
}
Criterion dates(const QString& caption, const QString& column) {
    return {.caption = caption, .column = column, .kind = Kind::Dates};
}
Criterion listed(const QString& caption, const QString& column, const QString& query) {
    return {.caption = caption, .column = column, .kind = Kind::Choice, .itemsQuery = query};
}
Criterion fixed(const QString& caption, const QString& column, const QStringList& items) {
    return {.caption = caption, .column = column, .kind = Kind::Choice, .items = items};
}

const QHash<QString, CriterionSearchConfig>& configs() {
    static const QHash<QString, CriterionSearchConfig> all = {
        {u"Tfrmghsyfk_search"_s,
         {u"查询"_s,
          u"供货商应付款查询"_s,
          {edit(u"入库单号"_s, u"rkid"_s), dates(u"入库日期"_s, u"rkrq"_s),
           listed(u"供货商名称"_s, u"ghs"_s, Suppliers), fixed(u"付款方式"_s, u"fkfs"_s, Modes),
           listed(u"收货仓库"_s, u"shck"_s, Warehouses), listed(u"经手人"_s, u"rkjsr"_s, Employees),
           listed(u"操作员"_s, u"czy"_s, Operators), edit(u"备注"_s, u"bz"_s)}}},
        {u"Tfrmghsysk_search"_s,
         {u"查询"_s,
          u"供货商应退款查询"_s,
          {edit(u"单据编号"_s, u"djid"_s), dates(u"开单日期"_s, u"kdrq"_s),
           listed(u"供货商名称"_s, u"ghs"_s, Suppliers), fixed(u"退款方式"_s, u"tkfs"_s, Modes),
           fixed(u"单据类型"_s, u"djlx"_s, BillKinds), listed(u"经手人"_s, u"jsr"_s, Employees),
           listed(u"操作员"_s, u"czy"_s, Operators), edit(u"备注"_s, u"bz"_s)}}},
        {u"Tfrmkhysk_search"_s,
         {u"查询"_s,
          u"客户应收款查询"_s,
          {edit(u"销售单号"_s, u"xsid"_s), dates(u"销售日期"_s, u"xsrq"_s),
           listed(u"客户名称"_s, u"khmc"_s, Customers), fixed(u"付款方式"_s, u"fkfs"_s, Modes),
           fixed(u"销售类型"_s, u"xslx"_s, {u"零售"_s, u"批发"_s}),
           listed(u"出货仓库"_s, u"chck"_s, Warehouses), listed(u"经手人"_s, u"xsjsr"_s, Employees),
           listed(u"操作员"_s, u"czy"_s, Operators), edit(u"备注"_s, u"bz"_s)},
          u"Cmblx"_s}},
        // The payables dialog takes its values from the lists only.
        {u"Tfrmkhytk_search"_s,
         {u"查询"_s,
          u"客户应退款查询"_s,
          {edit(u"单据编号"_s, u"djid"_s), dates(u"开单日期"_s, u"kdrq"_s),
           listed(u"客户名称"_s, u"khmc"_s, Customers), fixed(u"付款方式"_s, u"fkfs"_s, Modes),
           fixed(u"单据类型"_s, u"djlx"_s, BillKinds), listed(u"经手人"_s, u"jsr"_s, Employees),
           listed(u"操作员"_s, u"czy"_s, Operators), edit(u"备注"_s, u"bz"_s)},
          u"Cmbfkfs"_s,
          7,
          false}},
    };
    return all;
}

} // namespace

QDialog* MakeBookSearch(const QString& className, ListWindow& book) {
    const auto found = configs().constFind(className);
    if (found == configs().constEnd())
        return nullptr;
    auto* dialog = new CriterionSearchDialog(
        *found, [&book](const SearchCondition& condition) { return book.applySearch(condition); }, &book);
    dialog->setObjectName(className);
    return dialog;
}
