/*
 * Describes the purchase side of the shared goods history window: which ledger rows count, how the
 * supplier filter is filled and which columns appear. The same static configuration serves the
 * dialog and OpenPurchaseHistory, so the query run before the window opens and the ones run from
 * inside it select the same kinds of bill.
 */
#include "purchase/frmrksp_select_rkinfo.h"

#include "masterdata/logic/namelists.h"
using namespace Qt::StringLiterals;

namespace {

const GoodsHistoryConfig& purchaseHistory() {
    static const GoodsHistoryConfig c = [] {
        const auto centre = Qt::AlignCenter;
        const auto left = Qt::AlignLeft | Qt::AlignVCenter;
        const auto right = Qt::AlignRight | Qt::AlignVCenter;
        GoodsHistoryConfig h;
        h.objectName = u"frmrksp_select_rkinfo"_s;
        h.title = u"商品进货历史记录"_s;
        h.titleOfGoods = u"商品“%1”的进货历史记录"_s;
        // The parentheses are required because this text is joined to other conditions with "and".
        // Without them, spbh=? and bj='rk' or bj='tk' would bring in the tk rows of every goods
        // item.
        h.kinds = u"(bj='rk' or bj='tk')"_s;
        h.partyColumn = u"ghs"_s;
        h.partyBox = u"Cmbghs"_s;
        h.partyLabel = u"查询供货商名称："_s;
        h.partyHint = u"输入供货商拼音简码快速定位"_s;
        h.partyListSql = SupplierNamesSql();
        h.partyListColumn = u"ghsmc"_s;
        h.locate = LocateKind::SupplierInitials;
        h.locateQuoteMessage = u"供货商名称栏里不能出现引号，否则无法快速查找！"_s;
        // The footers count the bills' rows and total quantity and amount; the unit price has
        // none, as a sum of prices means nothing.
        h.columns = {
            {u"kdrq"_s, u"开单日期"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
            {u"djh"_s, u"单据编号"_s, 110, centre, {}, GridFooter::count()},
            {u"ghs"_s, u"供货商"_s, 120, left},
            {u"dj"_s, u"单价"_s, 70, right, u"###0.00"_s},
            {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
            {u"zje"_s, u"总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
            {u"ch_id"_s, u"串号"_s, 120, left},
            {u"ys"_s, u"颜色"_s, 50, centre},
            {u"ck"_s, u"仓库名称"_s, 80, left},
            {u"jsr"_s, u"经手人"_s, 60, centre},
            {u"czy"_s, u"操作员"_s, 70, centre},
        };
        h.noHistory = u"没有该商品的进货记录！"_s;
        return h;
    }();
    return c;
}

} // namespace

Tfrmrksp_select_rkinfo::Tfrmrksp_select_rkinfo(QWidget* parent)
    : GoodsHistoryDialog(purchaseHistory(), parent) {}

void OpenPurchaseHistory(const QString& code, const QString& name, QWidget* parent) {
    // The factory captures the parent by value and is called only once rows have been found, so no
    // window is built for goods without history.
    OpenGoodsHistory(purchaseHistory(), code, name,
                     [parent] { return std::make_unique<Tfrmrksp_select_rkinfo>(parent); });
}
