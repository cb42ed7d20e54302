/*
 * Drives the dialog that settles a bill, as a payment to a supplier or a collection from a
 * customer, and checks what it shows, refuses and writes. Most tests call dialog(), which sets the
 * open amount in the tables and opens the window without blocking; they then work its widgets and
 * read the tables back. Two tests use the modal entry points instead. Amounts are kept to four
 * places but may be shown to two, so several checks turn on when the shown text stands for the
 * exact figure.
 */
#include "accounts/settledialog.h"
#include "bookshop.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

// The request's callback raises settled, so a completed settlement reads 1 and a refused or
// declined one 0.
class SettleDialogTest : public BookShopTest {
protected:
    // The receipt on account, as a bill list hands it over; its open amount
    // exact to four places.
    std::unique_ptr<SettleDialog> dialog(const QString& open = u"100"_s) {
        db().exec(u"update rkd set yfje=?, wfje=? where rkid='RK201901060001'"_s,
                  {bindable(*Currency::parse(open)), bindable(*Currency::parse(open))});
        // The supplier's account has to carry the same open amount as the bill, since a settlement
        // lowers both. Its billed total is 80 higher, 180 against 100 by default, so the two
        // columns hold different values.
        db().exec(u"update ghsyfyt set yfje=80+?, wfje=?"_s,
                  {bindable(*Currency::parse(open)), bindable(*Currency::parse(open))});
        SettleRequest r;
        r.kind = SettleKind::SupplierPayment;
        r.billNo = u"RK201901060001"_s;
        r.billDate = u"2019-01-06"_s;
        r.party = u"华南通讯"_s;
        r.fourth = u"主仓库"_s;
        r.due = r.open = *Currency::parse(open);
        r.settled = [this] { ++settled; };
        std::unique_ptr<SettleDialog> d(NewSettleDialog(r.kind));
        // Request and date go in before show, so the window opens already filled. The fixed day
        // makes the record number and the recorded date predictable.
        d->setRequest(r);
        d->setToday(QDate(2019, 3, 20));
        d->show();
        Settle();
        return d;
    }
    static QLineEdit* amount(QWidget* d) { return Find<QLineEdit>(d, u"Edtbcfk"_s); }
    static QString label(QWidget* d, const QString& name) { return Find<QLabel>(d, name)->text(); }
    // The amount is checked when its box loses focus, so focus must first really be in it. Qt
    // gives focus only within the active window, hence the activation, and Edtbz merely serves as
    // somewhere else to go.
    static void leaveAmount(QWidget* d) {
        QApplication::setActiveWindow(d);
        amount(d)->setFocus();
        Settle();
        Find(d, u"Edtbz"_s)->setFocus();
        Settle();
    }
    Row receipt() { return one(u"select * from rkd where rkid='RK201901060001'"_s); }

    int settled = 0;
};

} // namespace

TEST_F(SettleDialogTest, OpensWithTheNextNumberTheHandlersAndTheOpenAmountProposed) {
    // Number 0007 is taken on the day dialog() sets, so the label must offer 0008. The row has to
    // be in place before the dialog opens.
    db().exec(u"insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, rkid) values ('FK201903200007', '2019-03-20', "
              u"'华南通讯', 1, 'X')"_s);
    auto d = dialog();
    EXPECT_EQ(d->objectName(), u"Tfrmghsyfk_fk"_s);
    EXPECT_EQ(d->windowTitle(), u"给供货商应付款"_s);
    EXPECT_EQ(label(d.get(), u"lblfkdh"_s), u"FK201903200008"_s);
    auto* handlers = Find<QComboBox>(d.get(), u"Cmbjsr"_s);
    EXPECT_EQ(handlers->count(), 2);
    EXPECT_EQ(handlers->itemText(0), u"张三"_s);
    // Handlers are listed but none is chosen; OK refuses until the user picks one.
    EXPECT_EQ(handlers->currentIndex(), -1);
    // Its width is settled before the names are listed: a four-character
    // name still shows whole, as in a box made for it.
    QComboBox fitted;
    fitted.addItem(u"欧阳晓明"_s);
    EXPECT_GE(handlers->width(), fitted.sizeHint().width());
    EXPECT_EQ(label(d.get(), u"Lblrkdh"_s), u"RK201901060001"_s);
    EXPECT_EQ(label(d.get(), u"Lblwfje"_s), u"100.00"_s);
    // The whole open amount is proposed, which is why the remainder starts at 0.00.
    EXPECT_EQ(amount(d.get())->text(), u"100.00"_s);
    EXPECT_EQ(label(d.get(), u"Lblsywf"_s), u"0.00"_s);
    ExpectFixedDialog(*d);
}

