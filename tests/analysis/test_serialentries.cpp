// Every place a serial enters the program or is looked up, each run with
// every writing of the handset the shop keeps as "QX01-A7B": the writings
// that differ only in what a person cannot see or that one form folds
// (case, full width, invisible characters, blanks around) name that
// handset everywhere; those a person could take for it though they are
// another serial (a gap inside, a Cyrillic or Greek look-alike, an accent)
// are refused where a handset comes in, in words naming the character and
// its place, and find nothing where a handset is looked up or taken out.
//
// The places are listed by the source file that takes the serial, and a
// test holds the list to the sources: a file that takes serials and is not
// listed fails it, so that a new entry cannot be missed.
#include "app/logic/dm.h"
#include "app/logic/serials.h"
#include "kit/grid/datagrid.h"
#include "kit/text/serial.h"
#include "masterdata/criterionsearch.h"
#include "masterdata/logic/searchwhere.h"
#include "masterdata/searchdialog.h"
#include "purchase/frmcgrk.h"
#include "purchase/frmrksp_select_add.h"
#include "purchase/frmrksp_select_edit.h"
#include "purchase/logic/bill_remove.h"
#include "purchase/pickerframe.h"
#include "purchase/receiptlinedialog.h"
#include "repair/frmwxsl_sl.h"
#include "repair/frmwxsl_sl_select.h"
#include "repair/logic/repair.h"
#include "sales/frmxssp_select.h"
#include "sales/frmxsth_select.h"
#include "sales/frmxsth_select_add.h"
#include "sales/logic/pos.h"
#include "sales/logic/sales_remove.h"
#include "sales/salelinedialog.h"
#include "stock/frmchsearch.h"
#include "stock/frmdbsp_select.h"
#include "stock/frmviewch_history.h"
#include "stock/logic/transfer_remove.h"
#include "stock/transferlinedialog.h"
#include "support/logic/shopdriver.h"
#include "support/support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

// The serial as the shop stores it. The expected messages below spell it out as text, and each
// text in Writings is a variation on it, so a different value here has to be carried into both.
const QString Kept = u"QX01-A7B"_s;
// In calendar order, as the shop's life runs: received on the first, sold on the second, taken
// back or bought again on the third. The sales-return entry expects the bill number
// XS202503020001, which carries the date Mar2.
const QDate Mar1(2025, 3, 1), Mar2(2025, 3, 2), Mar3(2025, 3, 3);

// How a writing stands to the handset kept.
enum class Kind { Folded, Refused };

// One way of writing the serial. The name does double duty: it goes into the test's name and is
// the key by which an entry's `otherwise` finds its exception, so it must be unique, and renaming
// one means renaming it there too.
struct Writing {
    const char* name;
    QString text;
    Kind kind;
};

const Writing Writings[] = {
    {"lower case", u"qx01-a7b"_s, Kind::Folded},
    {"full width", u"\uFF31\uFF38\uFF10\uFF11\uFF0D\uFF21\uFF17\uFF22"_s, Kind::Folded},
    {"zero-width space inside", u"QX01\u200B-A7B"_s, Kind::Folded},
    {"soft hyphen after", u"QX01-A7B\u00AD"_s, Kind::Folded},
    {"byte order mark before, lower case", u"\uFEFFqx01-a7b"_s, Kind::Folded},
    {"tab before, no-break space after", u"\tQX01-A7B\u00A0"_s, Kind::Folded},
    {"variation selector inside", u"QX01-A7\uFE0FB"_s, Kind::Folded},
    {"combining grapheme joiner inside", u"QX01\u034F-A7B"_s, Kind::Folded},
    {"Hangul filler after", u"QX01-A7B\u3164"_s, Kind::Folded},
    {"Braille blank after", u"QX01-A7B\u2800"_s, Kind::Folded},
    {"line separator after", u"QX01-A7B\u2028"_s, Kind::Folded},
    {"space inside", u"QX01 -A7B"_s, Kind::Refused},
    {"no-break space inside", u"QX01\u00A0-A7B"_s, Kind::Refused},
    {"line separator inside", u"QX01-\u2028A7B"_s, Kind::Refused},
    {"Cyrillic A", u"QX01-\u04107B"_s, Kind::Refused},
    {"Greek Chi", u"Q\u03A701-A7B"_s, Kind::Refused},
    {"combining accent", u"QX01-A7B\u0301"_s, Kind::Refused},
};

// What the shop holds when an entry is tried.
enum class State { Empty, InStock, Sold };

// Declared ahead because an Entry's function takes the fixture by reference, while the fixture is
// defined only further down.
class SerialEntryTest;

