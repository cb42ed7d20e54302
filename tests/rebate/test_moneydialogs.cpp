// Money behind the dialogs stays exact: every line dialog, part-payment
// dialog and settle dialog opened on amounts of four decimals. OK without a
// change writes back what was there, the two-decimal figure shown (left or
// typed again) stands for the exact amount, and a label shows what is
// stored.
#include "accounts/settledialog.h"
#include "app/logic/dm.h"
#include "kit/db/dataset.h"
#include "kit/os/os.h"
#include "purchase/frmcgrk.h"
#include "purchase/frmcgth.h"
#include "purchase/logic/drafts.h"
#include "purchase/pickerframe.h"
#include "rebate/frmghsfl.h"
#include "rebate/frmghsjb.h"
#include "rebate/frmkhfl.h"
#include "rebate/frmkhjb.h"
#include "sales/frmxsck.h"
#include "sales/frmxsth.h"
#include "support/support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These names must match the rows SetUp inserts: supplier, customer, warehouse and handler each
// have a master record there, and the sale number is that of the seeded sale which the sales
// return lines point back to.
const QString Supplier = u"华南通讯"_s;
const QString Customer = u"李四"_s;
const QString Warehouse = u"主仓库"_s;
const QString Handler = u"张三"_s;
const QString Sale = u"XS201901050001"_s;

// The result of parse is dereferenced unchecked, so pass only literals that are valid decimals.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// A bill window, its header as the operator fills it.
struct BillWindow {
    // Used only to label a failing round in the trace output.
    const char* name;
    // Returns a new window which open() puts under the fixture's unique_ptr. The call is deferred
    // because these descriptions are built during static initialisation, when no QApplication
    // exists yet and a widget cannot be constructed.
    std::function<BillFrame*()> make;
    // Pairs of combo box name and text, applied by open() in this order.
    QList<std::pair<QString, QString>> header;
};

// The header copies Supplier, Warehouse and Handler during static initialisation, which runs top
// to bottom within one source file. Those constants must therefore stay above the window
// descriptions, or empty strings would be copied.
const BillWindow Receipt{"Tfrmcgrk", [] { return new Tfrmcgrk; },
                         {{u"Cmbgys"_s, Supplier}, {u"Cmbshck"_s, Warehouse}, {u"Cmbjsr"_s, Handler}}};
const BillWindow PurchaseReturn{"Tfrmcgth", [] { return new Tfrmcgth; },
                                {{u"Cmbgys"_s, Supplier}, {u"Cmbthck"_s, Warehouse}, {u"Cmbjsr"_s, Handler}}};
const BillWindow SalesOut{"Tfrmxsck", [] { return new Tfrmxsck; },
                          {{u"Cmbkhmc"_s, Customer}, {u"Cmbchck"_s, Warehouse}, {u"Cmbjsr"_s, Handler}}};
const BillWindow SalesReturn{"Tfrmxsth", [] { return new Tfrmxsth; },
                             {{u"Cmbkhmc"_s, Customer}, {u"Cmbshck"_s, Warehouse}, {u"Cmbjsr"_s, Handler}}};
// The price-protection and rebate windows fill in no warehouse, just the partner and the handler.
const BillWindow SupplierPp{"Tfrmghsjb", [] { return new Tfrmghsjb; },
                            {{u"Cmbghs"_s, Supplier}, {u"Cmbjsr"_s, Handler}}};
const BillWindow SupplierRebate{"Tfrmghsfl", [] { return new Tfrmghsfl; },
                                {{u"Cmbghs"_s, Supplier}, {u"Cmbjsr"_s, Handler}}};
const BillWindow CustomerPp{"Tfrmkhjb", [] { return new Tfrmkhjb; },
                            {{u"Cmbkhmc"_s, Customer}, {u"Cmbjsr"_s, Handler}}};
const BillWindow CustomerRebate{"Tfrmkhfl", [] { return new Tfrmkhfl; },
                                {{u"Cmbkhmc"_s, Customer}, {u"Cmbjsr"_s, Handler}}};

// A line of one table: its columns besides the goods, and where it is kept
// (the number and draft-key columns of a bill's drafts; none when staged).
struct LineRow {
    // An empty numberColumn is what marks a staged line: insert() then leaves out bill number and
    // draft key, and the line test writes the row from inside the picker.
    QString table, numberColumn, keyColumn;
    // Amounts have to go in as money values through m(), because the write-back check picks the
    // columns to compare by the variant's type. Quantities and texts are written but not compared.
    QList<std::pair<QString, QVariant>> values;
};

QVariant m(const char* text) {
    return bindable(money(text));
}

// 12.345 x 3 = 37.035. A price cut to two decimals would give 37.02 (from 12.34) or 37.05 (from
// 12.35), so a rounding slip shows up in the amount as well as in the price.
const LineRow ReceiptLine{u"rkinfo"_s, u"rkid"_s, u"rkid_bak"_s,
                          {{u"jhj"_s, m("12.345")}, {u"sl"_s, 3}, {u"zje"_s, m("37.035")}, {u"ch_id"_s, u""_s}}};
