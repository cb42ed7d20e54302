/*
 * Shows the payroll as a list of months with the salary lines of the chosen month, and runs the
 * work on them: generating or deleting a month, entering bonuses and penalties, and opening the
 * record and detail windows. Toolbar entries reach the window's methods through callbacks held in
 * one static configuration. After bonus work the window reads its data again and restores the
 * selected month and line by value. The dialogs for generating and for searching share a base that
 * owns the year and month boxes; the search hands its condition back to the window, which loads
 * the months with a joined query.
 */
#include "payroll/frmyggz.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "payroll/frmyggz_info.h"
#include "payroll/frmyggz_jc_info.h"
#include "payroll/logic/payroll.h"
#include "purchase/billlist.h"
#include "purchase/linefields.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

// Wraps a method of the payroll window as a tool callback; a result such as a bool would be
// dropped. The cast is unchecked, so a configuration holding these callbacks may only be given to
// a Tfrmyggz.
template <class F> std::function<void(ListWindow&)> onPay(F member) {
    return [member](ListWindow& w) { (static_cast<Tfrmyggz&>(w).*member)(); };
}

ListConfig makeConfig() {
    ListConfig c;
    c.caption = u"员工工资及奖惩信息"_s;
    c.resizable = true;
    c.size = QSize(820, 520);
    c.name = u"DBGridEh1"_s;
    c.data = &TDM::FDQuery1;
    c.table = u"ygz"_s;
    c.select = u"select id,yf,jbgz,btgz,tcje,jcje,hjje from ygz"_s;
    c.order = u"order by yf desc,id desc"_s;
    c.key = u"yf"_s;
    c.columns = {BillNumberColumn(u"yf"_s, u"月份"_s, u"合计："_s, true),
                 BillMoneyColumn(u"jbgz"_s, u"基本工资"_s, 100),
                 BillMoneyColumn(u"btgz"_s, u"补贴工资"_s, 100),
                 BillMoneyColumn(u"tcje"_s, u"提成金额"_s, 100),
                 BillMoneyColumn(u"jcje"_s, u"奖惩金额"_s, 100),
                 BillMoneyColumn(u"hjje"_s, u"合计金额"_s, 110)};
    c.exporting = {.emptyMessage = u"表格内没有要导出的员工工资数据！"_s,
                   .confirmQuestion = u"确实要导出员工工资数据到EXCEL文件吗？"_s,
                   .fileName = u"员工工资数据"_s};
    c.printing = {u"yggz.rmf"_s, u"没有要打印的员工工资数据！"_s, u"      单据总数："_s, true};

    DetailGrid d;
    d.name = u"DBGridEh2"_s;
    d.data = &TDM::FDQuery2;
    d.table = u"ygz_info"_s;
    // ygxx supplies only the position zw; the other columns come from ygz_info. The two tables
    // stand side by side without a join, so without the condition in `fixed` each line would be
    // paired with every employee.
    d.select = u"select ygz_info.id,ygz_info.yf,ygz_info.gh,ygz_info.xm,ygxx.zw,ygz_info.jbgz,"
               u"ygz_info.btgz,ygz_info.tcje,ygz_info.jcje,ygz_info.hjje from ygz_info,ygxx"_s;
    // A line of an employee no longer listed is left out, though the
    // month's totals still count it.
    d.fixed = {u"ygz_info.gh=ygxx.gh"_s};
    d.order = u"order by ygz_info.gh,ygz_info.id"_s;
    // The yf of the current month row is what ygz_info.yf is matched with, so the lines belong to
    // the selected month.
    d.masterColumn = u"yf"_s;
    d.column = u"ygz_info.yf"_s;
    d.columns = SalaryLineColumns();
    d.hint = u"双击员工所在行，录入奖惩信息；单击鼠标右键，弹出高级菜单！"_s;
    d.height = 240;
    c.detail = d;

    // The double click on a line and its context menu do not pass through these entries and check
    // cwgl_yggzjc_addjc and cwgl_yggzjc_jcsearch themselves. A permission renamed here has to be
    // renamed in the constructor too.
    c.tools = {{.name = u"TBtnBuildGzb"_s,
                .caption = u"生成工资表(&G)"_s,
                .run = onPay(&Tfrmyggz::buildPayroll),
                .hint = u"生成员工工资表"_s,
                .permission = u"cwgl_yggzjc_gzb"_s},
               {.name = u"TBtnAddJc"_s,
                .caption = u"奖惩录入(&A)"_s,
                .run = onPay(&Tfrmyggz::addBonus),
                .hint = u"员工奖惩信息录入"_s,
                .permission = u"cwgl_yggzjc_addjc"_s},
               {.name = u"TBtnSearchJcInfo"_s,
                .caption = u"奖惩信息(&I)"_s,
                .run = onPay(&Tfrmyggz::showAllBonuses),
                .hint = u"查询所有员工奖惩信息"_s,
                .permission = u"cwgl_yggzjc_jcsearch"_s},
               {.name = u"TBtnDelete"_s,
                .caption = u"删除(&D)"_s,
                .run = onPay(&Tfrmyggz::removeMonth),
                .hint = u"删除选中月份的全部员工工资"_s,
                .permission = u"cwgl_yggzjc_delgzb"_s},
               Separator(),
               SearchTool(),
               RefreshTool(),
               ExportTool(u"导出Excel(&E)"_s),
               PrintTool(),
               {.name = u"TBtnyggzinfo"_s,
                .caption = u"工资明细表(&M)"_s,
                .run = onPay(&Tfrmyggz::showDetails),
                .hint = u"点击查看员工工资明细"_s,
                .permission = u"cwgl_yggzjc_gzmxinfo"_s},
               Separator(),
               CloseTool()};
    // The callback keeps a reference to the window. The dialog is made a child of that window, so
    // it does not outlive what it refers to.
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        auto& pay = static_cast<Tfrmyggz&>(w);
        return new Tfrmyggz_search([&pay](const SearchCondition& s) { return pay.applyMonthSearch(s); }, &w);
    };
    return c;
}

