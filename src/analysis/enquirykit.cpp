/*
 * Supplies the shared parts of the enquiry windows: column and search field builders, statement
 * loading, the view switch, the search dialog and the window frame. A window adds its buttons and
 * grids to the frame, registers the views and datasets it uses, and loads them on its first show.
 * Searches come back from the dialog through a callback that reopens a dataset. Because the
 * datasets are shared through the data module, closing a window clears the sorting and closes what
 * it registered.
 */
#include "analysis/enquirykit.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/msg.h"
#include "kit/ui/widgets.h"
#include "masterdata/quicklocate.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Exceptions stop here and become a message plus false, so callers can run it straight from signal
// handlers.
bool OpenStatement(DataRole role, const Statement& statement) {
    DataSet& data = RoleDataSet(role);
    try {
        // The guard lives inside the try block, so it is gone before the handler shows its
        // message.
        HourglassGuard hourglass;
        data.setTable({});
        data.reload(statement.sql, statement.params);
        return true;
    } catch (const std::exception& e) {
        Msg::exception(e);
        return false;
    }
}

QToolButton* AddTool(QToolBar* bar, const QString& name, const QString& caption, std::function<void()> run) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    // The bar is the context object, so the handler is disconnected when the bar is destroyed. The
    // bar owns the button as well.
    QObject::connect(b, &QToolButton::clicked, bar, std::move(run));
    bar->addWidget(b);
    return b;
}

// Pass false for `sum` where a total has no meaning, as the callers do for unit prices.
GridColumn MoneyColumn(const QString& field, const QString& title, int width, bool sum) {
    return {.field = field,
            .title = title,
            .width = width,
            .alignment = Qt::AlignRight | Qt::AlignVCenter,
            .format = u"###0.00"_s,
            .footer = sum ? GridFooter::sum() : GridFooter::none()};
}

GridColumn SumColumn(const QString& field, const QString& title, int width) {
    return {.field = field,
            .title = title,
            .width = width,
            .alignment = Qt::AlignRight | Qt::AlignVCenter,
            .footer = GridFooter::sum()};
}

GridColumn TextColumn(const QString& field, const QString& title, int width, const GridFooter& footer) {
    return {.field = field, .title = title, .width = width, .footer = footer};
}

// radios_ gets an entry only for a view with a radio, so its indexes match the view numbers only
// while no view without a radio comes before one with. `radios` may be null if no view has a
// radioName. The click handler captures the switch itself, which therefore must live as long as
// its radios can be clicked.
ViewSwitch::ViewSwitch(const QList<EnquiryView>& views, QWidget* parent, QBoxLayout* radios,
                       QBoxLayout* grids)
    : views_(views) {
    for (int i = 0; i < views_.size(); ++i) {
        const EnquiryView& v = views_.at(i);
        if (!v.radioName.isEmpty()) {
            auto* r = new QRadioButton(v.radioCaption, parent);
            r->setObjectName(v.radioName);
            radios->addWidget(r);
            QObject::connect(r, &QRadioButton::clicked, parent, [this, i] {
                show(i);
                if (changed)
                    changed(i);
            });
            radios_ << r;
        }
        grids_ << MakeListGrid(v.grid, parent);
        grids->addWidget(grids_.last(), 1);
        grids_.last()->setVisible(i == 0);
    }
}

DataSet& ViewSwitch::data(int view) const {
    return RoleDataSet(views_.at(view).grid.data);
}

// setChecked does not emit clicked, so calling this from code never runs `changed`. Without a
// radio for the view, value() gives null and only the grids are switched.
void ViewSwitch::show(int view) {
    current_ = view;
    if (QRadioButton* r = radios_.value(view))
        r->setChecked(true);
    for (int i = 0; i < grids_.size(); ++i)
        grids_.at(i)->setVisible(i == view);
}

void ViewSwitch::print(QWidget* parent, const QList<std::pair<QString, QString>>& memos,
                       const QString& title) {
    PrintGridReport(data(current_), view().grid.printing, parent, title, memos);
}

void ViewSwitch::design(QWidget* parent) {
    DesignReportTemplate(view().design, parent, &data(current_));
}

void ViewSwitch::exportGrid() {
    ExportGridToExcel(*grids_.at(current_), view().grid.exporting);
}

// Covers all views, not just the one shown, since a hidden grid may have been sorted or loaded
// earlier.
void ViewSwitch::clear() {
    for (int i = 0; i < grids_.size(); ++i) {
        grids_.at(i)->clearSort();
        data(i).close();
    }
}

// The name of a box here must equal the object name of the combo box it serves, because the search
// dialog looks it up by that name.
const LocateBox CustomerLocate{u"Cmbkh"_s, LocateKind::CustomerInitials, u"输入客户名称的拼音简码快速定位"_s,
                               u"客户名称栏里不能出现引号，否则无法快速查找！"_s};
const LocateBox SupplierLocate{u"Cmbghs"_s, LocateKind::SupplierInitials, u"输入供货商拼音简码快速定位"_s,
                               u"供货商名称栏里不能出现引号，否则无法快速查找！"_s};
const LocateBox ColourLocate{u"Cmbys"_s, LocateKind::ColourInitials, u"输入颜色拼音简码快速定位"_s,
                             u"颜色名称栏里不能出现引号，否则无法快速查找！"_s};
