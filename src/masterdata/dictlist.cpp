#include "masterdata/dictlist.h"

#include "app/logic/dm.h"
#include "kit/grid/datagrid.h"
#include "kit/ui/basedialog.h"
#include "kit/ui/modal.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

DictListWindow::DictListWindow(const DictionaryConfig& config, QWidget* parent)
    : QDialog(parent), config_(config) {
    setWindowTitle(config_.caption);
    if (config_.resizable) {
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        if (config_.size.isValid())
            resize(config_.size);
    } else {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
        if (config_.size.isValid())
            setFixedSize(config_.size);
    }

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    for (const ListTool& tool : config_.tools) {
        auto* b = new QToolButton(bar);
        b->setObjectName(tool.name);
        b->setText(tool.caption);
        b->setAutoRaise(true);
        if (tool.enabled)
            b->setEnabled(tool.enabled());
        auto run = tool.run;
        connect(b, &QToolButton::clicked, this, [this, run] { run(*this); });
        bar->addWidget(b);
    }

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setToolTip(config_.gridHint);
    grid_->setColumns(config_.columns);
    grid_->setDataSet(&list());
    connect(grid_, &DataGrid::rowDoubleClicked, this, [this] { modify(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(grid_, 1);
}

DataSet& DictListWindow::list() const {
    // Every dictionary list shows the data module's grid query.
    return *DM->FDQuery8;
}

void DictListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        load();
    }
}

void DictListWindow::done(int result) {
    // The next window that uses the grid query starts unsorted and closed.
    grid_->clearSort();
    list().close();
    QDialog::done(result);
}

void DictListWindow::load() {
    try {
        HourglassGuard hourglass;
        list().close();
        list().setTable(config_.table);
        list().open(config_.select + u' ' + config_.order);
    } catch (const std::exception& e) {
        Msg::error(QString::fromUtf8(e.what()));
    }
}

bool DictListWindow::hasRows() const {
    return list().isOpen() && !list().isEmpty();
}

void DictListWindow::openDialog(QDialog* dialog) {
    std::unique_ptr<QDialog> owned(dialog);
    OpenModal(*owned);
}

void DictListWindow::add() {
    *config_.addMode = true;
    openDialog(config_.makeEditor());
}

void DictListWindow::modify() {
    if (!hasRows()) {
        config_.modifyEmpty.show();
        return;
    }
    *config_.addMode = false;
    openDialog(config_.makeEditor());
}

void DictListWindow::remove() {
    try {
        if (!hasRows()) {
            config_.deleteEmpty.show();
            return;
        }
        const Row current = list().currentRow();
        if (config_.deleteGuard && !config_.deleteGuard(current))
            return;
        if (config_.deleteQuestion.ask(current.text(config_.keyColumn)))
            list().removeCurrent();
    } catch (const std::exception& e) {
        Msg::error(QString::fromUtf8(e.what()));
    }
}

void DictListWindow::search() {
    openDialog(config_.makeSearch());
}

void DictListWindow::exportGrid() {
    ExportGridToExcel(*grid_, config_.exporting);
}
