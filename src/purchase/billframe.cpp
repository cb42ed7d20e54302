/*
 * Builds a bill-entry window from a configuration and carries a bill from numbering through draft
 * lines to save, print or close. On first show the bill takes a number from its date, and that
 * number with the computer name forms the key under which its draft lines are read into a query
 * shared through the data module. Handlers that change, print or save the bill first ask
 * settled(), so a commit with a lost answer is resolved before the bill is touched. Finish, print
 * and save-on-close run the same header, serial and part-payment checks; a committed save moves
 * the window on to the next number.
 */
#include "purchase/billframe.h"

#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/report/report.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/screenfit.h"
#include "kit/ui/widgets.h"
#include "masterdata/gridprint.h"
#include "purchase/billprint.h"
#include "purchase/logic/chinesemoney.h"
#include "purchase/logic/paymode.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The object name matters beyond styling: tab order, pick locks and initial focus find widgets by
// it through findChild. The parent owns the button.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& hint = {}) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

QLabel* caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// The configuration is kept by reference, not copied, so it must outlive the window. The base
// class and the subclass hooks are not needed here; the bill itself is loaded at first show, when
// the subclass is fully built.
BillFrame::BillFrame(const BillConfig& config, QWidget* parent) : BaseDialog(parent), config_(config) {
    setObjectName(config.objectName);
    setWindowTitle(config.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(Scaled(QSize(900, 580)));

    auto* heading = new QLabel(config.heading, this);
    heading->setObjectName(u"Label1"_s);
    heading->setAlignment(Qt::AlignCenter);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    heading->setFont(big);

    number_ = new QLabel(this);
    number_->setObjectName(config.numberName);
    number_->setMinimumWidth(Scaled(130));
    QFont bold = number_->font();
    bold.setBold(true);
    number_->setFont(bold);
    number_->setStyleSheet(u"color: #b00000;"_s);
    date_ = new QDateEdit(this);
    date_->setObjectName(config.dateName);
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(u"yyyy-MM-dd"_s);
    remark_ = new QLineEdit(this);
    remark_->setObjectName(config.remarkName);
    // Without payment these pointers stay null, and the rest of the class tests them instead of
    // the flag.
    if (config.payment) {
        mode_ = new QComboBox(this);
        mode_->setObjectName(config.modeName);
        // The order counts: index 0 is what open() and resetHeader() select, and printBill()
        // treats it as the whole total being settled.
        mode_->addItems({PayCash.toString(), PayOnAccount.toString()});
        // Alt+B (部分) presses it from the keyboard.
        partButton_ = button(this, config.partButtonName, config.partButtonCaption + u"(&B)"_s, config.partButtonHint);
        moneyNo_ = new QLabel(this);
        moneyNo_->setObjectName(config.moneyNoName);
        moneyNo_->hide();
        // A hidden label serves as storage: the part-payment dialog is handed it, and partCheck()
        // and printBill() parse its text as the amount.
        part_ = new QLabel(u"0"_s, this);
        part_->setObjectName(config.partName);
        part_->hide();
    }

    // Cells of caption, box and quick-add button, three to a row where the
    // screen has the room, fewer where it has not (a small screen, a large
    // font), so the window never needs more than the screen's width.
    struct Cell {
        QWidget* caption;
        QWidget* field;
        QWidget* add;
    };
    // Two separate groups, so the name boxes start on a new row even when number, date and mode
    // leave room in theirs.
    QList<Cell> top{{caption(this, config.numberCaption), number_, nullptr},
                    {caption(this, config.dateCaption), date_, nullptr}};
    if (config.payment)
        top.append({caption(this, config.modeCaption), mode_, partButton_});
    QList<Cell> names;
    // boxes_ is filled in configuration order, so boxes_[i] and config_.boxes[i] describe the same
    // box; fillNameBoxes(), headerChecks() and quickAddBox() rely on that.
    for (int i = 0; i < config.boxes.size(); ++i) {
        const BillNameBox& b = config.boxes[i];
        QComboBox* box = MakeNameBox(this, b);
        box->setMinimumWidth(Scaled(150));
        boxes_ << box;
        QPushButton* add = nullptr;
        if (!b.addName.isEmpty()) {
            add = button(this, b.addName, b.addCaption, b.addHint);
            add->setMaximumWidth(Scaled(48));
            // The index is captured by value because the handler runs long after this loop has
            // ended; it reads the configuration again through config_.
            connect(add, &QPushButton::clicked, this, [this, i] {
                std::unique_ptr<QDialog> dlg(config_.boxes[i].makeQuickAdd(*this, this));
                OpenModal(*dlg);
            });
        }
        names.append({caption(this, b.label), box, add});
    }
    for (const BillChoice& c : config.choices) {
        auto* box = new QComboBox(this);
        box->setObjectName(c.name);
        box->addItems(c.items);
        choices_ << box;
        names.append({caption(this, c.caption), box, nullptr});
    }
    auto* remarkCaption = caption(this, config.remarkCaption);

    header_ = new QGridLayout;
    header_->setHorizontalSpacing(6);
    header_->setVerticalSpacing(8);
    // A missing add button counts as 0. The explicit minimum and the hint are both considered,
    // since either can be the larger.
    const auto least = [](const QWidget* w) {
        return w ? std::max(w->minimumWidth(), w->minimumSizeHint().width()) : 0;
    };
    // The width the cells take at `columns` to a row.
    const auto widthAt = [&](int columns) {
        // Cells below each other share a layout column, so a column is as wide as its widest cell.
        // With three columns, cell 4 of a group falls in column 1 and competes with cell 1.
        QList<int> col(columns, 0);
        for (const QList<Cell>* group : {&top, &names})
            for (int i = 0; i < group->size(); ++i) {
                const Cell& c = (*group)[i];
                // The two spacings are the gaps between caption, field and button inside one cell;
                // the gaps between cells are added to the sum below.
                const int w = least(c.caption) + least(c.field) + least(c.add) + 2 * header_->horizontalSpacing();
                col[i % columns] = std::max(col[i % columns], w);
            }
        int sum = (columns - 1) * header_->horizontalSpacing();
        for (int w : col)
            sum += w;
        return sum;
    };
    // The 20 pixels are the left and right margins of 10 that the outer layout sets further down.
    const int room = ScreenRoom(this).width() - 20;
    int columns = 3;
    // Stops at one column even if that is still too wide, which also keeps the divisions by
    // columns below valid.
    while (columns > 1 && widthAt(columns) > room)
        --columns;
    int row = 0;
    for (const QList<Cell>* group : {&top, &names}) {
        for (int i = 0; i < group->size(); ++i) {
            const Cell& c = (*group)[i];
            // A cell takes three grid columns. With columns at 3, cell 4 lands one row down at
            // grid column 3, its field at 4 and its button at 5.
            const int r = row + i / columns, col = (i % columns) * 3;
            header_->addWidget(c.caption, r, col);
            // Without an add button the field also covers the button's place, so right edges line
            // up.
            header_->addWidget(c.field, r, col + 1, 1, c.add ? 1 : 2);
            if (c.add)
                header_->addWidget(c.add, r, col + 2);
        }
        // Rounds up to whole rows: five cells at three to a row give (5 + 2) / 3 = 2 rows, and an
        // empty group gives none.
        row += (static_cast<int>(group->size()) + columns - 1) / columns;
    }
    header_->addWidget(remarkCaption, row, 0);
    // Spans the rest of the row: with three cells to a row that is 8 of the 9 grid columns, after
    // the caption in column 0.
    header_->addWidget(remark_, row, 1, 1, columns * 3 - 1);
    // Extra width goes to the field columns alone; captions and buttons keep their size.
    for (int c = 0; c < columns; ++c)
        header_->setColumnStretch(c * 3 + 1, 1);

    grid_ = new DataGrid(this);
    grid_->setObjectName(u"DBGridEh1"_s);
    grid_->setToolTip(config.gridHint);
    grid_->setColumns(config.columns);
    grid_->setDataSet(&lines());
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);

    // A member, unlike the other line buttons, because finish() and printBill() put the focus on
    // it when the bill has no lines.
    BtnAddSP = button(this, u"BtnAddSP"_s, u"添加明细(&A)"_s);
    auto* BtnEdtSP = button(this, u"BtnEdtSP"_s, u"修改明细(&E)"_s);
    auto* BtnDeleteSP = button(this, u"BtnDeleteSP"_s, u"删除明细(&D)"_s);
    auto* BtnPrintSP = button(this, u"BtnPrintSP"_s, u"打印单据(&P)"_s);
    auto* BtnSure = button(this, u"BtnSure"_s, config.finishCaption);
    auto* BtnClose = button(this, u"BtnClose"_s, u"关闭(&C)"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BtnAddSP, BtnEdtSP, BtnDeleteSP, BtnPrintSP})
        buttons->addWidget(b);
    if (config.newGoodsButton) {
        auto* BtnAddNew = button(this, u"BtnAddNew"_s, u"新商品(&N)"_s);
        buttons->addWidget(BtnAddNew);
        connect(BtnAddNew, &QPushButton::clicked, this, &BillFrame::addNewGoods);
    }
    buttons->addWidget(BtnSure);
    buttons->addWidget(BtnClose);

    menu_ = new QMenu(this);
    menu_->setObjectName(u"PopupMenu1"_s);
    auto item = [this](const QString& name, const QString& text, void (BillFrame::*run)()) {
        QAction* a = menu_->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, run);
    };
    item(u"SubMenu_Add"_s, u"添加明细(&A)"_s, &BillFrame::addLines);
    item(u"SubMenu_Edit"_s, u"修改明细(&E)"_s, &BillFrame::editLine);
    item(u"SubMenu_Delete"_s, u"删除单个明细(&D)"_s, &BillFrame::deleteLine);
    item(u"SubMenu_DeleteAll"_s, config.deleteAllItem, &BillFrame::deleteAllLines);
    menu_->addSeparator();
    item(u"SubMenu_Print"_s, u"打印单据(&P)"_s, &BillFrame::printBill);
    if (config.newGoodsButton) {
        menu_->addSeparator();
        item(u"SubMenu_AddNew"_s, u"新商品(&N)"_s, &BillFrame::addNewGoods);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addWidget(heading);
    layout->addLayout(header_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    QWidget* previous = nullptr;
    // A name without a widget, such as a payment box on a bill without payment, is skipped and the
    // chain joins its neighbours.
    for (const QString& name : config.tabOrder) {
        auto* w = findChild<QWidget*>(name);
        if (!w)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }

    connect(date_, &QDateEdit::dateChanged, this, &BillFrame::dateChanged);
    if (partButton_)
        connect(partButton_, &QPushButton::clicked, this, &BillFrame::partPayment);
    connect(BtnAddSP, &QPushButton::clicked, this, &BillFrame::addLines);
    connect(BtnEdtSP, &QPushButton::clicked, this, &BillFrame::editLine);
    connect(BtnDeleteSP, &QPushButton::clicked, this, &BillFrame::deleteLine);
    connect(BtnPrintSP, &QPushButton::clicked, this, &BillFrame::printBill);
    connect(BtnSure, &QPushButton::clicked, this, &BillFrame::finish);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(grid_, &DataGrid::rowDoubleClicked, this, &BillFrame::editLine);
    // The requested point is relative to the grid's viewport, not its frame, so it is mapped from
    // there.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(grid_->viewport()->mapToGlobal(at)); });
}

// The query is shared, so two bill windows cannot show their lines at once: the second to open
// would replace the rows of the first.
DataSet& BillFrame::lines() const {
    // Every bill window shows its lines through the data module's grid query.
    return *DM->FDQuery1;
}

QString BillFrame::billNo() const {
    return number_->text();
}

QString BillFrame::moneyNo() const {
    return moneyNo_ ? moneyNo_->text() : QString();
}

QDate BillFrame::billDate() const {
    return date_->date();
}

// Built from the number shown at the moment of the call. Once numberBill() has run, the old key
// can no longer be had from here, so a caller that needs it must take it first.
QString BillFrame::draftKey() const {
    return DraftKey(billNo(), LocalComputerName());
}

// Null when no box has that name; nameText() turns that into an empty string.
QComboBox* BillFrame::nameBox(const QString& name) const {
    for (QComboBox* box : boxes_)
        if (box->objectName() == name)
            return box;
    return nullptr;
}

QComboBox* BillFrame::choiceBox(const QString& name) const {
    for (QComboBox* box : choices_)
        if (box->objectName() == name)
            return box;
    return nullptr;
}

QString BillFrame::nameText(const QString& name) const {
    QComboBox* box = nameBox(name);
    return box ? box->currentText().trimmed() : QString();
}

QString BillFrame::paymentMode() const {
    return mode_ ? mode_->currentText() : QString();
}

QString BillFrame::remark() const {
    return remark_->text().trimmed();
}

QString BillFrame::partText() const {
    return part_ ? part_->text() : u"0"_s;
}

// Boxes without an add button are passed over, even if their kind matches.
QComboBox* BillFrame::quickAddBox(QuickAddBox kind) {
    for (int i = 0; i < config_.boxes.size(); ++i)
        if (!config_.boxes[i].addName.isEmpty() && config_.boxes[i].quickAdd == kind)
            return boxes_[i];
    return nullptr;
}

// Later shows, for example after the window was hidden, leave the bill as it is. The focus is set
// after open() because that may disable boxes, and disabled ones are skipped.
void BillFrame::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        open();
        focusBillStart();
    }
}

