/*
 * Three sales rankings share one window class here, each set up by its own configuration object,
 * and one search dialog serves them all. The query button, the Enter key, the refresh and the
 * dialog all end in run(), which checks N from the count box, has Ranking() build the statement
 * and opens it on the query the grid shows. The dialog only gathers criteria and hands them back
 * to the window, so N comes from the window's box for a search as well.
 */
#include "analysis/rankings.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/namelists.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The grid reads the same FDQuery1 that run() opens through the configuration, so the data source
// is named in this one place for all three rankings.
EnquiryView rankingView(const QString& templateName, const QList<GridColumn>& columns) {
    EnquiryView v;
    v.grid.name = u"DBGridEh1"_s;
    v.grid.data = &TDM::FDQuery1;
    v.grid.columns = columns;
    v.grid.printing = {templateName, u"没有可打印的数据！"_s, QString(), true, false};
    v.grid.exporting = {.emptyMessage = u"表格内没有可导出的数据！"_s};
    return v;
}

GridColumn marginColumn() {
    return {.field = u"mll"_s,
            .title = u"毛利率(%)"_s,
            .width = 80,
            .alignment = Qt::AlignRight | Qt::AlignVCenter,
            .format = u"###0.00%"_s};
}

// Appended with + to the goods and salesman columns; the customer ranking goes without them.
QList<GridColumn> commissionColumns() {
    return {MoneyColumn(u"gdtcje"_s, u"固定提成"_s), MoneyColumn(u"sjtcje"_s, u"售价提成"_s),
            MoneyColumn(u"lrtcje"_s, u"利润提成"_s), MoneyColumn(u"ztcje"_s, u"总提成金额"_s, 90)};
}

} // namespace

// Built on the first call and kept for the life of the program, which the windows rely on because
// they hold only a reference to it. The values are positional and must follow the member order of
// RankingConfig: many neighbours are strings, so two swapped ones would still compile. The empty
// last value is nameSql, which makes the search dialog offer a plain text field for the name.
const RankingConfig& GoodsRankingConfig() {
    static const RankingConfig c{
        RankingKind::Goods,
        u"商品销售排行榜"_s,
        u"30"_s,
        u"点击查询销售前X名的商品"_s,
        u"商品销售排行前%1名的资料"_s,
        rankingView(
            u"spxsindex.rmf"_s,
            QList<GridColumn>{TextColumn(u"spbh"_s, u"商品编号"_s, 90, GridFooter::label(u"合计："_s)),
                              TextColumn(u"spmc"_s, u"商品名称"_s, 140, GridFooter::count()),
                              TextColumn(u"peijian"_s, u"附带配件"_s, 100), SumColumn(u"sl"_s, u"销售数量"_s),
                              MoneyColumn(u"zje"_s, u"销售总金额"_s, 90), MoneyColumn(u"lr"_s, u"利润"_s)} +
                commissionColumns()),
        u"日    期："_s,
        {u"Edtspmc"_s, LocateKind::CustomerInitials, {}, {}},
        u"商品名称："_s,
        {}};
    return c;
}

// The static keeps the SQL text of the customer names, not the names themselves; the dialog runs
// it each time it is built, so the list is read afresh for each search.
const RankingConfig& CustomerRankingConfig() {
    static const RankingConfig c{
        RankingKind::Customers,
        u"客户销售排行榜"_s,
        u"10"_s,
        u"点击查询销售前X名的客户"_s,
        u"客户销售排行前%1名的资料"_s,
        rankingView(u"khxsindex.rmf"_s,
                    {TextColumn(u"khmc"_s, u"客户名称"_s, 160, GridFooter::label(u"合计："_s)),
                     SumColumn(u"sl"_s, u"销售数量"_s), MoneyColumn(u"zje"_s, u"销售总金额"_s, 90),
                     MoneyColumn(u"lr"_s, u"利润"_s), marginColumn()}),
        u"销售日期："_s,
        Renamed(CustomerLocate, u"Cmbkhmc"_s),
        u"客户名称："_s,
        CustomerNamesSql()};
    return c;
}

