/*
 * Lets the user edit a report template in a dialog, with a drawing canvas on the left and property
 * boxes for the selected memo and band on the right. Canvas and boxes work on the same layout_: a
 * new selection runs loadProperties(), which copies the memo into the boxes, and a change in a box
 * goes back through changeMemo() or a handler beside it. The loading_ flag separates the two
 * directions, so that filling the boxes does not count as an edit. Edits set modified_, which
 * done() checks before it lets the dialog close. Code that changes the structure of layout_ has to
 * call the canvas's relayout() before it selects by index.
 */
#include "kit/report/reportdesigner.h"

#include "kit/db/dataset.h"
#include "kit/report/designcanvas.h"
#include "kit/report/report.h"
#include "kit/report/reportpagedialog.h"
#include "kit/report/reportpreview.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/screenfit.h"
#include "kit/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds a box for millimetres with one decimal. With keyboard tracking off, valueChanged waits
// for Enter, loss of focus or a step; otherwise typing 120 would move the memo to 1, then 12, then
// 120.
QDoubleSpinBox* mmBox(const QString& name, QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, 2000);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setKeyboardTracking(false);
    return s;
}

QString mm(double v) {
    return QString::number(v, 'f', 1);
}

} // namespace

// Common path for edits from the property boxes: applies the given change to the selected memo,
// then repaints, marks the template modified and refreshes the status line. It does nothing while
// loadProperties() fills the boxes or when no memo is selected, so handlers can call it without
// checking first.
template <typename F> void ReportDesigner::changeMemo(F change) {
    if (loading_)
        return;
    Memo* m = canvas_->memo();
    if (!m)
        return;
    const int band = canvas_->selectedBand(), memo = canvas_->selectedMemo();
    // The old rectangle has to be taken before the change. The repaint covers its union with the
    // new one, so a memo that moves or shrinks leaves no stale image behind.
    const QRectF was = canvas_->memoRect(band, memo);
    change(*m);
    canvas_->repaintTemplate(was | canvas_->memoRect(band, memo));
    setModified();
    // A larger font or a longer text may make the template heavier to paint.
    applyZoom();
    lblStatus_->setText(u"%1：左 %2  上 %3  宽 %4  高 %5（毫米）"_s.arg(
        m->name, mm(m->rect.x()), mm(m->rect.y()), mm(m->rect.width()), mm(m->rect.height())));
}

