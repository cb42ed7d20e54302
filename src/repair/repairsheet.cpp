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
    const auto order = db.first(u"select * from wxd where wxdh=?"_s, {orderNo});
    if (!order)
        throw DbError(u"维修单“%1”已不存在，请刷新后再打印。"_s.arg(orderNo));
    Report report;
    {
        HourglassGuard hourglass;
        report.load(ReportTemplatePath(templateName));
        const struct {
            const char16_t* memo;
            const char16_t* column;
        } texts[] = {
            {u"Meo_wxdh", u"wxdh"},   {u"Meo_khmc", u"khmc"},       {u"Meo_lxdh", u"lxdh"},
            {u"Meo_sxrq", u"sxrq"},   {u"Meo_spbh", u"spbh"},       {u"Meo_spmc", u"spmc"},
            {u"Meo_sxjsr", u"sxjsr"}, {u"Meo_peijian", u"peijian"}, {u"Meo_ys", u"ys"},
            {u"Meo_gmrq", u"gmrq"},   {u"Meo_ch", u"ch_id"},        {u"Meo_sfgb", u"sfgb"},
            {u"Meo_gmjsr", u"gmjsr"}, {u"Meo_wxzt", u"wxzt"},       {u"Meo_qjrq", u"qjrq"},
            {u"Meo_sxqk", u"sxqk"},   {u"Meo_qjjsr", u"qjjsr"},     {u"Meo_bz", u"bz"},
        };
        for (const auto& t : texts)
            report.setMemo(t.memo, order->text(t.column));
        report.setMemo(u"Meo_ysfy", order->money(u"yswxfy").toString2());
        report.setMemo(u"Meo_wxzfy", order->money(u"wxzfy").toString2());
        // Switched off, the template keeps its own agreement text.
        if (ReadBaseSetBool(db, u"IsPrintRepair"))
            report.setMemo(u"Meo_wxxy", ReadBaseSetText(db, u"Repairxyinfo"), RepairAgreementSource);
        if (!lines.isEmpty())
            lines.setCurrent(0);
        report.setDataSet(&lines);
    }
    ShowReportPreview(report, parent);
    return true;
}