const LineRow ReturnLine{u"thinfo"_s, u"thid"_s, u"thid_bak"_s,
                         {{u"dj"_s, m("12.345")}, {u"sl"_s, 3}, {u"zje"_s, m("37.035")}, {u"ch_id"_s, u""_s}}};
const LineRow SaleLine{u"xsinfo"_s,
                       u"xsid"_s,
                       u"xsid_bak"_s,
                       {{u"dj"_s, m("12.345")},
                        {u"sl"_s, 3},
                        {u"zje"_s, m("37.035")},
                        {u"ch_id"_s, u""_s},
                        {u"ghs"_s, Supplier}}};
// Besides the price and amount, a return line names the sale it takes goods back from, which is
// why SetUp seeds that sale.
const LineRow SalesReturnLine{u"xsthinfo"_s,
                              u"tsid"_s,
                              u"tsid_bak"_s,
                              {{u"dj"_s, m("12.345")},
                               {u"sl"_s, 3},
                               {u"zje"_s, m("37.035")},
                               {u"ch_id"_s, u""_s},
                               {u"xsid"_s, Sale},
                               {u"khmc"_s, Customer}}};
// 12.345 - 10.005 = 2.34 per unit, times 3 is 7.02. If the new price were taken from its shown
// figure 10.00, the difference would become 2.345 and the amount 7.035, so three columns would
// disagree at once.
const LineRow SupplierPpLine{u"ghsjbinfo"_s,
                             u"djid"_s,
                             u"djid_bak"_s,
                             {{u"ghsmc"_s, Supplier},
                              {u"yjj"_s, m("12.345")},
                              {u"xjj"_s, m("10.005")},
                              {u"djc"_s, m("2.34")},
                              {u"sl"_s, 3},
                              {u"zje"_s, m("7.02")}}};
// 0.125 x 3 = 0.375, kept as 0.38 because a rebate amount is stored with two decimals. A per-unit
// figure rounded first would give 0.36 or 0.39 instead.
const LineRow SupplierRebateLine{
    u"ghsflinfo"_s,
    u"djid"_s,
    u"djid_bak"_s,
    {{u"ghsmc"_s, Supplier}, {u"dj"_s, m("0.125")}, {u"sl"_s, 3}, {u"zje"_s, m("0.38")}}};
// 250.1234 - 100.2468 = 149.8766 for one unit. Working from the shown 100.25 would give 149.8734.
const LineRow CustomerPpLine{u"khjbinfo"_s,
                             u"djid"_s,
                             u"djid_bak"_s,
                             {{u"khmc"_s, Customer},
                              {u"ysj"_s, m("250.1234")},
                              {u"xsj"_s, m("100.2468")},
                              {u"djc"_s, m("149.8766")},
                              {u"sl"_s, 1},
                              {u"zje"_s, m("149.8766")}}};
// 0.1825 x 4 is exactly 0.73, so the amount itself needs no rounding here, while 0.18 x 4 would
// give 0.72.
const LineRow CustomerRebateLine{
    u"khflinfo"_s,
    u"djid"_s,
    u"djid_bak"_s,
    {{u"khmc"_s, Customer}, {u"dj"_s, m("0.1825")}, {u"sl"_s, 4}, {u"zje"_s, m("0.73")}}};

// A staged line of a picker (templssp).
LineRow Staged(QList<std::pair<QString, QVariant>> extra = {}) {
    // The number and key columns stay empty because a staged line belongs to no bill yet. The
    // extra columns are appended for the kinds of bill that need more than price, quantity and
    // amount.
    LineRow r{u"templssp"_s, {}, {}, {{u"jhj"_s, m("12.345")}, {u"sl"_s, 3}, {u"zje"_s, m("37.035")}}};
    r.values << extra;
    return r;
}

