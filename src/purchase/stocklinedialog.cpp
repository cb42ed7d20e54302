/*
 * Runs the two dialogs that take goods out of a stock holding: one stages new lines, the other
 * changes a line already staged or drafted. The base class builds the form from the configuration
 * and supplies the checks; price box and supplier label exist only if configured, so their
 * pointers are tested before use. fill() must come before OK, because the available stock is read
 * back from its label. The entry dialog appends to FDQy_Temp in one transaction, a row for each
 * ticked serial, while the edit dialog rewrites the current row of FDQuery1 or FDQy_Temp.
 */
#include "purchase/stocklinedialog.h"

#include "app/logic/dm.h"
#include "app/logic/serials.h"
#include "kit/text/serial.h"
#include "kit/ui/moneybox.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "purchase/linefields.h"
#include "purchase/lineform.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Copies only what describes the goods. Available stock, price, quantity and serial keep their
// defaults.
StockLineValues StockLineValuesOf(const Row& r, bool withSupplier) {
    StockLineValues v;
    v.spbh = r.text(u"spbh");
    v.spmc = r.text(u"spmc");
    v.peijian = r.text(u"peijian");
    v.ys = r.text(u"ys");
    v.dw = r.text(u"dw");
    v.cd = r.text(u"cd");
    if (withSupplier)
        v.supplier = r.text(u"ghs");
    return v;
}

