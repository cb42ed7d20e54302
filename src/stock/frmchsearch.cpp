/*
 * Describes a list window and its search dialog almost wholly as data: columns, texts, tools and
 * fields go into configuration structs which the shared base classes act on. The list
 * configuration is built once and kept, while the search configuration is rebuilt for each dialog
 * because its choice lists come from the database. The dialog's constructor then adjusts the
 * widgets that the base class has made, finding them by the names given in the configuration.
 */
#include "stock/frmchsearch.h"

#include "app/logic/dm.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"

#include <QComboBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

ListConfig makeSerialDistributionConfig() {
    const auto centre = Qt::AlignCenter;
    ListConfig c;
    c.caption = u"手机串号分布"_s;
    c.resizable = true;
    c.size = QSize(860, 520);
    c.name = u"DBGridEh1"_s;
    // A pointer to a member, not to a dataset: it is applied to a data module later, so building
    // this configuration needs no live one.
    c.data = &TDM::FDQuery1;
    c.table = u"spch"_s;
    c.select = u"select spbh,spmc,peijian,ys,ch_id,dw,cd,rq,ck,ghs from spch"_s;
    c.order = u"order by id"_s;
    c.key = u"ch_id"_s;
    c.columns = {
        {u"spbh"_s, u"商品编号"_s, 80, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, Qt::AlignLeft | Qt::AlignVCenter, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 100},
        {u"ys"_s, u"颜色"_s, 50, centre},
        {u"ch_id"_s, u"串号"_s, 130},
        {u"dw"_s, u"单位"_s, 46, centre},
        {u"cd"_s, u"产地"_s, 66, centre},
        {u"rq"_s, u"入库日期"_s, 80, centre},
        {u"ck"_s, u"所在仓库"_s, 90},
        {u"ghs"_s, u"供货商"_s, 120},
    };
    // Every other title sorts; the goods code's does not.
    c.columns[0].sortable = false;
    // The report file named here is the one the design entry below opens; change both together, or
    // the user edits a layout that is not printed.
    c.printing = {u"chinfo.rmf"_s, u"表格内没有要打印的数据！"_s, u"   共打印记录数："_s, true};
    c.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                   .confirmQuestion = u"确实要导出手机串号分布数据到EXCEL文件吗？"_s,
                   .fileName = u"手机串号分布"_s};
    // Starts from the shared print button and replaces its menu with two entries, printing and
    // designing.
    ListTool print = PrintTool();
    print.menu = {{.name = u"pop_print"_s, .caption = u"报表打印"_s, .run = &ListWindow::print},
                  DesignTool(u"pop_Designer"_s, u"报表设计"_s,
                             {u"chinfo.rmf"_s, u"ckgl_chsearch_Designer"_s, DesignOrder::PermissionFirst})};
    c.tools = {SearchTool(), RefreshTool(), ExportTool(u"导出Excel(&E)"_s), print, Separator(), CloseTool()};
    // The dialog is a child of the window and is destroyed with it, so the captured reference
    // stays valid as long as the dialog can call it.
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        return new Tfrmchsearch_search(
            [&w](const SearchCondition& condition) { return w.applySearch(condition); }, &w);
    };
    return c;
}

// Takes the first column of each row, so the statement must select the name first.
QStringList names(const QString& sql) {
    QStringList out;
    for (const Row& r : DM->db().query(sql).rows)
        out << r.value(0).toString();
    return out;
}

// A list with nothing in it still has to be a list: the dialog makes a list
// only of a field with items.
QStringList listItems(const QString& sql) {
    QStringList items = names(sql);
    // With no colours on file the result is one blank entry instead of an empty list. The dialog's
    // constructor relies on this, since it looks these fields up as combo boxes.
    return items.isEmpty() ? QStringList{QString()} : items;
}

