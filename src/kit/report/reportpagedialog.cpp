/*
 * Builds a form for paper size, orientation and margins, fills it from a given PageSetup and reads
 * a new one back from the controls. The paper list drives the size boxes: a named paper fills and
 * locks them, the custom entry opens them for typing. Nothing is written to the setup passed in,
 * so after a cancel the caller simply doesn't ask for the result.
 */
#include "kit/report/reportpagedialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QDoubleSpinBox* mmBox(const QString& name, double max, QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSingleStep(1);
    s->setSuffix(u" 毫米"_s);
    return s;
}
} // namespace

ReportPageDialog::ReportPageDialog(const PageSetup& page, QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"页面设置"_s);

    auto* paperBox = new QGroupBox(u"纸张"_s, this);
    cmbPaper_ = new QComboBox(paperBox);
    cmbPaper_->setObjectName(u"CmbPaper"_s);
    // Each named paper carries its size as item data. The custom entry after them carries none,
    // and that missing data is how the other methods recognise it.
    for (const PaperName& p : paperNames())
        cmbPaper_->addItem(QString::fromUtf16(p.name), p.size);
    cmbPaper_->addItem(u"自定义"_s);
    spnWidth_ = mmBox(u"SpnPaperWidth"_s, 2000, paperBox);
    spnHeight_ = mmBox(u"SpnPaperHeight"_s, 5000, paperBox);
    spnWidth_->setMinimum(10);
    spnHeight_->setMinimum(10);
    auto* pf = new QFormLayout(paperBox);
    pf->addRow(u"纸张大小："_s, cmbPaper_);
    pf->addRow(u"宽度："_s, spnWidth_);
    pf->addRow(u"高度："_s, spnHeight_);

    auto* orientBox = new QGroupBox(u"方向"_s, this);
    // The two buttons exclude each other because they share a parent; another radio button in this
    // box would join the choice.
    optPortrait_ = new QRadioButton(u"纵向"_s, orientBox);
    optPortrait_->setObjectName(u"OptPortrait"_s);
    optLandscape_ = new QRadioButton(u"横向"_s, orientBox);
    optLandscape_->setObjectName(u"OptLandscape"_s);
    auto* ol = new QHBoxLayout(orientBox);
    ol->addWidget(optPortrait_);
    ol->addWidget(optLandscape_);

    auto* marginBox = new QGroupBox(u"页边距"_s, this);
    spnLeft_ = mmBox(u"SpnMarginLeft"_s, 100, marginBox);
    spnTop_ = mmBox(u"SpnMarginTop"_s, 100, marginBox);
    spnRight_ = mmBox(u"SpnMarginRight"_s, 100, marginBox);
    spnBottom_ = mmBox(u"SpnMarginBottom"_s, 100, marginBox);
    auto* mf = new QFormLayout(marginBox);
    mf->addRow(u"左："_s, spnLeft_);
    mf->addRow(u"上："_s, spnTop_);
    mf->addRow(u"右："_s, spnRight_);
    mf->addRow(u"下："_s, spnBottom_);

    auto* ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"BtnOK"_s);
    auto* cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"BtnCancel"_s);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* v = new QVBoxLayout(this);
    v->addWidget(paperBox);
    v->addWidget(orientBox);
    v->addWidget(marginBox);
    v->addLayout(buttons);

    // Starts on the last entry, custom, and moves only if a named size matches. List positions
    // equal positions in paperNames(), so named papers must stay first and in that order.
    int idx = cmbPaper_->count() - 1;
    for (int i = 0; i < paperNames().size(); ++i)
        if (paperNames()[i].size == page.size)
            idx = i;
    cmbPaper_->setCurrentIndex(idx);
    // The boxes clamp and round what they are given: a custom width of 5 becomes 10, and 100.26
    // becomes 100.3.
    spnWidth_->setValue(page.size.width());
    spnHeight_->setValue(page.size.height());
    (page.landscape ? optLandscape_ : optPortrait_)->setChecked(true);
    spnLeft_->setValue(page.margins.left());
    spnTop_->setValue(page.margins.top());
    spnRight_->setValue(page.margins.right());
    spnBottom_->setValue(page.margins.bottom());
    // Called directly because the signal is connected only below, and choosing an index already
    // current would emit nothing.
    paperChosen();
    connect(cmbPaper_, &QComboBox::currentIndexChanged, this, &ReportPageDialog::paperChosen);
}

// Switching to custom leaves the previous paper's numbers in the boxes as a starting point.
void ReportPageDialog::paperChosen() {
    QVariant size = cmbPaper_->currentData();
    bool custom = !size.isValid();
    spnWidth_->setEnabled(custom);
    spnHeight_->setEnabled(custom);
    if (!custom) {
        spnWidth_->setValue(size.toSizeF().width());
        spnHeight_->setValue(size.toSizeF().height());
    }
}

PageSetup ReportPageDialog::page() const {
    PageSetup p;
    QVariant size = cmbPaper_->currentData();
    // A named paper's size comes from its item data, untouched by the boxes' rounding, so it
    // matches the list again next time.
    p.size = size.isValid() ? size.toSizeF() : QSizeF(spnWidth_->value(), spnHeight_->value());
    // Landscape is only a flag; width and height aren't swapped, so 210 by 297 stays so.
    p.landscape = optLandscape_->isChecked();
    p.margins = QMarginsF(spnLeft_->value(), spnTop_->value(), spnRight_->value(), spnBottom_->value());
    return p;
}