namespace {

// A focus change inside the dialog, not a switch of window or a popup.
bool leftByOperator(QEvent* event) {
    // The cast holds only for focus events, so callers test the event type first. Without the two
    // exclusions a message would pop up whenever the operator switched to another program or
    // opened a context menu.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

StockLineDialog::StockLineDialog(const StockLineConfig& config, const QString& caption,
                                 const QString& quantityDefault, QWidget* parent)
    : BaseDialog(parent), config_(config) {
    setWindowTitle(caption);
    auto* group = new QGroupBox(u"商品信息"_s, this);
    goods_ = GoodsLabels::make(group);
    available_ = MakeValueLabel(group, config_.availableBox);
    QFont bold = available_->font();
    bold.setBold(true);
    available_->setFont(bold);
    available_->setStyleSheet(u"color: red;"_s);
    if (!config_.priceBox.isEmpty())
        price_ = MakePriceBox(group, config_.priceBox);
    if (!config_.supplierCaption.isEmpty())
        supplierLabel_ = MakeValueLabel(group, u"Lblghs"_s);
    // Only whether quantityDefault is empty counts here; its text is not put into the box.
    if (quantityDefault.isEmpty()) {
        // The edit dialog keeps a blank quantity blank: its OK names it.
        quantity_ = new NumberBox(NumberBox::Kind::Whole, QString(), group);
        quantity_->setObjectName(config_.quantityBox);
        quantity_->setInvalidMessage(u"输入的不是整数！请检查。"_s);
        quantity_->setSelectAllOnClick(true);
    } else {
        quantity_ = MakeQuantityBox(group, config_.quantityBox);
    }
    if (config_.warnBelowCost && price_)
        price_->installEventFilter(this);

    QList<LineFormCell> cells = goods_.cells();
    if (supplierLabel_)
        cells.append({config_.supplierCaption, supplierLabel_});
    cells.append({config_.availableCaption, available_});
    if (price_)
        cells.append({config_.priceCaption, price_});
    cells.append({config_.quantityCaption, quantity_});
    form_ = LayOutLineForm(group, cells, available_);

    Btnok = new QPushButton(u"确定(&O)"_s, this);
    Btnok->setObjectName(u"Btnok"_s);
    Btnclose = new QPushButton(u"取消(&C)"_s, this);
    Btnclose->setObjectName(u"Btnclose"_s);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    buttons_->addWidget(Btnok);
    buttons_->addWidget(Btnclose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons_);

    connect(Btnok, &QPushButton::clicked, this, [this] { ok(); });
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

void StockLineDialog::fill(const StockLineValues& v) {
    goods_.show(v);
    available_->setText(QString::number(v.available));
    if (price_)
        SetMoneyText(price_, v.price);
    if (supplierLabel_)
        supplierLabel_->setText(v.supplier);
    quantity_->setText(v.quantity);
    // Kept apart from the label, which exists only with a supplier caption, so that
    // holdingSupplier() works without one.
    supplier_ = v.supplier;
}

bool StockLineDialog::eventFilter(QObject* watched, QEvent* event) {
    // isVisible() keeps the reminder away when the box loses focus because the dialog is closing.
    // The event is passed on in either case, so the box still handles its own loss of focus.
    if (config_.warnBelowCost && price_ && watched == price_ && event->type() == QEvent::FocusOut &&
        isVisible() && leftByOperator(event))
        warnBelowCost();
    return BaseDialog::eventFilter(watched, event);
}

// Only reminds and refuses nothing. With a cost of 5.00, a price of 4.99 brings the message and
// 5.00 does not; a blank price is compared as 0, and goods missing from kcxx bring no message.
void StockLineDialog::warnBelowCost() {
    const QString text = price_->text().trimmed();
    const auto price = text.isEmpty() ? std::optional<Currency>(Currency()) : price_->money();
    if (!price)
        return; // the box refuses it itself
    Msg::guard([&] {
        const auto cost = DM->db().first(u"select cbj from kcxx where spbh=?"_s, {goods_.spbh->text()});
        if (cost && *price < cost->money(u"cbj"))
            Msg::info(u"提醒：当前这个销售单价低于成本价！"_s, u"提醒"_s);
    });
}

void StockLineDialog::done(int result) {
    // OK, Cancel and closing the window all pass through here, so neither dataset stays open
    // behind the dialog.
    DM->FDQuery9->close();
    DM->FDQuery7->close();
    BaseDialog::done(result);
}

// A label that has not been filled reads as 0, so a positive quantity is then refused as more than
// the stock.
qint64 StockLineDialog::available() const {
    return available_->text().toLongLong();
}

StockLineValues StockLineDialog::shownGoods() const {
    StockLineValues v;
    v.spbh = goods_.spbh->text();
    v.spmc = goods_.spmc->text();
    v.peijian = goods_.peijian->text();
    v.ys = goods_.ys->text();
    v.dw = goods_.dw->text();
    v.cd = goods_.cd->text();
    v.supplier = holdingSupplier();
    return v;
}

// A supplier set in the configuration wins over the one that came with fill(). It is read through
// the pointer at each call, so it is the value of that moment.
QString StockLineDialog::holdingSupplier() const {
    return config_.supplier ? *config_.supplier : supplier_;
}

std::optional<qint64> StockLineDialog::checkedQuantity() {
    const auto quantity = quantity_->whole();
    if (!quantity) {
        Msg::error(quantity_->invalidMessage(), u"提示"_s);
        quantity_->setFocus();
        return std::nullopt;
    }
    if (*quantity == 0) {
        Msg::info(config_.zeroQuantity, u"提示"_s);
        quantity_->setFocus();
        return std::nullopt;
    }
    return quantity;
}

std::optional<Currency> StockLineDialog::checkedPrice() {
    // Without a price box, price and amount are both zero, so ok() can run the same steps for
    // either kind of dialog. Whether a price is written to the row is decided separately by
    // testing price_.
    if (!price_)
        return Currency();
    return CheckedLinePrice(price_);
}

std::optional<Currency> StockLineDialog::checkedAmount(Currency price, qint64 quantity) {
    if (!price_)
        return Currency();
    return CheckedLineAmount({goods_.named(), price_, config_.priceCaption, config_.quantityCaption}, price,
                             quantity);
}

StockLineEntryDialog::StockLineEntryDialog(const StockLineConfig& config, QWidget* parent)
    : StockLineDialog(config, config.entryCaption, u"1"_s, parent) {
    setObjectName(config_.entryName);
    // Lblghs holds the supplier that stage() writes to ghs. It is the visible label if there is
    // one, and a hidden label if the supplier comes with the goods. It is absent when the
    // configuration supplies the supplier and no label is shown; ghs is then not written.
    if (supplierLabel_) {
        Lblghs = supplierLabel_;
    } else if (!config_.supplier) {
        Lblghs = new QLabel(this);
        Lblghs->setObjectName(u"Lblghs"_s);
        Lblghs->hide();
    }
    Edtch = new QLineEdit(this);
    Edtch->setObjectName(u"Edtch"_s);
    SelectAllOnClick(Edtch);
    CheckList = new QListWidget(this);
    CheckList->setObjectName(u"CheckList"_s);
    CheckList->setToolTip(u"单击鼠标右键，弹出高级菜单！"_s);
    CheckList->setMinimumHeight(Scaled(120));
    CheckList->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    QAction* all = PopupMenu1->addAction(u"全部选中"_s);
    all->setObjectName(u"SubMenu_Select_all"_s);
    QAction* none = PopupMenu1->addAction(u"全部取消"_s);
    none->setObjectName(u"SubMenu_UnSelect_all"_s);

    // rowCount() is the first row below those of the base class, however many the configuration
    // produced.
    int row = form_->rowCount();
    auto* chCaption = new QLabel(config_.serialBoxCaption, this);
    chCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->addWidget(chCaption, row, 0, 1, 2);
    form_->addWidget(Edtch, row, 2, 1, 2);
    form_->addWidget(new QLabel(config_.serialListCaption, this), ++row, 0, 1, 4);
    form_->addWidget(CheckList, ++row, 0, 1, 4);

    BitBtn1 = new QPushButton(config_.historyButton, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    if (!config_.historyTip.isEmpty())
        BitBtn1->setToolTip(config_.historyTip);
    buttons_->insertWidget(0, BitBtn1);
    // Hidden when there is no history function, so the click handler below never calls an empty
    // one.
    BitBtn1->setVisible(config_.openHistory != nullptr);

    // The box for typing a serial before the list to tick: Enter and Tab
    // from the quantity reach it first.
    QWidgetList order;
    if (config_.serialBoxFirst)
        order = {Edtch, price_, quantity_, CheckList, Btnok};
    else
        order = {price_, quantity_, Edtch, CheckList, Btnok};
    // Drops a missing price box before the pairs are linked: serial box, quantity, list and OK
    // then give three links.
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The base class may already have put this filter on price_. Qt keeps a filter object once per
    // widget, so an event still arrives here once.
    for (QWidget* w :
         {static_cast<QWidget*>(Edtch), static_cast<QWidget*>(price_), static_cast<QWidget*>(quantity_)})
        if (w)
            w->installEventFilter(this);

    // Ticking by mouse or space bar sets the quantity to the number of ticks. Code that ticks rows
    // itself blocks this signal and sets the quantity afterwards.
    connect(CheckList, &QListWidget::itemChanged, this, [this] { countTicked(); });
    connect(CheckList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(CheckList->viewport()->mapToGlobal(at)); });
    connect(all, &QAction::triggered, this, [this] { tickAll(true); });
    connect(none, &QAction::triggered, this, [this] { tickAll(false); });
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { config_.openHistory(goods_.spbh->text(), goods_.spmc->text(), this); });
}

void StockLineEntryDialog::fill(const StockLineValues& values) {
    StockLineDialog::fill(values);
    if (Lblghs)
        Lblghs->setText(values.supplier);
}

// Call this after fill(), which would overwrite the quantity set for a single serial. Signals are
// blocked because giving each new row its check state would otherwise trigger a recount and
// replace the filled quantity with 0.
void StockLineEntryDialog::setSerials(const QStringList& serials) {
    const QSignalBlocker block(CheckList);
    CheckList->clear();
    for (const QString& s : serials) {
        auto* item = new QListWidgetItem(s, CheckList);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    if (config_.tickSingleSerial && serials.size() == 1) {
        CheckList->item(0)->setCheckState(Qt::Checked);
        quantity_->setText(u"1"_s);
    }
}

void StockLineEntryDialog::showEvent(QShowEvent* event) {
    StockLineDialog::showEvent(event);
    if (config_.serialBoxFirst)
        Edtch->setFocus();
    else if (price_)
        price_->setFocus();
    else
        quantity_->setFocus();
}

// Enter moves the operator through the boxes. Each branch returns true, because the key would
// otherwise travel on to the dialog and could press its default button.
bool StockLineEntryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edtch) {
                findSerial();
                return true;
            }
            if (price_ && watched == price_) {
                quantity_->setFocus();
                return true;
            }
            if (watched == quantity_) {
                // Goods without serials have nothing to type or tick.
                if (CheckList->count() == 0)
                    Btnok->setFocus();
                else if (config_.serialBoxFirst)
                    CheckList->setFocus();
                else
                    Edtch->setFocus();
                return true;
            }
        }
    }
    // Needed for the focus events of price_, on which the base class bases its cost reminder.
    return StockLineDialog::eventFilter(watched, event);
}