// The months as the month search lists them: those with a line, oldest first.
ListGrid searchedMonths() {
    // Takes over the dataset and columns of the window's own list, so a search result appears in
    // the same grid; only the query, its join and the order are replaced.
    ListGrid g = PayListConfig();
    // The search condition names ygz_info.yf, so that table has to be joined in. The join gives
    // one row per salary line, and `distinct` brings a month with 30 lines back to a single row.
    g.select =
        u"select distinct ygz.id,ygz.yf,ygz.jbgz,ygz.btgz,ygz.tcje,ygz.jcje,ygz.hjje from ygz,ygz_info"_s;
    g.fixed = {u"ygz.yf=ygz_info.yf"_s};
    g.order = u"order by ygz.yf,ygz.id"_s;
    return g;
}

// A money box that takes a minus sign too: a penalty is a negative amount.
class SignedMoneyBox : public NumberBox {
public:
    using NumberBox::NumberBox;

protected:
    // A minus typed without Ctrl or Alt skips NumberBox's own key handling and goes straight to
    // QLineEdit; other keys keep that handling. Where the minus stands is not looked at here:
    // save() leaves the judgement of the whole text to checkValue().
    void keyPressEvent(QKeyEvent* event) override {
        if (event->text() == u"-"_s && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        NumberBox::keyPressEvent(event);
    }
};

void fixedDialog(QDialog* d, const QString& caption) {
    d->setWindowTitle(caption);
    MakeFixedDialog(d);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Makes the row whose `column` holds `value` current, where there is one.
void selectBy(DataSet& rows, QStringView column, const QVariant& value) {
    // A null value means there was no row to remember. In that case, or with a closed dataset, the
    // current row stays as it is.
    if (value.isNull() || !rows.isOpen())
        return;
    const int at = rows.columns().find(column);
    // A column that is not found gives a negative index, which ends the loop before its first
    // pass. Of several equal values the first row wins.
    for (int i = 0; at >= 0 && i < rows.rowCount(); ++i) {
        if (rows.cell(i, at) == value) {
            rows.setCurrent(i);
            return;
        }
    }
}

// Null stands for a closed dataset or no current row, which selectBy() takes as nothing to
// restore.
QVariant currentValue(const DataSet& rows, QStringView column) {
    return rows.isOpen() && rows.current() >= 0 ? rows.currentRow().value(column) : QVariant();
}

// "<year> 年 <month> <tail>" in one row.
QWidget* monthRow(QWidget* parent, const PayMonthBoxes& boxes, const QString& tail) {
    // Adding the boxes to this layout makes them children of the row, so they move and show with
    // it.
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(boxes.year);
    h->addWidget(new QLabel(u"年"_s, row));
    h->addWidget(boxes.monthBox);
    h->addWidget(new QLabel(tail, row));
    return row;
}

} // namespace

// Built on first use and kept until the program ends, so windows and dialogs can hold a reference
// to it.
const ListConfig& PayListConfig() {
    static const ListConfig config = makeConfig();
    return config;
}

Tfrmyggz::Tfrmyggz(QWidget* parent) : ListWindow(PayListConfig(), parent) {
    // A double click on a salary line enters a bonus for it; its menu opens
    // the employee's records.
    DataGrid* lines = detailGrid();
    connect(lines, &DataGrid::rowDoubleClicked, this, [this] {
        if (CheckPermission(u"cwgl_yggzjc_addjc"))
            addBonus();
    });
    auto* menu = new QMenu(this);
    menu->setObjectName(u"PopupMenu1"_s);
    QAction* records = menu->addAction(u"当前员工奖惩信息查询(&I)"_s);
    records->setObjectName(u"SubMenu_JCSearch"_s);
    connect(records, &QAction::triggered, this, [this] {
        if (CheckPermission(u"cwgl_yggzjc_jcsearch"))
            showEmployeeBonuses();
    });
    // With this policy the grid emits the signal instead of handling the menu itself. popup()
    // wants screen coordinates, so the position is mapped from the grid's viewport.
    lines->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lines, &QWidget::customContextMenuRequested, this,
            [lines, menu](const QPoint& at) { menu->popup(lines->viewport()->mapToGlobal(at)); });
}

