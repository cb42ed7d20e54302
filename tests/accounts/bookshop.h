#pragma once
// A shop with money owed both ways: two receipts from 华南通讯 (RK...0001
// paid in cash, RK...0002 on account, 100 open), a purchase return on
// account (TH, 30 due from the supplier, booked in ghsytk with its twin in
// thd), a sales-out bill on account (XS, 50 open) and the running accounts
// that agree with them; two handlers.
#include "accounts/register.h"
#include "kit/grid/datagrid.h"
#include "masterdata/listwindow.h"
#include "support/support.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

class BookShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAccountsWindows();
        db().execScript(QStringLiteral(R"(
            update baseset set gs_name='晴岩通讯';
            insert into ygxx (gh, xm, pyjm) values ('002', '李四', 'LS'), ('001', '张三', 'ZS');
            insert into ghsxx (ghsmc, pyjm) values ('华南通讯', 'HNTX');
            insert into khxx (khmc, pyjm) values ('王五', 'WW');
            insert into rkd (rkid, rkrq, ghs, shck, fkfs, yfje, yf, wfje, rkjsr, czy, bz) values
                ('RK201901050001', '2019-01-05', '华南通讯', '主仓库', '现付', 80, 80, 0, '张三', '系统管理员', ''),
                ('RK201901060001', '2019-01-06', '华南通讯', '主仓库', '挂帐', 100, 0, 100, '张三', '系统管理员', '月结');
            insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, jsr, czy, bz, rkid) values
                ('FK201901050001', '2019-01-05', '华南通讯', 80, '张三', '系统管理员', '', 'RK201901050001');
            insert into thd (thid, thrq, ghs, thck, tkfs, ytje, yt, wtje, thjsr, czy, bz) values
                ('TH201901070001', '2019-01-07', '华南通讯', '主仓库', '挂帐', 30, 0, 30, '张三', '系统管理员', '');
            insert into ghsytk (djlx, djid, kdrq, ghs, tkfs, ytje, yt, wtje, jsr, czy, bz) values
                ('退货单', 'TH201901070001', '2019-01-07', '华南通讯', '挂帐', 30, 0, 30, '张三', '系统管理员', '');
            insert into ghsyfyt (ghs, yfje, yf, wfje, ytje, yt, wtje) values ('华南通讯', 180, 80, 100, 30, 0, 30);
            insert into xsd (xsid, xsrq, khmc, chck, fkfs, xslx, ysje, ys, wsje, xsjsr, czy, bz) values
                ('XS201901080001', '2019-01-08', '王五', '主仓库', '挂帐', '批发', 50, 0, 50, '张三', '系统管理员', '');
            insert into khysyf (khmc, ysje, ys, wsje) values ('王五', 50, 0, 50);
        )"));
    }

    Db& db() { return program.db(); }

    template <typename W> W& open() {
        window = std::make_unique<W>();
        window->show();
        Settle();
        return static_cast<W&>(*window);
    }
    template <typename T = QWidget> T* find(const QString& name) { return Find<T>(window.get(), name); }
    DataSet& master() { return *DM->FDQuery1; }
    DataSet& records() { return *DM->FDQuery2; }
    void click(const QString& name) { Click(find(name)); }
    // The colour the master grid draws row `row` in.
    QColor rowColor(int row) {
        QAbstractItemModel* m = window->grid()->model();
        return m->data(m->index(row, 0), Qt::ForegroundRole).value<QColor>();
    }
    // Selects the master row whose `column` holds `value`.
    void select(const QString& column, const QString& value) {
        for (int i = 0; i < master().rowCount(); ++i)
            if (master().row(i).text(column) == value)
                master().setCurrent(i);
        ASSERT_EQ(master().currentRow().text(column), value);
    }
    Row one(const QString& sql, const QVariantList& params = {}) { return *db().first(sql, params); }

    // The settle dialog's step: choose a handler, type the amount, press OK.
    static ModalScript::Step pay(const QString& amountBox, const QString& amount,
                                 const QString& handler = QStringLiteral("张三")) {
        return [=](QDialog& d) {
            Type(Find(&d, QStringLiteral("Cmbjsr")), handler);
            Type(Find(&d, amountBox), amount);
            Click(Find(&d, QStringLiteral("Btnok")));
        };
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<ListWindow> window;
};
