/*
 * Builds, fills, checks and stores one goods item. The constructor creates and wires the boxes;
 * the first show loads the lists, then either defaults or the grid's current row, depending on
 * SpzlAddMode. Saving gathers the boxes into a GoodsItem and passes it with the grid dataset to
 * AddGoods or EditGoods. SpzlAddMode is read again at that point, so it must be set before the
 * dialog is shown and stay unchanged until it closes.
 */
#include "masterdata/frmspzl_add.h"

#include "app/logic/dm.h"
#include "app/logic/pinyin.h"
#include "kit/db/dataset.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "masterdata/frmspzl_select_lb.h"
#include "masterdata/goodsboxes.h"
#include "masterdata/logic/goods.h"
#include "masterdata/logic/goodscode.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

const QString MoneyInvalid = QStringLiteral("输入的不是货币型数据！请检查。");
const QString RateInvalid = QStringLiteral("输入的数据不合法！请检查。");

NumberBox* moneyBox(QWidget* parent, const char16_t* name, const QString& invalid) {
    auto* box = Named(new NumberBox(NumberBox::Kind::Money, QStringLiteral("0"), parent), name);
    box->setInvalidMessage(invalid);
    return box;
}

// The caller passes the default because it differs by field: "12" for the warranty months, "0" for
// the stock limits.
NumberBox* wholeBox(QWidget* parent, const char16_t* name, const QString& defaultText) {
    auto* box = Named(new NumberBox(NumberBox::Kind::Whole, defaultText, parent), name);
    box->setInvalidMessage(RateInvalid);
    return box;
}

} // namespace