void BillFrame::focusBillStart() {
    // The cursor starts where the tab order does, not in the first box made.
    for (const QString& name : config_.tabOrder)
        if (auto* w = findChild<QWidget*>(name); w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus();
            return;
        }
}

// The steps depend on each other: the number is made from the date, the lines are read by the
// number, and the pick locks look at whether there are lines.
void BillFrame::open() {
    Msg::guard([&] {
        HourglassGuard hourglass;
        number_->clear();
        {
            // shown_ is already true here, so an unblocked change would run dateChanged() and try
            // to move draft lines while the number is still empty.
            const QSignalBlocker block(date_);
            date_->setDate(QDate::currentDate());
        }
        if (mode_) {
            mode_->setCurrentIndex(0);
            part_->setText(u"0"_s);
            partTotal_.reset();
        }
        for (QComboBox* box : choices_)
            box->setCurrentIndex(0);
        numberBill();
        fillNameBoxes();
        openLines();
        if (config_.pickLocksAtOpen)
            applyPickLocks();
    });
}

void BillFrame::numberBill() {
    Db& db = DM->db();
    number_->setText(NextBillNo(db, config_.billSeries, billDate()));
    if (moneyNo_)
        moneyNo_->setText(NextMoneyRecordNo(db, config_.moneySeries, billDate()));
}

