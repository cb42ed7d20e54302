#include "app/windowregistry.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/numberbox.h"
#include "sales/frmxsth.h"
#include "sales/frmxsth_select_add.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_save.h"
#include "sales/register.h"
#include "salewindow.h"

using namespace Qt::StringLiterals;

namespace {

QString today(const char* prefix) {
    return QString::fromLatin1(prefix) + QDate::currentDate().toString(u"yyyyMMdd"_s);
}

// The shop of the sales-out tests after two sales from 总仓: 王五 bought
// phone P1 serial A at 999 and earphones G1 3 at 20; 李四 bought G1 1.
// 赵六 is a customer who bought nothing.
class SalesReturnTest : public SaleWindowTest {
protected:
    void SetUp() override {
        SaleWindowTest::SetUp();
        db().execScript(u"insert into khxx (khmc, pyjm) values ('李四', 'LS'), ('赵六', 'ZL');"_s);
        sell(u"王五"_s, {{u"P1"_s, u"999"_s, 1, u"A"_s}, {u"G1"_s, u"20"_s, 3, {}}});
        sell(u"李四"_s, {{u"G1"_s, u"20"_s, 1, {}}});
    }

    // A sale from 甲's holdings in 总仓, saved as the sales-out window saves it.
    void sell(const QString& customer, const QList<Received>& lines, const QDate& date = QDate(2018, 10, 9)) {
        SalesHeader h;
        h.date = date;
        h.billNo = NextBillNo(db(), SalesNo, h.date);
        h.collectionNo = NextMoneyRecordNo(db(), CustomerCollectionNo, h.date);
        h.customer = customer;
        h.warehouse = u"总仓"_s;
        h.handler = u"张三"_s;
        h.paymentMode = PayCash.toString();
        h.saleType = SaleRetail;
        h.computerName = u"PC"_s;
        QList<qint64> ids;
        for (const Received& l : lines) {
            const Currency p = *Currency::parse(l.price);
            db().exec(u"insert into xsinfo (xsid, xsid_bak, spbh, spmc, peijian, ys, dw, cd, dj, sl, zje, "
                      "ch_id, ghs) select ?, ?, spbh, spmc, peijian, '黑', dw, cd, ?, ?, ?, ?, '甲' "
                      "from kcxx where spbh=?"_s,
                      {h.billNo, DraftKey(h.billNo, h.computerName), bindable(p), l.qty, bindable(p * l.qty),
                       l.serial, l.code});
            ids << db().lastInsertId();
        }
        saveSalesOut(db(), h, ids);
    }

    Tfrmxsth& openReturn() {
        ret = std::make_unique<Tfrmxsth>();
        ret->show();
        Settle();
        return *ret;
    }
    template <typename T = QWidget> T* at(const QString& name) { return Find<T>(ret.get(), name); }
    QString returnNo() { return at<QLabel>(u"Lbltsdh"_s)->text(); }
    void press(const QString& name) { Click(at(name)); }
    void returnHeader(const QString& customer = u"王五"_s) {
        at<QComboBox>(u"Cmbkhmc"_s)->setEditText(customer);
        at<QComboBox>(u"Cmbshck"_s)->setEditText(u"分仓"_s);
        at<QComboBox>(u"Cmbjsr"_s)->setEditText(u"张三"_s);
    }

