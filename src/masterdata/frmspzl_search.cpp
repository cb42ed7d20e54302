/*
 * Collects search conditions for the goods list and reloads the shared goods dataset with them.
 * The constructor builds the boxes and registers each numeric condition in numbers_; the first
 * show fills in defaults and the category and unit lists. search() walks the text boxes, the
 * optional date range and numbers_, in that order, into a SearchWhereBuilder, then stores the
 * finished condition through SetSearchWhere() and runs the query. Any invalid entry stops it
 * before that point, and the dialog closes only once the query has succeeded. A category may also
 * arrive from the picker through setPickedCategory().
 */
#include "masterdata/frmspzl_search.h"

#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "kit/db/dataset.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "masterdata/frmspzl_select_lb.h"
#include "masterdata/logic/goodsgrid.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/logic/searchwhere.h"
#include "masterdata/quicklocate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Editable, so a short code or part of a name can be typed. NoInsert keeps Enter from adding the
// typed text to the list.
QComboBox* typedList(QWidget* parent, const QString& name, const QString& hint) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(hint);
    return box;
}

// Adding items to an empty combo box makes the first one current, so the selection and text are
// cleared afterwards. Otherwise the search would start with a condition nobody chose.
void fillList(QComboBox* box, const Result& rows) {
    box->clear();
    for (const Row& r : rows.rows)
        box->addItem(r.value(0).toString());
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

} // namespace

