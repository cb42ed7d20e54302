#pragma once
// A shop with goods to send back, and the purchase return window on it:
// suppliers 甲 and 乙, warehouses 总仓 and 分仓, handler 张三. Received
// through the receipt save: from 甲 into 总仓 phone P1 with serials A B C at
// 800 and earphones G1 10 at 12; from 乙 into 总仓 P1 with serial D. Old
// model X1 has an empty holding of 甲 in 总仓.
#include "app/logic/dm.h"
#include "kit/os/os.h"
#include "purchase/frmcgth.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/receipt_save.h"
#include "purchase/returnlinedialog.h"
#include "support/support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <memory>

class ReturnWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        db().execScript(QStringLiteral(R"(
            insert into ghsxx (ghsmc, pyjm) values ('甲', 'J'), ('乙', 'Y');
            insert into ckxx (ckmc, pyjm) values ('总仓', 'ZC'), ('分仓', 'FC');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into ys (ysmc, pyjm) values ('黑', 'H');
            insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, kcsl, jj, cbj, zjjj) values
                ('P1', '手机甲', 'SJJ', '充电器', '台', '深圳', 0, 1000, 0, 0),
                ('G1', '耳机', 'EJ', '', '个', '东莞', 0, 15, 0, 0),
                ('X1', '旧款', 'JK', '', '台', '深圳', 0, 500, 300, 300);
            insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('X1', '旧款', 0, '总仓', '甲');
        )"));
        receive(QStringLiteral("甲"), {{QStringLiteral("P1"), QStringLiteral("800"), 1, QStringLiteral("A")},
                                      {QStringLiteral("P1"), QStringLiteral("800"), 1, QStringLiteral("B")},
                                      {QStringLiteral("P1"), QStringLiteral("800"), 1, QStringLiteral("C")},
                                      {QStringLiteral("G1"), QStringLiteral("12"), 10, {}}});
        receive(QStringLiteral("乙"), {{QStringLiteral("P1"), QStringLiteral("800"), 1, QStringLiteral("D")}});
    }

    struct Received {
        QString code, price;
        qint64 qty;
        QString serial;
    };
    // A receipt into 总仓, saved as the receipt window saves it.
    void receive(const QString& supplier, const QList<Received>& lines) {
        ReceiptHeader h;
        h.date = QDate(2018, 10, 8);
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
            db().exec(QStringLiteral("insert into rkinfo (rkid, rkid_bak, spbh, spmc, peijian, ys, dw, cd, jhj, "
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
    Tfrmcgth& open() {
        window = std::make_unique<Tfrmcgth>();
        window->show();
        Settle();
        return *window;
    }
    template <typename T = QWidget> T* find(const QString& name) { return Find<T>(window.get(), name); }
    QString billNo() { return find<QLabel>(QStringLiteral("Lblthdh"))->text(); }
    QString key() { return billNo() + LocalComputerName(); }
    DataSet& lines() { return *DM->FDQuery1; }
    void click(const QString& name) { Click(find(name)); }

    void header(const QString& supplier = QStringLiteral("甲"), const QString& warehouse = QStringLiteral("总仓"),
                const QString& handler = QStringLiteral("张三")) {
        find<QComboBox>(QStringLiteral("Cmbgys"))->setEditText(supplier);
        find<QComboBox>(QStringLiteral("Cmbthck"))->setEditText(warehouse);
        find<QComboBox>(QStringLiteral("Cmbjsr"))->setEditText(handler);
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<Tfrmcgth> window;
};

// Steps of the modal script for the picker and its dialogs.
namespace return_steps {

// The upper grid's row of goods item `code`.
inline int holdingRow(const QString& code) {
    DataSet& goods = *DM->FDQuery8;
    for (int i = 0; i < goods.rowCount(); ++i)
        if (goods.row(i).text(u"spbh") == code)
            return i;
    ADD_FAILURE() << "no holding " << code.toStdString();
    return -1;
}

// Picks the holding of `code` in the open picker; the entry dialog takes
// the next step.
inline void pick(QDialog& picker, const QString& code) {
    DM->FDQuery8->setCurrent(holdingRow(code));
    Find<QAction>(&picker, QStringLiteral("SubMenu_Select"))->trigger();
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
        Type(Find(&d, QStringLiteral("Edtthjg")), price);
        tick(d, serials);
        if (!qty.isEmpty())
            Type(Find(&d, QStringLiteral("Edtthsl")), qty);
        Click(Find(&d, QStringLiteral("Btnok")));
    };
}

} // namespace return_steps
