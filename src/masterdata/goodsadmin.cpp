/*
 * Runs four administration dialogs around the goods catalogue: batch commission rates, import from
 * a workbook, choice of visible columns and frozen columns. They follow one pattern: check the
 * input, do the database work inside Msg::guard, stop with the dialog still open if that fails,
 * and otherwise bring the open catalogue window up to date. Tfrmspzl::current() may be null, in
 * which case that last step is skipped. The import also pumps events while it works, so it has its
 * own lock against a second action or a close in the middle.
 */
#include "masterdata/goodsadmin.h"

#include "app/logic/dm.h"
#include "app/pathchooser.h"
#include "kit/db/saverefused.h"
#include "kit/grid/datagrid.h"
#include "kit/os/os.h"
#include "kit/ui/fixeddialog.h"
#include "kit/ui/msg.h"
#include "kit/ui/numberbox.h"
#include "kit/ui/widgets.h"
#include "kit/xlsx/sheetprogress.h"
#include "masterdata/frmspzl.h"
#include "masterdata/logic/batchrates.h"
#include "masterdata/logic/category.h"
#include "masterdata/logic/fieldvisibility.h"
#include "masterdata/logic/goodsimport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The wider of the two refreshes, used after an import; the rate dialog uses the narrower one
// below.
void refreshCatalogue() {
    if (Tfrmspzl* c = Tfrmspzl::current())
        c->refresh();
}

// Only the goods are read again: the catalogue stays on the category or
// search result the operator was looking at.
void refreshCatalogueGoods() {
    // Goods that are not open are left closed, since there is nothing on screen to bring up to
    // date.
    if (Tfrmspzl* c = Tfrmspzl::current(); c && c->goods().isOpen())
        c->goods().refresh();
}

// Drops needless decimals for display: 12.50 becomes 12.5 and 3.00 becomes 3, the point going
// last. The test for a point protects whole numbers, as 100 would otherwise shrink to 1.
QString shortest(const Currency& c) {
    QString s = c.toString();
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

} // namespace

Tfrmspzl_tj::Tfrmspzl_tj(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"批量设置商品的提成率"_s);
    Cmbsplb = Named(new QComboBox(this), u"Cmbsplb");
    Cmbsplb_xl = Named(new QComboBox(this), u"Cmbsplb_xl");
    auto money = [this](const char16_t* name, const QString& invalid) {
        auto* box = Named(new NumberBox(NumberBox::Kind::Money, u"0"_s, this), name);
        box->setInvalidMessage(invalid);
        box->setSelectAllOnClick(true);
        return box;
    };
    Edtsjtcl = money(u"Edtsjtcl", u"输入的数据不合法！请检查。"_s);
    Edtlrtcl = money(u"Edtlrtcl", u"输入的数据不合法！请检查。"_s);
    Edtgdtcje = money(u"Edtgdtcje", u"输入的不是货币型数据！请检查。"_s);
    Btnok = Named(new QPushButton(u"确定(&O)"_s, this), u"Btnok");
    Btnclose = Named(new QPushButton(u"取消(&C)"_s, this), u"Btnclose");
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(u"商品类别："_s, this), 0, 0);
    g->addWidget(Cmbsplb, 0, 1);
    g->addWidget(new QLabel(u"小    类："_s, this), 1, 0);
    g->addWidget(Cmbsplb_xl, 1, 1);
    g->addWidget(new QLabel(u"调整上述商品类别的售价提成率："_s, this), 2, 0);
    g->addWidget(Edtsjtcl, 2, 1);
    g->addWidget(new QLabel(u"%"_s, this), 2, 2);
    g->addWidget(new QLabel(u"调整上述商品类别的利润提成率："_s, this), 3, 0);
    g->addWidget(Edtlrtcl, 3, 1);
    g->addWidget(new QLabel(u"%"_s, this), 3, 2);
    g->addWidget(new QLabel(u"调整上述商品类别的固定提成金额："_s, this), 4, 0);
    g->addWidget(Edtgdtcje, 4, 1);
    g->addWidget(new QLabel(u"元"_s, this), 4, 2);
    g->addWidget(new QLabel(u"总提成率=售价提成率+利润提成率+固定提成金额"_s, this), 5, 0, 1, 3);
    g->addWidget(Btnok, 6, 1);
    g->addWidget(Btnclose, 6, 2);
    // textActivated is sent when the operator picks an entry, not when code changes the box, so
    // the clearing and refilling in reset() does not set off categoryChosen or its message.
    connect(Cmbsplb, &QComboBox::textActivated, this, &Tfrmspzl_tj::categoryChosen);
    connect(Cmbsplb_xl, &QComboBox::textActivated, this, [this](const QString& s) {
        if (!s.trimmed().isEmpty())
            showRates(s);
    });
    connect(Btnok, &QPushButton::clicked, this, &Tfrmspzl_tj::BtnokClick);
    connect(Btnclose, &QPushButton::clicked, this, &QDialog::close);
    // Comes last because it writes to boxes that must exist by then.
    reset();
}