// The dialog is accepted only after a month was generated, so cancelling costs no reload.
void Tfrmyggz::buildPayroll() {
    Tfrmyggz_build dialog(this);
    if (OpenModal(dialog) == QDialog::Accepted)
        load();
}

void Tfrmyggz::addBonus() {
    DataSet& lines = *DM->FDQuery2;
    if (!lines.isOpen() || lines.isEmpty()) {
        Msg::info(u"没有要录入奖惩信息的员工！"_s);
        return;
    }
    const Row& line = lines.currentRow();
    {
        // The dialog stays open after each saved entry and is left through 取消, so its result says
        // nothing about whether something was saved; the lists are read again in either case. The
        // inner scope destroys the dialog first.
        Tfrmyggz_jc_add dialog(line.text(u"gh"), line.text(u"xm"), this);
        OpenModal(dialog);
    }
    // The entries changed their months' lines and totals.
    reread();
}

void Tfrmyggz::showAllBonuses() {
    // showEmployeeBonuses() sets this shared flag and does not put it back, so it has to be
    // cleared here before the records window is built.
    JcInfoForEmployee = false;
    {
        Tfrmyggz_jc_info records(this);
        OpenModal(records);
    }
    // A deleted entry changed its month's figures.
    reread();
}

void Tfrmyggz::showEmployeeBonuses() {
    DataSet& lines = *DM->FDQuery2;
    if (!lines.isOpen() || lines.isEmpty()) {
        Msg::info(u"没有要查询的员工！"_s);
        return;
    }
    // Both shared values are set before the records window is constructed; the number is that of
    // the current salary line.
    JcInfoForEmployee = true;
    JcInfoEmployeeNo = lines.currentRow().text(u"gh");
    {
        Tfrmyggz_jc_info records(this);
        OpenModal(records);
    }
    reread();
}

