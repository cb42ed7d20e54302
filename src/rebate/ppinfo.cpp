/*
 * Four record windows and their search dialogs are built here from one table of differences per
 * kind. makeKind fills a RecordKind; makeConfig and makeSearch turn it into the list and search
 * configurations, which are built on first use and kept in static arrays indexed by the enum
 * value. A window gets its list configuration, whose makeSearch callback creates the matching
 * dialog and passes the entered condition back to that window. The dialog's constructor then finds
 * the boxes made by its base class by object name and fills them from the database, so the names
 * in the two places must agree.
 */
#include "rebate/ppinfo.h"

#include "app/logic/savedlines.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"
#include "purchase/billlist.h"

#include <QComboBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// A comparison row of the search: operator list, value box, column.
struct Comparison {
    // Rows are filled by position, so the order of these members matters. In the rebate price row,
    // Cmbfldj_tj is the operator list, Edtfldj the value box, dj the column compared, and the last
    // text is handed on as the field's missing message.
    QString name, amountName, label, column, missing;
    bool whole = false;
};

// Everything that differs between the four kinds. A difference belongs here rather than in a
// branch of makeConfig or makeSearch, so that the grid, the search and the export stay in step.
struct RecordKind {
    QString className;
    QString caption;
    QString table;
    QString numberTitle;  // the first column
    QString numberLabel;  // the search's number box
    QString partyColumn;  // ghsmc or khmc
    QString permission;   // to open; "_designer" added to design
    QString templateName; // the report of the rows shown
    QString printEmpty;
    QString exportQuestion, exportFile, exportCaption;
    QList<GridColumn> prices; // between the colour and the quantity
    QString quantityTitle, amountTitle;
    QList<Comparison> comparisons;
    // Stays empty for the supplier kinds, whose dialog has no customer box to show it on.
    QString customerHint; // the customer box's hint, which differs by dialog
};

const auto centre = Qt::AlignCenter;
const auto left = Qt::AlignLeft | Qt::AlignVCenter;

// A plain column without a footer, left-aligned unless told otherwise.
GridColumn text(const QString& field, const QString& title, int width, Qt::Alignment align = left) {
    return {.field = field, .title = title, .width = width, .alignment = align};
}

// Both rebate tables use the same columns dj, sl and zje, so supplier and customer share these
// rows. Only the quantity is marked whole.
QList<Comparison> rebateComparisons() {
    return {{u"Cmbfldj_tj"_s, u"Edtfldj"_s, u"返利单价"_s, u"dj"_s, u"请输入返利单价！"_s},
            {u"Cmbflsl_tj"_s, u"Edtflsl"_s, u"返利数量"_s, u"sl"_s, u"请输入返利数量！"_s, true},
            {u"Cmbflzje_tj"_s, u"Edtflzje"_s, u"返利总金额"_s, u"zje"_s, u"请输入返利总金额！"_s}};
}