// Used for the first opening and again after a successful save, so the category names are reread
// each time. If that read fails, the error is shown and the list stays empty.
void Tfrmspzl_tj::reset() {
    for (NumberBox* b : {Edtsjtcl, Edtlrtcl, Edtgdtcje})
        b->setText(u"0"_s);
    Cmbsplb->clear();
    Cmbsplb_xl->clear();
    Msg::guard([&] { Cmbsplb->addItems(TopCategoryNames(DM->db())); });
    // A combo box selects its first entry when filled from empty. Taking that back makes the
    // operator choose, and lets BtnokClick recognise a missing choice by the empty text.
    Cmbsplb->setCurrentIndex(-1);
}

// A category without rates shows zeros. The read comes before the first setText, so if it throws
// the boxes keep their earlier values.
void Tfrmspzl_tj::showRates(const QString& category) {
    Msg::guard([&] {
        const auto rates = CategoryRatesOf(DM->db(), category);
        Edtsjtcl->setText(rates ? shortest(rates->sjtc) : u"0"_s);
        Edtlrtcl->setText(rates ? shortest(rates->lrtc) : u"0"_s);
        Edtgdtcje->setText(rates ? rates->gdtc.toString2() : u"0.00"_s);
    });
}

// For the accessories category the rates belong to its subcategories, so the boxes go to zero
// until one is picked. The subcategory list is emptied first in either case, so that no entry of
// an earlier choice remains beside a new category.
void Tfrmspzl_tj::categoryChosen(const QString& name) {
    Cmbsplb_xl->clear();
    if (name != QStringView(AccessoryCategoryName)) {
        showRates(name);
        return;
    }
    Msg::guard([&] { Cmbsplb_xl->addItems(SubCategoryNames(DM->db(), name)); });
    Cmbsplb_xl->setCurrentIndex(-1);
    Edtsjtcl->setText(u"0"_s);
    Edtlrtcl->setText(u"0"_s);
    Edtgdtcje->setText(u"0.00"_s);
    // The message is modal, so the focus is set after it has been closed.
    Msg::info(u"请再选择小类！"_s);
    Cmbsplb_xl->setFocus();
}

// Checks from the top of the form down and puts the cursor where something is missing. Nothing is
// written before the operator has confirmed the question with the exact values.
void Tfrmspzl_tj::BtnokClick() {
    const QString c = Cmbsplb->currentText().trimmed();
    const QString x = Cmbsplb_xl->currentText().trimmed();
    const bool accessory = c == QStringView(AccessoryCategoryName);
    if (c.isEmpty()) {
        Msg::info(u"请选择要设置提成率的商品类别！"_s);
        Cmbsplb->setFocus();
        return;
    }
    if (accessory && x.isEmpty()) {
        Msg::info(u"请再选择配件类的小类！"_s);
        Cmbsplb_xl->setFocus();
        return;
    }
    for (NumberBox* b : {Edtsjtcl, Edtlrtcl, Edtgdtcje})
        if (!b->checkValue())
            return;
    const RateTexts rates{Edtsjtcl->text().trimmed(), Edtlrtcl->text().trimmed(),
                          Edtgdtcje->text().trimmed()};
    // Rates are stored under one category name: the subcategory for accessories, otherwise the
    // main category.
    const QString target = accessory ? x : c;
    // In %3% the first part is the placeholder and the last sign is printed, so a rate of 5 reads
    // 5%. The texts go into a single arg() call, which replaces them in one pass; a percent sign
    // inside a category name is therefore not taken for a placeholder.
    const QString question =
        accessory
            ? u"确实要调整商品类别【%1】，小类【%2】的\r\r售价提成率为〖%3%〗，利润提成率为〖%4%〗，\r\r固定提成金额为〖%5〗元吗？"_s
                  .arg(c, x, rates.sjtc, rates.lrtc, rates.gdtc)
            : u"确实要调整商品类别【%1】的\r\r售价提成率为〖%2%〗，利润提成率为〖%3%〗，\r\r固定提成金额为〖%4〗元吗？"_s
                  .arg(c, rates.sjtc, rates.lrtc, rates.gdtc);
    if (!Msg::yesNo(question))
        return;
    bool ok = false;
    {
        // The block ends the guard's life before any later message box is shown.
        HourglassGuard hourglass;
        ok = Msg::guard(BusyTexts::Of(u"商品类别【%1】的提成率"_s.arg(target), u"保存"_s),
                        [&] { SetCategoryGoodsRates(DM->db(), target, rates); });
    }
    // Leaves the typed rates in place, so the operator can try again.
    if (!ok)
        return;
    // Guarded separately because the rates are already saved: a failed refresh is reported but
    // does not hold back the success message.
    Msg::guard([] { refreshCatalogueGoods(); });
    Msg::info(u"商品类别【%1】提成率批量调整成功！"_s.arg(target));
    reset();
}

