/*
 * Shows the commission ledger ygz_tc_info, one row per sale or return, and searches it by a single
 * criterion. Two configurations, each built once, feed the generic list window and search dialog;
 * the classes add no behaviour of their own. The rows matter to payroll: GeneratePayroll sums
 * ztcje by the name in jsr and the month in yf, so what is listed here is what an employee's
 * commission is made of.
 */
#include "payroll/frmyggz_tc_info.h"

#include "masterdata/logic/namelists.h"
#include "purchase/billlist.h"

using namespace Qt::StringLiterals;

namespace {

ListConfig makeConfig() {
    ListConfig c;
    c.caption = u"员工销售业绩及提成     (数量>0表示售出；数量<0表示退货。)"_s;
    c.resizable = true;
    c.size = QSize(900, 500);
    c.data = &TDM::FDQuery8;
    // One table is enough, as the ledger holds the employee, warehouse and customer names itself;
    // hence the bare column names here and in the search. The month column yf is not fetched.
    c.select = u"select id,rq,jsr,chck,khmc,spbh,spmc,peijian,ys,dj,sl,zje,lr,"
               u"gdtcje,sjtcje,lrtcje,ztcje from ygz_tc_info"_s;
    // Follows the order of entry, not the date: a row entered later stands first even if its rq is
    // earlier.
    c.order = u"order by id desc"_s;
    c.hint = u"单击列表头可以排序"_s;
    // Returns carry a negative quantity, so the footer sum of sl is net: 5 sold and 2 returned
    // show 3.
    c.columns = {BillNumberColumn(u"rq"_s, u"提成日期"_s, u"提成记录共："_s, true),
                 BillCountColumn(u"jsr"_s, u"经手员工"_s, 70),
                 BillTextColumn(u"chck"_s, u"出货仓库"_s, 80, true),
                 BillTextColumn(u"khmc"_s, u"客户名称"_s, 100),
                 BillTextColumn(u"spbh"_s, u"商品编号"_s, 78, true),
                 BillTextColumn(u"spmc"_s, u"商品名称"_s, 120),
                 BillTextColumn(u"peijian"_s, u"附带配件"_s, 100),
                 BillTextColumn(u"ys"_s, u"颜色"_s, 56, true),
                 BillMoneyColumn(u"dj"_s, u"单价"_s, 70, false),
                 {.field = u"sl"_s,
                  .title = u"数量"_s,
                  .width = 46,
                  .alignment = Qt::AlignCenter,
                  .footer = GridFooter::sum()},
                 BillMoneyColumn(u"zje"_s, u"总金额"_s, 80),
                 BillMoneyColumn(u"lr"_s, u"利润"_s, 70),
                 BillMoneyColumn(u"gdtcje"_s, u"固定提成金额"_s, 90),
                 BillMoneyColumn(u"sjtcje"_s, u"售价提成金额"_s, 90),
                 BillMoneyColumn(u"lrtcje"_s, u"利润提成金额"_s, 90),
                 BillMoneyColumn(u"ztcje"_s, u"总提成金额"_s, 90)};
    // A return takes its commission back.
    c.rowColors = [](const Row& r) { return RowColors{r.integer(u"sl") < 0 ? QColor(Qt::red) : QColor()}; };
    c.exporting = {.emptyMessage = u"表格内没有要导出的员工销售业绩及提成数据！"_s,
                   .confirmQuestion = u"确实要导出员工销售业绩及提成信息数据到EXCEL文件吗？"_s,
                   .fileName = u"员工销售业绩及提成信息"_s};
    // The design tool below opens the report file of this same name; the two must stay equal for a
    // design change to reach the printout.
    c.printing = {u"ygtc_info.rmf"_s, u"没有要打印的员工销售业绩及提成数据！"_s, u"   共打印记录数："_s,
                  true};
    c.tools = {SearchTool(),
               RefreshTool(),
               Separator(),
               ExportTool(u"导出Excel(&E)"_s),
               PrintTool(u"报表打印(&P)"_s),
               DesignTool(u"TBtnDesigner"_s, u"报表设计(&G)"_s,
                          {u"ygtc_info.rmf"_s, u"cwgl_xsyjtc_designer"_s, DesignOrder::PermissionFirst}),
               Separator(),
               CloseTool()};
    // The dialog is a child of the window it captures by reference, so the window outlives it and
    // the callback stays valid.
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        return new Tfrmyggz_tc_info_search(
            CommissionSearchConfig(), [&w](const SearchCondition& s) { return w.applySearch(s); }, &w);
    };
    return c;
}

CriterionSearchConfig makeSearchConfig() {
    CriterionSearchConfig c;
    c.groupCaption = u"员工业绩及提成信息查询"_s;
    c.comboName = u"Cmbtj"_s;
    // The date criterion works on rq, the day of the row. Employee, warehouse, customer and colour
    // each come with a query for their names; the goods and accessory criteria have only a column.
    c.criteria = {{.caption = u"提成日期"_s, .column = u"rq"_s, .kind = Criterion::Kind::Dates},
                  NameCriterion(u"经手员工"_s, u"jsr"_s, EmployeeNamesSql()),
                  NameCriterion(u"出货仓库"_s, u"chck"_s, WarehouseNamesSql()),
                  NameCriterion(u"客户名称"_s, u"khmc"_s, CustomerNamesSql()),
                  {u"商品编号"_s, u"spbh"_s},
                  {u"商品名称"_s, u"spmc"_s},
                  {u"附带配件"_s, u"peijian"_s},
                  NameCriterion(u"颜色"_s, u"ys"_s, ColourNamesSql())};
    return c;
}

} // namespace

// Built at the first call and kept until the program ends, so the window can hold on to the
// reference.
const ListConfig& CommissionListConfig() {
    static const ListConfig config = makeConfig();
    return config;
}

const CriterionSearchConfig& CommissionSearchConfig() {
    static const CriterionSearchConfig config = makeSearchConfig();
    return config;
}

Tfrmyggz_tc_info::Tfrmyggz_tc_info(QWidget* parent) : ListWindow(CommissionListConfig(), parent) {}