// Sets what follows from rebate or price protection and from supplier or customer first, then the
// kind's own texts and table, and last the names derived from the table.
RecordKind makeKind(PpRecords kind) {
    RecordKind k;
    const bool rebate = kind == PpRecords::SupplierRebate || kind == PpRecords::CustomerRebate;
    const bool customer = kind == PpRecords::CustomerRebate || kind == PpRecords::CustomerPriceProtection;
    k.partyColumn = customer ? u"khmc"_s : u"ghsmc"_s;
    k.numberTitle = rebate ? u"返利单号"_s : u"价保单号"_s;
    k.numberLabel = rebate ? u"返利编号"_s : u"价保编号"_s;
    k.quantityTitle = rebate ? u"返利数量"_s : u"价保数量"_s;
    k.amountTitle = rebate ? u"返利总金额"_s : u"价保总金额"_s;
    k.exportCaption = u"导出Excel(&E)"_s;
    // The rebate cases of the switch set neither prices nor comparisons and rely on this block.
    // The price-protection cases bring their own.
    if (rebate) {
        k.prices = {BillMoneyColumn(u"dj"_s, u"返利单价"_s, 60, false)};
        k.comparisons = rebateComparisons();
    }
    // There is no default case: a new enum value needs a case here, since the lines after the
    // switch build on the table name.
    switch (kind) {
    case PpRecords::SupplierPriceProtection:
        k.className = u"frmghsjbinfo"_s;
        k.table = u"ghsjbinfo"_s;
        k.caption = u"供货商价保信息查询"_s;
        k.printEmpty = u"表格内没有要打印的供货商价保信息！"_s;
        k.exportQuestion = u"确实要导出供货商价保数据到EXCEL文件吗？"_s;
        k.exportFile = u"供货商价保数据"_s;
        k.prices = {BillMoneyColumn(u"yjj"_s, u"原单价"_s, 60, false),
                    BillMoneyColumn(u"xjj"_s, u"现单价"_s, 60, false),
                    BillMoneyColumn(u"djc"_s, u"单价差"_s, 60, false)};
        k.comparisons = {
            {u"Cmbydj_tj"_s, u"Edtydj"_s, u"原  单  价"_s, u"yjj"_s, u"请输入原单价！"_s},
            {u"Cmbxdj_tj"_s, u"Edtxdj"_s, u"现  单  价"_s, u"xjj"_s, u"请输入现单价！"_s},
            {u"Cmbdjc_tj"_s, u"Edtdjc"_s, u"单  价  差"_s, u"djc"_s, u"请输入单价差！"_s},
            {u"Cmbjbsl_tj"_s, u"Edtjbsl"_s, u"价保数量"_s, u"sl"_s, u"请输入价保数量！"_s, true},
            {u"Cmbjbzje_tj"_s, u"Edtjbzje"_s, u"价保总金额"_s, u"zje"_s, u"请输入价保总金额！"_s}};
        break;
    case PpRecords::SupplierRebate:
        k.className = u"frmghsflinfo"_s;
        k.table = u"ghsflinfo"_s;
        k.caption = u"供货商返利信息查询"_s;
        k.printEmpty = u"表格内没有要打印的供货商返利信息！"_s;
        k.exportQuestion = u"确实要导出供货商返利数据到EXCEL文件吗？"_s;
        k.exportFile = u"供货商返利数据"_s;
        break;
    case PpRecords::CustomerRebate:
        k.className = u"frmkhflinfo"_s;
        k.table = u"khflinfo"_s;
        k.caption = u"客户返利信息查询"_s;
        k.printEmpty = u"表格内没有要打印的客户返利信息！"_s;
        k.exportQuestion = u"确实要导出客户返利数据到EXCEL文件吗？"_s;
        k.exportFile = u"客户返利数据"_s;
        k.customerHint = u"输入客户名称拼音简码快速定位"_s;
        break;
    case PpRecords::CustomerPriceProtection:
        k.className = u"frmkhjbinfo"_s;
        k.table = u"khjbinfo"_s;
        k.caption = u"客户价保信息查询"_s;
        k.printEmpty = u"表格内没有要打印的客户价保信息！"_s;
        k.exportQuestion = u"确实要导出客户价保数据到EXCEL文件吗？"_s;
        k.exportFile = u"客户价保数据"_s;
        k.customerHint = u"输入客户名称的拼音简码快速定位"_s;
        k.exportCaption = u"导出 Excel(&E)"_s;
        // The customer table keeps its old and new price in ysj and xsj where the supplier table
        // has yjj and xjj; the difference is djc in both. The comparisons below must name the same
        // columns.
        k.prices = {BillMoneyColumn(u"ysj"_s, u"原售价"_s, 60, false),
                    BillMoneyColumn(u"xsj"_s, u"现售价"_s, 60, false),
                    BillMoneyColumn(u"djc"_s, u"售价差"_s, 60, false)};
        k.comparisons = {
            {u"Cmbysj_tj"_s, u"Edtysj"_s, u"原  售  价"_s, u"ysj"_s, u"请输入原售价！"_s},
            {u"Cmbxsj_tj"_s, u"Edtxsj"_s, u"现  售  价"_s, u"xsj"_s, u"请输入现售价！"_s},
            {u"Cmbdjc_tj"_s, u"Edtdjc"_s, u"售  价  差"_s, u"djc"_s, u"请输入售价差！"_s},
            {u"Cmbjbsl_tj"_s, u"Edtjbsl"_s, u"价保数量"_s, u"sl"_s, u"请输入价保数量！"_s, true},
            {u"Cmbjbzje_tj"_s, u"Edtjbzje"_s, u"价保总金额"_s, u"zje"_s, u"请输入价保总金额！"_s}};
        break;
    }
    // Drops the four letters of "info" from the table name: ghsjbinfo gives ghsjb and so
    // jbfl_ghsjb_info. The table must be set by now and end in "info", because chopped needs at
    // least four characters to remove.
    k.permission = u"jbfl_"_s + k.table.chopped(4) + u"_info"_s;
    k.templateName = k.table + u".rmf"_s;
    return k;
}

