/*
 * Sets up the shared goods history dialog for sales and sales returns, with customers as the party
 * to filter on. One configuration, built on first use, serves both the dialog's constructor and
 * `OpenSalesHistory`, so the query and the window that shows it cannot differ.
 */
#include "sales/frmxssp_select_xsinfo.h"

#include "masterdata/logic/namelists.h"
using namespace Qt::StringLiterals;

namespace {

const GoodsHistoryConfig& salesHistory() {
    static const GoodsHistoryConfig c = [] {
        const auto centre = Qt::AlignCenter;
        const auto left = Qt::AlignLeft | Qt::AlignVCenter;
        const auto right = Qt::AlignRight | Qt::AlignVCenter;
        GoodsHistoryConfig h;
        h.objectName = u"frmxssp_select_xsinfo"_s;
        h.title = u"商品销售历史记录"_s;
        h.titleOfGoods = u"商品“%1”的销售历史记录"_s;
        // The parentheses keep both kinds together when another condition is joined with AND;
        // without them the AND would bind to 'ts' alone.
        h.kinds = u"(bj='xs' or bj='ts')"_s;
        h.partyColumn = u"kh"_s;
        h.partyBox = u"Cmbkhmc"_s;
        h.partyLabel = u"查询客户名称："_s;
        // The names offered in the filter come from the customer list, not from the history rows.
        h.partyListSql = CustomerNamesSql();
        h.partyListColumn = u"khmc"_s;
        h.locate = LocateKind::CustomerInitials;
        h.locateQuoteMessage = u"客户名称栏里不能出现引号，否则无法快速查找！"_s;
        h.columns = {
            {u"kdrq"_s, u"开单日期"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
            {u"djh"_s, u"单据编号"_s, 110, centre, {}, GridFooter::count()},
            {u"kh"_s, u"客户名称"_s, 120, left},
            {u"ch_id"_s, u"串号"_s, 120, left},
            {u"ys"_s, u"颜色"_s, 50, centre},
            {u"dj"_s, u"单价"_s, 70, right, u"###0.00"_s},
            {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
            {u"zje"_s, u"总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
            {u"ck"_s, u"仓库名称"_s, 80, left},
            {u"jsr"_s, u"经手人"_s, 60, centre},
            {u"czy"_s, u"操作员"_s, 70, centre},
        };
        h.noHistory = u"没有该商品的销售记录！"_s;
        return h;
    }();
    return c;
}

} // namespace

Tfrmxssp_select_xsinfo::Tfrmxssp_select_xsinfo(QWidget* parent)
    : GoodsHistoryDialog(salesHistory(), parent) {}

// The dialog is passed as a function that builds it, so no window is made unless OpenGoodsHistory
// calls for one.
void OpenSalesHistory(const QString& code, const QString& name, QWidget* parent) {
    OpenGoodsHistory(salesHistory(), code, name,
                     [parent] { return std::make_unique<Tfrmxssp_select_xsinfo>(parent); });
}