ReportDesigner::ReportDesigner(const QString& path, QWidget* parent)
    : QDialog(parent), path_(path), layout_(ReportTemplate::load(path)) {
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto button = [this](const QString& name, const QString& text, const QString& tip = {}) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Clicking a toolbar button leaves the keyboard focus where it was, on the canvas or in a
        // property box.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    QToolButton* btnSave = button(u"BtnSave"_s, u"保存(&S)"_s, u"保存报表模板"_s);
    QToolButton* btnAddMemo = button(u"BtnAddMemo"_s, u"新增文本框(&A)"_s, u"在选中的栏目里新增一个文本框"_s);
    btnDeleteMemo_ = button(u"BtnDeleteMemo"_s, u"删除文本框(&D)"_s, u"删除选中的文本框（Delete 键）"_s);
    btnAddBand_ = button(u"BtnAddBand"_s, u"新增栏目(&B)"_s);
    btnAddBand_->setPopupMode(QToolButton::InstantPopup);
    btnAddBand_->setMenu(new QMenu(btnAddBand_));
    btnDeleteBand_ = button(u"BtnDeleteBand"_s, u"删除栏目(&R)"_s);
    QToolButton* btnPage = button(u"BtnPageSetup"_s, u"页面设置(&U)"_s);
    QToolButton* btnPreview = button(u"BtnPreview"_s, u"预览(&V)"_s);
    QToolButton* btnClose = button(u"BtnClose"_s, u"关闭(&X)"_s);
    cmbZoom_ = new QComboBox(this);
    cmbZoom_->setObjectName(u"CmbZoom"_s);
    // Alt+Z reaches it; Tab keeps to the canvas and the memo's boxes.
    cmbZoom_->setFocusPolicy(Qt::ClickFocus);
    auto* zoomCaption = new QLabel(u"缩放(&Z)："_s, this);
    zoomCaption->setBuddy(cmbZoom_);
    // The label is for display, while the item data holds the factor applyZoom() reads: an entry
    // of 150 would show "150%" and carry 1.5.
    for (int z : DesignerZooms)
        cmbZoom_->addItem(u"%1%"_s.arg(z), z / 100.0);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnSave, btnAddMemo, btnDeleteMemo_, btnAddBand_,
                                                      btnDeleteBand_, btnPage, btnPreview})
        bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(zoomCaption);
    bar->addWidget(cmbZoom_);
    bar->addStretch();
    bar->addWidget(btnClose);

    // The canvas is given layout_ itself, not the path, so both sides see the same unsaved state.
    canvas_ = new DesignCanvas(layout_, this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"CanvasScroll"_s);
    scroll->setWidget(canvas_);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Tab goes to the canvas, which walks its memos; the area around it
    // takes no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);

    // Properties of the selected memo.
    memoBox_ = new QGroupBox(u"文本框"_s, this);
    edtName_ = new QLineEdit(memoBox_);
    edtName_->setObjectName(u"EdtMemoName"_s);
    edtText_ = new QPlainTextEdit(memoBox_);
    edtText_->setObjectName(u"EdtMemoText"_s);
    // Without this, Tab would insert a tab character into the memo's text instead of moving to the
    // next box.
    edtText_->setTabChangesFocus(true);
    edtText_->setFixedHeight(Scaled(84));
    edtText_->setToolTip(u"文字中可用 [字段名] 引用数据，如 [spmc]；[PAGE#] 页码，[TOTALPAGES] 总页数"_s);
    cmbField_ = new QComboBox(memoBox_);
    cmbField_->setObjectName(u"CmbField"_s);
    spnLeft_ = mmBox(u"SpnLeft"_s, memoBox_);
    spnTop_ = mmBox(u"SpnTop"_s, memoBox_);
    spnWidth_ = mmBox(u"SpnWidth"_s, memoBox_);
    spnHeight_ = mmBox(u"SpnHeight"_s, memoBox_);
    cmbFont_ = new QComboBox(memoBox_);
    cmbFont_->setObjectName(u"CmbFont"_s);
    cmbFont_->setEditable(true);
    // These five names come first whether or not they are installed; the system's Simplified
    // Chinese families follow, without duplicates. The combo is editable, so a template can also
    // show a family that is in neither group.
    QStringList families = {u"宋体"_s, u"黑体"_s, u"楷体"_s, u"仿宋"_s, u"微软雅黑"_s};
    for (const QString& f : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        if (!families.contains(f))
            families << f;
    cmbFont_->addItems(families);
    spnFontSize_ = new QDoubleSpinBox(memoBox_);
    spnFontSize_->setObjectName(u"SpnFontSize"_s);
    spnFontSize_->setRange(4, 96);
    spnFontSize_->setDecimals(1);
    spnFontSize_->setSingleStep(0.5);
    spnFontSize_->setSuffix(u" 磅"_s);
    spnFontSize_->setKeyboardTracking(false);
    chkBold_ = new QCheckBox(u"粗体"_s, memoBox_);
    chkBold_->setObjectName(u"ChkBold"_s);
    chkItalic_ = new QCheckBox(u"斜体"_s, memoBox_);
    chkItalic_->setObjectName(u"ChkItalic"_s);
    cmbHAlign_ = new QComboBox(memoBox_);
    cmbHAlign_->setObjectName(u"CmbHAlign"_s);
    // The position in the list is the stored value: handlers cast the index to HAlign and
    // loadProperties() casts back. The items must stay in the order of the enum, and the same
    // holds for VAlign below.
    cmbHAlign_->addItems({u"左对齐"_s, u"居中"_s, u"右对齐"_s});
    cmbVAlign_ = new QComboBox(memoBox_);
    cmbVAlign_->setObjectName(u"CmbVAlign"_s);
    cmbVAlign_->addItems({u"顶端"_s, u"居中"_s, u"底端"_s});
    // The order left, top, right, bottom must match the two bits arrays further down, which pair
    // check box i with frame bit i.
    const char16_t* sideNames[4][2] = {{u"ChkFrameLeft", u"左"},
                                       {u"ChkFrameTop", u"上"},
                                       {u"ChkFrameRight", u"右"},
                                       {u"ChkFrameBottom", u"下"}};
    auto* frameRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        chkFrame_[i] = new QCheckBox(QString::fromUtf16(sideNames[i][1]), memoBox_);
        chkFrame_[i]->setObjectName(QString::fromUtf16(sideNames[i][0]));
        frameRow->addWidget(chkFrame_[i]);
    }
    edtFormat_ = new QLineEdit(memoBox_);
    edtFormat_->setObjectName(u"EdtFormat"_s);
    edtFormat_->setPlaceholderText(u"数字格式，如 ###0.00"_s);
    chkWrap_ = new QCheckBox(u"自动换行"_s, memoBox_);
    chkWrap_->setObjectName(u"ChkWrap"_s);
    chkStretch_ = new QCheckBox(u"随内容伸展"_s, memoBox_);
    chkStretch_->setObjectName(u"ChkStretch"_s);

    // Puts two captioned boxes on one row with equal stretch. The labels are made without a
    // parent; they get one when the row joins the form layout.
    auto pair = [](QWidget* a, QWidget* b, const QString& la, const QString& lb) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(la));
        h->addWidget(a, 1);
        h->addWidget(new QLabel(lb));
        h->addWidget(b, 1);
        return h;
    };
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(spnFontSize_);
    fontRow->addWidget(chkBold_);
    fontRow->addWidget(chkItalic_);
    auto* optRow = new QHBoxLayout;
    optRow->addWidget(chkWrap_);
    optRow->addWidget(chkStretch_);
    auto* mf = new QFormLayout(memoBox_);
    mf->addRow(u"名称："_s, edtName_);
    mf->addRow(u"内容："_s, edtText_);
    mf->addRow(u"插入："_s, cmbField_);
    mf->addRow(u"位置："_s, pair(spnLeft_, spnTop_, u"左"_s, u"上"_s));
    mf->addRow(u"大小："_s, pair(spnWidth_, spnHeight_, u"宽"_s, u"高"_s));
    mf->addRow(u"字体："_s, cmbFont_);
    mf->addRow(u"字号："_s, fontRow);
    mf->addRow(u"水平对齐："_s, cmbHAlign_);
    mf->addRow(u"垂直对齐："_s, cmbVAlign_);
    mf->addRow(u"边框："_s, frameRow);
    mf->addRow(u"显示格式："_s, edtFormat_);
    mf->addRow(QString(), optRow);

    bandBox_ = new QGroupBox(u"栏目"_s, this);
    lblBand_ = new QLabel(bandBox_);
    lblBand_->setObjectName(u"LblBand"_s);
    spnBandHeight_ = mmBox(u"SpnBandHeight"_s, bandBox_);
    // A band cannot be set lower than 1 mm from here, although mmBox() allows 0.
    spnBandHeight_->setMinimum(1);
    auto* bf = new QFormLayout(bandBox_);
    bf->addRow(u"栏目："_s, lblBand_);
    bf->addRow(u"高度（毫米）："_s, spnBandHeight_);

    auto* side = new QWidget(this);
    auto* sv = new QVBoxLayout(side);
    sv->setContentsMargins(0, 0, 0, 0);
    sv->addWidget(memoBox_);
    sv->addWidget(bandBox_);
    sv->addStretch();
    side->setMinimumWidth(Scaled(300));

    auto* split = new QSplitter(this);
    split->addWidget(scroll);
    split->addWidget(side);
    // Extra width goes to the canvas when the dialog grows; the property column keeps its size.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(u"LblStatus"_s);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(bar);
    v->addWidget(split, 1);
    v->addWidget(lblStatus_);

    connect(btnSave, &QToolButton::clicked, this, &ReportDesigner::save);
    connect(btnAddMemo, &QToolButton::clicked, this, &ReportDesigner::addMemo);
    connect(btnDeleteMemo_, &QToolButton::clicked, canvas_, &DesignCanvas::deleteSelectedMemo);
    connect(btnDeleteBand_, &QToolButton::clicked, this, &ReportDesigner::deleteBand);
    connect(btnPage, &QToolButton::clicked, this, &ReportDesigner::pageSetup);
    connect(btnPreview, &QToolButton::clicked, this, &ReportDesigner::preview);
    // reject() ends in done(), so this button, Escape and the window's close button all meet the
    // question about unsaved changes.
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(cmbZoom_, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyZoom);

    connect(canvas_, &DesignCanvas::selectionChanged, this, &ReportDesigner::loadProperties);
    // Here the canvas has already changed the template itself, so changeMemo() is not involved:
    // the boxes are reloaded from the result and the zoom limit is worked out again.
    connect(canvas_, &DesignCanvas::edited, this, [this] {
        setModified();
        loadProperties();
        applyZoom();
    });
    connect(canvas_, &DesignCanvas::editTextRequested, this, [this] {
        edtText_->setFocus();
        edtText_->selectAll();
    });

    connect(edtName_, &QLineEdit::editingFinished, this, &ReportDesigner::renameMemo);
    connect(edtText_, &QPlainTextEdit::textChanged, this,
            [this] { changeMemo([this](Memo& m) { m.text = edtText_->toPlainText(); }); });
    // activated is sent for a user's choice and not for changes made in code, so going back to the
    // prompt at index 0 does not run this again. The prompt has no item data and therefore inserts
    // nothing. The inserted text reaches the memo through the textChanged handler above.
    connect(cmbField_, &QComboBox::activated, this, [this](int i) {
        QString insert = cmbField_->itemData(i).toString();
        cmbField_->setCurrentIndex(0);
        if (insert.isEmpty() || !canvas_->memo())
            return;
        edtText_->insertPlainText(insert);
        edtText_->setFocus();
    });
    // Shared by the four position and size boxes. It reads them together, fits the rectangle to
    // the paper width and the band height, and stores the fitted one. The reload afterwards does
    // not come back here, because loading_ is set while the boxes are being filled.
    auto geometry = [this] {
        if (loading_ || !canvas_->memo())
            return;
        const QRectF typed(spnLeft_->value(), spnTop_->value(), spnWidth_->value(), spnHeight_->value());
        const QRectF fitted =
            FitMemoRect(typed, layout_.page.paper().width(), canvas_->band()->height);
        changeMemo([&](Memo& m) { m.rect = fitted; });
        // The boxes show where the memo could go, not what was typed past the edge.
        if (fitted != typed)
            loadProperties();
    };
    for (QDoubleSpinBox* s : {spnLeft_, spnTop_, spnWidth_, spnHeight_})
        connect(s, &QDoubleSpinBox::valueChanged, this, geometry);
    // Fires for typing as well as for picking from the list. A blank text is skipped, so the memo
    // keeps its last family while the user clears the box to type another.
    connect(cmbFont_, &QComboBox::currentTextChanged, this, [this](const QString& f) {
        if (!f.trimmed().isEmpty())
            changeMemo([&](Memo& m) { m.font.family = f.trimmed(); });
    });
    connect(spnFontSize_, &QDoubleSpinBox::valueChanged, this,
            [this](double s) { changeMemo([s](Memo& m) { m.font.size = s; }); });
    connect(chkBold_, &QCheckBox::toggled, this,
            [this](bool b) { changeMemo([b](Memo& m) { m.font.bold = b; }); });
    connect(chkItalic_, &QCheckBox::toggled, this,
            [this](bool b) { changeMemo([b](Memo& m) { m.font.italic = b; }); });
    connect(cmbHAlign_, &QComboBox::currentIndexChanged, this,
            [this](int i) { changeMemo([i](Memo& m) { m.halign = HAlign(i); }); });
    connect(cmbVAlign_, &QComboBox::currentIndexChanged, this,
            [this](int i) { changeMemo([i](Memo& m) { m.valign = VAlign(i); }); });
    for (int i = 0; i < 4; ++i) {
        static constexpr int bits[4] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
        // Sets or clears one bit and leaves the others alone: with left and top on, unticking top
        // keeps left.
        connect(chkFrame_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            changeMemo([&](Memo& m) { m.frame = on ? (m.frame | bits[i]) : (m.frame & ~bits[i]); });
        });
    }
    connect(edtFormat_, &QLineEdit::textChanged, this,
            [this](const QString& f) { changeMemo([&](Memo& m) { m.format = f.trimmed(); }); });
    connect(chkWrap_, &QCheckBox::toggled, this,
            [this](bool b) { changeMemo([b](Memo& m) { m.wrap = b; }); });
    connect(chkStretch_, &QCheckBox::toggled, this,
            [this](bool b) { changeMemo([b](Memo& m) { m.stretch = b; }); });
    // The height belongs to the band and not to a memo, so this bypasses changeMemo() and calls
    // relayout() to make the canvas take up the new height.
    connect(spnBandHeight_, &QDoubleSpinBox::valueChanged, this, [this](double h) {
        if (loading_ || !canvas_->band())
            return;
        canvas_->band()->height = h;
        canvas_->relayout();
        setModified();
    });

    // Until the caller supplies data, the insert list offers the built-in variables alone.
    setDataSet(nullptr);
    updateBandMenu();
    // The items were added before the signal was connected, leaving index 0 current. Moving to
    // index 1 therefore sends the signal and runs applyZoom() for the first time.
    cmbZoom_->setCurrentIndex(1);
    const int outside = bringMemosIntoView();
    // Moving memos makes the template differ from the file, so the dialog then opens as modified
    // and asks about saving on close.
    setModified(outside > 0);
    loadProperties();
    // Must come after loadProperties(), which writes its own text to the status label and would
    // replace this notice.
    if (outside > 0)
        lblStatus_->setText(u"有 %1 个文本框在页面或栏目之外，已移到可见处，可选中调整。"_s.arg(outside));
    resize(FitOnScreen(Scaled(QSize(1180, 760)), this));
}