const RankingConfig& SalesmanRankingConfig() {
    static const RankingConfig c{
        RankingKind::Salesmen,
        u"营业员销售排行榜"_s,
        u"10"_s,
        u"点击查询销售排行前X名的营业员"_s,
        u"营业员销售排行前%1名的资料"_s,
        rankingView(u"ygxsindex.rmf"_s,
                    QList<GridColumn>{TextColumn(u"xm"_s, u"营业员"_s, 100, GridFooter::label(u"合计："_s)),
                                      SumColumn(u"sl"_s, u"销售数量"_s),
                                      MoneyColumn(u"zje"_s, u"销售总金额"_s, 90),
                                      MoneyColumn(u"lr"_s, u"销售利润"_s), marginColumn()} +
                        commissionColumns()),
        u"销售日期："_s,
        Renamed(EmployeeLocate, u"Cmbyyy"_s),
        u"营 业 员："_s,
        EmployeeNamesSql()};
    return c;
}

RankingWindow::RankingWindow(const RankingConfig& config, QWidget* parent)
    : EnquiryWindow(config.caption, QSize(820, 520), parent), config_(config) {
    QToolBar* bar = toolBar();
    AddTool(bar, u"TBtnSearch"_s, u"查找(&S)"_s, [this] { search(); });
    AddTool(bar, u"TBtnRefresh"_s, u"刷新(&R)"_s, [this] { refresh(); });
    // Works on a copy of the export options because the file name depends on N at the moment of
    // the click: with 30 in the goods window, %1 gives 商品销售排行前30名的资料.
    AddTool(bar, u"TBtnExport"_s, u"导出Excel(&E)"_s, [this] {
        GridExport options = config_.view.grid.exporting;
        options.fileName = config_.exportName.arg(count_->text().trimmed());
        ExportGridToExcel(*views_->grid(0), options);
    });
    AddTool(bar, u"TBtnPrint"_s, u"打印(&P)"_s, [this] { views_->print(this); });
    AddTool(bar, u"TBtnClose"_s, u"关闭(&X)"_s, [this] { close(); });
    bar->addSeparator();
    bar->addWidget(new QLabel(u"销售排行前"_s, bar));
    count_ = new QLineEdit(bar);
    count_->setObjectName(u"EdtIndex"_s);
    count_->setMaximumWidth(Scaled(50));
    // Keeps out signs and letters but accepts an empty box and numbers of any length, so the focus
    // check and run() still have to test the value.
    count_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), count_));
    count_->installEventFilter(this);
    bar->addWidget(count_);
    bar->addWidget(new QLabel(u"名"_s, bar));
    QToolButton* top = AddTool(bar, u"BtnSearch"_s, u"查询(&Q)"_s, [this] { topN(); });
    top->setToolTip(config_.buttonHint);
    // The switch holds a single view, hence the index 0 used elsewhere. The tool actions above
    // reach views_ only when clicked, by which time it exists.
    views_ = std::make_unique<ViewSwitch>(QList<EnquiryView>{config_.view}, this, nullptr, body());
    closeOnDone(views_.get());
}

// Watches only the count box; whatever it does not consume goes on to the base class.
bool RankingWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == count_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                topN();
                // Consumes the key, since a line edit passes Enter on to its dialog, which could
                // then press a default button as well.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const QString t = count_->text().trimmed();
            // An empty box or a plain 0 falls back to the configured default, for example 10 for
            // customers.
            if (t.isEmpty() || t == u"0"_s)
                count_->setText(config_.defaultCount);
            bool ok = false;
            // With the validator admitting digits only, this catches numbers too large for an int:
            // 9999999999 fails, while 2147483647 still passes.
            count_->text().trimmed().toInt(&ok);
            if (!ok) {
                Msg::error(u"输入的不是整数！请检查。"_s, u"提示"_s);
                count_->setFocus();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Done on release because the press places the cursor and would clear a selection made
            // earlier.
            count_->selectAll();
        }
    }
    return BaseDialog::eventFilter(watched, event);
}

// Returns false when N is refused or the statement does not open. A refused N is reported here and
// stops before the query is touched, so the rows already shown stay unless the caller closes them.
bool RankingWindow::run(const RankingCriteria& criteria) {
    int n = 0;
    try {
        n = RankingCount(count_->text());
    } catch (const RankingCountError& e) {
        Msg::info(e.message, u"提示"_s);
        count_->setFocus();
        return false;
    }
    return OpenStatement(config_.view.grid.data, Ranking(config_.kind, criteria, n));
}

