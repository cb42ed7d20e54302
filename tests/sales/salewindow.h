#pragma once
// A shop with stock to sell, and the sales-out window on it: customer 王五,
// warehouses 总仓 and 分仓 (empty), handler 张三. Received into 总仓 through
// the receipt save: from 甲 phone P1 with serials A B C at 800 and earphones
// G1 10 at 12; from 乙 P1 with serial D and G1 2. P1 sells at 999 retail,
// 950 wholesale; G1 at 20 and 15. Old model X1 has an empty holding.
#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/paymode.h"
#include "purchase/logic/receipt_save.h"
#include "sales/frmxsck.h"
#include "sales/salelinedialog.h"
#include "support/support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <memory>

class SaleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().execScript(QStringLiteral(R"(
            insert into ghsxx (ghsmc, pyjm) values ('甲', 'J'), ('乙', 'Y');
            insert into khxx (khmc, pyjm) values ('王五', 'WW');
            insert into ckxx (ckmc, pyjm) values ('总仓', 'ZC'), ('分仓', 'FC');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into ys (ysmc, pyjm) values ('黑', 'H');
            insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, kcsl, jj, cbj, zjjj, sj, pfj) values
                ('P1', '手机甲', 'SJJ', '充电器', '台', '深圳', 0, 1000, 0, 0, 999, 950),
                ('G1', '耳机', 'EJ', '', '个', '东莞', 0, 15, 0, 0, 20, 15),
                ('X1', '旧款', 'JK', '', '台', '深圳', 0, 500, 300, 300, 600, 550);
            insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('X1', '旧款', 0, '总仓', '甲');
        )"));
        receive(QStringLiteral("甲"), {{QStringLiteral("P1"), QStringLiteral("800"), 1, QStringLiteral("A")},
                                       {QStringLiteral("P1"), QStringLiteral("800"), 1, QStringLiteral("B")},
                                       {QStringLiteral("P1"), QStringLiteral("800"), 1, QStringLiteral("C")},
                                       {QStringLiteral("G1"), QStringLiteral("12"), 10, {}}});
        receive(QStringLiteral("乙"), {{QStringLiteral("P1"), QStringLiteral("800"), 1, QStringLiteral("D")},
                                       {QStringLiteral("G1"), QStringLiteral("12"), 2, {}}});
    }

    struct Received {
        QString code, price;
        qint64 qty;
        QString serial;
    };
    // A receipt into 总仓, saved as the receipt window saves it.
    void receive(const QString& supplier, const QList<Received>& lines, const QDate& date = QDate(2018, 10, 8)) {
        ReceiptHeader h;
        h.date = date;
        h.billNo = NextBillNo(db(), ReceiptNo, h.date);
        h.paymentNo = NextMoneyRecordNo(db(), SupplierPaymentNo, h.date);
        h.supplier = supplier;
        h.warehouse = QStringLiteral("总仓");
        h.handler = QStringLiteral("张三");
        h.paymentMode = PayOnAccount.toString();
        h.computerName = QStringLiteral("PC");
        QList<qint64> ids;
        for (const Received& l : lines) {
            const Currency p = *Currency::parse(l.price);
            db().exec(
                QStringLiteral("insert into rkinfo (rkid, rkid_bak, spbh, spmc, peijian, ys, dw, cd, jhj, "
                               "sl, zje, ch_id) select ?, ?, spbh, spmc, peijian, '黑', dw, cd, ?, ?, ?, ? "
                               "from kcxx where spbh=?"),
                {h.billNo, DraftKey(h.billNo, h.computerName), bindable(p), l.qty, bindable(p * l.qty),
                 l.serial, l.code});
            ids << db().lastInsertId();
        }
        saveReceipt(db(), h, ids);
    }

    Db& db() { return program.db(); }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return db().count(sql, params); }

    // The window as the main menu opens it.
    Tfrmxsck& open() {
        window = std::make_unique<Tfrmxsck>();
        window->show();
        Settle();
        return *window;
    }
    template <typename T = QWidget> T* find(const QString& name) { return Find<T>(window.get(), name); }
    QString billNo() { return find<QLabel>(QStringLiteral("Lblxsdh"))->text(); }
    QString key() { return billNo() + LocalComputerName(); }
    DataSet& lines() { return *DM->FDQuery1; }
    void click(const QString& name) { Click(find(name)); }

    void header(const QString& customer = QStringLiteral("王五"),
                const QString& warehouse = QStringLiteral("总仓"),
                const QString& handler = QStringLiteral("张三")) {
        find<QComboBox>(QStringLiteral("Cmbkhmc"))->setEditText(customer);
        find<QComboBox>(QStringLiteral("Cmbchck"))->setEditText(warehouse);
        find<QComboBox>(QStringLiteral("Cmbjsr"))->setEditText(handler);
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmxsck> window;
};

// Steps of the modal script for the picker and its dialogs.
namespace sale_steps {

// The upper grid's row of the holding of `code` from `supplier`.
inline int holdingRow(const QString& code, const QString& supplier) {
    DataSet& goods = *DM->FDQuery8;
    for (int i = 0; i < goods.rowCount(); ++i)
        if (goods.row(i).text(u"spbh") == code && goods.row(i).text(u"ghs") == supplier)
            return i;
    ADD_FAILURE() << "no holding " << code.toStdString() << " of " << supplier.toStdString();
    return -1;
}

// Picks that holding in the open picker; the entry dialog takes the next step.
inline void pick(QDialog& picker, const QString& code, const QString& supplier = QStringLiteral("甲")) {
    DM->FDQuery8->setCurrent(holdingRow(code, supplier));
    Find<QAction>(&picker, QStringLiteral("SubMenu_Select"))->trigger();
}

inline QStringList listed(QDialog& d) {
    QStringList out;
    auto* list = Find<QListWidget>(&d, QStringLiteral("CheckList"));
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

inline void tick(QDialog& d, const QStringList& serials) {
    auto* list = Find<QListWidget>(&d, QStringLiteral("CheckList"));
    for (int i = 0; i < list->count(); ++i)
        if (serials.contains(list->item(i)->text()))
            list->item(i)->setCheckState(Qt::Checked);
}

// Fills the entry dialog (serials ticked, or a quantity) and presses OK.
inline ModalScript::Step enter(QString price, QStringList serials, QString qty = {}) {
    return [=](QDialog& d) {
        Type(Find(&d, QStringLiteral("Edtxsjg")), price);
        tick(d, serials);
        if (!qty.isEmpty())
            Type(Find(&d, QStringLiteral("Edtxssl")), qty);
        Click(Find(&d, QStringLiteral("Btnok")));
    };
}

} // namespace sale_steps
