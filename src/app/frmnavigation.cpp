/*
 * Builds a launcher panel from one static table: each row becomes an icon and a label on its
 * category's page, and clicking either hands the row's handler name to the main window. The
 * constructor places everything by computed coordinates, loads the button pictures and ends with
 * `getactive`, the method the category buttons call later. Buttons and pages carry their category
 * number in the `tag` property, and `loadPicture` and `getactive` go by it. An unreadable picture
 * leaves `loadPicture` as an exception and becomes a message box in its caller, so the pages still
 * work.
 */
#include "app/frmnavigation.h"

#include "app/banner.h"
#include "app/frmwnl.h"
#include "app/logic/dm.h"
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "kit/os/os.h"
#include "kit/ui/msg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Rows of one category appear on its page in this order, five to a line. A handler has to begin
// with `Menu_` and end with `Click`, because `shortName` cuts by count, and a category outside 1
// to `Categories` would get no page. The click handlers keep references into this table, so it has
// to stay static.
const NavigationShortcut Shortcuts[] = {
    {1, u"采购入库", "Menu_cg_rkClick", "go-down"},
    {1, u"采购入库单管理", "Menu_cg_rkmanageClick", "document-open"},
    {1, u"采购退货", "Menu_cg_thClick", "go-up"},
    {1, u"采购退货单管理", "Menu_cg_thmanageClick", "document-revert"},
    {2, u"销售出库", "Menu_xs_ckClick", "mail-send"},
    {2, u"POS 销售", "Menu_xs_posClick", "input-dialpad"},
    {2, u"销售出库单管理", "Menu_xs_ckmanageClick", "document-properties"},
    {2, u"销售退货", "Menu_xs_thClick", "edit-undo"},
    {2, u"销售退货单管理", "Menu_xs_thmanageClick", "edit-redo"},
    {3, u"商品资料管理", "Menu_ck_spzlClick", "emblem-package"},
    {3, u"库存调拨", "Menu_ck_kcdbClick", "mail-send-receive"},
    {3, u"库存调拨单管理", "Menu_ck_dbmanageClick", "view-sort-ascending"},
    {3, u"库存盘点", "Menu_ck_pdClick", "edit-select-all"},
    {3, u"库存盘点单管理", "Menu_ck_pdmanageClick", "edit-find-replace"},
    {3, u"商品库存统计", "Menu_ck_kctjClick", "accessories-calculator"},
    {3, u"库存警戒商品", "Menu_ck_kcjjClick", "dialog-warning"},
    {3, u"手机串号分布", "Menu_ck_ch_searchClick", "pda"},
    {4, u"供货商价保", "Menu_jbfl_ghsjbClick", "security-high"},
    {4, u"供货商返利", "Menu_jbfl_ghsflClick", "emblem-favorite"},
    {4, u"供货商价保查询", "Menu_jbfl_ghsjbinfoClick", "system-search"},
    {4, u"供货商返利查询", "Menu_jbfl_ghsflinfoClick", "edit-find"},
    {4, u"供货商价保返\n 利综合查询", "Menu_jbfl_ghsjbflinfoClick", "help-contents"},
    {4, u"客户价保", "Menu_jbfl_khjbClick", "security-medium"},
    {4, u"客户返利", "Menu_jbfl_khflClick", "starred"},
    {4, u"客户价保查询", "Menu_jbfl_khjbinfoClick", "preferences-system-search"},
    {4, u"客户返利查询", "Menu_jbfl_khflinfoClick", "zoom-in"},
    {4, u"客户价保返利\n  综合查询", "Menu_jbfl_khjbflinfoClick", "help-faq"},
    {5, u"员工工资及\n 奖惩信息", "Menu_cw_gzjcClick", "appointment-new"},
    {5, u"员工工资明细", "Menu_cw_gzinfoClick", "accessories-text-editor"},
    {5, u"员工销售业\n 绩及提成", "Menu_cw_xsyjClick", "trophy-gold"},
    {5, u"供货商应付款", "Menu_cw_ghsyfkClick", "mail-forward"},
    {5, u"供货商应退款", "Menu_cw_ghsytkClick", "mail-reply-all"},
    {5, u"客户应收款", "Menu_cw_khyskClick", "mail-unread"},
    {5, u"客户应付款", "Menu_cw_khyfkClick", "mail-reply-sender"},
    {6, u"故障类型设置", "Menu_wx_gzlxClick", "dialog-error"},
    {6, u"维修受理\n 与结算", "Menu_wx_sljsClick", "applications-engineering"},
    {6, u"维修收费查询", "Menu_wx_sfinfoClick", "document-print-preview"},
    {7, u"供货商供货\n及帐务查询", "Menu_tj_ghsbillClick", "address-book-new"},
    {7, u"商品采购\n情况查询", "Menu_tj_spcgrkClick", "document-open-recent"},
    {7, u"员工经手采\n购情况查询", "Menu_tj_ygcgthClick", "system-users"},
    {7, u"商品进销存\n 综合查询", "Menu_tj_spjxcClick", "view-refresh"},
    {7, u"客户销售及\n 帐务查询", "Menu_tj_khsellClick", "contact-new"},
    {7, u"商品销售\n情况查询", "Menu_tj_spsellinfoClick", "applications-office"},
    {7, u"员工经手销\n售情况查询", "Menu_tj_yyysellClick", "user-info"},
    {7, u"手机串号\n综合查询", "Menu_tj_chClick", "edit-find"},
    {7, u"商品销售\n 排行榜", "Menu_tj_xsindexClick", "trophy-gold"},
    {7, u"客户销售\n 排行榜", "Menu_tj_khindexClick", "trophy-silver"},
    {7, u"营业员销\n售排行榜", "Menu_tj_yyyindexClick", "trophy-bronze"},
    {8, u"数据备份", "Menu_data_backupClick", "document-save"},
    {8, u"数据恢复", "Menu_data_restoreClick", "document-open"},
    {8, u"数据压缩或修复", "Menu_data_compressClick", "edit-clear-all"},
    {8, u"数据初始化", "Menu_data_clearallClick", "edit-delete"},
    {9, u"供货商设置", "Menu_BaseSet_ghsClick", "address-book-new"},
    {9, u"客户设置", "Menu_BaseSet_khClick", "contact-new"},
    {9, u"员工设置", "Menu_BaseSet_ygClick", "system-users"},
    {9, u"仓库设置", "Menu_BaseSet_ckClick", "system-file-manager"},
    {9, u"颜色设置", "Menu_BaseSet_ysClick", "preferences-desktop-theme"},
    {9, u"计量单位", "Menu_BaseSet_dwClick", "accessories-character-map"},
    {9, u"商品资料", "Menu_BaseSet_spzlClick", "emblem-package"},
    {9, u"维修故障类型", "Menu_BaseSet_gzlxClick", "dialog-error"},
    {10, u"修改口令", "Menu_system_passeditClick", "dialog-password"},
    {10, u"添加或删除操作员", "Menu_system_czy_add_editClick", "system-users"},
    {10, u"操作员权限", "Menu_system_czy_quanxianClick", "changes-allow"},
    {10, u"公司信息修改", "Menu_system_editgsClick", "preferences-desktop-personal"},
    {10, u"打印信息设置", "Menu_system_printtitlesetClick", "document-page-setup"},
};