Tfrmspzl_search::Tfrmspzl_search(QWidget* parent) : BaseDialog(parent) {
    setObjectName(u"frmspzl_search"_s);
    setWindowTitle(u"商品资料查询"_s);
    MakeFixedDialog(this);

    auto* texts = new QGridLayout;
    int row = 0;
    // row is captured by reference and stands at 8 after the eight text rows, which is where the
    // date row goes.
    auto addText = [&](const QString& label, QWidget* box, QWidget* extra = nullptr) {
        texts->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
        texts->addWidget(box, row, 1);
        if (extra)
            texts->addWidget(extra, row, 2);
        ++row;
    };
    Edtspbh = Named(new QLineEdit(this), u"Edtspbh"_s);
    Edtspmc = Named(new QLineEdit(this), u"Edtspmc"_s);
    Edtpyjm = Named(new QLineEdit(this), u"Edtpyjm"_s);
    Edtpeijian = Named(new QLineEdit(this), u"Edtpeijian"_s);
    Cmbsplb = typedList(this, u"Cmbsplb"_s, u"输入类别名称的拼音简码，软件自动识别。"_s);
    BtnSelectSplb = Named(new QToolButton(this), u"BtnSelectSplb"_s);
    BtnSelectSplb->setText(u"..."_s);
    BtnSelectSplb->setToolTip(u"点击选择类别"_s);
    Cmbdw = typedList(this, u"Cmbdw"_s, u"输入单位的拼音简码，软件自动识别。"_s);
    Edtcd = Named(new QLineEdit(this), u"Edtcd"_s);
    Edtbz = Named(new QLineEdit(this), u"Edtbz"_s);
    addText(u"商品编号"_s, Edtspbh);
    addText(u"商品名称"_s, Edtspmc);
    addText(u"拼音简码"_s, Edtpyjm);
    addText(u"附带配件"_s, Edtpeijian);
    addText(u"商品类别"_s, Cmbsplb, BtnSelectSplb);
    addText(u"单    位"_s, Cmbdw);
    addText(u"产    地"_s, Edtcd);
    addText(u"备    注"_s, Edtbz);

    Check1 = Named(new QCheckBox(u"最近进货"_s, this), u"Check1"_s);
    DT_Zjjhrq_1 = Named(new QDateEdit(this), u"DT_Zjjhrq_1"_s);
    DT_Zjjhrq_2 = Named(new QDateEdit(this), u"DT_Zjjhrq_2"_s);
    auto* dates = new QHBoxLayout;
    for (QDateEdit* d : {DT_Zjjhrq_1, DT_Zjjhrq_2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    dates->addWidget(DT_Zjjhrq_1);
    dates->addWidget(new QLabel(u"至"_s, this));
    dates->addWidget(DT_Zjjhrq_2);
    texts->addWidget(Check1, row, 0, Qt::AlignRight);
    texts->addLayout(dates, row, 1, 1, 2);

    const QString money = u"输入的不是货币型数据！请检查。"_s;
    const QString rate = u"输入的数据不合法！请检查。"_s;
    auto* numbers = new QGridLayout;
    // The third argument is both the database column compared in search() and the stem of the
    // widgets' object names, so renaming one affects both. The boolean chooses whole numbers over
    // money values and also decides how the value is bound.
    addNumber(numbers, u"库存数量"_s, u"kcsl"_s, true, u"0"_s, u"请输入库存数量！"_s, rate);
    addNumber(numbers, u"预设进价"_s, u"jj"_s, false, u"0"_s, u"请输入预设进价！"_s, money);
    addNumber(numbers, u"保修时间"_s, u"bxsj"_s, true, u"12"_s, u"请输入保修时间！"_s, rate, u"个月"_s);
    addNumber(numbers, u"预设售价"_s, u"sj"_s, false, u"0"_s, u"请输入预设售价！"_s, money);
    addNumber(numbers, u"预设批发价"_s, u"pfj"_s, false, u"0"_s, u"请输入预设批发价！"_s, money);
    addNumber(numbers, u"最近进价"_s, u"zjjj"_s, false, u"0"_s, u"请输入最近进价！"_s, money);
    addNumber(numbers, u"成 本 价"_s, u"cbj"_s, false, u"0"_s, u"请输入成本价！"_s, money);
    addNumber(numbers, u"库存上限"_s, u"kcsx"_s, true, u"0"_s, u"请输入库存上限！"_s, rate);
    addNumber(numbers, u"库存下限"_s, u"kcxx"_s, true, u"0"_s, u"请输入库存下限！"_s, rate);
    addNumber(numbers, u"固定提成额"_s, u"gdtc"_s, false, u"0"_s, u"请输入固定提成金额！"_s, money);
    addNumber(numbers, u"售价提成率"_s, u"sjtc"_s, false, u"0"_s, u"请输入售价提成率！"_s, rate);
    addNumber(numbers, u"利润提成率"_s, u"lrtc"_s, false, u"0"_s, u"请输入利润提成率！"_s, rate);

    auto* modeBox = new QGroupBox(u"查询方式"_s, this);
    Opt1 = Named(new QRadioButton(u"模糊查询"_s, modeBox), u"Opt1"_s);
    Opt2 = Named(new QRadioButton(u"精确查询"_s, modeBox), u"Opt2"_s);
    // Fuzzy is the state until the first show, when the stored searchdefault setting decides; it
    // also remains if that setting cannot be read.
    Opt1->setChecked(true);
    auto* modes = new QHBoxLayout(modeBox);
    modes->addWidget(Opt1);
    modes->addWidget(Opt2);
    modes->addStretch();

    BtnSearch = Named(new QPushButton(u"查询(&S)"_s, this), u"BtnSearch"_s);
    CancelBtn = Named(new QPushButton(u"取消(&C)"_s, this), u"CancelBtn"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(modeBox, 1);
    buttons->addWidget(BtnSearch);
    buttons->addWidget(CancelBtn);

    auto* columns = new QHBoxLayout;
    columns->addLayout(texts);
    columns->addSpacing(16);
    columns->addLayout(numbers);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // The window takes its size from its contents and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A unit search has no commission boxes to fill, so the three rate targets stay empty; the
    // same holds for the category box below.
    AttachQuickLocate({.kind = LocateKind::UnitExact,
                       .box = Cmbdw,
                       .quoteMessage = u"单位栏里不能出现引号，否则无法快速查找！"_s,
                       .quoteCaption = u"定位失败"_s,
                       .gdtcBox = {},
                       .sjtcBox = {},
                       .lrtcBox = {}});
    AttachQuickLocate({.kind = LocateKind::Category,
                       .box = Cmbsplb,
                       .quoteMessage = u"商品类别名称栏里不能出现引号，否则无法快速查找！"_s,
                       .quoteCaption = u"失败"_s,
                       .gdtcBox = {},
                       .sjtcBox = {},
                       .lrtcBox = {}});
    connect(BtnSelectSplb, &QToolButton::clicked, this, &Tfrmspzl_search::pickCategory);
    connect(BtnSearch, &QPushButton::clicked, this, &Tfrmspzl_search::search);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds one row of label, operator, value and optional unit, and records it in numbers_, so a
// further numeric condition needs just one more call. The column name must exist in the goods
// query, because search() passes it on as it stands.
void Tfrmspzl_search::addNumber(QGridLayout* grid, const QString& label, const QString& column, bool whole,
                                const QString& defaultText, const QString& missing, const QString& invalid,
                                const QString& unit) {
    auto* op = new QComboBox(this);
    // Cmbkcsl_tj beside Edtkcsl, and so on.
    op->setObjectName(u"Cmb"_s + column + u"_tj"_s);
    // The blank first entry means the condition is off, and it is the initial choice. The box is
    // not editable, so the operator handed to the builder is one of the six listed here.
    op->addItems({QString(), u"="_s, u"<>"_s, u">"_s, u"<"_s, u">="_s, u"<="_s});
    auto* value = new NumberBox(whole ? NumberBox::Kind::Whole : NumberBox::Kind::Money, defaultText, this);
    value->setObjectName(u"Edt"_s + column);
    value->setInvalidMessage(invalid);
    // An empty QGridLayout already reports one row, so the first condition lands in row 1 and the
    // twelfth in row 12.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
    grid->addWidget(op, row, 1);
    grid->addWidget(value, row, 2);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, this), row, 3);
    // The order of this list is the order in which search() checks the boxes, and so decides which
    // missing value is reported first.
    numbers_.append({column, op, value, missing, whole});
}

// Defaults are applied on the first show only; showing the same window again keeps the user's
// conditions.
void Tfrmspzl_search::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // The range covers the past week: on the 15th it runs from the 8th to the 15th. It has no
    // effect until Check1 is ticked.
    DT_Zjjhrq_2->setDate(QDate::currentDate());
    DT_Zjjhrq_1->setDate(QDate::currentDate().addDays(-7));
    // Repeats the defaults given to addNumber(): 12 for the warranty months, 0 elsewhere. Changing
    // one there means changing it here.
    for (const NumberCondition& n : std::as_const(numbers_))
        n.value->setText(n.column == u"bxsj" ? u"12"_s : u"0"_s);
    // A database error is reported but does not close the dialog. Since the setting is read first,
    // a failure there leaves both lists empty, and names can still be typed.
    try {
        Db& db = DM->db();
        (ReadBaseSetBool(db, u"searchdefault") ? Opt2 : Opt1)->setChecked(true);
        // Leaves out the two built-in categories, which the category picker also refuses to hand
        // over.
        fillList(Cmbsplb, db.query(u"select lb_name from splb where lb_name<>'所有类别' and \n"
                                   u"lb_name<>'配件类' order by id"_s));
        fillList(Cmbdw, db.query(UnitNamesSql()));
    } catch (const std::exception& e) {
        Msg::error(QString::fromUtf8(e.what()));
    }
}

// The picker delivers a choice only where both the flag is set and a target is registered, so both
// steps are needed. Its done() resets the flag however it closes, which is why nothing is reset
// here.
void Tfrmspzl_search::pickCategory() {
    SplbPickForSpzlSearch = true;
    Tfrmspzl_select_lb picker;
    picker.setTarget(Tfrmspzl_select_lb::Destination::SpzlSearch, this);
    OpenModal(picker);
}

// Only the name is used, because the commission rates are separate conditions in this dialog.
// Setting the edit text also works for a name missing from the list, for instance when the list
// failed to load.
void Tfrmspzl_search::setPickedCategory(const QString& name, const std::optional<CategoryRates>&) {
    Cmbsplb->setEditText(name);
}

// Text conditions follow the chosen match mode. The date range and the numeric comparisons are
// added in the same way in both modes.
void Tfrmspzl_search::search() {
    SearchWhereBuilder builder(Opt2->isChecked() ? MatchMode::Exact : MatchMode::Fuzzy);
    builder.text(u"spbh"_s, Edtspbh->text())
        .text(u"spmc"_s, Edtspmc->text())
        .text(u"pyjm"_s, Edtpyjm->text())
        .text(u"peijian"_s, Edtpeijian->text())
        .text(u"lbmc"_s, Cmbsplb->currentText())
        .text(u"dw"_s, Cmbdw->currentText())
        .text(u"cd"_s, Edtcd->text())
        .text(u"bz"_s, Edtbz->text());
    if (Check1->isChecked())
        builder.dateRange(u"zjjhrq"_s, DT_Zjjhrq_1->date(), DT_Zjjhrq_2->date());
    // A row with no operator is skipped whatever its value, so the default 0 and 12 do not
    // restrict anything. Choosing >= for bxsj with 12 left in place adds a comparison of that
    // column with the whole number 12.
    for (const NumberCondition& n : std::as_const(numbers_)) {
        const QString op = n.op->currentText();
        if (op.isEmpty())
            continue;
        if (n.value->text().trimmed().isEmpty()) {
            Msg::info(n.missing, u"提示"_s);
            n.value->setFocus();
            return;
        }
        // Must come before the value is read below: whole() and money() return optionals that are
        // dereferenced without a further test.
        if (!n.value->checkValue())
            return;
        // Bound as a number, so the comparison is numeric.
        builder.compare(n.column, op, n.whole ? QVariant(*n.value->whole()) : bindable(*n.value->money()));
    }
    // Reached only when every chosen numeric condition is valid, so the early returns above leave
    // the stored condition and the goods dataset untouched.
    const SearchCondition condition = builder.result();
    SetSearchWhere(condition);
    DataSet& goods = *DM->FDQuery8;
    try {
        HourglassGuard hourglass;
        // The previous result is closed before the table and query are replaced.
        goods.close();
        goods.setTable(u"kcxx"_s);
        // The where text and the parameters come from one builder result and belong together;
        // changing either alone would break the binding.
        goods.open(FilteredQuery(GoodsListSelect(), condition.where, {}, u"order by id"_s), condition.params);
    } catch (const std::exception& e) {
        Msg::error(QString::fromUtf8(e.what()));
        return;
    }
    // Not reached after a failed query, so the dialog stays open with its conditions for another
    // try.
    accept();
}
