#include "purchase/lineform.h"

#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"

#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

QLabel* MakeValueLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(120);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QGridLayout* LayOutLineForm(QWidget* group, const QList<LineFormCell>& cells, const QWidget* lastGoodsBox) {
    auto* form = new QGridLayout(group);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    int i = 0;
    for (const auto& c : cells) {
        const int row = i / 2, col = (i % 2) * 2;
        auto* label = new QLabel(c.caption, group);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(label, row, col);
        form->addWidget(c.box, row, col + 1);
        i += c.box == lastGoodsBox && i % 2 == 0 ? 2 : 1;
    }
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    return form;
}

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