// Built on the first call and kept until the program ends, so callers may hold the reference.
const RecordKind& recordKind(PpRecords kind) {
    static const RecordKind kinds[] = {
        makeKind(PpRecords::SupplierPriceProtection), makeKind(PpRecords::SupplierRebate),
        makeKind(PpRecords::CustomerRebate), makeKind(PpRecords::CustomerPriceProtection)};
    // The enum value is the index, so the array must list the kinds in the order of the enum.
    // Swapping two entries would give a window another table's data without any error. The same
    // holds for the two configuration arrays below.
    return kinds[static_cast<int>(kind)];
}

// Builds the select, the grid columns, the export, the print and the toolbar of one kind.
ListConfig makeConfig(PpRecords kind) {
    const RecordKind& k = recordKind(kind);
    ListConfig c;
    c.caption = k.caption;
    c.resizable = true;
    c.size = QSize(900, 520);
    c.data = &TDM::FDQuery1;
    c.table = k.table;
    // The query's fields follow the order of the grid columns, with the kind's prices between
    // colour and quantity. A rebate reads one price, dj; a price protection reads three. A column
    // added to the grid must be added here too, or the query does not return it.
    QStringList fields{u"djid"_s, u"kdrq"_s, k.partyColumn, u"spbh"_s, u"spmc"_s, u"peijian"_s, u"ys"_s};
    for (const GridColumn& p : k.prices)
        fields << p.field;
    fields << u"sl"_s << u"zje"_s << u"dw"_s << u"cd"_s << u"jsr"_s << u"czy"_s;
    // Saved lines only: a draft belongs to the bill window that entered it.
    c.select = u"select id,"_s + fields.join(u',') + u" from "_s + SavedLinesOf(k.table).view();
    // Sorts by id, not by bill date, so the line with the highest id comes first even when its
    // date is older.
    c.order = u"order by id desc"_s;
    c.columns = {BillNumberColumn(u"djid"_s, k.numberTitle, u"合计："_s, true),
                 BillCountColumn(u"kdrq"_s, u"开单日期"_s, 70),
                 text(k.partyColumn, k.partyColumn == u"khmc" ? u"客户名称"_s : u"供货商名称"_s, 120),
                 text(u"spbh"_s, u"商品编号"_s, 86, centre),
                 text(u"spmc"_s, u"商品名称"_s, 130),
                 text(u"peijian"_s, u"附带配件"_s, 110),
                 text(u"ys"_s, u"颜色"_s, 60, centre)};
    c.columns << k.prices;
    c.columns << GridColumn{.field = u"sl"_s,
                            .title = k.quantityTitle,
                            .width = 54,
                            .alignment = centre,
                            .footer = GridFooter::sum()}
              << BillMoneyColumn(u"zje"_s, k.amountTitle, 70) << text(u"dw"_s, u"单位"_s, 46, centre)
              << text(u"cd"_s, u"产地"_s, 60, centre) << text(u"jsr"_s, u"经手人"_s, 66, centre)
              << text(u"czy"_s, u"操作员"_s, 66, centre);
    c.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                   .confirmQuestion = k.exportQuestion,
                   .fileName = k.exportFile};
    c.printing = {k.templateName, k.printEmpty, u"      单据总数："_s, true};
    c.tools = {SearchTool(),
               RefreshTool(),
               Separator(),
               ExportTool(k.exportCaption),
               PrintTool(u"报表打印(&P)"_s),
               DesignTool(u"TBtnDesigner"_s, u"报表设计(&G)"_s,
                          {k.templateName, k.permission + u"_designer"_s, DesignOrder::PermissionFirst}),
               Separator(),
               CloseTool()};
    // The kind is captured by value because the callback outlives this function. The window is
    // captured by reference, so the dialog must not apply a search after its window is gone.
    c.makeSearch = [kind](ListWindow& w) -> QDialog* {
        return new PpRecordSearch(kind, [&w](const SearchCondition& s) { return w.applySearch(s); });
    };
    return c;
}