// Limits the chosen zoom to what the template can be painted at. If largestPaintScale() gives 3
// and the screen's scale is 2, the cap is 1.5, and a choice of 200% is applied as 1.5. It is run
// again after edits because the cap depends on the template's content.
void ReportDesigner::applyZoom() {
    // As the preview: the canvas paints every memo of the template at once.
    const double cap = layout_.largestPaintScale() / ScreenPaintScale(*canvas_);
    OfferZooms(*cmbZoom_, cap, u"报表模板"_s);
    // The current item is read after OfferZooms() has worked on the combo, not before.
    const double zoom = std::min(cmbZoom_->currentData().toDouble(), cap);
    if (zoom != canvas_->zoom())
        canvas_->setZoom(zoom);
}

// Returns how many memos were moved. It does not touch the modified flag; the caller has to set
// that from the count.
int ReportDesigner::bringMemosIntoView() {
    const int moved = BringMemosOntoPage(layout_);
    canvas_->relayout();
    return moved;
}

// Keeps the pointer for preview() and rebuilds the insert list. The data set must therefore stay
// alive as long as a preview may be opened, or be replaced by another call. With null or a closed
// data set, no column entries are added.
void ReportDesigner::setDataSet(const DataSet* rows) {
    data_ = rows;
    cmbField_->clear();
    cmbField_->addItem(u"插入字段或变量…"_s);
    if (data_ && data_->isOpen())
        for (const QString& c : data_->columns().names())
            cmbField_->addItem(u"[%1]"_s.arg(c), u"[%1]"_s.arg(c));
    // The entry shows the variable with its meaning, but its item data is the bracketed name
    // alone, and that is what gets inserted.
    const char16_t* vars[][2] = {{u"[PAGE#]", u"页码"},   {u"[TOTALPAGES]", u"总页数"}, {u"[LINE#]", u"行号"},
                                 {u"[COUNT]", u"记录数"}, {u"[DATE]", u"日期"},         {u"[TIME]", u"时间"}};
    for (const auto& v : vars)
        cmbField_->addItem(QString::fromUtf16(v[0]) + u"  "_s + QString::fromUtf16(v[1]),
                           QString::fromUtf16(v[0]));
}

