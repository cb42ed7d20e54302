/*
 * Takes payment for the sale on the point-of-sale screen, saves it and, if asked, hands its ticket
 * to the printer as part of the save. The first show copies the screen's total and fetches a
 * collection number; each edit of the tendered amount then recalculates the change. Saving gathers
 * the header from the screen, runs the database and printer work under one guard, and on success
 * closes the dialog before the screen starts its next sale. A refusal or failure leaves the dialog
 * open with the amount box focused, so the cashier can try again.
 */
#include "sales/frmxsck_pos_jz.h"

#include "app/logic/dm.h"
#include "kit/os/printsystem.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "purchase/logic/billno.h"
#include "sales/formkeys.h"
#include "sales/frmxsck_pos.h"
#include "sales/logic/pos.h"
#include "sales/logic/ticketbook.h"
#include "sales/logic/ticketsettings.h"
#include "sales/poschooser.h"
#include "sales/salesticket.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

Tfrmxsck_pos_jz::Tfrmxsck_pos_jz(Tfrmxsck_pos& screen, qint64 quantity, QWidget* parent)
    : QDialog(parent), screen_(screen) {
    setObjectName(u"frmxsck_pos_jz"_s);
    setWindowTitle(u"结账"_s);
    QLabel* heading = PosTitlePanel(this, u"结 账 收 款"_s);
    Lbldate = Named(new QLabel(this), u"Lbldate");
    Lbldate->setAlignment(Qt::AlignRight);
    Lblyingshou = Named(new QLabel(this), u"Lblyingshou");
    Lblzhaoling = Named(new QLabel(u"0.00"_s, this), u"Lblzhaoling");
    Edtshishou = Named(new NumberBox(NumberBox::Kind::Money, u"0.00"_s, this), u"Edtshishou");
    Edtshishou->setText(u"0.00"_s);
    Edtshishou->setInvalidMessage(u"输入的数据不合法！请检查。"_s);
    Edtshishou->setSelectAllOnClick(true);
    // Checked at every change: an amount that is not one is told once.
    Edtshishou->setReportOnce(true);
    Edtshishou->setAlignment(Qt::AlignRight);
    // The three amounts and their captions share the box's font enlarged by 8 points, so a 9-point
    // font becomes 17.
    QFont large = Edtshishou->font();
    large.setPointSize(large.pointSize() + 8);
    for (QWidget* w : {static_cast<QWidget*>(Lblyingshou), static_cast<QWidget*>(Lblzhaoling),
                       static_cast<QWidget*>(Edtshishou)})
        w->setFont(large);
    CheckBox1 = Named(new QCheckBox(u"F1：是否打印小票"_s, this), u"CheckBox1");
    // Never visible: it carries the collection number from the first show to the save.
    Lblskdh = Named(new QLabel(this), u"Lblskdh");
    Lblskdh->hide();
    Lblhjsl = Named(new QLabel(QString::number(quantity), this), u"Lblhjsl");
    Lblhjsl->hide();
    auto* Button1 = Named(new QPushButton(u"确定(F5)"_s, this), u"Button1");
    auto* Button2 = Named(new QPushButton(u"退出(F4)"_s, this), u"Button2");
    // Push buttons in a QDialog are auto-default, so Enter could press one of them. With that off,
    // Enter is left to the key handler below.
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);

    auto* amounts = new QGridLayout;
    int row = 0;
    for (auto [text, w] : {std::pair{u"应    收:"_s, static_cast<QWidget*>(Lblyingshou)},
                           std::pair{u"实    收:"_s, static_cast<QWidget*>(Edtshishou)},
                           std::pair{u"找    零:"_s, static_cast<QWidget*>(Lblzhaoling)}}) {
        auto* l = new QLabel(text, this);
        l->setFont(large);
        amounts->addWidget(l, row, 0);
        amounts->addWidget(w, row, 1);
        auto* unit = new QLabel(u"元"_s, this);
        unit->setFont(large);
        amounts->addWidget(unit, row++, 2);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lbldate);
    layout->addWidget(heading);
    layout->addLayout(amounts);
    layout->addLayout(buttons);

    // Connected after the box got its initial 0.00, so that text does not run the handler while
    // the amount due is still empty.
    connect(Edtshishou, &QLineEdit::textChanged, this, &Tfrmxsck_pos_jz::tenderedChanged);
    connect(Button1, &QPushButton::clicked, this, &Tfrmxsck_pos_jz::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);
    // True marks a key as dealt with, false hands it back. Enter saves only from the amount box,
    // while F5 saves from wherever the focus is.
    new FormKeys(this, [this](QKeyEvent& key, QWidget* focus) {
        switch (key.key()) {
        case Qt::Key_Escape:
        case Qt::Key_F4:
            close();
            return true;
        case Qt::Key_F1:
            CheckBox1->toggle();
            Edtshishou->setFocus();
            return true;
        case Qt::Key_F5:
            save();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focus != Edtshishou)
                return false;
            save();
            return true;
        default:
            return false;
        }
    });
}

// Fills the dialog on its first show only; a later show event, such as after being minimized, must
// not reset the print box or fetch another number. The due amount is a copy of the screen's total
// text, and the change and the save both work from that copy.
void Tfrmxsck_pos_jz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    const QDate today = QDate::currentDate();
    Lblyingshou->setText(screen_.totalText());
    Lbldate->setText(today.toString(u"yyyy-MM-dd"_s));
    Msg::guard([&] {
        Db& db = DM->db();
        CheckBox1->setChecked(PrintTicketAtCheckout(db));
        Lblskdh->setText(NextMoneyRecordNo(db, CustomerCollectionNo, today));
    });
    Edtshishou->setFocus();
    Edtshishou->selectAll();
}