// Each test gets its own temporary program with the same seeded data. The usual path is open() for
// a bill window, insert() for a line written straight to the database, a refresh so the window
// sees it, then scripted dialogs, and read() to compare what was stored.
class MoneyDialogsTest : public ::testing::Test {
protected:
    // Seeds one of everything the bills refer to: goods G1 with 100 in stock at 12.345, the
    // receipt that brought them in (100 x 12.345 = 1234.5) and a sale of 10 (123.45) present in
    // both xsinfo and xsjl. Receipt and sale are dated today through date('now'), so they do not
    // age as the calendar moves on.
    void SetUp() override {
        db().execScript(uR"(
            insert into ghsxx (ghsmc, pyjm) values ('华南通讯', 'HNTX');
            insert into khxx (khmc, pyjm) values ('李四', 'LS');
            insert into ckxx (ckmc, pyjm) values ('主仓库', 'ZCK');
            insert into ygxx (gh, xm, pyjm) values ('001', '张三', 'ZS');
            insert into kcxx (spbh, spmc, pyjm, peijian, dw, cd, kcsl, jj, sj, pfj, cbj, zjjj, zjjhrq) values
                ('G1', '配件丙', 'PJB', '', '个', '东莞', 100, 12.345, 12.345, 12.345, 12.345, 12.345,
                 '2019-01-02');
            insert into sprkinfo (spbh, spmc, rksl, ck, ghs) values ('G1', '配件丙', 100, '主仓库', '华南通讯');
            insert into rkinfo (rkid, rkid_bak, rkrq, ghs, ck, spbh, spmc, jhj, sl, zje) values
                ('RK201901020001', 'RK201901020001X', date('now'), '华南通讯', '主仓库', 'G1', '配件丙',
                 12.345, 100, 1234.5);
            insert into xsinfo (xsid, xsid_bak, xsrq, xsjsr, khmc, chck, spbh, spmc, dj, sl, zje, ghs) values
                ('XS201901050001', 'XS201901050001X', date('now'), '张三', '李四', '主仓库', 'G1', '配件丙',
                 12.345, 10, 123.45, '华南通讯');
            insert into xsjl (xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, dj, sl, zje, ghs) values
                ('XS201901050001', date('now'), '张三', '李四', '主仓库', 'G1', '配件丙', 12.345, 10, 123.45,
                 '华南通讯');
        )"_s);
    }

    Db& db() { return program.db(); }

    // The new window is constructed before reset() destroys the one held so far, so the two would
    // briefly coexist. The tests drop their window at the end of each round to avoid that. The
    // returned reference dies with the next reset.
    BillFrame& open(const BillWindow& w) {
        window.reset(w.make());
        window->show();
        Settle();
        // The header goes in after the window has been shown and Settle() has run, so that it is
        // set on a window that has finished opening.
        for (const auto& [box, text] : w.header)
            window->nameBox(box)->setEditText(text);
        return *window;
    }

    // Writes the line: a draft of the open bill, or a staged line.
    qint64 insert(const LineRow& line) {
        // The goods columns shared by the staging table and the draft tables, always describing
        // the seeded G1. Columns and values are filled in step and must keep the same order and
        // length.
        QStringList columns{u"spbh"_s, u"spmc"_s, u"peijian"_s, u"ys"_s, u"dw"_s, u"cd"_s};
        QVariantList values{u"G1"_s, u"配件丙"_s, u""_s, u""_s, u"个"_s, u"东莞"_s};
        // A draft is tied to its window by bill number and draft key, both read from the open
        // window, so open() has to come before insert() for such lines.
        if (!line.numberColumn.isEmpty()) {
            columns << line.numberColumn << line.keyColumn;
            values << window->billNo() << window->draftKey();
        }
        for (const auto& [c, v] : line.values) {
            columns << c;
            values << v;
        }
        // One placeholder per column. Table and column names cannot be bound in SQL and are put
        // into the text instead, while the values are bound.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        db().exec(u"insert into %1 (%2) values (%3)"_s.arg(line.table, columns.join(u','), marks.join(u',')),
                  values);
        // Takes the highest id as that of the row just written, which holds as long as ids rise
        // with each insert and nothing else writes to the table in between.
        return db().scalar(u"select max(id) from %1"_s.arg(line.table)).toLongLong();
    }

    // Dereferences the result unchecked: the row must still exist under its id, so a dialog is
    // expected to change the line in place and not to replace it.
    Row read(const QString& table, qint64 id) {
        return *db().first(u"select * from %1 where id=?"_s.arg(table), {id});
    }

    TempProgram program;
    MsgScript messages;
    // Steps are queued with then() before the call that opens a dialog, and each dialog that opens
    // uses up the next one. The queue order must therefore equal the opening order.
    ModalScript modals;
    // Declared last so that it is destroyed first, while the program and its database are still
    // there for the window to use.
    std::unique_ptr<BillFrame> window;
};

// A line dialog: opened from the bill on a draft line, or from the picker
// on a staged (or, for the price-protection and rebate bills, drafted) line.
struct LineCase {
    // Class name of the line dialog, compared with the one that really opened.
    const char* dialog;
    const BillWindow* window;
    bool fromPicker;
    const LineRow* line;
    QString box;         // the money box
    QString boxColumn;   // what it edits
    QString label;       // a label of an amount; empty: none
    QString labelColumn; // what the label shows
};

// Named objects and not temporaries, since the table below keeps pointers to them for the whole
// run.
const LineRow StagedReceipt = Staged();
const LineRow StagedReturn = Staged();
const LineRow StagedSale = Staged({{u"ghs"_s, Supplier}});
// A staged return line keeps the sale under djh, where the draft line has it under xsid, and
// carries handler and warehouse as well.
const LineRow StagedSalesReturn =
    Staged({{u"djh"_s, Sale}, {u"jsr"_s, Handler}, {u"ckmc"_s, Warehouse}, {u"ch_id"_s, u""_s}});

