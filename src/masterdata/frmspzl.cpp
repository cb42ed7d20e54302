/*
 * Shows the goods beside their category tree, with a toolbar and context menus for editing,
 * searching, printing and Excel. Selecting a node reloads the shared query FDQuery8, and the grid,
 * the editor and the delete work on that query's rows. The first show runs refresh, which clears
 * the search condition, rebuilds the tree, thereby loads the goods, and then applies the stored
 * grid layout and tree width. Closing the window clears the sort and closes the query for its next
 * user. Dialogs receive their mode through globals such as SpzlAddMode, which are set before the
 * dialog is built.
 */
#include "masterdata/frmspzl.h"

#include "app/gatedialog.h"
#include "app/logic/dm.h"
#include "app/logic/settings.h"
#include "app/windowregistry.h"
#include "kit/grid/datagrid.h"
#include "kit/text/countsubstr.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "kit/xlsx/exportgrid.h"
#include "masterdata/categorytree.h"
#include "masterdata/frmspzl_add.h"
#include "masterdata/frmspzl_lb_add.h"
#include "masterdata/frmspzl_search.h"
#include "masterdata/goodsgridview.h"
#include "masterdata/gridprint.h"
#include "masterdata/logic/category.h"
#include "masterdata/logic/goodsdelete.h"
#include "masterdata/logic/goodsgrid.h"
#include "masterdata/logic/searchwhere.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The window constructed last, not owned; current() hands it out.
Tfrmspzl* openCatalogue = nullptr;

// Registry names of windows opened by name. While a name is not registered,
// enableRegisteredEntries keeps its button or menu entry disabled.
const QString SerialsWindow = u"Tfrmspzl_chinfo"_s;
const QString RatesWindow = u"Tfrmspzl_tj"_s;
const QString ImportWindow = u"Tfrmspzl_in_excel"_s;
const QString GridColumnsWindow = u"Tfrmspzlfieldviewset"_s;
const QString FreezeWindow = u"TfrmfrozenCols"_s;

// Left panel: the tree starts under the search box and leaves room for the
// two rows of category buttons below it.
constexpr int TreeTop = 50;
constexpr int ButtonHeight = 25;

void showError(const std::exception& e) {
    Msg::error(QString::fromUtf8(e.what()));
}

} // namespace

