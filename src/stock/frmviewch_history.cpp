/*
 * Looks up the ledger rows of a handset serial and reprints the bill behind the selected row.
 * findSerial turns the typed text into a fuzzy or exact condition for the list, which stays closed
 * until the first search. viewBill uses the row's bj code to find an entry in LedgerBills, opens
 * the bill number and the bill's lines in two datasets of the data module, and hands them to
 * PrintBillReport. Those datasets are shared, so they are closed before each use and again when
 * the window ends.
 */
#include "stock/frmviewch_history.h"

#include "app/logic/dm.h"
#include "kit/text/serial.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "purchase/billprint.h"
#include "purchase/linefields.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

Tfrmviewch_history& history(ListWindow& w) {
    return static_cast<Tfrmviewch_history&>(w);
}

const QString NoSerial = u"请输入要查询的手机串号！"_s;

// The bill behind a ledger row, by the row's ledger code.
struct LedgerBill {
    // Compared with the bj field of the ledger row, so the two must match exactly.
    const char16_t* code;
    const BillPrint* print;
    // Receipt lines keep their price in jhj and the other three kinds in dj; viewBill puts this
    // name into the select for the lines.
    const char16_t* priceColumn;
};
const LedgerBill LedgerBills[] = {
    {u"rk", &ReceiptBillPrint, u"jhj"},
    {u"tk", &ReturnBillPrint, u"dj"},
    {u"xs", &SalesOutBillPrint, u"dj"},
    {u"ts", &SalesReturnBillPrint, u"dj"},
};

ListConfig makeSerialHistoryConfig() {
    const auto centre = Qt::AlignCenter;
    ListConfig c;
    c.caption = u"手机串号综合查询"_s;
    c.resizable = true;
    c.size = QSize(900, 520);
    c.data = &TDM::FDQuery1;
    c.table = u"spzhd"_s;
    // id and bj have no grid column but must stay in the select: the list is ordered by id, and
    // viewBill reads bj to tell which kind of bill the row belongs to.
    c.select = u"select id,djlx,djh,ch_id,kdrq,ghs,kh,spbh,spmc,peijian,ys,dw,cd,jsr,bj from spzhd"_s;
    c.order = u"order by id"_s;
    c.hint = u"双击查看单据！"_s;
    // Keeps the ledger from being listed before a serial is entered. viewBill relies on it when it
    // takes a list that is not open to mean that nothing has been searched yet.
    c.loadOnShow = false;
    c.columns = {
        {u"djlx"_s, u"单据类型"_s, 70, centre, {}, GridFooter::label(u"合计："_s)},
        {u"djh"_s, u"单据号"_s, 130, Qt::AlignLeft | Qt::AlignVCenter, {}, GridFooter::count()},
        {u"ch_id"_s, u"串号"_s, 130},
        {u"kdrq"_s, u"开单日期"_s, 80, centre},
        {u"ghs"_s, u"供货商名称"_s, 110},
        {u"kh"_s, u"客户名称"_s, 100},
        {u"spbh"_s, u"商品编号"_s, 80, centre},
        {u"spmc"_s, u"商品名称"_s, 120},
        {u"peijian"_s, u"附带配件"_s, 100},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"jsr"_s, u"经手人"_s, 60, centre},
    };
    c.printing = {u"sjchzhinfo.rmf"_s, u"表格内没有可打印的数据！"_s, u"      单据总数："_s, true};
    c.exporting = {.emptyMessage = u"表格内没有可导出的数据！"_s, .fileName = u"手机串号综合查询资料"_s};
    c.tools = {
        {u"TBtnRefresh"_s, u"刷新清空(&R)"_s, [](ListWindow& w) { history(w).clear(); }},
        {u"TBtnViewDJ"_s, u"查看单据(&V)"_s, [](ListWindow& w) { history(w).viewBill(); }},
        ExportTool(u"导出Excel(&E)"_s),
        PrintTool(u"报表打印(&P)"_s),
        DesignTool(u"TBtnDesigner"_s, u"报表设计(&D)"_s,
                   {u"sjchzhinfo.rmf"_s, u"tjcx_viewch_designer"_s, DesignOrder::PermissionFirst}),
        Separator(),
        CloseTool(),
    };
    c.activate = [](ListWindow& w) { history(w).viewBill(); };
    return c;
}

} // namespace

