#pragma once
// A shop with stock to move, and the transfer window on it: warehouses 主仓
// and 分仓 (and 空仓, without holdings), handler 张三. In 主仓 from supplier
// S1: phone P1 5 (serials X1 and X2) and earphones G1 3.
#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "purchase/logic/billno.h"
#include "stock/frmkcdb.h"
#include "stock/transferlinedialog.h"
#include "support/support.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <memory>

class TransferWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().execScript(QStringLiteral(R"(
            insert into ckxx (ckmc, pyjm) values ('主仓', 'ZC'), ('分仓', 'FC'), ('空仓', 'KC');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into kcxx (spbh, spmc, pyjm, dw, kcsl) values ('P1', '手机甲', 'SJJ', '台', 5),
                ('G1', '耳机', 'EJ', '个', 3);
            insert into sprkinfo (spbh, spmc, peijian, ys, cd, dw, rksl, ck, ghs) values
                ('P1', '手机甲', '充电器', '黑', '深圳', '台', 5, '主仓', 'S1'),
                ('G1', '耳机', '', '白', '东莞', '个', 3, '主仓', 'S1');
            insert into spch (spbh, spmc, ch_id, rq, ck, ghs) values
                ('P1', '手机甲', 'X1', '2018-10-01', '主仓', 'S1'), ('P1', '手机甲', 'X2', '2018-10-01', '主仓', 'S1');
        )"));
    }

    Db& db() { return program.db(); }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return db().count(sql, params); }
    qint64 held(const QString& code, const QString& warehouse) {
        const auto r =
            db().first(QStringLiteral("select rksl from sprkinfo where spbh=? and ck=?"), {code, warehouse});
        return r ? r->integer(u"rksl") : -999;
    }

    // The window as the main menu opens it.
    Tfrmkcdb& open() {
        window = std::make_unique<Tfrmkcdb>();
        window->show();
        Settle();
        return *window;
    }
    template <typename T = QWidget> T* find(const QString& name) { return Find<T>(window.get(), name); }
    QString billNo() { return find<QLabel>(QStringLiteral("Lbldbdh"))->text(); }
    QString key() { return billNo() + LocalComputerName(); }
    DataSet& lines() { return *DM->FDQuery1; }
    void click(const QString& name) { Click(find(name)); }
    void header(const QString& source = QStringLiteral("主仓"),
                const QString& destination = QStringLiteral("分仓"),
                const QString& handler = QStringLiteral("张三")) {
        find<QComboBox>(QStringLiteral("Cmbdcck"))->setEditText(source);
        find<QComboBox>(QStringLiteral("Cmbdrck"))->setEditText(destination);
        find<QComboBox>(QStringLiteral("Cmbjsr"))->setEditText(handler);
    }
    // A draft line of the shown bill, as the picker leaves it.
    void draft(const QString& code, qint64 qty, const QString& serial = {}) {
        db().exec(QStringLiteral("insert into dbinfo (dbid, dbid_bak, spbh, spmc, dw, ch_id, sl, ghs) "
                                 "select ?, ?, spbh, spmc, dw, ?, ?, 'S1' from kcxx where spbh=?"),
                  {billNo(), key(), serial, qty, code});
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmkcdb> window;
};

// Steps of the modal script for the picker and its dialogs.
namespace transfer_steps {

// Picks the holding of `code` in the open picker; the entry dialog takes the next step.
inline void pick(QDialog& picker, const QString& code) {
    DataSet& goods = *DM->FDQuery8;
    for (int i = 0; i < goods.rowCount(); ++i)
        if (goods.row(i).text(u"spbh") == code)
            goods.setCurrent(i);
    Find<QAction>(&picker, QStringLiteral("SubMenu_Select"))->trigger();
}

inline QStringList listed(QDialog& d) {
    QStringList out;
    auto* list = Find<QListWidget>(&d, QStringLiteral("CheckList"));
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text() +
                   (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("✓") : QString());
    return out;
}

// Ticks the serials (or types a quantity) and presses OK.
inline ModalScript::Step enter(QStringList serials, QString qty = {}) {
    return [=](QDialog& d) {
        auto* list = Find<QListWidget>(&d, QStringLiteral("CheckList"));
        for (int i = 0; i < list->count(); ++i)
            if (serials.contains(list->item(i)->text()))
                list->item(i)->setCheckState(Qt::Checked);
        if (!qty.isEmpty())
            Type(Find(&d, QStringLiteral("Edtdbsl")), qty);
        Click(Find(&d, QStringLiteral("Btnok")));
    };
}

} // namespace transfer_steps
