/*
 * Lists the stock holdings with their value, narrows them by six filter boxes, and lets the user
 * change a cost price or look at serials. The toolbar, double-click and popup entries of the
 * static configuration receive a plain ListWindow and reach this class's methods through stats().
 * Filter text goes from the boxes through compute to StockValueCondition and on to applySearch.
 * The cost-price dialog must be filled by setGoods before it opens, and it is accepted only after
 * the new price has been written, which is the signal to refresh the list.
 */
#include "stock/frmkctj.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "kit/db/saverefused.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"
#include "purchase/lineform.h"
#include "stock/frmkcdb_chinfo.h"
#include "stock/logic/stockvalue.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The cast is unchecked. It holds because the Tfrmkctj constructor passes StockValueConfig to its
// own base; a window of another class given this configuration would make the entries below
// undefined behaviour.
Tfrmkctj& stats(ListWindow& w) {
    return static_cast<Tfrmkctj&>(w);
}

ListConfig makeStockValueConfig() {
    const auto centre = Qt::AlignCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    ListConfig c;
    c.caption = u"商品库存统计"_s;
    c.resizable = true;
    c.size = QSize(900, 560);
    c.data = &TDM::FDQuery1;
    c.table = u"sprkinfo"_s;
    c.select = StockValueSelect;
    c.fixed = StockValueFixed;
    c.order = StockValueOrder;
    c.hint = u"双击修改该商品成本价，单击鼠标右键查看串号！"_s;
    c.columns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, Qt::AlignLeft | Qt::AlignVCenter, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"cbj"_s, u"成本价"_s, 70, right, u"###0.00"_s},
        {u"ck"_s, u"入库仓库"_s, 90},
        {u"ghs"_s, u"供货商"_s, 120},
        {u"rksl"_s, u"库存数量"_s, 60, centre, {}, GridFooter::sum()},
        {u"kccb"_s, u"库存成本"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
    c.printing = {u"kctj.rmf"_s, u"表格内没有要打印的数据！"_s, u"    单据总数："_s, true};
    c.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                   .confirmQuestion = u"确实要导出商品库存统计数据到EXCEL文件吗？"_s,
                   .fileName = u"商品库存统计资料"_s};
    ListTool print{u"BtnPrint"_s, u"打印(&P)"_s};
    // The print button carries a menu and no action of its own. The design entry names the same
    // kctj.rmf as c.printing, so the report being designed is the one that gets printed.
    print.menu = {{.name = u"pop_print"_s, .caption = u"报表打印"_s, .run = &ListWindow::print},
                  DesignTool(u"pop_Designer"_s, u"报表设计"_s,
                             {u"kctj.rmf"_s, u"ckgl_kctj_report_Designer"_s, DesignOrder::PermissionFirst})};
    c.tools = {
        {u"Btntongji"_s, u"统计(&T)"_s, [](ListWindow& w) { stats(w).compute(); }},
        {.name = u"BtnRefresh"_s,
         .caption = u"刷新(&R)"_s,
         .run = [](ListWindow& w) { stats(w).refreshAll(); },
         .hint = u"显示所有商品库存统计"_s},
        {u"BtnExport"_s, u"导出Excel(&E)"_s, &ListWindow::exportGrid},
        print,
        {u"BtnEditCbj"_s, u"修改成本价(&C)"_s, [](ListWindow& w) { stats(w).editCostPrice(); }},
        Separator(),
        {u"BtnClose"_s, u"关闭(&X)"_s, [](ListWindow& w) { w.close(); }},
    };
    // Double-click and the BtnEditCbj button run the same method, so the permission check inside
    // editCostPrice covers both ways in.
    c.activate = [](ListWindow& w) { stats(w).editCostPrice(); };
    c.popup = {{u"C1"_s, u"查看串号(&C)"_s, [](ListWindow& w) { stats(w).viewSerials(); }}};
    return c;
}

QComboBox* nameList(QWidget* parent, const QString& name, const QString& hint) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // Editable, so the user can type initials for the quick locate or a text that is not in the
    // list; compute reads the text and not the selected index.
    box->setEditable(true);
    box->setToolTip(hint);
    box->setMinimumWidth(Scaled(110));
    return box;
}

QLineEdit* filterBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMinimumWidth(Scaled(110));
    return box;
}

} // namespace

const ListConfig& StockValueConfig() {
    static const ListConfig config = makeStockValueConfig();
    return config;
}