// Fills the boxes from the current selection. Setting them sends the same signals as a user's
// edit, so loading_ stays true until the end; a return added in between would leave it set and
// make the handlers ignore later edits.
void ReportDesigner::loadProperties() {
    loading_ = true;
    Memo* m = canvas_->memo();
    Band* b = canvas_->band();
    memoBox_->setEnabled(m != nullptr);
    btnDeleteMemo_->setEnabled(m != nullptr);
    btnDeleteBand_->setEnabled(b != nullptr);
    bandBox_->setEnabled(b != nullptr);
    lblBand_->setText(b ? bandCaption(b->kind) : QString());
    // Without a band, the 0 is raised to the box's minimum of 1. The box is disabled then, and
    // loading_ keeps the value from being stored.
    spnBandHeight_->setValue(b ? b->height : 0);
    // With no memo selected, a default memo supplies the values, so the lines below need no null
    // checks.
    Memo blank;
    const Memo& s = m ? *m : blank;
    edtName_->setText(m ? s.name : QString());
    // setPlainText() resets the cursor and the undo history, so text that already matches is left
    // alone. That matters when a reload comes from another box or from the canvas.
    if (edtText_->toPlainText() != s.text || !m)
        edtText_->setPlainText(m ? s.text : QString());
    spnLeft_->setValue(s.rect.x());
    spnTop_->setValue(s.rect.y());
    spnWidth_->setValue(s.rect.width());
    spnHeight_->setValue(s.rect.height());
    cmbFont_->setEditText(s.font.family);
    spnFontSize_->setValue(s.font.size);
    chkBold_->setChecked(s.font.bold);
    chkItalic_->setChecked(s.font.italic);
    cmbHAlign_->setCurrentIndex(int(s.halign));
    cmbVAlign_->setCurrentIndex(int(s.valign));
    static constexpr int bits[4] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    for (int i = 0; i < 4; ++i)
        chkFrame_[i]->setChecked(s.frame & bits[i]);
    edtFormat_->setText(s.format);
    chkWrap_->setChecked(s.wrap);
    chkStretch_->setChecked(s.stretch);
    // A selected memo takes precedence over its band, and the usage hint appears when neither is
    // selected. The memo text has the same form as in changeMemo(); keep the two in step.
    if (m)
        lblStatus_->setText(u"%1：左 %2  上 %3  宽 %4  高 %5（毫米）"_s.arg(
            s.name, mm(s.rect.x()), mm(s.rect.y()), mm(s.rect.width()), mm(s.rect.height())));
    else if (b)
        lblStatus_->setText(u"%1：高 %2 毫米"_s.arg(bandCaption(b->kind), mm(b->height)));
    else
        lblStatus_->setText(
            u"单击或 Tab 键选中文本框；拖动或方向键移动，拖动小方块或 Shift+方向键改变大小；\n"
            u"双击或回车修改文字；拖动栏目下边线改变栏目高度。"_s);
    loading_ = false;
}