// Builds the widgets but loads no goods; that waits for the first showEvent. DM must exist by now,
// because the panels bind to its connection and query.
Tfrmspzl::Tfrmspzl(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmspzl"_s);
    setWindowTitle(u"商品资料"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(Scaled(QSize(980, 600)));
    openCatalogue = this;

    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(u"Splitter2"_s);
    Splitter2->setHandleWidth(5);
    Splitter2->setChildrenCollapsible(false);
    // The build methods create the group boxes without a parent. Adding them to the splitter gives
    // them one, so they must be built before the addWidget calls.
    buildLeftPanel();
    buildRightPanel();
    Splitter2->addWidget(GroupBox1);
    Splitter2->addWidget(GroupBox2);
    // Stretch 0 and 1: when the window grows, the extra width goes to the goods list and the tree
    // keeps its width.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({Scaled(161), width() - Scaled(161)});
    // Handle 1 is the bar between the two panels; handle 0 lies before the first widget and stays
    // hidden.
    Splitter2->handle(1)->setToolTip(u"左右拖动可以调整边距"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Splitter2);
    // Comes after buildRightPanel, which creates the buttons and actions it switches.
    enableRegisteredEntries();
}

// A later window may have taken over the pointer; clearing it then would hide that window from
// current().
Tfrmspzl::~Tfrmspzl() {
    if (openCatalogue == this)
        openCatalogue = nullptr;
}

// May return null, so callers have to test the result.
Tfrmspzl* Tfrmspzl::current() {
    return openCatalogue;
}

// The dictionary lists work on this query too, so its table and contents may come from another
// window; categorySelected sets the table again before it reloads.
DataSet& Tfrmspzl::goods() const {
    return *DM->FDQuery8;
}

void Tfrmspzl::buildLeftPanel() {
    GroupBox1 = new QGroupBox(u"商品类别"_s);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    GroupBox1->setMinimumWidth(Scaled(120));
    // The box has no layout. Its resize events, seen in eventFilter, place the controls through
    // layoutLeftPanel.
    GroupBox1->installEventFilter(this);

    Label1 = new QLabel(u"类别名称："_s, GroupBox1);
    Edtsearch = new QLineEdit(GroupBox1);
    Edtsearch->setObjectName(u"Edtsearch"_s);
    Edtsearch->setToolTip(u"输入类别名称或类别拼音简码查找"_s);
    Edtsearch->installEventFilter(this);
    Label1->setBuddy(Edtsearch);

    TreeView1 = new QTreeWidget(GroupBox1);
    TreeView1->setObjectName(u"TreeView1"_s);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt builds the context menu from the widget's actions in the order they are added below.
    TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    categories_ = new CategoryTree(TreeView1, DM->db());

    Btnaddlb = new QPushButton(u"新建类别(&L)"_s, GroupBox1);
    Btnaddlb->setObjectName(u"Btnaddlb"_s);
    Btndeletelb = new QPushButton(u"删除类别(&Y)"_s, GroupBox1);
    Btndeletelb->setObjectName(u"Btndeletelb"_s);
    Btneditlb = new QPushButton(u"修改类别(&K)"_s, GroupBox1);
    Btneditlb->setObjectName(u"Btneditlb"_s);
    // Push buttons in a QDialog are auto-default; without this, Enter in the search box would
    // press one of them.
    for (QPushButton* b : {Btnaddlb, Btndeletelb, Btneditlb})
        b->setAutoDefault(false);

    // PopupMenu1 of the tree.
    auto action = [this](const QString& name, const QString& text, void (Tfrmspzl::*run)()) {
        auto* a = new QAction(text, TreeView1);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, run);
        TreeView1->addAction(a);
        return a;
    };
    action(u"N_SaveTreeWidth"_s, u"保存导航栏宽度"_s, &Tfrmspzl::saveTreeWidth);
    auto* sep = new QAction(TreeView1);
    sep->setSeparator(true);
    TreeView1->addAction(sep);
    action(u"N_Addlb"_s, u"新建类别"_s, &Tfrmspzl::addCategory);
    action(u"N_Editlb"_s, u"修改类别"_s, &Tfrmspzl::editCategory);
    action(u"N_Deletelb"_s, u"删除类别"_s, &Tfrmspzl::deleteCategory);

    connect(Btnaddlb, &QPushButton::clicked, this, &Tfrmspzl::addCategory);
    connect(Btndeletelb, &QPushButton::clicked, this, &Tfrmspzl::deleteCategory);
    connect(Btneditlb, &QPushButton::clicked, this, &Tfrmspzl::editCategory);
    // Runs on each change of the text, so every keystroke searches.
    connect(Edtsearch, &QLineEdit::textChanged, this, &Tfrmspzl::searchCategory);
    // Can also fire while the tree is being filled; loadingTree_ makes the handler ignore that.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &Tfrmspzl::categorySelected);
}