Tfrmkctj::Tfrmkctj(QWidget* parent) : ListWindow(StockValueConfig(), parent) {
    auto* panel = new QWidget(this);
    Edtspbh = filterBox(panel, u"Edtspbh"_s);
    Edtspmc = filterBox(panel, u"Edtspmc"_s);
    Cmbys = nameList(panel, u"Cmbys"_s, u"输入颜色拼音简码快速定位"_s);
    Edtcd = filterBox(panel, u"Edtcd"_s);
    Cmbck = nameList(panel, u"Cmbck"_s, u"输入仓库拼音简码快速定位"_s);
    Cmbghs = nameList(panel, u"Cmbghs"_s, u"输入供货商拼音简码快速定位"_s);
    auto* form = new QGridLayout(panel);
    const std::pair<const char16_t*, QWidget*> cells[] = {
        {u"按商品编号：", Edtspbh}, {u"按商品名称：", Edtspmc}, {u"按颜色：", Cmbys},
        {u"按产地：", Edtcd},       {u"按入库仓库：", Cmbck},   {u"按供货商：", Cmbghs},
    };
    // Three pairs to a row, each taking a label column and a box column. Index 4, the warehouse,
    // goes to row 4 / 3 = 1 with its label in column (4 % 3) * 2 = 2 and its box in column 3.
    for (int i = 0; i < int(std::size(cells)); ++i) {
        form->addWidget(new QLabel(QString::fromUtf16(cells[i].first), panel), i / 3, (i % 3) * 2,
                        Qt::AlignRight);
        form->addWidget(cells[i].second, i / 3, (i % 3) * 2 + 1);
    }
    addAboveGrids(panel);

    const struct {
        QComboBox* box;
        LocateKind kind;
        const char16_t* quote;
    } locates[] = {
        {Cmbys, LocateKind::ColourInitials, u"颜色名称栏里不能出现引号，否则无法快速查找！"},
        {Cmbck, LocateKind::WarehouseInitials, u"仓库名称栏里不能出现引号，否则无法快速查找！"},
        {Cmbghs, LocateKind::SupplierInitials, u"供货商名称栏里不能出现引号，否则无法快速查找！"},
    };
    for (const auto& l : locates)
        AttachQuickLocate(
            {l.kind, l.box, QString::fromUtf16(l.quote), u"定位失败"_s, nullptr, nullptr, nullptr});
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored, and do not reload the lists. Filling here and not in the constructor means that names
// added in the meantime appear when the window is shown again.
void Tfrmkctj::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        fillLists();
    ListWindow::showEvent(event);
}

void Tfrmkctj::fillLists() {
    Msg::guard([this] {
        HourglassGuard hourglass;
        const std::pair<QComboBox*, QString> lists[] = {
            {Cmbys, ColourNamesSql()},
            {Cmbck, WarehouseNamesSql()},
            {Cmbghs, SupplierNamesSql()},
        };
        for (const auto& [box, sql] : lists) {
            // The typed text has to be kept aside, because clear() empties the edit field too and
            // the first addItem on an empty box makes that item current. Without the setEditText
            // after the loop, a box left blank would show the first name, and the next compute
            // would filter by it.
            const QString typed = box->currentText();
            box->clear();
            for (const Row& r : DM->db().query(sql).rows)
                box->addItem(r.value(0).toString());
            box->setEditText(typed);
        }
    });
}

// The six texts are passed by position: code, name, colour, origin, warehouse, supplier. They are
// all of the same type, so two swapped entries would still compile and would filter by the wrong
// field.
void Tfrmkctj::compute() {
    applySearch(StockValueCondition({Edtspbh->text(), Edtspmc->text(), Cmbys->currentText(), Edtcd->text(),
                                     Cmbck->currentText(), Cmbghs->currentText()}));
}

// The boxes are emptied before fillLists, which puts back whatever text it finds in the name
// boxes.
void Tfrmkctj::refreshAll() {
    for (QLineEdit* box : {Edtspbh, Edtspmc, Edtcd})
        box->clear();
    for (QComboBox* box : {Cmbys, Cmbck, Cmbghs})
        box->setEditText(QString());
    fillLists();
    load();
}