void ReportDesigner::setModified(bool modified) {
    modified_ = modified;
    setWindowTitle(u"报表设计 - %1%2"_s.arg(QFileInfo(path_).fileName(), modified_ ? u" *"_s : QString()));
}

// Runs when editing of the name ends. An empty name, one with white space or square brackets, or
// one used by another memo is refused with a warning; loadProperties() at the end then puts the
// old name back into the box.
void ReportDesigner::renameMemo() {
    Memo* m = canvas_->memo();
    if (!m || loading_)
        return;
    QString name = edtName_->text().trimmed();
    if (name == m->name)
        return;
    bool bad = name.isEmpty() || name.contains(u'[') || name.contains(u']');
    for (QChar c : name)
        bad = bad || c.isSpace();
    if (bad) {
        Msg::warning(u"文本框名称不能为空，也不能含有空格或方括号！"_s);
    } else {
        bool taken = false;
        // The memo itself does not count as a clash, just other memos found under that name.
        for (const Memo* other : layout_.findMemos(name))
            taken = taken || other != m;
        if (taken)
            Msg::warning(u"文本框名称“%1”已被使用，请换一个名称！"_s.arg(name));
        else {
            m->name = name;
            setModified();
            canvas_->repaintTemplate(canvas_->memoRect(canvas_->selectedBand(), canvas_->selectedMemo()));
        }
    }
    loadProperties();
}