const ListConfig& SerialHistoryConfig() {
    static const ListConfig config = makeSerialHistoryConfig();
    return config;
}

Tfrmviewch_history::Tfrmviewch_history(QWidget* parent) : ListWindow(SerialHistoryConfig(), parent) {
    auto* panel = new QWidget(this);
    EdtCh = new QLineEdit(panel);
    EdtCh->setObjectName(u"EdtCh"_s);
    EdtCh->setMinimumWidth(Scaled(200));
    // A click takes the serial looked up last, so the next one typed replaces it.
    SelectAllOnClick(EdtCh);
    auto* find = new QPushButton(u"查询(&S)"_s, panel);
    find->setObjectName(u"BtnSearch"_s);
    // Buttons in a dialog are auto-default, so Enter in the serial box would press this one as
    // well as emit returnPressed, and the search would run twice.
    find->setAutoDefault(false);
    CheckBox1 = new QCheckBox(u"模糊查找"_s, panel);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox1->setChecked(true);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(u"输入要查询的手机串号："_s, panel));
    row->addWidget(EdtCh);
    row->addWidget(find);
    row->addWidget(CheckBox1);
    row->addStretch();
    addAboveGrids(panel);
    connect(find, &QPushButton::clicked, this, &Tfrmviewch_history::findSerial);
    connect(EdtCh, &QLineEdit::returnPressed, this, &Tfrmviewch_history::findSerial);
    // The serial is what the operator comes to type.
    EdtCh->setFocus();
}

void Tfrmviewch_history::findSerial() {
    const QString serial = EdtCh->text();
    // The test is made on the normalised serial, so text of which nothing remains after
    // normalising is refused, while the builder below receives the text as typed.
    if (NormalSerial(serial).isEmpty()) {
        Msg::info(NoSerial);
        EdtCh->setFocus();
        return;
    }
    SearchWhereBuilder where(CheckBox1->isChecked() ? MatchMode::Fuzzy : MatchMode::Exact);
    applySearch(where.serial(u"ch_id"_s, serial).result());
}

void Tfrmviewch_history::clear() {
    EdtCh->clear();
    CheckBox1->setChecked(true);
    // Closing the list, not just emptying it, makes isOpen false, so viewBill asks for a serial
    // again and does not report an empty result.
    list().close();
    EdtCh->setFocus();
}

// Tells two cases apart before reading a row: a list not open means no search was made, an open
// but empty one means the search found nothing.
void Tfrmviewch_history::viewBill() {
    if (!list().isOpen()) {
        Msg::info(NoSerial);
        EdtCh->setFocus();
        return;
    }
    if (list().isEmpty()) {
        Msg::info(u"表格内没有要查看的单据数据！"_s);
        return;
    }
    const QString code = list().text(u"bj");
    const QString number = list().text(u"djh");
    // The first matching code prints and returns; a row whose code is not in the table ends the
    // loop without a print.
    for (const LedgerBill& kind : LedgerBills) {
        if (code != QStringView(kind.code))
            continue;
        const BillPrint& member = *kind.print;
        Msg::guard([&] {
            // The print reads the bill by its number from the one row it is
            // given, and its lines from here: every line of the bill.
            DataSet& bill = *DM->FDQuery8;
            bill.close();
            // The column name cannot be a bound parameter, so it is put into the text from the
            // bill's fixed description, while the number read from the row is bound. The lines
            // query below does the same.
            bill.open(u"select ? as %1"_s.arg(member.numberColumn), {number});
            DataSet& lines = *DM->FDQuery9;
            lines.close();
            lines.open(u"select spbh,spmc,peijian,ys,dw,%1,sl,zje,ch_id from %2 where %3=? order by id"_s.arg(
                           QString::fromUtf16(kind.priceColumn), member.lineTable, member.numberColumn),
                       {number});
            PrintBillReport(member, bill, lines, this);
        });
        return;
    }
}

// Accepting, rejecting and closing a visible dialog all pass through here. The two datasets belong
// to the data module and outlive the window, so they would otherwise stay open with the last bill
// reprinted.
void Tfrmviewch_history::done(int result) {
    DM->FDQuery8->close();
    DM->FDQuery9->close();
    ListWindow::done(result);
}