void Tfrmyggz::showDetails() {
    Tfrmyggz_info details(this);
    OpenModal(details);
}

void Tfrmyggz::removeMonth() {
    if (!hasRows()) {
        Msg::info(u"没有要删除的员工月工资数据！"_s);
        return;
    }
    // The month is copied out first, so the question, the deletion and its messages all name the
    // same one, whatever happens to the list later.
    const QString month = list().currentRow().text(u"yf");
    if (!Msg::yesNo(u"确实要删除所有员工【%1】月的工资数据吗？"_s.arg(month), u"提示"_s,
                    Msg::Icon::Information))
        return;
    // The position is remembered rather than the month, since the month itself will be gone after
    // the deletion.
    const int at = list().current();
    const bool removed = Msg::guard(BusyTexts::Of(u"【%1】月的工资数据"_s.arg(month), u"删除"_s), [&] {
        HourglassGuard hourglass;
        DeletePayrollMonth(DM->db(), month);
    });
    if (!removed)
        return;
    // Guarded apart from the deletion: the month is already gone, so an error while reading the
    // list again does not hold back the success message.
    Msg::guard([&] { list().refresh(); });
    // The old position now holds the month that followed. If the last of 5 months was deleted,
    // `at` is 4 and 4 rows remain, so min(4, 3) selects the new last row.
    if (list().isOpen() && !list().isEmpty())
        list().setCurrent(std::min(at, list().rowCount() - 1));
    Msg::info(u"当前选择月工资数据删除成功！"_s);
}

void Tfrmyggz::reread() {
    DataSet& months = list();
    if (!months.isOpen()) {
        // A month search that failed left no list to read again.
        refresh();
        return;
    }
    DataSet& lines = *DM->FDQuery2;
    // Both values are taken before the refresh, which may move the current rows.
    const QVariant month = currentValue(months, u"yf");
    const QVariant line = currentValue(lines, u"id");
    if (!Msg::guard([&] { months.refresh(); }))
        return;
    // The month has to come first: the lines follow the current month, so the id of the old line
    // can be found only once its month is current again. A month or line that no longer exists
    // leaves the selection where the refresh put it.
    selectBy(months, u"yf", month);
    selectBy(lines, u"id", line);
}

// The result goes back to the search dialog, which closes only on true. The query description is
// built at the first search and reused.
bool Tfrmyggz::applyMonthSearch(const SearchCondition& condition) {
    static const ListGrid months = searchedMonths();
    return LoadGrid(months, condition);
}

// ---- generating a month

PayMonthDialog::PayMonthDialog(const QString& caption, const QString& yearName, QWidget* parent)
    : BaseDialog(parent) {
    fixedDialog(this, caption);
    // Made here so that the boxes exist when a subclass constructor places them with monthRow()
    // and then calls arrange().
    boxes_ = PayMonthBoxes::make(this, yearName);
}

// To be called once, at the end of a subclass constructor: it installs the dialog's layout around
// `month`, which must already hold the boxes. `run` is what the OK button calls; that method
// decides itself whether to accept the dialog.
void PayMonthDialog::arrange(QWidget* month, const QString& okName, const QString& okCaption,
                             const QString& cancelName, void (PayMonthDialog::*run)()) {
    auto* ok = button(this, okName, okCaption);
    auto* cancel = button(this, cancelName, u"取消(&C)"_s);
    connect(ok, &QPushButton::clicked, this, run);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(month);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Enter walks from the year to the month and on to the button.
    setTabOrder(boxes_.year, boxes_.monthBox);
    setTabOrder(boxes_.monthBox, ok);
}

void PayMonthDialog::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Only a show by the program resets the boxes; restoring a minimised window must not touch a
    // month already chosen.
    if (!event->spontaneous())
        boxes_.reset();
}

