/*
 * Edits one goods category: its name, short code and three commission values. SplbAddMode selects
 * between adding under the parent named in Lbllbname and changing the category named by
 * HandOverKey, and it is read both on first show and at each save. save() runs checkBoxes(),
 * writes through AddCategory() or EditCategory(), and then changes the selected tree node to
 * match. For an edit, loadCategory() supplies the current values; an add starts from zero rates
 * and leaves the dialog open for the next name.
 */
#include "masterdata/frmspzl_lb_add.h"

#include "app/logic/dm.h"
#include "app/logic/pinyin.h"
#include "kit/text/countsubstr.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "masterdata/categorytree.h"
#include "masterdata/logic/category.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Amounts and percentages share the Money kind, so rates may have decimals too; the caller's
// invalid message is what tells the two apart for the user.
NumberBox* rateBox(QWidget* parent, const char16_t* name, const QString& hint, const QString& invalid) {
    auto* box = new NumberBox(NumberBox::Kind::Money, QStringLiteral("0"), parent);
    box->setObjectName(QString::fromUtf16(name));
    box->setToolTip(hint);
    box->setInvalidMessage(invalid);
    box->setSelectAllOnClick(true);
    return box;
}

} // namespace

Tfrmspzl_lb_add::Tfrmspzl_lb_add(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("frmspzl_lb_add"));
    const QString moneyInvalid = QStringLiteral("输入的不是货币型数据！请检查。");
    const QString rateInvalid = QStringLiteral("输入的数据不合法！请检查。");

    Lbllbname = new QLabel(this);
    Lbllbname->setObjectName(QStringLiteral("Lbllbname"));
    Edtsplb = new QLineEdit(this);
    Edtsplb->setObjectName(QStringLiteral("Edtsplb"));
    Edtpyjm = new QLineEdit(this);
    Edtpyjm->setObjectName(QStringLiteral("Edtpyjm"));
    Edtgdtcje =
        rateBox(this, u"Edtgdtcje", QStringLiteral("每销售出一件此商品，固定给提成XX元。"), moneyInvalid);
    Edtsjtcl =
        rateBox(this, u"Edtsjtcl", QStringLiteral("每销售出一件此商品，按售价的百分比给提成。"), rateInvalid);
    Edtlrtcl =
        rateBox(this, u"Edtlrtcl", QStringLiteral("每销售出一件此商品，按利润的百分比给提成。"), rateInvalid);
    BtnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));

    auto* grid = new QGridLayout;
    int row = 0;
    // Captures row by reference, so after the six calls below it is 6 and the formula line takes
    // the next free row.
    auto addRow = [&](const QString& label, QWidget* w, const QString& unit = {}) {
        grid->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
        grid->addWidget(w, row, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, this), row, 2);
        ++row;
    };
    addRow(QStringLiteral("上级类别："), Lbllbname);
    addRow(QStringLiteral("类别名称："), Edtsplb);
    addRow(QStringLiteral("拼音简码："), Edtpyjm);
    addRow(QStringLiteral("固定提成金额："), Edtgdtcje, QStringLiteral("元"));
    addRow(QStringLiteral("售价提成率："), Edtsjtcl, QStringLiteral("%"));
    addRow(QStringLiteral("利润提成率："), Edtlrtcl, QStringLiteral("%"));
    // The parts are added per item sold. With 5 fixed, 1% of price and 2% of profit, an item sold
    // at 1000 with a profit of 200 earns 5 + 10 + 4 = 19.
    grid->addWidget(new QLabel(QStringLiteral("总提成=固定提成+售价提成+利润提成"), this), row, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // textChanged also fires for setText() and clear(), not just for typing. Each change of the
    // name therefore replaces the short code, including one entered by hand, so code that sets
    // both must set the name first.
    connect(Edtsplb, &QLineEdit::textChanged, this,
            [this](const QString& text) { Edtpyjm->setText(pinyinShortCode(text)); });
    connect(BtnSave, &QPushButton::clicked, this, &Tfrmspzl_lb_add::save);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmspzl_lb_add::setParentText(const QString& text) {
    Lbllbname->setText(text);
}

// The name goes in first because setting it regenerates the short code; the stored pyjm then
// overwrites the generated one. If no category has that name, the name and generated code stay and
// the rates are left alone.
void Tfrmspzl_lb_add::loadCategory(const QString& name) {
    Edtsplb->setText(name);
    auto row = DM->db().first(QStringLiteral("select * from splb where lb_name=?"), {name});
    if (!row)
        return;
    Edtpyjm->setText(row->text(u"pyjm"));
    Edtgdtcje->setText(row->money(u"gdtc").toString());
    Edtsjtcl->setText(row->money(u"sjtc").toString());
    Edtlrtcl->setText(row->money(u"lrtc").toString());
}

// Only the first show sets up the mode, so showing the window again keeps what has been typed.
// Edit mode does not touch the rates here, since that would wipe values loaded before the window
// was shown.
void Tfrmspzl_lb_add::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (SplbAddMode) {
        setWindowTitle(QStringLiteral("新增商品类别及提成"));
        for (NumberBox* box : {Edtgdtcje, Edtsjtcl, Edtlrtcl})
            box->setText(QStringLiteral("0"));
    } else {
        setWindowTitle(QStringLiteral("修改商品类别及提成"));
    }
}