// A staged line holds its price in jhj whatever the bill, so the same dialog edits dj on a sale
// draft but jhj on a staged sale. The price-protection and rebate pickers work on draft lines, so
// both of their entries share one line and one column.
const LineCase LineCases[] = {
    {"Tfrmrksp_select_edit", &Receipt, false, &ReceiptLine, u"Edtjhjg"_s, u"jhj"_s, {}, {}},
    {"Tfrmrksp_select_edit", &Receipt, true, &StagedReceipt, u"Edtjhjg"_s, u"jhj"_s, {}, {}},
    {"Tfrmthsp_select_edit", &PurchaseReturn, false, &ReturnLine, u"Edtthjg"_s, u"dj"_s, {}, {}},
    {"Tfrmthsp_select_edit", &PurchaseReturn, true, &StagedReturn, u"Edtthjg"_s, u"jhj"_s, {}, {}},
    {"Tfrmxssp_select_edit", &SalesOut, false, &SaleLine, u"Edtxsjg"_s, u"dj"_s, {}, {}},
    {"Tfrmxssp_select_edit", &SalesOut, true, &StagedSale, u"Edtxsjg"_s, u"jhj"_s, {}, {}},
    {"Tfrmxsth_select_add", &SalesReturn, false, &SalesReturnLine, u"Edttsdj"_s, u"dj"_s, {}, {}},
    {"Tfrmxsth_select_add", &SalesReturn, true, &StagedSalesReturn, u"Edttsdj"_s, u"jhj"_s, {}, {}},
    {"Tfrmghsjb_select_add", &SupplierPp, false, &SupplierPpLine, u"Edtxjj"_s, u"xjj"_s, u"Lbljjc"_s, u"djc"_s},
    {"Tfrmghsjb_select_add", &SupplierPp, true, &SupplierPpLine, u"Edtxjj"_s, u"xjj"_s, u"Lbljjc"_s, u"djc"_s},
    {"Tfrmghsfl_select_add", &SupplierRebate, false, &SupplierRebateLine, u"Edtfldj"_s, u"dj"_s, u"Lblzje"_s,
     u"zje"_s},
    {"Tfrmghsfl_select_add", &SupplierRebate, true, &SupplierRebateLine, u"Edtfldj"_s, u"dj"_s, u"Lblzje"_s,
     u"zje"_s},
    {"Tfrmkhjb_select_add", &CustomerPp, false, &CustomerPpLine, u"Edtxsj"_s, u"xsj"_s, u"Lblsjc"_s, u"djc"_s},
    {"Tfrmkhjb_select_add", &CustomerPp, true, &CustomerPpLine, u"Edtxsj"_s, u"xsj"_s, u"Lblsjc"_s, u"djc"_s},
    {"Tfrmkhfl_select_add", &CustomerRebate, false, &CustomerRebateLine, u"Edtfldj"_s, u"dj"_s, u"Lblzje"_s,
     u"zje"_s},
    {"Tfrmkhfl_select_add", &CustomerRebate, true, &CustomerRebateLine, u"Edtfldj"_s, u"dj"_s, u"Lblzje"_s,
     u"zje"_s},
};