Tfrmyggz_build::Tfrmyggz_build(QWidget* parent) : PayMonthDialog(u"生成月工资表"_s, u"DTDate"_s, parent) {
    auto* month = new QWidget(this);
    auto* v = new QVBoxLayout(month);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(u"要生成工资表的月份："_s, month));
    v->addWidget(monthRow(month, boxes_, u"月份的工资表"_s));
    // arrange() takes a pointer to a method of the base, hence the cast. Calling through it is
    // valid because `this` really is a Tfrmyggz_build.
    arrange(month, u"BtnOk"_s, u"确定(&O)"_s, u"BtnCancel"_s,
            static_cast<void (PayMonthDialog::*)()>(&Tfrmyggz_build::runGenerate));
}

// Asks once for a new month and twice for one that exists: whether to replace it, then whether to
// generate. A refusal or an error returns false and leaves the dialog open for another month.
bool Tfrmyggz_build::generate() {
    const QString m = month();
    bool exists = false;
    // A failed check must end here: `exists` would still be false, and the question about
    // replacing an existing payroll would be skipped.
    if (!Msg::guard([&] { exists = PayrollExists(DM->db(), m); }))
        return false;
    if (exists &&
        !Msg::yesNo(
            m +
            u"月份的工资表已经存在，确实要重新生成该月份的工资表吗？\r\r如果重新生成工资表，则以员工当前工资为依据！"_s))
        return false;
    if (!Msg::yesNo(u"确实要生成%1月份的工资表吗？"_s.arg(m), u"提示"_s, Msg::Icon::Information))
        return false;
    const bool done = Msg::guard(BusyTexts::Of(u"%1月份的工资表"_s.arg(m), u"生成"_s), [&] {
        HourglassGuard hourglass;
        GeneratePayroll(DM->db(), m);
    });
    if (!done)
        return false;
    Msg::info(u"操作成功！"_s);
    // Accepting is what makes buildPayroll() reload the list.
    accept();
    return true;
}

// ---- entering a bonus or penalty

Tfrmyggz_jc_add::Tfrmyggz_jc_add(const QString& employeeNo, const QString& name, QWidget* parent)
    : BaseDialog(parent), employeeNo_(employeeNo), name_(name) {
    fixedDialog(this, u"添加员工奖惩信息"_s);
    QString position, hired;
    // Position and hire date are only shown. If the read fails or the number is not found, both
    // stay empty and an entry can still be made.
    Msg::guard([&] {
        if (const std::optional<Row> e =
                DM->db().first(u"select zw,rzrq from ygxx where gh=?"_s, {employeeNo})) {
            position = e->text(u"zw");
            // Only the first ten characters are parsed: "2020-03-05 00:00:00" shows as 2020-03-05.
            // A text that gives no valid date is shown as stored.
            const QDate d = QDate::fromString(e->text(u"rzrq").left(10), u"yyyy-MM-dd"_s);
            hired = d.isValid() ? d.toString(u"yyyy-MM-dd"_s) : e->text(u"rzrq");
        }
    });
    auto label = [this](const QString& objectName, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(objectName);
        return l;
    };
    date_ = new QDateEdit(QDate::currentDate(), this);
    date_->setObjectName(u"DTDate"_s);
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(u"yyyy-MM-dd"_s);
    amount_ = new SignedMoneyBox(NumberBox::Kind::Money, u"0"_s, this);
    amount_->setObjectName(u"Edtjcje"_s);
    // Starts empty, and save() asks for an amount as long as the text is empty.
    amount_->setText(QString());
    amount_->setInvalidMessage(u"输入的不是货币型数据！请检查。"_s);
    amount_->setSelectAllOnClick(true);
    reason_ = new QLineEdit(this);
    reason_->setObjectName(u"Edtshiyou"_s);
    // A click takes the whole reason, to be typed over at once.
    SelectAllOnClick(reason_);
    ok_ = button(this, u"Btnok"_s, u"确定(&O)"_s);
    auto* close = button(this, u"Btnclose"_s, u"取消(&C)"_s);
    connect(ok_, &QPushButton::clicked, this, &Tfrmyggz_jc_add::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QGridLayout;
    const QList<std::pair<QString, QWidget*>> rows = {{u"工    号："_s, label(u"Lblgh"_s, employeeNo)},
                                                      {u"姓    名："_s, label(u"Lblname"_s, name)},
                                                      {u"职    务："_s, label(u"Lblzw"_s, position)},
                                                      {u"入职日期："_s, label(u"Lblrzrq"_s, hired)},
                                                      {u"奖惩日期："_s, date_},
                                                      {u"奖惩金额："_s, amount_},
                                                      {u"事    由："_s, reason_}};
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(new QLabel(rows[i].first, this), i, 0, Qt::AlignRight);
        form->addWidget(rows[i].second, i, 1);
    }
    auto* note = new QLabel(u"如果是扣减金额，请输入负数！"_s, this);
    note->setStyleSheet(u"color: red"_s);
    // Row 5 is the amount, counting from 0 in `rows`. A row inserted above it has to move this
    // number too.
    form->addWidget(note, 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(date_, amount_);
    setTabOrder(amount_, reason_);
    setTabOrder(reason_, ok_);
    setTabOrder(ok_, close);
}

void Tfrmyggz_jc_add::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // The date is already today, so typing starts at the amount.
    if (!event->spontaneous())
        amount_->setFocus();
}