// Eleven fields are common to all kinds and the comparisons follow: a price-protection search has
// 16 fields, a rebate search 14.
SearchConfig makeSearch(PpRecords kind) {
    const RecordKind& k = recordKind(kind);
    const bool customer = k.partyColumn == u"khmc";
    // An item makes the box a list; the names are read when the dialog opens.
    auto list = [](const QString& name, const QString& label, const QString& column) {
        return SearchField{.column = column, .name = name, .label = label, .items = {QString()}};
    };
    SearchConfig c;
    c.caption = k.caption;
    c.buttonName = u"BtnSearch"_s;
    c.stayOpenOnError = true;
    // PpRecordSearch looks up the name lists by the object names given here. A box renamed only
    // here is skipped there without a message and stays without its names.
    c.fields = {{.column = u"djid"_s, .name = u"Edtjbbh"_s, .label = k.numberLabel},
                customer ? list(u"Cmbkhmc"_s, u"客户名称"_s, u"khmc"_s)
                         : list(u"Cmbghs"_s, u"供货商名称"_s, u"ghsmc"_s),
                {.column = u"spbh"_s, .name = u"Edtspbh"_s, .label = u"商品编号"_s},
                {.column = u"spmc"_s, .name = u"Edtspmc"_s, .label = u"商品名称"_s},
                {.column = u"peijian"_s, .name = u"Edtpeijian"_s, .label = u"附带配件"_s},
                list(u"Cmbys"_s, u"颜        色"_s, u"ys"_s),
                list(u"Cmbdw"_s, u"单        位"_s, u"dw"_s),
                {.column = u"cd"_s, .name = u"Edtcd"_s, .label = u"产        地"_s},
                list(u"Cmbjsr"_s, u"经  手  人"_s, u"jsr"_s),
                list(u"Cmbczy"_s, u"操  作  员"_s, u"czy"_s),
                {.kind = SearchField::Kind::DateRange,
                 .column = u"kdrq"_s,
                 .name = u"Check1"_s,
                 .label = u"开单日期"_s,
                 .fromName = u"DT_kdrq_1"_s,
                 .toName = u"DT_kdrq_2"_s,
                 .fromDaysBack = 30,
                 .between = u"至"_s}};
    for (const Comparison& m : k.comparisons)
        c.fields << SearchField{.kind = SearchField::Kind::Compare,
                                .column = m.column,
                                .name = m.name,
                                .label = m.label,
                                .amountName = m.amountName,
                                .wholeNumber = m.whole,
                                .missing = m.missing};
    return c;
}