// Runs each dialog twice on the line. For drafts the second round starts from what the first one
// wrote, so an error that only builds up on repeated editing is seen too; a staged line is written
// afresh for each picker.
TEST_F(MoneyDialogsTest, LineDialogsWriteBackExactlyWhatTheOperatorLeftAsShown) {
    for (const LineCase& c : LineCases) {
        SCOPED_TRACE(std::string(c.dialog) + (c.fromPicker ? " from the picker" : " from the bill"));
        BillFrame& w = open(*c.window);
        const bool staged = c.line->numberColumn.isEmpty();
        // A staged line cannot be written yet, as the picker would not keep it. Its id stays 0
        // until the picker step inserts it.
        qint64 id = staged ? 0 : insert(*c.line);
        // The row was written past the window, directly into the database, so the window has to
        // read its lines again before one can be edited.
        w.lines().refresh();
        QStringList opened;
        // OK as opened, then OK with the shown figure typed again.
        for (const bool retype : {false, true}) {
            SCOPED_TRACE(retype ? "figure typed again" : "as opened");
            QString shown, labelShown;
            // Runs while the dialog is open and leaves what it saw in shown and labelShown for
            // check(), which runs after the dialog has closed.
            auto lineStep = [&](QDialog& d) {
                opened << QString::fromLatin1(d.metaObject()->className());
                auto* box = Find<QLineEdit>(&d, c.box);
                shown = box->text();
                // Typing the same figure still counts as an edit, so this round covers the path
                // where the dialog has to map 12.345's two-decimal form back to 12.345.
                if (retype)
                    Type(box, shown);
                // Read after any typing, so in the second round the label reflects the figure as
                // entered again.
                if (!c.label.isEmpty())
                    labelShown = Find<QLabel>(&d, c.label)->text();
                Click(Find(&d, u"Btnok"_s));
                // A dialog still visible would mean that OK was refused.
                EXPECT_FALSE(d.isVisible());
            };
            // The line as written: every amount as it was, the box having
            // shown the stored price's figure and the label the stored amount.
            auto check = [&] {
                const Row after = read(c.line->table, id);
                for (const auto& [column, value] : c.line->values) {
                    // Limits the comparison to money columns, reading both sides as Currency so
                    // that they are compared as amounts and not as text.
                    if (value.metaType() == QMetaType::fromType<Currency>()) {
                        EXPECT_EQ(after.money(column), value.value<Currency>()) << column.toStdString();
                    }
                }
                // Formats the stored price the way the box does. A price that had been rounded on
                // saving could pass here, which is why the exact comparison above is needed as
                // well.
                EXPECT_EQ(shown, after.money(c.boxColumn).toString2());
                if (!c.label.isEmpty()) {
                    EXPECT_EQ(labelShown, after.money(c.labelColumn).toString2());
                }
            };
            messages.clear();
            if (c.fromPicker) {
                // Two dialogs are nested here: addLines() opens the picker, and editPickedLine(),
                // called inside the picker's step, opens the line dialog that lineStep serves. The
                // line is checked before the picker closes, while its row is still certain to be
                // there.
                modals
                    .then([&](QDialog& picker) {
                        // An unchecked cast: the first dialog to open from addLines() has to be a
                        // PickerFrame.
                        auto& p = static_cast<PickerFrame&>(picker);
                        // A staging picker starts empty at every opening.
                        if (staged)
                            id = insert(*c.line);
                        p.lines().refresh();
                        p.lines().setCurrent(0);
                        p.editPickedLine();
                        check();
                    })
                    .then(lineStep);
                w.addLines();
            } else {
                // Opened from the bill there is just the line dialog, and editLine() returns once
                // it has closed, so the check can follow directly.
                modals.then(lineStep);
                w.editLine();
                check();
            }
            // Steps left over would mean that a dialog never opened, in which case the
            // expectations inside it would not have run either.
            EXPECT_TRUE(modals.done());
            // Questions and notices are allowed, only error messages fail the round.
            for (const Msg::Record& r : messages.shown())
                EXPECT_NE(r.icon, Msg::Icon::Error) << r.text.toStdString();
        }
        // One entry per round, so this also catches a round in which the dialog did not open.
        EXPECT_EQ(opened.size(), 2);
        for (const QString& o : opened)
            EXPECT_EQ(o, QString::fromLatin1(c.dialog));
        // The next window of the kind opens on the same number.
        DeleteDraftLines(db(), w.config().drafts, w.draftKey());
        window.reset();
        // Staged lines carry no draft key, so they are cleared separately to keep them out of the
        // next case.
        db().exec(u"delete from templssp"_s);
    }
}

// The rebate line dialog shows the amount with two decimals and stores what
// it shows, the rebate per unit staying exact.
TEST_F(MoneyDialogsTest, RebateLineDialogsStoreTheAmountTheyShow) {
    // The first case needs rounding (0.125 x 3 = 0.375, shown as 0.38), the second does not
    // (0.1825 x 4 = 0.73). In both the per-unit figure has more decimals than the box can show.
    struct Case {
        const BillWindow* window;
        const LineRow* line;
        const char *perUnit, *amount;
    } cases[] = {
        {&SupplierRebate, &SupplierRebateLine, "0.125", "0.38"},
        {&CustomerRebate, &CustomerRebateLine, "0.1825", "0.73"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->name);
        BillFrame& w = open(*c.window);
        const qint64 id = insert(*c.line);
        w.lines().refresh();
        QString shown;
        modals.then([&](QDialog& d) {
            shown = Find<QLabel>(&d, u"Lblzje"_s)->text();
            Click(Find(&d, u"Btnok"_s));
        });
        // Returns after the scripted step has pressed OK, so shown is filled and the line is
        // written by the time it is read back.
        w.editLine();
        const Row after = read(c.line->table, id);
        // The label, the stored amount and the per-unit rebate are checked separately: the first
        // two must agree at two decimals, while the third must keep all of its decimals.
        EXPECT_EQ(shown, QString::fromLatin1(c.amount));
        EXPECT_EQ(after.money(u"zje"), money(c.amount));
        EXPECT_EQ(after.money(u"dj"), money(c.perUnit));
        window.reset();
    }
}

// A bill with a single line, so that the line's amount is also the bill's total.
struct BillCase {
    const BillWindow* window;
    const LineRow* line; // of amount 100.2468
};

// Quantity 1 makes price, amount and bill total the same 100.2468, which is shown as 100.25. The
// shown figure is higher than the real total, so taking it literally would pay 0.0032 too much.
const LineRow ReceiptDue{u"rkinfo"_s, u"rkid"_s, u"rkid_bak"_s,
                         {{u"jhj"_s, m("100.2468")}, {u"sl"_s, 1}, {u"zje"_s, m("100.2468")}, {u"ch_id"_s, u""_s}}};