void Tfrmspzl::buildRightPanel() {
    GroupBox2 = new QGroupBox(u"商品资料列表"_s);
    GroupBox2->setObjectName(u"GroupBox2"_s);

    auto* bar = new QToolBar(GroupBox2);
    bar->setObjectName(u"ToolBar1"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [&](const QString& name, const QString& text, const QString& hint = {}) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(text);
        // Without a hint the caption serves as tooltip, less its accelerator mark: 新增(&N) becomes
        // 新增(N).
        b->setToolTip(hint.isEmpty() ? QString(text).remove(u'&') : hint);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    auto run = [this](QToolButton* b, void (Tfrmspzl::*handler)()) {
        connect(b, &QToolButton::clicked, this, handler);
    };
    run(button(u"TBtnAdd"_s, u"新增(&N)"_s), &Tfrmspzl::addGoods);
    run(button(u"TBtnModify"_s, u"修改(&M)"_s), &Tfrmspzl::modifyGoods);
    run(button(u"TBtnDelete"_s, u"删除(&D)"_s), &Tfrmspzl::deleteGoods);
    bar->addSeparator();
    run(button(u"TBtnSearch"_s, u"查找(&S)"_s), &Tfrmspzl::searchGoods);
    run(button(u"TBtnRefresh"_s, u"刷新(&R)"_s), &Tfrmspzl::refresh);
    QToolButton* print = button(u"TBtnPrint"_s, u"打印(&P)"_s);
    auto* popPrint = new QMenu(print);
    popPrint->setObjectName(u"Pop_Print"_s);
    auto menuItem = [this](QMenu* menu, const QString& name, const QString& text,
                           void (Tfrmspzl::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    menuItem(popPrint, u"Pop_Print_Select"_s, u"打印选中商品资料"_s, &Tfrmspzl::printSelected);
    menuItem(popPrint, u"Pop_Print_All"_s, u"打印所有商品资料"_s, &Tfrmspzl::printAll);
    popPrint->addSeparator();
    menuItem(popPrint, u"Pop_Report_Sheji"_s, u"报表设计"_s, &Tfrmspzl::designReport);
    print->setMenu(popPrint);
    // A press opens the menu at once; the button itself has no click handler.
    print->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    run(button(u"TBtnExportToExcel"_s, u"导出(&E)"_s, u"导出到Excel文件"_s), &Tfrmspzl::exportGoods);
    TBtnExportFromExcel = button(u"TBtnExportFromExcel"_s, u"导入(&I)"_s, u"从Excel文件导入"_s);
    run(TBtnExportFromExcel, &Tfrmspzl::importGoods);
    bar->addSeparator();
    TBtnTiaoJia = button(u"TBtnTiaoJia"_s, u"提成率(&T)"_s, u"批量设置商品的提成率"_s);
    run(TBtnTiaoJia, &Tfrmspzl::setRates);
    TBtnch = button(u"TBtnch"_s, u"查看串号(&H)"_s, u"查看商品串号分布情况"_s);
    run(TBtnch, &Tfrmspzl::viewSerials);
    bar->addSeparator();
    connect(button(u"TBtnClose"_s, u"关闭(&X)"_s), &QToolButton::clicked, this, &QDialog::close);

    DBGridEh1 = new DataGrid(GroupBox2);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setMultiSelect(true);
    DBGridEh1->horizontalHeader()->setSectionsMovable(true);
    SetupGoodsGrid(*DBGridEh1);
    // The grid and the editor share this dataset, so they also share its current row.
    DBGridEh1->setDataSet(&goods());
    // Goes through modifyGoods, so a double click meets the same permission and empty-list checks
    // as the button.
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this] { modifyGoods(); });

    // Pop_GridSet of the grid.
    DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto gridItem = [this](const QString& name, const QString& text, void (Tfrmspzl::*handler)()) {
        auto* a = new QAction(text, DBGridEh1);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        DBGridEh1->addAction(a);
        return a;
    };
    setGridAction_ = gridItem(u"N_SetGrid"_s, u"设置表格列显示"_s, &Tfrmspzl::setGridColumns);
    gridItem(u"N_SaveGrid"_s, u"保存表格的属性"_s, &Tfrmspzl::saveGridLayout);
    auto* sep = new QAction(DBGridEh1);
    sep->setSeparator(true);
    DBGridEh1->addAction(sep);
    freezeAction_ = gridItem(u"N_FrozenCols"_s, u"冻结表格前X列"_s, &Tfrmspzl::freezeColumns);
    unfreezeAction_ = gridItem(u"N_UnfrozenCols"_s, u"取消表格冻结"_s, &Tfrmspzl::unfreezeColumns);

    auto* layout = new QVBoxLayout(GroupBox2);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(bar);
    layout->addWidget(DBGridEh1, 1);
}

// Called at construction and on every refresh, so an entry whose window has been registered
// meanwhile becomes usable after a refresh.
void Tfrmspzl::enableRegisteredEntries() {
    TBtnch->setEnabled(IsWindowRegistered(SerialsWindow));
    TBtnTiaoJia->setEnabled(IsWindowRegistered(RatesWindow));
    TBtnExportFromExcel->setEnabled(IsWindowRegistered(ImportWindow));
    setGridAction_->setEnabled(IsWindowRegistered(GridColumnsWindow));
    freezeAction_->setEnabled(IsWindowRegistered(FreezeWindow));
    // Only the freeze dialog gives the grid frozen columns.
    unfreezeAction_->setEnabled(IsWindowRegistered(FreezeWindow));
}

// The left panel's controls follow its size: the search box and the tree
// take its width, the tree its height above the category buttons.
void Tfrmspzl::layoutLeftPanel() {
    const int w = GroupBox1->width();
    const int h = GroupBox1->height();
    // The 109 is 50 above the tree, a gap of 6, two button rows of 25 and 3 below. With h = 500
    // the tree is 391 high and ends at 441; the rows start at 447 and 472 and end at 497. The
    // lower bound of 0 keeps a very small panel from giving negative sizes.
    const int treeHeight = std::max(0, h - 109);
    Label1->setGeometry(8, 22, 66, 22);
    Edtsearch->setGeometry(72, 20, std::max(0, w - 80), 24);
    TreeView1->setGeometry(8, TreeTop, std::max(0, w - 16), treeHeight);
    // Two equal buttons between margins of 8 with a gap of 4. For w = 161 the half is 141 / 2 =
    // 70; the right button is placed from the right edge and starts at 83, so the odd pixel goes
    // into the gap.
    const int half = std::max(0, (w - 16 - 4) / 2);
    Btnaddlb->setGeometry(8, treeHeight + 56, half, ButtonHeight);
    Btndeletelb->setGeometry(w - 8 - half, treeHeight + 56, half, ButtonHeight);
    Btneditlb->setGeometry(8, treeHeight + ButtonHeight + 56, half, ButtonHeight);
}

// The text is selected on release because a press places the cursor and would drop the selection
// again. Neither event is consumed; the widget still gets it from the call at the end.
bool Tfrmspzl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GroupBox1 && event->type() == QEvent::Resize)
        layoutLeftPanel();
    else if (watched == Edtsearch && event->type() == QEvent::MouseButtonRelease)
        Edtsearch->selectAll();
    return QDialog::eventFilter(watched, event);
}

