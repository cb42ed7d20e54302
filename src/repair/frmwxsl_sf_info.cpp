/*
 * Configures the enquiry window over `wxdinfo` and its search dialog. ChargeEnquiryConfig() reads
 * WxsfInfoForBill and HandOverKey at the moment the window is constructed, so a caller has to set
 * them first. Searching, printing and export then work on the lines of that one order or of all
 * orders.
 */
#include "repair/frmwxsl_sf_info.h"

#include "masterdata/logic/namelists.h"
using namespace Qt::StringLiterals;

namespace {

// Shared by the configuration's printing entry and the print button, so both use the same template
// and the same text for an empty grid.
const GridPrint ChargePrint{u"wxsfinfo.rmf"_s, u"没有要打印的维修收费数据！"_s, {}, true, false};

} // namespace

const ListConfig& ChargeEnquiryConfig() {
    static ListConfig current;
    // Starts from a fresh object each time, so that the order filter of an earlier opening can't
    // linger. Copying it into the static lets the returned reference outlive the call, but also
    // changes what earlier callers see.
    ListConfig c;
    c.caption = u"维修收费查询"_s;
    c.resizable = true;
    c.size = QSize(760, 520);
    c.data = &TDM::FDQuery3;
    c.table = u"wxdinfo"_s;
    c.select = u"select wxrq,wxdh,wxfy,wxr,wxxm,czy,id from wxdinfo"_s;
    c.order = u"order by id"_s;
    if (WxsfInfoForBill) {
        // Condition and value belong together: one placeholder, one parameter. With the flag off
        // both stay empty and the lines of all orders are listed.
        c.fixed = {u"wxdh=?"_s};
        c.fixedParams = {HandOverKey};
    }
    c.columns = {
        {.field = u"wxrq"_s, .title = u"维修日期"_s, .width = 90, .footer = GridFooter::label(u"合计："_s)},
        {.field = u"wxdh"_s, .title = u"维修单号"_s, .width = 120, .footer = GridFooter::count()},
        {.field = u"wxfy"_s,
         .title = u"维修费用"_s,
         .width = 90,
         .alignment = Qt::AlignRight | Qt::AlignVCenter,
         .format = u"###0.00"_s,
         .footer = GridFooter::sum()},
        {.field = u"wxr"_s, .title = u"维修人"_s, .width = 80},
        {.field = u"wxxm"_s, .title = u"维修项目"_s, .width = 220},
        {.field = u"czy"_s, .title = u"操作员"_s, .width = 80},
    };
    c.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                   .confirmQuestion = u"确实要导出维修收费数据到EXCEL文件吗？"_s,
                   .fileName = u"维修收费记录"_s};
    c.printing = ChargePrint;
    c.tools = {SearchTool(),
               RefreshTool(),
               ExportTool(u"导出Excel(&E)"_s),
               {u"TBtnPrint"_s, u"报表打印(&P)"_s,
                [](ListWindow& w) { PrintGridReport(w.list(), ChargePrint, &w, w.windowTitle()); }},
               DesignTool(u"TBtnDesign"_s, u"报表设计(&G)"_s,
                          {u"wxsfinfo.rmf"_s, u"sjwx_sfinfo_designer"_s, DesignOrder::PermissionFirst}),
               Separator(),
               CloseTool()};
    // The search hands its condition back to this window, which is the dialog's parent and so
    // outlives it.
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        return new Tfrmwxsl_sf_info_search([&w](const SearchCondition& s) { return w.applySearch(s); }, &w);
    };
    current = c;
    return current;
}

Tfrmwxsl_sf_info_search::Tfrmwxsl_sf_info_search(Apply apply, QWidget* parent)
    : CriterionSearchDialog(
          [] {
              using K = Criterion::Kind;
              CriterionSearchConfig c;
              c.groupCaption = u"维修收费信息查询"_s;
              c.criteria = {
                  {u"维修日期"_s, u"wxrq"_s, K::Dates},
                  {u"维修单号"_s, u"wxdh"_s},
                  {u"维修项目"_s, u"wxxm"_s},
                  {u"维修人"_s, u"wxr"_s, K::Choice, {}, EmployeeNamesSql()},
                  {u"操作员"_s, u"czy"_s, K::Choice, {}, OperatorNamesSql()},
              };
              return c;
          }(),
          std::move(apply), parent) {}