// Criteria are not kept between runs, so this also drops the conditions of an earlier search.
void RankingWindow::topN() {
    run({});
}

// Resets N before running, because run() reads it from the box: a goods window showing 5 goes back
// to 30.
void RankingWindow::refresh() {
    count_->setText(config_.defaultCount);
    run({});
}

// Unlike topN(), a failed search empties the grid, so that the earlier ranking cannot be taken for
// the result of the new conditions.
bool RankingWindow::rankSearched(const RankingCriteria& criteria) {
    const bool ok = run(criteria);
    if (!ok)
        views_->data(0).close();
    return ok;
}

void RankingWindow::search() {
    RankingSearchDialog dialog(config_, *this);
    OpenModal(dialog);
}

RankingSearchDialog::RankingSearchDialog(const RankingConfig& config, RankingWindow& window)
    : BaseDialog(&window), window_(window) {
    // metaObject() is virtual, so the name follows the concrete window, for example
    // Tfrmspxs_index_search, and differs between the three rankings.
    setObjectName(QString::fromLatin1(window.metaObject()->className()) + u"_search"_s);
    setWindowTitle(u"查询"_s);
    auto* form = new QGridLayout(this);
    // The range starts as the last 30 days up to today.
    auto* from = new QDateEdit(QDate::currentDate().addDays(-30), this);
    auto* to = new QDateEdit(QDate::currentDate(), this);
    from->setObjectName(u"DTP1"_s);
    to->setObjectName(u"DTP2"_s);
    for (QDateEdit* d : {from, to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    form->addWidget(new QLabel(config.dateLabel, this), 0, 0);
    form->addWidget(from, 0, 1);
    form->addWidget(new QLabel(u"至"_s, this), 0, 2);
    form->addWidget(to, 0, 3);

    auto* warehouse = new QComboBox(this);
    warehouse->setObjectName(u"Cmbchck"_s);
    warehouse->setEditable(true);
    warehouse->addItems(NameList(WarehouseNamesSql()));
    // Filling an empty combo box selects its first entry; this clears it so that no warehouse is
    // set until the user chooses or types one.
    warehouse->setCurrentIndex(-1);
    AttachLocate(warehouse, Renamed(WarehouseLocate, u"Cmbchck"_s));
    form->addWidget(new QLabel(u"出货仓库："_s, this), 1, 0);
    form->addWidget(warehouse, 1, 1, 1, 3);

    QWidget* name;
    // The configuration decides the kind of widget: without a name list a line edit, otherwise an
    // editable combo box with quick locate. Both are held as QWidget so that layout and object
    // name are handled once below.
    if (config.nameSql.isEmpty()) {
        auto* edit = new QLineEdit(this);
        name = edit;
    } else {
        auto* box = new QComboBox(this);
        box->setEditable(true);
        box->addItems(NameList(config.nameSql));
        box->setCurrentIndex(-1);
        AttachLocate(box, config.nameBox);
        name = box;
    }
    name->setObjectName(config.nameBox.name);
    form->addWidget(new QLabel(config.nameLabel, this), 2, 0);
    form->addWidget(name, 2, 1, 1, 3);
    if (config.nameSql.isEmpty())
        form->addWidget(new QLabel(u"↑“商品名称”支持模糊查找"_s, this), 3, 1, 1, 3);

    auto* ok = new QPushButton(u"查询(&S)"_s, this);
    ok->setObjectName(u"BtnSave"_s);
    auto* exit = new QPushButton(u"退出(&X)"_s, this);
    exit->setObjectName(u"BtnExit"_s);
    form->addWidget(ok, 4, 1);
    form->addWidget(exit, 4, 3);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The captured widgets are children of the dialog and live as long as the connection does.
    connect(ok, &QPushButton::clicked, this, [this, from, to, warehouse, name] {
        RankingCriteria c;
        // A search from here carries its date range every time, whereas topN() and refresh() pass
        // default criteria.
        c.dated = true;
        c.from = from->date();
        c.to = to->date();
        c.warehouse = warehouse->currentText();
        // A null result means the line edit was built, as only these two types occur, and that
        // makes the static_cast below valid.
        auto* box = qobject_cast<QComboBox*>(name);
        c.name = box ? box->currentText() : static_cast<QLineEdit*>(name)->text();
        // Closes whether or not the ranking could be read.
        window_.rankSearched(c);
        accept();
    });
}
