// One shop on the file and on a server shows the same rows in the same order
// in every window: every list, enquiry, ranking and picker as it opens, on
// each page and view, after a refresh, and after every title click. The
// server's copy holds every table's rows in the reverse of the file's order,
// so that a statement whose order the engine is left to choose shows it.
#include "app/logic/dm.h"
#include "app/logic/shopcopy.h"
#include "everywindow.h"
#include "kit/grid/datagrid.h"
#include "purchase/frmrksp_select.h"
#include "purchase/frmrksp_select_rkinfo.h"
#include "purchase/frmthsp_select.h"
#include "purchase/returnlinedialog.h"
#include "sales/frmxssp_select.h"
#include "sales/frmxssp_select_xsinfo.h"
#include "sales/frmxsth_select.h"
#include "sales/salelinedialog.h"
#include "stock/frmdbsp_select.h"
#include "stock/frmkcpd_select.h"
#include "support/logic/pgserver.h"
#include "support/logic/shopdriver.h"
#include "support/support.h"

#include <QAbstractButton>
#include <QMap>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// What the windows showed: each grid's rows in order, by where they were seen.
using Seen = QMap<QString, QStringList>;

QStringList rowsOf(DataGrid& grid) {
    QStringList rows;
    const QList<int> columns = grid.visibleColumns();
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        QStringList cells;
        for (int c : columns)
            cells << grid.cellText(r, c);
        rows << cells.join(u" | "_s);
    }
    return rows;
}

QList<DataGrid*> gridsShown(QWidget& window) {
    QList<DataGrid*> out;
    for (DataGrid* g : window.findChildren<DataGrid*>())
        if (g->isVisibleTo(&window) && g->dataSet())
            out << g;
    return out;
}

void note(Seen& seen, const QString& where, QWidget& window) {
    for (DataGrid* g : gridsShown(window))
        seen[where + u'/' + g->objectName()] = rowsOf(*g);
}

// Each title of each grid shown clicked twice (up, then down), the rows
// noted after each click.
void clickTitles(Seen& seen, const QString& where, QWidget& window) {
    for (DataGrid* g : gridsShown(window)) {
        if (g->model()->rowCount() < 2)
            continue;
        for (int c : g->visibleColumns())
            for (const char* way : {"up", "down"}) {
                g->titleClicked(c, false);
                Settle();
                seen[u"%1/%2 by %3 %4"_s.arg(where, g->objectName(), g->columns().at(c).field,
                                            QLatin1String(way))] = rowsOf(*g);
            }
        g->clearSort();
        Settle();
    }
}

// The window as it opens, after each refresh, on each page and each view of
// it, with its title clicks.
void explore(Seen& seen, const QString& cls, QDialog& window) {
    const auto look = [&](const QString& where) {
        if (!window.isVisible())
            return;
        note(seen, where, window);
        clickTitles(seen, where, window);
    };
    look(cls);
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!window.isVisible())
            return;
        // A tool bar too narrow for its buttons keeps some in its overflow.
        if (b->objectName().contains(u"Refresh"_s) && b->isEnabled()) {
            b->click();
            Settle();
            look(cls + u" refreshed by "_s + b->objectName());
        }
    }
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count() && window.isVisible(); ++i) {
            tabs->setCurrentIndex(i);
            Settle();
            const QString page = cls + u" page "_s + tabs->tabText(i);
            look(page);
            for (QRadioButton* r : tabs->widget(i)->findChildren<QRadioButton*>())
                if (window.isVisible() && r->isEnabled() && !r->isChecked()) {
                    r->click();
                    Settle();
                    look(page + u" view "_s + r->text());
                }
        }
}

// A goods history as its line dialog opens it: of the goods item HandOverKey
// names, read as its refresh button reads it.
QDialog* history(QDialog* dialog) {
    dialog->findChild<QAbstractButton*>(u"SpeedButton3"_s)->click();
    return dialog;
}

