/*
 * Takes a counted quantity, shows the gain or loss against the book and writes the count to the
 * draft lines. The caller sets the globals and then fills the dialog from a holding or from a
 * draft line; both ways store the goods, cost and book quantity in pick_. Each change of the text
 * works out the figures again from pick_. OK adds a line or recounts one, depending on
 * PdLineAddFromPicker, so the way of filling must match that flag.
 */
#include "stock/frmkcpd_pd.h"

#include "app/logic/dm.h"
#include "kit/db/db.h"
#include "kit/os/os.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "purchase/lineform.h"
#include "purchase/logic/billno.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString PdWarehouse;
QString PdBillNo;
bool PdLineAddFromPicker = false;
bool PdLineEditInBill = false;

// Worked out at each call, so it follows PdBillNo when another bill is opened.
QString StocktakingDraftKey() {
    return DraftKey(PdBillNo, LocalComputerName());
}

Tfrmkcpd_pd::Tfrmkcpd_pd(QWidget* parent) : BaseDialog(parent) {
    setObjectName(u"frmkcpd_pd"_s);
    setWindowTitle(u"商品盘点数量输入"_s);

    auto* group = new QGroupBox(this);
    Lblspbh = MakeValueLabel(group, u"Lblspbh"_s);
    Lblspmc = MakeValueLabel(group, u"Lblspmc"_s);
    Lblpeijian = MakeValueLabel(group, u"Lblpeijian"_s);
    Lblghs = MakeValueLabel(group, u"Lblghs"_s);
    Lbldw = MakeValueLabel(group, u"Lbldw"_s);
    Lblys = MakeValueLabel(group, u"Lblys"_s);
    Lblcbj = MakeValueLabel(group, u"Lblcbj"_s);
    Lblcd = MakeValueLabel(group, u"Lblcd"_s);
    Lblkcsl = MakeValueLabel(group, u"Lblkcsl"_s);
    // Whole numbers from 0 up: a shortage is the count below the book
    // quantity, never a count below zero.
    Edtpdsl = new NumberBox(NumberBox::Kind::Whole, u"0"_s, group);
    Edtpdsl->setObjectName(u"Edtpdsl"_s);
    Edtpdsl->setInvalidMessage(u"输入的不是整数！请检查。"_s);
    Edtpdsl->setSelectAllOnClick(true);
    Lblyksl = MakeValueLabel(group, u"Lblyksl"_s);
    Lblykje = MakeValueLabel(group, u"Lblykje"_s);
    LayOutLineForm(group,
                   {{u"商品编号："_s, Lblspbh},
                    {u"商品名称："_s, Lblspmc},
                    {u"附带配件："_s, Lblpeijian},
                    {u"供 货 商："_s, Lblghs},
                    {u"单    位："_s, Lbldw},
                    {u"颜    色："_s, Lblys},
                    {u"平均进价："_s, Lblcbj},
                    {u"产    地："_s, Lblcd},
                    {u"库存数量："_s, Lblkcsl},
                    {u"盘点数量："_s, Edtpdsl},
                    {u"盈亏数量："_s, Lblyksl},
                    {u"盈亏金额："_s, Lblykje}},
                   Lblcd);
    Lblyksl->setText(u"0"_s);
    Lblykje->setText(u"0.00"_s);

    Btnok = new QPushButton(u"确定(&O)"_s, this);
    Btnok->setObjectName(u"Btnok"_s);
    Btnclose = new QPushButton(u"取消(&C)"_s, this);
    Btnclose->setObjectName(u"Btnclose"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btnok);
    buttons->addWidget(Btnclose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setTabOrder(Edtpdsl, Btnok);
    setTabOrder(Btnok, Btnclose);

    // textChanged also fires when the program sets the text, so the fill functions must store the
    // cost and book quantity before they touch the box.
    connect(Edtpdsl, &QLineEdit::textChanged, this, &Tfrmkcpd_pd::countChanged);
    connect(Btnok, &QPushButton::clicked, this, &Tfrmkcpd_pd::ok);
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

// The book quantity has a different field name in each source, rksl in a holding and kcsl in a
// draft line, so the caller names it.
void Tfrmkcpd_pd::showGoods(const Row& row, const QString& bookField) {
    Lblspbh->setText(row.text(u"spbh"));
    Lblspmc->setText(row.text(u"spmc"));
    Lblpeijian->setText(row.text(u"peijian"));
    Lblghs->setText(row.text(u"ghs"));
    Lbldw->setText(row.text(u"dw"));
    Lblys->setText(row.text(u"ys"));
    Lblcd->setText(row.text(u"cd"));
    pick_.spbh = row.text(u"spbh");
    pick_.spmc = row.text(u"spmc");
    pick_.peijian = row.text(u"peijian");
    pick_.ys = row.text(u"ys");
    pick_.dw = row.text(u"dw");
    pick_.cd = row.text(u"cd");
    pick_.ghs = row.text(u"ghs");
    pick_.cost = row.money(u"cbj");
    pick_.book = row.integer(bookField);
    // Only the label is rounded: a cost of 2.346 shows as 2.35, while pick_ keeps 2.346 for the
    // loss or gain and for the new line.
    Lblcbj->setText(pick_.cost.rounded(2).toString2());
    Lblkcsl->setText(QString::number(pick_.book));
}

void Tfrmkcpd_pd::fillFromHolding(const Row& holding) {
    showGoods(holding, u"rksl"_s);
    // Only a holding supplies this value; it goes into the new draft line with the rest of pick_.
    // A recount does not use it.
    pick_.seenOrder = holding.integer(u"pdxh");
    lineId_ = 0;
    Edtpdsl->clear();
    // Called directly because clearing a box that is already empty sends no signal, and figures
    // from an earlier fill would stay.
    countChanged();
}

void Tfrmkcpd_pd::fillFromLine(const Row& line) {
    showGoods(line, u"kcsl"_s);
    lineId_ = line.integer(u"id");
    Edtpdsl->setText(QString::number(line.integer(u"pdsl")));
    countChanged();
}

// An empty box shows zeros, and text that is not a whole number leaves the last figures standing.
// Otherwise, with a book quantity of 10, a count of 7 and a cost of 2.50, the dialog shows a
// shortage of 3 worth 7.50.
void Tfrmkcpd_pd::countChanged() {
    const QString text = Edtpdsl->text().trimmed();
    if (text.isEmpty()) {
        Lblyksl->setText(u"0"_s);
        Lblykje->setText(u"0.00"_s);
        return;
    }
    const auto counted = Edtpdsl->whole();
    if (!counted)
        return;
    const StocktakingCount c = CountOf(pick_.cost, pick_.book, *counted);
    // A count past what the program computes or the file keeps shows no
    // figure; OK says why.
    try {
        Lblyksl->setText(QString::number(c.difference()));
    } catch (const SaveRefused&) {
        // Without a difference there is no amount either, so both labels are emptied.
        Lblyksl->clear();
        Lblykje->clear();
        return;
    }
    try {
        Lblykje->setText(c.value().toString2());
    } catch (const MoneyOverflow&) {
        // Only the amount is too large here; the difference already shown is still right and
        // stays.
        Lblykje->clear();
    }
}

void Tfrmkcpd_pd::ok() {
    // An empty box is not a count of zero. 0 is accepted, as it means that nothing was found.
    if (Edtpdsl->text().trimmed().isEmpty()) {
        Msg::info(u"盘点数量不能为空！"_s, u"提示"_s);
        Edtpdsl->setFocus();
        return;
    }
    const auto counted = Edtpdsl->whole();
    // Tests whether there is a number at all, not whether it is zero, so a count of 0 passes.
    if (!counted) {
        Edtpdsl->checkValue();
        return;
    }
    // Written from the values the dialog was filled with, never read back
    // from its labels.
    const bool written = Msg::guard([&] {
        if (PdLineAddFromPicker) {
            // A copy is completed, so pick_ stays as it was filled if the write fails and OK is
            // pressed again.
            StocktakingPick p = pick_;
            p.billNo = PdBillNo;
            p.draftKey = StocktakingDraftKey();
            p.warehouse = PdWarehouse;
            p.counted = *counted;
            addStocktakingDraft(DM->db(), p);
        } else {
            // Only the line's id and the new count are passed on; its goods, cost and book
            // quantity are not sent again.
            recountStocktakingDraft(DM->db(), lineId_, *counted);
        }
    });
    // If the write failed, the dialog stays open with the typed count; accepting tells the caller
    // that the lines have changed.
    if (written)
        accept();
}
