/*
 * Adapts the shared picker frame to incoming goods. A static configuration describes the search
 * boxes, the goods query and the messages, and three overrides supply the steps specific to this
 * bill: entering a line for the chosen goods row, editing a staged line and copying the staged
 * lines to the receipt. Both dialogs run modally and write their rows themselves, so nothing is
 * handed back to the picker here.
 */
#include "purchase/frmrksp_select.h"

#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "purchase/frmrksp_select_add.h"
#include "purchase/frmrksp_select_edit.h"
#include "purchase/logic/billno.h"

using namespace Qt::StringLiterals;

namespace {

PickerConfig makeReceiptPickerConfig() {
    PickerConfig c;
    c.objectName = u"frmrksp_select"_s;
    c.caption = u"选择入库商品      (在第一个表格双击或按回车选取入库商品)"_s;
    PickerSearchBox category = SearchBox(u"Cmbsplb"_s, u"商品类别："_s, u"lbmc"_s);
    category.listSql =
        u"select lb_name from splb where lb_name<>'所有类别' and lb_name<>'配件类' order by id"_s;
    category.locate = LocateKind::Category;
    category.locateHint = u"输入商品类别首拼快速定位"_s;
    category.quoteMessage = u"商品类别名称栏里不能出现引号，否则无法快速查找！"_s;
    c.searchBoxes = {
        category,
        SearchBox(u"Edtspbh"_s, u"商品编号："_s, u"spbh"_s),
        SearchBox(u"Edtspmc"_s, u"商品名称："_s, u"spmc"_s),
        SearchBox(u"Edtpeijian"_s, u"附带配件："_s, u"peijian"_s),
        SearchBox(u"Edtpyjm"_s, u"拼音简码："_s, u"pyjm"_s),
        SearchBox(u"Edtcd"_s, u"产    地："_s, u"cd"_s),
    };
    c.goodsTable = u"kcxx"_s;
    c.goodsSelect = u"select * from kcxx"_s;
    c.goodsOrder = u"order by id"_s;
    c.catalogueColumns = true;
    c.staging = true;
    c.lineColumns = PickedLineColumns(u"进货单价"_s);
    c.serialColumn = u"ch_id"_s;
    c.noGoods = u"表格里没有可选择的商品数据！"_s;
    c.editEmpty = u"没有要修改入库明细商品！"_s;
    c.deleteEmpty = u"表格里没有可删除的明细数据！"_s;
    c.duplicateSerial = u"选择的入库商品中有重复串号：%1，请检查！"_s;
    c.okEmpty = u"还没有选择明细商品，请在第一个表格内双击或按回车选取！"_s;
    c.keepQuestion = u"表格内所选商品是否要保存？"_s;
    return c;
}

} // namespace

// Built on the first call and kept for the rest of the program, so the reference passed to
// PickerFrame stays valid however long a picker lives.
const PickerConfig& ReceiptPickerConfig() {
    static const PickerConfig config = makeReceiptPickerConfig();
    return config;
}

Tfrmrksp_select::Tfrmrksp_select(QWidget* parent) : PickerFrame(ReceiptPickerConfig(), parent) {}

void Tfrmrksp_select::pickGoods(const Row& g) {
    ReceiptLineValues v;
    v.spbh = g.text(u"spbh");
    v.spmc = g.text(u"spmc");
    v.peijian = g.text(u"peijian");
    v.dw = g.text(u"dw");
    v.cd = g.text(u"cd");
    v.stock = QString::number(g.integer(u"kcsl"));
    v.lastPrice = g.money(u"zjjj").toString2();
    v.lastDate = g.text(u"zjjhrq");
    // The proposed price comes from jj; the last purchase price zjjj is passed separately and does
    // not replace it.
    v.price = g.money(u"jj").toString();
    Tfrmrksp_select_add dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

void Tfrmrksp_select::editLine(const Row& line) {
    // The edit dialog reads this global at OK to choose its dataset. Left true, the changes would
    // go to the current row of FDQuery1 instead of the staged row.
    RkspEditFromBill = false;
    const ReceiptLineValues v = ReceiptLineValuesOf(DM->db(), line);
    Tfrmrksp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

void Tfrmrksp_select::copyStaged() {
    // The bill number is read now, not when the picker opened, so CgrkPickBillNo must still name
    // the same receipt.
    CopyStagedLines(DM->db(), ReceiptDrafts, CgrkPickBillNo, DraftKey(CgrkPickBillNo, computer()),
                    computer());
}
