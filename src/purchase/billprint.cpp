/*
 * Prints one bill by filling the memos of a report template, binding its lines and opening the
 * preview. PrintDraftBillReport takes the header from the values of an entry window, while
 * PrintBillReport reads it again from the database by the number in the current list row. Both
 * follow the same order: check the template, load it, fill the shared memos, then the bill's own,
 * then those of the caller, and bind the lines last. The four constants supply the memo, table and
 * column names that make this code fit each kind of bill.
 */
#include "purchase/billprint.h"

#include "app/logic/dm.h"
#include "app/logic/savedlines.h"
#include "app/logic/settings.h"
#include "kit/db/dataset.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/msg.h"
#include "masterdata/gridprint.h"
#include "purchase/logic/chinesemoney.h"
#include "masterdata/logic/namelists.h"

using namespace Qt::StringLiterals;

// These constants are filled by position, so the values must follow the field order of BillPrint;
// two swapped strings would still compile. The last field, lineAmountColumn, is left at its
// default "zje".
const BillPrint ReceiptBillPrint{
    u"cgrkd.rmf"_s, u"Meo_Rkdh"_s,
    u"Meo_fkfs"_s,  u"Meo_yfje"_s,
    u"Meo_yf"_s,    u"Meo_wfje"_s,
    u"rkd"_s,       u"rkid"_s,
    SavedReceiptLines.view(),    u"fkfs"_s,
    u"yfje"_s,      u"yf"_s,
    u"wfje"_s,      {{u"Meo_Ghs"_s, u"ghs"_s, SupplierNameSource},
                    {u"Meo_Shck"_s, u"shck"_s, WarehouseNameSource},
                    {u"Meo_jsr"_s, u"rkjsr"_s, EmployeeNameSource}},
    false,          u"表格内没有要打印的入库单数据！"_s,
};

const BillPrint ReturnBillPrint{
    u"cgthd.rmf"_s, u"Meo_thdh"_s,
    u"Meo_tkfs"_s,  u"Meo_ytje"_s,
    u"Meo_yt"_s,    u"Meo_wtje"_s,
    u"thd"_s,       u"thid"_s,
    SavedReturnLines.view(),    u"tkfs"_s,
    u"ytje"_s,      u"yt"_s,
    u"wtje"_s,      {{u"Meo_Ghs"_s, u"ghs"_s, SupplierNameSource},
                    {u"Meo_thck"_s, u"thck"_s, WarehouseNameSource},
                    {u"Meo_jsr"_s, u"thjsr"_s, EmployeeNameSource}},
    false,          u"表格内没有要打印的退货单数据！"_s,
};

// The only one of the four that asks for the sales agreement. Its last header memo has no source,
// as its text is not tied to a dictionary here.
const BillPrint SalesOutBillPrint{
    u"xsckd.rmf"_s,
    u"Meo_xsdh"_s,
    u"Meo_fkfs"_s,
    u"Meo_ysje"_s,
    u"Meo_ys"_s,
    u"Meo_wsje"_s,
    u"xsd"_s,
    u"xsid"_s,
    SavedSalesLines.view(),
    u"fkfs"_s,
    u"ysje"_s,
    u"ys"_s,
    u"wsje"_s,
    {{u"Meo_khmc"_s, u"khmc"_s, CustomerNameSource},
     {u"Meo_chck"_s, u"chck"_s, WarehouseNameSource},
     {u"Meo_jsr"_s, u"xsjsr"_s, EmployeeNameSource},
     {u"Meo_xslx"_s, u"xslx"_s}},
    true,
    u"表格内没有要打印的销售出库单数据！"_s,
};

const BillPrint SalesReturnBillPrint{
    u"xsthd.rmf"_s, u"Meo_tsdh"_s,
    u"Meo_fkfs"_s,  u"Meo_yfje"_s,
    u"Meo_yf"_s,    u"Meo_wfje"_s,
    u"xsthd"_s,     u"tsid"_s,
    SavedSalesReturnLines.view(),  u"fkfs"_s,
    u"yfje"_s,      u"yf"_s,
    u"wfje"_s,      {{u"Meo_Khmc"_s, u"khmc"_s, CustomerNameSource},
                    {u"Meo_Shck"_s, u"shck"_s, WarehouseNameSource},
                    {u"Meo_jsr"_s, u"tsjsr"_s, EmployeeNameSource}},
    false,          u"表格内没有要打印的销售退货单数据！"_s,
};

