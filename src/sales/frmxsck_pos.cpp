/*
 * Runs a till sale from the first scan to checkout, hold or exit. The lines are rows of
 * temp_xsinfo, selected by sale number and computer and shown through the shared dataset
 * DM->FDQy_Temp; an action writes to the database, then refreshes the dataset and reads the total
 * again. formKey starts the actions from the keyboard, and eventFilter applies a line box when the
 * focus leaves it. The "dirty" property marks text not yet applied, which applyPending writes
 * before a sale is held, swapped or checked out. done clears this computer's lines.
 */
#include "sales/frmxsck_pos.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "purchase/logic/drafts.h"
#include "sales/formkeys.h"
#include "sales/frmgdinfo.h"
#include "sales/frmxsck.h"
#include "sales/frmxsck_pos_jz.h"
#include "sales/frmxsck_pos_select.h"
#include "sales/frmxsck_pos_sz.h"
#include "sales/logic/pos.h"
#include "sales/logic/ticketbook.h"
#include "sales/salesticket.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The first column shows each row's position in the list, whatever its order.
class RowNumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option from the model, then the text is replaced: the third row
    // shows 3 whatever xh holds, also after sorting.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = QString::number(index.row() + 1);
        option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
        option->rect.adjust(3, 2, 0, 0);
    }
};

// xh has to stay the first column, because the constructor sets RowNumberDelegate on column 0 by
// position.
QList<GridColumn> lineColumns() {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {u"xh"_s, u"序号"_s, 40, left},
        {u"ch_id"_s, u"串号"_s, 130, left},
        {u"spbh"_s, u"商品编号"_s, 80, centre},
        {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dj"_s, u"单价"_s, 70, right, u"###0.00"_s},
        {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
        {u"zk"_s, u"折扣 %"_s, 72, centre, u"###0.00%"_s},
        {u"zje"_s, u"总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
}

// The order customer, warehouse, handler is relied on by index in the constructor, in showEvent
// and in checkoutChecks. The customer entry is a copy, so the sales-out window keeps its own quick
// add.
QList<BillNameBox> posNameBoxes() {
    // The sales-out bill's boxes and words; the customer's quick add writes
    // into this screen.
    const QList<BillNameBox>& sale = SalesOutBillConfig().boxes;
    BillNameBox customer = sale[0];
    customer.quickAdd = QuickAddBox::PosCustomer;
    return {WithQuickAdd(customer, u"Btnkh_add"_s, u"新增客户名称！"_s), sale[1], sale[2]};
}

QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(buddy);
    return l;
}

QLabel* redBold(QWidget* parent, QStringView name) {
    auto* l = Named(new QLabel(parent), name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(u"color: #c00000;"_s);
    return l;
}

// The pattern limits the characters, not the number they form: [0-9.]* lets 1.2.3 through, so
// applyDiscount and applyPrice still have to parse the text.
QLineEdit* lineBox(QWidget* parent, QStringView name, const QString& allowed) {
    auto* e = Named(new QLineEdit(parent), name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), e));
    return e;
}

} // namespace