// Holds only the layout, not the names from the database, so keeping it for the whole run does not
// make the lists stale.
const SearchConfig& searchConfig(PpRecords kind) {
    static const SearchConfig configs[] = {
        makeSearch(PpRecords::SupplierPriceProtection), makeSearch(PpRecords::SupplierRebate),
        makeSearch(PpRecords::CustomerRebate), makeSearch(PpRecords::CustomerPriceProtection)};
    return configs[static_cast<int>(kind)];
}

} // namespace

// Each configuration is made once and shared by all windows of its kind, so nothing specific to
// one open window may be stored in it.
const ListConfig& PpRecordListConfig(PpRecords kind) {
    static const ListConfig configs[] = {
        makeConfig(PpRecords::SupplierPriceProtection), makeConfig(PpRecords::SupplierRebate),
        makeConfig(PpRecords::CustomerRebate), makeConfig(PpRecords::CustomerPriceProtection)};
    return configs[static_cast<int>(kind)];
}

PpRecordWindow::PpRecordWindow(PpRecords kind, QWidget* parent)
    : ListWindow(PpRecordListConfig(kind), parent) {
    setObjectName(recordKind(kind).className);
}

// The base constructor has to create the boxes from the configuration first; the body only
// completes them. It runs for each new dialog, so names added since the last search appear in the
// next one.
PpRecordSearch::PpRecordSearch(PpRecords kind, Apply apply, QWidget* parent)
    : SearchDialog(searchConfig(kind), std::move(apply), parent) {
    const RecordKind& k = recordKind(kind);
    struct Names {
        QString box, sql, hint, quote;
        std::optional<LocateKind> locate;
    };
    // One table serves both sides: a dialog has either Cmbghs or Cmbkhmc, and the other row finds
    // no box and is passed over. The operator box has no quick locate, hence its empty hint and
    // quote texts.
    const QList<Names> names{
        {u"Cmbghs"_s, SupplierNamesSql(), u"输入供货商拼音简码快速定位"_s,
         u"供货商名称栏里不能出现引号，否则无法快速查找！"_s, LocateKind::SupplierInitials},
        {u"Cmbkhmc"_s, CustomerNamesSql(), k.customerHint, u"客户名称栏里不能出现引号，否则无法快速查找！"_s,
         LocateKind::CustomerInitials},
        {u"Cmbys"_s, ColourNamesSql(), u"输入颜色拼音简码快速定位"_s,
         u"颜色名称栏里不能出现引号，否则无法快速查找！"_s, LocateKind::ColourInitials},
        {u"Cmbdw"_s, UnitNamesSql(), u"输入单位拼音简码快速定位"_s,
         u"单位名称栏里不能出现引号，否则无法快速查找！"_s, LocateKind::UnitInitials},
        {u"Cmbjsr"_s, EmployeeNamesSql(), u"输入经手人拼音简码快速定位"_s,
         u"经手人栏里不能出现引号，否则无法快速查找！"_s, LocateKind::Employee},
        {u"Cmbczy"_s, OperatorNamesSql(), {}, {}, std::nullopt}};
    for (const Names& n : names) {
        auto* box = findChild<QComboBox*>(n.box);
        if (!box)
            continue;
        Msg::guard([&] { SetComboItems(box, DM->db().query(n.sql)); });
        // Filling a combo box can select its first item, which would become an unintended search
        // condition. Clearing the index and the text lets each list start blank.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        // Leaves the operator box with its names only; past this point locate holds a value and
        // may be dereferenced.
        if (!n.locate)
            continue;
        box->setToolTip(n.hint);
        AttachQuickLocate({*n.locate, box, n.quote, u"定位失败"_s, nullptr, nullptr, nullptr});
    }
    // After this the button answers only to CancelBtn, so a later lookup by BtnExit finds nothing.
    if (auto* cancel = findChild<QPushButton*>(u"BtnExit"_s)) {
        cancel->setObjectName(u"CancelBtn"_s);
        cancel->setText(u"取消(&C)"_s);
    }
}
