/*
 * Shows the sold serials in a grid, narrows them by one criterion at a time and keeps the row the
 * user settles on. The grid displays a dataset that belongs to the global DM, so the dialog opens
 * it on first show, refills it on each search and closes it again when it finishes. The index
 * chosen in the combo box drives the rest: it decides which inputs are visible and which column
 * and kind of condition a search uses. The picked row is copied out before the dialog closes,
 * because closing also closes the dataset.
 */
#include "repair/frmwxsl_sl_select.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/searchwhere.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

DataSet& sold() {
    return *DM->FDQuery4;
}

// Caption and column of each criterion; the last is the sale date.
const struct {
    // The entries fill the combo box in this order, so a combo index is also an index into this
    // table.
    const char16_t* caption;
    const char16_t* column;
} Criteria[] = {
    {u"客户名称", u"khmc"}, {u"商品编号", u"spbh"}, {u"商品名称", u"spmc"}, {u"附带配件", u"peijian"},
    {u"颜色", u"ys"},       {u"经手人", u"xsjsr"},  {u"串号", u"ch_id"},    {u"出货仓库", u"chck"},
    {u"销售单号", u"xsid"}, {u"销售日期", u"xsrq"},
};
// With ten entries this is 9, the index of xsrq. An entry added after the sale date would move the
// date inputs to the wrong criterion.
constexpr int DateCriterion = std::size(Criteria) - 1;

// The first load and every search share this select and order, so a search changes which rows
// appear but not their columns or order; the highest id comes first.
const QString SoldSelect = u"select * from xsspinfo"_s;
const QString SoldOrder = u"order by id desc"_s;

} // namespace

Tfrmwxsl_sl_select::Tfrmwxsl_sl_select(QWidget* parent) : QDialog(parent) {
    setWindowTitle(u"选择要维修的手机"_s);
    resize(Scaled(QSize(860, 480)));
    auto* layout = new QVBoxLayout(this);
    DBGridEh1 = Named(new DataGrid(this), u"DBGridEh1");
    const auto text = [](const QString& f, const QString& t, int w) {
        return GridColumn{.field = f, .title = t, .width = w};
    };
    DBGridEh1->setColumns({
        text(u"xsid"_s, u"销售单号"_s, 110),
        text(u"spbh"_s, u"商品编号"_s, 80),
        text(u"spmc"_s, u"商品名称"_s, 110),
        text(u"peijian"_s, u"附带配件"_s, 80),
        text(u"ys"_s, u"颜色"_s, 50),
        {.field = u"dj"_s, .title = u"单价"_s, .width = 70, .format = u"###0.00"_s},
        text(u"ch_id"_s, u"串号"_s, 120),
        text(u"xsrq"_s, u"销售日期"_s, 80),
        text(u"khmc"_s, u"客户名称"_s, 90),
        text(u"chck"_s, u"出货仓库"_s, 70),
        text(u"xsjsr"_s, u"经手人"_s, 60),
    });
    // The grid is only attached here; the rows are loaded in showEvent().
    DBGridEh1->setDataSet(&sold());
    layout->addWidget(DBGridEh1, 1);

    auto* bar = new QHBoxLayout;
    CmbTj = Named(new QComboBox(this), u"CmbTj");
    for (const auto& c : Criteria)
        CmbTj->addItem(QString::fromUtf16(c.caption));
    Lblbh = new QLabel(u"包含"_s, this);
    EdtSearch = Named(new QLineEdit(this), u"EdtSearch");
    EdtSearch->setToolTip(u"输入部分或全部关键词查询"_s);
    DTP1 = Named(new QDateEdit(QDate::currentDate().addDays(-7), this), u"DTP1");
    Lblto = new QLabel(u"至"_s, this);
    DTP2 = Named(new QDateEdit(QDate::currentDate(), this), u"DTP2");
    for (QDateEdit* d : {DTP1, DTP2}) {
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
        d->setCalendarPopup(true);
    }
    auto* find = Named(new QPushButton(u"查询(&S)"_s, this), u"SearchBtn");
    auto* ok = Named(new QPushButton(u"选定(&O)"_s, this), u"BtnOK");
    auto* cancel = Named(new QPushButton(u"取消(&C)"_s, this), u"BtnCancel");
    for (QWidget* w :
         std::initializer_list<QWidget*>{CmbTj, Lblbh, EdtSearch, DTP1, Lblto, DTP2, find, ok, cancel})
        bar->addWidget(w);
    layout->addLayout(bar);

    connect(CmbTj, &QComboBox::currentIndexChanged, this, &Tfrmwxsl_sl_select::criterionChanged);
    connect(EdtSearch, &QLineEdit::returnPressed, this, &Tfrmwxsl_sl_select::search);
    connect(find, &QPushButton::clicked, this, &Tfrmwxsl_sl_select::search);
    connect(ok, &QPushButton::clicked, this, &Tfrmwxsl_sl_select::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &Tfrmwxsl_sl_select::choose);
    CmbTj->setCurrentIndex(0);
    // The first addItem() already made index 0 current, so setting it again emits no signal. This
    // direct call is what hides the date inputs at the start.
    criterionChanged();
    CmbTj->installEventFilter(this);
}

