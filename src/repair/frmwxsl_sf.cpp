/*
 * Enters or changes a charge line of one repair order. The constructor shows the order's data read
 * from `wxd`, then either starts blank or loads the current row of `lines_`, depending on
 * `adding_`. save() checks the input, asks for confirmation and writes through `lines_`; after
 * adding, the dialog stays open for another line, after editing it closes.
 */
#include "repair/frmwxsl_sf.h"

#include "app/logic/dm.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "purchase/nameboxes.h"
#include "repair/logic/repair.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The global mode is copied into `adding_`, so changing it later doesn't affect a dialog already
// open. `lines_` is a reference and must outlive the dialog.
Tfrmwxsl_sf::Tfrmwxsl_sf(DataSet& lines, const QString& orderNo, QWidget* parent)
    : BaseDialog(parent), lines_(lines), orderNo_(orderNo), adding_(RepairChargeAddMode) {
    setWindowTitle(adding_ ? u"新增维修收费记录"_s : u"修改维修收费记录"_s);
    auto* form = new QFormLayout(this);
    const auto order = DM->db().first(
        u"select sxrq,khmc,lxdh,spbh,spmc,peijian,ch_id,ys,sfgb,sxjsr from wxd where wxdh=?"_s, {orderNo});
    const struct {
        const char16_t* name;
        const char16_t* caption;
        const char16_t* column;
    } shown[] = {
        {u"Lblsxrq", u"送修日期：", u"sxrq"},   {u"Lblkhmc", u"客户名称：", u"khmc"},
        {u"Lbllxdh", u"联系电话：", u"lxdh"},   {u"Lblspbh", u"商品编号：", u"spbh"},
        {u"Lblspmc", u"商品名称：", u"spmc"},   {u"Lblpeijian", u"附带配件：", u"peijian"},
        {u"Lblch_id", u"串    号：", u"ch_id"}, {u"Lblys", u"颜    色：", u"ys"},
        {u"Lblsfgb", u"是否过保：", u"sfgb"},   {u"Lblsxjsr", u"送修经手：", u"sxjsr"},
    };
    form->addRow(u"维修单号："_s, Named(new QLabel(orderNo, this), u"Lblwxdh"));
    // If no order with this number is found, the labels stay empty and the form is still built.
    for (const auto& s : shown)
        form->addRow(QString::fromUtf16(s.caption),
                     Named(new QLabel(order ? order->text(s.column) : QString(), this), s.name));

    DTwxrq = Named(new QDateEdit(QDate::currentDate(), this), u"DTwxrq");
    DTwxrq->setDisplayFormat(u"yyyy-MM-dd"_s);
    DTwxrq->setCalendarPopup(true);
    const BillNameBox repairer = EmployeeBox(
        {u"Cmbjsr"_s, u"维 修 人："_s, u"请选择维修人！"_s, {}},
        u"所填写的维修人不存在！如果执意填写该维修人，\n\n将影响到相关信息的准确，确定要这样吗？"_s);
    Cmbjsr = MakeNameBox(this, repairer);
    Edtwxfy = Named(new NumberBox(NumberBox::Kind::Money, u"0"_s, this), u"Edtwxfy");
    Edtwxfy->setInvalidMessage(u"输入的不是货币型数据！请检查。"_s);
    Edtwxfy->setSelectAllOnClick(true);
    Edtwxxm = Named(new QLineEdit(this), u"Edtwxxm");
    form->addRow(u"维修日期："_s, DTwxrq);
    form->addRow(repairer.label, Cmbjsr);
    form->addRow(u"维修费用："_s, Edtwxfy);
    form->addRow(u"维修项目："_s, Edtwxxm);

    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton(u"确定(&O)"_s, this), u"Btnok");
    auto* quit = Named(new QPushButton(u"退出(&X)"_s, this), u"BtnExit");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &Tfrmwxsl_sf::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // The names are filled in before the text is set below, so the blank or the line's own
    // repairer is what the box finally shows.
    Msg::guard([&] { SetComboItems(Cmbjsr, DM->db().query(repairer.listSql)); });
    if (adding_) {
        Edtwxfy->setText(u"0"_s);
        Cmbjsr->setCurrentText({});
    } else {
        // No line id is kept. save() hands over the dataset and the new values alone, so the
        // current row must stay on this line while the dialog is open.
        const Row& line = lines_.currentRow();
        // A stored text not in this form gives an invalid date, which QDateEdit ignores; the
        // picker then keeps today's date from above.
        DTwxrq->setDate(QDate::fromString(line.text(u"wxrq"), u"yyyy-MM-dd"_s));
        Cmbjsr->setCurrentText(line.text(u"wxr"));
        Edtwxfy->setText(line.money(u"wxfy").toString());
        Edtwxxm->setText(line.text(u"wxxm"));
    }
}

void Tfrmwxsl_sf::save() {
    const QString feeText = Edtwxfy->text().trimmed();
    if (feeText.isEmpty()) {
        Msg::info(u"请填写维修费用金额！"_s);
        Edtwxfy->setFocus();
        return;
    }
    if (Cmbjsr->currentText().isEmpty()) {
        Msg::info(u"请选择维修人！"_s);
        Cmbjsr->setFocus();
        return;
    }
    // Has to pass before money() is dereferenced further down, since text that is no amount has no
    // value to take.
    if (!Edtwxfy->checkValue())
        return;
    // The question quotes the fee as typed, while the charge below carries the parsed amount.
    if (!Msg::yesNo(u"本次维修收费【%1】元，是否确认？"_s.arg(feeText)))
        return;
    // The signed-in operator goes with the charge separately from the repairer, who is picked in
    // the box. The order number isn't part of the charge; adding passes it on its own, and editing
    // passes none.
    const RepairCharge charge{DTwxrq->date(), *Edtwxfy->money(), Cmbjsr->currentText().trimmed(),
                              Edtwxxm->text().trimmed(), CurrentOperator};
    if (adding_) {
        if (!Msg::guard([&] { AddRepairCharge(lines_, orderNo_, charge); }))
            return;
        // Rereads the lines so that the new one appears in the list. Its result isn't tested,
        // because the charge has been stored by then.
        Msg::guard([&] { lines_.refresh(); });
        Msg::info(u"该笔维修收费记录保存完毕！"_s);
        // Date and repairer are kept, so several lines for one repair need only a new fee and
        // item.
        Edtwxfy->setText(u"0"_s);
        Edtwxxm->clear();
        return;
    }
    if (!Msg::guard([&] { EditRepairCharge(lines_, charge); }))
        return;
    Msg::info(u"该笔维修收费记录修改完毕！"_s, u"修改成功"_s);
    accept();
}
