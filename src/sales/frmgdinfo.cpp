/*
 * Lists the orders this computer has put on hold and either hands one back to the till or deletes
 * it. The list runs on DM->FDQuery7 through the PosChooser base and is loaded at the first show.
 * The buttons and the F5 and F4 keys lead to the same two methods, which report to the till screen
 * through showHeld and reloadLines.
 */
#include "sales/frmgdinfo.h"

#include "app/logic/dm.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "sales/frmxsck_pos.h"
#include "sales/logic/pos.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;

Tfrmgdinfo::Tfrmgdinfo(Tfrmxsck_pos& screen, QWidget* parent)
    : PosChooser(u"frmgdinfo"_s, u"取单"_s, u"取          单"_s, *DM->FDQuery7,
                 {{u"xsid"_s, u"销售单号"_s, 130},
                  {u"xsrq"_s, u"建单日期"_s, 140},
                  {u"khmc"_s, u"客户名称"_s, 110},
                  {u"spmcinfo"_s, u"商品名称"_s, 300}},
                 parent),
      screen_(screen) {
    auto* BtnOk = Named(new QPushButton(u"取单(F5)"_s, this), u"BtnOk");
    auto* BtnDelete = Named(new QPushButton(u"删除(F4)"_s, this), u"BtnDelete");
    auto* Btnback = Named(new QPushButton(u"返回(Esc)"_s, this), u"Btnback");
    buttons()->addStretch();
    for (QPushButton* b : {BtnOk, BtnDelete, Btnback}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
        // one of them.
        b->setAutoDefault(false);
        buttons()->addWidget(b);
    }
    connect(BtnOk, &QPushButton::clicked, this, &Tfrmgdinfo::choose);
    connect(BtnDelete, &QPushButton::clicked, this, &Tfrmgdinfo::deleteHeld);
    connect(Btnback, &QPushButton::clicked, this, &QDialog::close);
}

void Tfrmgdinfo::showEvent(QShowEvent* event) {
    PosChooser::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Msg::guard(PosBusyTexts::HeldList, [&] {
        HourglassGuard hourglass;
        rows().close();
        rows().setTable(u"gdinfo"_s);
        rows().open(HeldOrdersSql, {screen_.computer()});
    });
}

bool Tfrmgdinfo::extraKey(QKeyEvent& key) {
    if (key.key() == Qt::Key_F5)
        choose();
    else if (key.key() == Qt::Key_F4)
        deleteHeld();
    else
        return false;
    return true;
}

void Tfrmgdinfo::choose() {
    if (!rows().isOpen() || rows().isEmpty()) {
        Msg::info(u"没有要取单的记录！"_s, u"提示"_s);
        return;
    }
    Msg::guard(PosBusyTexts::Retrieve, [&] {
        const auto held = ReadHeldOrder(DM->db(), rows().currentRow().integer(u"id"));
        if (!held)
            return;
        // The dialog is closed before the till loads the order, so a message from showHeld appears
        // over the till. When the order could not be read, the list simply stays open.
        accept();
        screen_.showHeld(*held);
    });
}

void Tfrmgdinfo::deleteHeld() {
    if (!rows().isOpen() || rows().isEmpty()) {
        Msg::info(u"没有要删除的记录！"_s, u"提示"_s);
        return;
    }
    const Row& held = rows().currentRow();
    if (!Msg::yesNo(u"确实要删除当前的挂单“%1”吗？"_s.arg(held.text(u"spmcinfo")), u"提示"_s))
        return;
    Msg::guard(PosBusyTexts::DeleteHeld, [&] {
        // held refers to a row of the dataset, so its id has to be used before refresh reads the
        // rows again.
        if (!DeleteHeldOrder(DM->db(), held.integer(u"id"), screen_.computer()))
            Msg::info(HeldOrderGone, u"提示"_s);
        rows().refresh();
        screen_.reloadLines();
    });
}