void Tfrmspzl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event again when a minimised window is restored; reloading then would throw
    // away the operator's category and row.
    if (shown_)
        return;
    shown_ = true;
    refresh();
}

// The close button, the title bar and Esc arrive here through reject(), so the shared queries are
// released whichever way the window is closed.
void Tfrmspzl::done(int result) {
    DM->FDQy_Temp->close();
    DM->FDQuery9->close();
    // The next window that uses the grid query starts unsorted and closed.
    DBGridEh1->clearSort();
    goods().close();
    QDialog::done(result);
}

void Tfrmspzl::refresh() {
    try {
        HourglassGuard hourglass;
        // Emptied before the tree loads the goods, so a condition left by an earlier search does
        // not carry over into the refreshed window.
        SetSearchWhere({});
        enableRegisteredEntries();
        // Selecting the root while the tree is built lists all goods.
        LoadTree();
        LoadGirdView();
        // The stored width is the tree's, in design pixels; the panel keeps its
        // margins round it.
        const int treeWidth = static_cast<int>(ReadBaseSetInt(DM->db(), u"spzl_treeview_width"));
        // Zero or less keeps the present split. At a scale of 1 a stored width of 200 gives a
        // panel of 216, the tree plus its two margins of 8; the goods list gets the rest, but at
        // least 1 pixel.
        if (treeWidth > 0) {
            const int panel = Scaled(treeWidth) + 16;
            const QList<int> sizes = Splitter2->sizes();
            const int total = sizes.value(0) + sizes.value(1);
            Splitter2->setSizes({panel, std::max(1, total - panel)});
        }
    } catch (const std::exception& e) {
        showError(e);
    }
}