// Reports the first problem only and returns false, leaving the entries as they are. The empty
// tests come before checkValue(), so a blank box gets its own message.
bool Tfrmspzl_lb_add::checkBoxes() {
    const QString name = Edtsplb->text().trimmed();
    struct Required {
        QWidget* box;
        bool missing;
        const char16_t* message;
    };
    // The missing flags are all worked out as the table is built, and the loop reports them in
    // table order. The name is trimmed first, so one made of spaces counts as empty.
    const Required checks[] = {
        {Edtsplb, name.isEmpty(), u"请填写商品类别名称！"},
        {Edtsplb, CountSubStr(name, QStringLiteral("'")) > 0, u"类别名称中不能出现引号！"},
        {Edtgdtcje, Edtgdtcje->text().trimmed().isEmpty(), u"请填写此商品类别的固定提成金额！"},
        {Edtsjtcl, Edtsjtcl->text().trimmed().isEmpty(), u"请填写此商品类别的售价提成率！"},
        {Edtlrtcl, Edtlrtcl->text().trimmed().isEmpty(), u"请填写此商品类别的利润提成率！"},
    };
    for (const Required& c : checks) {
        if (c.missing) {
            Msg::info(QString::fromUtf16(c.message), QStringLiteral("提示"));
            c.box->setFocus();
            return false;
        }
    }
    // A rate typed and saved without leaving its box has not been checked.
    for (NumberBox* box : {Edtgdtcje, Edtsjtcl, Edtlrtcl})
        if (!box->checkValue())
            return false;
    // save() reads the three amounts on the strength of this result, so a new way to return true
    // must also guarantee that each box holds a valid number.
    return true;
}

void Tfrmspzl_lb_add::save() {
    if (!checkBoxes())
        return;
    // The amounts are optionals dereferenced without a test, which is allowed only after
    // checkBoxes() has passed. Their order is fixed amount, price rate, profit rate.
    const CategoryValues values{Edtsplb->text().trimmed(),
                                Edtpyjm->text().trimmed(),
                                {*Edtgdtcje->money(), *Edtsjtcl->money(), *Edtlrtcl->money()}};
    try {
        CategorySave result;
        {
            // The inner block ends the hourglass before any message box below opens.
            HourglassGuard hourglass;
            // An edit finds its category by HandOverKey, because the name box may already hold the
            // new name. An add takes the parent from the label's text, so that text must be the
            // parent's name itself.
            result = SplbAddMode ? AddCategory(DM->db(), Lbllbname->text().trimmed(), values)
                                 : EditCategory(DM->db(), HandOverKey, values);
        }
        // A duplicate keeps the dialog open with everything typed, so only the name needs
        // changing.
        if (result == CategorySave::Duplicate) {
            Msg::error(QStringLiteral("所填写的商品类别已经存在！请检查。"), QStringLiteral("重复"));
            Edtsplb->setFocus();
            return;
        }
    } catch (const DbError& e) {
        Msg::exception(e, BusyTexts::Of(QStringLiteral("商品类别【%1】").arg(values.name), QStringLiteral("保存")));
        return;
    }
    // The tree is updated in place instead of being reloaded, and only after the database accepted
    // the save. With no tree set or no node selected, the save still stands and this step is
    // skipped.
    QTreeWidgetItem* selected = tree_ ? tree_->currentItem() : nullptr;
    if (SplbAddMode) {
        if (selected)
            CategoryTree::addNode(selected, values.name, false);
        // The name is cleared first, since its change signal writes to the short code box. The
        // parent label is kept, so the next category goes under the same parent.
        Edtsplb->clear();
        Edtpyjm->clear();
        for (NumberBox* box : {Edtgdtcje, Edtsjtcl, Edtlrtcl})
            box->setText(QStringLiteral("0"));
        Edtsplb->setFocus();
    } else {
        // Only an edit closes the dialog; an add stays open until the user leaves it.
        if (selected)
            selected->setText(0, values.name);
        accept();
    }
}
