/*
 * Supplies the settings of the stock-alert list and its search window, and the dialog that changes
 * an item's two stock limits. The toolbar button and a double-click both lead to editLimits, which
 * opens Tfrmspzl_alert_edit on the list's dataset; that dialog hands the new limits to
 * SaveStockLimits. Searches travel the other way, through a callback into the list's applySearch.
 */
#include "masterdata/frmspzl_alert.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/stockalert.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

ListConfig makeStockAlertConfig() {
    const auto centre = Qt::AlignCenter;
    ListConfig c;
    c.caption = u"库存警戒商品"_s;
    c.resizable = true;
    c.size = QSize(720, 480);
    c.data = &TDM::FDQuery1;
    c.table = u"kcxx"_s;
    c.select = StockAlertSelect;
    c.fixed = StockAlertFixed;
    c.order = u"order by id"_s;
    c.hint = u"双击修改商品库存警戒值"_s;
    c.columns = {
        {u"spbh"_s, u"商品编号"_s, 90, centre, {}, GridFooter::label(u"合计："_s)},
        {u"spmc"_s, u"商品名称"_s, 130, Qt::AlignLeft | Qt::AlignVCenter, {}, GridFooter::count()},
        {u"peijian"_s, u"附带配件"_s, 110},
        {u"dw"_s, u"单位"_s, 52, centre},
        {u"cd"_s, u"产地"_s, 80, centre},
        {u"kcsl"_s, u"库存数量"_s, 66, centre, {}, GridFooter::sum()},
        {u"kcsx"_s, u"库存上限"_s, 66, centre},
        {u"kcxx"_s, u"库存下限"_s, 66, centre},
    };
    c.printing = KcalertGridPrint;
    c.exporting = {.emptyMessage = u"表格内没有要导出的数据！"_s,
                   .confirmQuestion = u"确实要导出库存报警商品数据到EXCEL文件吗？"_s,
                   .fileName = u"商品库存报警"_s};
    // The cast is unchecked, so this configuration fits Tfrmspzl_alert windows and no other
    // ListWindow. Sharing the lambda with `activate` sends both routes through the checks in
    // editLimits.
    const auto modify = [](ListWindow& w) { static_cast<Tfrmspzl_alert&>(w).editLimits(); };
    ListTool print = PrintTool();
    print.menu = {{.name = u"pop_print"_s, .caption = u"报表打印"_s, .run = &ListWindow::print},
                  DesignTool(u"pop_Designer"_s, u"报表设计"_s, KcalertReportDesign)};
    c.tools = {{.name = u"TBtnModify"_s,
                .caption = u"修改警戒值(&M)"_s,
                .run = modify,
                .hint = u"修改该商品的库存警戒值"_s},
               SearchTool(),
               RefreshTool(),
               ExportTool(u"导出Excel(&E)"_s),
               print,
               Separator(),
               CloseTool()};
    c.activate = modify;
    // The callback holds the list window by reference. That stays valid because the search window
    // is its child and is destroyed with it at the latest.
    c.makeSearch = [](ListWindow& w) -> QDialog* {
        return new Tfrmspzl_alert_search(
            [&w](const SearchCondition& condition) { return w.applySearch(condition); }, &w);
    };
    return c;
}

SearchConfig makeStockAlertSearchConfig() {
    SearchConfig c;
    c.caption = u"库存警戒商品查询"_s;
    c.buttonName = u"BtnSearch"_s;
    c.stayOpenOnError = true;
    // The short code pyjm can be searched although the list has no column for it. The stock
    // quantity is compared with a whole number instead of matched as text.
    c.fields = {
        {.column = u"spbh"_s, .name = u"Edtspbh"_s, .label = u"商品编号"_s},
        {.column = u"spmc"_s, .name = u"Edtspmc"_s, .label = u"商品名称"_s},
        {.column = u"pyjm"_s, .name = u"Edtpyjm"_s, .label = u"拼音简码"_s},
        {.column = u"peijian"_s, .name = u"Edtpeijian"_s, .label = u"附带配件"_s},
        {.column = u"cd"_s, .name = u"Edtcd"_s, .label = u"产　　地"_s},
        {.kind = SearchField::Kind::Compare,
         .column = u"kcsl"_s,
         .name = u"Cmbkcsl_tj"_s,
         .label = u"库存数量"_s,
         .amountName = u"Edtkcsl"_s,
         .wholeNumber = true,
         .missing = u"请输入库存数量！"_s},
    };
    return c;
}

// Built on the first call and kept until the program ends, so the reference passed to SearchDialog
// outlasts the window.
const SearchConfig& StockAlertSearchConfig() {
    static const SearchConfig config = makeStockAlertSearchConfig();
    return config;
}

NumberBox* limitBox(QWidget* parent, const QString& name) {
    auto* box = new NumberBox(NumberBox::Kind::Whole, u"0"_s, parent);
    box->setObjectName(name);
    box->setInvalidMessage(u"输入的数据不合法！请检查。"_s);
    box->setSelectAllOnClick(true);
    return box;
}

} // namespace