void BillFrame::fillNameBoxes() {
    for (int i = 0; i < boxes_.size(); ++i) {
        QComboBox* box = boxes_[i];
        box->clear();
        for (const Row& r : DM->db().query(config_.boxes[i].listSql).rows)
            box->addItem(r.value(0).toString());
        // Adding the first item to a combo box selects it. Clearing index and text makes the
        // operator choose a name instead of accepting the first one.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

// Reads the lines under the current key, so numberBill() must have run. Table and column names go
// into the text from the configuration; the key is bound as a parameter.
void BillFrame::openLines() {
    const DraftTable& d = config_.drafts;
    lines().close();
    lines().setTable(d.table.toString());
    // In the order entered, on either engine: the server may store a changed
    // line after the others, and the grid and the printed bill follow it.
    lines().open(u"select * from %1 where %2=? order by id"_s.arg(d.table, d.keyColumn), {draftKey()});
}

// A new date means a new number, and the draft lines must move with it.
void BillFrame::dateChanged() {
    if (!shown_)
        return;
    // False has two meanings here. If the save is still in doubt, the date is put back; if it was
    // found saved, takeNextBill() has already numbered the next bill from the new date and nothing
    // is left to do.
    if (!settled()) {
        // The bill of a save not known yet keeps its number, and its date.
        if (doubt_ != 0) {
            const QSignalBlocker block(date_);
            // The number holds its date as eight digits after the prefix: with a two-character
            // prefix, characters 2 to 9 are read.
            date_->setDate(
                QDate::fromString(billNo().mid(config_.billSeries.prefix.size(), 8), u"yyyyMMdd"_s));
        }
        return;
    }
    Msg::guard([&] {
        // The lines already entered follow the new number, so the grid, the
        // part-payment total, delete-all and the close question keep
        // addressing the same rows.
        const QString oldKey = draftKey();
        numberBill();
        // The order is fixed: old key first, then the new number, then the move, then the reload.
        // Reloading before the move would show the new key's rows without the ones already
        // entered.
        MoveDraftLines(DM->db(), config_.drafts, oldKey, billNo(), draftKey());
        openLines();
    });
}

bool BillFrame::hasRows() const {
    return lines().isOpen() && !lines().isEmpty();
}

// The query may have been closed while the picker or dialog ran, so it is opened again under the
// draft key in that case.
void BillFrame::afterLinesChanged() {
    if (lines().isOpen())
        lines().refresh();
    else
        openLines();
}

void BillFrame::addLines() {
    if (!settled())
        return;
    const SaveNamed named(DM->db(), u"在〖%1〗中录入商品"_s.arg(windowTitle()));
    Msg::guard([&] {
        pickLines();
        afterLinesChanged();
        applyPickLocks();
    });
}

// Works both ways: boxes are disabled while there are lines and enabled when a pick left none.
void BillFrame::applyPickLocks() {
    for (const QString& name : config_.pickLocks)
        if (auto* w = findChild<QWidget*>(name))
            w->setEnabled(!hasRows());
}

void BillFrame::addNewGoods() {
    if (!settled())
        return;
    const SaveNamed named(DM->db(), u"在〖%1〗中录入新商品"_s.arg(windowTitle()));
    Msg::guard([&] {
        openNewGoods();
        afterLinesChanged();
    });
}

// Also reached by a double click on a grid row, so the check for lines comes before the hook,
// which expects a current line.
void BillFrame::editLine() {
    if (!settled())
        return;
    if (!hasRows()) {
        Msg::info(config_.editEmpty, u"提示"_s);
        return;
    }
    const SaveNamed named(DM->db(), u"在〖%1〗中修改商品"_s.arg(windowTitle()));
    Msg::guard([&] { editCurrentLine(); });
}

// Used both when the last line is deleted and when the next bill begins. Dropping partTotal_ keeps
// partCheck() from comparing an old confirmation with the total of new lines.
void BillFrame::resetHeader() {
    if (mode_) {
        mode_->setEnabled(true);
        mode_->setCurrentIndex(0);
        part_->setText(u"0"_s);
        partTotal_.reset();
    }
    for (const QString& name : config_.pickLocks)
        if (auto* w = findChild<QWidget*>(name))
            w->setEnabled(true);
    linesEmptied();
}

// While other lines remain, the header and the part payment are left alone; partCheck() later
// notices that the total has moved away from the confirmed one.
void BillFrame::deleteLine() {
    if (!settled())
        return;
    if (!hasRows()) {
        Msg::info(config_.deleteEmpty, u"提示"_s);
        return;
    }
    if (!Msg::yesNo(config_.deleteQuestion, u"提示"_s))
        return;
    const SaveNamed named(DM->db(), u"在〖%1〗中删除商品"_s.arg(windowTitle()));
    Msg::guard([&] {
        lines().removeCurrent();
        if (lines().isEmpty())
            resetHeader();
    });
}

void BillFrame::deleteAllLines() {
    if (!settled())
        return;
    if (!hasRows()) {
        Msg::info(config_.deleteAllEmpty, u"提示"_s);
        return;
    }
    if (!Msg::yesNo(config_.deleteAllQuestion, u"提示"_s))
        return;
    const SaveNamed named(DM->db(), u"在〖%1〗中删除全部商品"_s.arg(windowTitle()));
    Msg::guard([&] {
        DeleteDraftLines(DM->db(), config_.drafts, draftKey());
        openLines();
        // Judged by the rows read back, not by the delete having run.
        if (lines().isEmpty())
            resetHeader();
    });
}

void BillFrame::partPayment() {
    if (!part_ || !settled())
        return;
    if (!hasRows()) {
        Msg::info(config_.partEmpty, u"提示"_s);
        return;
    }
    Msg::guard([&] {
        // The total comes from the stored draft rows, not from the grid. It is remembered only if
        // the dialog is accepted; after a cancel the earlier confirmation still stands.
        const Currency total = DraftTotal(DM->db(), config_.drafts, draftKey());
        std::unique_ptr<PartPaymentDialog> dlg(makePartPayment({part_, mode_}));
        // None: the bill refused the part payment with its own message.
        if (!dlg)
            return;
        dlg->setBill(billNo(), total, part_->text());
        if (OpenModal(*dlg) == QDialog::Accepted)
            partTotal_ = total;
    });
}

// Stops at the first failing box, with the focus there or as its check leaves it. Finish and close
// look names up in their tables; print does so only when printLooksUpNames is set.
bool BillFrame::headerChecks(Check check) {
    const bool lookUp = check != Check::Print || config_.printLooksUpNames;
    for (int i = 0; i < boxes_.size(); ++i) {
        const BillNameBox& words = config_.boxes[i];
        if (check == Check::Print && !words.printEmptyMessage.isEmpty() &&
            boxes_[i]->currentText().trimmed().isEmpty()) {
            Msg::info(words.printEmptyMessage, u"提示"_s);
            boxes_[i]->setFocus();
            return false;
        }
        if (!CheckNameBox(words, boxes_[i], lookUp, check == Check::Close))
            return false;
        if (lookUp && !distinctFromEarlier(i))
            return false;
    }
    return extraHeaderChecks(check);
}

// Compares only pairs whose second box is the one just checked, so the message lands on the later
// box. Two blank names count as equal.
bool BillFrame::distinctFromEarlier(int box) {
    for (const BillConfig::Distinct& d : config_.distinctBoxes) {
        if (d.second != boxes_[box]->objectName() || nameText(d.first) != nameText(d.second))
            continue;
        Msg::info(d.message, u"提示"_s);
        boxes_[box]->setFocus();
        return false;
    }
    return true;
}

// One pass for both later checks. A column left out of the configuration leaves its half at the
// default: no serials, or a total of zero. Blank serials are kept in the list.
BillFrame::Walk BillFrame::walkLines() const {
    Walk walk;
    const bool serials = !config_.serialColumn.isEmpty();
    const bool amounts = !config_.drafts.amountColumn.isEmpty();
    for (const Row& r : lines().rows()) {
        if (serials)
            walk.serials << r.text(config_.serialColumn);
        if (amounts)
            walk.total += r.money(config_.drafts.amountColumn);
    }
    return walk;
}

// A bill with only blank serials passes at once. Duplicates inside the bill are looked for first,
// as that needs no database query.
bool BillFrame::serialChecks(const Walk& walk) {
    const bool anySerial = std::any_of(walk.serials.begin(), walk.serials.end(),
                                       [](const QString& s) { return !s.trimmed().isEmpty(); });
    if (!anySerial)
        return true;
    if (const auto twice = FirstDuplicateSerial(walk.serials)) {
        Msg::info(config_.duplicateSerial.arg(*twice), u"提示"_s);
        return false;
    }
    if (config_.serialsMustBeNew) {
        if (const auto inStock = FirstSerialInStock(DM->db(), walk.serials)) {
            Msg::info(u"串号：%1与数据库中已有串号重复！请检查。"_s.arg(*inStock), u"提示"_s);
            return false;
        }
    }
    return true;
}

// On failure it opens the part-payment dialog and still returns false, so the operator has to
// start the finish, print or close again, even after accepting.
bool BillFrame::partCheck(const Walk& walk) {
    if (!part_)
        return true;
    const auto part = Currency::parse(part_->text().trimmed());
    // Nothing settled now passes whatever the total (a bill below zero paid
    // at once has a total below its part of 0).
    if (part && *part > Currency() && *part > walk.total) {
        Msg::warning(config_.partAbove, u"错误"_s);
        partPayment();
        return false;
    }
    // Lines changed since the part was confirmed: the mode chosen from the
    // old total may settle more or less than the operator took. The part
    // stays as entered; the operator confirms it against the new total.
    if (partTotal_ && *partTotal_ != walk.total) {
        Msg::warning(PartTotalChanged(), u"提示"_s);
        partPayment();
        return false;
    }
    return true;
}

// Questions and writes come last: header, lines, serials and part are checked before the operator
// is asked to confirm.
void BillFrame::finish() {
    if (!settled())
        return;
    Msg::guard([&] {
        if (!headerChecks(Check::Finish))
            return;
        if (!hasRows()) {
            Msg::info(config_.noLines, u"提示"_s);
            BtnAddSP->setFocus();
            return;
        }
        const Walk walk = walkLines();
        if (!serialChecks(walk) || !partCheck(walk))
            return;
        confirmAndSave();
    });
}

// False for both a declined question and a failed save, so closeQuestion() keeps the window open
// in either case.
bool BillFrame::confirmAndSave() {
    if (!Msg::yesNo(config_.confirm.arg(billNo()), u"提示"_s))
        return false;
    return save();
}

// The ids are collected before the save, in the order the grid's rows have now.
bool BillFrame::save() {
    QList<qint64> ids;
    for (const Row& r : lines().rows())
        ids << r.integer(u"id");
    // Refused or rolled back: the window keeps its bill and lines. So does
    // a save in doubt, until it is known.
    quint64 inDoubt = 0;
    if (!Msg::guard([&] {
            HourglassGuard hourglass;
            try {
                saveBill(ids);
            } catch (const CommitInDoubt&) {
                // The save's number is taken before the exception goes on to the guard, which
                // reports it like other errors.
                inDoubt = DM->db().saveInDoubtId();
                throw;
            }
        })) {
        // Zero after a plain refusal, so the next action goes ahead; otherwise settled() has to
        // resolve this save first.
        doubt_ = inDoubt;
        return false;
    }
    // Committed: only now does the window take the next bill.
    takeNextBill();
    Msg::info(config_.saved, u"提示"_s);
    // The next bill is typed where a bill starts, not where this one ended.
    focusBillStart();
    return true;
}

// Has its own guard: the bill before it is already committed, so an error here is reported without
// making save() return false. Numbering comes before openLines(), which reads by the new key. The
// date and the lists in the name boxes are kept.
void BillFrame::takeNextBill() {
    Msg::guard([&] {
        HourglassGuard hourglass;
        numberBill();
        openLines();
        remark_->clear();
        for (QComboBox* box : boxes_)
            box->setEditText(QString());
        for (QComboBox* box : choices_)
            box->setCurrentIndex(0);
        resetHeader();
    });
}

// An error while asking leaves doubt_ set, so the next action asks again.
bool BillFrame::settled(bool afterSaved) {
    if (doubt_ == 0)
        return true;
    // Settled now, or learnt as another action settled it meanwhile.
    Db::SettledSave s;
    if (!Msg::guard([&] {
            HourglassGuard hourglass;
            s = DM->db().settleSave(doubt_);
        }))
        return false;
    using enum Db::SettledSave::Outcome;
    if (s.outcome == Unknown) {
        Msg::warning(s.words, u"提示"_s);
        return false;
    }
    // Cleared once the answer is known, before takeNextBill() replaces the number and lines that
    // the doubt was protecting.
    doubt_ = 0;
    if (s.outcome == None)
        return true;
    if (s.outcome == Saved) {
        takeNextBill();
        Msg::info(s.words, u"提示"_s);
        focusBillStart();
        // The action was meant for the bill just replaced, so by default it stops. Closing passes
        // true, since it still makes sense with the next bill in the window.
        return afterSaved;
    }
    // The remaining outcome leaves the same bill in the window; the operator is told and the
    // action continues on it.
    Msg::info(s.words, u"提示"_s);
    return true;
}

// True lets the window close. No discards the draft rows, Yes must pass the checks and the save,
// and any other answer keeps the window.
bool BillFrame::closeQuestion() {
    // A bill whose save is not known yet keeps its window.
    if (!settled(true))
        return false;
    if (!hasRows())
        return true;
    switch (Msg::yesNoCancel(config_.closeQuestion, u"提示"_s)) {
    case Msg::Answer::No:
        DeleteDraftLines(DM->db(), config_.drafts, draftKey());
        return true;
    case Msg::Answer::Yes: {
        if (!headerChecks(Check::Close))
            return false;
        const Walk walk = walkLines();
        // A save that failed keeps the window open on its bill, as a failed
        // finish does.
        return serialChecks(walk) && partCheck(walk) && confirmAndSave();
    }
    default:
        return false;
    }
}

// QDialog's accept and reject both end here, so the question cannot be bypassed by the way the
// window is closed. Returning without calling the base keeps it open.
void BillFrame::done(int result) {
    if (!closing_ && isVisible()) {
        bool close = false;
        // If the question throws, close stays false and the window remains with its lines.
        Msg::guard([&] { close = closeQuestion(); });
        if (!close)
            return;
    }
    // Set only after the close is agreed: a refused close asks again next time, while a repeated
    // call during closing does not.
    closing_ = true;
    grid_->clearSort();
    lines().close();
    DM->FDQuery9->close();
    BaseDialog::done(result);
}

// Prints the draft without saving it, but with the finish checks first, so partCheck() may open
// the part-payment dialog from here too.
void BillFrame::printBill() {
    if (!config_.print || !settled())
        return;
    Msg::guard([&] {
        if (!headerChecks(Check::Print))
            return;
        if (!hasRows()) {
            Msg::info(config_.printEmpty, u"提示"_s);
            BtnAddSP->setFocus();
            return;
        }
        const Walk walk = walkLines();
        if (!serialChecks(walk) || !partCheck(walk))
            return;
        DraftBill bill;
        bill.number = billNo();
        bill.remark = remark();
        for (const BillNameBox& b : config_.boxes)
            if (!b.printMemo.isEmpty())
                bill.memos.append({b.printMemo, nameText(b.name)});
        // choices_ was filled in configuration order, so index j pairs a list with its memo name.
        for (int j = 0; j < config_.choices.size(); ++j)
            if (!config_.choices[j].printMemo.isEmpty())
                bill.memos.append({config_.choices[j].printMemo, choices_[j]->currentText()});
        if (!config_.drafts.amountColumn.isEmpty())
            bill.total = walk.total;
        bill.payment = mode_ != nullptr;
        if (mode_) {
            bill.mode = paymentMode();
            const Currency part = Currency::parse(part_->text().trimmed()).value_or(Currency());
            bill.settled = walk.total;
            // Index 0 settles the whole total. Otherwise the part counts: with a total of 500 and
            // a part of 200, 200 is settled; a zero, negative or unreadable part gives 0.
            if (mode_->currentIndex() != 0)
                bill.settled = part > Currency() ? part : Currency();
        }
        PrintDraftBillReport(*config_.print, bill, lines(), this,
                             [&](Report& report) { fillPrintMemos(report, walk); });
    });
}

// The bill's own memos, after the shared ones.
void BillFrame::fillPrintMemos(Report& report, const Walk&) {
    extraPrintMemos(report);
}

// The empty braces hold the place of the number format so that a footer can follow. Quantity and
// amount are summed and the name column counts rows; the unit price has no footer, as a sum of
// prices would mean nothing.
QList<GridColumn> BillLineColumns(const QString& priceColumn, const QString& priceTitle) {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, left, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {priceColumn, priceTitle, 70, right, u"###0.00"_s},
        {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
        {u"zje"_s, u"总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"ch_id"_s, u"串号"_s, 130, left},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
}