// Adds a 30 mm wide memo at the top of the selected band, selects it and puts the cursor in its
// text box.
void ReportDesigner::addMemo() {
    int b = canvas_->selectedBand();
    // With no band selected, a master data band 8 mm high is added. Its index is then looked up by
    // kind, because addBand() decides where it goes.
    if (b < 0) {
        layout_.addBand(BandKind::MasterData, 8);
        for (int i = 0; i < layout_.bands.size(); ++i)
            if (layout_.bands[i].kind == BandKind::MasterData)
                b = i;
        updateBandMenu();
    }
    // The reference is taken after the possible addBand(), since growing the list could leave an
    // earlier one dangling.
    Band& band = layout_.bands[b];
    Memo m;
    m.name = layout_.newMemoName();
    double x = layout_.page.margins.left();
    auto occupied = [&](double px) {
        return std::any_of(band.memos.begin(), band.memos.end(), [&](const Memo& o) {
            return std::abs(o.rect.x() - px) < 0.01 && o.rect.y() < 0.01;
        });
    };
    // Steps right past memos that start at the same spot on the top edge. With a left margin of 10
    // and memos at 10 and 15, the new one goes to 20. On paper 210 wide the search ends at 180
    // even if that spot is taken, so the 30 mm still fit.
    while (occupied(x) && x < layout_.page.paper().width() - 30)
        x += 5;
    // The height is 6 mm, or the band's own height if that is less: a 4 mm band gets a 4 mm memo.
    m.rect = QRectF(x, 0, 30, std::min(6.0, band.height));
    band.memos.append(m);
    canvas_->relayout();
    canvas_->select(b, int(band.memos.size()) - 1);
    setModified();
    applyZoom();
    loadProperties();
    edtText_->setFocus();
}

