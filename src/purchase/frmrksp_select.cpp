#include "purchase/frmrksp_select.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/goodsgridview.h"
#include "masterdata/logic/searchwhere.h"
#include "masterdata/quicklocate.h"
#include "purchase/frmrksp_select_add.h"
#include "purchase/frmrksp_select_edit.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/drafts.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Set by 确定(&O), cleared by 取消(&C) and at every opening: a confirmed
// picker copies its staged lines on closing without asking.
bool RkspPickConfirmed = false;

DataSet& goods() {
    return *DM->FDQuery8;
}

DataSet& staged() {
    return *DM->FDQy_Temp;
}

QList<GridColumn> stagedColumns() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {u"ch_id"_s, u"串号"_s, 130, left, {}, GridFooter::label(u"合计："_s)},
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::count()},
        {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"jhj"_s, u"进货单价"_s, 70, right, u"###0.00"_s},
        {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
        {u"zje"_s, u"总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
}

QLineEdit* edit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

} // namespace

Tfrmrksp_select::Tfrmrksp_select(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmrksp_select"_s);
    setWindowTitle(u"选择入库商品      (双击第一个表格选取入库商品)"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(940, 620);

    Cmbsplb = new QComboBox(this);
    Cmbsplb->setObjectName(u"Cmbsplb"_s);
    Cmbsplb->setEditable(true);
    Cmbsplb->setInsertPolicy(QComboBox::NoInsert);
    Cmbsplb->setToolTip(u"输入商品类别首拼快速定位"_s);
    Edtspbh = edit(this, u"Edtspbh"_s);
    Edtspmc = edit(this, u"Edtspmc"_s);
    Edtpeijian = edit(this, u"Edtpeijian"_s);
    Edtpyjm = edit(this, u"Edtpyjm"_s);
    Edtcd = edit(this, u"Edtcd"_s);
    Btnsearch = button(this, u"Btnsearch"_s, u"查询(&S)"_s);
    Btnsearch->setDefault(true);
    Btnclear = button(this, u"Btnclear"_s, u"清空条件"_s);
    Btnok = button(this, u"Btnok"_s, u"确定(&O)"_s);
    Btnclose = button(this, u"Btnclose"_s, u"取消(&C)"_s);
    for (QPushButton* b : {Btnclear, Btnok, Btnclose})
        b->setAutoDefault(false);

    auto* conditions = new QGridLayout;
    const struct {
        const char16_t* caption;
        QWidget* box;
    } cells[] = {{u"商品类别：", Cmbsplb},    {u"商品编号：", Edtspbh}, {u"商品名称：", Edtspmc},
                 {u"附带配件：", Edtpeijian}, {u"拼音简码：", Edtpyjm}, {u"产    地：", Edtcd}};
    int i = 0;
    for (const auto& c : cells) {
        const int row = i / 3, col = (i % 3) * 2;
        auto* label = new QLabel(QString::fromUtf16(c.caption), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        conditions->addWidget(label, row, col);
        conditions->addWidget(c.box, row, col + 1);
        ++i;
    }
    for (int col : {1, 3, 5})
        conditions->setColumnStretch(col, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(Btnsearch, 0, 0);
    buttons->addWidget(Btnclear, 0, 1);
    buttons->addWidget(Btnok, 1, 0);
    buttons->addWidget(Btnclose, 1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(conditions, 1);
    top->addSpacing(12);
    top->addLayout(buttons);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setToolTip(u"双击选取商品，单击鼠标右键，弹出快捷菜单！"_s);
    SetupGoodsGrid(*DBGridEh1);
    DBGridEh1->setDataSet(&goods());
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setToolTip(u"双击修改商品，单击鼠标右键，弹出快捷菜单！"_s);
    DBGridEh2->setColumns(stagedColumns());
    DBGridEh2->setDataSet(&staged());
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(u"Splitter1"_s);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    connect(menuItem(PopupMenu2, u"SubMenu_Select"_s, u"选取商品(&S)"_s), &QAction::triggered, this,
            &Tfrmrksp_select::pickGoodsLine);
    connect(menuItem(PopupMenu2, u"SubMenu_ShowAll"_s, u"显示所有(&A)"_s), &QAction::triggered, this,
            &Tfrmrksp_select::showAll);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    connect(menuItem(PopupMenu1, u"SubMenu_Edit"_s, u"修改(&E)"_s), &QAction::triggered, this,
            &Tfrmrksp_select::editStagedLine);
    connect(menuItem(PopupMenu1, u"SubMenu_Delete"_s, u"删除当前(&D)"_s), &QAction::triggered, this,
            &Tfrmrksp_select::deleteStagedLine);
    connect(menuItem(PopupMenu1, u"SubMenu_DeleteAll"_s, u"删除所有(&A)"_s), &QAction::triggered, this,
            &Tfrmrksp_select::deleteAllStaged);
    for (auto [grid, menu] : {std::pair{DBGridEh1, PopupMenu2}, std::pair{DBGridEh2, PopupMenu1}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    AttachQuickLocate({LocateKind::Category, Cmbsplb, u"商品类别名称栏里不能出现引号，否则无法快速查找！"_s,
                       u"定位失败"_s, nullptr, nullptr, nullptr});
    connect(Btnsearch, &QPushButton::clicked, this, &Tfrmrksp_select::search);
    connect(Btnclear, &QPushButton::clicked, this, &Tfrmrksp_select::clearConditions);
    connect(Btnok, &QPushButton::clicked, this, &Tfrmrksp_select::confirm);
    connect(Btnclose, &QPushButton::clicked, this, [this] {
        RkspPickConfirmed = false;
        close();
    });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &Tfrmrksp_select::pickGoodsLine);
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, &Tfrmrksp_select::editStagedLine);
}

void Tfrmrksp_select::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    RkspPickConfirmed = false;
    try {
        HourglassGuard hourglass;
        Cmbsplb->clear();
        for (const Row& r : DM->db()
                                .query(u"select lb_name from splb where lb_name<>'所有类别' and "
                                       u"lb_name<>'配件类' order by id"_s)
                                .rows)
            Cmbsplb->addItem(r.text(u"lb_name"));
        Cmbsplb->setCurrentIndex(-1);
        Cmbsplb->setEditText(QString());
        LoadGirdView(*DBGridEh1);
        goods().close();
        goods().setTable(u"kcxx"_s);
        goods().open(u"select * from kcxx order by id"_s);
        // Lines left staged by an earlier picker of any kind are thrown away.
        ClearStaging(DM->db());
        openStaged();
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void Tfrmrksp_select::openStaged() {
    staged().close();
    staged().setTable(u"templssp"_s);
    staged().open(u"select * from templssp order by id"_s);
}

bool Tfrmrksp_select::hasStaged() const {
    return staged().isOpen() && !staged().isEmpty();
}

void Tfrmrksp_select::search() {
    SearchWhereBuilder where;
    where.text(u"lbmc"_s, Cmbsplb->currentText())
        .text(u"spbh"_s, Edtspbh->text())
        .text(u"spmc"_s, Edtspmc->text())
        .text(u"peijian"_s, Edtpeijian->text())
        .text(u"pyjm"_s, Edtpyjm->text())
        .text(u"cd"_s, Edtcd->text());
    const SearchCondition condition = where.result();
    SetSearchWhere(condition);
    try {
        HourglassGuard hourglass;
        goods().close();
        goods().open(FilteredQuery(u"select * from kcxx"_s, condition.where, {}, u"order by id"_s),
                     condition.params);
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void Tfrmrksp_select::clearConditions() {
    Cmbsplb->setEditText(QString());
    for (QLineEdit* e : {Edtspbh, Edtspmc, Edtpyjm, Edtpeijian, Edtcd})
        e->clear();
}

void Tfrmrksp_select::showAll() {
    try {
        HourglassGuard hourglass;
        goods().close();
        goods().open(u"select * from kcxx order by id"_s);
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void Tfrmrksp_select::pickGoodsLine() {
    if (!goods().isOpen() || goods().isEmpty()) {
        Msg::info(u"表格里没有可选择的商品数据！"_s, u"提示"_s);
        return;
    }
    const Row& g = goods().currentRow();
    ReceiptLineValues v;
    v.spbh = g.text(u"spbh");
    v.spmc = g.text(u"spmc");
    v.peijian = g.text(u"peijian");
    v.dw = g.text(u"dw");
    v.cd = g.text(u"cd");
    v.stock = QString::number(g.integer(u"kcsl"));
    v.lastPrice = g.money(u"zjjj").toString2();
    v.lastDate = g.text(u"zjjhrq");
    v.price = g.money(u"jj").toString();
    Tfrmrksp_select_add dlg(this);
    dlg.fill(v);
    OpenModal(dlg);
}

void Tfrmrksp_select::editStagedLine() {
    if (!hasStaged()) {
        Msg::info(u"没有要修改入库明细商品！"_s, u"提示"_s);
        return;
    }
    try {
        RkspEditFromBill = false;
        const ReceiptLineValues v = ReceiptLineValuesOf(DM->db(), staged().currentRow());
        Tfrmrksp_select_edit dlg(this);
        dlg.fill(v);
        OpenModal(dlg);
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void Tfrmrksp_select::deleteStagedLine() {
    if (!hasStaged()) {
        Msg::info(u"表格里没有可删除的明细数据！"_s, u"提示"_s);
        return;
    }
    if (!Msg::yesNo(u"确实要删除当前明细商品？"_s, u"提示"_s))
        return;
    try {
        staged().removeCurrent();
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void Tfrmrksp_select::deleteAllStaged() {
    if (!hasStaged()) {
        Msg::info(u"表格里没有可删除的明细数据！"_s, u"提示"_s);
        return;
    }
    if (!Msg::yesNo(u"确实要删除所有明细商品？"_s, u"提示"_s))
        return;
    try {
        ClearStaging(DM->db());
        openStaged();
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void Tfrmrksp_select::confirm() {
    try {
        // In staging order, whatever order the grid shows.
        QStringList serials;
        for (const Row& r : DM->db().query(u"select ch_id from templssp order by id"_s).rows)
            serials << r.text(u"ch_id");
        if (std::any_of(serials.begin(), serials.end(),
                        [](const QString& s) { return !s.trimmed().isEmpty(); })) {
            if (const auto twice = FirstDuplicateSerial(serials)) {
                Msg::info(u"选择的入库商品中有重复串号：%1，请检查！"_s.arg(*twice), u"提示"_s);
                return;
            }
        }
    } catch (const DbError& e) {
        Msg::error(e.text());
        return;
    }
    RkspPickConfirmed = true;
    if (hasStaged())
        accept();
    else
        Msg::info(u"还没有选择明细商品，请在第一个表格内双击选取！"_s, u"提示"_s);
}

bool Tfrmrksp_select::copyStagedLines() {
    try {
        HourglassGuard hourglass;
        CopyStagedReceiptLines(DM->db(), CgrkPickBillNo, DraftKey(CgrkPickBillNo, LocalComputerName()));
        if (DM->FDQuery1->isOpen())
            DM->FDQuery1->refresh();
        return true;
    } catch (const DbError& e) {
        // Rolled back: the staged lines are all still there.
        Msg::error(e.text());
        return false;
    }
}

bool Tfrmrksp_select::closeQuery() {
    if (RkspPickConfirmed)
        return copyStagedLines();
    try {
        if (DM->db().count(u"select count(*) from templssp"_s) == 0)
            return true;
        switch (Msg::yesNoCancel(u"表格内所选商品是否要保存？"_s, u"提示"_s)) {
        case Msg::Answer::Yes:
            return copyStagedLines();
        case Msg::Answer::No:
            ClearStaging(DM->db());
            return true;
        default:
            return false;
        }
    } catch (const DbError& e) {
        Msg::error(e.text());
        return false;
    }
}

void Tfrmrksp_select::keyPressEvent(QKeyEvent* event) {
    // Esc is the key of 取消(&C).
    if (event->key() == Qt::Key_Escape) {
        RkspPickConfirmed = false;
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfrmrksp_select::done(int result) {
    if (!closed_ && isVisible() && !closeQuery())
        return;
    closed_ = true;
    DBGridEh1->clearSort();
    DBGridEh2->clearSort();
    goods().close();
    staged().close();
    DM->FDQuery9->close();
    QDialog::done(result);
}
