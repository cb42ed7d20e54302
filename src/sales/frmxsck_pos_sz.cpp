/*
 * Edits the ticket's printer and its four text lines, and lets only what the ticket can print
 * reach the saved settings. The first show loads the stored settings, trims the texts and then
 * asks for the installed printers. Each change of a text refreshes the notes under the boxes
 * through `showWhatPrints`, while `keepToWhatPrints` does the actual cutting, on load and again
 * before a save. Both compare the boxes with `whatPrints` by position, so `texts_` and that list
 * must keep the same order.
 */
#include "sales/frmxsck_pos_sz.h"

#include "app/logic/dm.h"
#include "kit/os/printsystem.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "sales/logic/ticketsettings.h"
#include "sales/salesticket.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tfrmxsck_pos_sz::Tfrmxsck_pos_sz(QWidget* parent) : BaseDialog(parent) {
    setObjectName(u"frmxsck_pos_sz"_s);
    setWindowTitle(u"小票打印相关参数设置"_s);
    CmbPrinters = Named(new QComboBox(this), u"CmbPrinters");
    CmbPrinters->setEditable(true);
    // A typed printer name stays in the edit field and is not added to the list of installed ones.
    CmbPrinters->setInsertPolicy(QComboBox::NoInsert);
    Edttitle_1 = Named(new QLineEdit(this), u"Edttitle_1");
    Edttitle_2 = Named(new QLineEdit(this), u"Edttitle_2");
    Edtend_1 = Named(new QLineEdit(this), u"Edtend_1");
    Edtend_2 = Named(new QLineEdit(this), u"Edtend_2");

    auto* group = Named(new QGroupBox(u"小票打印设置"_s, this), u"GroupBox1");
    auto* form = new QFormLayout(group);
    form->addRow(u"默认小票打印机："_s, CmbPrinters);
    // This order is the one `whatPrints` returns: title 1, title 2, end 1, end 2. Changing it here
    // alone would measure a box against another box's text.
    const struct {
        QLineEdit* box;
        QString caption;
    } texts[] = {{Edttitle_1, u"首行文字一"_s},
                 {Edttitle_2, u"首行文字二"_s},
                 {Edtend_1, u"结束行文字一"_s},
                 {Edtend_2, u"结束行文字二"_s}};
    for (const auto& t : texts) {
        // Dropping the three letters "Edt" makes the note's name from its box's: "Edttitle_1"
        // gives "LblPrintstitle_1".
        auto* prints = Named(new QLabel(group), u"LblPrints_"_s + t.box->objectName().mid(3));
        prints->setStyleSheet(u"color: #b00000;"_s);
        // A line kept for the note whether it shows or not: the boxes stay put as it comes and goes.
        prints->setMinimumHeight(prints->fontMetrics().height());
        form->addRow(t.caption + u"："_s, t.box);
        form->addRow(QString(), prints);
        texts_.append({t.box, t.caption, prints});
        connect(t.box, &QLineEdit::textChanged, this, &Tfrmxsck_pos_sz::showWhatPrints);
    }

    auto* BtnSave = Named(new QPushButton(u"保存(&S)"_s, this), u"BtnSave");
    auto* BtnExit = Named(new QPushButton(u"退出(&X)"_s, this), u"BtnExit");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(Scaled(QSize(420, 260)));

    connect(BtnSave, &QPushButton::clicked, this, &Tfrmxsck_pos_sz::save);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmxsck_pos_sz::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Showing the dialog again must not reload the settings over what has been typed.
    if (shown_)
        return;
    shown_ = true;
    Msg::guard([&] {
        // The texts are filled before the printers are asked for, so a slow print system cannot
        // keep them from being loaded.
        const TicketSettings s = ReadTicketSettings(DM->db());
        Edttitle_1->setText(s.title1);
        Edttitle_2->setText(s.title2);
        Edtend_1->setText(s.end1);
        Edtend_2->setText(s.end2);
        if (const QString cut = keepToWhatPrints(); !cut.isEmpty())
            Msg::info(u"%1太长，小票上一行打印不下，框里只留下了能打印的部分，保存后生效。"_s.arg(cut), u"提示"_s);
        // Asked of the print system within its bound: one that hangs leaves
        // the list empty, and a printer's name can still be typed.
        const PrinterChoice printers = [] {
            // The guard lives only inside this lambda, so the hourglass ends as soon as the
            // printers are listed.
            HourglassGuard hourglass;
            return ListPrinters();
        }();
        CmbPrinters->clear();
        CmbPrinters->addItems(printers.names);
        // No printer named yet: the default one is offered, so a save names it.
        if (s.printer.isEmpty())
            CmbPrinters->setCurrentIndex(CmbPrinters->findText(printers.defaultName));
        else
            CmbPrinters->setEditText(s.printer);
    });
}

QStringList Tfrmxsck_pos_sz::whatPrints() const {
    // The printer is left empty because only the four texts are measured here.
    const TicketSettings fit = TicketTextsThatPrint(
        {{}, Edttitle_1->text(), Edttitle_2->text(), Edtend_1->text(), Edtend_2->text()});
    return {fit.title1, fit.title2, fit.end1, fit.end2};
}

void Tfrmxsck_pos_sz::showWhatPrints() {
    const QStringList fitted = whatPrints();
    for (int i = 0; i < texts_.size(); ++i)
        texts_[i].prints->setText(texts_[i].box->text() == fitted[i]
                                      ? QString()
                                      : u"太长，小票上一行只打印得下：%1"_s.arg(fitted[i]));
}

QString Tfrmxsck_pos_sz::keepToWhatPrints() {
    const QStringList fitted = whatPrints();
    QStringList cut;
    for (int i = 0; i < texts_.size(); ++i)
        if (texts_[i].box->text() != fitted[i]) {
            // Setting the text fires `textChanged`, so the note under the box is worked out again
            // at once.
            texts_[i].box->setText(fitted[i]);
            cut << texts_[i].caption;
        }
    return cut.join(u"、");
}

void Tfrmxsck_pos_sz::save() {
    // Cutting comes before the write so that the boxes and the saved settings agree. If the save
    // fails, the dialog stays open with the texts already cut, and the notice about the cut is not
    // shown.
    const QString cut = keepToWhatPrints();
    if (!Msg::guard(BusyTexts::Of(u"小票打印机的设置"_s, u"保存"_s), [&] {
            SaveTicketSettings(DM->db(), {CmbPrinters->currentText(), Edttitle_1->text(), Edttitle_2->text(),
                                          Edtend_1->text(), Edtend_2->text()});
        }))
        return;
    if (!cut.isEmpty())
        Msg::info(u"%1太长，小票上一行打印不下，只保存了能打印的部分。"_s.arg(cut), u"提示"_s);
    Msg::info(u"小票打印机参数设置成功！"_s, u"提醒"_s);
    accept();
}