// Runs three queries, for warehouses, colours and suppliers, each time it is called. The fields
// are given in the order of the array at the end.
SearchConfig serialSearchConfig() {
    auto text = [](const QString& name, const QString& label, const QString& column) {
        SearchField f;
        f.column = column;
        f.name = name;
        f.label = label;
        return f;
    };
    // A text field that gains items; the statement runs right here, while the configuration is
    // being put together.
    auto list = [&](const QString& name, const QString& label, const QString& column, const QString& sql) {
        SearchField f = text(name, label, column);
        f.items = listItems(sql);
        return f;
    };
    SearchField dates;
    dates.kind = SearchField::Kind::DateRange;
    dates.column = u"rq"_s;
    dates.name = u"CheckBox1"_s;
    dates.label = u"入库日期"_s;
    dates.fromName = u"DTP1"_s;
    dates.toName = u"DTP2"_s;
    dates.fromDaysBack = 30;
    dates.between = u"到"_s;
    SearchField serial = text(u"Edtch"_s, u"手机串号"_s, u"ch_id"_s);
    serial.serial = true;
    SearchConfig c;
    c.buttonName = u"BtnSearch"_s;
    // A search that fails leaves the dialog open, so the conditions typed so far are not lost.
    c.stayOpenOnError = true;
    c.fields = {text(u"Edtspbh"_s, u"商品编号"_s, u"spbh"_s),
                text(u"Edtspmc"_s, u"商品名称"_s, u"spmc"_s),
                text(u"Edtpeijian"_s, u"附带配件"_s, u"peijian"_s),
                list(u"Cmbckmc"_s, u"所在仓库"_s, u"ck"_s, WarehouseNamesSql()),
                list(u"Cmbys"_s, u"颜　　色"_s, u"ys"_s, ColourNamesSql()),
                text(u"Edtcd"_s, u"产　　地"_s, u"cd"_s),
                list(u"Cmbghs"_s, u"供 货 商"_s, u"ghs"_s, SupplierNamesSql()),
                serial,
                dates};
    return c;
}

// The dialog keeps a reference to its fields: read afresh for each dialog,
// which is modal, so one lives at a time.
const SearchConfig& currentSerialSearchConfig() {
    static SearchConfig config;
    // Kept apart from the declaration because a static's initialiser runs just once; written
    // there, the lists would stay as they were at the first search.
    config = serialSearchConfig();
    return config;
}

} // namespace

// Unlike the search configuration this holds nothing read from the database, so one copy serves
// every window for the life of the program.
const ListConfig& SerialDistributionConfig() {
    static const ListConfig config = makeSerialDistributionConfig();
    return config;
}

// The base constructor must have built the fields before this body runs, as everything below looks
// them up by object name.
Tfrmchsearch_search::Tfrmchsearch_search(Apply apply, QWidget* parent)
    : SearchDialog(currentSerialSearchConfig(), std::move(apply), parent) {
    const struct {
        const char16_t* box;
        LocateKind kind;
        const char16_t* hint;
        const char16_t* quote;
    } locates[] = {
        {u"Cmbckmc", LocateKind::WarehouseInitials, u"输入仓库拼音简码快速定位",
         u"仓库名称栏里不能出现引号，否则无法快速查找！"},
        {u"Cmbys", LocateKind::ColourInitials, u"输入颜色拼音简码快速定位",
         u"颜色名称栏里不能出现引号，否则无法快速查找！"},
        {u"Cmbghs", LocateKind::SupplierInitials, u"输入供货商拼音简码快速定位",
         u"供货商名称栏里不能出现引号，否则无法快速查找！"},
    };
    for (const auto& l : locates) {
        // Not checked for null, so these three names must match those of the list fields in
        // serialSearchConfig, and each of those fields must have items to become a combo box.
        auto* box = findChild<QComboBox*>(QString::fromUtf16(l.box));
        box->setToolTip(QString::fromUtf16(l.hint));
        // The kind decides which names the typed initials are matched against, so it has to belong
        // to the same box as the warning text.
        AttachQuickLocate(
            {l.kind, box, QString::fromUtf16(l.quote), u"定位失败"_s, nullptr, nullptr, nullptr});
    }
    // The base class's exit button becomes a cancel button. After this a lookup by the old name
    // finds nothing, so the renaming comes last.
    if (auto* cancel = findChild<QPushButton*>(u"BtnExit"_s)) {
        cancel->setObjectName(u"BtnCancel"_s);
        cancel->setText(u"取消(&C)"_s);
    }
}
