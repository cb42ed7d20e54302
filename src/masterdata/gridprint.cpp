/*
 * Prints lists through report templates and opens templates in the designer. Both print routines
 * check for rows and for the template file, fill a Report with memos and a dataset, and only then
 * show the preview. A whole list is printed straight from the caller's dataset, while a selection
 * is first copied to kcxx_temp and read back through the shared FDQuery9. An error caught while
 * the report is being filled ends in a message and no preview.
 */
#include "masterdata/gridprint.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "kit/db/saverefused.h"
#include "kit/os/os.h"
#include "kit/report/report.h"
#include "kit/report/reportdesigner.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/goodsprint.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString PrintBusyText = BusyTexts::Of(u"报表"_s, u"打印"_s);

// "〖code〗" of the goods row of that id, as the list shows it.
QString goodsNamed(const DataSet& goods, qint64 id) {
    // Without both columns the loop does not run and the result is empty, so the caller's message
    // just lacks the code.
    const bool coded = goods.columns().find(u"id") >= 0 && goods.columns().find(u"spbh") >= 0;
    for (int i = 0; coded && i < goods.rowCount(); ++i)
        if (goods.row(i).integer(u"id") == id)
            return u"〖%1〗"_s.arg(goods.row(i).text(u"spbh"));
    return {};
}

} // namespace

QString ReportTemplatePath(const QString& templateName) {
    return ProgramDir() + u"report/"_s + templateName;
}

bool CheckReportTemplate(const QString& templateName) {
    if (QFileInfo::exists(ReportTemplatePath(templateName)))
        return true;
    Msg::warning(u"找不到报表文件“%1”，重新安装软件可能会解决问题。"_s.arg(templateName), u"报表文件丢失"_s);
    return false;
}

QString CompanyMemoText() {
    return u"制表单位："_s + ReadBaseSetText(DM->db(), u"gs_name");
}

void PrintGridReport(DataSet& rows, const GridPrint& member, QWidget* parent, const QString& title,
                     const QList<std::pair<QString, QString>>& memos) {
    if (!rows.isOpen() || rows.isEmpty()) {
        Msg::info(member.emptyMessage, u"提示"_s);
        return;
    }
    if (!CheckReportTemplate(member.templateName))
        return;
    Report report;
    try {
        // Optional because the member decides whether there is an hourglass. It is declared inside
        // the try block so that it ends before an error message or the preview appears.
        std::optional<HourglassGuard> hourglass;
        if (member.hourglass)
            hourglass.emplace();
        report.load(ReportTemplatePath(member.templateName));
        if (!title.isEmpty())
            report.setMemo(u"Meo_title", title);
        report.setMemo(u"Meo_Name", CompanyMemoText(), CompanyNameSource);
        // Twelve rows with the prefix of KhxxGridPrint give "    共打印记录数：12".
        if (member.countMemo)
            report.setMemo(u"Meo_hj", member.countPrefix + QString::number(rows.rowCount()));
        for (const auto& [name, text] : memos)
            report.setMemo(name, text);
        report.setDataSet(&rows);
    } catch (const ReportError& e) {
        Msg::error(e.text());
        return;
    } catch (const DbError& e) {
        Msg::exception(e, PrintBusyText);
        return;
    }
    ShowReportPreview(report, parent);
}

void PrintSelectedGoods(DataSet& goods, const QList<qint64>& selectedIds, QWidget* parent) {
    const GridPrint& member = SpzlGridPrint;
    if (!goods.isOpen() || goods.isEmpty()) {
        Msg::info(member.emptyMessage, u"提示"_s);
        return;
    }
    if (!CheckReportTemplate(member.templateName))
        return;
    // Comes after the empty-list and template checks, so those messages win when several apply.
    if (selectedIds.isEmpty()) {
        Msg::warning(u"请在表格内选择要打印的行！"_s, u"提示"_s);
        return;
    }
    // Belongs to the data module and not to this function; the report is given a pointer to it
    // below, so it must keep its rows while the preview is shown.
    DataSet& printed = *DM->FDQuery9;
    Report report;
    try {
        HourglassGuard hourglass;
        Db& db = DM->db();
        report.load(ReportTemplatePath(member.templateName));
        report.setMemo(u"Meo_Name", CompanyMemoText(), CompanyNameSource);
        // The rows are read before the copy is committed; the report is laid
        // out after, so that nothing holds the file while it is.
        Transaction t(db);
        db.nameSave(u"准备打印商品资料"_s);
        // One missing item refuses the whole print: with 5, 8 and 9 selected and 8 deleted,
        // nothing is printed. The throw leaves the block before the commit. The message names only
        // the first missing item, with the code taken from the rows still listed in the grid.
        if (const QList<qint64> gone = FillKcxxTemp(db, selectedIds); !gone.isEmpty())
            throw SaveRefused(
                u"选中的商品%1已被其他电脑删除，没有打印。请刷新商品列表后重新选择要打印的行。"_s.arg(
                    goodsNamed(goods, gone.front())),
                u"提示"_s, SaveRefused::Kind::Warning);
        printed.open(u"select * from kcxx_temp order by id"_s);
        t.commit();
        // Counts the rows read back from the copy and not those of the grid, so the memo agrees
        // with what is printed.
        report.setMemo(u"Meo_hj", member.countPrefix + QString::number(printed.rowCount()));
        report.setDataSet(&printed);
    } catch (const ReportError& e) {
        Msg::error(e.text());
        return;
    } catch (const DbError& e) {
        Msg::exception(e, PrintBusyText);
        return;
    } catch (const SaveRefused& e) {
        Msg::exception(e);
        return;
    }
    // Reached only when the report was filled without an error. The selection is known to hold at
    // least one id here, so last() is valid; if that id is not listed, the current row stays where
    // it was.
    if (goods.columns().find(u"id") >= 0) {
        const qint64 last = selectedIds.last();
        for (int i = 0; i < goods.rowCount(); ++i)
            if (goods.row(i).integer(u"id") == last)
                goods.setCurrent(i);
    }
    ShowReportPreview(report, parent);
}

void DesignReportTemplate(const ReportDesign& member, QWidget* parent, const DataSet* rows) {
    // Both branches make both checks, and the order decides which one speaks when both would fail.
    // With TemplateFirst and a missing file, the permission is not asked at all.
    if (member.order == DesignOrder::TemplateFirst) {
        if (!CheckReportTemplate(member.templateName) || !CheckPermission(member.permission))
            return;
    } else {
        if (!CheckPermission(member.permission) || !CheckReportTemplate(member.templateName))
            return;
    }
    try {
        ReportDesigner designer(ReportTemplatePath(member.templateName), parent);
        designer.setDataSet(rows);
        OpenModal(designer);
    } catch (const ReportError& e) {
        Msg::error(e.text());
    }
}
