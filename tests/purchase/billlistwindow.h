#pragma once
// A bill list open on a temporary shop: its bill numbers as listed, which
// of them are red, the current bill, its tools.
#include "kit/grid/datagrid.h"
#include "kit/grid/gridmodel.h"
#include "masterdata/listwindow.h"
#include "purchase/settleopen.h"
#include "support/support.h"

#include <QAction>
#include <QColor>
#include <QToolButton>

#include <memory>

class BillListWindowTest : public ::testing::Test {
public:
    void TearDown() override { SetSettleOpener({}); }

    Db& db() { return program.db(); }
    template <class W> void open() {
        window = std::make_unique<W>();
        window->show();
        Settle();
    }
    static QStringList column(DataGrid* g, int c) {
        QStringList out;
        for (int r = 0; r < g->gridModel()->rowCount(); ++r)
            out << g->cellText(r, c);
        return out;
    }
    QStringList numbers() const { return column(window->grid(), 0); }
    QStringList red() const {
        const GridModel* m = window->grid()->gridModel();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, 1), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
                out << window->grid()->cellText(r, 0);
        return out;
    }
    // The current bill moved, its lines read as the operator sees them a
    // moment later.
    void select(int row) {
        window->grid()->setCurrentIndex(window->grid()->gridModel()->index(row, 0));
        Settle();
    }
    void select(const QString& number) { select(numbers().indexOf(number)); }
    // A tool's work done, the lists it read again as shown a moment later.
    void click(const QString& name) {
        Click(Find<QToolButton>(window.get(), name));
        Settle();
    }
    void trigger(const QString& name) {
        Find<QAction>(window.get(), name)->trigger();
        Settle();
    }

    TempProgram program;
    MsgScript messages;
    ModalScript modals;
    std::unique_ptr<ListWindow> window;
};