// Change is tendered minus due: with 86.50 due, typing 100 gives 13.50. It is negative while the
// amount is still too small, as after the first digit. Empty or invalid text leaves the last
// change standing.
void Tfrmxsck_pos_jz::tenderedChanged() {
    const QString text = Edtshishou->text().trimmed();
    if (text.isEmpty())
        return;
    if (!Edtshishou->checkValue())
        return;
    const auto tendered = Currency::parse(text);
    const auto due = Currency::parse(Lblyingshou->text());
    if (tendered && due)
        Lblzhaoling->setText((*tendered - *due).toString2());
}

// Returns true only once the sale is stored. An empty box skips the format check here and is left
// to CheckTendered, which refuses by throwing SaveRefused.
bool Tfrmxsck_pos_jz::save() {
    const QString dueText = Lblyingshou->text();
    if (!Edtshishou->text().trimmed().isEmpty() && !Edtshishou->checkValue())
        return false;
    Currency tendered;
    try {
        tendered = CheckTendered(Edtshishou->text(), Currency::parse(dueText).value_or(Currency()));
    } catch (const SaveRefused& refused) {
        Msg::exception(refused);
        Edtshishou->setFocus();
        return false;
    }
    const Currency due = Currency::parse(dueText).value_or(Currency());
    const QString change = (tendered - due).toString2();
    const bool print = CheckBox1->isChecked();
    // Only the header is gathered here; the computer name tells whose working lines belong to the
    // sale.
    PosSale sale;
    sale.saleNo = screen_.saleNo();
    sale.collectionNo = Lblskdh->text();
    sale.date = QDate::currentDate();
    sale.customer = screen_.customer();
    sale.warehouse = screen_.warehouse();
    sale.handler = screen_.handler();
    sale.remark = screen_.remark();
    sale.cashier = screen_.cashier();
    sale.computerName = screen_.computer();
    sale.operatorName = CurrentOperator;
    // Declared outside the guarded lambda because the messages and the next sale need them after
    // it returns.
    PosSaved saved;
    QString notReleased;
    bool stillHeld = false;
    SettledTickets earlier;
    const bool ok = Msg::guard([&] {
        HourglassGuard hourglass;
        Db& db = DM->db();
        // The printer is looked up before the save takes the file: a print
        // system that hangs keeps no other computer waiting.
        // The printer found is the one a held ticket's messages name: the
        // default one by its own name.
        std::optional<TicketHandOver> ticket;
        // Without printing, the optional stays empty and the sale is saved with no ticket to hand
        // over. The ticket book is passed either way.
        if (print) {
            const QString printer = TicketPrinter(db);
            ticket.emplace();
            try {
                ticket->printer = LookUpPrinter(printer);
            } catch (const ReportError& e) {
                // Rethrown with the ticket wording; the save below is then not reached, so a
                // failed printer lookup leaves the sale unsaved.
                throw ReportError(TicketNotPrintedText(e));
            }
            // The screen's lines were read before the save; the ticket
            // prints them under the number the sale was saved with. A
            // ticket not handed over undoes the sale, and the operator is
            // told both.
            ticket->submit = [&, printer](const PosSaved& s, const QString& title) {
                // Runs during the save, after this block has ended, so the printer name is
                // captured by value. What is captured by reference lives until the save returns.
                return PrintSalesTicket(db,
                                        {s.billNo, sale.customer, sale.handler, CurrentOperator,
                                         screen_.clockText(), s.quantity, dueText, tendered, change},
                                        screen_.lines(), printer, title);
            };
        }
        TicketBook book = screen_.ticketBook();
        const TicketedSale result = savePosSaleWithTicket(db, sale, book, TicketJobs(), ticket);
        saved = result.saved;
        notReleased = result.notReleased;
        stillHeld = result.stillHeld;
        earlier = result.earlier;
    });
    if (!ok) {
        Edtshishou->setFocus();
        return false;
    }
    // Closing goes through done(), which stores the print box. The screen is reset next, so the
    // messages that follow appear over the new sale.
    accept();
    screen_.startNextSale(saved.nextSaleNo, dueText, tendered.toString2(), change);
    Msg::info(u"保存成功！如要查询请通过销售出库单管理查询。"_s, u"提示"_s);
    // The reason text is used in both cases, so the held flag must be tested first: a held ticket
    // will still print later, otherwise a reason means it never will. Neither case undoes the
    // sale.
    if (stillHeld)
        Msg::warning(
            u"本单已经保存，但小票还留在打印队列里没有打印：%1\n下次结账或重新打开 POS 销售窗口时会再打印。"_s
                .arg(notReleased),
            u"提示"_s);
    else if (!notReleased.isEmpty())
        Msg::warning(u"本单已经保存，但小票没有打印，也不会再打印：%1"_s.arg(notReleased), u"提示"_s);
    screen_.tellHeldTickets(earlier);
    return true;
}

// Reached by saving and by cancelling alike, so a toggled print box is remembered even without a
// sale. The guard's result is ignored: failing to store the choice does not keep the dialog open.
void Tfrmxsck_pos_jz::done(int result) {
    // The print box's state is the next checkout's.
    Msg::guard([&] { SetPrintTicketAtCheckout(DM->db(), CheckBox1->isChecked()); });
    QDialog::done(result);
}