// Rebuilds the tree and loads the goods through categorySelected. The flag silences that handler
// during the fill, so the query does not run for nodes that become current on the way.
void Tfrmspzl::LoadTree() {
    HourglassGuard hourglass;
    loadingTree_ = true;
    categories_->load();
    loadingTree_ = false;
    QTreeWidgetItem* root = categories_->root();
    if (!root)
        return;
    // setCurrentItem emits nothing for an item that is already current, so the handler is called
    // directly in that case. Either branch loads the goods once.
    if (TreeView1->currentItem() == root)
        categorySelected(root);
    else
        TreeView1->setCurrentItem(root);
    root->setExpanded(true);
}

// The member hides the free function of the same name, hence the leading :: in the call.
void Tfrmspzl::LoadGirdView() {
    ::LoadGirdView(*DBGridEh1);
}

// Empty when nothing is selected; addGoods and addCategory rely on that instead of testing the
// node.
QString Tfrmspzl::selectedName() const {
    QTreeWidgetItem* node = TreeView1->currentItem();
    return node ? node->text(0) : QString();
}

// Loads the goods for a node: the root lists all goods, another node those of its category. A null
// node, which Qt reports when the current item goes away, leaves the goods as they are. The
// category name is passed as a query parameter, so its characters cannot upset the SQL.
void Tfrmspzl::categorySelected(QTreeWidgetItem* node) {
    if (loadingTree_ || !node)
        return;
    try {
        HourglassGuard hourglass;
        // Set before each reload because the query is shared and may still be on another window's
        // table.
        goods().setTable(u"kcxx"_s);
        // The first screen of goods shows at once, the rest come while the
        // window goes on.
        if (CategoryTree::isRoot(node))
            goods().reload(AllGoodsSql());
        else
            goods().reload(CategoryGoodsSql(), {node->text(0)});
    } catch (const std::exception& e) {
        showError(e);
    }
    // Selecting a node opens it; the branches the operator opened stay open,
    // and nothing moves above the node he is clicking.
    if (!node->isExpanded() && node->treeWidget() == TreeView1)
        node->setExpanded(true);
}

// Selects the first category, by id, whose name or pinyin code contains the text. The tree is
// expanded first so that the node can be found at any depth; if it is not in the tree, the
// selection stays.
void Tfrmspzl::searchCategory(const QString& text) {
    const QString t = text.trimmed();
    if (CountSubStr(t, u"'"_s) > 0) {
        Msg::warning(u"类别名称栏内不能出现引号，否则无法快速查找！"_s, u"失败"_s);
        Edtsearch->setFocus();
        return;
    }
    // Expanding and re-reading would flicker, so painting is off meanwhile. The former state is
    // put back after the catch, so an error in between does not leave the tree frozen.
    const bool painting = TreeView1->updatesEnabled();
    TreeView1->setUpdatesEnabled(false);
    try {
        if (t.isEmpty())
            TreeView1->collapseAll();
        else
            categories_->expandAll();
        // Typing sj gives %sj%. An empty box gives %%, which matches any name that is not null, so
        // the tree collapses and the category with the lowest id is then looked up and selected.
        const QString like = u"%"_s + t + u"%"_s;
        const QVariant found = DM->db().scalar(
            u"select lb_name from splb where pyjm \nlike ? or \nlb_name like ? order by id"_s, {like, like});
        if (!found.isNull()) {
            const QString name = found.toString();
            if (QTreeWidgetItem* node = categories_->find(name)) {
                // Reading the parent's children again brings the node up to date.
                QTreeWidgetItem* reread = node->parent() ? node->parent() : node;
                reread->setExpanded(false);
                reread->setExpanded(true);
                // Looked up again because the re-read may have replaced the items, which would
                // leave node pointing at a deleted one.
                if (QTreeWidgetItem* again = categories_->find(name))
                    TreeView1->setCurrentItem(again);
            }
        }
    } catch (const std::exception& e) {
        showError(e);
    }
    TreeView1->setUpdatesEnabled(painting);
}

// Also false while the query is closed. Called before the current row is used for modify and
// delete.
bool Tfrmspzl::hasRows() const {
    return goods().isOpen() && !goods().isEmpty();
}