// Returns true only when the entry was stored. The dialog then stays open with its date, while
// amount and reason are cleared for another entry for the same employee.
bool Tfrmyggz_jc_add::save() {
    const QString text = amount_->text().trimmed();
    if (text.isEmpty()) {
        Msg::info(u"请输入奖惩金额！"_s);
        amount_->setFocus();
        return false;
    }
    // Has to pass before money() is dereferenced for the entry below.
    if (!amount_->checkValue())
        return false;
    if (!Msg::yesNo(u"员工〖%1〗奖惩金额【%2】元，是否确认？"_s.arg(name_, text)))
        return false;
    // The reason is taken as typed and may be empty; the operator is the one currently logged on.
    const BonusEntry entry{date_->date(), employeeNo_, *amount_->money(), reason_->text(), CurrentOperator};
    const bool saved = Msg::guard(BusyTexts::Of(u"员工〖%1〗的奖惩信息"_s.arg(name_), u"保存"_s), [&] {
        HourglassGuard hourglass;
        AddBonusEntry(DM->db(), entry);
    });
    if (!saved)
        return false;
    Msg::info(u"奖惩金额添加成功！您需要重新生成该奖惩月的工资表！"_s);
    amount_->clear();
    reason_->clear();
    amount_->setFocus();
    return true;
}

// ---- the month search

Tfrmyggz_search::Tfrmyggz_search(Apply apply, QWidget* parent)
    : PayMonthDialog(u"查询"_s, u"DTYear"_s, parent), apply_(std::move(apply)) {
    auto* group = new QGroupBox(u"员工工资查询"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    auto* g = new QHBoxLayout(group);
    g->addWidget(new QLabel(u"查询年月份"_s, group));
    g->addWidget(monthRow(group, boxes_, u"月份"_s));
    // Same cast to the base as in the generating dialog, valid because the object is a
    // Tfrmyggz_search.
    arrange(group, u"SearchBtn"_s, u"查询(&S)"_s, u"CancelBtn"_s,
            static_cast<void (PayMonthDialog::*)()>(&Tfrmyggz_search::search));
}

void Tfrmyggz_search::search() {
    // The column is that of the salary lines, which the query from searchedMonths() joins in. A
    // month without lines is therefore not found, even if it has a row in ygz.
    const SearchCondition condition =
        SearchWhereBuilder(MatchMode::Exact).equals(u"ygz_info.yf"_s, boxes_.month()).result();
    SetSearchWhere(condition);
    // A failed load leaves the dialog open for another try, though the condition has already been
    // stored.
    if (!apply_ || apply_(condition))
        accept();
}