TEST_F(SettleDialogTest, LeavingTheAmountBoxChecksItAndShowsTheRemainder) {
    auto d = dialog();
    struct Case {
        QString typed, box, remaining, message;
    } cases[] = {
        {u"30"_s, u"30"_s, u"70.00"_s, {}},
        {u" "_s, u"0.00"_s, u"100.00"_s, {}},
        {u"100.01"_s, u"100.01"_s, u"100.00"_s, u"本次付款金额不能超过未付金额！"_s},
        {u"1.2.3"_s, u"1.2.3"_s, u"100.00"_s, u"输入的不是货币型数据！请检查。"_s},
    };
    // One dialog serves all the cases in turn. An accepted amount stays as typed and a blank
    // becomes 0.00, while a refused one is left in the box for correction. The 100.00 expected
    // after a refusal is also what the blank case before it leaves, so the order of the cases
    // matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        messages.clear();
        amount(d.get())->setText(c.typed);
        leaveAmount(d.get());
        EXPECT_EQ(amount(d.get())->text(), c.box);
        EXPECT_EQ(label(d.get(), u"Lblsywf"_s), c.remaining);
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            // A refusal brings the focus back from Edtbz to the amount.
            EXPECT_EQ(QApplication::focusWidget(), amount(d.get()));
        }
    }
}

TEST_F(SettleDialogTest, OkRefusesWhatCannotBeSettledAndWritesNothing) {
    auto d = dialog();
    struct Case {
        QString amount, handler, message;
    } cases[] = {
        {u""_s, u"张三"_s, u"请填写本次付款金额！"_s},
        {u"1.2.3"_s, u"张三"_s, u"输入的不是货币型数据！请检查。"_s},
        {u"100.01"_s, u"张三"_s, u"本次付款金额不能超过未付金额！"_s},
        {u"50"_s, {}, u"请填写经手人！"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        messages.clear();
        // Index -1 clears the choice and 0 is 张三. Each case has a single thing wrong, so the one
        // message expected can only come from that.
        Find<QComboBox>(d.get(), u"Cmbjsr"_s)->setCurrentIndex(c.handler.isEmpty() ? -1 : 0);
        amount(d.get())->setText(c.amount);
        Click(Find(d.get(), u"Btnok"_s));
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_TRUE(d->isVisible());
    }
    // No at the question keeps the dialog open as well.
    messages.clear();
    messages.answer(Msg::Answer::No);
    Find<QComboBox>(d.get(), u"Cmbjsr"_s)->setCurrentIndex(0);
    amount(d.get())->setText(u"50"_s);
    Click(Find(d.get(), u"Btnok"_s));
    // The amount is quoted as typed, 50, while the remainder, 100 - 50, is written with two
    // places.
    EXPECT_EQ(messages.texts(), QStringList{u"本次付款【50】元，剩余【50.00】元未付，是否确认？"_s});
    EXPECT_TRUE(d->isVisible());
    // The single record was there before this test, which inserts none itself, so a count of 1
    // means that nothing was added.
    EXPECT_EQ(db().count(u"select count(*) from ghsyfkinfo"_s), 1);
    EXPECT_EQ(receipt().money(u"wfje"), Currency(100));
    EXPECT_EQ(settled, 0);
}

// An open amount of 10.005 shows as 10.00. Entering exactly that text means the whole open amount,
// so 10.005 is recorded; taking it literally would leave 0.005 open on a bill the user saw as
// paid.
TEST_F(SettleDialogTest, TheOpenAmountAsShownSettlesTheExactOpenAmount) {
    auto d = dialog(u"10.0050"_s);
    EXPECT_EQ(amount(d.get())->text(), u"10.00"_s);
    // The remainder comes from the amount at OK, the box never left.
    Type(Find(d.get(), u"Cmbjsr"_s), u"李四"_s);
    amount(d.get())->setText(u"10.00"_s);
    Click(Find(d.get(), u"Btnok"_s));
    EXPECT_EQ(messages.texts(), (QStringList{u"本次付款【10.00】元，剩余【0.00】元未付，是否确认？"_s,
                                             u"本次付款操作成功！"_s}));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(settled, 1);
    const Row bill = receipt();
    EXPECT_EQ(bill.money(u"yf"), *Currency::parse(u"10.005"));
    EXPECT_EQ(bill.money(u"wfje"), Currency());
    // With nothing left open the bill turns to 现付; a remainder, however small, makes it 挂帐, as the
    // tests below show.
    EXPECT_EQ(bill.text(u"fkfs"), u"现付"_s);
    const Row record = one(u"select * from ghsyfkinfo where rkid='RK201901060001'"_s);
    EXPECT_EQ(record.money(u"fkje"), *Currency::parse(u"10.005"));
    EXPECT_EQ(record.text(u"fkrq"), u"2019-03-20"_s);
    EXPECT_EQ(record.text(u"jsr"), u"李四"_s);
    EXPECT_EQ(one(u"select wfje from ghsyfyt"_s).money(u"wfje"), Currency());
}

TEST_F(SettleDialogTest, TheBillListsReachTheDialogThroughTheirHook) {
    SettleRequest r;
    r.kind = SettleKind::CustomerCollection;
    r.billNo = u"XS201901080001"_s;
    r.party = u"王五"_s;
    r.due = r.open = Currency(50);
    r.settled = [this] { ++settled; };
    // The handler is queued before the call because OpenSettleDialog returns only when the dialog
    // is done. A collection has its own widget names, Lblwsje and Edtbcsk, in place of Lblwfje and
    // Edtbcfk.
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lblwsje"_s)->text(), u"50.00"_s);
        pay(u"Edtbcsk"_s, u"20"_s)(d);
    });
    EXPECT_TRUE(OpenSettleDialog(r, nullptr));
    EXPECT_EQ(modals.opened(), QStringList{u"Tfrmkhysk_sk"_s});
    EXPECT_EQ(settled, 1);
    const Row bill = one(u"select * from xsd"_s);
    EXPECT_EQ(bill.money(u"ys"), Currency(20));
    EXPECT_EQ(bill.text(u"fkfs"), u"挂帐"_s);
    EXPECT_EQ(one(u"select skje from khyskinfo"_s).money(u"skje"), Currency(20));
    // Collecting 20 of 50 leaves 30 open on the customer's account.
    EXPECT_EQ(one(u"select wsje from khysyf"_s).money(u"wsje"), Currency(30));
}

