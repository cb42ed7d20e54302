/*
 * Takes a phone in for repair, on one tab for goods sold here and on another for other phones. The
 * first tab fills from a sale record, found by serial in lookUpSerial() or chosen in pickSold();
 * both lead to showSold(), which keeps the record in `sale_` for saveSold(). The second tab is
 * typed by hand and checked in saveOther(). Both saves fill a RepairIntake and write it through
 * `orders_`, then close the dialog. Building the tabs reads no data: order numbers and name lists
 * are loaded at the first showEvent().
 */
#include "repair/frmwxsl_sl.h"

#include "app/logic/dm.h"
#include "app/logic/serials.h"
#include "kit/text/serial.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"
#include "purchase/logic/billno.h"
#include "purchase/nameboxes.h"
#include "repair/frmwxsl_sl_select.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The display fields of the first tab and the sale column each shows.
const struct {
    const char16_t* name;
    const char16_t* caption;
    // A column of the sale row, which may differ from the label's name: Lblgmrq shows `xsrq`. The
    // order of the entries matters, as showSold() matches them to `soldLabels_` by index.
    const char16_t* column;
} SoldFields[] = {
    {u"Lblkhmc", u"客    户：", u"khmc"},       {u"Lblgmrq", u"购买日期：", u"xsrq"},
    {u"Lblgmjsr", u"购买经手：", u"xsjsr"},     {u"Lblchck", u"出货仓库：", u"chck"},
    {u"Lblspbh", u"商品编号：", u"spbh"},       {u"Lblspmc", u"商品名称：", u"spmc"},
    {u"Lblpeijian", u"附带配件：", u"peijian"}, {u"Lblys", u"颜    色：", u"ys"},
    {u"Lblsj", u"售    价：", u"dj"},           {u"Lblch_id", u"串    号：", u"ch_id"},
};

// Both tabs use the same box under different names. showEvent() calls this with an empty name just
// to get the query for the employees.
const BillNameBox IntakeHandler(const QString& name) {
    return EmployeeBox(
        {name, u"送修经手："_s, u"请选择送修受理经手人！"_s, {}},
        u"所填写的送修经手人不存在！如果执意填写该送修经手人，\n\n将影响到相关信息的准确，确定要这样吗？"_s);
}

QDateEdit* datePicker(QWidget* parent, QStringView name) {
    auto* d = Named(new QDateEdit(QDate::currentDate(), parent), name);
    d->setDisplayFormat(u"yyyy-MM-dd"_s);
    d->setCalendarPopup(true);
    return d;
}

// Starts at 0, so an intake without prepayment needs no typing.
NumberBox* feeBox(QWidget* parent, QStringView name) {
    auto* b = Named(new NumberBox(NumberBox::Kind::Money, u"0"_s, parent), name);
    b->setInvalidMessage(u"输入的不是货币型数据！请检查。"_s);
    b->setSelectAllOnClick(true);
    b->setText(u"0"_s);
    return b;
}

// Tries the forms in turn and returns the first valid date. "2021/3/5" fails the two forms with
// hyphens and is read by the third. Blank or unreadable text ends in an invalid QDate, which the
// caller has to expect.
QDate typedDate(const QString& text) {
    for (const QString& format : {u"yyyy-MM-dd"_s, u"yyyy-M-d"_s, u"yyyy/M/d"_s}) {
        const QDate d = QDate::fromString(text.trimmed(), format);
        if (d.isValid())
            return d;
    }
    return {};
}

// Enter follows the order in which an intake is written: from the remark to
// the types to tick, the description they fill after them.
void chainFocus(const QList<QWidget*>& chain) {
    // Links neighbours from front to back: for a, b, c it sets a before b, then b before c. All
    // widgets must be in one window, which holds here because they share a tab page. A list of one
    // or none does nothing.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Returns void so that a void caller can refuse and leave in one statement. The focus is set after
// the message has closed, so it ends up on the field to correct.
void refuse(const QString& text, QWidget* focus) {
    Msg::info(text);
    focus->setFocus();
}

} // namespace

