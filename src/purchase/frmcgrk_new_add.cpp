/*
 * Builds the dialog that takes a new goods item together with its purchase price, quantity and
 * serial numbers, and stores them. The constructor creates and connects the boxes, and the first
 * show fills the lists from the database and may propose a goods code. save() runs its checks in
 * order, then hands a GoodsItem and a NewGoodsLine to AddNewGoodsWithDrafts, and the dialog is
 * accepted only if that reports success. The receipt is identified by the global CgrkPickBillNo,
 * which has to be set before save() runs.
 */
#include "purchase/frmcgrk_new_add.h"

#include "app/logic/dm.h"
#include "app/logic/pinyin.h"
#include "kit/os/os.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "masterdata/frmspzl_select_lb.h"
#include "masterdata/goodsboxes.h"
#include "masterdata/logic/category.h"
#include "masterdata/logic/goods.h"
#include "masterdata/logic/goodscode.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"
#include "purchase/linefields.h"
#include "purchase/lineform.h"
#include "purchase/logic/billno.h"
#include "purchase/logic/newgoods.h"
#include "purchase/logic/serialmemo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

const QString NotMoney = u"输入的不是货币型数据！请检查。"_s;
const QString RateInvalid = u"输入的数据不合法！请检查。"_s;

// Makes a box with its object name and the message for invalid input in one step. The line's own
// price and quantity boxes come from MakePriceBox and MakeQuantityBox instead.
NumberBox* numberBox(QWidget* parent, const QString& name, NumberBox::Kind kind, const QString& defaultText,
                     const QString& invalid) {
    auto* box = Named(new NumberBox(kind, defaultText, parent), name);
    box->setInvalidMessage(invalid);
    return box;
}

} // namespace

