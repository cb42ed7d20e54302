/*
 * Shows one order with its fees and closes it when the customer collects the phone. The
 * constructor rereads the order, computes the figures into `figures_` and fills the labels from
 * them; settle() confirms those figures, stores the settlement, refreshes the list and offers the
 * print. showCharges() opens the charge enquiry for the same order, passing the number through
 * globals. `id_` and `orderNo_` are fixed at construction, so the dialog keeps to its order.
 */
#include "repair/frmwxsl_js.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/listwindow.h"
#include "purchase/nameboxes.h"
#include "repair/frmwxsl_sf_info.h"
#include "repair/repairsheet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

Tfrmwxsl_js::Tfrmwxsl_js(ListWindow& list, QWidget* parent) : BaseDialog(parent), list_(list) {
    setWindowTitle(u"取机结算"_s);
    auto* form = new QFormLayout(this);
    Db& db = DM->db();
    const Row& current = list_.list().currentRow();
    id_ = current.integer(u"id");
    // As stored now, not as the list last read it.
    const auto order = db.first(u"select * from wxd where id=?"_s, {id_});
    // If the order can't be found any more, the list's row stands in for it. `row` is a copy, so
    // it doesn't depend on the list's cursor.
    const Row row = order ? *order : current;
    orderNo_ = row.text(u"wxdh");
    // The prepaid fee comes from the reread row. This has to run before the labels are built,
    // since total, balance and hint are all taken from `figures_`.
    Msg::guard([&] { figures_ = ReadPickUpFigures(db, orderNo_, row.money(u"yswxfy")); });
    QString months;
    Msg::guard([&] {
        // The warranty months are looked up in `kcxx` by goods code. A null result leaves `months`
        // empty, and the label then stays blank instead of showing the unit alone; a value of 12
        // is shown as "12个月".
        const QVariant m = db.scalar(u"select bxsj from kcxx where spbh=?"_s, {row.text(u"spbh")});
        months = m.isNull() ? QString() : m.toString();
    });

    // The texts are evaluated as the table is built, so the order, the months and the figures must
    // have been read by now.
    const struct {
        const char16_t* name;
        const char16_t* caption;
        QString text;
    } shown[] = {
        {u"Lblwxdh", u"维修单号：", orderNo_},
        {u"Lblsxrq", u"送修日期：", row.text(u"sxrq")},
        {u"Lblsxjsr", u"送修经手：", row.text(u"sxjsr")},
        {u"Lblsfgb", u"是否过保：", row.text(u"sfgb")},
        {u"Lblkhmc", u"客户名称：", row.text(u"khmc")},
        {u"Lbllxdh", u"联系电话：", row.text(u"lxdh")},
        {u"Lblgmrq", u"购买日期：", row.text(u"gmrq")},
        {u"Lblchck", u"出货仓库：", row.text(u"chck")},
        {u"Lblgmjsr", u"购买经手：", row.text(u"gmjsr")},
        {u"Lblspbh", u"商品编号：", row.text(u"spbh")},
        {u"Lblspmc", u"商品名称：", row.text(u"spmc")},
        {u"Lblpeijian", u"附带配件：", row.text(u"peijian")},
        {u"Lblsj", u"售    价：", row.money(u"sj").toString2()},
        {u"Lblys", u"颜    色：", row.text(u"ys")},
        {u"Lblbxsj", u"保修时间：", months.isEmpty() ? QString() : months + u"个月"_s},
        {u"Lblch_id", u"串    号：", row.text(u"ch_id")},
        {u"Lblbz", u"备    注：", row.text(u"bz")},
        {u"Lblysfy", u"预收维修费用：", figures_.prepaid.toString2()},
    };
    for (const auto& s : shown)
        form->addRow(QString::fromUtf16(s.caption), Named(new QLabel(s.text, this), s.name));
    auto* faults = Named(new QPlainTextEdit(row.text(u"gzxx"), this), u"Meogzxx");
    faults->setReadOnly(true);
    faults->setMaximumHeight(60);
    form->addRow(u"故障现象："_s, faults);
    form->addRow(u"总维修费："_s, Named(new QLabel(figures_.total.toString2(), this), u"Lblwxzfy"));
    auto* balance = new QHBoxLayout;
    balance->addWidget(Named(new QLabel(figures_.balance().toString2(), this), u"Lbljyje"));
    // Amount and hint are derived from the same balance, so they can't contradict each other.
    Lblhint = Named(new QLabel(BalanceHint(figures_.balance()), this), u"Lblhint");
    Lblhint->setStyleSheet(u"color: red"_s);
    balance->addWidget(Lblhint, 1);
    form->addRow(u"结余金额："_s, balance);

    DTqjrq = Named(new QDateEdit(QDate::currentDate(), this), u"DTqjrq");
    DTqjrq->setDisplayFormat(u"yyyy-MM-dd"_s);
    DTqjrq->setCalendarPopup(true);
    const BillNameBox handler = EmployeeBox(
        {u"Cmbqjjsr"_s, u"取机经手人："_s, u"请选择取机经手人！"_s, {}},
        u"所填写的取机经手人不存在！如果执意填写该取机经手人，\n\n将影响到相关信息的准确，确定要这样吗？"_s);
    Cmbqjjsr = MakeNameBox(this, handler);
    Msg::guard([&] { SetComboItems(Cmbqjjsr, db.query(handler.listSql)); });
    // Blank after filling, so that settle() can tell that nobody has been chosen yet.
    Cmbqjjsr->setCurrentText({});
    form->addRow(u"取机日期："_s, DTqjrq);
    form->addRow(handler.label, Cmbqjjsr);

    auto* buttons = new QHBoxLayout;
    auto* records = Named(new QPushButton(u"收费记录(&I)"_s, this), u"BtnSfinfo");
    records->setToolTip(u"查询该笔维修单的收费记录"_s);
    auto* ok = Named(new QPushButton(u"确定(&O)"_s, this), u"Btnok");
    auto* quit = Named(new QPushButton(u"退出(&X)"_s, this), u"BtnExit");
    buttons->addWidget(records);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    form->addRow(buttons);
    connect(records, &QPushButton::clicked, this, &Tfrmwxsl_js::showCharges);
    connect(ok, &QPushButton::clicked, this, &Tfrmwxsl_js::settle);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

// Nothing is written until a handler is given and the user has agreed to the question made from
// `figures_`. Leaving at one of these points keeps the dialog open with its input.
void Tfrmwxsl_js::settle() {
    const QString handler = Cmbqjjsr->currentText().trimmed();
    if (handler.isEmpty()) {
        Msg::info(u"请选择取机经手人！"_s);
        Cmbqjjsr->setFocus();
        return;
    }
    if (!Msg::yesNo(PickUpQuestion(figures_)))
        return;
    // The total handed over is the one the user has just confirmed, and the figures returned
    // replace it. If the guard reports failure, the list is not refreshed and the dialog stays
    // open for another try.
    if (!Msg::guard(BusyTexts::Settlement,
                    [&] { figures_ = SettlePickUp(DM->db(), id_, DTqjrq->date(), handler, figures_.total); }))
        return;
    // Comes before the print question, so the list is brought up to date whatever the answer is.
    list_.refreshCurrent();
    if (Msg::yesNo(u"取机结算完毕！要打印维修收费单据吗？"_s)) {
        DataSet& lines = RoleDataSet(list_.config().detail->data);
        // The result is ignored on purpose of order: the settlement is already stored, so a failed
        // print must not keep the dialog from closing.
        Msg::guard([&] { PrintRepairSheet(DM->db(), orderNo_, lines, this); });
    }
    accept();
}

void Tfrmwxsl_js::showCharges() {
    if (!CheckPermission(u"sjwx_sfinfo"_s))
        return;
    bool any = false;
    // A failed count returns here; going on would report that there are no charges when that isn't
    // known.
    if (!Msg::guard(
            [&] { any = DM->db().count(u"select count(*) from wxdinfo where wxdh=?"_s, {orderNo_}) > 0; }))
        return;
    if (!any)
        return Msg::info(u"该维修单没有收费记录！"_s);
    // Both globals must be set before the enquiry is constructed, because its constructor calls
    // ChargeEnquiryConfig(), which reads them there and then.
    WxsfInfoForBill = true;
    HandOverKey = orderNo_;
    Tfrmwxsl_sf_info enquiry(this);
    OpenModal(enquiry);
}