// The pages are built empty here; what needs the database waits for showEvent(). `orders` is the
// list's dataset and has to outlive the dialog.
Tfrmwxsl_sl::Tfrmwxsl_sl(DataSet& orders, QWidget* parent) : BaseDialog(parent), orders_(orders) {
    setWindowTitle(u"维修受理"_s);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget(this), u"PageControl1");
    PageControl1->addTab(makeSoldTab(), u"本店售出手机维修"_s);
    PageControl1->addTab(makeOtherTab(), u"其它手机维修"_s);
    layout->addWidget(PageControl1);
}

// Creates the memo, the tick list and the arrow for one tab and wires them to each other. The
// caller stores the returned struct and places the widgets in its grid.
Tfrmwxsl_sl::FaultPicker Tfrmwxsl_sl::makeFaultPicker(QWidget* tab, QStringView memoName,
                                                      QStringView listName, QStringView arrowName) {
    FaultPicker p;
    p.memo = Named(new QPlainTextEdit(tab), memoName);
    p.types = Named(new QListWidget(tab), listName);
    p.arrow = Named(new QPushButton(u"<<"_s, tab), arrowName);
    p.arrow->setToolTip(u"将右侧选取的待选故障现象加入到左侧的故障现象栏内"_s);
    // Captures the struct by value: `p` is a local, but the pointers in it stay good as long as
    // the tab exists. The connections must therefore come after the three pointers are set.
    connect(p.arrow, &QPushButton::clicked, this, [this, p] { addPickedFaults(p); });
    auto* menu = new QMenu(p.types);
    connect(menu->addAction(u"全部选中"_s), &QAction::triggered, this, [this, p] { tickAll(p, true); });
    connect(menu->addAction(u"全部取消"_s), &QAction::triggered, this, [this, p] { tickAll(p, false); });
    // With this policy the list emits a signal instead of showing a menu itself. The position
    // arrives in viewport coordinates, hence the mapping through viewport() below.
    p.types->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(p.types, &QWidget::customContextMenuRequested, this,
            [p, menu](const QPoint& at) { menu->popup(p.types->viewport()->mapToGlobal(at)); });
    return p;
}

