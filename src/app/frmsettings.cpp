/*
 * Edits three parts of the program's base settings: the company details, the agreement texts
 * printed after documents, and the numbering rules. Each dialog fills its controls from
 * `ReadBaseSetRow` whenever it is shown and passes them to a save function of the logic layer when
 * its button is clicked. Reads and saves run inside `Msg::guard`, and a success message follows
 * only when the save went through. The company dialog also renews the main window's title, and the
 * numbering dialog checks a length as soon as its box is left.
 */
#include "app/frmsettings.h"

#include "app/logic/adminsettings.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/mainwindow.h"
#include "kit/text/countsubstr.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Puts the label in column 0 and the box in column 1 of the given row. The name matters beyond
// lookup by hand: the numbering save refers to the box at fault by its object name.
QLineEdit* labelled(QWidget* parent, QGridLayout* grid, int row, const char16_t* label,
                    const char16_t* name) {
    auto* edit = Named(new QLineEdit(parent), name);
    grid->addWidget(new QLabel(QString::fromUtf16(label), parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

} // namespace

Tfrmgsxx::Tfrmgsxx(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"公司信息修改"_s);
    auto* grid = new QGridLayout(this);
    Edtgsmc = labelled(this, grid, 0, u"公司名称：", u"Edtgsmc");
    Edtfr = labelled(this, grid, 1, u"法人代表：", u"Edtfr");
    Edtlxdh = labelled(this, grid, 2, u"联系电话：", u"Edtlxdh");
    Edtdz = labelled(this, grid, 3, u"公司地址：", u"Edtdz");
    // A company's name and address are long: the boxes show them whole.
    grid->setColumnMinimumWidth(1, Scaled(320));
    SureBtn = Named(new QPushButton(u"确定(&O)"_s, this), u"SureBtn");
    CancelBtn = Named(new QPushButton(u"取消(&C)"_s, this), u"CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SureBtn);
    buttons->addWidget(CancelBtn);
    // Row 4 is the first below the four labelled boxes, and the buttons span both columns.
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(SureBtn, &QPushButton::clicked, this, &Tfrmgsxx::SureBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

// Runs at every show, so edits that were not saved are replaced by the stored values. If there is
// no settings row the boxes stay as they are.
void Tfrmgsxx::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    Msg::guard([&] {
        if (const auto row = ReadBaseSetRow(DM->db())) {
            Edtgsmc->setText(row->text(u"gs_name"));
            Edtfr->setText(row->text(u"gs_fr"));
            Edtlxdh->setText(row->text(u"gs_dh"));
            Edtdz->setText(row->text(u"gs_dz"));
        }
    });
}

// Checks the name in turn for being empty, containing a quote and being too long; the first
// failure is reported, puts the focus back in the box and saves nothing. Trimming comes first, so
// a name of blanks counts as empty, and the trimmed form is what gets saved.
void Tfrmgsxx::SureBtnClick() {
    const QString name = Edtgsmc->text().trimmed();
    if (name.isEmpty()) {
        Msg::info(u"请填写公司名称！"_s);
        Edtgsmc->setFocus();
        return;
    }
    // One single quote anywhere is enough to refuse the name.
    if (CountSubStr(name, u"'"_s) > 0) {
        Msg::info(u"公司名称中不能出现引号！"_s);
        Edtgsmc->setFocus();
        return;
    }
    if (const auto tooLong = CompanyNameTooLong(name)) {
        Msg::info(*tooLong);
        Edtgsmc->setFocus();
        return;
    }
    bool ok = false;
    {
        // Lives only in this block, so the pointer is back to normal before any message below
        // opens.
        HourglassGuard hourglass;
        ok = Msg::guard(BusyTexts::Of(u"公司信息"_s, u"保存"_s), [&] {
            // The values go by position: name, legal representative, telephone, address. All are
            // strings, so a swapped pair would compile and be stored under the wrong heading.
            SaveCompanyInfo(DM->db(), {name, Edtfr->text(), Edtlxdh->text(), Edtdz->text()});
        });
    }
    if (!ok)
        return;
    Msg::info(u"公司信息修改成功！"_s, u"成功"_s);
    // The title contains the company name, so it is rebuilt at once from the name just saved; it
    // would otherwise show the old one until set again.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            main->setWindowTitle(MainCaption(name, DM->db().sharedPlace()));
    accept();
}

Tfrmprinttitleset::Tfrmprinttitleset(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"打印信息设置"_s);
    resize(Scaled(QSize(520, 380)));
    PageControl1 = Named(new QTabWidget(this), u"PageControl1");
    // Builds one page for both agreements. The last four parameters are references to the dialog's
    // members and are filled here, so the `connect` calls have to come after both uses of `tab`.
    auto tab = [this](const QString& caption, const char16_t* label, const char16_t* memo,
                      const QString& check, const char16_t* ok, const char16_t* close, QPlainTextEdit*& m,
                      QCheckBox*& c, QPushButton*& b1, QPushButton*& b2) {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QString::fromUtf16(label), page));
        m = Named(new QPlainTextEdit(page), memo);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // An agreement has no use for tab characters: Tab goes on to the check box.
        m->setTabChangesFocus(true);
        v->addWidget(m);
        // Compared as a string view, because comparing the bare pointers would test addresses and
        // not text. Any memo other than `MeoSellInfo` gets the repair name.
        c = Named(new QCheckBox(check, page),
                  memo == std::u16string_view(u"MeoSellInfo") ? u"ChkSell" : u"ChkRepair");
        v->addWidget(c);
        auto* h = new QHBoxLayout;
        h->addStretch();
        b1 = Named(new QPushButton(u"确定(&O)"_s, page), ok);
        b2 = Named(new QPushButton(u"退出(&X)"_s, page), close);
        h->addWidget(b1);
        h->addWidget(b2);
        v->addLayout(h);
        PageControl1->addTab(page, caption);
    };
    tab(u"销售出库单的销售协议"_s, u"销售协议：", u"MeoSellInfo", u"在销售出库单后打印销售协议文字信息"_s,
        u"Btnok", u"Btnclose", MeoSellInfo, ChkSell, Btnok, Btnclose);
    tab(u"维修单的维修协议"_s, u"维修协议：", u"MeoRepairInfo", u"在维修单后打印维修协议文字信息"_s,
        u"Btnwxok", u"Btnwxclose", MeoRepairInfo, ChkRepair, Btnwxok, Btnwxclose);
    (new QVBoxLayout(this))->addWidget(PageControl1);
    connect(Btnok, &QPushButton::clicked, this, &Tfrmprinttitleset::BtnokClick);
    connect(Btnwxok, &QPushButton::clicked, this, &Tfrmprinttitleset::BtnwxokClick);
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::close);
    connect(Btnwxclose, &QPushButton::clicked, this, &QDialog::close);
}