const LineRow ReturnDue{u"thinfo"_s, u"thid"_s, u"thid_bak"_s,
                        {{u"dj"_s, m("100.2468")}, {u"sl"_s, 1}, {u"zje"_s, m("100.2468")}, {u"ch_id"_s, u""_s}}};
const LineRow SaleDue{u"xsinfo"_s,
                      u"xsid"_s,
                      u"xsid_bak"_s,
                      {{u"dj"_s, m("100.2468")},
                       {u"sl"_s, 1},
                       {u"zje"_s, m("100.2468")},
                       {u"ch_id"_s, u""_s},
                       {u"ghs"_s, Supplier}}};
const LineRow SalesReturnDue{u"xsthinfo"_s,
                             u"tsid"_s,
                             u"tsid_bak"_s,
                             {{u"dj"_s, m("100.2468")},
                              {u"sl"_s, 1},
                              {u"zje"_s, m("100.2468")},
                              {u"ch_id"_s, u""_s},
                              {u"xsid"_s, Sale},
                              {u"khmc"_s, Customer}}};
// The prices are chosen for their difference: 200.2468 - 100 = 100.2468, the same total as the
// other bills.
const LineRow SupplierPpDue{u"ghsjbinfo"_s,
                            u"djid"_s,
                            u"djid_bak"_s,
                            {{u"ghsmc"_s, Supplier},
                             {u"yjj"_s, m("200.2468")},
                             {u"xjj"_s, m("100")},
                             {u"djc"_s, m("100.2468")},
                             {u"sl"_s, 1},
                             {u"zje"_s, m("100.2468")}}};
// The four-decimal amount is written directly to the table, without passing through the line
// dialog, which would store it with two decimals.
const LineRow SupplierRebateDue{
    u"ghsflinfo"_s,
    u"djid"_s,
    u"djid_bak"_s,
    {{u"ghsmc"_s, Supplier}, {u"dj"_s, m("100.2468")}, {u"sl"_s, 1}, {u"zje"_s, m("100.2468")}}};
const LineRow CustomerPpDue{u"khjbinfo"_s,
                            u"djid"_s,
                            u"djid_bak"_s,
                            {{u"khmc"_s, Customer},
                             {u"ysj"_s, m("200.2468")},
                             {u"xsj"_s, m("100")},
                             {u"djc"_s, m("100.2468")},
                             {u"sl"_s, 1},
                             {u"zje"_s, m("100.2468")}}};
const LineRow CustomerRebateDue{
    u"khflinfo"_s,
    u"djid"_s,
    u"djid_bak"_s,
    {{u"khmc"_s, Customer}, {u"dj"_s, m("100.2468")}, {u"sl"_s, 1}, {u"zje"_s, m("100.2468")}}};

// The order matters for the end of the part-payment test, where the dialog names are expected in
// this sequence.
const BillCase BillCases[] = {
    {&Receipt, &ReceiptDue},         {&PurchaseReturn, &ReturnDue},        {&SalesOut, &SaleDue},
    {&SalesReturn, &SalesReturnDue}, {&SupplierPp, &SupplierPpDue},        {&SupplierRebate, &SupplierRebateDue},
    {&CustomerPp, &CustomerPpDue},   {&CustomerRebate, &CustomerRebateDue},
};

// The payment mode box and the part label have different names on each kind of window, so they are
// looked up through the window's own configuration.
QComboBox* modeBox(BillFrame& w) {
    return Find<QComboBox>(&w, w.config().modeName);
}

QLabel* partLabel(BillFrame& w) {
    return Find<QLabel>(&w, w.config().partName);
}