Tfrmxsck_pos::Tfrmxsck_pos(QWidget* parent) : QDialog(parent), nameBoxes_(posNameBoxes()) {
    setObjectName(u"frmxsck_pos"_s);
    // Read once for the life of the screen: with the sale number it selects this till's lines and
    // total, on its own the held orders.
    computer_ = LocalComputerName();
    setWindowTitle(u"POS 销售    (只能销售有串号的商品)"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(Scaled(QSize(1000, 640)));

    Lblxsdh = redBold(this, u"Lblxsdh");
    Cmbkhmc = MakeNameBox(this, nameBoxes_[0]);
    Cmbchck = MakeNameBox(this, nameBoxes_[1]);
    Cmbjsr = MakeNameBox(this, nameBoxes_[2]);
    auto* Btnkh_add = Named(new QPushButton(u"新增(&N)"_s, this), u"Btnkh_add");
    Btnkh_add->setToolTip(nameBoxes_[0].addHint);
    Edtbz = Named(new QLineEdit(this), u"Edtbz");
    Lblsyy = redBold(this, u"Lblsyy");
    auto* top = new QGridLayout;
    top->addWidget(caption(this, u"销售单号："_s), 0, 0);
    top->addWidget(Lblxsdh, 0, 1);
    top->addWidget(caption(this, u"出货仓库(&C)："_s, Cmbchck), 0, 3);
    top->addWidget(Cmbchck, 0, 4);
    top->addWidget(caption(this, u"客户名称(&K)："_s, Cmbkhmc), 1, 0);
    top->addWidget(Cmbkhmc, 1, 1);
    top->addWidget(Btnkh_add, 1, 2);
    top->addWidget(caption(this, u"经 手 人(&J)："_s, Cmbjsr), 1, 3);
    top->addWidget(Cmbjsr, 1, 4);
    top->addWidget(caption(this, u"备　　注："_s), 2, 0);
    top->addWidget(Edtbz, 2, 1, 1, 2);
    top->addWidget(caption(this, u"收 银 员："_s), 2, 3);
    top->addWidget(Lblsyy, 2, 4);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(4, 1);

    auto* help = new QVBoxLayout;
    for (const QString& t : {u"小键盘“+、-”：增减商品数量"_s, u"“↑、↓”：选择表格内商品"_s,
                             u"Delete：删除已录入商品"_s, u"End：删除表格内所有商品"_s,
                             u"F6：挂单　　　F7：取单"_s, u"F8或空格键：结账收款"_s, u"ESC：退出"_s})
        help->addWidget(new QLabel(t, this));
    auto* Button2 = Named(new QPushButton(u"小票打印参数设置(&P)"_s, this), u"Button2");
    help->addWidget(Button2);
    auto* last = new QGridLayout;
    Lblyinfu = Named(new QLabel(u"0.00"_s, this), u"Lblyinfu");
    Lblshifu = Named(new QLabel(u"0.00"_s, this), u"Lblshifu");
    Lblzhaoling = Named(new QLabel(u"0.00"_s, this), u"Lblzhaoling");
    int row = 0;
    for (auto [text, label] : {std::pair{u"上单应付:"_s, Lblyinfu}, std::pair{u"上单实付:"_s, Lblshifu},
                               std::pair{u"上单找零:"_s, Lblzhaoling}}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        last->addWidget(caption(this, text), row, 0);
        last->addWidget(label, row, 1);
        last->addWidget(new QLabel(u"元"_s, this), row++, 2);
    }
    help->addLayout(last);
    help->addStretch();

    DBGridEh1 = Named(new DataGrid(this), u"DBGridEh1");
    DBGridEh1->setColumns(lineColumns());
    DBGridEh1->setItemDelegateForColumn(0, new RowNumberDelegate(DBGridEh1));
    DBGridEh1->setDataSet(&lines());

    Edtch = Named(new QLineEdit(this), u"Edtch");
    Edtzhekou = lineBox(this, u"Edtzhekou", u"[0-9.]*"_s);
    Edtzhekou_2 = Named(new QLineEdit(u"100"_s, this), u"Edtzhekou_2");
    Edtzhekou_2->hide();
    Edtdj = lineBox(this, u"Edtdj", u"[0-9.]*"_s);
    Edtsl = lineBox(this, u"Edtsl", u"[0-9]*"_s);
    Lblzje = redBold(this, u"Lblzje");
    Lblzje->setText(u"0.00"_s);
    // Room for the largest total the till takes, so that the entry boxes
    // beside it keep their places as the total grows.
    Lblzje->setMinimumWidth(Lblzje->fontMetrics().horizontalAdvance(u"99999999.99"_s));
    Lbltime = Named(new QLabel(this), u"Lbltime");
    auto* entry = new QGridLayout;
    entry->addWidget(new QLabel(u"F1.要售出的手机串号/商品名称/编号："_s, this), 0, 0);
    entry->addWidget(Edtch, 0, 1, 1, 5);
    entry->addWidget(new QLabel(u"F2.折扣："_s, this), 1, 0, Qt::AlignRight);
    auto* percent = new QHBoxLayout;
    percent->addWidget(Edtzhekou);
    percent->addWidget(new QLabel(u"%"_s, this));
    entry->addLayout(percent, 1, 1);
    entry->addWidget(new QLabel(u"F3.单价："_s, this), 1, 2, Qt::AlignRight);
    entry->addWidget(Edtdj, 1, 3);
    entry->addWidget(new QLabel(u"F4.数量："_s, this), 1, 4, Qt::AlignRight);
    entry->addWidget(Edtsl, 1, 5);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(entry, 1);
    bottom->addSpacing(20);
    bottom->addWidget(new QLabel(u"总计金额："_s, this));
    bottom->addWidget(Lblzje);
    bottom->addSpacing(20);
    bottom->addWidget(Lbltime);

    auto* middle = new QHBoxLayout;
    middle->addWidget(DBGridEh1, 1);
    middle->addLayout(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    // Tab goes the way the screen reads, round from the entry boxes to the
    // header: the cashier reaches every box of the sale without the mouse.
    const QWidgetList order = {Cmbkhmc, Btnkh_add, Cmbchck,    Cmbjsr, Edtbz, DBGridEh1,
                               Button2, Edtch,     Edtzhekou, Edtdj,  Edtsl};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    const auto tick = [this] {
        Lbltime->setText(QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
    };
    connect(Timer1, &QTimer::timeout, this, tick);
    tick();

    connect(Btnkh_add, &QPushButton::clicked, this, [this] {
        std::unique_ptr<QDialog> dlg(nameBoxes_[0].makeQuickAdd(*this, nullptr));
        OpenModal(*dlg);
    });
    connect(Button2, &QPushButton::clicked, this, &Tfrmxsck_pos::ticketSettings);
    // currentChanged follows a move to another line, reset a list replaced as a whole; after
    // either, the boxes must show the line that is now current.
    connect(&lines(), &DataSet::currentChanged, this, &Tfrmxsck_pos::showCurrentLine);
    connect(&lines(), &DataSet::reset, this, &Tfrmxsck_pos::showCurrentLine);
    // Edtch is filtered only for the select-all on a click. It never gets the dirty property, so
    // leaving it applies nothing.
    Edtch->installEventFilter(this);
    for (QLineEdit* box : {Edtzhekou, Edtdj, Edtsl}) {
        box->installEventFilter(this);
        // textEdited fires for typing but not for setText, so filling the boxes in showCurrentLine
        // does not mark them as waiting.
        connect(box, &QLineEdit::textEdited, this, [box] { box->setProperty("dirty", true); });
    }
    new FormKeys(this, [this](QKeyEvent& key, QWidget* focus) { return formKey(key, focus); });
}

DataSet& Tfrmxsck_pos::lines() const {
    return *DM->FDQy_Temp;
}

QString Tfrmxsck_pos::saleNo() const {
    return Lblxsdh->text();
}
QString Tfrmxsck_pos::customer() const {
    return Cmbkhmc->currentText().trimmed();
}
QString Tfrmxsck_pos::warehouse() const {
    return Cmbchck->currentText().trimmed();
}
QString Tfrmxsck_pos::handler() const {
    return Cmbjsr->currentText().trimmed();
}
QString Tfrmxsck_pos::remark() const {
    return Edtbz->text().trimmed();
}
QString Tfrmxsck_pos::cashier() const {
    return Lblsyy->text();
}
QString Tfrmxsck_pos::clockText() const {
    return Lbltime->text();
}
QString Tfrmxsck_pos::totalText() const {
    return Lblzje->text();
}

QComboBox* Tfrmxsck_pos::quickAddBox(QuickAddBox box) {
    return box == QuickAddBox::PosCustomer ? Cmbkhmc : nullptr;
}

TicketBook Tfrmxsck_pos::ticketBook() const {
    return TicketBook(DM->db(), computer_, ProgramDir());
}

PosContext Tfrmxsck_pos::context() const {
    return {saleNo(), warehouse(), handler(), cashier(), computer_};
}

// Loads the screen at the first show only; a later show, such as after minimising, would otherwise
// reset the sale. Loading errors are shown to the cashier, ticket errors are only logged.
void Tfrmxsck_pos::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Timer1->start();
    Msg::guard(BusyTexts::TillOpen, [&] {
        HourglassGuard hourglass;
        Lblxsdh->clear();
        Lblsyy->setText(CurrentOperator);
        const QList<QComboBox*> boxes = {Cmbkhmc, Cmbchck, Cmbjsr};
        for (int i = 0; i < boxes.size(); ++i) {
            QComboBox* box = boxes[i];
            SetComboItems(box, DM->db().query(nameBoxes_[i].listSql));
            // Filling a combo box can leave its first entry chosen; both selection and text are
            // cleared so that the cashier has to choose.
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
        // Lines this till left under any number come back as the sale shown.
        openLines(OpenPosSale(DM->db(), QDate::currentDate(), computer_));
        refreshTotal();
    });
    // Tickets a till that ended left held in the print system: released for
    // sales in the books, cancelled for the others. What cannot be settled
    // now waits for the next checkout; the cashier is not held up.
    SettledTickets settled;
    try {
        TicketBook book = ticketBook();
        settled = SettleTicketBook(DM->db(), book, TicketJobs());
    } catch (const std::exception& e) {
        qWarning("held tickets not settled: %s", e.what());
    }
    Edtch->setFocus();
    tellHeldTickets(settled);
}

// Warns of unclear and unlisted tickets not yet mentioned on this screen, then passes the full
// result to TicketsTold. The tab in the key keeps checkout 1 with job 23 apart from checkout 12
// with job 3.
void Tfrmxsck_pos::tellHeldTickets(const SettledTickets& settled) {
    // Every settling finds an unclear one again until someone prints or
    // cancels it: said once is enough while the screen stays open.
    SettledTickets untold;
    const auto first = [&](const HeldTicket& t) {
        const QString key = t.checkout + u'\t' + t.job;
        if (toldTickets_.contains(key))
            return false;
        toldTickets_.insert(key);
        return true;
    };
    for (const UnclearTicket& t : settled.unclear)
        if (first(t.note))
            untold.unclear << t;
    for (const UnlistedTicket& t : settled.unlisted)
        if (first(t.note))
            untold.unlisted << t;
    if (untold.toTell())
        Msg::warning(HeldTicketsText(untold, computer_), u"提示"_s);
    if (settled.toTell()) {
        TicketBook book = ticketBook();
        TicketsTold(book, settled);
    }
}

// Makes number the sale on screen. Lines are taken over before the select, so that it finds them.
// A throw after close() leaves the dataset closed, which hasLines reports as no lines; callers run
// this inside Msg::guard.
void Tfrmxsck_pos::openLines(const QString& number) {
    // Closed first: lines of the sale shown before must not stay in the grid
    // under the new number when the file is busy; ensureLines() reads them
    // before the next action.
    Lblxsdh->setText(number);
    lines().close();
    lines().setTable(u"temp_xsinfo"_s);
    TakeOverPosSale(DM->db(), number, computer_);
    lines().open(PosLinesSql, {number, computer_});
}

void Tfrmxsck_pos::ensureLines() {
    if (!lines().isOpen())
        openLines(saleNo());
}

void Tfrmxsck_pos::reloadLines() {
    Msg::guard([&] {
        lines().refresh();
        refreshTotal();
    });
}

// Asks the database instead of adding up the grid, so it has to follow a write to the lines, not
// precede it.
void Tfrmxsck_pos::refreshTotal() {
    Lblzje->setText(PosTotal(DM->db(), saleNo(), computer_).toString2());
}

void Tfrmxsck_pos::clearEntry() {
    Edtch->clear();
    Edtch->setFocus();
}

bool Tfrmxsck_pos::hasLines() const {
    return lines().isOpen() && !lines().isEmpty();
}

qint64 Tfrmxsck_pos::currentLineId() const {
    return lines().currentRow().integer(u"id");
}

// Puts the stored figures of the current line into the three boxes, or empties them when there is
// none. Clearing the dirty marks drops text typed but not applied. The price appears with two
// decimals, which applyPrice allows for.
void Tfrmxsck_pos::showCurrentLine() {
    const bool any = hasLines() && lines().current() >= 0;
    const Row* r = any ? &lines().currentRow() : nullptr;
    Edtzhekou->setText(r ? r->money(u"zk").toString() : QString());
    Edtdj->setText(r ? r->money(u"dj").toString2() : QString());
    Edtsl->setText(r ? QString::number(r->integer(u"sl")) : QString());
    for (QLineEdit* box : {Edtzhekou, Edtdj, Edtsl})
        box->setProperty("dirty", false);
}

void ShowPosRefusal(const PosRefusal& r) {
    Msg::exception(SaveRefused(r.text, r.caption, r.icon));
}

// Call after a write to the current line. The id is taken before the refresh, since reading again
// can make another row current, and the row with that id is then selected.
void Tfrmxsck_pos::afterLineChange() {
    const qint64 id = currentLineId();
    lines().refresh();
    for (int i = 0; i < lines().rowCount(); ++i)
        if (lines().row(i).integer(u"id") == id)
            lines().setCurrent(i);
    // Called outright, as currentChanged need not fire when the same row stays current with new
    // figures.
    showCurrentLine();
    refreshTotal();
}

// Adds what was typed or scanned in Edtch. EnterPosItem answers with a refusal, an added line or a
// list of holdings to choose from. The warehouse is checked first, and a refusal there leaves the
// scanned text in place.
void Tfrmxsck_pos::enterItem() {
    Msg::guard(BusyTexts::TillLine, [&] {
        Db& db = DM->db();
        ensureLines();
        if (const auto refused = CheckPosWarehouse(db, warehouse())) {
            ShowPosRefusal(*refused);
            Cmbchck->setFocus();
            return;
        }
        const PosEntryResult r = EnterPosItem(db, context(), Edtch->text());
        switch (r.kind) {
        case PosEntryResult::Kind::Refused:
            ShowPosRefusal(r.refusal);
            // keep marks a refusal whose text stays to be corrected; otherwise the box is emptied
            // for the next scan.
            if (!r.refusal.keep)
                Edtch->clear();
            Edtch->setFocus();
            return;
        case PosEntryResult::Kind::Added:
            // The new line is looked up by its id, so its place in the list does not matter.
            lines().refresh();
            for (int i = 0; i < lines().rowCount(); ++i)
                if (lines().row(i).integer(u"id") == r.lineId)
                    lines().setCurrent(i);
            refreshTotal();
            clearEntry();
            return;
        case PosEntryResult::Kind::Choose: {
            Tfrmxsck_pos_select picker(*this, r.holdings);
            OpenModal(picker);
            lines().refresh();
            refreshTotal();
            return;
        }
        }
    });
}

// True means nothing is left to apply, which includes a sale without lines; false means a message
// was shown and the caller must stop. An empty box counts as 100 percent.
bool Tfrmxsck_pos::applyDiscount() {
    if (!hasLines())
        return true;
    if (Edtzhekou->text().trimmed().isEmpty())
        Edtzhekou->setText(u"100"_s);
    const auto zk = Currency::parse(Edtzhekou->text().trimmed());
    // A discount below nothing would charge less than nothing, as a price
    // below 0 would: the line dialogs refuse both.
    if (!zk || *zk < Currency()) {
        Msg::error(u"输入的数据不合法！请检查。"_s, u"提示"_s);
        Edtzhekou->setFocus();
        return false;
    }
    return Msg::guard(BusyTexts::TillLine, [&] {
        SetPosDiscount(DM->db(), currentLineId(), *zk);
        afterLineChange();
    });
}

bool Tfrmxsck_pos::applyPrice() {
    if (!hasLines())
        return true;
    // Unlike the discount and quantity boxes, an empty price gets no default and goes to the
    // parser as it is.
    const auto dj = Currency::parse(Edtdj->text().trimmed());
    if (!dj || *dj < Currency()) {
        Msg::error(u"输入的数据不合法！请检查。"_s, u"提示"_s);
        Edtdj->setFocus();
        return false;
    }
    // The box shows two decimals: its figure left as shown (or typed
    // again) stands for the line's exact price.
    const Currency exact = lines().currentRow().money(u"dj");
    // Example: a stored 12.346 is shown as 12.35. Leaving or retyping 12.35 matches the rounded
    // price, so 12.346 is kept; typing 12.40 does not match and becomes the new price.
    const Currency price = *dj == exact.rounded(2) ? exact : *dj;
    return Msg::guard(BusyTexts::TillLine, [&] {
        if (SetPosPrice(DM->db(), currentLineId(), price))
            Msg::info(u"当前这个销售单价低于成本价！"_s, u"提醒"_s);
        afterLineChange();
    });
}

// Two stages can refuse: ReadPosQuantity judges the text, and only when it passes does
// SetPosQuantity judge the number against the line and warehouse. Both refusals share the handling
// at the end, which decides what the box shows next.
bool Tfrmxsck_pos::applyQuantity() {
    if (!hasLines())
        return true;
    if (Edtsl->text().trimmed().isEmpty())
        Edtsl->setText(u"1"_s);
    const PosQuantityText typed = ReadPosQuantity(Edtsl->text());
    const bool ok = !typed.refusal;
    const qint64 sl = typed.quantity;
    std::optional<PosRefusal> refused = typed.refusal;
    bool serial = false;
    if (!Msg::guard(BusyTexts::TillLine, [&] {
            serial = !lines().currentRow().text(u"ch_id").trimmed().isEmpty();
            if (ok)
                refused = SetPosQuantity(DM->db(), currentLineId(), sl, warehouse());
            if (!refused)
                afterLineChange();
        }))
        return false;
    if (!refused)
        return true;
    // Example: with 3 on a line without serial and a typed 50 above the stock, the box goes back
    // to 3, which the dataset still holds because a refused write causes no refresh.
    ShowPosRefusal(*refused);
    // A serial line or a quantity below 0 starts again from 1; a text that
    // is no quantity stays to be corrected; a quantity above the stock goes
    // back to the line's own.
    if (serial || typed.negative)
        Edtsl->setText(u"1"_s);
    else if (!ok)
        Edtsl->selectAll();
    else
        Edtsl->setText(QString::number(lines().currentRow().integer(u"sl")));
    Edtsl->setProperty("dirty", false);
    Edtsl->setFocus();
    return false;
}

// The way in for Enter, for focus loss and for applyPending. A message box opened meanwhile takes
// the focus and would start a second apply; applying_ turns that one away.
bool Tfrmxsck_pos::applyBox(QLineEdit* box) {
    if (applying_)
        return false;
    applying_ = true;
    // Cleared before the work, so that a focus change during it finds nothing to apply, and set
    // again on failure, so that applyPending tries the box once more.
    box->setProperty("dirty", false);
    const bool ok = box == Edtzhekou ? applyDiscount() : box == Edtdj ? applyPrice() : applyQuantity();
    if (!ok)
        box->setProperty("dirty", true);
    applying_ = false;
    return ok;
}

// False stops the caller: hold, retrieve and checkout must not go on while a figure on screen is
// missing from the database.
bool Tfrmxsck_pos::applyPending() {
    for (QLineEdit* box : {Edtzhekou, Edtdj, Edtsl})
        if (box->property("dirty").toBool() && !applyBox(box))
            return false;
    return true;
}

// Events are watched but still passed on, so the boxes behave as usual. closing_ keeps a box that
// loses the focus during the exit from writing through a closed dataset.
bool Tfrmxsck_pos::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    // Leaving a line box applies what was typed into it.
    if (event->type() == QEvent::FocusOut && !closing_ && box->property("dirty").toBool())
        applyBox(box);
    // A click takes the whole text, ready to be typed over.
    if (event->type() == QEvent::MouseButtonRelease)
        box->selectAll();
    return QDialog::eventFilter(watched, event);
}

// Changes the quantity stored in the database, not the text in the box; afterLineChange then shows
// the result.
void Tfrmxsck_pos::stepQuantity(int delta) {
    if (!hasLines())
        return;
    Msg::guard(BusyTexts::TillLine, [&] {
        const bool serial = !lines().currentRow().text(u"ch_id").trimmed().isEmpty();
        if (const auto refused = StepPosQuantity(DM->db(), currentLineId(), delta, warehouse())) {
            ShowPosRefusal(*refused);
            if (serial)
                Edtsl->setText(u"1"_s);
            return;
        }
        afterLineChange();
    });
}

void Tfrmxsck_pos::deleteLine() {
    if (!hasLines()) {
        Msg::info(u"没有要删除的记录！"_s, u"提示"_s);
        return;
    }
    const Row& line = lines().currentRow();
    const QString serial = line.text(u"ch_id").trimmed();
    // Serial and name go into one arg call, so a %2 inside a serial is not taken for a
    // placeholder.
    const QString question =
        serial.isEmpty()
            ? u"确实要删除当前明细商品 “%1”吗？"_s.arg(line.text(u"spmc"))
            : u"确实要删除当前明细商品 “ 串号：%1，\r\r商品名称：%2” 吗？"_s.arg(serial, line.text(u"spmc"));
    if (!Msg::yesNo(question, u"提示"_s))
        return;
    Msg::guard(BusyTexts::TillLine, [&] {
        DeletePosLine(DM->db(), currentLineId());
        lines().refresh();
        refreshTotal();
    });
}

// Empties the sale but keeps its number. ClearPos is given the computer alone, and openLines then
// reads the list again under the number still shown.
void Tfrmxsck_pos::deleteAll() {
    if (!hasLines()) {
        Msg::info(u"没有要删除的记录！"_s, u"提示"_s);
        return;
    }
    if (!Msg::yesNo(u"确实要删除当前的所有明细商品吗？"_s, u"提示"_s))
        return;
    Msg::guard(BusyTexts::TillClear, [&] {
        ClearPos(DM->db(), computer_);
        openLines(saleNo());
        Lblzje->setText(u"0.00"_s);
    });
}

// Puts the sale aside and goes on under the number HoldSale returns. Pending boxes are applied
// first, so the held lines carry the figures on screen. A sale that cannot be held, a "no" or an
// empty result leaves the current sale on screen.
void Tfrmxsck_pos::holdSale() {
    if (!applyPending())
        return;
    Msg::guard(PosBusyTexts::Hold, [&] {
        Db& db = DM->db();
        ensureLines();
        if (!CanHoldSale(db, saleNo(), computer_))
            return;
        if (!Msg::yesNo(u"确实要挂单吗？"_s, u"提示"_s))
            return;
        const auto next = HoldSale(db, {saleNo(), clockText(), customer(), warehouse(), handler(), remark(),
                                        cashier(), QDate::currentDate(), computer_});
        if (!next)
            return;
        // The next sale may show lines this till kept waiting.
        openLines(*next);
        refreshTotal();
        Edtzhekou_2->setText(u"100"_s);
        Msg::info(u"挂单成功！"_s, u"成功"_s);
    });
}

void Tfrmxsck_pos::retrieveHeld() {
    if (!applyPending())
        return;
    Msg::guard(PosBusyTexts::HeldList, [&] {
        if (HeldOrderCount(DM->db(), computer_) == 0) {
            Msg::info(u"系统之前没有挂单！"_s, u"提醒"_s);
            return;
        }
        // The dialog calls showHeld itself when an order is chosen, so its result is not needed
        // here.
        Tfrmgdinfo dlg(*this);
        OpenModal(dlg);
    });
}

// Called by the held-order dialog once it has closed itself. setEditText is used because it also
// shows names that the lists do not hold.
void Tfrmxsck_pos::showHeld(const HeldOrder& held) {
    Msg::guard(PosBusyTexts::Retrieve, [&] {
        openLines(held.xsid);
        Cmbchck->setEditText(held.ck);
        Cmbkhmc->setEditText(held.khmc);
        Cmbjsr->setEditText(held.jsr);
        Edtbz->setText(held.bz);
        Lblsyy->setText(held.czy);
        refreshTotal();
    });
}

// Stops at the first failure, so one message appears at a time: names, then lines, then serials.
// It judges the rows loaded in the dataset, so ensureLines has to run before it.
bool Tfrmxsck_pos::checkoutChecks() {
    const QList<QComboBox*> boxes = {Cmbkhmc, Cmbchck, Cmbjsr};
    for (int i = 0; i < boxes.size(); ++i)
        if (!CheckNameBox(nameBoxes_[i], boxes[i]))
            return false;
    if (!hasLines()) {
        Msg::info(u"表格里还没有要销售的商品！"_s, u"提示"_s);
        Edtch->setFocus();
        return false;
    }
    QStringList serials;
    for (const Row& r : lines().rows())
        serials << r.text(u"ch_id");
    if (const auto twice = FirstDuplicateSerial(serials)) {
        Msg::info(u"选择的销售商品中有重复串号：%1，请检查！"_s.arg(*twice), u"提示"_s);
        return false;
    }
    return true;
}

void Tfrmxsck_pos::openCheckout() {
    if (!applyPending())
        return;
    Msg::guard([&] {
        ensureLines();
        if (!checkoutChecks())
            return;
        Tfrmxsck_pos_jz dlg(*this, PosQuantity(DM->db(), saleNo(), computer_));
        OpenModal(dlg);
    });
}

// Called with the figures of the sale just finished, as text; they stay in the side panel while
// the next sale is entered.
void Tfrmxsck_pos::startNextSale(const QString& nextSaleNo, const QString& due, const QString& paid,
                                 const QString& change) {
    for (QComboBox* box : {Cmbchck, Cmbkhmc, Cmbjsr})
        box->setEditText(QString());
    for (QLineEdit* box : {Edtbz, Edtch, Edtzhekou, Edtdj, Edtsl})
        box->clear();
    // Set before the guarded block, so the old total is gone even if opening the next sale fails;
    // refreshTotal replaces it when that sale already has lines.
    Lblzje->setText(u"0.00"_s);
    Msg::guard(PosBusyTexts::NextSale, [&] {
        openLines(nextSaleNo);
        refreshTotal();
    });
    Lblyinfu->setText(due);
    Lblshifu->setText(paid);
    Lblzhaoling->setText(change);
    Edtch->setFocus();
}

void Tfrmxsck_pos::ticketSettings() {
    if (!CheckPermission(u"xsgl_xsck_pos_sz"))
        return;
    Tfrmxsck_pos_sz dlg;
    OpenModal(dlg);
}

// Sees a key before the focused control does, and true uses it up. Space therefore opens the
// checkout even from a text box, and End and Delete act on the sale's lines instead of the text.
bool Tfrmxsck_pos::formKey(QKeyEvent& key, QWidget* focus) {
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Space:
    case Qt::Key_F8:
        openCheckout();
        return true;
    case Qt::Key_End:
        deleteAll();
        return true;
    case Qt::Key_Delete:
        deleteLine();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With the focus in the grid, the arrows are left to it for moving between lines; from
        // elsewhere the first press only brings the focus there.
        if (focus == DBGridEh1)
            return false;
        DBGridEh1->setFocus();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // Plus and minus of the main keyboard go on to the box as ordinary characters.
        if (!keypad)
            return false;
        stepQuantity(key.key() == Qt::Key_Plus ? 1 : -1);
        return true;
    case Qt::Key_F1:
        Edtch->setFocus();
        return true;
    case Qt::Key_F2:
        Edtzhekou->setFocus();
        return true;
    case Qt::Key_F3:
        Edtdj->setFocus();
        return true;
    case Qt::Key_F4:
        Edtsl->setFocus();
        return true;
    case Qt::Key_F6:
        holdSale();
        return true;
    case Qt::Key_F7:
        retrieveHeld();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default:
        return false;
    }
    // Enter walks the header, runs the entry and applies the line boxes.
    const auto in = [focus](QWidget* w) { return focus == w || (focus && focus->parentWidget() == w); };
    // The parent is tested too, because an editable combo box gives the focus to its inner line
    // edit.
    if (in(Edtch)) {
        enterItem();
    } else if (in(Edtzhekou) || in(Edtdj) || in(Edtsl)) {
        // Enter goes round from discount to price to quantity and back to Edtch. The box is
        // applied even when nothing was typed, and the focus moves on only when that succeeds.
        auto* box = static_cast<QLineEdit*>(in(Edtzhekou) ? Edtzhekou : in(Edtdj) ? Edtdj : Edtsl);
        if (applyBox(box))
            (box == Edtzhekou ? Edtdj : box == Edtdj ? static_cast<QWidget*>(Edtsl) : Edtch)->setFocus();
    } else if (in(Cmbkhmc)) {
        Cmbchck->setFocus();
    } else if (in(Cmbchck)) {
        Cmbjsr->setFocus();
    } else if (in(Cmbjsr)) {
        Edtbz->setFocus();
    } else if (in(Edtbz)) {
        Edtch->setFocus();
    } else {
        return false;
    }
    return true;
}

// Escape and the window's close button both end here, and returning without QDialog::done keeps
// the window open. A busy database stops the exit; other errors are shown and the exit goes on.
void Tfrmxsck_pos::done(int result) {
    if (closing_)
        return;
    if (isVisible() && !Msg::yesNo(u"确实要退出吗？"_s, u"提示"_s))
        return;
    // Another computer saving keeps the screen open with its lines, to be
    // left again: closed, they would stay in the file with no screen to
    // show them.
    try {
        ClearPos(DM->db(), computer_);
    } catch (const DbError& e) {
        if (e.busy()) {
            Msg::exception(e, PosBusyTexts::Close);
            return;
        }
        Msg::exception(e);
    } catch (const std::exception& e) {
        Msg::exception(e);
    }
    // Set before the datasets are closed: from here on a box losing the focus applies nothing, and
    // a second call returns at once.
    closing_ = true;
    Timer1->stop();
    DBGridEh1->clearSort();
    lines().close();
    DM->FDQuery8->close();
    DM->FDQuery9->close();
    QDialog::done(result);
}