namespace {

// The memos every member fills the same way; no total: the lines carry no amount.
void fillSharedMemos(Report& report, const BillPrint& member, Db& db, std::optional<Currency> total) {
    report.setMemo(u"Meo_Name", ReadBaseSetText(db, u"gs_name"), CompanyNameSource);
    // Without a total the memo is left as the template has it. Zero gets a fixed wording, and a
    // negative total is spelled without its sign: -35.50 is converted as 35.50.
    if (total)
        report.setMemo(u"Meo_Hj", total->isZero()
                                      ? u"零元整"_s
                                      : MoneyToChineseUpper(*total < Currency() ? -*total : *total));
    // Both the bill kind and the switch in the settings must agree; otherwise the agreement memo
    // is not touched.
    if (member.sellAgreement && ReadBaseSetBool(db, u"IsPrintSell"))
        report.setMemo(u"Meosellxy", ReadBaseSetText(db, u"Sellxyinfo"), SalesAgreementSource);
}

void fillMoneyMemos(Report& report, const BillPrint& member, const QString& mode, Currency due,
                    Currency settled, Currency open) {
    report.setMemo(member.modeMemo, mode);
    report.setMemo(member.dueMemo, due.toString2());
    report.setMemo(member.settledMemo, settled.toString2());
    report.setMemo(member.openMemo, open.toString2());
}

// The remark of a bill, named by the bill's number.
QString remarkSource(const QString& number) {
    return u"单据“%1”的备注"_s.arg(number);
}

// Where the operator changes the text of a header memo; empty when not kept.
QString headerSource(const BillPrint& member, const QString& memo) {
    // Case is ignored because the spelling of memo names varies, as in Meo_khmc and Meo_Khmc among
    // the constants above.
    for (const BillPrintColumn& c : member.headerMemos)
        if (c.memo.compare(memo, Qt::CaseInsensitive) == 0)
            return c.source;
    return {};
}

void showPreview(Report& report, DataSet& lines, QWidget* parent) {
    report.setDataSet(&lines);
    ShowReportPreview(report, parent);
}

} // namespace

bool PrintDraftBillReport(const BillPrint& member, const DraftBill& bill, DataSet& lines, QWidget* parent,
                          const std::function<void(Report&)>& extra) {
    if (!CheckReportTemplate(member.templateName))
        return false;
    Report report;
    {
        // The inner block ends the guard before the preview opens, so the wait cursor covers only
        // loading and filling.
        HourglassGuard hourglass;
        // The report starts from the first line, not from the one the operator had selected. An
        // empty set has no row 0 to move to.
        if (!lines.isEmpty())
            lines.setCurrent(0);
        report.load(ReportTemplatePath(member.templateName));
        fillSharedMemos(report, member, lines.db(), bill.total);
        // The window's boxes hold names of the dictionaries, as a saved bill's columns do.
        for (const auto& [memo, text] : bill.memos)
            report.setMemo(memo, text, headerSource(member, memo));
        report.setMemo(member.numberMemo, bill.number);
        report.setMemo(u"Meo_Bz", bill.remark, remarkSource(bill.number));
        report.setMemo(u"Meo_czy", CurrentOperator);
        // When payment is off, the mode and the three amounts stay as the template has them.
        if (bill.payment) {
            // The open amount is worked out here because nothing is saved yet: a total of 1000.00
            // with 300.00 settled leaves 700.00. A missing total counts as zero.
            const Currency total = bill.total.value_or(Currency());
            fillMoneyMemos(report, member, bill.mode, total, bill.settled, total - bill.settled);
        }
        // The test is needed, since calling an empty std::function throws.
        if (extra)
            extra(report);
    }
    showPreview(report, lines, parent);
    return true;
}

bool PrintBillReport(const BillPrint& member, const DataSet& bills, DataSet& lines, QWidget* parent,
                     const std::function<void(Report&)>& extra) {
    if (!bills.isOpen() || bills.isEmpty()) {
        Msg::info(member.emptyList, u"提示"_s);
        return false;
    }
    Db& db = bills.db();
    const QString number = bills.text(member.numberColumn);
    // The member's names are constants; the number is bound.
    const Currency total =
        db.first(u"select (case when count(*)>0 then money_sum(%3) else 0 end) as zje from %1 where %2=?"_s.arg(
                     member.lineTable, member.numberColumn, member.lineAmountColumn),
                 {number})
            ->money(u"zje");
    if (!CheckReportTemplate(member.templateName))
        return false;
    const auto row =
        db.first(u"select * from %1 where %2=?"_s.arg(member.headerTable, member.numberColumn), {number});
    // The list may still show a bill that was deleted after it was loaded. Throwing leaves the
    // message to the caller, and the bill list wraps this call in Msg::guard.
    if (!row)
        throw DbError(u"单据“%1”已不存在，请刷新后再打印。"_s.arg(number));
    Report report;
    {
        HourglassGuard hourglass;
        if (!lines.isEmpty())
            lines.setCurrent(0);
        report.load(ReportTemplatePath(member.templateName));
        fillSharedMemos(report, member, db, total);
        // Texts come from the row just read, so a header changed since the list was loaded prints
        // with its present values.
        for (const BillPrintColumn& c : member.headerMemos)
            report.setMemo(c.memo, row->text(c.column), c.source);
        report.setMemo(member.numberMemo, number);
        report.setMemo(u"Meo_Bz", row->text(u"bz"), remarkSource(number));
        report.setMemo(u"Meo_czy", row->text(u"czy"));
        // Unlike the draft, all three amounts are taken as stored and not derived from the line
        // total, so later settlements are reflected.
        fillMoneyMemos(report, member, row->text(member.modeColumn), row->money(member.dueColumn),
                       row->money(member.settledColumn), row->money(member.openColumn));
        if (extra)
            extra(report);
    }
    showPreview(report, lines, parent);
    return true;
}
