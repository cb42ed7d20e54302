/*
 * Runs a two-grid dialog for choosing goods: the upper grid lists what a search finds, the lower
 * one the lines picked so far, and a PickerConfig decides the conditions, tables and texts. Picked
 * lines are rows in the database, either staged in `templssp` under this computer's name and
 * copied to the bill on closing, or held directly in a draft table. The first showEvent loads both
 * grids. Closing by OK, cancel, Esc or the window's button ends in done, where closeQuery decides
 * whether to copy, discard or stay open.
 */
#include "purchase/pickerframe.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/goodsgridview.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

// The constructor makes search boxes of two types only, combo box and line edit, which is what the
// cast relies on. A third type would need its own branch here and in clearConditions.
QString boxText(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    return static_cast<QLineEdit*>(box)->text();
}

} // namespace

PickerFrame::PickerFrame(const PickerConfig& config, QWidget* parent)
    : QDialog(parent), config_(config), computer_(LocalComputerName()) {
    setObjectName(config.objectName);
    setWindowTitle(config.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(Scaled(QSize(940, 620)));

    auto* conditions = new QGridLayout;
    for (int i = 0; i < config.searchBoxes.size(); ++i) {
        const PickerSearchBox& s = config.searchBoxes[i];
        QWidget* box;
        // A box with a list query becomes an editable combo, filled in showEvent; without one it
        // is a plain edit.
        if (s.listSql.isEmpty()) {
            box = new QLineEdit(this);
        } else {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setToolTip(s.locateHint);
            QuickLocateConfig locate;
            locate.kind = s.locate;
            locate.box = combo;
            locate.quoteMessage = s.quoteMessage;
            locate.quoteCaption = u"定位失败"_s;
            AttachQuickLocate(locate);
            // Kept so that searchFrom can run the same locate when Enter is pressed and the focus
            // never leaves the box.
            locates_.insert(combo, locate);
            box = combo;
        }
        box->setObjectName(s.name);
        // `boxes_` runs parallel to config.searchBoxes: search and showEvent use one index for
        // both, so a box must be added for every entry, in order.
        boxes_ << box;
        // Three conditions to a row, each taking a caption column and a box column. For i = 4 the
        // row is 1 and col is 2, so the caption goes to column 2 and the box to column 3.
        const int row = i / 3, col = (i % 3) * 2;
        auto* label = new QLabel(s.caption, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        conditions->addWidget(label, row, col);
        conditions->addWidget(box, row, col + 1);
    }
    for (int col : {1, 3, 5})
        conditions->setColumnStretch(col, 1);
    if (!config.stockCheckName.isEmpty()) {
        stockOnly_ = new QCheckBox(config.stockCheckCaption, this);
        stockOnly_->setObjectName(config.stockCheckName);
        // rowCount() gives the next free row. Six search boxes fill rows 0 and 1, so the check box
        // lands in row 2 and a date range after it in row 3.
        conditions->addWidget(stockOnly_, conditions->rowCount(), 1);
    }
    if (!config.dateColumn.isEmpty()) {
        const int row = conditions->rowCount();
        auto* label = new QLabel(config.dateCaption, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        conditions->addWidget(label, row, 0);
        auto* range = new QHBoxLayout;
        for (QDateEdit** edit : {&from_, &to_}) {
            *edit = new QDateEdit(this);
            (*edit)->setCalendarPopup(true);
            (*edit)->setDisplayFormat(u"yyyy-MM-dd"_s);
        }
        // The two date edits exist only when a date column is configured; openGoods and showEvent
        // test `from_` to find out.
        from_->setObjectName(u"DT1"_s);
        to_->setObjectName(u"DT2"_s);
        range->addWidget(from_);
        range->addWidget(new QLabel(u"至"_s, this));
        range->addWidget(to_);
        auto* note = new QLabel(config.dateNote, this);
        note->setStyleSheet(u"color: red;"_s);
        range->addWidget(note);
        range->addStretch();
        conditions->addLayout(range, row, 1, 1, 5);
    }

    auto* Btnsearch = button(this, u"Btnsearch"_s, u"查询(&S)"_s);
    Btnsearch->setDefault(true);
    auto* Btnclear = button(this, u"Btnclear"_s, u"清空条件(&L)"_s);
    auto* Btnok = button(this, u"Btnok"_s, u"确定(&O)"_s);
    auto* Btnclose = button(this, u"Btnclose"_s, u"取消(&C)"_s);
    // A push button in a dialog becomes the default while it has the focus. With that turned off,
    // 查询 stays the default button throughout.
    for (QPushButton* b : {Btnclear, Btnok, Btnclose})
        b->setAutoDefault(false);
    auto* buttons = new QGridLayout;
    buttons->addWidget(Btnsearch, 0, 0);
    buttons->addWidget(Btnclear, 0, 1);
    buttons->addWidget(Btnok, 1, 0);
    buttons->addWidget(Btnclose, 1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(conditions, 1);
    top->addSpacing(12);
    top->addLayout(buttons);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setToolTip(config.goodsHint);
    if (config.catalogueColumns)
        SetupGoodsGrid(*DBGridEh1);
    else
        DBGridEh1->setColumns(config.goodsColumns);
    // The grids are only attached here; showEvent opens the datasets.
    DBGridEh1->setDataSet(&goods());
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setToolTip(config.linesHint);
    DBGridEh2->setColumns(config.lineColumns);
    DBGridEh2->setDataSet(&lines());
    // The goods grid lies behind every search box and button in the Tab
    // order: its caption's Alt key reaches it at once.
    auto* goodsPane = new QWidget(this);
    auto* goodsLayout = new QVBoxLayout(goodsPane);
    goodsLayout->setContentsMargins(0, 0, 0, 0);
    goodsLayout->setSpacing(2);
    auto* goodsCaption = new QLabel(u"商品列表(&G)"_s, goodsPane);
    goodsCaption->setObjectName(u"Lblgoods"_s);
    goodsCaption->setBuddy(DBGridEh1);
    goodsLayout->addWidget(goodsCaption);
    goodsLayout->addWidget(DBGridEh1, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(u"Splitter1"_s);
    splitter->addWidget(goodsPane);
    splitter->addWidget(DBGridEh2);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    connect(menuItem(PopupMenu2, u"SubMenu_Select"_s, u"选取商品(&S)"_s), &QAction::triggered, this,
            &PickerFrame::pickGoodsLine);
    connect(menuItem(PopupMenu2, u"SubMenu_ShowAll"_s, u"显示所有(&A)"_s), &QAction::triggered, this,
            &PickerFrame::showAll);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    connect(menuItem(PopupMenu1, u"SubMenu_Edit"_s, u"修改(&E)"_s), &QAction::triggered, this,
            &PickerFrame::editPickedLine);
    connect(menuItem(PopupMenu1, u"SubMenu_Delete"_s, u"删除当前(&D)"_s), &QAction::triggered, this,
            &PickerFrame::deletePickedLine);
    connect(menuItem(PopupMenu1, u"SubMenu_DeleteAll"_s, u"删除所有(&A)"_s), &QAction::triggered, this,
            &PickerFrame::deleteAllPicked);
    for (auto [grid, menu] : {std::pair{DBGridEh1, PopupMenu2}, std::pair{DBGridEh2, PopupMenu1}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area reports the click in viewport coordinates, so the viewport does the
        // mapping; mapping from the grid itself would shift the menu by the header and frame.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);

    connect(Btnsearch, &QPushButton::clicked, this, &PickerFrame::search);
    connect(Btnclear, &QPushButton::clicked, this, &PickerFrame::clearConditions);
    if (stockOnly_)
        connect(stockOnly_, &QCheckBox::toggled, this, &PickerFrame::stockOnlyChanged);
    connect(Btnok, &QPushButton::clicked, this, &PickerFrame::confirm);
    connect(Btnclose, &QPushButton::clicked, this, [this] {
        // close() still passes through done and closeQuery. Clearing the mark makes that a
        // question about the picked lines and not a silent copy.
        confirmed_ = false;
        close();
    });
    // Enter or Space picks a goods row or edits a picked line, as a double click does.
    DBGridEh1->setKeysChooseRow(true);
    DBGridEh2->setKeysChooseRow(true);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &PickerFrame::pickGoodsLine);
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, &PickerFrame::editPickedLine);
}

// The datasets of both grids belong to DM and are shared, so two pickers shown at once would
// replace each other's rows.
DataSet& PickerFrame::goods() const {
    return *DM->FDQuery8;
}

DataSet& PickerFrame::lines() const {
    return config_.staging ? *DM->FDQy_Temp : *DM->FDQuery2;
}

// Loads on the first showing only, so hiding and showing the window again keeps the current
// search. done does not reset `shown_`, so a new round of picking needs a new dialog.
void PickerFrame::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    confirmed_ = false;
    if (from_) {
        to_->setDate(QDate::currentDate());
        // With dateDaysBack at 30 the range runs from thirty days before today up to today.
        from_->setDate(QDate::currentDate().addDays(-config_.dateDaysBack));
    }
    Msg::guard([&] {
        HourglassGuard hourglass;
        for (int i = 0; i < boxes_.size(); ++i) {
            auto* combo = qobject_cast<QComboBox*>(boxes_[i]);
            if (!combo)
                continue;
            combo->clear();
            for (const Row& r : DM->db().query(config_.searchBoxes[i].listSql).rows)
                combo->addItem(r.value(0).toString());
            // Adding the first item to an empty combo selects it. Without this reset the first
            // search would filter by a name nobody chose.
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
        }
        if (config_.catalogueColumns)
            LoadGirdView(*DBGridEh1);
        goods().close();
        goods().setTable(config_.goodsTable);
        // Needs the dates set above, since openGoods reads them even when no search condition is
        // given.
        openGoods({});
        // Lines this computer left staged by an earlier picker of any kind
        // are thrown away; another computer's picker keeps its own.
        if (config_.staging)
            ClearStaging(DM->db(), computer_);
        openLines();
    });
}

// Joins up to three conditions with "and": the fixed one, the date range, the search. The `?`
// marks are filled by position, so parameters must be added in the same order as the texts. One
// fixed value, two dates and one search value make four parameters in that order.
void PickerFrame::openGoods(const SearchCondition& condition) {
    const SearchCondition fixed = fixedCondition();
    QStringList where;
    QVariantList params = fixed.params;
    if (!fixed.isEmpty())
        where << fixed.where;
    if (from_) {
        where << config_.dateColumn + u" between ? and ?"_s;
        // `between` includes both ends, so the two dates equal lists that one day.
        params << from_->date().toString(u"yyyy-MM-dd"_s) << to_->date().toString(u"yyyy-MM-dd"_s);
    }
    if (!condition.isEmpty()) {
        where << condition.where;
        params << condition.params;
    }
    goods().close();
    goods().open(FilteredQuery(config_.goodsSelect, where.join(u" and "_s), {}, config_.goodsOrder), params);
}

// Reopens the lower grid from the table, restricted to this computer's staged lines or to the rows
// under the current draft key. Needed after changes that bypass the dataset, as in
// deleteAllPicked.
void PickerFrame::openLines() {
    lines().close();
    if (config_.staging) {
        lines().setTable(u"templssp"_s);
        lines().open(StagedLinesSql, {computer_});
        // What the line dialogs stage is this computer's.
        lines().setAppendValues({{u"computer"_s, computer_}});
    } else {
        const DraftTable& d = config_.drafts;
        lines().setTable(d.table.toString());
        // Table and column names cannot be bound as parameters, so they go into the text; the key
        // value is bound.
        lines().open(u"select * from %1 where %2=? order by id"_s.arg(d.table, d.keyColumn), {draftKey()});
    }
}

bool PickerFrame::hasLines() const {
    return lines().isOpen() && !lines().isEmpty();
}

// Counts in the table, unlike hasLines, which looks at the dataset. closeQuery therefore still
// finds picked lines when the dataset could not be opened.
qint64 PickerFrame::storedLines() {
    if (config_.staging)
        return DM->db().count(u"select count(*) from templssp where "_s + StagedOwn, {computer_});
    const DraftTable& d = config_.drafts;
    return DM->db().count(u"select count(*) from %1 where %2=?"_s.arg(d.table, d.keyColumn), {draftKey()});
}

// Returns one entry per line, blanks included. Reading the table also works around whatever
// sorting the dataset has at the moment.
QStringList PickerFrame::storedSerials() {
    // In picking order, whatever order the grid shows.
    const QString& column = config_.serialColumn;
    const Result rows =
        config_.staging
            ? DM->db().query(u"select %1 from templssp where %2 order by id"_s.arg(column, StagedOwn),
                             {computer_})
            : DM->db().query(u"select %1 from %2 where %3=? order by id"_s.arg(column, config_.drafts.table,
                                                                               config_.drafts.keyColumn),
                             {draftKey()});
    QStringList serials;
    for (const Row& r : rows.rows)
        serials << r.value(0).toString();
    return serials;
}

// Deletes in the table behind the dataset's back: a caller that stays open has to call openLines
// afterwards.
void PickerFrame::emptyLines() {
    if (config_.staging)
        ClearStaging(DM->db(), computer_);
    else
        DeleteDraftLines(DM->db(), config_.drafts, draftKey());
}

// Builds the condition from the boxes, then adds the stock and pickable conditions. The date range
// and the fixed condition are left to openGoods.
void PickerFrame::search() {
    SearchWhereBuilder where;
    for (int i = 0; i < boxes_.size(); ++i) {
        if (config_.searchBoxes[i].serial)
            where.serial(config_.searchBoxes[i].column, boxText(boxes_[i]));
        else
            where.text(config_.searchBoxes[i].column, boxText(boxes_[i]));
    }
    SearchCondition condition = where.result();
    QStringList kept;
    if (stockOnly_ && stockOnly_->isChecked())
        kept << config_.stockCondition;
    if (!config_.pickableCondition.isEmpty())
        kept << config_.pickableCondition;
    // These texts are added without parameters of their own, so placing them at the end does not
    // disturb the `?` order. If the boxes yield nothing, the stock condition stands alone, such as
    // `sprkinfo.rksl>0`.
    if (!kept.isEmpty())
        condition.where = condition.isEmpty() ? kept.join(u" and "_s)
                                              : condition.where + u" and "_s + kept.join(u" and "_s);
    SetSearchWhere(condition);
    Msg::guard([&] {
        HourglassGuard hourglass;
        openGoods(condition);
    });
}

// Empties the boxes without searching. Unticking a ticked stock box fires its toggled signal,
// however, and that lists everything again through stockOnlyChanged. The dates stay as they are.
void PickerFrame::clearConditions() {
    for (QWidget* box : boxes_) {
        if (auto* combo = qobject_cast<QComboBox*>(box))
            combo->setEditText(QString());
        else
            static_cast<QLineEdit*>(box)->clear();
    }
    if (stockOnly_)
        stockOnly_->setChecked(false);
}

// Ignores what is typed in the search boxes: ticking lists by stock alone, unticking lists all. To
// combine both, the operator ticks the box and then searches.
void PickerFrame::stockOnlyChanged(bool on) {
    if (!on) {
        showAll();
        return;
    }
    Msg::guard([&] {
        HourglassGuard hourglass;
        openGoods({config_.pickableCondition.isEmpty()
                       ? config_.stockCondition
                       : config_.stockCondition + u" and "_s + config_.pickableCondition,
                   {}});
    });
}

void PickerFrame::showAll() {
    if (stockOnly_) {
        // Without the blocker, unticking would call stockOnlyChanged, which calls showAll again,
        // and the goods would be queried twice. The typed conditions remain in their boxes, and
        // the date range still applies.
        const QSignalBlocker block(stockOnly_);
        stockOnly_->setChecked(false);
    }
    Msg::guard([&] {
        HourglassGuard hourglass;
        openGoods({});
    });
}

// Reached from the menu, a double click, and Enter or Space in the goods grid, so the empty test
// belongs here and not with the callers.
void PickerFrame::pickGoodsLine() {
    if (!goods().isOpen() || goods().isEmpty()) {
        Msg::info(config_.noGoods, u"提示"_s);
        return;
    }
    Msg::guard([&] { pickGoods(goods().currentRow()); });
}

void PickerFrame::editPickedLine() {
    if (!hasLines()) {
        Msg::info(config_.editEmpty, u"提示"_s);
        return;
    }
    Msg::guard([&] { editLine(lines().currentRow()); });
}

void PickerFrame::deletePickedLine() {
    if (!hasLines()) {
        Msg::info(config_.deleteEmpty, u"提示"_s);
        return;
    }
    if (!Msg::yesNo(config_.deleteQuestion, u"提示"_s))
        return;
    // Goes through the dataset, so the grid follows without being reopened.
    Msg::guard([&] { lines().removeCurrent(); });
}

void PickerFrame::deleteAllPicked() {
    if (!hasLines()) {
        Msg::info(config_.deleteEmpty, u"提示"_s);
        return;
    }
    if (!Msg::yesNo(config_.deleteAllQuestion, u"提示"_s))
        return;
    // Both steps share one guard: if the delete fails, the lines are not reloaded and the grid
    // keeps showing them.
    Msg::guard([&] {
        emptyLines();
        openLines();
    });
}

// Lines without a serial number are normal, and a list with nothing but blanks passes at once. For
// A1, A2, A1 the message names A1 and the result is true.
bool PickerFrame::serialPickedTwice() {
    const QStringList serials = storedSerials();
    if (std::none_of(serials.begin(), serials.end(), [](const QString& s) { return !s.trimmed().isEmpty(); }))
        return false;
    const auto serial = FirstDuplicateSerial(serials);
    if (serial)
        Msg::info(config_.duplicateSerial.arg(*serial), u"提示"_s);
    return serial.has_value();
}

void PickerFrame::confirm() {
    if (!config_.serialColumn.isEmpty()) {
        bool twice = false;
        // A check that failed to run stops OK just as a duplicate does; otherwise a database error
        // would pass for "no duplicates".
        if (!Msg::guard([&] { twice = serialPickedTwice(); }) || twice)
            return;
    }
    // With emptyOkConfirms, OK on an empty list sets the mark although the dialog stays open. A
    // later close then skips the question, unless 取消 or Esc clears the mark first.
    if (hasLines() || config_.emptyOkConfirms)
        confirmed_ = true;
    // accept() leads to done, which copies the lines; if that fails the dialog stays open.
    if (hasLines())
        accept();
    else
        Msg::info(config_.okEmpty, u"提示"_s);
}

// Draft lines are already in their own table, so there is nothing to copy. A false result makes
// done keep the dialog open.
bool PickerFrame::copyLines() {
    if (!config_.staging)
        return true;
    // Rolled back on a failure: the staged lines are all still there.
    return Msg::guard([&] {
        HourglassGuard hourglass;
        Transaction tx(DM->db());
        DM->db().nameSave(u"把选好的商品加入单据"_s);
        copyStaged();
        tx.commit();
        // Refreshed after the commit, so the open dataset shows the lines just added.
        if (DM->FDQuery1->isOpen())
            DM->FDQuery1->refresh();
    });
}

// Returns whether the dialog may close. `close` starts as false, so an error inside the guard,
// like the cancel answer, keeps the window and its lines.
bool PickerFrame::closeQuery() {
    if (confirmed_)
        return copyLines();
    bool close = false;
    Msg::guard([&] {
        if (storedLines() == 0) {
            close = true;
            return;
        }
        switch (Msg::yesNoCancel(config_.keepQuestion, u"提示"_s)) {
        case Msg::Answer::Yes:
            close = copyLines();
            break;
        case Msg::Answer::No:
            // A No discards the stored rows themselves, whether staged or in the draft table.
            emptyLines();
            close = true;
            break;
        default:
            break;
        }
    });
    return close;
}

// Date edits and stock box may be null, hence the test on `c`. An inner widget counts as its
// condition, since combos and date edits contain a line edit.
QWidget* PickerFrame::conditionWith(QWidget* focus) const {
    QList<QWidget*> conditions = boxes_;
    conditions << from_ << to_ << stockOnly_;
    for (QWidget* c : conditions)
        if (c && focus && (c == focus || c->isAncestorOf(focus)))
            return c;
    return nullptr;
}

void PickerFrame::searchFrom(QWidget* condition) {
    // What leaving the box does (a category typed by its initials becomes
    // its name) comes before the search, as it would on a click of 查询.
    if (const auto locate = locates_.constFind(condition);
        locate != locates_.cend() && !RunQuickLocate(*locate))
        return;
    // Conditions without a locate entry come straight here; a locate that fails ends the method
    // before the search.
    search();
    // If nothing was found the focus stays in the condition, ready to be changed.
    if (goods().isOpen() && !goods().isEmpty()) {
        DBGridEh1->setFocus(Qt::OtherFocusReason);
    }
}

void PickerFrame::keyPressEvent(QKeyEvent* event) {
    // Esc is the key of 取消(&C).
    if (event->key() == Qt::Key_Escape) {
        // Handled before QDialog sees the key, because its own Esc would close with the mark still
        // set and copy the lines.
        confirmed_ = false;
        close();
        return;
    }
    // Enter in a search condition lists what it finds and goes on to the
    // list, where the next Enter picks.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The keypad's Enter carries KeypadModifier, which is masked out above so that both keys
        // work. Enter outside a condition falls through to QDialog.
        if (QWidget* condition = conditionWith(focusWidget())) {
            searchFrom(condition);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Returning early without calling QDialog::done is what keeps the window open. `closed_` stops a
// further call from asking or copying a second time, and a dialog that is not visible is never
// asked about.
void PickerFrame::done(int result) {
    if (!closed_ && isVisible() && !closeQuery())
        return;
    closed_ = true;
    DBGridEh1->clearSort();
    DBGridEh2->clearSort();
    // The datasets outlive the dialog, so they are closed here and not left to its destruction.
    goods().close();
    lines().close();
    DM->FDQuery9->close();
    QDialog::done(result);
}

// The grid of picked lines, with only the price column's title left to the caller. The footer
// counts lines under the goods number and adds up quantity and total amount.
QList<GridColumn> PickedLineColumns(const QString& priceTitle) {
    const auto centre = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {u"ch_id"_s, u"串号"_s, 130, left, {}, GridFooter::label(u"合计："_s)},
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::count()},
        {u"spmc"_s, u"商品名称"_s, 130, left},
        {u"peijian"_s, u"附带配件"_s, 100, left},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"jhj"_s, priceTitle, 70, right, u"###0.00"_s},
        {u"sl"_s, u"数量"_s, 50, centre, {}, GridFooter::sum()},
        {u"zje"_s, u"总金额"_s, 80, right, u"###0.00"_s, GridFooter::sum()},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
    };
}

// Leaves listSql empty, which makes the box a plain edit. Setting it afterwards, as
// HoldingPickerConfig does for the colour, turns it into a combo.
PickerSearchBox SearchBox(const QString& name, const QString& caption, const QString& column) {
    PickerSearchBox b;
    b.name = name;
    b.caption = caption;
    b.column = column;
    return b;
}

// A base for pickers over `sprkinfo`. It leaves objectName, caption and goodsSelect untouched, so
// the caller fills those in before building the dialog.
PickerConfig HoldingPickerConfig() {
    PickerConfig c;
    PickerSearchBox colour = SearchBox(u"Cmbys"_s, u"颜　　色："_s, u"sprkinfo.ys"_s);
    colour.listSql = ColourNamesSql();
    colour.locate = LocateKind::ColourInitials;
    colour.locateHint = u"输入颜色拼音简码快速定位"_s;
    colour.quoteMessage = u"颜色名称栏里不能出现引号，否则无法快速查找！"_s;
    // One condition reads `kcxx.pyjm`, so the goodsSelect used with these boxes has to join `kcxx`
    // to `sprkinfo`.
    c.searchBoxes = {
        SearchBox(u"Edtspbh"_s, u"商品编号："_s, u"sprkinfo.spbh"_s),
        SearchBox(u"Edtspmc"_s, u"商品名称："_s, u"sprkinfo.spmc"_s),
        SearchBox(u"Edtpyjm"_s, u"拼音简码："_s, u"kcxx.pyjm"_s),
        SearchBox(u"Edtpeijian"_s, u"附带配件："_s, u"sprkinfo.peijian"_s),
        colour,
        SearchBox(u"Edtcd"_s, u"产　　地："_s, u"sprkinfo.cd"_s),
    };
    // A name that is not empty is what makes the constructor create the stock check box.
    c.stockCheckName = u"CheckBox1"_s;
    c.stockCheckCaption = u"只显示有库存"_s;
    c.stockCondition = u"sprkinfo.rksl>0"_s;
    c.goodsTable = u"sprkinfo"_s;
    // The join alone leaves the order to the plan, which differs between
    // the engines and as the rows change.
    c.goodsOrder = u"order by sprkinfo.id"_s;
    // Sends the picked lines to `templssp`; the `drafts` setting is then not read.
    c.staging = true;
    c.lineColumns = PickedLineColumns(u"单价"_s);
    // Turns on the duplicate check in confirm; an empty column name would skip it.
    c.serialColumn = u"ch_id"_s;
    c.noGoods = u"表格内没有要选择的商品！"_s;
    c.deleteEmpty = u"表格里没有可删除的明细数据！"_s;
    c.okEmpty = u"还没有选择明细商品，请在第一个表格内双击或按回车选取！"_s;
    c.keepQuestion = u"表格内所选商品是否要保存？"_s;
    return c;
}
