#pragma once
// A shop ready to receive goods, and the purchase receipt window on it: two
// suppliers, a warehouse, a handler, two colours; phone P1 never received,
// earphones A1 with 10 in stock at a cost of 5 from 华南通讯, and serial
// OLD1 of a phone in stock already.
#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "purchase/frmcgrk.h"
#include "support/support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

class ReceiptWindowTest : public ::testing::Test {
protected:
    void SetUp() override { seed(); }

    // The shop's names and goods, into the database the program has open.
    void seed() {
        db().execScript(QStringLiteral(R"(
            insert into ghsxx (ghsmc, pyjm) values ('华南通讯', 'HNTX'), ('华北数码', 'HBSM');
            insert into ckxx (ckmc, pyjm) values ('主仓库', 'ZCK');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into ys (ysmc, pyjm) values ('黑', 'H'), ('白', 'B');
            insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, kcsl, jj, cbj, zjjj, zjjhrq) values
                ('P1', '手机甲', 'SJJ', '充电器', '台', '深圳', 0, 1000, 0, 0, null),
                ('A1', '耳机乙', 'EJY', '', '个', '东莞', 10, 8, 5, 5, '2018-01-01');
            insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('A1', '耳机乙', 10, '主仓库', '华南通讯');
            insert into spch (spbh, spmc, ch_id, ck, ghs) values ('P1', '手机甲', 'OLD1', '主仓库', '华南通讯');
        )"));
    }

    // The program's connection (a test may give the program another one).
    Db& db() { return DM->db(); }

    // The window as the main menu opens it.
    Tfrmcgrk& open() {
        window = std::make_unique<Tfrmcgrk>();
        window->show();
        Settle();
        return *window;
    }
    template <typename T = QWidget> T* find(const QString& name) { return Find<T>(window.get(), name); }
    QString billNo() { return find<QLabel>(QStringLiteral("Lblrkdh"))->text(); }
    QString key() { return billNo() + LocalComputerName(); }
    DataSet& lines() { return *DM->FDQuery1; }
    void click(const QString& name) { Click(find(name)); }
    void trigger(const QString& name) { find<QAction>(name)->trigger(); }

    void header(const QString& supplier = QStringLiteral("华南通讯"),
                const QString& warehouse = QStringLiteral("主仓库"),
                const QString& handler = QStringLiteral("张三")) {
        find<QComboBox>(QStringLiteral("Cmbgys"))->setEditText(supplier);
        find<QComboBox>(QStringLiteral("Cmbshck"))->setEditText(warehouse);
        find<QComboBox>(QStringLiteral("Cmbjsr"))->setEditText(handler);
    }

    // A draft line of the shown bill, as the picker leaves it.
    void draft(const QString& code, const QString& price, qint64 qty, const QString& serial = {}) {
        const Currency p = *Currency::parse(price);
        db().exec(
            QStringLiteral("insert into rkinfo (rkid, rkid_bak, spbh, spmc, peijian, ys, dw, cd, jhj, sl, "
                           "zje, ch_id) select ?, ?, spbh, spmc, peijian, '黑', dw, cd, ?, ?, ?, ? "
                           "from kcxx where spbh=?"),
            {billNo(), key(), bindable(p), qty, bindable(p * qty), serial, code});
        lines().refresh();
    }

    // Gives the box the focus and takes it away again, as leaving it does.
    static void leave(QWidget* dlg, QWidget* box) {
        QApplication::setActiveWindow(dlg);
        box->setFocus();
        Settle();
        box->clearFocus();
        Settle();
    }

    qint64 count(const QString& sql, const QVariantList& params = {}) { return db().count(sql, params); }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmcgrk> window;
};

// Steps of the modal script for the picker and its entry dialog.
namespace receipt_steps {

// Picks goods row `row` of the open picker; the entry dialog takes the next step.
inline void pick(QDialog& picker, int row) {
    DM->FDQuery8->setCurrent(row);
    Find<QAction>(&picker, QStringLiteral("SubMenu_Select"))->trigger();
}

// Fills the entry dialog and presses OK.
inline ModalScript::Step enter(QString price, QString serials, QString qty = {}) {
    return [=](QDialog& d) {
        Type(Find(&d, QStringLiteral("Edtjhjg")), price);
        Type(Find(&d, QStringLiteral("MeoCh")), serials);
        if (!qty.isEmpty())
            Type(Find(&d, QStringLiteral("Edtjhsl")), qty);
        Click(Find(&d, QStringLiteral("Btnok")));
    };
}

} // namespace receipt_steps