// Every registered window and every picker, on the shop DM holds now.
Seen everyWindow() {
    Seen seen;
    ForEveryWindow([&](const QString& cls, QDialog& w) { explore(seen, cls, w); });
    const std::pair<QString, std::function<QDialog*()>> pickers[] = {
        {u"Tfrmrksp_select"_s, [] { return new Tfrmrksp_select; }},
        {u"Tfrmthsp_select"_s, [] { return new Tfrmthsp_select; }},
        {u"Tfrmxssp_select"_s, [] { return new Tfrmxssp_select; }},
        {u"Tfrmxsth_select"_s, [] { return new Tfrmxsth_select; }},
        {u"Tfrmdbsp_select"_s, [] { return new Tfrmdbsp_select; }},
        {u"Tfrmkcpd_select"_s, [] { return new Tfrmkcpd_select; }},
        // The line dialogs' histories, of the goods item that moved most.
        {u"Tfrmrksp_select_rkinfo"_s, [] { return history(new Tfrmrksp_select_rkinfo); }},
        {u"Tfrmxssp_select_xsinfo"_s, [] { return history(new Tfrmxssp_select_xsinfo); }},
    };
    HandOverKey =
        DM->db().scalar(u"select spbh from spzhd group by spbh order by count(*) desc, spbh limit 1"_s).toString();
    // The pickers of a return and a sale list the holdings of the bill's
    // supplier and warehouse: those that hold the most goods.
    const auto most = DM->db().first(u"select ghs, ck from sprkinfo group by ghs, ck "
                                     u"order by count(*) desc, ghs, ck limit 1"_s);
    CgthPickSupplier = most ? most->text(u"ghs") : QString();
    CgthPickWarehouse = most ? most->text(u"ck") : QString();
    XsckPickWarehouse = CgthPickWarehouse;
    for (const auto& [cls, make] : pickers) {
        QPointer<QDialog> d(make());
        d->show();
        Settle();
        explore(seen, cls, *d);
        delete d.data();
        Settle();
    }
    return seen;
}

class RowsInOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnTestServer())
            GTEST_SKIP() << "compares the file with the tests' server: runs as server:windows_rowsinorder";
        RegisterEveryWindow();
    }

    TempProgram program{TempProgram::Engine::File};
    MsgScript messages;
    ModalScript modals;
};

} // namespace

// A few months of a small shop, every kind of bill with bills dated out of
// their save order, and rows with nothing in a column their list is ordered
// by, shown on both engines.
TEST_F(RowsInOrderTest, EveryWindowShowsTheSameRowsInTheSameOrderOnBothEngines) {
    {
        shop::ShopDriver driver(program.db());
        driver.seedShop();
        driver.backDating = 5;
        std::mt19937 rng(115);
        driver.runMonths(rng, QDate::currentDate().addMonths(-2), 2, 3);
    }
    // Months and bonuses without a date, in lists ordered by it: the file
    // sorts NULL below every value, the server above unless told.
    program.db().execScript(uR"(
        insert into ygz (yf, jbgz, hjje) values (null, 100, 100), ('2019-01', 3000, 3000), (null, 200, 200);
        insert into ygz_jc_info (rq, jcrq, gh, je, jcsy, czy) values
            (null, null, '0001', 50, '全勤', '系统管理员'),
            ('2019-01', '2019-01-05', '0002', -20, '迟到', '系统管理员'),
            (null, null, '0002', 30, '加班', '系统管理员');
    )"_s);
    const QString conninfo = TestServer::shared().newDatabase();
    {
        Db server(ServerAddress{conninfo});
        CopyShop(program.db(), server);
        HandRowsOutReversed(server);
    }
    TDM* file = DM;
    const Seen onFile = everyWindow();
    QStringList differ;
    {
        TDM onServerDm(ServerAddress{conninfo});
        DM = &onServerDm;
        const Seen onServer = everyWindow();
        DM = file;
        for (auto it = onFile.begin(); it != onFile.end(); ++it) {
            const QStringList there = onServer.value(it.key());
            if (there == it.value())
                continue;
            qsizetype i = 0;
            while (i < there.size() && i < it.value().size() && there.at(i) == it.value().at(i))
                ++i;
            differ << u"%1: row %2 is \"%3\" on the file, \"%4\" on the server"_s.arg(
                it.key(), QString::number(i + 1), it.value().value(i), there.value(i));
        }
        for (auto it = onServer.begin(); it != onServer.end(); ++it)
            if (!onFile.contains(it.key()))
                differ << it.key() + u": seen on the server only"_s;
    }
    TestServer::shared().drop(conninfo);
    EXPECT_FALSE(onFile.value(u"Tfrmkctj/DBGridEh1"_s).isEmpty());
    EXPECT_TRUE(differ.isEmpty()) << differ.size() << " differ:\n" << differ.join(u'\n').toStdString();
}
