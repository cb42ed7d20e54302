/*
 * One window shows stock, purchases, returns, sales and profit per goods item in a single grid.
 * Both the refresh and the search go through load(), which has StockSummary() build the statement
 * and opens it on the FDQuery1 the grid reads. The search dialog turns its fields into a condition
 * and calls load() back with it.
 */
#include "analysis/stocksummary.h"

#include "app/logic/dm.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/logic/namelists.h"

#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the window title, the search group, the printout and the export file name, so a change
// here shows in all of them.
const QString Caption = u"商品进销存综合查询"_s;

EnquiryView summaryView() {
    EnquiryView v;
    v.grid.name = u"DBGridEh1"_s;
    v.grid.data = &TDM::FDQuery1;
    v.grid.columns = {TextColumn(u"spbh"_s, u"商品编号"_s, 90, GridFooter::label(u"商品合计："_s)),
                      TextColumn(u"spmc"_s, u"商品名称"_s, 130, GridFooter::count()),
                      TextColumn(u"peijian"_s, u"附带配件"_s, 90),
                      TextColumn(u"ys"_s, u"颜色"_s, 46),
                      SumColumn(u"kcsl"_s, u"库存数量"_s),
                      MoneyColumn(u"kccb"_s, u"库存成本"_s),
                      SumColumn(u"jhsl"_s, u"进货数量"_s),
                      MoneyColumn(u"jhzje"_s, u"进货总金额"_s),
                      SumColumn(u"thsl"_s, u"退货数量"_s),
                      MoneyColumn(u"thzje"_s, u"退货总金额"_s),
                      SumColumn(u"xssl"_s, u"销售数量"_s),
                      MoneyColumn(u"xszje"_s, u"销售总金额"_s),
                      SumColumn(u"tssl"_s, u"退售数量"_s),
                      MoneyColumn(u"tszje"_s, u"退售总金额"_s),
                      MoneyColumn(u"xslr"_s, u"销售利润"_s)};
    v.grid.printing = {u"spzxczh_info.rmf"_s, u"表格内没有要打印的数据！"_s, u"  共打印："_s, true};
    v.grid.exporting = {.emptyMessage = u"表格内没有要导出的商品进销存综合数据！"_s,
                        .confirmQuestion = u"确实要导出的商品进销存综合数据到Excel文件吗？"_s,
                        .fileName = Caption};
    // Names the same template as the printing line above; the two must stay equal for the designer
    // to edit the layout that is printed.
    v.design = {u"spzxczh_info.rmf"_s, u"tjcx_jxczhinfo_designer"_s, DesignOrder::PermissionFirst};
    return v;
}

EnquirySearch summarySearch() {
    EnquirySearch s;
    s.groupCaption = Caption;
    s.config.buttonName = u"SearchBtn"_s;
    // Works with the bool that load() returns through the search callback.
    s.config.stayOpenOnError = true;
    // The conditions name columns of sprkinfo, so the statement from StockSummary() has to keep
    // that table name visible where the condition is applied.
    s.config.fields = {TextField(u"Edtspbh"_s, u"商品编号："_s, u"sprkinfo.spbh"_s),
                       TextField(u"Edtspmc"_s, u"商品名称："_s, u"sprkinfo.spmc"_s),
                       TextField(u"Edtpeijian"_s, u"附带配件："_s, u"sprkinfo.peijian"_s),
                       ListField(u"Cmbys"_s, u"颜    色："_s, u"sprkinfo.ys"_s, ColourNamesSql())};
    s.locates = {ColourLocate};
    return s;
}

} // namespace

Tfrmspjxczhinfo::Tfrmspjxczhinfo(QWidget* parent) : EnquiryWindow(Caption, QSize(960, 540), parent) {
    QToolBar* bar = toolBar();
    AddTool(bar, u"TBtnSearch"_s, u"查找(&S)"_s, [this] { search(); });
    // Reloads without a condition, so it also lifts the last search.
    AddTool(bar, u"TBtnRefresh"_s, u"刷新(&R)"_s, [this] { load(); });
    AddTool(bar, u"TBtnExport"_s, u"导出Excel(&E)"_s, [this] { views_->exportGrid(); });
    AddTool(bar, u"TBtnPrint"_s, u"报表打印(&P)"_s, [this] { views_->print(this, {}, Caption); });
    AddTool(bar, u"TBtnDesigner"_s, u"报表设计(&D)"_s, [this] { views_->design(this); });
    AddTool(bar, u"TBtnClose"_s, u"关闭(&X)"_s, [this] { close(); });
    // Created after the tools, whose actions use views_ only once clicked.
    views_ = std::make_unique<ViewSwitch>(QList<EnquiryView>{summaryView()}, this, nullptr, body());
    closeOnDone(views_.get());
}

// Returns whether the statement opened, which the search dialog receives as its result.
bool Tfrmspjxczhinfo::load(const SearchCondition& condition) {
    return OpenStatement(&TDM::FDQuery1, StockSummary(condition));
}

// The dialog is local and OpenModal runs it before this method returns, so the callback's captured
// window outlives it.
void Tfrmspjxczhinfo::search() {
    EnquirySearchDialog dialog(
        summarySearch(), [this](const SearchCondition& c) { return load(c); }, this);
    dialog.setObjectName(u"Tfrmspjxczhinfo_search"_s);
    OpenModal(dialog);
}