    std::unique_ptr<Tfrmxsth> ret;
};

// The returnable row of `code` (and serial) in the open picker's upper grid.
int soldRow(const QString& code, const QString& serial = {}) {
    DataSet& sold = *DM->FDQuery8;
    for (int i = 0; i < sold.rowCount(); ++i)
        if (sold.row(i).text(u"spbh") == code && sold.row(i).text(u"ch_id") == serial)
            return i;
    ADD_FAILURE() << "no sold line " << code.toStdString();
    return -1;
}

void pickSold(QDialog& picker, const QString& code, const QString& serial = {}) {
    DM->FDQuery8->setCurrent(soldRow(code, serial));
    Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
}

ModalScript::Step returnQuantity(QString qty) {
    return [=](QDialog& d) {
        Type(Find(&d, u"Edttssl"_s), qty);
        Click(Find(&d, u"Btnok"_s));
    };
}

TEST_F(SalesReturnTest, OpensFromTheRegistryOnTheNextNumbers) {
    RegisterSalesWindows();
    std::unique_ptr<QDialog> made(CreateWindow(u"Tfrmxsth"_s, nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), u"Tfrmxsth"_s);
    made.reset();
    UnregisterWindow(u"Tfrmxsth"_s);
    UnregisterWindow(u"Tfrmxsck"_s);

    openReturn();
    EXPECT_EQ(ret->windowTitle(), u"销售退货"_s);
    EXPECT_EQ(returnNo(), today("TS") + u"0001"_s);
    EXPECT_EQ(at<QLabel>(u"Lblfkdh"_s)->text(), today("FK") + u"0001"_s);
    EXPECT_EQ(at<QLabel>(u"Lblyifu"_s)->text(), u"0"_s);
    EXPECT_EQ(at<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"现付"_s);
}

TEST_F(SalesReturnTest, AddNeedsACustomerWhoBoughtSomething) {
    openReturn();
    const struct {
        const char* what;
        QString customer, message, caption;
    } cases[] = {
        {"no customer", u" "_s, u"请选择要退货的客户名称！也可以输入客户的拼音简码来快速定位。"_s, u"提示"_s},
        {"unknown customer", u"无名"_s, u"填写的客户名称不存在，请在下拉框中选取！"_s, u"错误"_s},
        {"bought nothing", u"赵六"_s, u"客户“赵六”中没有购买有商品！请重新选择客户。"_s, u"提示"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        returnHeader(c.customer);
        messages.clear();
        press(u"BtnAddSP"_s);
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(messages.last().caption, c.caption);
    }
    EXPECT_TRUE(modals.opened().isEmpty());
}

// The picker lists the customer's own sold lines; a line takes back no more
// than was sold and cannot be chosen twice.
TEST_F(SalesReturnTest, PickerListsTheCustomersLinesAndLimitsTheQuantity) {
    openReturn();
    returnHeader();
    QStringList customers;
    modals
        .then([&](QDialog& picker) {
            for (const Row& r : DM->FDQuery8->rows())
                customers << r.text(u"khmc");
            pickSold(picker, u"G1"_s);
            pickSold(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([](QDialog& d) {
            EXPECT_EQ(Find<QLabel>(&d, u"Lblxssl"_s)->text(), u"3"_s);
            EXPECT_EQ(Find<QLabel>(&d, u"Lbljsr"_s)->text(), u"张三"_s);
            EXPECT_TRUE(Find(&d, u"BtnViewSellInfo"_s)->isVisible());
            returnQuantity(u"4"_s)(d);
            EXPECT_TRUE(d.isVisible());
            returnQuantity(u"2"_s)(d);
        })
        .then([](QDialog& d) {
            returnQuantity(u"1"_s)(d);
            EXPECT_TRUE(d.isVisible());
            Click(Find(&d, u"Btnclose"_s));
        });
    press(u"BtnAddSP"_s);
    EXPECT_EQ(customers, (QStringList{u"王五"_s, u"王五"_s}));
    EXPECT_EQ(messages.texts(), (QStringList{u"退售数量不能大于销售数量！"_s,
                                             u"不要重复选择选过的商品，可以修改其退售数量！"_s}));
    DataSet& lines = *DM->FDQuery1;
    ASSERT_EQ(lines.rowCount(), 1);
    const Row& line = lines.row(0);
    EXPECT_EQ(line.integer(u"sl"), 2);
    EXPECT_EQ(line.money(u"zje"), Currency(40));
    EXPECT_EQ(line.text(u"gmjsr"), u"张三"_s);
    EXPECT_EQ(line.text(u"chck"), u"总仓"_s);
    EXPECT_TRUE(line.text(u"xsid").startsWith(u"XS"_s));
    EXPECT_EQ(line.text(u"tsid_bak"), returnNo() + LocalComputerName());
    EXPECT_FALSE(at(u"Cmbkhmc"_s)->isEnabled());
}

// 王五's handset A received again from 甲 and sold to 赵六: only 赵六 can bring
// it back; 王五 is offered his earphones alone.
TEST_F(SalesReturnTest, AHandsetBoughtBackIsOfferedOnlyToWhoHasItNow) {
    receive(u"甲"_s, {{u"P1"_s, u"700"_s, 1, u"A"_s}}, QDate(2018, 10, 10));
    sell(u"赵六"_s, {{u"P1"_s, u"1099"_s, 1, u"A"_s}}, QDate(2018, 10, 11));
    openReturn();
    const struct {
        QString customer;
        QStringList offered; // code/serial/date of each returnable line
    } cases[] = {
        {u"王五"_s, {u"G1//2018-10-09"_s}},
        {u"赵六"_s, {u"P1/A/2018-10-11"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.customer.toStdString());
        returnHeader(c.customer);
        QStringList offered;
        modals.then([&](QDialog& picker) {
            for (const Row& r : DM->FDQuery8->rows())
                offered << r.text(u"spbh") + u'/' + r.text(u"ch_id") + u'/' + r.text(u"xsrq");
            picker.reject();
        });
        press(u"BtnAddSP"_s);
        EXPECT_TRUE(modals.done());
        EXPECT_EQ(offered, c.offered);
    }
}

// A serial line and part of a line without serial, the quantity edited on
// the bill, a part refunded now, finished: the save runs and the window is
// ready for the next return.
TEST_F(SalesReturnTest, AReturnPickedRefundedInPartAndFinished) {
    openReturn();
    returnHeader();
    modals
        .then([](QDialog& picker) {
            pickSold(picker, u"P1"_s, u"A"_s);
            pickSold(picker, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then([](QDialog& d) {
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edttsdj"_s)->text(), u"999.00"_s);
            Type(Find(&d, u"Edttsdj"_s), u"900"_s);
            Click(Find(&d, u"Btnok"_s));
        })
        .then(returnQuantity(u"1"_s));
    press(u"BtnAddSP"_s);
    DataSet& lines = *DM->FDQuery1;
    ASSERT_EQ(lines.rowCount(), 2);

    // From the bill the line weighs against its own sold row.
    lines.setCurrent(1);
    modals.then([](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(&d, u"Lblxssl"_s)->text(), u"3"_s);
        EXPECT_FALSE(Find(&d, u"BtnViewSellInfo"_s)->isVisible());
        returnQuantity(u"2"_s)(d);
    });
    press(u"BtnEdtSP"_s);
    EXPECT_EQ(lines.row(1).money(u"zje"), Currency(40));

    modals.then([](QDialog& d) {
        Type(Find(&d, u"Edtbenci"_s), u"500"_s);
        Click(Find(&d, u"Btnok"_s));
    });
    press(u"Btnzhifubufen"_s);
    EXPECT_EQ(at<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"挂帐"_s);
    EXPECT_FALSE(at(u"Cmbfkfs"_s)->isEnabled());

    const QString number = returnNo();
    messages.clear();
    press(u"BtnSure"_s);
    EXPECT_EQ(messages.texts(), (QStringList{u"销售退货单：%1，保存后将不能再修改，是否确认？"_s.arg(number),
                                             u"保存成功！如要查询请通过销售退货单管理查询。"_s}));
    const auto saved = db().first(u"select * from xsthd where tsid=?"_s, {number});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->text(u"khmc"), u"王五"_s);
    EXPECT_EQ(saved->text(u"shck"), u"分仓"_s);
    EXPECT_EQ(saved->money(u"yfje"), Currency(940));
    EXPECT_EQ(saved->money(u"yf"), Currency(500));
    EXPECT_EQ(count(u"select sl from xsjl where khmc='王五' and spbh='G1'"_s), 1);

    EXPECT_EQ(lines.rowCount(), 0);
    EXPECT_EQ(returnNo(), today("TS") + u"0002"_s);
    EXPECT_TRUE(at(u"Cmbkhmc"_s)->isEnabled());
    EXPECT_TRUE(at(u"Cmbfkfs"_s)->isEnabled());
    EXPECT_EQ(at<QComboBox>(u"Cmbkhmc"_s)->currentText(), QString());
    EXPECT_EQ(at<QComboBox>(u"Cmbfkfs"_s)->currentText(), u"现付"_s);
    EXPECT_EQ(at<QLabel>(u"Lblyifu"_s)->text(), u"0"_s);
}

// The return being entered prints under its own number and customer; two
// lines of one serial are refused first.
TEST_F(SalesReturnTest, PrintsTheReturnBeingEntered) {
    program.copyReports();
    openReturn();
    returnHeader();
    for (int i = 0; i < 2; ++i)
        db().exec(u"insert into xsthinfo (tsid, tsid_bak, spbh, spmc, dj, sl, zje, ch_id, gmjsr, chck, xsid) "
                  "select ?, ?, spbh, spmc, 999, 1, 999, 'A', xsjsr, chck, xsid from xsjl where ch_id='A'"_s,
                  {returnNo(), returnNo() + LocalComputerName()});
    DataSet& lines = *DM->FDQuery1;
    lines.refresh();
    press(u"BtnPrintSP"_s);
    EXPECT_EQ(messages.texts(), QStringList{u"选择的退货商品中有重复串号：A，请检查！"_s});
    EXPECT_TRUE(modals.opened().isEmpty());

    db().exec(u"delete from xsthinfo where id=(select max(id) from xsthinfo)"_s);
    lines.refresh();
    at<QComboBox>(u"Cmbfkfs"_s)->setCurrentIndex(1);
    at<QLabel>(u"Lblyifu"_s)->setText(u"100"_s);
    modals.then([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        ASSERT_TRUE(preview);
        Report& r = preview->report();
        EXPECT_EQ(r.memoText(u"Meo_tsdh"), returnNo());
        EXPECT_EQ(r.memoText(u"Meo_Khmc"), u"王五"_s);
        EXPECT_EQ(r.memoText(u"Meo_Shck"), u"分仓"_s);
        EXPECT_EQ(r.memoText(u"Meo_yfje"), u"999.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_yf"), u"100.00"_s);
        EXPECT_EQ(r.memoText(u"Meo_wfje"), u"899.00"_s);
    });
    messages.clear();
    press(u"BtnPrintSP"_s);
    EXPECT_EQ(modals.opened(), QStringList{u"ReportPreview"_s});
    EXPECT_TRUE(messages.shown().isEmpty());
}

// A sale of phones has a row per serial, its other goods one row without:
// an edited line weighs against its own row, not the first of the goods.
TEST_F(SalesReturnTest, EditingAStagedLineReadsItsOwnSoldRow) {
    db().execScript(uR"(
        insert into xsjl (xsid, khmc, chck, xsjsr, spbh, spmc, ch_id, dj, sl, zje) values
            ('XS9', '王五', '总仓', '张三', 'P1', '手机甲', 'S8', 999, 0, 0),
            ('XS9', '王五', '总仓', '张三', 'P1', '手机甲', 'S9', 999, 1, 999),
            ('XS9', '王五', '总仓', '张三', 'P1', '手机甲', '', 999, 5, 4995);
    )"_s);
    openReturn();
    returnHeader();
    QStringList returnable;
    const auto editStaged = [&](QDialog& picker, int row) {
        DM->FDQy_Temp->setCurrent(row);
        modals.then([&](QDialog& d) {
            returnable << Find<QLabel>(&d, u"Lblxssl"_s)->text();
            Click(Find(&d, u"Btnclose"_s));
        });
        Find<QAction>(&picker, u"SubMenu_Edit"_s)->trigger();
    };
    modals
        .then([&](QDialog& picker) {
            pickSold(picker, u"P1"_s);
            pickSold(picker, u"P1"_s, u"S9"_s);
            editStaged(picker, 0);
            editStaged(picker, 1);
            Click(Find(&picker, u"Btnclose"_s));
        })
        .then(returnQuantity(u"4"_s))
        .then(returnQuantity(u"1"_s));
    messages.answer(Msg::Answer::No);
    press(u"BtnAddSP"_s);
    EXPECT_EQ(returnable, (QStringList{u"5"_s, u"1"_s}));
}

// A sale holds G1 from 甲 at 10 and from 乙 at 12: the piece picked from
// 乙's row is proposed at 乙's price, and its draft line names that row.
TEST_F(SalesReturnTest, APieceIsProposedAtThePriceOfTheRowPicked) {
    db().execScript(uR"(
        insert into xsjl (xsid, khmc, chck, xsjsr, spbh, spmc, ch_id, dj, sl, zje, ghs) values
            ('XS9', '王五', '总仓', '张三', 'G1', '耳机', '', 10, 1, 10, '甲'),
            ('XS9', '王五', '总仓', '张三', 'G1', '耳机', '', 12, 2, 24, '乙');
    )"_s);
    const qint64 fromYi = db().scalar(u"select id from xsjl where ghs='乙'"_s).toLongLong();
    openReturn();
    returnHeader();
    modals
        .then([&](QDialog& picker) {
            DataSet& sold = *DM->FDQuery8;
            for (int i = 0; i < sold.rowCount(); ++i)
                if (sold.row(i).integer(u"id") == fromYi)
                    sold.setCurrent(i);
            Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
            Click(Find(&picker, u"Btnok"_s));
        })
        .then(returnQuantity(u"1"_s));
    press(u"BtnAddSP"_s);
    const Row line = *db().first(u"select dj, zje, xsjlid from xsthinfo where xsid='XS9'"_s);
    EXPECT_EQ(line.money(u"dj"), Currency(12));
    EXPECT_EQ(line.money(u"zje"), Currency(12));
    EXPECT_EQ(line.integer(u"xsjlid"), fromYi);
}

// 王五 also bought at the till on Oct 10, where the list price stays on the
// line and the discount goes into its amount: screen protector M1 at 30.00
// with 90%, three G1 at 19.99 with 85% (16.9915 a piece), and phone serial B
// at 33.3333 without discount.
class TillReturnTest : public SalesReturnTest {
protected:
    void SetUp() override {
        SalesReturnTest::SetUp();
        db().exec(u"insert into kcxx (spbh, spmc, pyjm, dw, kcsl, jj, cbj, zjjj, sj, pfj) values "
                  "('M1', '贴膜', 'TM', '张', 0, 5, 0, 0, 30, 25)"_s);
        receive(u"甲"_s, {{u"M1"_s, u"5"_s, 5, {}}});
        saleAtTill = sellAtTill(
            {{u"M1"_s, "30", "90", 1}, {u"G1"_s, "19.99", "85", 3}, {u"B"_s, "33.3333", "100", 1}});
        saleOnBill = db().scalar(u"select xsid from xsd where khmc='王五' order by id limit 1"_s).toString();
    }

    struct TillLine {
        QString entry;
        const char *price, *discount;
        qint64 qty;
    };
    QString sellAtTill(const QList<TillLine>& lines) {
        const QDate day(2018, 10, 10);
        const PosContext till{NextPosSaleNo(db(), day, u"PC"_s), u"总仓"_s, u"张三"_s, u"收银"_s, u"PC"_s};
        for (const TillLine& l : lines) {
            PosEntryResult r = EnterPosItem(db(), till, l.entry);
            if (r.kind == PosEntryResult::Kind::Choose)
                for (const PosHolding& h : r.holdings)
                    if (h.ghs == u"甲"_s)
                        r = PickPosHolding(db(), till, h);
            EXPECT_EQ(r.kind, PosEntryResult::Kind::Added) << r.refusal.text.toStdString();
            SetPosPrice(db(), r.lineId, *Currency::parse(QString::fromLatin1(l.price)));
            SetPosDiscount(db(), r.lineId, *Currency::parse(QString::fromLatin1(l.discount)));
            EXPECT_FALSE(SetPosQuantity(db(), r.lineId, l.qty, till.warehouse));
        }
        PosSale sale;
        sale.saleNo = till.saleNo;
        sale.date = day;
        sale.customer = u"王五"_s;
        sale.warehouse = till.warehouse;
        sale.handler = till.handler;
        sale.cashier = till.cashier;
        sale.computerName = till.computer;
        sale.operatorName = u"系统管理员"_s;
        return savePosSale(db(), sale).billNo;
    }

    QString saleAtTill, saleOnBill;
};

// Picks the returnable line of sale `sale` in the open picker.
void pickSoldOf(QDialog& picker, const QString& sale, const QString& code, const QString& serial = {}) {
    DataSet& sold = *DM->FDQuery8;
    for (int i = 0; i < sold.rowCount(); ++i)
        if (sold.row(i).text(u"xsid") == sale && sold.row(i).text(u"spbh") == code &&
            sold.row(i).text(u"ch_id") == serial) {
            sold.setCurrent(i);
            Find<QAction>(&picker, u"SubMenu_Select"_s)->trigger();
            return;
        }
    ADD_FAILURE() << "no sold line " << code.toStdString() << " of " << sale.toStdString();
}

// The price proposed for the line picked next, as shown and as kept behind the box.
QString proposed(QDialog& d) {
    auto* price = Find<NumberBox>(&d, u"Edttsdj"_s);
    return price->text() + u" "_s + price->money().value_or(Currency(-1)).toString();
}

// A return proposes what the customer paid for a piece: after the till's
// discount, exact behind the two-decimal box; a bill line its own price.
TEST_F(TillReturnTest, ProposesThePricePaid) {
    const struct {
        const char* what;
        bool till;
        QString code, serial, price;
    } cases[] = {
        {"till, 30.00 at 90%", true, u"M1"_s, {}, u"27.00 27"_s},
        {"till, third decimal, three pieces", true, u"G1"_s, {}, u"16.99 16.9915"_s},
        {"till, four decimals, no discount", true, u"P1"_s, u"B"_s, u"33.33 33.3333"_s},
        {"sales-out bill", false, u"G1"_s, {}, u"20.00 20"_s},
        {"sales-out bill, serial", false, u"P1"_s, u"A"_s, u"999.00 999"_s},
    };
    openReturn();
    returnHeader();
    QStringList shown, expected;
    modals.then([&](QDialog& picker) {
        for (const auto& c : cases) {
            expected << QString::fromLatin1(c.what) + u": "_s + c.price;
            modals.then([&](QDialog& d) {
                shown << QString::fromLatin1(c.what) + u": "_s + proposed(d);
                Click(Find(&d, u"Btnclose"_s));
            });
            pickSoldOf(picker, c.till ? saleAtTill : saleOnBill, c.code, c.serial);
        }
        Click(Find(&picker, u"Btnclose"_s));
    });
    press(u"BtnAddSP"_s);
    EXPECT_EQ(shown.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The saved return refunds the proposed price exactly, or what the operator
// typed instead; a later return of the same sold line still proposes the
// price paid, whatever an earlier refund gave.
TEST_F(TillReturnTest, TheSavedReturnRefundsThePricePaid) {
    openReturn();
    returnHeader();
    const auto accept = [](QDialog& d) { Click(Find(&d, u"Btnok"_s)); };
    modals
        .then([&](QDialog& picker) {
            pickSoldOf(picker, saleAtTill, u"M1"_s);
            pickSoldOf(picker, saleAtTill, u"P1"_s, u"B"_s);
            pickSoldOf(picker, saleAtTill, u"G1"_s);
            Click(Find(&picker, u"Btnok"_s));
        })
        .then(accept)
        .then(accept)
        .then([&](QDialog& d) {
            Type(Find(&d, u"Edttsdj"_s), u"18"_s);
            accept(d);
        });
    press(u"BtnAddSP"_s);
    const QString number = returnNo();
    messages.clear();
    press(u"BtnSure"_s);
    ASSERT_EQ(messages.texts().value(1), u"保存成功！如要查询请通过销售退货单管理查询。"_s);
    EXPECT_EQ(db().first(u"select yfje from xsthd where tsid=?"_s, {number})->money(u"yfje"),
              *Currency::parse(u"78.3333"));
    EXPECT_EQ(db().first(u"select fkje from khyfkinfo where djid=?"_s, {number})->money(u"fkje"),
              *Currency::parse(u"78.3333"));
    // The screen protector came back at what was paid for it: nothing of it is left.
    const auto m1 = db().first(u"select sl, zje from xsjl where xsid=? and spbh='M1'"_s, {saleAtTill});
    EXPECT_EQ(m1->integer(u"sl"), 0);
    EXPECT_EQ(m1->money(u"zje"), Currency());

    // A later sale's line may take the id of the serial's row that came back.
    sell(u"王五"_s, {{u"G1"_s, u"20"_s, 1, {}}});
    const auto later = db().first(u"select id, xsid from xsjl order by id desc limit 1"_s);
    EXPECT_EQ(count(u"select count(*) from xsthjl where xsjlid=?"_s, {later->integer(u"id")}), 1);

    returnHeader();
    QStringList again;
    const auto note = [&](QDialog& d) {
        again << proposed(d);
        Click(Find(&d, u"Btnclose"_s));
    };
    modals
        .then([&](QDialog& picker) {
            pickSoldOf(picker, saleAtTill, u"G1"_s);
            pickSoldOf(picker, later->text(u"xsid"), u"G1"_s);
            Click(Find(&picker, u"Btnclose"_s));
        })
        .then(note)
        .then(note);
    press(u"BtnAddSP"_s);
    EXPECT_EQ(again.join(u" / "_s).toStdString(), "16.99 16.9915 / 20.00 20");
}

// A discounted till line returned a piece at a time: each return refunds
// its share of what was paid, never more in all, and the last piece what
// is left, so the three refunds add up to what was paid.
TEST_F(TillReturnTest, ALineReturnedInPiecesRefundsExactlyWhatWasPaid) {
    const QString sale = sellAtTill({{u"G1"_s, "19.99", "85.5", 3}});
    ASSERT_EQ(db().first(u"select zje from xsjl where xsid=?"_s, {sale})->money(u"zje"),
              *Currency::parse(u"51.2744"));
    openReturn();
    QStringList refunds;
    for (int i = 0; i < 3; ++i) {
        returnHeader();
        modals
            .then([&](QDialog& picker) {
                pickSoldOf(picker, sale, u"G1"_s);
                Click(Find(&picker, u"Btnok"_s));
            })
            .then([](QDialog& d) { Click(Find(&d, u"Btnok"_s)); });
        press(u"BtnAddSP"_s);
        const QString number = returnNo();
        messages.clear();
        press(u"BtnSure"_s);
        refunds << db().first(u"select yfje from xsthd where tsid=?"_s, {number})->money(u"yfje").toString();
    }
    EXPECT_EQ(refunds, (QStringList{u"17.0915"_s, u"17.0914"_s, u"17.0915"_s}));
    EXPECT_EQ(db().first(u"select zje from xsjl where xsid=?"_s, {sale})->money(u"zje"), Currency());
}

} // namespace