// Each show starts on the sales page and reads both pages again, dropping whatever was typed but
// not saved.
void Tfrmprinttitleset::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    PageControl1->setCurrentIndex(0);
    Msg::guard([&] {
        if (const auto row = ReadBaseSetRow(DM->db())) {
            ChkSell->setChecked(row->boolean(u"IsPrintSell"));
            MeoSellInfo->setPlainText(row->text(u"Sellxyinfo"));
            ChkRepair->setChecked(row->boolean(u"IsPrintRepair"));
            MeoRepairInfo->setPlainText(row->text(u"Repairxyinfo"));
        }
    });
}

// Saves the sales page alone, its check box together with its text. The window stays open, and
// changes on the repair page wait for their own button.
void Tfrmprinttitleset::BtnokClick() {
    bool ok = false;
    {
        HourglassGuard hourglass;
        ok = Msg::guard(BusyTexts::Of(u"销售协议的设置"_s, u"保存"_s), [&] {
            SaveAgreement(DM->db(), Agreement::Sales, ChkSell->isChecked(), MeoSellInfo->toPlainText());
        });
    }
    if (ok)
        Msg::info(u"销售协议相关参数设置成功！"_s);
}

// The counterpart for the repair page; `Agreement::Repair` is what keeps it from overwriting the
// sales agreement.
void Tfrmprinttitleset::BtnwxokClick() {
    bool ok = false;
    {
        HourglassGuard hourglass;
        ok = Msg::guard(BusyTexts::Of(u"维修协议的设置"_s, u"保存"_s), [&] {
            SaveAgreement(DM->db(), Agreement::Repair, ChkRepair->isChecked(), MeoRepairInfo->toPlainText());
        });
    }
    if (ok)
        Msg::info(u"维修协议相关参数设置成功！"_s);
}