TEST_F(SettleDialogTest, AnAmountOtherThanTheShownOpenAmountIsRecordedAsTyped) {
    auto d = dialog(u"10.0050"_s);
    Type(Find(d.get(), u"Cmbjsr"_s), u"李四"_s);
    amount(d.get())->setText(u"10.004"_s);
    Click(Find(d.get(), u"Btnok"_s));
    // What stays open is said as it is, not as the cent it rounds to.
    EXPECT_EQ(messages.texts(), (QStringList{u"本次付款【10.004】元，剩余【0.001】元未付，是否确认？"_s,
                                             u"本次付款操作成功！"_s}));
    // The newest record is the one just written, hence the descending id. It keeps 10.004, because
    // that text differs from the shown 10.00 and so is not taken as the whole 10.005.
    EXPECT_EQ(one(u"select fkje from ghsyfkinfo where rkid='RK201901060001' order by id desc"_s).money(u"fkje"),
              *Currency::parse(u"10.004"));
    const Row bill = receipt();
    EXPECT_EQ(bill.money(u"wfje"), *Currency::parse(u"0.001"));
    EXPECT_EQ(bill.text(u"fkfs"), u"挂帐"_s);
}

TEST_F(SettleDialogTest, ADayWithoutRecordNumbersLeftIsRefusedBeforeTheDialogOpens) {
    // No date can be set on this path, so the test uses the real current day. With 9999 taken, the
    // four-digit counter has no number left.
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    // Counted before the insert below, so the 1 stands for that row and the final check shows that
    // nothing else was written.
    const qint64 records = db().count(u"select count(*) from ghsyfkinfo"_s) + 1;
    db().exec(u"insert into ghsyfkinfo (fkid, fkrq, ghs, fkje, rkid) values (?, ?, '华南通讯', 1, 'X')"_s,
              {u"FK"_s + today + u"9999"_s, QDate::currentDate().toString(u"yyyy-MM-dd"_s)});
    SettleRequest r;
    r.kind = SettleKind::SupplierPayment;
    r.billNo = u"RK201901060001"_s;
    r.party = u"华南通讯"_s;
    r.due = r.open = Currency(100);
    ShowSettleDialog(r, nullptr);
    EXPECT_TRUE(modals.opened().isEmpty());
    EXPECT_EQ(messages.texts(),
              QStringList{QDate::currentDate().toString(u"yyyy-MM-dd"_s) +
                          u"的单据编号（FK）已用完，每天最多9999个，不能再保存！"_s});
    EXPECT_EQ(db().count(u"select count(*) from ghsyfkinfo"_s), records);
}