QWidget* Tfrmwxsl_sl::makeSoldTab() {
    auto* tab = Named(new QWidget, u"TabSheet1");
    auto* grid = new QGridLayout(tab);
    int row = 0;
    grid->addWidget(new QLabel(u"要维修的手机串号："_s, tab), row, 0);
    Edtch = Named(new QLineEdit(tab), u"Edtch");
    grid->addWidget(Edtch, row, 1);
    auto* find = Named(new QPushButton(u"查询(&S)"_s, tab), u"SearchBtn");
    find->setToolTip(u"从所销售商品中单独选中"_s);
    auto* clear = Named(new QPushButton(u"清除(&C)"_s, tab), u"BtnClear");
    clear->setToolTip(u"清除下面所列信息"_s);
    grid->addWidget(find, row, 2);
    grid->addWidget(clear, row, 3);
    ++row;
    int column = 0;
    // Two label pairs share a grid row, in columns 0 and 2, and the row advances after the second.
    // The ten fields fill rows 1 to 5, so the warranty line starts on row 6; with an odd number of
    // fields it would land on a row already in use.
    for (const auto& f : SoldFields) {
        grid->addWidget(new QLabel(QString::fromUtf16(f.caption), tab), row, column);
        soldLabels_ << Named(new QLabel(tab), f.name);
        grid->addWidget(soldLabels_.last(), row, column + 1);
        column = column == 0 ? 2 : 0;
        if (column == 0)
            ++row;
    }
    grid->addWidget(new QLabel(u"保修时间："_s, tab), row, 0);
    // Appended after the fields of SoldFields, so it is the last entry, and showSold() reaches it
    // through last(). A label added behind it would receive the warranty text instead.
    soldLabels_ << Named(new QLabel(tab), u"Lblbxsj");
    grid->addWidget(soldLabels_.last(), row, 1);
    grid->addWidget(new QLabel(u"是否过保："_s, tab), row, 2);
    Lblsfgb = Named(new QLabel(tab), u"Lblsfgb");
    Lblsfgb->setStyleSheet(u"color: red"_s);
    grid->addWidget(Lblsfgb, row++, 3);

    Edtphone = Named(new QLineEdit(tab), u"Edtphone");
    Lblwxdh = Named(new QLabel(tab), u"Lblwxdh");
    Lblwxdh->setStyleSheet(u"color: red; font-weight: bold"_s);
    DTsxrq = datePicker(tab, u"DTsxrq");
    const BillNameBox handler = IntakeHandler(u"Cmbjsr"_s);
    Cmbjsr = MakeNameBox(tab, handler);
    Edtysfy = feeBox(tab, u"Edtysfy");
    Edtbz = Named(new QLineEdit(tab), u"Edtbz");
    const QList<std::pair<QString, QWidget*>> inputs = {
        {u"联系电话："_s, Edtphone}, {u"维修单号："_s, Lblwxdh},     {u"送修日期："_s, DTsxrq},
        {u"送修经手："_s, Cmbjsr},   {u"预收维修费用："_s, Edtysfy}, {u"备    注："_s, Edtbz},
    };
    // Even indexes go to the left pair and odd ones to the right: i = 3 gives columns 2 and 3. Six
    // inputs fill three rows, so `row` already points to a free one afterwards.
    for (int i = 0; i < inputs.size(); ++i) {
        grid->addWidget(new QLabel(inputs[i].first, tab), row, (i % 2) * 2);
        grid->addWidget(inputs[i].second, row, (i % 2) * 2 + 1);
        if (i % 2)
            ++row;
    }
    soldFaults_ = makeFaultPicker(tab, u"MeoGZ", u"CheckListGz", u"BitBtn1");
    grid->addWidget(new QLabel(u"故障现象："_s, tab), row, 0);
    grid->addWidget(new QLabel(u"待选故障现象："_s, tab), row++, 2);
    grid->addWidget(soldFaults_.memo, row, 0, 1, 2);
    grid->addWidget(soldFaults_.arrow, row, 2);
    grid->addWidget(soldFaults_.types, row++, 3);
    auto* buttons = new QHBoxLayout;
    auto* ok = Named(new QPushButton(u"确定(&O)"_s, tab), u"Btnok");
    auto* quit = Named(new QPushButton(u"退出(&X)"_s, tab), u"BtnExit");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    grid->addLayout(buttons, row, 0, 1, 4);

    // Enter looks the serial up and leaves the focus where the look-up put it.
    Edtch->installEventFilter(this);
    // Both ways to a sale, this button and Enter in the serial box, end in showSold().
    connect(find, &QPushButton::clicked, this, &Tfrmwxsl_sl::pickSold);
    // The intake date, mostly today, is left to the mouse.
    chainFocus({Edtch, Edtphone, Cmbjsr, Edtysfy, Edtbz, soldFaults_.types, soldFaults_.arrow,
                soldFaults_.memo, DTsxrq, ok, quit});
    connect(clear, &QPushButton::clicked, this, &Tfrmwxsl_sl::clearSold);
    connect(ok, &QPushButton::clicked, this, &Tfrmwxsl_sl::saveSold);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // The order number depends on the intake date, so a new date needs a new number. The
    // connection is made after the picker has its first date, so nothing is queried while the tab
    // is built.
    connect(DTsxrq, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        Msg::guard([&] { Lblwxdh->setText(NextBillNo(DM->db(), RepairOrderNo, d)); });
        // The status is that of the intake day.
        showWarranty();
    });
    return tab;
}