Tfrmspzl_in_excel::Tfrmspzl_in_excel(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"商品资料Excel导入"_s);
    MakeFixedDialog(this);
    Edtexcelpath = Named(new QLineEdit(this), u"Edtexcelpath");
    // The path can be set through the file chooser alone, which also triggers the count of rows.
    Edtexcelpath->setReadOnly(true);
    BitBtn1 = Named(new QPushButton(u"..."_s, this), u"BitBtn1");
    BitBtn1->setToolTip(u"查找准备要导入数据的外部EXCEL文件"_s);
    auto* note = new QLabel(u"提示：数据文件须为EXCEL文件，数据须存放在Excel的工作表1(即Sheet1)"_s, this);
    note->setStyleSheet(u"color: blue"_s);
    Lblhint_1 = Named(new QLabel(u"共有数据(条)："_s, this), u"Lblhint_1");
    Lblcount = Named(new QLabel(u"0"_s, this), u"Lblcount");
    Lblcount->setStyleSheet(u"color: red; font-weight: bold"_s);
    Btnok = Named(new QPushButton(u"确定(&O)"_s, this), u"Btnok");
    BtnOpen = Named(new QPushButton(u"打开模板(&E)"_s, this), u"BtnOpen");
    BtnOpen->setToolTip(u"打开例子模板文件"_s);
    Btnexit = Named(new QPushButton(u"退出(&X)"_s, this), u"Btnexit");
    Lblhint = Named(new QLabel(u"导入进度："_s, this), u"Lblhint");
    Lblhint->setStyleSheet(u"color: red"_s);
    ProgressBar1 = Named(new QProgressBar(this), u"ProgressBar1");
    ProgressBar1->setValue(0);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(u"外部Excel数据文件位置："_s, this), 0, 0, 1, 3);
    g->addWidget(Edtexcelpath, 1, 0, 1, 2);
    g->addWidget(BitBtn1, 1, 2);
    g->addWidget(note, 2, 0, 1, 3);
    g->addWidget(Lblhint_1, 3, 0);
    g->addWidget(Lblcount, 3, 1);
    g->addWidget(Lblhint, 4, 0, 1, 3);
    g->addWidget(ProgressBar1, 5, 0, 1, 3);
    g->addWidget(Btnok, 6, 0);
    g->addWidget(BtnOpen, 6, 1);
    g->addWidget(Btnexit, 6, 2);
    // The count stays hidden until a chosen file has been read and found to hold data rows.
    Lblhint_1->setVisible(false);
    Lblcount->setVisible(false);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmspzl_in_excel::BitBtn1Click);
    connect(BtnOpen, &QPushButton::clicked, this, &Tfrmspzl_in_excel::BtnOpenClick);
    connect(Btnok, &QPushButton::clicked, this, &Tfrmspzl_in_excel::BtnokClick);
    connect(Btnexit, &QPushButton::clicked, this, &QDialog::close);
}

