/*
 * Shows where one goods item's handsets are in stock: a head of item details, a list of warehouses
 * with quantities, and the serials of the selected warehouse. The goods code must be in Lblspbh
 * before the first show, because open() reads it there and uses it for both of its queries. The
 * warehouse list lives in a dataset shared with other windows, so open() closes it before loading
 * and done() closes it again. Selecting another row signals through that dataset and runs
 * showSerials(), which queries the serials afresh.
 */
#include "masterdata/frmspzl_chinfo.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(Scaled(120));
    return l;
}

// The dataset belongs to DM and outlives this window. Whatever is opened here stays visible to its
// other users until done() closes it.
DataSet& warehouses() {
    return *DM->FDQuery1;
}

} // namespace

Tfrmspzl_chinfo::Tfrmspzl_chinfo(QWidget* parent) : BaseDialog(parent) {
    setObjectName(u"frmspzl_chinfo"_s);
    setWindowTitle(u"查看手机串号信息"_s);
    resize(Scaled(QSize(560, 420)));

    Lblspbh = valueLabel(this, u"Lblspbh"_s);
    Lblspmc = valueLabel(this, u"Lblspmc"_s);
    Lblpeijian = valueLabel(this, u"Lblpeijian"_s);
    Lbldw = valueLabel(this, u"Lbldw"_s);
    Lblys = valueLabel(this, u"Lblys"_s);
    Lblcd = valueLabel(this, u"Lblcd"_s);
    Lblkcsl = valueLabel(this, u"Lblkcsl"_s);
    auto* head = new QGridLayout;
    const std::pair<const char16_t*, QLabel*> cells[] = {
        {u"商品编号：", Lblspbh}, {u"商品名称：", Lblspmc}, {u"附带配件：", Lblpeijian},
        {u"单    位：", Lbldw},   {u"颜    色：", Lblys},   {u"产    地：", Lblcd},
        {u"库存数量：", Lblkcsl},
    };
    // Two label and value pairs go on each row: i = 3 lands in row 1, columns 2 and 3, and the
    // seventh pair, i = 6, stands alone in row 3.
    for (int i = 0; i < int(std::size(cells)); ++i) {
        head->addWidget(new QLabel(QString::fromUtf16(cells[i].first), this), i / 2, (i % 2) * 2);
        head->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }

    auto* list = new QGroupBox(u"仓库列表"_s, this);
    DBGridEh1 = new DataGrid(list);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setToolTip(u"选择对应的仓库查看！"_s);
    DBGridEh1->setColumns({
        {u"ckmc"_s, u"仓库名称"_s, 100, Qt::AlignLeft | Qt::AlignVCenter, {}, GridFooter::label(u"合计："_s)},
        {u"sl"_s, u"数量"_s, 42, Qt::AlignCenter, {}, GridFooter::sum()},
        {u"fzr"_s, u"负责人"_s, 60, Qt::AlignCenter},
        {u"lxdh"_s, u"联系电话"_s, 90},
    });
    DBGridEh1->setDataSet(&warehouses());
    (new QVBoxLayout(list))->addWidget(DBGridEh1);

    auto* serials = new QGroupBox(u"对应仓库手机串号"_s, this);
    Lblch_count = new QLabel(u"数量："_s, serials);
    Lblch_count->setObjectName(u"Lblch_count"_s);
    MeoCh = new QPlainTextEdit(serials);
    MeoCh->setObjectName(u"MeoCh"_s);
    MeoCh->setReadOnly(true);
    MeoCh->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* s = new QVBoxLayout(serials);
    s->addWidget(Lblch_count);
    s->addWidget(MeoCh);

    auto* body = new QHBoxLayout;
    body->addWidget(list, 3);
    body->addWidget(serials, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(body, 1);

    // Passing this as context ends the connections with the window. Without it the shared dataset
    // would go on calling into a destroyed object.
    connect(&warehouses(), &DataSet::currentChanged, this, [this] { showSerials(); });
    connect(&warehouses(), &DataSet::reset, this, [this] { showSerials(); });
}

// A window can receive several show events, so shown_ limits loading to the first. It is set
// before open() runs, so a failed load is not repeated by a later show.
void Tfrmspzl_chinfo::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Msg::guard([this] { open(); });
}

void Tfrmspzl_chinfo::open() {
    HourglassGuard hourglass;
    // First, so that whatever fails below leaves the grid empty, never
    // showing what another window left in the dataset.
    warehouses().close();
    Db& db = DM->db();
    const QString code = Lblspbh->text();
    // The details repeat on each handset row of spch, so the row with the lowest id supplies them.
    // With no handset in stock there is no row and those labels stay blank, while the warehouses
    // are still listed.
    if (const auto goods = db.first(u"select spmc,peijian,dw,ys,cd from spch where spbh=? order by id"_s, {code})) {
        Lblspmc->setText(goods->text(u"spmc"));
        Lblpeijian->setText(goods->text(u"peijian"));
        Lbldw->setText(goods->text(u"dw"));
        Lblys->setText(goods->text(u"ys"));
        Lblcd->setText(goods->text(u"cd"));
    }
    // A name entered twice is listed once, with its last row's people.
    warehouses().open(
        u"select ckmc,fzr,lxdh,(select count(*) from spch where spch.spbh=? and spch.ck=ckxx.ckmc) "
        u"as sl from ckxx where id in (select max(id) from ckxx group by ckmc) order by id"_s,
        {code});
    // Fills the serials for the row the list opens on, without relying on which signals the
    // opening raises.
    showSerials();
}

// The guard covers the dataset signalling while it is closed, empty or without a current row, when
// there is no warehouse name to query by.
void Tfrmspzl_chinfo::showSerials() {
    DataSet& list = warehouses();
    if (!list.isOpen() || list.isEmpty() || list.current() < 0)
        return;
    Msg::guard([&] {
        // Filters on the same code and warehouse name as the count in open(), so the number shown
        // here agrees with the sl column unless stock has changed since the list was loaded.
        const Result rows = DM->db().query(u"select ch_id from spch where spbh=? and ck=? order by id"_s,
                                           {Lblspbh->text(), list.currentRow().text(u"ckmc")});
        QStringList serials;
        for (const Row& r : rows.rows)
            serials << r.text(u"ch_id");
        MeoCh->setPlainText(serials.join(u'\n'));
        // Counts rows, not distinct or filled serials: a row with a blank ch_id adds a blank line
        // and still counts as one.
        Lblch_count->setText(u"数量："_s + QString::number(serials.size()));
    });
}

// Accepting, rejecting and closing the window all end here, which makes it the one place to
// release the shared datasets. A signal raised by the closing does no harm, since showSerials()
// returns on a closed list.
void Tfrmspzl_chinfo::done(int result) {
    DBGridEh1->clearSort();
    warehouses().close();
    DM->FDQuery2->close();
    BaseDialog::done(result);
}
