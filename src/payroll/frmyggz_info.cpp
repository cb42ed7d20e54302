/*
 * Shows the stored salary lines in a ListWindow and narrows them by text, amount and, when ticked,
 * pay month. One shared ListConfig carries the query, columns, tools and search dialog factory, so
 * the window class only passes it on. The dialog adds its own month row to the configured fields
 * and hands the finished condition to the window's applySearch. That row is found again by object
 * name, so the constructor and addCriteria must agree on the names.
 */
#include "payroll/frmyggz_info.h"

#include "payroll/paymonth.h"
#include "purchase/billlist.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

// The field names must match the result columns of the query shown. hjje is read as stored, not
// added up here: base 3000, allowance 500, commission 200 and a penalty of -100 were written as
// 3600.
QList<GridColumn> SalaryLineColumns() {
    return {BillNumberColumn(u"yf"_s, u"月份"_s, u"合计："_s, true),
            BillCountColumn(u"gh"_s, u"员工工号"_s, 70),
            BillTextColumn(u"xm"_s, u"姓名"_s, 80, true),
            BillTextColumn(u"zw"_s, u"职务"_s, 80, true),
            BillMoneyColumn(u"jbgz"_s, u"基本工资"_s, 80),
            BillMoneyColumn(u"btgz"_s, u"补贴工资"_s, 80),
            BillMoneyColumn(u"tcje"_s, u"提成金额"_s, 80),
            BillMoneyColumn(u"jcje"_s, u"奖惩金额"_s, 80),
            BillMoneyColumn(u"hjje"_s, u"合计金额"_s, 90)};
}

namespace {

SearchField compare(const QString& column, const QString& name, const QString& label, const QString& amount,
                    const QString& missing) {
    return {.kind = SearchField::Kind::Compare,
            .column = column,
            .name = name,
            .label = label,
            .amountName = amount,
            .missing = missing};
}

// The columns carry their table's name because gh, xm, jbgz and btgz exist in both joined tables
// and would be ambiguous bare.
const SearchConfig& searchConfig() {
    static const SearchConfig config{
        .buttonName = u"BtnSearch"_s,
        .fields =
            {{.column = u"ygz_info.gh"_s, .name = u"Edtgh"_s, .label = u"工        号"_s},
             {.column = u"ygz_info.xm"_s, .name = u"Edtxm"_s, .label = u"姓        名"_s},
             {.column = u"ygxx.zw"_s, .name = u"Edtzw"_s, .label = u"职        务"_s},
             compare(u"ygz_info.jbgz"_s, u"Cmbjbgz_tj"_s, u"基本工资"_s, u"Edtjbgz"_s, u"请输入基本工资！"_s),
             compare(u"ygz_info.btgz"_s, u"Cmbbtgz_tj"_s, u"补贴工资"_s, u"Edtbtgz"_s, u"请输入补贴工资！"_s),
             compare(u"ygz_info.tcje"_s, u"Cmbtcje_tj"_s, u"提成金额"_s, u"Edttcje"_s, u"请输入提成金额！"_s),
             compare(u"ygz_info.jcje"_s, u"Cmbjcje_tj"_s, u"奖惩金额"_s, u"Edtjcje"_s, u"请输入奖惩金额！"_s),
             compare(u"ygz_info.hjje"_s, u"Cmbhjje_tj"_s, u"合计金额"_s, u"Edthjje"_s,
                     u"请输入合计金额！"_s)},
        .stayOpenOnError = true};
    return config;
}

ListConfig makeConfig() {
    ListConfig c;
    c.caption = u"员工工资明细表"_s;
    c.resizable = true;
    c.size = QSize(800, 480);
    c.data = &TDM::FDQuery8;
    // Name and figures come from the line as generated, but the position from the employee list,
    // so an old month shows the present position.
    c.select = u"select ygz_info.id,ygz_info.yf,ygz_info.gh,ygz_info.xm,ygxx.zw,ygz_info.jbgz,"
               u"ygz_info.btgz,ygz_info.tcje,ygz_info.jcje,ygz_info.hjje from ygz_info,ygxx"_s;
    // Ties each line to its employee; without it every line would pair with every employee. A line
    // whose number has left ygxx does not appear.
    c.fixed = {u"ygz_info.gh=ygxx.gh"_s};
    // The month is text, and its zero padding makes this order right: "2019-10" comes before
    // "2019-09", where "2019-9" would sort above both.
    c.order = u"order by ygz_info.gh,ygz_info.yf desc,ygz_info.id"_s;
    c.columns = SalaryLineColumns();
    c.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                   .confirmQuestion = u"确实要导出员工工资明细数据到EXCEL文件吗？"_s,
                   .fileName = u"员工工资明细数据"_s};
    // The design tool below names the same report file; change both together, or the designer
    // edits another report than the one printed.
    c.printing = {u"yggzinfo.rmf"_s, u"表格内没有要打印的员工工资明细数据！"_s, u"  单据总数："_s, true};
    c.tools = {
        SearchTool(),
        RefreshTool(),
        Separator(),
        ExportTool(u"导出 Excel(&E)"_s),
        PrintTool(u"报表打印(&P)"_s),
        DesignTool(u"TBtnDesigner"_s, u"报表设计(&G)"_s,
                   {u"yggzinfo.rmf"_s, u"cwgl_yggzjc_gzmxinfo_designer"_s, DesignOrder::PermissionFirst}),
        Separator(),
        CloseTool()};
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        return new Tfrmyggz_info_search([&w](const SearchCondition& s) { return w.applySearch(s); }, &w);
    };
    return c;
}

} // namespace

const ListConfig& SalaryDetailListConfig() {
    static const ListConfig config = makeConfig();
    return config;
}

Tfrmyggz_info::Tfrmyggz_info(QWidget* parent) : ListWindow(SalaryDetailListConfig(), parent) {}

Tfrmyggz_info_search::Tfrmyggz_info_search(Apply apply, QWidget* parent)
    : SearchDialog(searchConfig(), std::move(apply), parent) {
    auto* check = new QCheckBox(u"工资月份"_s, this);
    check->setObjectName(u"Check1"_s);
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    const PayMonthBoxes boxes = PayMonthBoxes::make(row, u"DTYear"_s);
    h->addWidget(boxes.year);
    h->addWidget(new QLabel(u"年"_s, row));
    h->addWidget(boxes.monthBox);
    h->addWidget(new QLabel(u"月份"_s, row));
    // The label stays empty because the check box takes its cell, in the last grid row, which is
    // the one just added.
    addRow(QString(), row);
    // The check box stands where the row's label would be.
    if (auto* grid = findChild<QGridLayout*>())
        grid->addWidget(check, grid->rowCount() - 1, 0, Qt::AlignRight);
    if (auto* exit = findChild<QPushButton*>(u"BtnExit"_s)) {
        exit->setObjectName(u"CancelBtn"_s);
        exit->setText(u"取消(&C)"_s);
    }
}

// Adds the month only when the box is ticked; unticked, as it starts, all months are searched.
// Year 2019 with month 3 asks for yf equal to "2019-03", the form the payroll stores.
bool Tfrmyggz_info_search::addCriteria(SearchWhereBuilder& builder) {
    if (findChild<QCheckBox*>(u"Check1"_s)->isChecked()) {
        PayMonthBoxes boxes{findChild<QDateEdit*>(u"DTYear"_s), findChild<QSpinBox*>(u"Speyufen"_s)};
        builder.equals(u"ygz_info.yf"_s, boxes.month());
    }
    return true;
}