// Cancelling the chooser leaves the earlier path and count as they were. The new path is set
// inside runAlone, so it cannot change under a running import.
void Tfrmspzl_in_excel::BitBtn1Click() {
    const QString path =
        ChoosePath(this, {false, u"请选择相应的Excel文件"_s, ProgramDir(), u"Excel文件 (*.xls *.xlsx)"_s});
    if (path.isEmpty())
        return;
    runAlone([&] {
        Edtexcelpath->setText(path);
        Lblhint_1->setVisible(false);
        Lblcount->setVisible(false);
        Msg::guard([&] {
            const auto sheet = readSheet(path);
            // The first row is the header: 21 rows mean 20 goods. An empty sheet gives -1 and a
            // stopped reading 0, and neither passes the test below.
            const qsizetype rows = sheet ? sheet->size() - 1 : 0;
            if (rows > 0) {
                Lblhint_1->setVisible(true);
                Lblcount->setText(QString::number(rows));
                Lblcount->setVisible(true);
            }
        });
    });
}

// The flag is tested as well as the buttons being disabled, because events are handled during the
// work and these slots are public. A call that arrives meanwhile is dropped, not queued.
void Tfrmspzl_in_excel::runAlone(const std::function<void()>& action) {
    if (running_)
        return;
    const QList<QPushButton*> buttons{BitBtn1, Btnok, BtnOpen, Btnexit};
    // Undone however the action ends.
    struct Busy {
        Tfrmspzl_in_excel* w;
        QList<QPushButton*> buttons;
        ~Busy() {
            for (QPushButton* b : buttons)
                b->setEnabled(true);
            w->running_ = false;
        }
    };
    {
        // The inner block matters: Busy must be destroyed, and with it `running_` cleared, before
        // the postponed close is looked at.
        running_ = true;
        for (QPushButton* b : buttons)
            b->setEnabled(false);
        Busy busy{this, buttons};
        action();
    }
    // Carries out a close that done() held back. The request is cleared first, so it cannot close
    // the window again after a later run.
    if (closeAsked_) {
        closeAsked_ = false;
        BaseDialog::done(QDialog::Rejected);
    }
}

// The exit button, Escape and the title bar all arrive here through QDialog. During a run the wish
// is just noted, since closing would end the dialog beneath the code that is still using its
// widgets.
void Tfrmspzl_in_excel::done(int result) {
    if (running_) {
        closeAsked_ = true;
        return;
    }
    BaseDialog::done(result);
}

// Only the goods columns are read, in a bounded child process while a
// progress dialog offers to stop; nothing when the operator stopped it.
std::optional<SheetCells> Tfrmspzl_in_excel::readSheet(const QString& path) {
    return ReadSheetWithProgress(this, path, IsGoodsHeader);
}

void Tfrmspzl_in_excel::BtnOpenClick() {
    HourglassGuard hourglass;
    OpenWithDesktop(ProgramDir() + u"商品资料导入模板.xls"_s);
}

void Tfrmspzl_in_excel::BtnokClick() {
    runAlone([this] { importSheet(); });
}

// Reads the file again instead of keeping the rows from when it was chosen, so edits saved in
// between are included. Runs inside runAlone, which keeps the path and the widgets from being used
// by a second action.
void Tfrmspzl_in_excel::importSheet() {
    const QString path = Edtexcelpath->text().trimmed();
    if (path.isEmpty()) {
        Msg::info(u"请选择要导入数据的外部EXCEL文件！"_s, u"提醒"_s);
        Edtexcelpath->setFocus();
        return;
    }
    std::optional<SheetCells> rows;
    // Three cases end quietly here: an error that the guard has reported, a reading the operator
    // stopped, and a sheet with no row below its header.
    if (!Msg::guard([&] { rows = readSheet(path); }) || !rows || rows->size() < 2)
        return;
    int imported = 0;
    bool ok = false;
    {
        HourglassGuard hourglass;
        // The header is left out, so the bar is full when the callback reports the last data row.
        ProgressBar1->setRange(0, int(rows->size() - 1));
        ProgressBar1->setValue(0);
        Lblhint->setText(u"正在检查要导入数据的完整性，请耐心等待..."_s);
        ok = Msg::guard(BusyTexts::Of(u"商品资料"_s, u"导入"_s), [&] {
            try {
                imported = ImportGoodsSheet(DM->db(), *rows, [&](int r) {
                    // The first callback marks the change from checking to writing, so the label
                    // changes with it.
                    if (r == 1)
                        Lblhint->setText(u"导入进度："_s);
                    ProgressBar1->setValue(r);
                    // Lets the window repaint now and then without slowing down each row: for 120
                    // rows that is at 50 and 100. It also lets clicks in, which is why the work
                    // runs under runAlone.
                    if (r % 50 == 0)
                        QCoreApplication::processEvents();
                });
            } catch (const SaveRefused&) {
                // The label keeps the reason on view after the message is gone. The exception is
                // thrown on so that the outer guard reports it and `ok` becomes false.
                Lblhint->setText(u"准备导入的数据不正确，请检查..."_s);
                throw;
            }
        });
    }
    // The path is kept, so the operator can correct the workbook and press the button again.
    if (!ok) {
        ProgressBar1->setValue(0);
        return;
    }
    refreshCatalogue();
    Msg::info(u"数据导入成功！本次共导入数据 %1 条。"_s.arg(imported), u"提醒"_s);
    // Back to the opening state. With the path emptied, another press asks for a file instead of
    // importing the same goods twice.
    Lblhint_1->setVisible(false);
    Lblcount->setText(u"0"_s);
    Lblcount->setVisible(false);
    ProgressBar1->setValue(0);
    Edtexcelpath->clear();
}