// The part-payment dialog takes the two-decimal figure of the amount due as
// the amount due; OK without a change keeps the part the bill has. A part
// entered stays as entered when the lines change afterwards, and the bill
// goes back through the part dialog before it is saved.
TEST_F(MoneyDialogsTest, PartPaymentDialogsKeepTheExactAmountDueAndThePartEntered) {
    QStringList members;
    for (const BillCase& c : BillCases) {
        SCOPED_TRACE(c.window->name);
        BillFrame& w = open(*c.window);
        insert(*c.line);
        w.lines().refresh();
        // Traced with a total of 100.2468: OK on 0 leaves part 0 and the mode on account; typing
        // 100.25 matches the total's shown figure, so the part becomes 100.2468 and the mode cash;
        // reopening shows 100.25 and OK leaves 100.2468.
        struct Step {
            const char* what;
            QString typed; // empty: OK as opened
            QString box;   // the box as opened
            QString part;  // the bill's part afterwards
            int mode;      // 0 cash, 1 on account
        } steps[] = {
            {"nothing entered", {}, u"0"_s, u"0"_s, 1},
            {"the amount due as shown", u"100.25"_s, u"0"_s, u"100.2468"_s, 0},
            {"reopened on the whole amount", {}, u"100.25"_s, u"100.2468"_s, 0},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            messages.clear();
            modals.then([&](QDialog& d) {
                members << QString::fromLatin1(d.metaObject()->className());
                auto* box = Find<QLineEdit>(&d, u"Edtbenci"_s);
                EXPECT_EQ(box->text(), s.box);
                if (!s.typed.isEmpty())
                    Type(box, s.typed);
                Click(Find(&d, u"Btnok"_s));
                EXPECT_FALSE(d.isVisible());
            });
            w.partPayment();
            EXPECT_EQ(messages.shown().size(), 1); // the question only
            EXPECT_EQ(partLabel(w)->text(), s.part);
            EXPECT_EQ(modeBox(w)->currentIndex(), s.mode);
            // Once a part has been entered the mode follows from it, so the operator can no longer
            // choose it by hand.
            EXPECT_FALSE(modeBox(w)->isEnabled());
        }

        // Another line: the whole amount paid now is a part of the new total.
        insert(*c.line);
        w.lines().refresh();
        messages.clear();
        // Taken from the dialog and compared after finish(), to show that the dialog was opened
        // for this very bill.
        QString number;
        modals.then([&](QDialog& d) {
            EXPECT_EQ(Find<QLineEdit>(&d, u"Edtbenci"_s)->text(), u"100.25"_s);
            number = Find<QLabel>(&d, u"Lblid"_s)->text();
            Click(Find(&d, u"Btnok"_s));
        });
        w.finish();
        // Stops the test here, since taking the first message of an empty list would be invalid.
        ASSERT_FALSE(messages.shown().isEmpty());
        // Only the first message is fixed, as finish() may show others after it.
        EXPECT_EQ(messages.shown().first().text, PartTotalChanged());
        EXPECT_EQ(number, w.billNo());
        EXPECT_EQ(partLabel(w)->text(), u"100.2468"_s);
        EXPECT_EQ(modeBox(w)->currentIndex(), 1);
        EXPECT_TRUE(modals.done());
        window.reset();
    }
    // Each window added its dialog's name three times. Removing duplicates keeps the first of
    // each, leaving eight names in the order of BillCases, and so proves that every window has a
    // dialog class of its own.
    members.removeDuplicates();
    EXPECT_EQ(members, (QStringList{u"Tfrmzhifubufen"_s, u"Tfrmtuikuanbufen"_s, u"Tfrmshoukuanbufen"_s,
                                    u"Tfrmxsthbufentuikuan"_s, u"Tfrmghsjb_bufentuikuan"_s,
                                    u"Tfrmghsfl_bufenshoukuan"_s, u"Tfrmkhjb_bufenzhifu"_s,
                                    u"Tfrmkhfl_bufenzhifu"_s}));
}

// A bill on account whose open amount has four decimals, and the settle
// dialog's members that settle it.
struct SettleCase {
    // Goes into the request and is also the object name expected of the dialog. The kind alone
    // would not do, because SupplierRefund and CustomerPayment each occur with two different
    // dialogs.
    const char* dialog;
    SettleKind kind;
    // May hold two statements. Both use %1, and a single arg() call replaces every occurrence of
    // it.
    QString sql;  // writes bill %1 open 10.005 (with its twin)
    QString book; // the money records: table, amount column, bill column
    QString amount, billColumn;
    // The alias lets one piece of code read the amount although the column differs from table to
    // table.
    QString openSql; // the bill's open amount, as v
};