void StockLineEntryDialog::findSerial() {
    // The list shows each handset as the shop keeps it; the box takes any writing.
    const QString serial = NormalSerial(Edtch->text());
    bool found = false;
    {
        const QSignalBlocker block(CheckList);
        for (int i = 0; i < CheckList->count(); ++i) {
            QListWidgetItem* item = CheckList->item(i);
            // The empty test makes Enter in a blank box tick nothing. Both sides are normalised
            // before they are compared, and a row already ticked counts as found and stays ticked.
            if (!serial.isEmpty() && NormalSerial(item->text()) == serial) {
                item->setCheckState(Qt::Checked);
                found = true;
            }
        }
    }
    if (!found)
        Msg::info(u"没有找到这个串号：%1！"_s.arg(serial), u"提醒"_s);
    // Cleared after a miss as well, so the next serial can be typed at once. The recount is needed
    // because the ticking above was done with signals blocked.
    Edtch->clear();
    countTicked();
}

QString StockLineEntryDialog::tickHow() const {
    QString box = config_.serialBoxCaption;
    // The caption is quoted in the middle of a sentence, where its closing colon would not fit.
    box.remove(u'：');
    return u"在表内用↑、↓键选中串号后按空格键打勾，或在“%1”栏内输入串号后按回车键。"_s.arg(box);
}