Tfrmcgrk_new_add::Tfrmcgrk_new_add(QWidget* parent) : BaseDialog(parent) {
    setObjectName(u"frmcgrk_new_add"_s);
    setWindowTitle(u"添加商品明细"_s);
    MakeFixedDialog(this);
    auto* group = new QGroupBox(this);

    Edtspbh = Named(new QLineEdit(group), u"Edtspbh"_s);
    BitBtn1 = Named(new QToolButton(group), u"BitBtn1"_s);
    BitBtn1->setText(u"..."_s);
    BitBtn1->setToolTip(u"自动生成商品编号"_s);
    Edtspmc = Named(new QLineEdit(group), u"Edtspmc"_s);
    Edtpyjm = Named(new QLineEdit(group), u"Edtpyjm"_s);
    Edtpeijian = Named(new QLineEdit(group), u"Edtpeijian"_s);
    Cmblb = NameCombo(group, u"Cmblb"_s, u"输入类别的拼音简码，软件自动识别。"_s);
    btnBtnSelectSplb = Named(new QToolButton(group), u"btnBtnSelectSplb"_s);
    btnBtnSelectSplb->setText(u"..."_s);
    btnBtnSelectSplb->setToolTip(u"点击选择类别"_s);
    Cmbdw = NameCombo(group, u"Cmbdw"_s, u"输入单位的拼音简码，软件自动识别。"_s);
    Cmbys = NameCombo(group, u"Cmbys"_s, u"输入颜色的拼音简码，软件自动识别。"_s);
    Edtcd = Named(new QLineEdit(group), u"Edtcd"_s);
    const auto whole = NumberBox::Kind::Whole;
    const auto money = NumberBox::Kind::Money;
    const QString notWhole = u"输入的不是整数！请检查。"_s;
    Edtbxsj = numberBox(group, u"Edtbxsj"_s, whole, u"12"_s, notWhole);
    Edtjj = numberBox(group, u"Edtjj"_s, money, u"0"_s, NotMoney);
    Edtsj = numberBox(group, u"Edtsj"_s, money, u"0"_s, NotMoney);
    Edtpfj = numberBox(group, u"Edtpfj"_s, money, u"0"_s, NotMoney);
    for (NumberBox* price : {Edtjj, Edtsj, Edtpfj})
        price->refuseSign();
    Edtkcsx = numberBox(group, u"Edtkcsx"_s, whole, u"0"_s, notWhole);
    Edtkcxx = numberBox(group, u"Edtkcxx"_s, whole, u"0"_s, notWhole);
    Edtgdtcje = numberBox(group, u"Edtgdtcje"_s, money, u"0"_s, NotMoney);
    Edtgdtcje->setToolTip(u"每销售出一件此商品，固定给提成XX元。"_s);
    Edtsjtcl = numberBox(group, u"Edtsjtcl"_s, money, u"0"_s, RateInvalid);
    Edtsjtcl->setToolTip(u"每销售出一件此商品，按售价的百分比给提成。"_s);
    Edtlrtcl = numberBox(group, u"Edtlrtcl"_s, money, u"0"_s, RateInvalid);
    Edtlrtcl->setToolTip(u"每销售出一件此商品，按利润的百分比给提成。"_s);
    Edtbz = Named(new QLineEdit(group), u"Edtbz"_s);
    Edtjhjg = MakePriceBox(group, u"Edtjhjg"_s);
    Edtjhsl = MakeQuantityBox(group, u"Edtjhsl"_s);
    Meoch = Named(new QPlainTextEdit(group), u"Meoch"_s);
    Meoch->setToolTip(u"在此栏内输入要入库的手机串号"_s);
    // Tab moves on to the save button instead of putting a tab character into a serial number.
    Meoch->setTabChangesFocus(true);
    Meoch->setMinimumHeight(Scaled(90));
    Btnsave = Named(new QPushButton(u"保存(&S)"_s, this), u"Btnsave"_s);
    Btnexit = Named(new QPushButton(u"退出(&X)"_s, this), u"Btnexit"_s);

    // Two columns of caption, box and an optional tool button or unit.
    auto* form = new QGridLayout(group);
    form->setHorizontalSpacing(6);
    // Counts the pairs placed so far, filling each row from left to right. Each half of the row
    // takes three grid columns: cell 5 gives row 2 and column 3, so its label is in column 3, its
    // box in 4 and its button or unit in 5.
    int cell = 0;
    auto add = [&](const QString& label, QWidget* box, QWidget* beside = nullptr, const QString& unit = {}) {
        const int row = cell / 2, col = (cell % 2) * 3;
        auto* l = new QLabel(label, group);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(l, row, col);
        form->addWidget(box, row, col + 1);
        if (beside)
            form->addWidget(beside, row, col + 2);
        else if (!unit.isEmpty())
            form->addWidget(new QLabel(unit, group), row, col + 2);
        ++cell;
    };
    add(u"商品编号"_s, Edtspbh, BitBtn1);
    add(u"商品名称"_s, Edtspmc);
    add(u"拼音简码"_s, Edtpyjm);
    add(u"附带配件"_s, Edtpeijian);
    add(u"所属类别"_s, Cmblb, btnBtnSelectSplb);
    add(u"单　　位"_s, Cmbdw);
    add(u"颜　　色"_s, Cmbys);
    add(u"产　　地"_s, Edtcd);
    add(u"保修时间"_s, Edtbxsj, nullptr, u"个月"_s);
    add(u"预设进价"_s, Edtjj);
    add(u"预设售价"_s, Edtsj);
    add(u"预设批发价"_s, Edtpfj);
    add(u"库存上限"_s, Edtkcsx);
    add(u"库存下限"_s, Edtkcxx);
    add(u"固定提成金额"_s, Edtgdtcje, nullptr, u"元"_s);
    add(u"售价提成率"_s, Edtsjtcl, nullptr, u"%"_s);
    add(u"利润提成率"_s, Edtlrtcl, nullptr, u"%"_s);
    add(u"备　　注"_s, Edtbz);
    add(u"进货价格："_s, Edtjhjg);
    add(u"进货数量："_s, Edtjhsl);
    // Rounds up to the first free row. The 20 cells above fill rows 0 to 9 and give (20 + 1) / 2 =
    // 10; a 21st cell would start row 10 and push the memo to row 11.
    const int memoRow = (cell + 1) / 2;
    auto* memoLabel = new QLabel(u"进货手机串号：\n(一个串号占一行)"_s, group);
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    form->addWidget(memoLabel, memoRow, 0);
    form->addWidget(Meoch, memoRow, 1, 1, 5);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btnsave);
    buttons->addWidget(Btnexit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Keeps the dialog at the size its layout asks for, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The two small tool buttons come last, so that tabbing through the boxes doesn't stop at
    // them. A new box has to be added here to get its place in the chain.
    QWidget* order[] = {Edtspbh,   Edtspmc,  Edtpyjm,  Edtpeijian,      Cmblb,   Cmbdw,   Cmbys,
                        Edtcd,     Edtbxsj,  Edtjj,    Edtsj,           Edtpfj,  Edtkcsx, Edtkcxx,
                        Edtgdtcje, Edtsjtcl, Edtlrtcl, Edtbz,           Edtjhjg, Edtjhsl, Meoch,
                        Btnsave,   Btnexit,  BitBtn1,  btnBtnSelectSplb};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Only the category entry is given the three commission boxes, the same ones that
    // setPickedCategory fills; unit and colour have no rates to go with them.
    AttachQuickLocate({LocateKind::Category, Cmblb, {}, {}, Edtgdtcje, Edtsjtcl, Edtlrtcl});
    AttachQuickLocate({LocateKind::UnitExact, Cmbdw, {}, {}, nullptr, nullptr, nullptr});
    AttachQuickLocate({LocateKind::ColourExact, Cmbys, {}, {}, nullptr, nullptr, nullptr});
    FollowSerialMemo(Meoch, Edtjhsl);
    // Runs on each change of the name, so a short code typed by hand lasts only until the name is
    // edited again. A blank name clears the code.
    connect(Edtspmc, &QLineEdit::textChanged, this, [this](const QString& name) {
        Edtpyjm->setText(name.trimmed().isEmpty() ? QString() : pinyinShortCode(name.trimmed()).toUpper());
    });
    // The preset purchase price is the line's price too.
    connect(Edtjj, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The copy goes one way, and a blank preset is not copied: after 120 is typed, selecting
        // and deleting it leaves 120 as the line's price.
        if (!text.trimmed().isEmpty())
            Edtjhjg->setText(text.trimmed());
    });
    connect(BitBtn1, &QToolButton::clicked, this, [this] {
        proposeCode();
        Edtspmc->setFocus();
    });
    connect(btnBtnSelectSplb, &QToolButton::clicked, this, &Tfrmcgrk_new_add::pickCategory);
    connect(Btnsave, &QPushButton::clicked, this, &Tfrmcgrk_new_add::save);
    connect(Btnexit, &QPushButton::clicked, this, &QDialog::reject);
}