// One place that takes a serial, with what it should answer. `run` gives back a single string
// whether the place refused or accepted, so one comparison serves both outcomes.
struct Entry {
    const char* name;
    // Paths below src/ with forward slashes, spelled exactly as the directory walk in
    // EveryFileThatTakesASerialIsListed yields them; a different spelling would leave the file
    // reported as missing.
    QStringList sources; // the files whose code takes the serial here
    // prepare() brings the shop to this state before `run` is called, so `run` may rely on it.
    State state;
    // What the operator or the caller meets: a refusal's words, or what was
    // found or written.
    std::function<QString(SerialEntryTest&, const QString& typed)> run;
    // Either the kept serial, a count, a warehouse or a refusal naming the handset: whatever shows
    // that the writing was taken for the handset kept.
    QString folded;  // for a writing of the handset
    QString refused; // for another serial: "{fault}" SerialFault's words, "{form}" its form
    // What a writing meets here unlike the others, by the writing's name.
    QHash<QString, QString> otherwise = {};
};

// Joins the staged lines' serials with commas in the order they were staged, so that a memo split
// in two shows up as "QX01-,A7B". With nothing staged the result is empty.
QString stagedSerials(Db& db) {
    QStringList out;
    for (const Row& r : db.query(u"select ch_id from templssp order by id"_s).rows)
        out << r.text(u"ch_id");
    return out.join(u',');
}

// The shop, the scripted dialogs and the helpers that the entries use. Everything is public
// because the entries' lambdas are not members and reach in from outside.
class SerialEntryTest : public ::testing::Test {
public:
    Db& db() { return program.db(); }

    // The states build on each other: Empty has the seeded masters only, InStock adds the receipt
    // of the handset, and Sold sells that same handset afterwards. `sale` is filled only for Sold,
    // so an entry that uses it must ask for that state.
    void prepare(State state) {
        shop.seedShop();
        // The repair entries name this employee as the one who takes the phone in.
        db().execScript(uR"(
            insert into ygxx (gh, xm, pyjm) values ('901', '张三', 'ZS');
        )"_s);
        if (state == State::Empty)
            return;
        // Received from the supplier that phone() uses by default; the return, sale and transfer
        // entries count on finding the handset under that supplier.
        shop.receive(u"甲"_s, {phone(Kept)}, {}, Mar1);
        if (state == State::Sold)
            sale = shop.sell({phone(Kept, "999")}, {}, Mar2);
    }

    // A goods line for one handset. The supplier matters as much as the serial, since the refusals
    // for goods no longer in stock name both; only the buy-back entry passes another one.
    Goods phone(const QString& serial, const char* price = "800", const QString& supplier = u"甲"_s) const {
        return {u"P1"_s, price, 1, serial, supplier};
    }
    // Empty when the save went through, the refusal's words otherwise. The entries test for empty
    // before they read the tables, because after a refusal there is nothing new to read.
    static QString refusal(const std::function<void()>& save) { return RefusalOf(save); }
    // Empty when no message was shown, which the window entries take as success and then read the
    // database instead.
    QString lastMessage() const { return messages.shown().isEmpty() ? QString() : messages.last().text; }
    QString firstMessage() const {
        return messages.shown().isEmpty() ? QString() : messages.shown().front().text;
    }
    // Counts are turned into text so that an entry can return them as they are or string several
    // together, as "11" for two look-ups that each found one row.
    QString count(const QString& sql, const QVariantList& params = {}) {
        return QString::number(db().count(sql, params));
    }
    // The rows of a grid of `window`.
    static QString rows(QWidget* window, const QString& grid = u"DBGridEh1"_s) {
        // Counts the rows of the data set behind the grid, not what happens to be painted.
        return QString::number(Find<DataGrid>(window, grid)->dataSet()->rowCount());
    }
    // The key press goes straight to the box, so the result does not depend on which control has
    // the focus.
    static void enter(QWidget* box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        Settle();
    }
    // The goods row of a picker picked by double click, the serial typed in
    // its line dialog's serial box and the line taken: the first message, or
    // the serials staged.
    QString tick(PickerFrame& picker, const QString& typed) {
        // Shared by the sale and the transfer picker. The caller has to set the picker's global
        // inputs before it constructs the picker, because they are not passed here.
        picker.show();
        Settle();
        // The step is queued before the double click, since that click is what opens the dialog
        // the step works in.
        modals.then([&](QDialog& d) {
            Type(Find(&d, u"Edtch"_s), typed);
            // Enter makes the dialog look for the serial and tick it; OK then takes what is
            // ticked.
            enter(Find(&d, u"Edtch"_s));
            Click(Find(&d, u"Btnok"_s));
        });
        // The signal is emitted directly for the first row, where the one handset received by
        // prepare() is expected.
        emit Find<DataGrid>(&picker, u"DBGridEh1"_s)->rowDoubleClicked(0);
        Settle();
        // The first message and not the last: the search's answer comes before anything that
        // pressing OK may add, and it is the answer the entry expects.
        return firstMessage().isEmpty() ? stagedSerials(db()) : firstMessage();
    }