Tfrmbianhaoguize_set::Tfrmbianhaoguize_set(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"编号规则设置"_s);
    auto* grid = new QGridLayout(this);
    Edtspbh_len = labelled(this, grid, 0, u"商品编号自动编号位数：", u"Edtspbh_len");
    Edtspbh_first = labelled(this, grid, 1, u"编号前缀", u"Edtspbh_first");
    Chk_auto_spbh = Named(new QCheckBox(u"自动生成"_s, this), u"Chk_auto_spbh");
    grid->addWidget(Chk_auto_spbh, 2, 1);
    Edtyggh_len = labelled(this, grid, 3, u"员工工号自动编号位数：", u"Edtyggh_len");
    Edtyggh_first = labelled(this, grid, 4, u"编号前缀", u"Edtyggh_first");
    Chk_auto_yggh = Named(new QCheckBox(u"自动生成"_s, this), u"Chk_auto_yggh");
    grid->addWidget(Chk_auto_yggh, 5, 1);
    BtnSave = Named(new QPushButton(u"保存(&S)"_s, this), u"BtnSave");
    BtnExit = Named(new QPushButton(u"退出(&X)"_s, this), u"BtnExit");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnExit);
    grid->addLayout(buttons, 6, 0, 1, 2);
    // The two length boxes are treated alike: each owns its validator and is watched by
    // `eventFilter`. The prefix boxes take any text and are not watched.
    for (QLineEdit* e : {Edtspbh_len, Edtyggh_len}) {
        // Only digits are typed; a pasted text is refused by the save's check.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), e));
        e->installEventFilter(this);
    }
    connect(BtnSave, &QPushButton::clicked, this, &Tfrmbianhaoguize_set::BtnSaveClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
}

// Fills the boxes from the stored rules at every show. Lengths are stored as numbers and shown as
// text, and a check box is ticked only for the value 1.
void Tfrmbianhaoguize_set::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    Msg::guard([&] {
        if (const auto row = ReadBaseSetRow(DM->db())) {
            Edtspbh_len->setText(QString::number(row->integer(u"spbh_len")));
            Edtspbh_first->setText(row->text(u"spbh_first"));
            Chk_auto_spbh->setChecked(row->integer(u"spbh_auto") == 1);
            Edtyggh_len->setText(QString::number(row->integer(u"yggh_len")));
            Edtyggh_first->setText(row->text(u"yggh_first"));
            Chk_auto_yggh->setChecked(row->integer(u"yggh_auto") == 1);
        }
    });
}

bool Tfrmbianhaoguize_set::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the box for another control of the window; not the window
    // closing (Esc) or another window coming to the front.
    if (event->type() == QEvent::FocusOut && isVisible() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // The cast holds because this class installs the filter on line edits only; a widget of
        // another kind must not be given it.
        auto* box = static_cast<QLineEdit*>(watched);
        // The second argument tells the two rules apart: true for the goods number, false for the
        // employee number.
        if (const auto message = LengthTooLong(box->text(), box == Edtspbh_len)) {
            Msg::info(*message, u"提醒"_s);
            // The focus has already gone to another control, so it is fetched back to the box that
            // needs correcting. The message box takes the focus by activating its own window, a
            // reason excluded above, so it does not set off the check again.
            box->setFocus();
        }
    }
    // The event is passed on even after a message. Swallowing it would keep the line edit from
    // noticing that it lost the focus.
    return BaseDialog::eventFilter(watched, event);
}

// Lengths are handed over as text, and judging them is left to `SaveNumberingRules`, which returns
// a refusal instead of saving when a rule is broken. The window stays open after success as well.
void Tfrmbianhaoguize_set::BtnSaveClick() {
    Msg::guard(BusyTexts::Of(u"编号规则"_s, u"保存"_s), [&] {
        // Given by position: length, prefix and automatic flag for goods, then the same three for
        // employees. The two groups have identical types, so exchanging them would not be caught
        // by the compiler.
        const auto refusal = SaveNumberingRules(
            DM->db(), {Edtspbh_len->text(), Edtspbh_first->text(), Chk_auto_spbh->isChecked(),
                       Edtyggh_len->text(), Edtyggh_first->text(), Chk_auto_yggh->isChecked()});
        if (refusal) {
            Msg::show({refusal->text, u"提醒"_s,
                       refusal->warningIcon ? Msg::Icon::Warning : Msg::Icon::Information, Msg::Buttons::Ok});
            // The refusal names the box at fault, and the focus goes there once the message is
            // closed; a name that is not found changes nothing.
            if (auto* w = findChild<QWidget*>(refusal->focus))
                w->setFocus();
            return;
        }
        Msg::info(u"编号规则参数设置成功！"_s, u"提醒"_s);
    });
}