const LocateBox WarehouseLocate{u"Cmbck"_s, LocateKind::WarehouseInitials, u"输入仓库拼音简码快速定位"_s,
                                u"仓库名称栏里不能出现引号，否则无法快速查找！"_s};
const LocateBox EmployeeLocate{u"Cmbjsr"_s, LocateKind::Employee, u"输入员工编号或者姓名的拼音简码快速定位"_s,
                               u"姓名栏里不能出现引号，否则无法快速查找！"_s};

// Works on a copy taken by value, so the shared constants keep their names.
LocateBox Renamed(LocateBox box, const QString& name) {
    box.name = name;
    return box;
}

// A null box is accepted: findChild returns null when a dialog has no box of that name.
void AttachLocate(QComboBox* box, const LocateBox& locate) {
    if (!box)
        return;
    box->setToolTip(locate.hint);
    AttachQuickLocate({locate.kind, box, locate.quoteMessage, u"定位失败"_s, nullptr, nullptr, nullptr});
}

// A failed query shows its message and yields an empty list, so the dialog still opens.
QStringList NameList(const QString& sql) {
    QStringList out;
    try {
        for (const Row& r : DM->db().query(sql).rows)
            out << r.value(0).toString();
    } catch (const std::exception& e) {
        Msg::exception(e);
    }
    return out;
}

SearchField TextField(const QString& name, const QString& label, const QString& column) {
    SearchField f;
    f.column = column;
    f.name = name;
    f.label = label;
    return f;
}

SearchField SerialField(const QString& name, const QString& label, const QString& column) {
    SearchField f = TextField(name, label, column);
    f.serial = true;
    return f;
}

// The query runs here, at the moment the field is described, not when the list is dropped down.
SearchField ListField(const QString& name, const QString& label, const QString& column, const QString& sql) {
    SearchField f = TextField(name, label, column);
    f.items = NameList(sql);
    // The dialog makes a list only of a field with items.
    if (f.items.isEmpty())
        f.items = {QString()};
    return f;
}

SearchField PickField(const QString& name, const QString& label, const QString& column,
                      const QStringList& items) {
    SearchField f = TextField(name, label, column);
    f.items = items;
    return f;
}

// `check` becomes the field's own name, while the two date boxes are fixed as DTP1 and DTP2, so a
// second range in one dialog would repeat those names.
SearchField DatesField(const QString& label, const QString& column, int daysBack, const QString& check) {
    SearchField f;
    f.kind = SearchField::Kind::DateRange;
    f.column = column;
    f.name = check;
    f.label = label;
    f.fromName = u"DTP1"_s;
    f.toName = u"DTP2"_s;
    f.fromDaysBack = daysBack;
    f.between = u"至"_s;
    return f;
}

// The base constructor needs the configuration before any member of the derived class exists, so
// the copy lives in a static. Making another dialog overwrites it.
const SearchConfig& EnquirySearchDialog::keep(const EnquirySearch& search) {
    // One search dialog is open at a time (they are modal).
    static SearchConfig config;
    config = search.config;
    return config;
}

// The base class has built the boxes by the time this body runs, so they can be found by object
// name and adjusted.
EnquirySearchDialog::EnquirySearchDialog(const EnquirySearch& search, Apply apply, QWidget* parent)
    : SearchDialog(keep(search), std::move(apply), parent) {
    for (const LocateBox& l : search.locates)
        AttachLocate(findChild<QComboBox*>(l.name), l);
    for (const QString& name : search.pickOnly)
        if (auto* box = findChild<QComboBox*>(name)) {
            box->setEditable(false);
            // A filled combo box starts on its first item; index -1 leaves it without a choice, so
            // no type limits the search until one is picked.
            box->setCurrentIndex(-1);
        }
    if (auto* cancel = findChild<QPushButton*>(u"BtnExit"_s)) {
        cancel->setObjectName(search.cancelName);
        cancel->setText(search.cancelCaption);
    }
    if (!search.groupCaption.isEmpty())
        setAccessibleDescription(search.groupCaption);
}

EnquiryWindow::EnquiryWindow(const QString& caption, QSize size, QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(Scaled(size));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

QToolBar* EnquiryWindow::toolBar() {
    if (!bar_) {
        bar_ = new QToolBar(this);
        bar_->setObjectName(u"ToolBar1"_s);
        // Position 0 keeps the bar on top even if grids were added before it was first asked for.
        layout_->insertWidget(0, bar_);
    }
    return bar_;
}

QToolButton* EnquiryWindow::tool(const QString& name, const QString& caption, std::function<void()> run) {
    return AddTool(toolBar(), name, caption, std::move(run));
}

void EnquiryWindow::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (shown_)
        return;
    // Set before the load, so a further show event arriving while firstShow runs does not start it
    // again.
    shown_ = true;
    firstShow();
}

// Closing a QDialog ends here too, so the cleanup also covers the close button. It runs before the
// base class finishes, and the registered ViewSwitch pointers must still be valid.
void EnquiryWindow::done(int result) {
    // The next window that uses these datasets starts unsorted and closed.
    for (ViewSwitch* v : views_)
        v->clear();
    for (DataRole r : roles_)
        RoleDataSet(r).close();
    BaseDialog::done(result);
}
