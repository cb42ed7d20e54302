// A receipt saved on a server whose answer to the commit is lost, the
// server stopping as it goes: the window keeps the bill, does nothing with
// it while the save cannot be settled, and once the server answers tells
// what became of it and goes on accordingly.
#include "purchase/logic/billno.h"
#include "purchase/logic/receipt_save.h"
#include "receiptwindow.h"
#include "support/logic/billdrafts.h"
#include "support/logic/pgproxy.h"
#include "support/logic/pgserver.h"

#include <QScopeGuard>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString today(int n) {
    return u"RK"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"%1"_s.arg(n, 4, 10, QChar(u'0'));
}

// Another computer receives 10 of A1 under the next number.
QString receiveOnAnotherComputer(const QString& shop) {
    Db computer(ServerAddress{shop});
    ReceiptHeader h;
    h.date = QDate::currentDate();
    h.billNo = NextBillNo(computer, ReceiptNo, h.date);
    h.paymentNo = NextMoneyRecordNo(computer, SupplierPaymentNo, h.date);
    h.supplier = u"华南通讯"_s;
    h.warehouse = u"主仓库"_s;
    h.handler = u"张三"_s;
    h.paymentMode = PayCash.toString();
    h.partPaid = u"0"_s;
    h.computerName = u"PC-B"_s;
    h.operatorName = u"系统管理员"_s;
    const QList<qint64> lines = shop::InsertDrafts(computer, h.computerName, u"rkinfo", u"jhj", h.billNo,
                                                   {{u"A1"_s, "8", 10, {}, h.supplier}});
    return saveReceipt(computer, h, lines).billNo;
}

