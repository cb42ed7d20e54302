#include "sales/frmxssp_select_xsinfo.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "masterdata/quicklocate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString HistorySql = u"select * from spzhd where spbh=? and (bj='xs' or bj='ts')"_s;

DataSet& history() {
    return *DM->FDQuery7;
}

QList<GridColumn> historyColumns() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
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
}

} // namespace

Tfrmxssp_select_xsinfo::Tfrmxssp_select_xsinfo(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmxssp_select_xsinfo"_s);
    setWindowTitle(u"商品销售历史记录"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(860, 420);

    Cmbkhmc = new QComboBox(this);
    Cmbkhmc->setObjectName(u"Cmbkhmc"_s);
    Cmbkhmc->setEditable(true);
    Cmbkhmc->setInsertPolicy(QComboBox::NoInsert);
    Cmbkhmc->setMinimumWidth(180);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(u"SpeedButton3"_s);
    SpeedButton3->setText(u"刷新(&R)"_s);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"关闭(&X)"_s);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setColumns(historyColumns());
    DBGridEh1->setDataSet(&history());

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"查询客户名称："_s, this));
    top->addWidget(Cmbkhmc);
    top->addWidget(SpeedButton3);
    top->addStretch();
    top->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);

    AttachQuickLocate({LocateKind::CustomerInitials, Cmbkhmc,
                       u"客户名称栏里不能出现引号，否则无法快速查找！"_s, u"定位失败"_s, nullptr, nullptr,
                       nullptr});
    connect(Cmbkhmc, &QComboBox::editTextChanged, this, &Tfrmxssp_select_xsinfo::filter);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tfrmxssp_select_xsinfo::refresh);
    connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::reject);
}

void Tfrmxssp_select_xsinfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Msg::guard([&] {
        const QSignalBlocker block(Cmbkhmc);
        for (const Row& r : DM->db().query(u"select khmc from khxx order by id"_s).rows)
            Cmbkhmc->addItem(r.text(u"khmc"));
        Cmbkhmc->setCurrentIndex(-1);
        Cmbkhmc->setEditText(QString());
    });
}

void Tfrmxssp_select_xsinfo::filter() {
    if (!shown_)
        return;
    Msg::guard([&] {
        HourglassGuard hourglass;
        history().open(u"select * from spzhd where kh like ? and spbh=? and (bj='xs' or bj='ts')"_s,
                       {u"%"_s + Cmbkhmc->currentText().trimmed() + u"%"_s, HandOverKey});
    });
}

void Tfrmxssp_select_xsinfo::refresh() {
    Msg::guard([&] {
        HourglassGuard hourglass;
        {
            const QSignalBlocker block(Cmbkhmc);
            Cmbkhmc->setEditText(QString());
        }
        history().open(HistorySql, {HandOverKey});
    });
}

void Tfrmxssp_select_xsinfo::done(int result) {
    DBGridEh1->clearSort();
    history().close();
    DM->FDQuery9->close();
    QDialog::done(result);
}

void OpenSalesHistory(const QString& code, const QString& name, QWidget* parent) {
    Msg::guard([&] {
        {
            HourglassGuard hourglass;
            history().open(HistorySql, {code});
        }
        if (history().isEmpty()) {
            Msg::info(u"没有该商品的销售记录！"_s, u"提示"_s);
            return;
        }
        HandOverKey = code;
        Tfrmxssp_select_xsinfo dlg(parent);
        dlg.setWindowTitle(u"商品“%1”的销售历史记录"_s.arg(name));
        OpenModal(dlg);
    });
}
