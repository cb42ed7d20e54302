#pragma once
// The goods box of every line dialog: the read-only values, the captions
// laid two to a row, and the price check at OK.
#include "kit/db/currency.h"

#include <QList>
#include <QString>
#include <optional>

class NumberBox;
class QGridLayout;
class QLabel;
class QWidget;
class DataSet;
class Row;

// A sunken read-only value.
QLabel* MakeValueLabel(QWidget* parent, const QString& name);

struct LineFormCell {
    QString caption;
    QWidget* box;
};

// The goods item a line dialog shows: code, name, accessories, colour, unit
// and origin, each a value named as its box (Lblspbh ... Lblcd).
struct GoodsLabels {
    QLabel *spbh = nullptr, *spmc = nullptr, *peijian = nullptr, *ys = nullptr, *dw = nullptr, *cd = nullptr;

    static GoodsLabels make(QWidget* parent);
    // Their cells of the line form, in that order.
    QList<LineFormCell> cells(const QString& accessoriesCaption = QStringLiteral("附带配件：")) const;
    // The goods of a row or of any value with the six fields.
    void show(const Row& row) const;
    template <typename Goods> void show(const Goods& g) const {
        show(g.spbh, g.spmc, g.peijian, g.ys, g.dw, g.cd);
    }
    // The shown goods into the current row of a staging list.
    void stage(DataSet& lines) const;
    // The shown goods as a refusal names them (GoodsNamed).
    QString named() const;

private:
    void show(const QString& spbh, const QString& spmc, const QString& peijian, const QString& ys,
              const QString& dw, const QString& cd) const;
};
// The cells two to a row, caption right-aligned before its box; the cells
// after `lastGoodsBox` (the line's own values) start on a row of their own.
QGridLayout* LayOutLineForm(QWidget* group, const QList<LineFormCell>& cells, const QWidget* lastGoodsBox);

// A line's price as its dialog's price box shows it: two decimals, the box
// keeping a price of more decimals exact behind its two-decimal figure.
QString PriceBoxText(Currency price);

// The price typed (a blank price becomes 0); a text that is no money value
// or a negative price is refused with the box's message and gets the focus.
std::optional<Currency> CheckedLinePrice(NumberBox* box);

// A box's caption as a refusal names the box: "数    量：" is 数量.
QString CaptionWord(QString caption);

// What a line dialog's refusal of a figure names: its goods, and its price
// and quantity boxes by their captions.
struct LineBoxes {
    QString goods;
    NumberBox* price;
    QString priceCaption, quantityCaption;
};
// The line's amount, price times quantity, when the file keeps it and the
// price exactly; otherwise a refusal that names the goods, the figure and
// the box to change, and the price box gets the focus.
std::optional<Currency> CheckedLineAmount(const LineBoxes& line, Currency price, qint64 quantity);
