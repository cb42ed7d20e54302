#pragma once
// What every enquiry window of the analysis is built from: a grid bound to a
// data-module dataset and loaded from a statement of the logic, tool buttons
// by name, a view switch (two grids in one place, one shown), the print,
// design and export of the grid shown, and the search dialog with its
// dictionary lists and quick-locate boxes. The windows (party, goods,
// ranking, summary, employee bills) only configure these.
#include "analysis/logic/enquiries.h"
#include "kit/ui/basedialog.h"
#include "masterdata/listwindow.h"
#include "masterdata/logic/quicklocate.h"
#include "masterdata/searchdialog.h"

#include <QList>
#include <QString>

#include <functional>

class DataGrid;
class QBoxLayout;
class QComboBox;
class QRadioButton;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Opens the statement on the dataset, with the hourglass. A failure is shown
// and leaves the dataset closed, so the grid stays empty until the next load.
bool OpenStatement(DataRole role, const Statement& statement);

// A tool button of a bar.
QToolButton* AddTool(QToolBar* bar, const QString& name, const QString& caption, std::function<void()> run);

// Money as the enquiries show it: "###0.00", with a sum footer when asked.
GridColumn MoneyColumn(const QString& field, const QString& title, int width = 80, bool sum = true);
GridColumn SumColumn(const QString& field, const QString& title, int width = 60);
GridColumn TextColumn(const QString& field, const QString& title, int width = 80,
                      const GridFooter& footer = {});

// One view of a page: its grid and what prints, designs and exports it.
struct EnquiryView {
    QString radioName; // the radio that shows it; none for a page with one view
    QString radioCaption;
    ListGrid grid; // name, dataset, columns, colours, export, print
    ReportDesign design;
};

// The grids of a page's views in one place, the one of the checked radio shown.
class ViewSwitch {
public:
    ViewSwitch(const QList<EnquiryView>& views, QWidget* parent, QBoxLayout* radios, QBoxLayout* grids);
    int current() const { return current_; }
    const EnquiryView& view() const { return views_.at(current_); }
    DataGrid* grid(int view) const { return grids_.at(view); }
    DataSet& data(int view) const;
    QRadioButton* radio(int view) const { return radios_.value(view); }
    // Checks the view's radio and shows its grid; `changed` runs on a click only.
    void show(int view);
    std::function<void(int view)> changed;

    void print(QWidget* parent, const QList<std::pair<QString, QString>>& memos = {},
               const QString& title = {});
    void design(QWidget* parent);
    void exportGrid();
    void clear(); // sort dropped, datasets closed

private:
    QList<EnquiryView> views_;
    QList<DataGrid*> grids_;
    QList<QRadioButton*> radios_;
    int current_ = 0;
};

// A name box of a search dialog or a page, with its quick locate.
struct LocateBox {
    QString name;
    LocateKind kind;
    QString hint;
    QString quoteMessage;
};
extern const LocateBox CustomerLocate;  // "Cmbkh", customers
extern const LocateBox SupplierLocate;  // "Cmbghs"
extern const LocateBox ColourLocate;    // "Cmbys"
extern const LocateBox WarehouseLocate; // "Cmbck"
extern const LocateBox EmployeeLocate;  // "Cmbjsr"
LocateBox Renamed(LocateBox box, const QString& name);

void AttachLocate(QComboBox* box, const LocateBox& locate);

// The rows of a one-column statement (a dictionary's names), for a list.
QStringList NameList(const QString& sql);

// A search dialog's fields, made the way the enquiries describe them.
SearchField TextField(const QString& name, const QString& label, const QString& column);
// A handset's serial, found in any writing.
SearchField SerialField(const QString& name, const QString& label, const QString& column);
// An editable list of the statement's names.
SearchField ListField(const QString& name, const QString& label, const QString& column, const QString& sql);
// A list to pick from only, nothing chosen at first.
SearchField PickField(const QString& name, const QString& label, const QString& column,
                      const QStringList& items);
SearchField DatesField(const QString& label, const QString& column, int daysBack,
                       const QString& check = QStringLiteral("Check1"));

struct EnquirySearch {
    SearchConfig config;
    QString groupCaption;
    QList<LocateBox> locates;
    QStringList pickOnly; // lists that take no typing
    QString cancelName = QStringLiteral("CancelBtn");
    QString cancelCaption = QStringLiteral("取消(&C)");
};

// The search dialog of an enquiry. It keeps its own description: a dialog
// lives while it is shown, with the lists read when it was made.
class EnquirySearchDialog : public SearchDialog {
    Q_OBJECT
public:
    EnquirySearchDialog(const EnquirySearch& search, Apply apply, QWidget* parent = nullptr);

private:
    static const SearchConfig& keep(const EnquirySearch& search);
};

// The frame of an enquiry window: a resizable window with a tool bar over
// its grids; loads once when first shown and, when it closes, drops the
// sort of its grids and closes the datasets it used.
class EnquiryWindow : public BaseDialog {
    Q_OBJECT
public:
    EnquiryWindow(const QString& caption, QSize size, QWidget* parent = nullptr);

protected:
    // The tool bar "ToolBar1", made when first asked for.
    QToolBar* toolBar();
    QToolButton* tool(const QString& name, const QString& caption, std::function<void()> run);
    QVBoxLayout* body() const { return layout_; }
    void closeOnDone(ViewSwitch* views) { views_ << views; }
    void closeOnDone(DataRole role) { roles_ << role; }
    // What the window lists when it is first shown.
    virtual void firstShow() {}

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QVBoxLayout* layout_;
    QToolBar* bar_ = nullptr;
    QList<ViewSwitch*> views_;
    QList<DataRole> roles_;
    bool shown_ = false;
};
