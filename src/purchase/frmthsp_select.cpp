#include "purchase/frmthsp_select.h"

#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "purchase/frmthsp_select_add.h"
#include "purchase/frmthsp_select_edit.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"

using namespace Qt::StringLiterals;

namespace {

PickerConfig makeReturnPickerConfig() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    PickerConfig c;
    c.objectName = u"frmthsp_select"_s;
    c.caption = u"选择退货商品      (双击第一个表格选取要退货的商品)"_s;
    PickerSearchBox colour = SearchBox(u"Cmbys"_s, u"颜　　色："_s, u"sprkinfo.ys"_s);
    colour.listSql = u"select ysmc from ys order by id"_s;
    colour.locate = LocateKind::ColourInitials;
    colour.locateHint = u"输入颜色拼音简码快速定位"_s;
    colour.quoteMessage = u"颜色名称栏里不能出现引号，否则无法快速查找！"_s;
    c.searchBoxes = {
        SearchBox(u"Edtspbh"_s, u"商品编号："_s, u"sprkinfo.spbh"_s),
        SearchBox(u"Edtspmc"_s, u"商品名称："_s, u"sprkinfo.spmc"_s),
        SearchBox(u"Edtpyjm"_s, u"拼音简码："_s, u"kcxx.pyjm"_s),
        SearchBox(u"Edtpeijian"_s, u"附带配件："_s, u"sprkinfo.peijian"_s),
        colour,
        SearchBox(u"Edtcd"_s, u"产　　地："_s, u"sprkinfo.cd"_s),
    };
    c.stockCheckName = u"CheckBox1"_s;
    c.stockCheckCaption = u"只显示有库存"_s;
    c.stockCondition = u"sprkinfo.rksl>0"_s;
    c.goodsTable = u"sprkinfo"_s;
    c.goodsSelect =
        u"select sprkinfo.spbh,sprkinfo.spmc,sprkinfo.peijian,sprkinfo.ys,sprkinfo.dw,sprkinfo.cd,"
        "sprkinfo.rksl,kcxx.cbj,kcxx.zjjhrq from sprkinfo,kcxx"_s;
    c.goodsColumns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"rksl"_s, u"库存数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"cbj"_s, u"平均进价"_s, 70, right, u"###0.00"_s},
        {u"zjjhrq"_s, u"最近进货日期"_s, 90, centre},
    };
    c.staging = true;
    c.lineColumns = PickedLineColumns(u"单价"_s);
    c.serialColumn = u"ch_id"_s;
    c.noGoods = u"表格内没有要选择的商品！"_s;
    c.editEmpty = u"没有要修改退货明细商品！"_s;
    c.deleteEmpty = u"表格里没有可删除的明细数据！"_s;
    c.duplicateSerial = u"选择的退货商品中有重复串号：%1，请检查！"_s;
    c.okEmpty = u"还没有选择明细商品，请在第一个表格内双击选取！"_s;
    c.keepQuestion = u"表格内所选商品是否要保存？"_s;
    return c;
}

} // namespace

const PickerConfig& ReturnPickerConfig() {
    static const PickerConfig config = makeReturnPickerConfig();
    return config;
}

Tfrmthsp_select::Tfrmthsp_select(QWidget* parent) : PickerFrame(ReturnPickerConfig(), parent) {}

SearchCondition Tfrmthsp_select::fixedCondition() const {
    return {u"sprkinfo.ghs=? and sprkinfo.ck=? and sprkinfo.spbh=kcxx.spbh"_s,
            {CgthPickSupplier, CgthPickWarehouse}};
}

void Tfrmthsp_select::pickGoods(const Row& holding) {
    if (holding.integer(u"rksl") <= 0) {
        Msg::warning(u"该商品没有库存了，不能再退货！"_s, u"提醒"_s);
        return;
    }
    Db& db = DM->db();
    ReturnLineValues v = StockLineValuesOf(holding);
    // What is neither staged now nor on the return already.
    v.available = holding.integer(u"rksl") - ReturnStaged(db, v.spbh) - ReturnDrafted(db, v.spbh);
    v.price = holding.money(u"cbj").toString();
    QStringList serials;
    for (const Row& r : db.query(u"select ch_id from spch where spbh=? and ck=? and ghs=?"_s,
                                 {v.spbh, CgthPickWarehouse, CgthPickSupplier})
                            .rows)
        serials << r.text(u"ch_id");
    Tfrmthsp_select_add dlg(this);
    dlg.fill(v);
    dlg.setSerials(serials);
    OpenModal(dlg);
}

void Tfrmthsp_select::editLine(const Row& line) {
    ThspEditFromBill = false;
    Db& db = DM->db();
    ReturnLineValues v = StockLineValuesOf(line);
    // The staged lines are counted by the dialog's OK.
    v.available = ReturnHolding(db, v.spbh) - ReturnDrafted(db, v.spbh);
    v.price = line.money(u"jhj").toString();
    v.quantity = QString::number(line.integer(u"sl"));
    v.serial = line.text(u"ch_id");
    Tfrmthsp_select_edit dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

void Tfrmthsp_select::copyStaged() {
    CopyStagedLines(DM->db(), ReturnDrafts, CgthPickBillNo, DraftKey(CgthPickBillNo, LocalComputerName()));
}