bool Tfrmwxsl_sl_select::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the criterion goes on to the words to look for, while they are asked.
    if (watched == CmbTj && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && EdtSearch->isVisible()) {
            EdtSearch->setFocus();
            // Returning true consumes the key; otherwise it would travel on to the dialog, where
            // Enter can click a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmwxsl_sl_select::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event can come more than once, and a repeated load would replace the user's search
    // result with the full list.
    if (shown_)
        return;
    shown_ = true;
    Msg::guard([] {
        HourglassGuard hourglass;
        sold().reload(FilteredQuery(SoldSelect, {}, {}, SoldOrder));
    });
}

void Tfrmwxsl_sl_select::criterionChanged() {
    const bool dates = CmbTj->currentIndex() == DateCriterion;
    Lblbh->setVisible(!dates);
    EdtSearch->setVisible(!dates);
    for (QWidget* w : std::initializer_list<QWidget*>{DTP1, Lblto, DTP2})
        w->setVisible(dates);
}

void Tfrmwxsl_sl_select::search() {
    // With no current entry the index is -1, which must not reach the Criteria lookup below.
    const int at = CmbTj->currentIndex();
    if (at < 0) {
        Msg::info(u"请选择查询依据！"_s);
        return;
    }
    SearchWhereBuilder where(MatchMode::Fuzzy);
    // Index 9 gives xsrq and a date range, index 6 gives ch_id and a serial condition, and the
    // rest, such as 0 for khmc, a text condition.
    const QString column = QString::fromUtf16(Criteria[at].column);
    if (at == DateCriterion)
        where.dateRange(column, DTP1->date(), DTP2->date());
    else if (column == u"ch_id"_s)
        where.serial(column, EdtSearch->text());
    else
        where.text(column, EdtSearch->text(), EmptyInput::Match);
    const SearchCondition condition = where.result();
    SetSearchWhere(condition);
    // After a failed reload the dataset is closed, so choose() finds nothing to take and no row
    // from an earlier search can pass for a result.
    if (!Msg::guard([&] {
            HourglassGuard hourglass;
            sold().reload(FilteredQuery(SoldSelect, condition.where, {}, SoldOrder), condition.params);
        }))
        sold().close();
}

void Tfrmwxsl_sl_select::choose() {
    if (sold().isOpen() && !sold().isEmpty() && sold().current() >= 0) {
        // This has to precede accept(), which runs done() and closes the dataset the row comes
        // from.
        chosen_ = sold().currentRow();
        accept();
        return;
    }
    reject();
}

// Both accept() and reject() end here, so the dataset is released whichever way the dialog is
// left. The sort is cleared while the dataset is still open.
void Tfrmwxsl_sl_select::done(int result) {
    DBGridEh1->clearSort();
    sold().close();
    QDialog::done(result);
}