// Keeps a reference to the dataset, so `grid` must outlive the dialog. Lists and stored values
// wait for showEvent.
Tfrmspzl_add::Tfrmspzl_add(DataSet& grid, QWidget* parent) : BaseDialog(parent), grid_(grid) {
    setObjectName(QStringLiteral("frmspzl_add"));

    Edtspbh = Named(new QLineEdit(this), u"Edtspbh");
    Edtspmc = Named(new QLineEdit(this), u"Edtspmc");
    Edtpyjm = Named(new QLineEdit(this), u"Edtpyjm");
    Edtpeijian = Named(new QLineEdit(this), u"Edtpeijian");
    Edtlb = NameCombo(this, u"Edtlb", QStringLiteral("输入类别的拼音简码，软件自动识别。"));
    Edtdw = NameCombo(this, u"Edtdw", QStringLiteral("输入单位的拼音简码，软件自动识别。"));
    Edtcd = Named(new QLineEdit(this), u"Edtcd");
    Edtbxsj = wholeBox(this, u"Edtbxsj", QStringLiteral("12"));
    Edtjj = moneyBox(this, u"Edtjj", MoneyInvalid);
    Edtsj = moneyBox(this, u"Edtsj", MoneyInvalid);
    Edtpfj = moneyBox(this, u"Edtpfj", MoneyInvalid);
    for (NumberBox* price : {Edtjj, Edtsj, Edtpfj})
        price->refuseSign();
    Edtkcsx = wholeBox(this, u"Edtkcsx", QStringLiteral("0"));
    Edtkcxx = wholeBox(this, u"Edtkcxx", QStringLiteral("0"));
    Edtgdtcje = moneyBox(this, u"Edtgdtcje", MoneyInvalid);
    Edtgdtcje->setToolTip(QStringLiteral("每销售出一件此商品，固定给提成XX元。"));
    Edtsjtcl = moneyBox(this, u"Edtsjtcl", RateInvalid);
    Edtsjtcl->setToolTip(QStringLiteral("每销售出一件此商品，按售价的百分比给提成。"));
    Edtlrtcl = moneyBox(this, u"Edtlrtcl", RateInvalid);
    Edtlrtcl->setToolTip(QStringLiteral("每销售出一件此商品，按利润的百分比给提成。"));
    Edtbz = Named(new QLineEdit(this), u"Edtbz");
    BtnSave = Named(new QPushButton(QStringLiteral("保存(&S)"), this), u"BtnSave");
    BtnExit = Named(new QPushButton(QStringLiteral("退出(&X)"), this), u"BtnExit");
    BtnSelectSplb = Named(new QToolButton(this), u"BtnSelectSplb");
    BtnSelectSplb->setText(QStringLiteral("..."));
    BtnSelectSplb->setToolTip(QStringLiteral("点击选择类别"));
    BitBtn1 = Named(new QToolButton(this), u"BitBtn1");
    BitBtn1->setText(QStringLiteral("..."));
    BitBtn1->setToolTip(QStringLiteral("自动生成商品编号"));

    auto* form = new QGridLayout;
    int row = 0;
    // `row` is captured by reference, so the order of the calls is the order on screen. Column 2
    // holds a button or a unit label, and `beside` wins if both are given. The warranty line is
    // the eighth call, so it lands in row 7 with 个月 in column 2.
    auto addRow = [&](const QString& label, QWidget* w, QWidget* beside = nullptr, const QString& unit = {}) {
        form->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
        form->addWidget(w, row, 1);
        if (beside)
            form->addWidget(beside, row, 2);
        else if (!unit.isEmpty())
            form->addWidget(new QLabel(unit, this), row, 2);
        ++row;
    };
    addRow(QStringLiteral("商品编号"), Edtspbh, BitBtn1);
    addRow(QStringLiteral("商品名称"), Edtspmc);
    addRow(QStringLiteral("拼音简码"), Edtpyjm);
    addRow(QStringLiteral("附带配件"), Edtpeijian);
    addRow(QStringLiteral("所属类别"), Edtlb, BtnSelectSplb);
    addRow(QStringLiteral("单　　位"), Edtdw);
    addRow(QStringLiteral("产　　地"), Edtcd);
    addRow(QStringLiteral("保修时间"), Edtbxsj, nullptr, QStringLiteral("个月"));
    addRow(QStringLiteral("预设进价"), Edtjj);
    addRow(QStringLiteral("预设售价"), Edtsj);
    addRow(QStringLiteral("预设批发价"), Edtpfj);
    addRow(QStringLiteral("库存上限"), Edtkcsx);
    addRow(QStringLiteral("库存下限"), Edtkcxx);
    addRow(QStringLiteral("固定提成金额"), Edtgdtcje, nullptr, QStringLiteral("元"));
    addRow(QStringLiteral("售价提成率"), Edtsjtcl, nullptr, QStringLiteral("%"));
    addRow(QStringLiteral("利润提成率"), Edtlrtcl, nullptr, QStringLiteral("%"));
    addRow(QStringLiteral("备　　注"), Edtbz);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Tab runs down the form, then to save and exit; the two "..." buttons come last so that they
    // don't interrupt typing. The loop links neighbours, 21 widgets giving 20 links, so a new box
    // must be entered here too.
    QWidget* order[] = {Edtspbh,  Edtspmc,  Edtpyjm, Edtpeijian, Edtlb,   Edtdw,         Edtcd,
                        Edtbxsj,  Edtjj,    Edtsj,   Edtpfj,     Edtkcsx, Edtkcxx,       Edtgdtcje,
                        Edtsjtcl, Edtlrtcl, Edtbz,   BtnSave,    BtnExit, BtnSelectSplb, BitBtn1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    AttachQuickLocate({LocateKind::UnitExact, Edtdw, {}, {}, nullptr, nullptr, nullptr});
    // The category entry also hands over the three commission boxes, since rates belong to a
    // category; a unit has none and passes null.
    AttachQuickLocate({LocateKind::Category, Edtlb, {}, {}, Edtgdtcje, Edtsjtcl, Edtlrtcl});

    // textChanged also fires when code changes the text, unlike textEdited. A changed name
    // therefore rewrites the short code, even one corrected by hand.
    connect(Edtspmc, &QLineEdit::textChanged, this,
            [this](const QString& text) { Edtpyjm->setText(pinyinShortCode(text)); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] {
        proposeCode();
        Edtspmc->setFocus();
    });
    connect(BtnSelectSplb, &QToolButton::clicked, this, &Tfrmspzl_add::pickCategory);
    connect(BtnSave, &QPushButton::clicked, this, &Tfrmspzl_add::save);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmspzl_add::setRates(const CategoryRates& rates) {
    Edtgdtcje->setText(rates.gdtc.toString());
    Edtsjtcl->setText(rates.sjtc.toString());
    Edtlrtcl->setText(rates.lrtc.toString());
}

void Tfrmspzl_add::presetCategory(const QString& name, const CategoryRates& rates) {
    Edtlb->setEditText(name);
    setRates(rates);
}

// A pick without rates changes the name alone and leaves the commission boxes as they were,
// whereas presetCategory overwrites them in any case.
void Tfrmspzl_add::setPickedCategory(const QString& name, const std::optional<CategoryRates>& rates) {
    Edtlb->setEditText(name);
    if (rates)
        setRates(*rates);
}

// Qt sends a show event whenever the window reappears, for instance after being minimised. Without
// shown_ a later one would overwrite what has been typed. The flag is set before the queries, so a
// failed load is reported once and not repeated.
void Tfrmspzl_add::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    try {
        fillLists();
        if (SpzlAddMode) {
            setWindowTitle(QStringLiteral("新增商品资料"));
            Edtbxsj->setText(QStringLiteral("12"));
            for (NumberBox* box : {Edtjj, Edtsj, Edtpfj, Edtkcsx, Edtkcxx})
                box->setText(QStringLiteral("0"));
            // With automatic numbering the code is already filled in, so the cursor starts at the
            // name. Otherwise the operator types a code or asks for one with BitBtn1.
            if (GoodsCodeIsAutomatic(DM->db())) {
                proposeCode();
                Edtspmc->setFocus();
            }
        } else {
            setWindowTitle(QStringLiteral("修改商品资料"));
            fillFromGrid();
        }
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

void Tfrmspzl_add::fillLists() {
    Db& db = DM->db();
    SetComboItems(Edtdw, db.query(UnitNamesSql()));
    // The root and the accessories category are left out, in line with the catalogue's preset,
    // which stays empty for those two nodes.
    SetComboItems(Edtlb, db.query(QStringLiteral("select lb_name from splb where lb_name<>'所有类别' and "
                                                 "lb_name<>'配件类' order by id")));
}

// The dataset must stand on the item to edit, both here and later, when save passes it to
// EditGoods.
void Tfrmspzl_add::fillFromGrid() {
    const Row& r = grid_.currentRow();
    Edtspbh->setText(r.text(u"spbh"));
    Edtspmc->setText(r.text(u"spmc"));
    // After the name, whose change would otherwise replace the stored code.
    Edtpyjm->setText(r.text(u"pyjm"));
    Edtpeijian->setText(r.text(u"peijian"));
    Edtlb->setEditText(r.text(u"lbmc"));
    Edtdw->setEditText(r.text(u"dw"));
    Edtcd->setText(r.text(u"cd"));
    Edtbxsj->setText(QString::number(r.integer(u"bxsj")));
    Edtkcsx->setText(QString::number(r.integer(u"kcsx")));
    Edtkcxx->setText(QString::number(r.integer(u"kcxx")));
    Edtjj->setText(r.money(u"jj").toString());
    Edtsj->setText(r.money(u"sj").toString());
    Edtpfj->setText(r.money(u"pfj").toString());
    Edtgdtcje->setText(r.money(u"gdtc").toString());
    Edtsjtcl->setText(r.money(u"sjtc").toString());
    Edtlrtcl->setText(r.money(u"lrtc").toString());
    Edtbz->setText(r.text(u"bz"));
}

// Leaves the code box untouched when NextGoodsCode has nothing to offer. Errors are caught here
// because this also runs from a button click, and an exception must not escape from a Qt slot.
void Tfrmspzl_add::proposeCode() {
    try {
        if (auto code = NextGoodsCode(DM->db()))
            Edtspbh->setText(*code);
    } catch (const DbError& e) {
        Msg::error(e.text());
    }
}

// The choice comes back through setPickedCategory, not as a return value, so the flag and the
// target are set before the picker opens.
void Tfrmspzl_add::pickCategory() {
    SplbPickForSpzlAdd = true;
    Tfrmspzl_select_lb picker;
    picker.setTarget(Tfrmspzl_select_lb::Destination::SpzlAdd, this);
    OpenModal(picker);
}

// The boxes are matched by position and many share a type: swapping Edtjj and Edtsj would still
// compile but mix up the two prices. The order is not that of the form, as the category precedes
// the short code.
bool Tfrmspzl_add::checkBoxes(GoodsItem& item) {
    return CheckGoodsBoxes({Edtspbh, Edtspmc, Edtlb, Edtpyjm, Edtpeijian, Edtdw, Edtcd, Edtbz, Edtbxsj,
                            Edtkcsx, Edtkcxx, Edtjj, Edtsj, Edtpfj, Edtgdtcje, Edtsjtcl, Edtlrtcl},
                           DM->db(), item);
}

// Category and commission boxes keep their contents for the next item. Edtspmc is cleared ahead of
// Edtpyjm because its change signal writes to that box.
void Tfrmspzl_add::clearForNext() {
    for (QLineEdit* box : {Edtspbh, Edtspmc, Edtpeijian, Edtpyjm, Edtcd, Edtbz})
        box->clear();
    Edtdw->setEditText(QString());
    for (NumberBox* box : {Edtjj, Edtsj, Edtpfj, Edtkcsx, Edtkcxx})
        box->setText(QStringLiteral("0"));
    Edtbxsj->setText(QStringLiteral("12"));
}

void Tfrmspzl_add::save() {
    // Declared outside the try so that the handler can name the item in its message.
    GoodsItem item;
    try {
        if (!checkBoxes(item))
            return;
        GoodsSave result;
        {
            // The inner braces end the hourglass before a message box appears.
            HourglassGuard hourglass;
            result = SpzlAddMode ? AddGoods(grid_, item) : EditGoods(grid_, item);
        }
        // A duplicate code arrives as a result, not as an exception. The dialog stays open with
        // the input intact, ready for another code.
        if (result == GoodsSave::Duplicate) {
            Msg::error(SpzlAddMode ? QStringLiteral("商品编号号重复，请检查！")
                                   : QStringLiteral("修改的商品编号重复，请检查！"),
                       QStringLiteral("提示"));
            Edtspbh->setFocus();
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e, BusyTexts::Of(QStringLiteral("商品〖%1〗").arg(item.spmc), QStringLiteral("保存")));
        return;
    }
    if (SpzlAddMode) {
        Msg::info(QStringLiteral("商品添加成功！"), QStringLiteral("提示"));
        clearForNext();
        // The item is already stored here, so a failure while fetching the next code has its own
        // handler and isn't reported as a failed save.
        try {
            if (GoodsCodeIsAutomatic(DM->db()))
                proposeCode();
        } catch (const DbError& e) {
            Msg::error(e.text());
        }
        Edtspbh->setFocus();
    } else {
        Msg::info(QStringLiteral("该商品资料修改成功！"), QStringLiteral("提示"));
        accept();
    }
}