    // The repair intake, open on the orders' list.
    Tfrmwxsl_sl& intake() {
        // The window is built on a reference to this data set, so both are kept as members and
        // outlive the call; a local data set would be gone while the entry still works in the
        // returned window.
        orders = std::make_unique<DataSet>(db());
        orders->setTable(u"wxd"_s);
        orders->open(u"select * from wxd order by id"_s);
        intakeWindow = std::make_unique<Tfrmwxsl_sl>(*orders);
        intakeWindow->show();
        Settle();
        return *intakeWindow;
    }

    // The order of these members matters. `program` comes first because `shop` is built from its
    // database, and members are destroyed in reverse, so the database goes last. `orders` stands
    // before `intakeWindow` so that the window is destroyed before the data set it refers to.
    TempProgram program;
    std::unique_ptr<DataSet> orders;
    std::unique_ptr<Tfrmwxsl_sl> intakeWindow;
    MsgScript messages;
    ModalScript modals;
    ShopDriver shop{program.db()};
    // The number of the bill prepare() saved for State::Sold, which the sales-return entry takes
    // the phone back from; empty in the other states.
    QString sale;
};

// Built once, on the first call. The test names and the list of cases are made from it before a
// fixture exists, so an entry may hold only plain values and functions that are handed the fixture
// when they run. Cases point into the list by index, so it must stay as it is once built.
const QList<Entry>& Entries() {
    using T = SerialEntryTest;
    static const QList<Entry> entries = {
        // ---- Logic saves ---------------------------------------------------------
        {"receipt of a handset in stock",
         {u"purchase/logic/receipt_save.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // Another supplier delivers a handset that is already in the store. Every writing
             // must be refused here: the folded ones as the handset in stock, the others for the
             // character at fault.
             return T::refusal([&] { t.shop.receive(u"乙"_s, {t.phone(w)}, {}, Mar2); });
         },
         u"串号“QX01-A7B”已在库存中，不能保存！"_s,
         u"{fault}"_s},
        {"receipt buying a handset back",
         {u"purchase/logic/buyback.cpp"_s},
         State::Sold,
         [](T& t, const QString& w) {
             // The same handset comes in again after its sale, on a later day and at a price of
             // its own, which the program takes as buying it back.
             const QString refused =
                 T::refusal([&] { t.shop.receive(u"乙"_s, {t.phone(w, "700", u"乙"_s)}, {}, Mar3); });
             // Two facts in one string: "0 QX01-A7B" says that no sold line is left and that the
             // handset is in stock again under the kept serial, not under the writing typed.
             return refused.isEmpty() ? t.count(u"select count(*) from xsspinfo"_s) + u' ' +
                                            t.db().scalar(u"select ch_id from spch"_s).toString()
                                      : refused;
         },
         u"0 QX01-A7B"_s,
         u"{fault}"_s},
        {"new goods received from the receipt window",
         {u"purchase/frmcgrk_new_add.cpp"_s, u"purchase/logic/newgoods.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // The new-goods dialog is given this category by name, so it has to exist before the
             // window opens.
             t.db().exec(
                 u"insert into splb (id, pid, lb_name, pyjm, haschild) values (90, 0, '手机', 'SJ', 0)"_s);
             Tfrmcgrk receipt;
             receipt.show();
             Settle();
             // Queued before the button is clicked, because the click opens the dialog that this
             // step fills in and saves.
             t.modals.then([&](QDialog& d) {
                 Type(Find(&d, u"Edtspbh"_s), u"N1"_s);
                 Type(Find(&d, u"Edtspmc"_s), u"新机"_s);
                 Type(Find(&d, u"Cmblb"_s), u"手机"_s);
                 Type(Find(&d, u"Edtjj"_s), u"800"_s);
                 // A memo that takes several serials, one a line. That is why a line separator
                 // inside is not refused here but ends a serial: "QX01-" and "A7B" are two valid
                 // new ones, and the entry's exception expects the first.
                 Type(Find(&d, u"Meoch"_s), w);
                 Click(Find(&d, u"Btnsave"_s));
             });
             Click(Find(&receipt, u"BtnAddNew"_s));
             return t.lastMessage().isEmpty()
                        ? t.db().scalar(u"select ch_id from rkinfo where spbh='N1'"_s).toString()
                        : t.lastMessage();
         },
         u"串号：QX01-A7B与数据库中已有串号重复！请检查。"_s,
         u"{fault}"_s,
         {{u"line separator inside"_s, u"QX01-"_s}}},
        {"purchase return",
         {u"purchase/logic/return_save.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // The return itself does not name a faulty character. It looks the serial up in the
             // stock, so a refused writing is answered with the normal form that was not found,
             // hence {form} rather than {fault}.
             const QString refused =
                 T::refusal([&] { t.shop.returnToSupplier(u"甲"_s, {t.phone(w)}, {}, Mar2); });
             // "0" means that the handset has left the stock; a writing that was accepted but
             // matched no stock row would leave 1.
             return refused.isEmpty() ? t.count(u"select count(*) from spch"_s) : refused;
         },
         u"0"_s,
         u"串号“{form}”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！"_s},
        {"sale",
         {u"sales/logic/sales_save.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             const QString refused = T::refusal([&] { t.shop.sell({t.phone(w, "999")}, {}, Mar2); });
             // The serial is read back from the saved line, which shows that the bill holds the
             // kept writing and not the one typed.
             return refused.isEmpty() ? t.db().scalar(u"select ch_id from xsspinfo"_s).toString() : refused;
         },
         Kept,
         u"串号“{form}”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！"_s},
        {"sales return",
         {u"sales/logic/sales_return_save.cpp"_s},
         State::Sold,
         [](T& t, const QString& w) {
             // Taken back against the bill prepare() saved. On success the serial is read from the
             // stock, where the handset must be again under its kept writing.
             const QString refused =
                 T::refusal([&] { t.shop.takeBack(t.sale, {t.phone(w, "999")}, {}, Mar3); });
             return refused.isEmpty() ? t.db().scalar(u"select ch_id from spch"_s).toString() : refused;
         },
         Kept,
         u"串号“{form}”（商品编号：P1）在客户“王五”的销售单“XS202503020001”中已没有可退记录，不能保存！"_s},
        {"transfer",
         {u"stock/logic/transfer_save.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             const QString refused = T::refusal([&] { t.shop.transfer({t.phone(w)}, Mar2); });
             // Reads where the handset is now: the branch if it moved, still the store if the
             // transfer was saved without finding it.
             return refused.isEmpty() ? t.db().scalar(u"select ck from spch"_s).toString() : refused;
         },
         Branch,
         u"串号“{form}”（商品编号：P1）已不在调出仓库“总仓”中，可能已售出或调出，不能保存！"_s},
        {"the till's scan",
         {u"sales/logic/pos.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // The till hands back its words as a return value, empty when the scan was taken, so
             // this goes without refusal().
             const QString refused = t.shop.enter(NextPosSaleNo(t.db(), Mar2, u"PC-A"_s), w);
             return refused.isEmpty() ? t.db().scalar(u"select ch_id from temp_xsinfo"_s).toString()
                                      : refused;
         },
         Kept,
         u"找不到符合条件的商品资料！"_s},
        {"repair intake of another phone",
         {u"repair/logic/repair.cpp"_s},
         State::Empty,
         [](T& t, const QString& w) {
             // Nothing has been received in this state, so the kept serial cannot come from a
             // look-up; it can only come from folding the writing itself.
             DataSet orders(t.db());
             orders.setTable(u"wxd"_s);
             orders.open(u"select * from wxd order by id"_s);
             RepairIntake in;
             // Marks the phone as one the shop did not sell, the path on which the serial is free
             // input and has to be checked for its characters.
             in.soldHere = false;
             in.number = u"WX202503030001"_s;
             in.intakeDate = Mar3;
             in.handler = u"张三"_s;
             in.customer = Customer;
             in.goodsName = u"手机"_s;
             in.serial = w;
             const QString refused = T::refusal([&] { SaveRepairIntake(orders, in); });
             return refused.isEmpty() ? t.db().scalar(u"select ch_id from wxd"_s).toString() : refused;
         },
         Kept,
         u"{fault}"_s},
        // ---- Look-ups -----------------------------------------------------------------
        {"a serial looked up whole and in part",
         {u"masterdata/logic/searchwhere.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // One digit for each mode, exact first: "11" when both find the handset's one
             // movement row, "00" when neither does. "10" or "01" would show that the two modes
             // fold differently.
             QString found;
             for (const MatchMode mode : {MatchMode::Exact, MatchMode::Fuzzy}) {
                 const SearchCondition c = SearchWhereBuilder(mode).serial(u"ch_id"_s, w).result();
                 found += t.count(u"select count(*) from spzhd where "_s + c.where, c.params);
             }
             return found;
         },
         u"11"_s,
         u"00"_s},
        {"the writing a handset is kept under",
         {u"app/logic/serials.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) { return StoredSerial(t.db(), w); },
         Kept,
         u"{form}"_s},
        // ---- Removals of bills saved under the writing ------------------------------------
        {"removal of a sale",
         {u"sales/logic/sales_remove.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // The bill is first saved under the writing and then removed, so the removal has to
             // find the handset again from what the save stored. A refused writing ends at the
             // save, with the save's words, and never reaches the removal.
             QString no;
             const QString refused = T::refusal([&] { no = t.shop.sell({t.phone(w, "999")}, {}, Mar2); });
             if (!refused.isEmpty())
                 return refused;
             RemoveSalesOut(t.db(), no);
             // The removal must have put the handset back into stock, under the kept serial.
             return t.db().scalar(u"select ch_id from spch"_s).toString();
         },
         Kept,
         u"串号“{form}”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！"_s},
        {"removal of a purchase return",
         {u"purchase/logic/bill_remove.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             QString no;
             const QString refused =
                 T::refusal([&] { no = t.shop.returnToSupplier(u"甲"_s, {t.phone(w)}, {}, Mar2); });
             if (!refused.isEmpty())
                 return refused;
             // Undoes the return just saved; an empty result afterwards would mean that the
             // handset did not come back into stock.
             RemovePurchaseReturn(t.db(), no);
             return t.db().scalar(u"select ch_id from spch"_s).toString();
         },
         Kept,
         u"串号“{form}”（商品编号：P1）已不在仓库“总仓”中供货商“甲”的库存里，可能已售出或调出，不能保存！"_s},
        {"removal of a transfer",
         {u"stock/logic/transfer_remove.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             QString no;
             const QString refused = T::refusal([&] { no = t.shop.transfer({t.phone(w)}, Mar2); });
             if (!refused.isEmpty())
                 return refused;
             removeTransfer(t.db(), no);
             // The store and not the branch: the removal must have moved the handset back to where
             // the transfer took it from.
             return t.db().scalar(u"select ck from spch"_s).toString();
         },
         Store,
         u"串号“{form}”（商品编号：P1）已不在调出仓库“总仓”中，可能已售出或调出，不能保存！"_s},
        // ---- Windows ---------------------------------------------------------------------
        {"receipt picker: serials typed or pasted",
         {u"purchase/linefields.cpp"_s, u"purchase/frmrksp_select_add.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // The dialog takes its bill number and its staged lines from globals, so these are
             // set and opened before it is constructed.
             CgrkPickBillNo = u"RK202503020001"_s;
             DM->FDQy_Temp->setTable(u"templssp"_s);
             DM->FDQy_Temp->open(u"select * from templssp order by id"_s);
             Tfrmrksp_select_add dlg;
             ReceiptLineValues v;
             v.spbh = u"P1"_s;
             v.spmc = u"P1"_s;
             v.price = u"800"_s;
             dlg.fill(v);
             dlg.show();
             Settle();
             // As in the new-goods memo, a line separator inside ends a serial. The two halves are
             // staged as two lines, which is the "QX01-,A7B" of the exception.
             Type(Find(&dlg, u"MeoCh"_s), w);
             Click(Find(&dlg, u"Btnok"_s));
             return t.lastMessage().isEmpty() ? stagedSerials(t.db()) : t.lastMessage();
         },
         u"串号：QX01-A7B与数据库中已有串号重复！请检查。"_s,
         u"{fault}"_s,
         // A list takes a line break of any kind as the end of a serial.
         {{u"line separator inside"_s, u"QX01-,A7B"_s}}},
        {"receipt picker: a staged line's serial changed",
         {u"purchase/frmrksp_select_edit.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // A line staged earlier under another serial, QX09, which the dialog is to change
             // into the writing typed. It carries this computer's name, as staged lines belong to
             // a computer.
             t.db().exec(u"insert into templssp (spbh, spmc, jhj, sl, zje, ch_id, computer) values "
                         u"('P1', 'P1', 800, 1, 800, 'QX09', ?)"_s,
                         {LocalComputerName()});
             RkspEditFromBill = false;
             DM->FDQy_Temp->setTable(u"templssp"_s);
             DM->FDQy_Temp->open(u"select * from templssp order by id"_s);
             // The values to edit are read from the current row, so the row has to be chosen
             // before fill().
             DM->FDQy_Temp->setCurrent(0);
             Tfrmrksp_select_edit dlg;
             dlg.fill(ReceiptLineValuesOf(t.db(), DM->FDQy_Temp->currentRow()));
             dlg.show();
             Settle();
             Type(Find(&dlg, u"Edtch"_s), w);
             Click(Find(&dlg, u"Btnok"_s));
             // Every writing should end in a message here. "QX09" as the result would mean that
             // the dialog neither changed the line nor said why. This box holds one serial, so a
             // line separator inside is a fault here and not a break as in the memo.
             return t.lastMessage().isEmpty() ? stagedSerials(t.db()) : t.lastMessage();
         },
         u"您输入的串号：QX01-A7B与数据库中已经重复！请检查。"_s,
         u"{fault}"_s},
        {"sale picker: a serial ticked by typing it",
         {u"purchase/stocklinedialog.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // Bill number and warehouse are globals, set before the picker is constructed; the
             // handset was received into this warehouse.
             XsckPickBillNo = u"XS202503020001"_s;
             XsckPickWarehouse = Store;
             Tfrmxssp_select picker;
             return t.tick(picker, w);
         },
         Kept,
         u"没有找到这个串号：{form}！"_s},
        {"transfer picker: a serial ticked by typing it",
         {u"stock/transferlinedialog.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             // The warehouse goods are moved out of, the one that holds the handset; set before
             // the picker is constructed.
             DbSourceWarehouse = Store;
             Tfrmdbsp_select picker;
             return t.tick(picker, w);
         },
         Kept,
         u"没有找到这个串号：{form}！"_s},
        {"sales-return picker: its serial search box",
         {u"purchase/pickerframe.cpp"_s},
         State::Sold,
         [](T&, const QString& w) {
             // The customer whose purchases may be returned, the one prepare() sold to. With
             // another one the list would be empty whatever was typed.
             XsthPickCustomer = Customer;
             Tfrmxsth_select picker;
             picker.show();
             Settle();
             Type(Find(&picker, u"Edtch"_s), w);
             T::enter(Find(&picker, u"Edtch"_s));
             // One sold line when the writing finds the handset, none when it does not; a look-up
             // raises no refusal.
             return T::rows(&picker);
         },
         u"1"_s,
         u"0"_s},
        {"repair intake: the sold phone's serial",
         {u"repair/frmwxsl_sl.cpp"_s},
         State::Sold,
         [](T& t, const QString& w) {
             Tfrmwxsl_sl& intake = t.intake();
             Type(Find(&intake, u"Edtch"_s), w);
             T::enter(Find(&intake, u"Edtch"_s));
             // The customer's name in the label is the proof that the sale was found, since it is
             // filled in from there and not typed.
             return t.lastMessage().isEmpty() ? Find<QLabel>(&intake, u"Lblkhmc"_s)->text() : t.lastMessage();
         },
         Customer,
         u"在销售商品中没有该符合该串号条件的商品！"_s},
        {"repair intake: another phone",
         {u"repair/frmwxsl_sl.cpp"_s},
         State::Empty,
         [](T& t, const QString& w) {
             // The boxes for a phone not sold here, filled as far as the intake needs them, so
             // that the serial is the only thing left that can be refused.
             Tfrmwxsl_sl& intake = t.intake();
             Type(Find(&intake, u"Edtqtch"_s), w);
             Type(Find(&intake, u"Edtqtname"_s), Customer);
             Type(Find(&intake, u"Edtqtspmc"_s), u"手机"_s);
             Find<QComboBox>(&intake, u"Cmbqtjsr"_s)->setEditText(u"张三"_s);
             Click(Find(&intake, u"Btnqtok"_s));
             // Message and stored serial together. After a refusal no order exists, so the second
             // half is empty and the expected text "{fault} " ends in the blank between them.
             return t.lastMessage() + u' ' + t.db().scalar(u"select ch_id from wxd"_s).toString();
         },
         u"其它手机维修受理成功！ QX01-A7B"_s,
         u"{fault} "_s},
        {"repair intake: the sold-phone picker's search",
         {u"repair/frmwxsl_sl_select.cpp"_s},
         State::Sold,
         [](T&, const QString& w) {
             Tfrmwxsl_sl_select picker;
             picker.show();
             Settle();
             // The box searches by whichever criterion is chosen, so the serial has to be chosen
             // before the search runs.
             Find<QComboBox>(&picker, u"CmbTj"_s)->setCurrentText(u"串号"_s);
             Type(Find(&picker, u"EdtSearch"_s), w);
             Click(Find(&picker, u"SearchBtn"_s));
             return T::rows(&picker);
         },
         u"1"_s,
         u"0"_s},
        {"serial history",
         {u"stock/frmviewch_history.cpp"_s},
         State::Sold,
         [](T&, const QString& w) {
             Tfrmviewch_history history;
             history.show();
             Settle();
             Find<QLineEdit>(&history, u"EdtCh"_s)->setText(w);
             Find<QCheckBox>(&history, u"CheckBox1"_s)->setChecked(false);
             Click(Find(&history, u"BtnSearch"_s));
             // A search that never opened its query gives -1 and so is told apart from one that
             // ran and found nothing. The 2 expected for the handset are its receipt and its sale.
             return QString::number(DM->FDQuery1->isOpen() ? DM->FDQuery1->rowCount() : -1);
         },
         u"2"_s,
         u"0"_s},
        {"a list's search by one criterion",
         {u"masterdata/criterionsearch.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             CriterionSearchConfig config;
             // The serial kind is what makes the dialog fold the text typed; the column name alone
             // does not say so.
             config.criteria = {{u"串号"_s, u"ch_id"_s, Criterion::Kind::Serial}};
             QString found;
             // The dialog hands its condition to this function, which runs it against the stock
             // the way a list would.
             CriterionSearchDialog dlg(config, [&](const SearchCondition& c) {
                 found = t.count(u"select count(*) from spch where "_s + c.where, c.params);
                 return true;
             });
             dlg.show();
             Settle();
             Find<QComboBox>(&dlg, u"TiaoJianCmb"_s)->setCurrentIndex(0);
             Type(Find(&dlg, u"SearchStrEdt"_s), w);
             dlg.search();
             // Stays empty if the dialog never called the function, which differs from the "0" of
             // a search that found nothing and so fails the case.
             return found;
         },
         u"1"_s,
         u"0"_s},
        {"the serial distribution's search",
         {u"masterdata/searchdialog.cpp"_s},
         State::InStock,
         [](T& t, const QString& w) {
             QString found;
             // The condition goes through the function as in the entry above, but the search is
             // started by the dialog's own button.
             Tfrmchsearch_search dlg([&](const SearchCondition& c) {
                 found = t.count(u"select count(*) from spch where "_s + c.where, c.params);
                 return true;
             });
             dlg.show();
             Settle();
             Type(Find(&dlg, u"Edtch"_s), w);
             Click(Find(&dlg, u"BtnSearch"_s));
             return found;
         },
         u"1"_s,
         u"0"_s},
    };
    return entries;
}

// Works out the answer in three steps: an exception for this writing comes first, then the one
// text for all folded writings, and otherwise the refusal with its placeholders filled in.
QString expected(const Entry& e, const Writing& w) {
    if (const auto it = e.otherwise.constFind(QString::fromUtf8(w.name)); it != e.otherwise.cend())
        return *it;
    if (w.kind == Kind::Folded)
        return e.folded;
    QString s = e.refused;
    // The fault and the form come from the same functions the program uses, so the entries need
    // not spell them out for every character. An entry without placeholders, such as the till's,
    // keeps its words unchanged.
    return s.replace(u"{fault}"_s, SerialFault(w.text)).replace(u"{form}"_s, NormalSerial(w.text));
}

// Indexes into Entries() and Writings rather than copies, which keeps the parameter small and
// leaves the names in one place.
struct Case {
    qsizetype entry, writing;
};

QString caseName(const Case& c) {
    QString name =
        QString::fromUtf8(Entries()[c.entry].name) + u'_' + QString::fromUtf8(Writings[c.writing].name);
    // googletest takes only letters, digits and underscores in a test's name and wants each name
    // once. Each run of other characters becomes one underscore: "the till's scan" with "lower
    // case" gives the_till_s_scan_lower_case. Names that differ only in punctuation would collide.
    name.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"_"_s);
    return name;
}