// Button objectNames by category, as the panel's designer named them.
constexpr const char* ButtonNames[] = {"Image7", "Image6", "Image5", "Image4", "Image3",
                                       "Image9", "Image8", "Image1", "Image2", "Image10"};

// `ButtonNames` is read at n - 1 for n from 1 up to this value, so a new category needs a name
// there as well.
constexpr int Categories = 10;
// Button n starts at (n - 1) * 35: button 10 at 315, and all ten take 350 pixels, the least height
// given to `pbtn`.
constexpr int ButtonHeight = 35;

// A picture or text that runs something when clicked with the left button;
// one that takes the focus (`keys`) runs it on Space or Enter too and shows a
// frame while it has the focus, so the panel is worked without a mouse.
class ClickLabel : public QLabel {
public:
    // Without `keys` the label keeps QLabel's default of taking no focus, so Tab passes over it
    // and the key handler below does not act for it.
    ClickLabel(QWidget* parent, std::function<void()> onClick, bool keys = false)
        : QLabel(parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        if (keys)
            setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The click counts on release and only with the pointer still over the label, so a press can
    // be called off by dragging away.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onClick_();
    }
    // A handled key stops here. Other keys go to QLabel and, if nothing takes them, up through the
    // parents, which is how Esc gets to the dialog.
    void keyPressEvent(QKeyEvent* e) override {
        if (focusPolicy() != Qt::NoFocus && e->modifiers() == Qt::NoModifier &&
            (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            e->accept();
            onClick_();
            return;
        }
        QLabel::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (!hasFocus())
            return;
        // Drawn after QLabel's own painting so the frame lies on top of the picture; the inset of
        // one pixel keeps the two-pixel pen inside the widget.
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }

private:
    std::function<void()> onClick_;
};

// "Menu_cg_rkClick" -> "cg_rk": the part that names the shortcut's icon and label.
QString shortName(const char* handler) {
    QString name = QString::fromLatin1(handler);
    // Both cuts go by length and don't look at the text. The result ends up in object names such
    // as `Img_cg_rk` and `Lbl_cg_rk`.
    name.remove(0, 5);
    name.chop(5);
    return name;
}

QString title() {
    return QString::fromUtf16(ProductTitle);
}

} // namespace