// Here the phone's data is typed instead of taken from a sale. That is why purchase date and
// warranty status are open text, checked or read when saveOther() runs.
QWidget* Tfrmwxsl_sl::makeOtherTab() {
    auto* tab = Named(new QWidget, u"TabSheet2");
    auto* grid = new QGridLayout(tab);
    Edtqtch = Named(new QLineEdit(tab), u"Edtqtch");
    Edtqtname = Named(new QLineEdit(tab), u"Edtqtname");
    Edtqtphone = Named(new QLineEdit(tab), u"Edtqtphone");
    Edtqtgmrq = Named(new QLineEdit(tab), u"Edtqtgmrq");
    Edtqtspmc = Named(new QLineEdit(tab), u"Edtqtspmc");
    Edtqtpeijian = Named(new QLineEdit(tab), u"Edtqtpeijian");
    Cmbqtys = NameCombo(tab, u"Cmbqtys", {});
    AttachQuickLocate({LocateKind::ColourInitials, Cmbqtys, u"颜色名称栏里不能出现引号，否则无法快速查找！"_s,
                       u"定位失败"_s, nullptr, nullptr, nullptr});
    Cmbqtsfgb = Named(new QComboBox(tab), u"Cmbqtsfgb");
    // Editable because the status isn't calculated on this tab: it may be picked, typed or left
    // blank, and it is saved as the trimmed text.
    Cmbqtsfgb->setEditable(true);
    Cmbqtsfgb->addItems({u"未过保"_s, u"已过保"_s});
    Cmbqtsfgb->setCurrentText({});
    Lblqtwxdh = Named(new QLabel(tab), u"Lblqtwxdh");
    Lblqtwxdh->setStyleSheet(u"color: red; font-weight: bold"_s);
    DTqtsxrq = datePicker(tab, u"DTqtsxrq");
    Cmbqtjsr = MakeNameBox(tab, IntakeHandler(u"Cmbqtjsr"_s));
    Edtqtysfy = feeBox(tab, u"Edtqtysfy");
    Edtqtbz = Named(new QLineEdit(tab), u"Edtqtbz");
    const QList<std::pair<QString, QWidget*>> inputs = {
        {u"要维修的手机串号："_s, Edtqtch}, {u"客户姓名："_s, Edtqtname}, {u"联系电话："_s, Edtqtphone},
        {u"购买日期："_s, Edtqtgmrq},       {u"商品名称："_s, Edtqtspmc}, {u"附带配件："_s, Edtqtpeijian},
        {u"颜    色："_s, Cmbqtys},         {u"是否过保："_s, Cmbqtsfgb}, {u"维修单号："_s, Lblqtwxdh},
        {u"送修日期："_s, DTqtsxrq},        {u"送修经手："_s, Cmbqtjsr},  {u"预收维修费用："_s, Edtqtysfy},
        {u"备    注："_s, Edtqtbz},
    };
    int row = 0;
    for (int i = 0; i < inputs.size(); ++i) {
        grid->addWidget(new QLabel(inputs[i].first, tab), row, (i % 2) * 2);
        grid->addWidget(inputs[i].second, row, (i % 2) * 2 + 1);
        if (i % 2)
            ++row;
    }
    // Thirteen inputs leave the last row half filled, and the loop moves on only after an odd
    // index. Index 12 sits in row 6, so this step is needed to put the fault captions on row 7.
    ++row;
    otherFaults_ = makeFaultPicker(tab, u"Meoqtgzxx", u"Chlqtdxgz", u"Btnqtselect");
    grid->addWidget(new QLabel(u"故障现象："_s, tab), row, 0);
    grid->addWidget(new QLabel(u"待选故障现象："_s, tab), row++, 2);
    grid->addWidget(otherFaults_.memo, row, 0, 1, 2);
    grid->addWidget(otherFaults_.arrow, row, 2);
    grid->addWidget(otherFaults_.types, row++, 3);
    auto* buttons = new QHBoxLayout;
    auto* clear = Named(new QPushButton(u"清除(&C)"_s, tab), u"Btnqtclear");
    clear->setToolTip(u"清除下面所列信息"_s);
    auto* ok = Named(new QPushButton(u"确定(&O)"_s, tab), u"Btnqtok");
    auto* quit = Named(new QPushButton(u"退出(&X)"_s, tab), u"Btnqtexit");
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    grid->addLayout(buttons, row, 0, 1, 4);

    // Only the part from the remark on needs linking: the inputs before it were created in the
    // order they are filled in, which is Qt's default tab order.
    chainFocus({Edtqtbz, otherFaults_.types, otherFaults_.arrow, otherFaults_.memo});
    connect(clear, &QPushButton::clicked, this, &Tfrmwxsl_sl::clearOther);
    connect(ok, &QPushButton::clicked, this, &Tfrmwxsl_sl::saveOther);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Renews the number as on the first tab, but there is no warranty to recalculate, since its
    // status is entered by hand here.
    connect(DTqtsxrq, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        Msg::guard([&] { Lblqtwxdh->setText(NextBillNo(DM->db(), RepairOrderNo, d)); });
    });
    return tab;
}

