#include "purchase/frmthsp_select_add.h"

#include "app/logic/dm.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/frmrksp_select_rkinfo.h"
#include "purchase/linefields.h"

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

Tfrmthsp_select_add::Tfrmthsp_select_add(QWidget* parent)
    : ReturnLineDialog(u"填写退货商品信息"_s, u"1"_s, parent) {
    setObjectName(u"frmthsp_select_add"_s);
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
    auto* chCaption = new QLabel(u"直接输入要退货的手机串号："_s, this);
    chCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->addWidget(chCaption, row, 0, 1, 2);
    form_->addWidget(Edtch, row, 2, 1, 2);
    form_->addWidget(new QLabel(u"请在下表内选择退货手机串号："_s, this), ++row, 0, 1, 4);
    form_->addWidget(CheckList, ++row, 0, 1, 4);

    BitBtn1 = new QPushButton(u"该商品进货记录(&H)"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    buttons_->insertWidget(0, BitBtn1);

    setTabOrder(Edtch, Edtthjg);
    setTabOrder(Edtthjg, Edtthsl);
    setTabOrder(Edtthsl, CheckList);
    setTabOrder(CheckList, Btnok);
    for (QWidget* w : {static_cast<QWidget*>(Edtch), static_cast<QWidget*>(Edtthjg),
                       static_cast<QWidget*>(Edtthsl)})
        w->installEventFilter(this);

    connect(CheckList, &QListWidget::itemChanged, this, [this] { countTicked(); });
    connect(CheckList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(CheckList->viewport()->mapToGlobal(at)); });
    connect(all, &QAction::triggered, this, [this] { tickAll(true); });
    connect(none, &QAction::triggered, this, [this] { tickAll(false); });
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { OpenPurchaseHistory(Lblspbh->text(), Lblspmc->text(), this); });
}

void Tfrmthsp_select_add::setSerials(const QStringList& serials) {
    const QSignalBlocker block(CheckList);
    CheckList->clear();
    for (const QString& s : serials) {
        auto* item = new QListWidgetItem(s, CheckList);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tfrmthsp_select_add::showEvent(QShowEvent* event) {
    ReturnLineDialog::showEvent(event);
    Edtch->setFocus();
}

bool Tfrmthsp_select_add::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edtch) {
                findSerial();
                return true;
            }
            if (watched == Edtthjg) {
                Edtthsl->setFocus();
                return true;
            }
            if (watched == Edtthsl) {
                CheckList->setFocus();
                return true;
            }
        }
    }
    return ReturnLineDialog::eventFilter(watched, event);
}

void Tfrmthsp_select_add::findSerial() {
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

int Tfrmthsp_select_add::ticked() const {
    int n = 0;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            ++n;
    return n;
}

void Tfrmthsp_select_add::countTicked() {
    Edtthsl->setText(QString::number(ticked()));
}

void Tfrmthsp_select_add::tickAll(bool on) {
    if (CheckList->count() == 0) {
        Msg::info(on ? u"没有要选取的退货手机串号！"_s : u"没有要取消的退货手机串号！"_s, u"提示"_s);
        return;
    }
    {
        const QSignalBlocker block(CheckList);
        for (int i = 0; i < CheckList->count(); ++i)
            CheckList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    countTicked();
}

void Tfrmthsp_select_add::ok() {
    const auto quantity = Edtthsl->whole();
    if (!quantity) {
        Msg::error(Edtthsl->invalidMessage(), u"提示"_s);
        Edtthsl->setFocus();
        return;
    }
    if (*quantity == 0) {
        Msg::info(u"退货数量不能为0！"_s, u"提示"_s);
        Edtthsl->setFocus();
        return;
    }
    if (available() < *quantity) {
        Msg::info(u"退货数量不能大于库存数量！"_s, u"提示"_s);
        Edtthsl->setFocus();
        return;
    }
    QStringList serials;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            serials << CheckList->item(i)->text().trimmed();
    if (CheckList->count() > 0) {
        // A holding of phones goes back serial by serial.
        if (serials.isEmpty()) {
            Msg::info(u"请选择要退货的手机串号！"_s, u"提示"_s);
            CheckList->setFocus();
            return;
        }
        if (serials.size() != *quantity) {
            Msg::info(u"选取退货的手机串号数量与退货手机数量不相等！"_s, u"提示"_s);
            CheckList->setFocus();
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