// A dialog can get more than one show event. The flag keeps a later one from reloading the lists
// and replacing a goods code already entered; it is set before the queries, so a failed load is
// not repeated on the next show.
void Tfrmcgrk_new_add::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Msg::guard([&] {
        Db& db = DM->db();
        SetComboItems(Cmbys, db.query(ColourNamesSql()));
        SetComboItems(Cmbdw, db.query(UnitNamesSql()));
        SetComboItems(Cmblb, db.query(u"select lb_name from splb where lb_name<>'所有类别' and "
                                      u"lb_name<>'配件类' order by id"_s));
        if (GoodsCodeIsAutomatic(db)) {
            proposeCode();
            // With the code already proposed, the name is the first box left for the user to fill.
            Edtspmc->setFocus();
        }
    });
}

// QDialog sends both accept() and reject() through done(), so the shared query is closed whichever
// way the dialog ends.
void Tfrmcgrk_new_add::done(int result) {
    DM->FDQuery9->close();
    BaseDialog::done(result);
}

// When NextGoodsCode returns no value, the box keeps its text. A proposed code gets no special
// treatment later: save() checks it like one typed by hand.
void Tfrmcgrk_new_add::proposeCode() {
    Msg::guard([&] {
        if (const auto code = NextGoodsCode(DM->db()))
            Edtspbh->setText(*code);
    });
}

