/*
 * Holds the common parts of the line forms: read-only goods labels, the two-column layout and the
 * checks on price and amount. GoodsLabels carries the goods from a row onto the form and from
 * there into a staged line, so the label texts are what gets stored. CheckedLinePrice comes before
 * CheckedLineAmount, which needs a valid price; both report a refusal themselves and return
 * nothing.
 */
#include "purchase/lineform.h"

#include "kit/db/dataset.h"
#include "kit/db/db.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "masterdata/logic/goods.h"

#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

QLabel* MakeValueLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(Scaled(120));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

GoodsLabels GoodsLabels::make(QWidget* parent) {
    // The initialisers are positional and must keep the order of the struct's members, or a value
    // would appear under another caption.
    return {MakeValueLabel(parent, u"Lblspbh"_s),    MakeValueLabel(parent, u"Lblspmc"_s),
            MakeValueLabel(parent, u"Lblpeijian"_s), MakeValueLabel(parent, u"Lblys"_s),
            MakeValueLabel(parent, u"Lbldw"_s),      MakeValueLabel(parent, u"Lblcd"_s)};
}

QList<LineFormCell> GoodsLabels::cells(const QString& accessoriesCaption) const {
    return {{u"商品编号："_s, spbh}, {u"商品名称："_s, spmc}, {accessoriesCaption, peijian},
            {u"颜　　色："_s, ys},   {u"单　　位："_s, dw},   {u"产　　地："_s, cd}};
}

void GoodsLabels::show(const Row& row) const {
    show(row.text(u"spbh"), row.text(u"spmc"), row.text(u"peijian"), row.text(u"ys"), row.text(u"dw"),
         row.text(u"cd"));
}

// Sets fields only. The caller must already have put the dataset into insert or edit mode, and
// posts the row afterwards.
void GoodsLabels::stage(DataSet& lines) const {
    lines.setValue(u"spbh", spbh->text());
    lines.setValue(u"spmc", spmc->text());
    lines.setValue(u"peijian", peijian->text());
    lines.setValue(u"ys", ys->text());
    lines.setValue(u"dw", dw->text());
    lines.setValue(u"cd", cd->text());
}

QString GoodsLabels::named() const {
    return GoodsNamed(spmc->text(), spbh->text());
}

void GoodsLabels::show(const QString& code, const QString& name, const QString& accessories,
                       const QString& colour, const QString& unit, const QString& origin) const {
    spbh->setText(code);
    spmc->setText(name);
    peijian->setText(accessories);
    ys->setText(colour);
    dw->setText(unit);
    cd->setText(origin);
}

QGridLayout* LayOutLineForm(QWidget* group, const QList<LineFormCell>& cells, const QWidget* lastGoodsBox) {
    auto* form = new QGridLayout(group);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    int i = 0;
    for (const auto& c : cells) {
        // Two cells share a grid row, each taking a caption column and a box column. Cell 3 goes
        // to row 1 with its caption in column 2 and its box in column 3.
        const int row = i / 2, col = (i % 2) * 2;
        auto* label = new QLabel(c.caption, group);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A box's refusal names it by its caption.
        if (!qobject_cast<QLabel*>(c.box))
            label->setBuddy(c.box);
        form->addWidget(label, row, col);
        form->addWidget(c.box, row, col + 1);
        // Makes the cell after the last goods box start a new row. If that box sits on the left at
        // index 4, the count jumps to 6, row 3; on the right at index 5, the normal step already
        // leads to 6.
        i += c.box == lastGoodsBox && i % 2 == 0 ? 2 : 1;
    }
    // Only the box columns grow with the window; the captions keep their width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    return form;
}

QString PriceBoxText(Currency price) {
    // A price with no more than two decimals takes the two-decimal form. 12.345 differs from its
    // rounded value and keeps the full form, so that showing it in the box and reading it back
    // does not change it.
    return price == price.rounded(2) ? price.toString2() : price.toString();
}

// Blank counts as 0, and a price of 0 is accepted. Unreadable text or a negative value shows the
// box's own message, puts the focus back and returns nothing.
std::optional<Currency> CheckedLinePrice(NumberBox* box) {
    if (box->text().trimmed().isEmpty())
        box->setText(u"0"_s);
    const auto price = box->money();
    if (!price || *price < Currency()) {
        Msg::error(box->invalidMessage(), u"提示"_s);
        box->setFocus();
        return std::nullopt;
    }
    return price;
}

QString CaptionWord(QString caption) {
    caption.remove(u'：');
    caption.remove(u' ');
    caption.remove(u'　');
    return caption;
}

std::optional<Currency> CheckedLineAmount(const LineBoxes& line, Currency price, qint64 quantity) {
    const QString what = line.goods + u'的', priceBox = CaptionWord(line.priceCaption);
    std::optional<Currency> amount;
    const bool kept = Msg::guard([&] {
        // The price is tested on its own first, so that a price out of range is reported as such
        // and not as a wrong amount. The result is not needed.
        KeptFigure(what + priceBox, price, ChangeBox(priceBox));
        // The product is passed as a function, leaving its calculation to KeptFigure. The advice
        // names both boxes, since either the price or the quantity can make the amount too large.
        amount = KeptFigure(
            what + u"金额"_s, [&] { return price * quantity; },
            ChangeBox(priceBox + u'或' + CaptionWord(line.quantityCaption)));
    });
    if (kept)
        return amount;
    // Reached only when the guarded block failed; the focus goes to the price whichever of the two
    // figures was refused.
    line.price->setFocus();
    return std::nullopt;
}