void Tfrmspzl::addGoods() {
    if (!CheckPermission(u"jbsz_spzl_addnew"))
        return;
    try {
        // Set before the dialog is constructed, so its constructor already finds the right mode.
        SpzlAddMode = true;
        Tfrmspzl_add dlg(goods());
        const QString name = selectedName();
        // The root and the accessory category are not offered as a preset; for them, and with
        // nothing selected, the dialog gets an empty category.
        const bool ownCategory = !name.isEmpty() && name != QStringView(RootCategoryName) &&
                                 name != QStringView(AccessoryCategoryName);
        // Where CategoryRatesOf finds nothing for the name, default-constructed rates are passed
        // instead.
        dlg.presetCategory(ownCategory ? name : QString(),
                           CategoryRatesOf(DM->db(), name).value_or(CategoryRates{}));
        OpenModal(dlg);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void Tfrmspzl::modifyGoods() {
    if (!CheckPermission(u"jbsz_spzl_edit"))
        return;
    if (!hasRows()) {
        Msg::info(u"表格内没有要修改的商品资料！"_s, u"提示"_s);
        return;
    }
    // Must be set on this path too: the flag is global and keeps true from an earlier addGoods.
    SpzlAddMode = false;
    Tfrmspzl_add dlg(goods());
    OpenModal(dlg);
}

// Deletes the current goods after two checks for business: one before the question, and one whose
// result comes from DeleteCurrentGoods.
void Tfrmspzl::deleteGoods() {
    if (!CheckPermission(u"jbsz_spzl_delete"))
        return;
    if (!hasRows()) {
        Msg::info(u"表格内没有要删除的商品资料！"_s, u"提示"_s);
        return;
    }
    const QString refusal = u"该商品已产生过业务，暂时不能删除！"_s;
    // Composed outside the try, because the catch below needs it and the current row may be gone
    // by then.
    const QString busy = BusyTexts::Of(u"商品〖%1〗"_s.arg(goods().currentRow().text(u"spmc")), u"删除"_s);
    try {
        // Refused before the question, as the dictionaries do: a "是" must
        // not be answered with "cannot".
        const Row current = goods().currentRow();
        if (GoodsHasBusiness(goods().db(), current.text(u"spbh"))) {
            Msg::error(refusal, u"删除错误"_s);
            return;
        }
        if (!Msg::yesNo(u"确实要删除商品〖%1〗吗？"_s.arg(current.text(u"spmc")), u"提示"_s))
            return;
        HourglassGuard hourglass;
        // Can still report business although the first check passed, for example when a bill was
        // saved while the question stood open.
        if (DeleteCurrentGoods(goods()) == GoodsDelete::HasBusiness)
            Msg::error(refusal, u"删除错误"_s);
    } catch (const std::exception& e) {
        Msg::exception(e, busy);
    }
}

void Tfrmspzl::searchGoods() {
    Tfrmspzl_search dlg;
    OpenModal(dlg);
}

void Tfrmspzl::addCategory() {
    if (!CheckPermission(u"jbsz_spzl_addlb"))
        return;
    // Set before the dialog is built; editCategory sets the same global to false.
    SplbAddMode = true;
    Tfrmspzl_lb_add dlg;
    dlg.setTree(TreeView1);
    // The selected category is proposed as the parent; an empty tree gives an empty parent.
    dlg.setParentText(TreeView1->topLevelItemCount() > 0 ? selectedName() : QString());
    OpenModal(dlg);
}

// The check shared by editCategory and deleteCategory. Returns the current node, or null after a
// message when the table has no categories or the node is one of the two fixed ones. With nothing
// selected it returns null without a message. It does not catch database errors, so callers need
// their own try.
QTreeWidgetItem* Tfrmspzl::changeableCategory(const QString& emptyMessage, const QString& fixedMessage) {
    if (DM->db().count(u"select count(*) as fl_Sum from splb"_s) == 0) {
        Msg::info(emptyMessage, u"提示"_s);
        return nullptr;
    }
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return nullptr;
    const QString name = node->text(0);
    for (const char16_t* fixed : {RootCategoryName, AccessoryCategoryName}) {
        if (name == QStringView(fixed)) {
            // The %1 of the caller's message becomes the category name.
            Msg::error(fixedMessage.arg(name), u"错误"_s);
            return nullptr;
        }
    }
    return node;
}

void Tfrmspzl::editCategory() {
    if (!CheckPermission(u"jbsz_spzl_editlb"))
        return;
    try {
        QTreeWidgetItem* node =
            changeableCategory(u"没有要修改的商品类别数据！"_s, u"【%1】为系统默认类别，不能被修改！"_s);
        if (!node)
            return;
        const QString name = node->text(0);
        SplbAddMode = false;
        Tfrmspzl_lb_add dlg;
        dlg.setTree(TreeView1);
        // A top-level node has no parent and passes an empty text.
        dlg.setParentText(node->parent() ? node->parent()->text(0) : QString());
        // The name before editing, handed over in a global ahead of the load and the modal run.
        HandOverKey = name;
        dlg.loadCategory(name);
        OpenModal(dlg);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void Tfrmspzl::deleteCategory() {
    if (!CheckPermission(u"jbsz_spzl_deletelb"))
        return;
    // Declared outside the try so the catch can read it; it stays empty until the operator has
    // confirmed.
    QString busy;
    try {
        QTreeWidgetItem* node =
            changeableCategory(u"没有要删除的类别数据！"_s, u"【%1】为系统默认类别，不能被删除！"_s);
        if (!node)
            return;
        const QString name = node->text(0);
        // A node with ShowIndicator has an expand button even while childCount() is 0, so the
        // count alone would let a category with children not yet read in pass.
        if (node->childCount() > 0 || node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
            Msg::error(u"准备删除的分类下还有子分类，不能被删除！"_s, u"错误"_s);
            return;
        }
        if (!Msg::yesNo(u"确实要删除商品类别【%1】吗？"_s.arg(name), u"提示"_s))
            return;
        busy = BusyTexts::Of(u"商品类别【%1】"_s.arg(name), u"删除"_s);
        HourglassGuard hourglass;
        QTreeWidgetItem* parentNode = node->parent();
        // The database goes first: if it throws, the catch is reached with the tree unchanged.
        DeleteCategory(DM->db(), parentNode ? parentNode->text(0) : QString(), name);
        // The selection moves to the parent before the node goes.
        if (parentNode)
            TreeView1->setCurrentItem(parentNode);
        // Deleting the item also takes it out of the tree; node must not be used afterwards.
        delete node;
        // A parent left without children loses its expand button, as its row did.
        if (parentNode && !CategoryTree::isRoot(parentNode) && parentNode->childCount() == 0)
            parentNode->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    } catch (const std::exception& e) {
        Msg::exception(e, busy);
    }
}

// Opens a window by its registry name and destroys it after the modal run. A null result opens
// nothing. Permissions are the callers' business.
void Tfrmspzl::openRegistered(const QString& className) {
    std::unique_ptr<QDialog> window(CreateWindow(className, nullptr));
    if (window)
        OpenModal(*window);
}

// Opens the serial number window for the current goods, if there are any serial numbers under its
// code. It creates the window itself instead of using openRegistered, because the labels have to
// be filled before the modal run.
void Tfrmspzl::viewSerials() {
    if (!IsWindowRegistered(SerialsWindow) || !CheckPermission(u"jbsz_spzl_view_ch"))
        return;
    try {
        const QString code = hasRows() ? goods().currentRow().text(u"spbh") : QString();
        const QString name = hasRows() ? goods().currentRow().text(u"spmc") : QString();
        if (DM->db().count(u"select count(*) as Ch_Count from spch where \nspbh=?"_s, {code}) == 0) {
            Msg::info(u"没有手机〖%1〗的串号信息！"_s.arg(name), u"提示"_s);
            return;
        }
        std::unique_ptr<QDialog> window(CreateWindow(SerialsWindow, nullptr));
        if (!window)
            return;
        // Blanks the placeholder texts; labels the window does not have are skipped.
        for (const char16_t* label : {u"Lblspbh", u"Lblspmc", u"Lblpeijian", u"Lbldw", u"Lblys", u"Lblcd"})
            if (auto* l = window->findChild<QLabel*>(QString::fromUtf16(label)))
                l->clear();
        if (auto* l = window->findChild<QLabel*>(u"Lblspbh"_s))
            l->setText(code);
        if (auto* l = window->findChild<QLabel*>(u"Lblkcsl"_s))
            l->setText(QString::number(goods().currentRow().integer(u"kcsl")));
        OpenModal(*window);
    } catch (const std::exception& e) {
        showError(e);
    }
}

// Registration is tested first, so CheckPermission is not called for a window that cannot be
// opened.
void Tfrmspzl::setRates() {
    if (IsWindowRegistered(RatesWindow) && CheckPermission(u"jbsz_spzl_setTc"))
        openRegistered(RatesWindow);
}

void Tfrmspzl::importGoods() {
    if (IsWindowRegistered(ImportWindow) && CheckPermission(u"jbsz_spzl_in_Excel"))
        openRegistered(ImportWindow);
}

void Tfrmspzl::exportGoods() {
    ExportGridToExcel(
        *DBGridEh1,
        {.emptyMessage = u"表格内没有要导出的商品数据！"_s, .fileName = u"商品资料"_s, .widthAddend = 20});
}

void Tfrmspzl::printSelected() {
    QList<qint64> ids;
    // The ids follow the grid's selectionOrder. With the query closed the list stays empty and is
    // passed on as it is.
    if (goods().isOpen())
        for (int row : DBGridEh1->selectionOrder())
            ids << goods().row(row).integer(u"id");
    PrintSelectedGoods(goods(), ids, this);
}

void Tfrmspzl::printAll() {
    // Passes the query as last loaded, so with a category selected it holds that category's goods
    // and not the whole catalogue.
    PrintGridReport(goods(), SpzlGridPrint, this);
}

void Tfrmspzl::designReport() {
    DesignReportTemplate(SpzlReportDesign, this, &goods());
}

void Tfrmspzl::saveTreeWidth() {
    try {
        // Stores the width of the tree, not of the panel, with the screen scaling taken out;
        // refresh reverses both steps. At a scale of 1 a panel of 216 stores 200 and comes back as
        // 216.
        WriteBaseSet(DM->db(), u"spzl_treeview_width", Unscaled(TreeView1->width()));
        Msg::info(u"导航栏宽度保存成功！"_s, u"提醒"_s);
    } catch (const std::exception& e) {
        Msg::exception(e, BusyTexts::Of(u"导航栏宽度"_s, u"保存"_s));
    }
}

void Tfrmspzl::setGridColumns() {
    if (IsWindowRegistered(GridColumnsWindow) && CheckPermission(u"jbsz_spzl_setgrid"))
        openRegistered(GridColumnsWindow);
}

void Tfrmspzl::saveGridLayout() {
    if (!CheckPermission(u"jbsz_spzl_savegrid"))
        return;
    try {
        {
            // The inner block ends the wait cursor before the success message appears.
            HourglassGuard hourglass;
            SaveGoodsGridLayout(DM->db(), GoodsGridColumnsShown(*DBGridEh1));
        }
        Msg::info(u"商品资料表格属性保存成功！"_s, u"提示"_s);
    } catch (const std::exception& e) {
        Msg::exception(e, BusyTexts::Of(u"商品资料表格属性"_s, u"保存"_s));
    }
}

void Tfrmspzl::freezeColumns() {
    if (!IsWindowRegistered(FreezeWindow))
        return;
    // Set before the window is created, like the mode flags of the other dialogs.
    FrozenColsForSpzl = true;
    openRegistered(FreezeWindow);
}

// Works on the grid alone and stores nothing; with no frozen columns it just says so.
void Tfrmspzl::unfreezeColumns() {
    if (DBGridEh1->frozenColumns() > 0)
        DBGridEh1->setFrozenColumns(0);
    else
        Msg::info(u"表格未设置冻结列！"_s, u"提醒"_s);
}
