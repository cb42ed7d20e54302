/*
 * Fills the repair sheet template from the stored order and shows it in the print preview. Header
 * texts go in memo by memo from a table that pairs memo, column and title, while the charge lines
 * are handed over as a dataset for the repeating band. A template that fails its check gives
 * false; an order that is gone throws.
 */
#include "repair/repairsheet.h"

#include "app/logic/settings.h"
#include "kit/db/dataset.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/basedialog.h"
#include "masterdata/gridprint.h"

using namespace Qt::StringLiterals;

bool PrintRepairSheet(Db& db, const QString& orderNo, DataSet& lines, QWidget* parent) {
    const QString templateName = QString::fromUtf16(RepairSheetTemplate);
    if (!CheckReportTemplate(templateName))
        return false;
    // Read afresh, so the sheet shows the order as stored now and not as the list last loaded it.
    const auto order = db.first(u"select * from wxd where wxdh=?"_s, {orderNo});
    if (!order)
        throw DbError(u"维修单“%1”已不存在，请刷新后再打印。"_s.arg(orderNo));
    // The report is declared outside the inner block, which ends the hourglass before the preview
    // opens.
    Report report;
    {
        HourglassGuard hourglass;
        report.load(ReportTemplatePath(templateName));
        // Each text named, where too long to print, as the order list titles it.
        const struct {
            const char16_t* memo;
            const char16_t* column;
            const char16_t* title;
        } texts[] = {
            {u"Meo_wxdh", u"wxdh", u"维修单号"},
            {u"Meo_khmc", u"khmc", u"客户名称"},
            {u"Meo_lxdh", u"lxdh", u"联系电话"},
            {u"Meo_sxrq", u"sxrq", u"送修日期"},
            {u"Meo_spbh", u"spbh", u"送修商品编号"},
            {u"Meo_spmc", u"spmc", u"送修商品名称"},
            {u"Meo_sxjsr", u"sxjsr", u"送修经手人"},
            {u"Meo_peijian", u"peijian", u"附带配件"},
            {u"Meo_ys", u"ys", u"颜色"},
            {u"Meo_gmrq", u"gmrq", u"购买日期"},
            {u"Meo_ch", u"ch_id", u"串号"},
            {u"Meo_sfgb", u"sfgb", u"是否过保"},
            {u"Meo_gmjsr", u"gmjsr", u"购买经手人"},
            {u"Meo_wxzt", u"wxzt", u"维修状态"},
            {u"Meo_qjrq", u"qjrq", u"取机日期"},
            {u"Meo_sxqk", u"sxqk", u"送修情况"},
            {u"Meo_qjjsr", u"qjjsr", u"取机经手人"},
            {u"Meo_bz", u"bz", u"备注"},
        };
        for (const auto& t : texts)
            report.setMemo(t.memo, order->text(t.column),
                           u"维修单“%1”的%2"_s.arg(orderNo, QString::fromUtf16(t.title)));
        report.setMemo(u"Meo_ysfy", order->money(u"yswxfy").toString2());
        report.setMemo(u"Meo_wxzfy", order->money(u"wxzfy").toString2());
        // Switched off, the template keeps its own agreement text.
        if (ReadBaseSetBool(db, u"IsPrintRepair"))
            report.setMemo(u"Meo_wxxy", ReadBaseSetText(db, u"Repairxyinfo"), RepairAgreementSource);
        // Back to the first charge line, so that printing does not depend on the row selected in
        // the list; an empty dataset has no row 0 to select.
        if (!lines.isEmpty())
            lines.setCurrent(0);
        report.setDataSet(&lines);
    }
    ShowReportPreview(report, parent);
    return true;
}