// A view of the static table, not a copy, so it stays valid for as long as the program runs.
std::span<const NavigationShortcut> NavigationShortcuts() {
    return Shortcuts;
}

// `main` may be null: the panel then has no parent and its shortcuts do nothing. `getactive` walks
// both `buttons_` and `pages_`, so it can only be called once the two lists are filled.
TfrmNavigation::TfrmNavigation(TfrmMain* main) : QDialog(main), main_(main) {
    setObjectName(u"frmNavigation"_s);
    setWindowTitle(u"导航"_s);
    // A child of the main window's work area, not a window of its own.
    setWindowFlags(Qt::Widget);
    resize(849, 514);
    setAutoFillBackground(true);

    auto* banner = new SignInBanner;
    banner->setObjectName(u"lxpanel"_s);
    banner->setFixedHeight(89);

    // Made without a parent, like the banner and the page area: the layouts set on `body` further
    // down adopt all three.
    auto* pbtn = new QWidget;
    pbtn->setObjectName(u"pbtn"_s);
    pbtn->setFixedWidth(150);
    // The buttons are placed by hand: the panel holds them all.
    pbtn->setMinimumHeight(Categories * ButtonHeight);
    pbtn->setAutoFillBackground(true);
    QPalette white = pbtn->palette();
    white.setColor(QPalette::Window, Qt::white);
    pbtn->setPalette(white);
    for (int n = 1; n <= Categories; ++n) {
        // `n` is captured by value, since the loop variable is gone by the time a click comes.
        auto* button = new ClickLabel(pbtn, [this, n] { getactive(n); }, true);
        button->setObjectName(QString::fromLatin1(ButtonNames[n - 1]));
        button->setProperty("tag", n);
        button->setGeometry(0, (n - 1) * ButtonHeight, 150, ButtonHeight);
        button->setScaledContents(true);
        buttons_ << button;
    }

    auto* panelFuncA = new QWidget;
    panelFuncA->setObjectName(u"panelFuncA"_s);
    auto* pagesLayout = new QGridLayout(panelFuncA);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    for (int n = 1; n <= Categories; ++n) {
        auto* page = new QWidget(panelFuncA);
        // Every page in the one cell: the visible page fills the area.
        pagesLayout->addWidget(page, 0, 0);
        page->setObjectName(u"pa"_s + QString::number(n));
        page->setProperty("tag", n);
        page->setAutoFillBackground(true);
        page->setPalette(white);
        // Has to run before the page's minimum size is read below, because `buildPage` is what
        // sets it.
        buildPage(n, page);
        pages_ << page;
        // The area holds the largest page, whichever is shown.
        panelFuncA->setMinimumSize(panelFuncA->minimumSize().expandedTo(page->minimumSize()));
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(pbtn);
    row->addWidget(panelFuncA, 1);
    auto* body = new QWidget;
    body->setObjectName(u"NavigationBody"_s);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(banner);
    column->addLayout(row, 1);
    // A work area smaller than the panel (a small screen, a large scale)
    // scrolls it, so no category or shortcut is ever out of reach.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"NavigationScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body stretches with the work area, and scroll bars appear only when its minimum size no
    // longer fits.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The first unreadable picture ends the loop, so this pass reports at most one message;
    // construction then goes on.
    try {
        for (QLabel* b : std::as_const(buttons_))
            loadPicture(b, u"e"_s);
    } catch (const std::exception& e) {
        Msg::error(QString::fromUtf8(e.what()), title());
    }
    getactive(1);
}

// Lays the category's shortcuts out in lines of five, 120 pixels apart across and 128 down. The
// eighth one (i = 7) gets x = 53 + 2 * 120 = 293 and y = 28 + 1 * 128 = 156.
void TfrmNavigation::buildPage(int category, QWidget* page) {
    int i = 0;
    QRect used;
    for (const NavigationShortcut& s : Shortcuts) {
        if (s.category != category)
            continue;
        const int x = 53 + (i % 5) * 120;
        const int y = 28 + (i / 5) * 128;
        ++i;
        const QString name = shortName(s.handler);
        // `s` refers to the table row itself, not to a loop copy, so the captured reference
        // outlives this method.
        auto* icon = new ClickLabel(page, [this, &s] { runShortcut(s); }, true);
        icon->setObjectName(u"Img_"_s + name);
        icon->setGeometry(x, y, 48, 48);
        // A name that matches no stored picture gives an empty pixmap and no message; the icon
        // would still react to clicks.
        icon->setPixmap(QPixmap(u":/nav/"_s + QLatin1StringView(s.icon) + u".png"_s));
        icon->setScaledContents(true);
        // The label does what its icon does; the icon alone takes the focus.
        auto* label = new ClickLabel(page, [this, &s] { runShortcut(s); });
        label->setObjectName(u"Lbl_"_s + name);
        label->setText(QString::fromUtf16(s.label));
        // 100 wide and starting 26 left of the icon, the label has its middle at x + 24, the
        // middle of the 48-pixel icon.
        label->setGeometry(x - 26, y + 52, 100, 36);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Uniting with the initial null rectangle yields the other one, so the origin adds nothing
        // by itself. For the eleven shortcuts of category 7 the page needs 607 by 372 pixels.
        used |= icon->geometry() | label->geometry();
    }
    // The shortcuts are placed by hand: the page's least size holds them all.
    page->setMinimumSize(used.right() + 1, used.bottom() + 1);
}

// Reads `picture/`, the prefix and the button's tag, so prefix `d` on button 3 means `d3.jpg`.
// `ProgramDir()` is joined without a separator and therefore has to end in one.
void TfrmNavigation::loadPicture(QLabel* button, const QString& prefix) {
    const QString file =
        ProgramDir() + u"picture/"_s + prefix + QString::number(button->property("tag").toInt()) + u".jpg"_s;
    QImageReader reader(file);
    const QImage image = reader.read();
    // The text goes into the exception as UTF-8, and the callers turn it back with `fromUtf8`;
    // both sides must use the same encoding.
    if (image.isNull())
        throw std::runtime_error(
            u"无法打开图片文件〖%1〗：%2"_s.arg(QFileInfo(file).absoluteFilePath(), reader.errorString())
                .toStdString());
    button->setPixmap(QPixmap::fromImage(image));
}

// Pictures with prefix `d` mark the chosen button and `e` the others, so `getactive(3)` loads `d3`
// and `e` for the other nine. `n` has to be a category number: with any other value no page
// matches and the area stays blank.
void TfrmNavigation::getactive(int n) {
    // Runs from a mouse or key event too, and Qt does not support exceptions passing through its
    // event delivery, so they end here. The page changes even if a picture failed.
    try {
        for (QLabel* b : std::as_const(buttons_))
            loadPicture(b, b->property("tag").toInt() == n ? u"d"_s : u"e"_s);
    } catch (const std::exception& e) {
        Msg::error(QString::fromUtf8(e.what()), title());
    }
    // All pages share one layout cell, so every page is hidden before the chosen one is shown; two
    // visible pages would cover each other.
    for (QWidget* page : std::as_const(pages_))
        page->hide();
    for (QWidget* page : std::as_const(pages_))
        if (page->property("tag").toInt() == n)
            page->show();
    active_ = n;
}

void TfrmNavigation::reject() {
    // Hidden alone, the panel left its frame empty in the work area.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->close();
        return;
    }
    // Reached when no work-area frame surrounds the panel; it then closes like an ordinary dialog.
    QDialog::reject();
}

// `main_` is a QPointer and turns null when the main window is destroyed, so a late click does
// nothing instead of using a dead object.
void TfrmNavigation::runShortcut(const NavigationShortcut& s) {
    if (main_)
        main_->runEntry(QLatin1StringView(s.handler));
}

void RegisterNavigationWindows() {
    // A parent that is not a `TfrmMain` becomes null in the cast.
    RegisterWindow(u"TfrmNavigation"_s, [](QWidget* parent) -> QDialog* {
        return new TfrmNavigation(qobject_cast<TfrmMain*>(parent));
    });
    RegisterWindow(u"Tfrmwnl"_s, [](QWidget* parent) -> QDialog* { return new Tfrmwnl(parent); });
}