// Where a bill has a twin, the open amount is read from the bill's own table (thd, xsthd,
// ghsjbfldtemp, khjbfldtemp) and not from ghsytk or khyfk, so the test also shows that settling
// reaches the twin.
const SettleCase SettleCases[] = {
    {"Tfrmghsyfk_fk", SettleKind::SupplierPayment,
     u"insert into rkd (rkid, ghs, shck, fkfs, yfje, yf, wfje) values ('%1', '华南通讯', '主仓库', '挂帐', "
     u"10.005, 0, 10.005)"_s,
     u"ghsyfkinfo"_s, u"fkje"_s, u"rkid"_s, u"select wfje as v from rkd where rkid=?"_s},
    {"Tfrmghsysk_sk", SettleKind::SupplierRefund,
     u"insert into ghsytk (djid, ghs, djlx, tkfs, ytje, yt, wtje) values ('%1', '华南通讯', '退货单', '挂帐', "
     u"10.005, 0, 10.005); insert into thd (thid, ghs, tkfs, ytje, yt, wtje) values ('%1', '华南通讯', '挂帐', "
     u"10.005, 0, 10.005)"_s,
     u"ghsytkinfo"_s, u"tkje"_s, u"djid"_s, u"select wtje as v from thd where thid=?"_s},
    {"Tfrmkhysk_sk", SettleKind::CustomerCollection,
     u"insert into xsd (xsid, khmc, chck, fkfs, ysje, ys, wsje) values ('%1', '李四', '主仓库', '挂帐', "
     u"10.005, 0, 10.005)"_s,
     u"khyskinfo"_s, u"skje"_s, u"xsid"_s, u"select wsje as v from xsd where xsid=?"_s},
    {"Tfrmkhytk_tk", SettleKind::CustomerPayment,
     u"insert into khyfk (djid, khmc, djlx, fkfs, yfje, yf, wfje) values ('%1', '李四', '退货单', '挂帐', "
     u"10.005, 0, 10.005); insert into xsthd (tsid, khmc, fkfs, yfje, yf, wfje) values ('%1', '李四', '挂帐', "
     u"10.005, 0, 10.005)"_s,
     u"khyfkinfo"_s, u"fkje"_s, u"djid"_s, u"select wfje as v from xsthd where tsid=?"_s},
    {"Tfrmghsytk_tk", SettleKind::SupplierRefund,
     u"insert into ghsytk (djid, ghs, djlx, tkfs, ytje, yt, wtje) values ('%1', '华南通讯', '价保单', '挂帐', "
     u"10.005, 0, 10.005); insert into ghsjbfldtemp (djid, ghsmc, tkfs, ytje, yt, wtje) values ('%1', "
     u"'华南通讯', '挂帐', 10.005, 0, 10.005)"_s,
     u"ghsytkinfo"_s, u"tkje"_s, u"djid"_s, u"select wtje as v from ghsjbfldtemp where djid=?"_s},
    {"Tfrmkhyfk_fk", SettleKind::CustomerPayment,
     u"insert into khyfk (djid, khmc, djlx, fkfs, yfje, yf, wfje) values ('%1', '李四', '返利单', '挂帐', "
     u"10.005, 0, 10.005); insert into khjbfldtemp (djid, khmc, fkfs, yfje, yf, wfje) values ('%1', '李四', "
     u"'挂帐', 10.005, 0, 10.005)"_s,
     u"khyfkinfo"_s, u"fkje"_s, u"djid"_s, u"select wfje as v from khjbfldtemp where djid=?"_s},
};

// Each round writes a fresh bill open for 10.005, settles it through the dialog and then looks at
// three places: the message shown, the money record and the bill's remaining open amount.
TEST_F(MoneyDialogsTest, SettleDialogsTakeTheShownOpenAmountAsTheExactOne) {
    for (const SettleCase& c : SettleCases) {
        SCOPED_TRACE(c.dialog);
        // OK as opened, then the shown figure typed again.
        for (const bool retype : {false, true}) {
            SCOPED_TRACE(retype ? "figure typed again" : "as opened");
            // The first round settles its bill completely, so the second needs another one. Dialog
            // name plus round digit keeps the numbers distinct, for example BTfrmghsyfk_fk1 and
            // BTfrmghsyfk_fk2.
            const QString bill = u"B%1%2"_s.arg(QString::fromLatin1(c.dialog), retype ? u"2"_s : u"1"_s);
            db().execScript(c.sql.arg(bill));
            SettleRequest r;
            r.kind = c.kind;
            r.billNo = bill;
            // Nothing has been paid so far, so the amount due and the open amount are equal, as in
            // the inserted row.
            r.due = r.open = money("10.005");
            r.dialog = QString::fromLatin1(c.dialog);
            QString opened, shown;
            modals.then([&](QDialog& d) {
                opened = d.objectName();
                // The amount box has its own name in each member, so it is looked up from the name
                // of the dialog that actually opened.
                auto* box = Find<QLineEdit>(&d, QString::fromUtf16(SettleMemberNamed(opened).amount.name));
                shown = box->text();
                if (retype)
                    Type(box, shown);
                Find<QComboBox>(&d, u"Cmbjsr"_s)->setCurrentIndex(0);
                Click(Find(&d, u"Btnok"_s));
                EXPECT_FALSE(d.isVisible());
            });
            messages.clear();
            ShowSettleDialog(r, nullptr);
            EXPECT_EQ(opened, QString::fromLatin1(c.dialog));
            // 10.005 is shown as 10.00, below the real amount. Taken literally it would leave
            // 0.005 open on the bill.
            EXPECT_EQ(shown, u"10.00"_s);
            ASSERT_EQ(messages.shown().size(), 2); // the question and the success
            // The message gives the remainder with two decimals, where a leftover 0.005 could also
            // appear as 0.00. The stored amounts checked below are what settles the question.
            EXPECT_TRUE(messages.shown()[0].text.contains(u"剩余【0.00】"_s)) << messages.shown()[0].text.toStdString();
            const auto record = db().first(u"select %1 as v from %2 where %3=?"_s.arg(c.amount, c.book, c.billColumn),
                                           {bill});
            // Ends the test if no money record was written, before the record is dereferenced.
            ASSERT_TRUE(record);
            EXPECT_EQ(record->money(u"v"), money("10.005"));
            // A default Currency is zero, so the bill must be closed exactly, with no fraction
            // left.
            EXPECT_EQ(db().first(c.openSql, {bill})->money(u"v"), Currency());
        }
    }
}

} // namespace