// The commit reaches the server or not, the server stops at once and starts
// again, and another computer takes the next number, all while the program
// cannot reach the server. The program's save is in doubt: the operator is
// told so, with no number offered as proof, and the bill, its number, date
// and lines stay. Adding a line, saving again, changing the date and
// closing do nothing with the bill while the server stays away, and warn.
// With the server back, the next action settles the save first: saved (its
// number given only now), the window takes the next bill; not saved, the
// action goes on, and the bill is saved once, under a number the other
// computer did not take.
TEST_F(ReceiptWindowTest, ASaveInDoubtKeepsItsBillUntilTheServerTellsWhatBecameOfIt) {
    if (!OnTestServer())
        GTEST_SKIP() << "a server's commit (the file's is the engine's own)";
    const struct {
        const char* name;
        bool reachesServer;
        QString settledWords;    // in what the next action says
        QStringList nextOpens;   // the dialogs the next action (adding lines) opens
        QString othersNo, ownNo; // the numbers the other computer's receipt and this one's get
    } cases[] = {
        {"committed before the server stopped", true, u"那次操作已经完成"_s, {}, today(2), today(1)},
        {"lost with the server", false, u"那次操作没有完成"_s, {u"Tfrmrksp_select"_s}, today(1), today(2)},
    };
    CrashingServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shop = TestServer::at(server.folder()).newShop();
        PgProxy proxy(server.folder());
        proxy.start();
        TDM through(ServerAddress{proxy.through(shop)});
        DM = &through;
        const auto back = qScopeGuard([&] {
            window.reset();
            DM = &program.dm();
        });
        seed();
        open();
        header();
        draft(u"P1"_s, u"1000"_s, 1, u"SN1"_s);
        draft(u"A1"_s, u"8"_s, 3);
        // The dialogs this case opened.
        const auto opened = [&, before = modals.opened().size()] { return modals.opened().mid(before); };
        const QString lost = billNo();
        ASSERT_EQ(lost, today(1));
        auto* date = find<QDateEdit>(u"DTrkrq"_s);
        const QDate billDate = date->date();
        const auto billKept = [&] {
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(billNo(), lost);
            EXPECT_EQ(date->date(), billDate);
            ASSERT_EQ(lines().rowCount(), 2);
            EXPECT_EQ(lines().row(0).text(u"ch_id"), u"SN1"_s);
            EXPECT_EQ(lines().row(1).integer(u"sl"), 3);
        };

        server.checkpoint();
        proxy.dropAfter("commit", c.reachesServer);
        proxy.refuseNew(true);
        std::string failed;
        QString taken;
        std::jthread other([&] {
            for (int waited = 0; proxy.dropped() == 0; waited += 5) {
                if (waited > 120000) {
                    failed = "the commit was never sent";
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            try {
                server.crash();
                taken = receiveOnAnotherComputer(shop);
            } catch (const std::exception& e) {
                failed = e.what();
            }
        });
        messages.clear();
        click(u"BtnSure"_s);
        other.join();
        ASSERT_EQ(failed, "");
        EXPECT_EQ(taken, c.othersNo);
        ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(messages.texts()[0], u"入库单：%1，保存后将不能再修改，是否确认？"_s.arg(lost));
        const QString said = messages.texts()[1];
        EXPECT_TRUE(said.startsWith(u"保存采购入库单时"_s)) << said.toStdString();
        EXPECT_TRUE(said.contains(u"没能查明"_s)) << said.toStdString();
        EXPECT_TRUE(said.contains(u"不要重新录入"_s)) << said.toStdString();
        EXPECT_FALSE(said.contains(lost)) << said.toStdString();
        billKept();

        // The server away: nothing is done with the bill, and the operator
        // is warned each time.
        messages.clear();
        trigger(u"SubMenu_Add"_s);
        click(u"BtnSure"_s);
        date->setDate(billDate.addDays(-1));
        click(u"BtnClose"_s);
        EXPECT_TRUE(opened().isEmpty()) << opened().join(u' ').toStdString();
        ASSERT_EQ(messages.shown().size(), 4) << messages.texts().join(u'\n').toStdString();
        for (const Msg::Record& r : messages.shown()) {
            EXPECT_EQ(r.icon, Msg::Icon::Warning);
            EXPECT_TRUE(r.text.contains(u"还不能查明"_s)) << r.text.toStdString();
            EXPECT_FALSE(r.text.contains(lost)) << r.text.toStdString();
        }
        billKept();

        // The server back: the next action is told first what became of the save.
        proxy.refuseNew(false);
        messages.clear();
        trigger(u"SubMenu_Add"_s);
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'\n').toStdString();
        const QString settled = messages.texts()[0];
        EXPECT_TRUE(settled.contains(c.settledWords)) << settled.toStdString();
        EXPECT_EQ(settled.contains(lost), c.reachesServer) << settled.toStdString();
        EXPECT_EQ(opened(), c.nextOpens);
        if (!c.reachesServer) {
            billKept();
            messages.clear();
            click(u"BtnSure"_s);
            EXPECT_EQ(messages.texts(),
                      (QStringList{u"入库单：%1，保存后将不能再修改，是否确认？"_s.arg(lost),
                                   ReceiptBillConfig().saved}));
        }
        EXPECT_EQ(billNo(), today(3));
        EXPECT_EQ(lines().rowCount(), 0);

        // Saved once, the other computer's receipt beside it.
        Db direct(ServerAddress{shop});
        EXPECT_EQ(direct.count(u"select count(*) from rkd"_s), 2);
        EXPECT_EQ(direct.count(u"select count(*) from rkinfo where rkid=? and rkid_bak=?"_s,
                               {c.ownNo, DraftKey(c.ownNo, LocalComputerName())}),
                  2);
        EXPECT_EQ(direct.count(u"select count(*) from rkinfo where rkid=? and rkid_bak=?"_s,
                               {c.othersNo, DraftKey(c.othersNo, u"PC-B"_s)}),
                  1);
        EXPECT_EQ(direct.count(u"select kcsl from kcxx where spbh='A1'"_s), 23);
        EXPECT_EQ(direct.count(u"select count(*) from spch where ch_id='SN1'"_s), 1);
    }
}

} // namespace
