#pragma once
// What the window tests of the price-protection and rebate bills share: a
// fresh program with the settle dialogs registered, the bill windows opened
// one at a time, and the steps of the picker, the line dialogs and the part
// payment.
#include "accounts/register.h"
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "support/logic/queryplan.h"
#include "support/support.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

#include <memory>

class PpWindowTest : public ::testing::Test {
protected:
    PpWindowTest() { RegisterAccountsWindows(); }

    Db& db() { return program.db(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        const auto r = db().first(sql, params);
        return r ? r->value(0) : QVariant();
    }
    // `sql` selects the amount as v.
    QString money(const QString& sql, const QVariantList& params = {}) {
        const auto r = db().first(sql, params);
        return r ? r->money(u"v").toString2() : QStringLiteral("none");
    }
    // The columns of the row of `sql`: amounts with two decimals, the rest as stored.
    QString row(const QString& sql, const QStringList& amounts, const QStringList& texts = {},
                const QVariantList& params = {}) {
        const auto r = db().first(sql, params);
        if (!r)
            return QStringLiteral("none");
        QStringList out;
        for (const QString& a : amounts)
            out << r->money(a).toString2();
        for (const QString& t : texts)
            out << r->text(t);
        return out.join(QStringLiteral(" / "));
    }

    template <class W> W& open() {
        auto w = std::make_unique<W>();
        W& ref = *w;
        window = std::move(w);
        window->show();
        Settle();
        return ref;
    }
    template <typename T = QWidget> T* find(const QString& name) { return Find<T>(window.get(), name); }
    QString billNo(const QString& label) { return find<QLabel>(label)->text(); }
    void trigger(const QString& name) { Find<QAction>(window.get(), name)->trigger(); }

    // The picker step: picks the goods row of `code`, whose line dialog takes
    // the next step, then confirms.
    static ModalScript::Step pick(const QString& code) {
        return [code](QDialog& picker) {
            DataSet& goods = *DM->FDQuery8;
            for (int i = 0; i < goods.rowCount(); ++i)
                if (goods.row(i).text(u"spbh") == code)
                    goods.setCurrent(i);
            Find<QAction>(&picker, QStringLiteral("SubMenu_Select"))->trigger();
            Click(Find(&picker, QStringLiteral("Btnok")));
        };
    }
    // A line dialog step: types into the boxes and presses OK.
    static ModalScript::Step enter(QList<std::pair<QString, QString>> boxes) {
        return [boxes](QDialog& d) {
            for (const auto& [name, text] : boxes)
                Type(Find(&d, name), text);
            Click(Find(&d, QStringLiteral("Btnok")));
        };
    }
    // The part-payment dialog: the amount, then Yes to its question.
    ModalScript::Step partPayment(const QString& amount) {
        return [this, amount](QDialog& d) {
            Type(Find(&d, QStringLiteral("Edtbenci")), amount);
            messages.answer(Msg::Answer::Yes);
            Click(Find(&d, QStringLiteral("Btnok")));
        };
    }
    void finish() {
        messages.answer(Msg::Answer::Yes);
        Click(find(QStringLiteral("BtnSure")));
    }

    // Every table of `tables` was read, and every statement with a
    // condition found its rows through an index; the list's own statement
    // shows every bill, newest first, by its key.
    void expectIndexed(const QStringList& statements, const QString& master, const QStringList& tables) {
        const QString all = statements.join(u'\n');
        for (const QString& table : tables)
            EXPECT_TRUE(all.contains(QStringLiteral("from ") + table)) << table.toStdString();
        for (const QString& sql : statements) {
            if (sql != master && sql.contains(QStringLiteral(" where "))) {
                EXPECT_EQ(SlowPlanLines(db(), sql), QStringList()) << sql.toStdString();
            }
        }
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<QDialog> window;
};