Tfrmspzlfieldviewset::Tfrmspzlfieldviewset(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"商品资料表格显示字段设置"_s);
    ListBox1 = Named(new QListWidget(this), u"ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CheckList = Named(new QListWidget(this), u"CheckList");
    BitBtn1 = Named(new QPushButton(u"<<"_s, this), u"BitBtn1");
    BitBtn1->setToolTip(u"移除不显示的字段，移除后该字段将在表格中显示"_s);
    BitBtn2 = Named(new QPushButton(u">>"_s, this), u"BitBtn2");
    BitBtn2->setToolTip(u"移除已显示的字段，移除后该字段将在表格中不显示"_s);
    SureBtn = Named(new QPushButton(u"确定(&O)"_s, this), u"SureBtn");
    CancelBtn = Named(new QPushButton(u"取消(&C)"_s, this), u"CancelBtn");
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(u"已显示的字段："_s, this), 0, 0);
    g->addWidget(new QLabel(u"不显示的字段："_s, this), 0, 2);
    g->addWidget(ListBox1, 1, 0, 3, 1);
    g->addWidget(BitBtn1, 1, 1);
    g->addWidget(BitBtn2, 2, 1);
    g->addWidget(CheckList, 1, 2, 3, 1);
    g->addWidget(SureBtn, 4, 0);
    g->addWidget(CancelBtn, 4, 2);
    CheckList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The lambda is copied into both connections below, so it remains valid after the constructor
    // returns; the list must be found through `this`.
    auto tickAll = [this](bool on) {
        if (CheckList->count() == 0) {
            Msg::info(u"没有待选的不显示字段！"_s);
            return;
        }
        for (int i = 0; i < CheckList->count(); ++i)
            CheckList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    auto* all = new QAction(u"全部选中"_s, CheckList);
    auto* none = new QAction(u"全部取消"_s, CheckList);
    CheckList->addActions({all, none});
    connect(all, &QAction::triggered, this, [tickAll] { tickAll(true); });
    connect(none, &QAction::triggered, this, [tickAll] { tickAll(false); });
    Msg::guard([&] {
        ListBox1->addItems(GoodsFieldNames(DM->db(), true));
        // Setting a check state is what makes the tick box appear; an item without one shows plain
        // text.
        for (const QString& name : GoodsFieldNames(DM->db(), false))
            (new QListWidgetItem(name, CheckList))->setCheckState(Qt::Unchecked);
    });
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmspzlfieldviewset::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmspzlfieldviewset::BitBtn2Click);
    // The double-clicked field is moved through the selection, by the same slot as the button.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &Tfrmspzlfieldviewset::BitBtn2Click);
    connect(SureBtn, &QPushButton::clicked, this, &Tfrmspzlfieldviewset::SureBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

// Moves the ticked fields to the shown list. Going backwards keeps the remaining indexes right as
// items are taken out, and it appends in reverse: with the first and third ticked, the third
// arrives first. takeItem hands over ownership, hence the delete.
void Tfrmspzlfieldviewset::BitBtn1Click() {
    if (CheckList->count() == 0) {
        Msg::info(u"没有待选的不显示字段！"_s);
        return;
    }
    for (int i = CheckList->count() - 1; i >= 0; --i)
        if (CheckList->item(i)->checkState() == Qt::Checked) {
            ListBox1->addItem(CheckList->item(i)->text());
            delete CheckList->takeItem(i);
        }
}

// Copies the selected names first and removes them afterwards, so the loop runs over an unchanged
// list. Deleting a QListWidgetItem also takes it out of its widget. Moved fields arrive unticked.
void Tfrmspzlfieldviewset::BitBtn2Click() {
    if (ListBox1->count() == 0) {
        Msg::info(u"没有选择已显示的字段！"_s);
        return;
    }
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            (new QListWidgetItem(ListBox1->item(i)->text(), CheckList))->setCheckState(Qt::Unchecked);
    qDeleteAll(ListBox1->selectedItems());
}

// Saves both lists as they stand; ticks and selection play no part, so a field that was ticked but
// not moved stays hidden. If the save fails, the dialog remains open with the arrangement intact.
void Tfrmspzlfieldviewset::SureBtnClick() {
    QStringList shown, hidden;
    for (int i = 0; i < ListBox1->count(); ++i)
        shown << ListBox1->item(i)->text();
    for (int i = 0; i < CheckList->count(); ++i)
        hidden << CheckList->item(i)->text();
    bool ok = false;
    {
        HourglassGuard hourglass;
        ok = Msg::guard(BusyTexts::Of(u"显示字段的设置"_s, u"保存"_s),
                        [&] { SaveGoodsFieldVisibility(DM->db(), shown, hidden); });
    }
    if (!ok)
        return;
    Msg::info(u"商品资料表格显示字段显示设置成功！"_s);
    // The open catalogue reloads its column view after the save, since it reads the new settings
    // rather than getting them from here.
    if (Tfrmspzl* c = Tfrmspzl::current())
        c->LoadGirdView();
    accept();
}

TfrmfrozenCols::TfrmfrozenCols(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(u"冻结表格列"_s);
    // Whole-number box: only digits are typed, a pasted non-number is
    // refused, and leaving it empty puts back "0".
    Edtdjls = Named(new NumberBox(NumberBox::Kind::Whole, u"0"_s, this), u"Edtdjls");
    Edtdjls->setSelectAllOnClick(true);
    Edtdjls->setInvalidMessage(u"请输入具体的冻结列数！"_s);
    BtnSave = Named(new QPushButton(u"保存(&S)"_s, this), u"BtnSave");
    BtnExit = Named(new QPushButton(u"退出(&X)"_s, this), u"BtnExit");
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(u"请输入需要冻结的列数："_s, this), 0, 0);
    g->addWidget(Edtdjls, 0, 1);
    g->addWidget(new QLabel(u"(0为不冻结)"_s, this), 0, 2);
    g->addWidget(BtnSave, 1, 1);
    g->addWidget(BtnExit, 1, 2);
    connect(BtnSave, &QPushButton::clicked, this, &TfrmfrozenCols::BtnSaveClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
}

// Applies the number to the open grid and stores nothing itself. Zero passes the checks and
// removes the freeze.
void TfrmfrozenCols::BtnSaveClick() {
    if (!FrozenColsForSpzl) {
        close();
        return;
    }
    if (Edtdjls->text().trimmed().isEmpty()) {
        Msg::info(u"请输入具体的冻结列数！"_s, u"提醒"_s);
        Edtdjls->setFocus();
        return;
    }
    // An empty result means the text is not a usable whole number; checkValue is then called for
    // its complaint, not for its answer.
    const auto count = Edtdjls->whole();
    if (!count) {
        Edtdjls->checkValue();
        return;
    }
    // Too large a number is corrected but not applied: entering 9 puts 8 in the box, and the
    // operator has to press save again.
    if (*count > 8) {
        Msg::info(u"商品资料表格最多只能冻结8列！"_s, u"提醒"_s);
        Edtdjls->setText(u"8"_s);
        Edtdjls->setFocus();
        return;
    }
    if (Tfrmspzl* c = Tfrmspzl::current())
        c->grid()->setFrozenColumns(int(*count));
    close();
}

// Cleared on each way of closing, so the caller must set the flag anew before every opening;
// otherwise the save button merely closes the window.
void TfrmfrozenCols::done(int result) {
    FrozenColsForSpzl = false;
    BaseDialog::done(result);
}