// Loads the data once. A dialog can be hidden and shown again, and without `shown_` that would
// reset the chosen names and the ticks.
void Tfrmwxsl_sl::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    PageControl1->setCurrentIndex(0);
    Msg::guard([&] {
        HourglassGuard hourglass;
        Db& db = DM->db();
        // Each tab has its number worked out from its own date picker.
        Lblwxdh->setText(NextBillNo(db, RepairOrderNo, DTsxrq->date()));
        Lblqtwxdh->setText(NextBillNo(db, RepairOrderNo, DTqtsxrq->date()));
        // One result fills both handler boxes; each is then blanked, because the save functions
        // take an empty text to mean that nobody was chosen.
        const Result employees = db.query(IntakeHandler({}).listSql);
        for (QComboBox* box : {Cmbjsr, Cmbqtjsr}) {
            SetComboItems(box, employees);
            box->setCurrentText({});
        }
        SetComboItems(Cmbqtys, db.query(ColourNamesSql()));
        Cmbqtys->setCurrentText({});
        const Result types = db.query(u"select gzmc from wxgzlx order by id"_s);
        // An item belongs to exactly one list, so each list gets its own set made from the same
        // rows. Passing the list to the constructor appends the item and gives the list ownership.
        for (QListWidget* list : {soldFaults_.types, otherFaults_.types}) {
            list->clear();
            for (const Row& r : types.rows) {
                auto* item = new QListWidgetItem(r.text(u"gzmc"), list);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Also what makes the tick box appear: Qt draws none for an item that has no check
                // state, whatever its flags.
                item->setCheckState(Qt::Unchecked);
            }
        }
    });
    Edtch->setFocus();
}

// Handles both the main Enter key and the one on the keypad. Returning true stops the key there;
// otherwise it would travel on to the dialog, where Enter can press a default button.
bool Tfrmwxsl_sl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edtch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lookUpSerial();
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

// Collects the ticked texts in list order and lets AppendFaultLines combine them with what the
// memo already holds, so text typed by hand goes into the result. The ticks are left as they are.
void Tfrmwxsl_sl::addPickedFaults(const FaultPicker& p) {
    if (p.types->count() == 0)
        return Msg::info(u"没有待选故障现象！"_s);
    QStringList picked;
    for (int i = 0; i < p.types->count(); ++i)
        if (p.types->item(i)->checkState() == Qt::Checked)
            picked << p.types->item(i)->text();
    p.memo->setPlainText(AppendFaultLines(p.memo->toPlainText(), picked));
}

