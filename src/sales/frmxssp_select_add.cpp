#include "sales/frmxssp_select_add.h"

#include "app/logic/dm.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/linefields.h"
#include "sales/frmxssp_select_xsinfo.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

Tfrmxssp_select_add::Tfrmxssp_select_add(QWidget* parent)
    : SaleLineDialog(u"填写销售商品信息"_s, u"1"_s, parent) {
    setObjectName(u"frmxssp_select_add"_s);
    Lblghs = new QLabel(this);
    Lblghs->setObjectName(u"Lblghs"_s);
    Lblghs->hide();
    Edtch = new QLineEdit(this);
    Edtch->setObjectName(u"Edtch"_s);
    SelectAllOnClick(Edtch);
    CheckList = new QListWidget(this);
    CheckList->setObjectName(u"CheckList"_s);
    CheckList->setToolTip(u"单击鼠标右键，弹出高级菜单！"_s);
    CheckList->setMinimumHeight(120);
    CheckList->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    QAction* all = PopupMenu1->addAction(u"全部选中"_s);
    all->setObjectName(u"SubMenu_Select_all"_s);
    QAction* none = PopupMenu1->addAction(u"全部取消"_s);
    none->setObjectName(u"SubMenu_UnSelect_all"_s);

    int row = form_->rowCount();
    auto* chCaption = new QLabel(u"直接输入要售出的手机串号："_s, this);
    chCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->addWidget(chCaption, row, 0, 1, 2);
    form_->addWidget(Edtch, row, 2, 1, 2);
    form_->addWidget(new QLabel(u"请在下表内选择要售出的手机串号："_s, this), ++row, 0, 1, 4);
    form_->addWidget(CheckList, ++row, 0, 1, 4);

    BitBtn1 = new QPushButton(u"该商品销售记录(&H)"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setToolTip(u"点击查看该商品销售历史记录！"_s);
    buttons_->insertWidget(0, BitBtn1);

    setTabOrder(Edtxsjg, Edtxssl);
    setTabOrder(Edtxssl, CheckList);
    setTabOrder(CheckList, Edtch);
    setTabOrder(Edtch, Btnok);
    for (QWidget* w :
         {static_cast<QWidget*>(Edtch), static_cast<QWidget*>(Edtxsjg), static_cast<QWidget*>(Edtxssl)})
        w->installEventFilter(this);

    connect(CheckList, &QListWidget::itemChanged, this, [this] { countTicked(); });
    connect(CheckList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(CheckList->viewport()->mapToGlobal(at)); });
    connect(all, &QAction::triggered, this, [this] { tickAll(true); });
    connect(none, &QAction::triggered, this, [this] { tickAll(false); });
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { OpenSalesHistory(Lblspbh->text(), Lblspmc->text(), this); });
}

void Tfrmxssp_select_add::fill(const SaleLineValues& values) {
    SaleLineDialog::fill(values);
    Lblghs->setText(values.supplier);
}

void Tfrmxssp_select_add::setSerials(const QStringList& serials) {
    const QSignalBlocker block(CheckList);
    CheckList->clear();
    for (const QString& s : serials) {
        auto* item = new QListWidgetItem(s, CheckList);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tfrmxssp_select_add::showEvent(QShowEvent* event) {
    SaleLineDialog::showEvent(event);
    Edtxsjg->setFocus();
}

bool Tfrmxssp_select_add::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edtch) {
                findSerial();
                return true;
            }
            if (watched == Edtxsjg) {
                Edtxssl->setFocus();
                return true;
            }
            if (watched == Edtxssl) {
                CheckList->setFocus();
                return true;
            }
        }
    }
    return SaleLineDialog::eventFilter(watched, event);
}

void Tfrmxssp_select_add::findSerial() {
    const QString serial = Edtch->text().trimmed();
    bool found = false;
    {
        const QSignalBlocker block(CheckList);
        for (int i = 0; i < CheckList->count(); ++i) {
            QListWidgetItem* item = CheckList->item(i);
            if (!serial.isEmpty() && item->text() == serial) {
                item->setCheckState(Qt::Checked);
                found = true;
            }
        }
    }
    if (!found)
        Msg::info(u"没有找到这个串号：%1！"_s.arg(serial), u"提醒"_s);
    Edtch->clear();
    countTicked();
}

int Tfrmxssp_select_add::ticked() const {
    int n = 0;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            ++n;
    return n;
}

void Tfrmxssp_select_add::countTicked() {
    Edtxssl->setText(QString::number(ticked()));
}

void Tfrmxssp_select_add::tickAll(bool on) {
    if (CheckList->count() == 0) {
        Msg::info(on ? u"没有要选取的欲售出手机串号！"_s : u"没有要取消的欲售出手机串号！"_s, u"提示"_s);
        return;
    }
    {
        const QSignalBlocker block(CheckList);
        for (int i = 0; i < CheckList->count(); ++i)
            CheckList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    countTicked();
}

void Tfrmxssp_select_add::ok() {
    const auto quantity = Edtxssl->whole();
    if (!quantity) {
        Msg::error(Edtxssl->invalidMessage(), u"提示"_s);
        Edtxssl->setFocus();
        return;
    }
    if (*quantity == 0) {
        Msg::info(u"销售数量不能为0！"_s, u"提示"_s);
        Edtxssl->setFocus();
        return;
    }
    if (available() < *quantity) {
        Msg::info(u"销售数量不能大于库存数量！"_s, u"提示"_s);
        Edtxssl->setFocus();
        return;
    }
    QStringList serials;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            serials << CheckList->item(i)->text().trimmed();
    if (CheckList->count() > 0) {
        // A holding of phones is sold serial by serial.
        if (serials.isEmpty()) {
            Msg::info(u"请选择要售出的手机串号！"_s, u"提示"_s);
            CheckList->setFocus();
            return;
        }
        if (serials.size() != *quantity) {
            Msg::info(u"选取销售的手机串号数量与销售手机数量不相等！"_s, u"提示"_s);
            return;
        }
    }
    const auto price = checkedPrice();
    if (!price)
        return;
    bool staged = false;
    Msg::guard([&] {
        // All the serials of the line or none of them.
        Transaction tx(DM->db());
        if (serials.isEmpty())
            stage(*price, *quantity, {});
        for (const QString& s : serials)
            stage(*price, 1, s);
        tx.commit();
        staged = true;
    });
    if (staged)
        accept();
}

void Tfrmxssp_select_add::stage(Currency price, qint64 quantity, const QString& serial) {
    DataSet& lines = *DM->FDQy_Temp;
    lines.append();
    lines.setValue(u"spbh", Lblspbh->text());
    lines.setValue(u"spmc", Lblspmc->text());
    lines.setValue(u"peijian", Lblpeijian->text());
    lines.setValue(u"ys", Lblys->text());
    lines.setValue(u"dw", Lbldw->text());
    lines.setValue(u"cd", Lblcd->text());
    lines.setValue(u"jhj", bindable(price));
    lines.setValue(u"sl", quantity);
    lines.setValue(u"zje", bindable(price * quantity));
    lines.setValue(u"ghs", Lblghs->text());
    if (!serial.isEmpty())
        lines.setValue(u"ch_id", serial);
    try {
        lines.post();
    } catch (...) {
        lines.cancel();
        throw;
    }
}
