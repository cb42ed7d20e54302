#pragma once
// Printing a list window's rows through its report template, and opening a
// template in the designer. Each window passes its own member values (the
// template, the messages, the count prefix, the design permission); the
// routines are written once here. Bill prints use ReportTemplatePath,
// CheckReportTemplate and CompanyMemoText with their own memos.
#include "kit/db/dataset.h"

#include <QList>
#include <QString>

#include <utility>

class QWidget;

// What differs between the windows that print their grid.
struct GridPrint {
    QString templateName; // file in the report folder, "khxx.rmf"
    QString emptyMessage; // shown when the grid has nothing to print
    QString countPrefix;  // put before the number of rows in Meo_hj
    bool hourglass = true;
    bool countMemo = true; // off: Meo_hj keeps its design text
};

inline const GridPrint KhxxGridPrint{QStringLiteral("khxx.rmf"),
                                     QStringLiteral("表格内没有可打印的客户信息数据！"),
                                     QStringLiteral("    共打印记录数："), true};
inline const GridPrint GhsxxGridPrint{QStringLiteral("ghsxx.rmf"),
                                      QStringLiteral("表格内没有可打印的供货商信息数据！"),
                                      QStringLiteral("    共打印记录数："), true};
inline const GridPrint CkxxGridPrint{QStringLiteral("ckxx.rmf"),
                                     QStringLiteral("表格内没有要打印的仓库信息数据！"),
                                     QStringLiteral("    共打印记录数："), true};
inline const GridPrint YgxxGridPrint{QStringLiteral("ygxx.rmf"),
                                     QStringLiteral("表格内没有要打印的员工信息数据！"),
                                     QStringLiteral("    共打印记录数："), true};
// All goods and the selected goods alike.
inline const GridPrint SpzlGridPrint{QStringLiteral("spzl.rmf"),
                                     QStringLiteral("表格内没有要打印的商品数据！"),
                                     QStringLiteral("    共打印记录数："), true};
inline const GridPrint KcalertGridPrint{QStringLiteral("kcalert.rmf"),
                                        QStringLiteral("表格内没有要打印的数据！"),
                                        QStringLiteral("    单据总数："), false};

// Which check of a design entry comes first.
enum class DesignOrder { TemplateFirst, PermissionFirst };

struct ReportDesign {
    QString templateName;
    QString permission; // operator column that grants the design entry
    DesignOrder order = DesignOrder::TemplateFirst;
};

inline const ReportDesign SpzlReportDesign{
    QStringLiteral("spzl.rmf"), QStringLiteral("jbsz_spzl_report_designer"), DesignOrder::TemplateFirst};
inline const ReportDesign KcalertReportDesign{
    QStringLiteral("kcalert.rmf"), QStringLiteral("ckgl_kcalert_Designer"), DesignOrder::PermissionFirst};

// The program folder + "report/" + the file name.
QString ReportTemplatePath(const QString& templateName);
// True when the template is there; otherwise shows "找不到报表文件“...”，
// 重新安装软件可能会解决问题。" (caption "报表文件丢失").
bool CheckReportTemplate(const QString& templateName);
// "制表单位：" + the company name of the settings row.
QString CompanyMemoText();

// Prints the rows of the dataset as they are listed (sorted as the grid
// shows them): empty-grid message, template check, Meo_Name, Meo_title (when
// `title` is given), Meo_hj and the window's own `memos` (name, text), each
// where the template has it, then the preview. Errors are shown, not thrown.
void PrintGridReport(DataSet& rows, const GridPrint& member, QWidget* parent = nullptr,
                     const QString& title = {}, const QList<std::pair<QString, QString>>& memos = {});

// The goods catalogue's "print selected": the goods of `selectedIds`, in
// that order, are copied into kcxx_temp in one transaction and printed from
// there through spzl.rmf. `goods` is the catalogue's grid query; when it
// carries `id`, its current row ends on the last of the selection.
void PrintSelectedGoods(DataSet& goods, const QList<qint64>& selectedIds, QWidget* parent = nullptr);

// Opens the template in the report designer after the template and
// permission checks, in the member's order. `rows`, when given, offers its
// columns to the designer and feeds its preview.
void DesignReportTemplate(const ReportDesign& member, QWidget* parent = nullptr,
                          const DataSet* rows = nullptr);