const ListConfig& StockAlertConfig() {
    static const ListConfig config = makeStockAlertConfig();
    return config;
}

// The row check has to precede the dialog, whose constructor reads the current row at once.
void Tfrmspzl_alert::editLimits() {
    if (!CheckPermission(u"ckgl_kcalert_edit"))
        return;
    if (!hasRows()) {
        Msg::info(u"表格内没有要修改的商品！"_s);
        return;
    }
    openDialog(new Tfrmspzl_alert_edit(list(), this));
}

// The labels are read once, here, while save later passes the dataset without an id. The current
// row must therefore stay put while the dialog is open, or the limits would go to a different item
// from the one displayed.
Tfrmspzl_alert_edit::Tfrmspzl_alert_edit(DataSet& goods, QWidget* parent)
    : BaseDialog(parent), goods_(goods) {
    setObjectName(u"frmspzl_alert_edit"_s);
    setWindowTitle(u"修改商品库存警戒值"_s);
    auto* form = new QGridLayout;
    const std::pair<const char16_t*, const char16_t*> shown[] = {
        {u"商品编号：", u"spbh"}, {u"商品名称：", u"spmc"}, {u"附带配件：", u"peijian"},
        {u"单　　位：", u"dw"},   {u"产　　地：", u"cd"},
    };
    int row = 0;
    // `row++` sits in the second addWidget, so caption and value share a row. The five captions
    // take rows 0 to 4, leaving 5 and 6 for the limits.
    for (const auto& [caption, column] : shown) {
        auto* value = new QLabel(goods_.text(column), this);
        value->setObjectName(u"Lbl"_s + QString::fromUtf16(column));
        value->setFrameShape(QFrame::StyledPanel);
        value->setFrameShadow(QFrame::Sunken);
        value->setMinimumWidth(Scaled(160));
        form->addWidget(new QLabel(QString::fromUtf16(caption), this), row, 0, Qt::AlignRight);
        form->addWidget(value, row++, 1);
    }
    Edtkcsx = limitBox(this, u"Edtkcsx"_s);
    Edtkcxx = limitBox(this, u"Edtkcxx"_s);
    Edtkcsx->setText(QString::number(goods_.value(u"kcsx").toLongLong()));
    Edtkcxx->setText(QString::number(goods_.value(u"kcxx").toLongLong()));
    form->addWidget(new QLabel(u"库存上限："_s, this), row, 0, Qt::AlignRight);
    form->addWidget(Edtkcsx, row++, 1);
    form->addWidget(new QLabel(u"库存下限："_s, this), row, 0, Qt::AlignRight);
    form->addWidget(Edtkcxx, row++, 1);

    auto* saveButton = new QPushButton(u"保存(&S)"_s, this);
    saveButton->setObjectName(u"BtnSave"_s);
    auto* exit = new QPushButton(u"退出(&X)"_s, this);
    exit->setObjectName(u"BtnExit"_s);
    connect(saveButton, &QPushButton::clicked, this, &Tfrmspzl_alert_edit::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void Tfrmspzl_alert_edit::save() {
    // Checked from top to bottom, stopping at the first bad box. With "50" above and only blanks
    // below, the first passes, the second brings up its own "empty" message and gets the focus,
    // and nothing is saved.
    const std::pair<NumberBox*, const char16_t*> limits[] = {
        {Edtkcsx, u"库存上限数值不能为空！"},
        {Edtkcxx, u"库存下限数值不能为空！"},
    };
    for (const auto& [box, empty] : limits) {
        if (box->text().trimmed().isEmpty()) {
            Msg::info(QString::fromUtf16(empty), u"提醒"_s);
            box->setFocus();
            return;
        }
        if (!box->whole()) {
            Msg::error(box->invalidMessage(), u"提示"_s);
            box->setFocus();
            return;
        }
    }
    // Both whole() results can be dereferenced because the loop has returned on any box without a
    // value. If the guarded save fails, the dialog stays open with the typed limits.
    const bool saved = Msg::guard(BusyTexts::Of(u"库存警戒数值"_s, u"保存"_s), [&] {
        HourglassGuard hourglass;
        SaveStockLimits(goods_, *Edtkcsx->whole(), *Edtkcxx->whole());
    });
    if (!saved)
        return;
    Msg::info(u"库存警戒数值修改成功！"_s, u"提醒"_s);
    accept();
}

Tfrmspzl_alert_search::Tfrmspzl_alert_search(Apply apply, QWidget* parent)
    : SearchDialog(StockAlertSearchConfig(), std::move(apply), parent) {
    // The base constructor has already created the buttons, so the exit button can be found by
    // name. From here on it answers to BtnCancel, and a lookup of BtnExit no longer finds it.
    if (auto* cancel = findChild<QPushButton*>(u"BtnExit"_s)) {
        cancel->setObjectName(u"BtnCancel"_s);
        cancel->setText(u"取消(&C)"_s);
    }
}