// Every entry with every writing, entry by entry: 25 entries and 17 writings make 425 cases. A new
// row in either table multiplies by itself.
QList<Case> everyCase() {
    QList<Case> out;
    for (qsizetype e = 0; e < Entries().size(); ++e)
        for (qsizetype w = 0; w < qsizetype(std::size(Writings)); ++w)
            out.append({e, w});
    return out;
}

// Kept apart from the plain fixture so that the entries' functions need to know only
// SerialEntryTest and nothing of the parameters.
class SerialEntryCase : public SerialEntryTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SerialEntryCase, TakesTheWritingAsThePersonMeantIt) {
    const Entry& e = Entries()[GetParam().entry];
    const Writing& w = Writings[GetParam().writing];
    prepare(e.state);
    const QString got = e.run(*this, w.text);
    // Compared as std::string so that a failure prints readable text. The messages shown are added
    // because the string alone may not tell which dialog answered.
    EXPECT_EQ(got.toStdString(), expected(e, w).toStdString())
        << "messages: " << messages.texts().join(u" | "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EntriesAndWritings, SerialEntryCase, ::testing::ValuesIn(everyCase()),
                         [](const auto& c) { return caseName(c.param).toStdString(); });

// The files whose code takes a serial from what an operator typed, scanned
// or pasted, or from a row, and compares, looks up or writes it: each is
// the source of an entry above, or only hands serials on to one that is.
TEST(SerialEntries, EveryFileThatTakesASerialIsListed) {
    // Finds calls by their text: a listed name followed by a bracket, or `.serial(` with an
    // argument begun, so a bare `.serial()` does not count. The pieces are one pattern, and the
    // bar ending a piece joins it to the next; a bar left at the end of the last name would add an
    // empty choice that matches every call.
    static const QRegularExpression takes(
        uR"(\b(NormalSerial|StoredSerials?|SerialParamsOf|SerialParams|SerialIs|SerialLike|SameHandset|)"
        uR"(NewSerialFault|RefuseNewSerialFaults|FirstSerialInStock|FirstDuplicateSerial|FirstRepeatedLine|)"
        uR"(CheckSerialMemo|SerialWritings)\s*\(|\.serial\(\w)"_s);
    // What serves the entries: the form and the look-ups themselves, the
    // drafts and the movement checks every save and removal above goes
    // through, the checker and the upgrade (tested apart).
    // The checks of a bill's or a till's lines before the save (whose logic
    // is listed) take serials from rows, as does the sales-return picker.
    const QStringList serving = {u"kit/text/serial.cpp"_s,
                                 u"purchase/logic/drafts.cpp"_s,
                                 u"purchase/logic/serialmemo.cpp"_s,
                                 u"purchase/logic/movementcheck.cpp"_s,
                                 u"stock/logic/transfer_moves.cpp"_s,
                                 u"sales/logic/paidprice.cpp"_s,

                                 u"purchase/billframe.cpp"_s,
                                 u"sales/frmxsck_pos.cpp"_s,
                                 u"sales/frmxsth_select_add.cpp"_s,
                                 u"analysis/logic/invariants.cpp"_s,
                                 u"app/logic/olderbills.cpp"_s,
                                 u"app/logic/upgrade.cpp"_s};
    QSet<QString> listed;
    for (const Entry& e : Entries())
        for (const QString& source : e.sources)
            listed.insert(source);
    QStringList missing;
    // The slash at the end belongs to the prefix, so that cutting it off leaves
    // "sales/logic/pos.cpp", the spelling used in both lists.
    const QString src = SourceDir() + u"/src/"_s;
    // Only .cpp files are walked, so code in a header that takes a serial is not held to the list.
    QDirIterator it(src, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // Stops the test at a file that cannot be read; going on would pass over it as if it took
        // no serial.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString file = path.mid(src.size());
        if (takes.match(QString::fromUtf8(f.readAll())).hasMatch() && !listed.contains(file) &&
            !serving.contains(file))
            missing << file;
    }
    // The directory walk gives no fixed order; sorted, the failure reads the same on every
    // machine.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

// A serial column is compared with a value only through its one form
// (app/logic/serials.h), which finds the handset in any writing the shop
// keeps; and every search box over one is a serial's box.
TEST(SerialEntries, NoSerialIsComparedAsPlainText) {
    // Matches a serial column set against a bound value, such as "ch_id = ?" or "a.ch_id like ?".
    // Two columns compared with each other, as in a join, are left alone.
    static const QRegularExpression compared(uR"(ch_id\s*(=|<>|like)\s*\?)"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    // A search box described by three literals, the last a column ending in ch_id, with or without
    // a table's prefix.
    static const QRegularExpression searchBox(
        uR"((SearchBox|TextField|text)\(u"\w+"_s, u"[^"]*"_s, u"[\w.]*ch_id"_s\))"_s);
    QStringList found;
    const QString src = SourceDir() + u"/src/"_s;
    QDirIterator it(src, {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Both patterns are tried on one line at a time, which gives the line number for the
        // report; a comparison broken over two lines is not seen.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& l = lines[i];
            // A line's serial written as the shop keeps it.
            if (compared.match(l).hasMatch() && !l.contains(u", ch_id=?"_s))
                found << u"%1:%2: %3"_s.arg(path.mid(src.size())).arg(i + 1).arg(l.trimmed());
            // The mark for a serial's box has to stand on the very next line, in this spelling.
            // value() gives an empty string past the last line, so a box at the end of a file is
            // reported and does not read beyond the list.
            if (searchBox.match(l).hasMatch() && !lines.value(i + 1).contains(u".serial = true"_s))
                found << u"%1:%2: %3"_s.arg(path.mid(src.size())).arg(i + 1).arg(l.trimmed());
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