// The permission is checked before the rows, so a user without it does not get as far as the
// message about an empty table. The current row is read only once hasRows has confirmed that there
// is one.
void Tfrmkctj::editCostPrice() {
    if (!CheckPermission(u"ckgl_kctj_cbj"))
        return;
    if (!hasRows()) {
        Msg::info(u"表格内没有要修改成本价的数据！"_s);
        return;
    }
    Tfrmkctj_cbj dialog(this);
    dialog.setGoods(list().currentRow());
    if (OpenModal(dialog) == QDialog::Accepted)
        // Every holding of the goods item shows its new stock cost.
        Msg::guard([this] { list().refresh(); });
}

// With no rows the dialog still opens, showing empty goods, warehouse and serials. If reading the
// serials fails, guard returns false and the dialog is not opened, so a failure is not mistaken
// for a holding without serials.
void Tfrmkctj::viewSerials() {
    Tfrmkcdb_chinfo::Goods goods;
    QString warehouse;
    QStringList serials;
    if (hasRows()) {
        const Row& row = list().currentRow();
        goods = {row.text(u"spbh"), row.text(u"spmc"), row.text(u"peijian"),
                 row.text(u"ys"),   row.text(u"dw"),   row.text(u"cd")};
        warehouse = row.text(u"ck");
        if (!Msg::guard([&] { serials = SerialsInWarehouse(DM->db(), goods.spbh, warehouse); }))
            return;
    }
    Tfrmkcdb_chinfo dialog(this);
    dialog.setSerials(goods, warehouse, serials);
    OpenModal(dialog);
}

Tfrmkctj_cbj::Tfrmkctj_cbj(QWidget* parent) : BaseDialog(parent) {
    setObjectName(u"frmkctj_cbj"_s);
    setWindowTitle(u"修改商品成本价"_s);
    auto* group = new QGroupBox(u"商品信息"_s, this);
    goods_ = GoodsLabels::make(group);
    Lblcbj = MakeValueLabel(group, u"Lblcbj"_s);
    EdtCbj = new NumberBox(NumberBox::Kind::Money, QString(), this);
    EdtCbj->setObjectName(u"EdtCbj"_s);
    EdtCbj->setInvalidMessage(u"输入的不是货币型数据！请检查。"_s);
    EdtCbj->setSelectAllOnClick(true);
    LayOutLineForm(group,
                   goods_.cells() << LineFormCell{u"原成本价："_s, Lblcbj}
                                  << LineFormCell{u"现成本价："_s, EdtCbj},
                   goods_.cd);

    auto* sure = new QPushButton(u"确定(&O)"_s, this);
    sure->setObjectName(u"BtnSure"_s);
    auto* close = new QPushButton(u"取消(&C)"_s, this);
    close->setObjectName(u"Btnclose"_s);
    // Connected to save and not to accept: the dialog stays open after a refused entry, a declined
    // question or a failed write, and what was typed is kept.
    connect(sure, &QPushButton::clicked, this, &Tfrmkctj_cbj::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sure);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

// Must run before save, which takes the goods code from the label filled here as the key of the
// update and quotes the old price from Lblcbj in its question.
void Tfrmkctj_cbj::setGoods(const Row& row) {
    goods_.show(row);
    Lblcbj->setText(row.money(u"cbj").toString2());
}

void Tfrmkctj_cbj::save() {
    const QString typed = EdtCbj->text().trimmed();
    // Empty input is caught before parsing so that it gets a request to fill in the price and not
    // the message about an invalid amount.
    if (typed.isEmpty()) {
        Msg::info(u"请填写新成本价！"_s);
        EdtCbj->setFocus();
        return;
    }
    // Checked here too: the box may be left by a click on OK alone.
    const std::optional<Currency> cbj = ParseCostPrice(typed);
    if (!cbj) {
        Msg::error(EdtCbj->invalidMessage(), u"提示"_s);
        EdtCbj->setFocus();
        return;
    }
    // The two-argument arg fills both places in one pass, so a percent sign followed by a digit in
    // the first text is not taken for a placeholder.
    if (!Msg::yesNo(
            u"确实要该商品将成本价由原来的【%1】元调整为现在的【%2】吗？"_s.arg(Lblcbj->text(), typed)))
        return;
    // The hourglass lives inside the lambda, so it has ended before the success message appears,
    // also when the write throws. The price is set by goods code alone, not by warehouse or
    // supplier, so it applies to the goods item as a whole.
    const bool done = Msg::guard([&] {
        HourglassGuard hourglass;
        SetCostPrice(DM->db(), goods_.spbh->text(), *cbj);
    });
    if (!done)
        return;
    Msg::info(u"成本价调整成功！"_s);
    accept();
}