// Changes just the ticks; the memo is filled by addPickedFaults() when the arrow is pressed.
void Tfrmwxsl_sl::tickAll(const FaultPicker& p, bool on) {
    if (p.types->count() == 0)
        return Msg::info(u"没有待选故障现象！"_s);
    for (int i = 0; i < p.types->count(); ++i)
        p.types->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Finds the sale record for the typed serial. A failed query leaves the input alone, while a
// serial with no match clears it for the next try.
void Tfrmwxsl_sl::lookUpSerial() {
    const QString serial = NormalSerial(Edtch->text());
    if (serial.isEmpty())
        return refuse(u"请填写要维修的手机串号！"_s, Edtch);
    std::optional<Row> sale;
    // SerialIs and SerialParams form a pair, the condition and the values for its placeholders,
    // and both must be changed together. If several sale lines match, the order by `id` makes the
    // earliest one count.
    if (!Msg::guard([&] {
            sale = DM->db().first(u"select * from xsspinfo where "_s + SerialIs(u"ch_id") + u" order by id"_s,
                                  SerialParams(serial));
        }))
        return;
    if (!sale) {
        Msg::info(u"在销售商品中没有该符合该串号条件的商品！"_s);
        Edtch->clear();
        Edtch->setFocus();
        return;
    }
    showSold(*sale);
}

// The picker lives on the stack, so its choice has to be used before this function ends;
// showSold() copies the row. Closing the picker without a choice changes nothing.
void Tfrmwxsl_sl::pickSold() {
    Tfrmwxsl_sl_select picker(this);
    OpenModal(picker);
    if (picker.chosen())
        showSold(*picker.chosen());
}

// Reads the warranty months first, so that a failure leaves the tab and `sale_` as they were.
// After that the record is stored, the labels are filled and the focus moves to the phone number,
// the first thing left to type.
void Tfrmwxsl_sl::showSold(const Row& sale) {
    if (!Msg::guard([&] { months_ = WarrantyMonths(DM->db(), sale.text(u"spbh")); }))
        return;
    sale_ = sale;
    for (int i = 0; i < int(std::size(SoldFields)); ++i) {
        const QString column = QString::fromUtf16(SoldFields[i].column);
        soldLabels_[i]->setText(column == u"dj"_s ? sale.money(column).toString2() : sale.text(column));
    }
    soldLabels_.last()->setText(QString::number(months_) + u"个月"_s);
    // Needs `sale_` and `months_` to be set already, as both go into the status.
    showWarranty();
    Edtphone->setFocus();
}

void Tfrmwxsl_sl::showWarranty() {
    // The date signal calls this even before a sale has been chosen, so a missing record is a
    // normal case here.
    if (!sale_)
        return;
    Lblsfgb->setText(
        WarrantyStatus(QDate::fromString(sale_->text(u"xsrq"), u"yyyy-MM-dd"_s), months_, DTsxrq->date()));
}

// Resetting `sale_` is what makes saveSold() refuse until another phone is chosen; clearing the
// labels alone wouldn't. Intake date, order number and the ticks in the fault list are kept.
void Tfrmwxsl_sl::clearSold() {
    sale_.reset();
    months_ = 0;
    Edtch->clear();
    for (QLabel* l : soldLabels_)
        l->clear();
    Lblsfgb->clear();
    Edtphone->clear();
    Cmbjsr->setCurrentText({});
    Edtysfy->setText(u"0"_s);
    Edtbz->clear();
    soldFaults_.memo->clear();
}

// Empties the typed fields of the second tab and sets the fee back to 0. As on the first tab,
// date, order number and ticks stay.
void Tfrmwxsl_sl::clearOther() {
    for (QLineEdit* e : {Edtqtch, Edtqtname, Edtqtphone, Edtqtgmrq, Edtqtspmc, Edtqtpeijian, Edtqtbz})
        e->clear();
    for (QComboBox* c : {Cmbqtys, Cmbqtsfgb, Cmbqtjsr})
        c->setCurrentText({});
    Edtqtysfy->setText(u"0"_s);
    otherFaults_.memo->clear();
}

// A true result also means that the box's money() holds a value, which both save functions
// dereference right after it.
bool Tfrmwxsl_sl::confirmIntake(NumberBox* fee, const QString& caption) {
    // A fee that is no amount never reaches the table.
    if (!fee->checkValue())
        return false;
    return Msg::yesNo(
        u"确实要受理本次维修记录吗？预收维修费用【%1】元，是否确认？"_s.arg(fee->text().trimmed()), caption);
}

void Tfrmwxsl_sl::saveSold() {
    // Tests the stored record and not the labels, and a record without a customer name counts as
    // no phone chosen.
    if (!sale_ || sale_->text(u"khmc").isEmpty())
        return refuse(u"请先输入要维修的手机资料！"_s, Edtch);
    if (Cmbjsr->currentText().isEmpty())
        return refuse(u"请选择送修受理经手人！"_s, Cmbjsr);
    if (!confirmIntake(Edtysfy, u"本店售出手机维修"_s))
        return;
    // The sale's data is copied from `sale_`, and only what belongs to the intake comes from the
    // input fields. `soldHere` keeps its default, as saveOther() is the one that sets it to false.
    RepairIntake in;
    in.number = Lblwxdh->text();
    in.intakeDate = DTsxrq->date();
    in.handler = Cmbjsr->currentText();
    in.customer = sale_->text(u"khmc");
    in.phone = Edtphone->text().trimmed();
    in.goodsCode = sale_->text(u"spbh");
    in.goodsName = sale_->text(u"spmc");
    in.accessories = sale_->text(u"peijian");
    in.colour = sale_->text(u"ys");
    in.price = sale_->money(u"dj");
    in.serial = sale_->text(u"ch_id");
    in.purchaseDate = QDate::fromString(sale_->text(u"xsrq"), u"yyyy-MM-dd"_s);
    in.warehouse = sale_->text(u"chck");
    in.salesman = sale_->text(u"xsjsr");
    // This tab passes the months and not the status shown in the label; the status text is set
    // only for phones from the second tab.
    in.warrantyMonths = months_;
    in.prepaid = *Edtysfy->money();
    in.faults = soldFaults_.memo->toPlainText().trimmed();
    in.remark = Edtbz->text().trimmed();
    // On failure the dialog stays open with everything typed, so the intake can be tried again.
    if (!Msg::guard([&] { SaveRepairIntake(orders_, in); }))
        return;
    Msg::info(u"本店售出手机维修受理成功！"_s, u"成功"_s);
    accept();
}

// Runs its checks from the serial down to the handler and stops at the first that fails, with the
// focus on that field. The question to the user comes last, when the entries are known to be
// complete.
void Tfrmwxsl_sl::saveOther() {
    if (NormalSerial(Edtqtch->text()).isEmpty())
        return refuse(u"请先输入要维修的手机串号！"_s, Edtqtch);
    QString fault;
    // Two outcomes are kept apart: the guard returning false means the check itself couldn't be
    // carried out, while a text in `fault` is the reason why the serial is refused. An empty text
    // lets the intake go on.
    if (!Msg::guard([&] { fault = NewSerialFault(DM->db(), {Edtqtch->text()}); }))
        return;
    if (!fault.isEmpty())
        return refuse(fault, Edtqtch);
    if (Edtqtname->text().trimmed().isEmpty())
        return refuse(u"请输入要维修手机的客户姓名！"_s, Edtqtname);
    if (Edtqtspmc->text().trimmed().isEmpty())
        return refuse(u"请输入要维修的手机名称！"_s, Edtqtspmc);
    if (Cmbqtjsr->currentText().isEmpty())
        return refuse(u"请选择送修受理经手人！"_s, Cmbqtjsr);
    if (!confirmIntake(Edtqtysfy, u"其它手机维修"_s))
        return;
    RepairIntake in;
    // Marks a phone that wasn't sold here. Goods code, price, warehouse, salesman and warranty
    // months have no source on this tab and keep their defaults.
    in.soldHere = false;
    in.number = Lblqtwxdh->text();
    in.intakeDate = DTqtsxrq->date();
    in.handler = Cmbqtjsr->currentText();
    in.customer = Edtqtname->text().trimmed();
    in.phone = Edtqtphone->text().trimmed();
    in.goodsName = Edtqtspmc->text().trimmed();
    in.accessories = Edtqtpeijian->text().trimmed();
    in.colour = Cmbqtys->currentText().trimmed();
    in.serial = Edtqtch->text();
    // The purchase date is optional: a blank or unreadable entry becomes an invalid QDate and
    // doesn't stop the intake in this function.
    in.purchaseDate = typedDate(Edtqtgmrq->text());
    in.warrantyStatus = Cmbqtsfgb->currentText().trimmed();
    in.prepaid = *Edtqtysfy->money();
    in.faults = otherFaults_.memo->toPlainText().trimmed();
    in.remark = Edtqtbz->text().trimmed();
    if (!Msg::guard([&] { SaveRepairIntake(orders_, in); }))
        return;
    Msg::info(u"其它手机维修受理成功！"_s, u"成功"_s);
    accept();
}