// Adds a band, 8 mm high for master data and 12 mm otherwise, and selects it by searching for its
// kind, as its index is not known here. The menu offers kinds the template lacks, so there is one
// match to find.
void ReportDesigner::addBand(BandKind kind) {
    layout_.addBand(kind, kind == BandKind::MasterData ? 8 : 12);
    canvas_->relayout();
    for (int i = 0; i < layout_.bands.size(); ++i)
        if (layout_.bands[i].kind == kind)
            canvas_->select(i);
    setModified();
    updateBandMenu();
    loadProperties();
}

// Removes the selected band with its memos. Confirmation is asked for when it holds memos; an
// empty band goes at once.
void ReportDesigner::deleteBand() {
    Band* b = canvas_->band();
    if (!b)
        return;
    if (!b->memos.isEmpty() &&
        !Msg::yesNo(
            u"确实要删除栏目“%1”及其中的 %2 个文本框吗？"_s.arg(bandCaption(b->kind)).arg(b->memos.size())))
        return;
    // The kind is copied and the selection cleared before the removal, because b points into the
    // list being changed and the canvas must not keep a band that is gone.
    BandKind kind = b->kind;
    canvas_->select(-1);
    layout_.removeBand(kind);
    canvas_->relayout();
    setModified();
    applyZoom();
    updateBandMenu();
    loadProperties();
}

// Rebuilds the menu with the kinds the template does not have yet, so it has to run after a band
// is added or removed. The cast needs the enum values to run from 0 to BandKindCount - 1 without
// gaps. Once each kind is present, the button is disabled.
void ReportDesigner::updateBandMenu() {
    QMenu* menu = btnAddBand_->menu();
    menu->clear();
    for (int k = 0; k < BandKindCount; ++k) {
        BandKind kind = BandKind(k);
        if (layout_.band(kind))
            continue;
        QAction* a = menu->addAction(bandCaption(kind));
        a->setObjectName(u"ActBand_"_s + bandKeyword(kind));
        connect(a, &QAction::triggered, this, [this, kind] { addBand(kind); });
    }
    btnAddBand_->setEnabled(!menu->isEmpty());
}

void ReportDesigner::pageSetup() {
    ReportPageDialog dialog(layout_.page, this);
    if (OpenModal(dialog) != QDialog::Accepted)
        return;
    // The page settings are replaced only after the dialog is accepted; cancelling leaves the
    // template and the modified flag as they were.
    layout_.page = dialog.page();
    canvas_->relayout();
    setModified();
}

// The report is built from layout_ in memory, so the preview shows edits that have not been saved.
// path_ is passed along, but the file is not written.
void ReportDesigner::preview() {
    try {
        Report report(layout_, path_);
        report.setDataSet(data_);
        ShowReportPreview(report, this);
    } catch (const ReportError& e) {
        Msg::error(e.text());
    }
}

// Returns false when writing fails, after showing the error. modified_ then stays set, which lets
// done() keep the dialog open and the edits in it.
bool ReportDesigner::save() {
    try {
        layout_.save(path_);
    } catch (const ReportError& e) {
        Msg::error(e.text());
        return false;
    }
    setModified(false);
    return true;
}

// Closing the dialog, by accept or reject, passes through here. Returning without calling
// QDialog::done() keeps it open, which happens on Cancel and on a failed save. Answering No closes
// it and drops the changes.
void ReportDesigner::done(int result) {
    if (modified_) {
        Msg::Answer a = Msg::yesNoCancel(u"报表模板“%1”已修改，是否保存？"_s.arg(QFileInfo(path_).fileName()),
                                         u"报表设计"_s);
        if (a == Msg::Answer::Cancel)
            return;
        if (a == Msg::Answer::Yes && !save())
            return;
    }
    QDialog::done(result);
}