int StockLineEntryDialog::ticked() const {
    int n = 0;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            ++n;
    return n;
}

void StockLineEntryDialog::countTicked() {
    quantity_->setText(QString::number(ticked()));
}

void StockLineEntryDialog::tickAll(bool on) {
    if (CheckList->count() == 0) {
        Msg::info(on ? config_.nothingToTick : config_.nothingToUntick, u"提示"_s);
        return;
    }
    {
        // One recount at the end replaces one per row: for 12 serials, ticking all sets the
        // quantity to 12 in a single step, and unticking all sets it to 0.
        const QSignalBlocker block(CheckList);
        for (int i = 0; i < CheckList->count(); ++i)
            CheckList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    countTicked();
}

// Nothing is written until the checks have passed, and each refusal leaves the dialog open with
// its entries. Taking the whole stock is allowed: with 2 available, 2 passes and 3 is refused.
void StockLineEntryDialog::ok() {
    const auto quantity = checkedQuantity();
    if (!quantity)
        return;
    if (available() < *quantity) {
        Msg::info(config_.overStock, u"提示"_s);
        quantity_->setFocus();
        return;
    }
    QStringList serials;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            serials << CheckList->item(i)->text();
    if (CheckList->count() > 0) {
        // A holding of phones goes out serial by serial.
        if (serials.isEmpty()) {
            Msg::info(config_.noSerialTicked + u"\r\n\r\n"_s + tickHow(), u"提示"_s);
            CheckList->setFocus();
            return;
        }
        // The quantity box can still be changed by hand after ticking, so 2 ticked serials with a
        // typed 3 are stopped here. Goods with an empty list skip both serial checks.
        if (serials.size() != *quantity) {
            Msg::info(config_.serialCountDiffers, u"提示"_s);
            if (config_.focusListOnCountDiffers)
                CheckList->setFocus();
            return;
        }
    }
    const auto price = checkedPrice();
    // The amount is computed here only to be checked for the whole line. stage() works it out
    // again for each row: 3 phones at 1000 are checked as 3000 and staged as three rows of 1000.
    if (!price || !checkedAmount(*price, *quantity))
        return;
    if (config_.entryRefusal) {
        QString refusal;
        // An empty answer means no objection. If the hook itself fails, the dialog stays open and
        // nothing is staged.
        if (!Msg::guard([&] { refusal = config_.entryRefusal(DM->db(), shownGoods(), serials); }))
            return;
        if (!refusal.isEmpty()) {
            Msg::info(refusal, u"提醒"_s);
            return;
        }
    }
    bool staged = false;
    Msg::guard([&] {
        // All the serials of the line or none of them.
        Transaction tx(DM->db());
        DM->db().nameSave(u"选择商品"_s);
        // Goods without serials become one row with the full quantity; otherwise each ticked
        // serial becomes a row of quantity 1.
        if (serials.isEmpty())
            stage(*price, *quantity, {});
        for (const QString& s : serials)
            stage(*price, 1, s);
        tx.commit();
        // Set only after the commit, so a failure in any row leaves the dialog open instead of
        // accepting it.
        staged = true;
    });
    if (staged)
        accept();
}

// Appends and posts one row. The caller holds the transaction, so a row posted here lasts only if
// the others of the same line succeed too.
void StockLineEntryDialog::stage(Currency price, qint64 quantity, const QString& serial) {
    DataSet& lines = *DM->FDQy_Temp;
    lines.append();
    goods_.stage(lines);
    if (price_) {
        lines.setValue(u"jhj", bindable(price));
        lines.setValue(u"zje", bindable(price * quantity));
    }
    lines.setValue(u"sl", quantity);
    if (Lblghs)
        lines.setValue(u"ghs", Lblghs->text());
    if (!serial.isEmpty())
        lines.setValue(u"ch_id", serial);
    try {
        lines.post();
    } catch (...) {
        // Takes the dataset out of its unfinished append before the error goes on to ok(), where
        // it prevents the commit.
        lines.cancel();
        throw;
    }
}

StockLineEditDialog::StockLineEditDialog(const StockLineConfig& config, QWidget* parent)
    : StockLineDialog(config, config.editCaption, QString(), parent) {
    setObjectName(config_.editName);
    Edtch = new QLineEdit(this);
    Edtch->setObjectName(u"Edtch"_s);
    SelectAllOnClick(Edtch);
    // Never shown: it keeps the serial the line had at opening, which ok() compares with the one
    // typed.
    Lblch = new QLabel(this);
    Lblch->setObjectName(config_.previousSerialName);
    Lblch->hide();
    auto* caption = new QLabel(config_.editSerialCaption, this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int row = form_->rowCount();
    form_->addWidget(caption, row, 0);
    form_->addWidget(Edtch, row, 1, 1, 3);
    if (price_)
        setTabOrder(price_, quantity_);
    setTabOrder(quantity_, Edtch);
    setTabOrder(Edtch, Btnok);
    quantity_->installEventFilter(this);
}

void StockLineEditDialog::fill(const StockLineValues& values) {
    StockLineDialog::fill(values);
    Edtch->setText(values.serial);
    Lblch->setText(values.serial);
}

bool StockLineEditDialog::eventFilter(QObject* watched, QEvent* event) {
    // Warns on leaving the box, before OK repeats the test. A quantity that cannot be read is left
    // for OK to report.
    if (watched == quantity_ && event->type() == QEvent::FocusOut && isVisible() && leftByOperator(event)) {
        const auto quantity = quantity_->whole();
        if (quantity && *quantity > available()) {
            Msg::info(config_.overStock, u"提示"_s);
            quantity_->setFocus();
        }
    }
    return StockLineDialog::eventFilter(watched, event);
}

void StockLineEditDialog::ok() {
    // Read once, so that the dataset, the price column and the count of other lines all follow the
    // same choice. The row to change is the dataset's current one, which must not move while the
    // dialog is open.
    const bool fromBill = *config_.editFromBill;
    DataSet& rows = fromBill ? *DM->FDQuery1 : *DM->FDQy_Temp;
    bool posted = false;
    Msg::guard([&] {
        // Tested before checkedQuantity(), so that a blank box gets its own message and not the
        // one for an invalid number.
        if (quantity_->text().trimmed().isEmpty()) {
            Msg::info(config_.emptyQuantity, u"提示"_s);
            quantity_->setFocus();
            return;
        }
        auto quantity = checkedQuantity();
        if (!quantity)
            return;
        const QString serial = StoredSerial(DM->db(), Edtch->text());
        const QString previous = Lblch->text().trimmed();
        const QString code = goods_.spbh->text();
        // A line that never had a serial may stay without one after a question, but a serial once
        // recorded can only be replaced, not removed.
        if (serial.isEmpty() && previous.isEmpty()) {
            if (!Msg::yesNo(u"确实不输入串号吗？"_s, u"提示"_s))
                return;
        } else if (serial.isEmpty()) {
            Msg::error(config_.serialRequired, u"提示"_s);
            return;
        } else {
            // A serial line is one handset.
            if (*quantity > 1) {
                // The box is corrected together with the value, so a typed 3 visibly becomes 1
                // before the line is saved.
                quantity_->setText(u"1"_s);
                quantity = 1;
            }
            // Another holding's handset would lower the wrong holding and
            // send a later return to the wrong supplier.
            if (serial != previous &&
                DM->db().count(u"select count(*) as CH_Count from spch where "_s + SerialIs(u"ch_id") +
                                   u" and ck=? and ghs=? and spbh=?"_s,
                               SerialParamsOf(serial) +
                                   QVariantList{*config_.warehouse, holdingSupplier(), code}) == 0) {
                // Reached only by a changed serial that spch does not list under this warehouse,
                // supplier and goods item. An unchanged one is not looked up again.
                Msg::warning(config_.serialNotHeld.arg(serial), u"提示"_s);
                Edtch->setFocus();
                return;
            }
        }
        if (available() < *quantity) {
            Msg::info(config_.overStock, u"提示"_s);
            quantity_->setFocus();
            return;
        }
        // The extra rule is asked only about a new serial, and an empty answer lets it pass.
        if (config_.editRefusal && serial != previous) {
            const QString refusal = config_.editRefusal(DM->db(), code, holdingSupplier(), serial, fromBill);
            if (!refusal.isEmpty()) {
                Msg::info(refusal, u"提醒"_s);
                Edtch->setFocus();
                return;
            }
        }
        // The other lines taken from the same holding.
        const qint64 others = config_.linesOfHolding(DM->db(), code, holdingSupplier(), fromBill) -
                              rows.currentRow().integer(u"sl");
        if (available() < others + *quantity) {
            Msg::info(config_.overStockWithOthers, u"提醒"_s);
            quantity_->setFocus();
            return;
        }
        const auto price = checkedPrice();
        if (!price || !checkedAmount(*price, *quantity))
            return;
        // Editing starts only after the last check, so a refusal never leaves the dataset in edit
        // mode.
        rows.edit();
        if (price_) {
            // The unit price is in dj on a draft line of the bill and in jhj on a staged line;
            // amount, quantity and serial have the same names in both.
            rows.setValue(fromBill ? u"dj" : u"jhj", bindable(*price));
            rows.setValue(u"zje", bindable(*price * *quantity));
        }
        rows.setValue(u"sl", *quantity);
        // Written even when blank, unlike in stage(); a blank gets this far only if the line had
        // no serial before.
        rows.setValue(u"ch_id", serial);
        try {
            rows.post();
        } catch (...) {
            // Restores the row before the error leaves the lambda. posted then stays false and the
            // dialog remains open.
            rows.cancel();
            throw;
        }
        posted = true;
    });
    if (posted)
        accept();
}