// The picker is told twice whom it serves, by the global flag and by setTarget, and the choice
// comes back through setPickedCategory. It lives on the stack, which works because OpenModal runs
// it within this call.
void Tfrmcgrk_new_add::pickCategory() {
    SplbPickForCgrkNewAdd = true;
    Tfrmspzl_select_lb picker(this);
    picker.setTarget(Tfrmspzl_select_lb::Destination::CgrkNewAdd, this);
    OpenModal(picker);
}

// Without rates the commission boxes keep their values. The name is set as edit text, so it need
// not be among the loaded items, which leave out two categories.
void Tfrmcgrk_new_add::setPickedCategory(const QString& name, const std::optional<CategoryRates>& rates) {
    Cmblb->setEditText(name);
    if (rates) {
        Edtgdtcje->setText(rates->gdtc.toString());
        Edtsjtcl->setText(rates->sjtc.toString());
        Edtlrtcl->setText(rates->lrtc.toString());
    }
}

// A failed check returns from the lambda only; saved is then still false, so the dialog stays open
// with its input intact.
void Tfrmcgrk_new_add::save() {
    GoodsItem item;
    bool saved = false;
    Msg::guard([&] {
        Db& db = DM->db();
        // Comes first because it fills item, whose code and name the later checks use.
        if (!CheckGoodsBoxes({Edtspbh, Edtspmc, Cmblb, Edtpyjm, Edtpeijian, Cmbdw, Edtcd, Edtbz, Edtbxsj,
                              Edtkcsx, Edtkcxx, Edtjj, Edtsj, Edtpfj, Edtgdtcje, Edtsjtcl, Edtlrtcl},
                             db, item))
            return;
        // A blank price becomes 0, and a quantity that is blank or 0 becomes 1. checkValue() then
        // has to pass before money() and whole() are dereferenced below.
        for (NumberBox* box : {Edtjhjg, Edtjhsl}) {
            if (box->text().trimmed().isEmpty() || (box == Edtjhsl && box->text().trimmed() == u"0"_s))
                box->setText(box == Edtjhsl ? u"1"_s : u"0"_s);
            if (!box->checkValue())
                return;
        }
        // The result serves only as a test that price and quantity make an acceptable line amount;
        // the amount itself is not kept.
        if (!CheckedLineAmount({GoodsNamed(item.spmc, item.spbh), Edtjhjg, u"进货价格"_s, u"进货数量"_s},
                               *Edtjhjg->money(), *Edtjhsl->whole()))
            return;
        const QString computer = LocalComputerName();
        const QStringList serials = MemoLines(Meoch->toPlainText());
        if (!CheckSerialMemo(serials, Edtjhsl))
            return;
        // Shared by the check before saving and by the failed save, so both report a duplicate
        // code alike and return the user to the code box.
        const auto codeTaken = [&] {
            Msg::error(u"商品编号号重复，请检查！"_s, u"提示"_s);
            Edtspbh->setFocus();
        };
        if (GoodsCodeExists(db, item.spbh)) {
            codeTaken();
            return;
        }
        // Asked after the other checks, so that the user doesn't confirm missing serials only to
        // be refused for another reason.
        if (serials.isEmpty() && !Msg::yesNo(u"确实不输入串号吗？"_s, u"提示"_s))
            return;
        NewGoodsLine line;
        line.colour = Cmbys->currentText().trimmed();
        line.price = *Edtjhjg->money();
        line.quantity = *Edtjhsl->whole();
        line.serials = serials;
        {
            // The inner block ends the hourglass before a message about a taken code can appear.
            HourglassGuard hourglass;
            saved = AddNewGoodsWithDrafts(db, item, line, CgrkPickBillNo, DraftKey(CgrkPickBillNo, computer));
        }
        // Another computer added the code while the question was open.
        if (!saved)
            codeTaken();
    });
    // Stands outside the guard and depends on saved alone, so no early return above can close the
    // dialog as accepted.
    if (saved)
        accept();
}
