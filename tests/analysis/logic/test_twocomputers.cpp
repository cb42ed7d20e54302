// Two computers on one shop file for a year: the second starts bills under
// the numbers the first is about to save, saves some of them (bumped to the
// next number), leaves some as drafts and moves some to the next day's
// number. After every action the shop is sound, and every reader of saved
// lines sees exactly the rows the saves wrote, never a draft.
#include "analysis/logic/enquiries.h"
#include "analysis/logic/invariants.h"
#include "app/logic/savedlines.h"
#include "support/logic/shopdriver.h"
#include "support/logic/support.h"

#include <random>

using namespace Qt::StringLiterals;
using namespace shop;

namespace {

// The rows of every line table that a save wrote, by table and id, with
// their bill number: the rows that gained their date in an action (a save
// dates each line it writes), until a removal deletes them.
class WrittenLines {
public:
    void before(Db& db) { before_ = dated(db); }
    void after(Db& db) {
        const QMap<QString, QString> now = dated(db);
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!before_.contains(it.key()))
                written_.insert(it.key(), it.value());
        for (auto it = written_.begin(); it != written_.end();)
            it = now.contains(it.key()) ? std::next(it) : written_.erase(it);
        before_ = now;
    }
    const QMap<QString, QString>& rows() const { return written_; }
    qint64 count(QStringView table, const QString& number) const {
        qint64 n = 0;
        for (auto it = written_.begin(); it != written_.end(); ++it)
            n += it.key().startsWith(table.toString() + u':') && it.value() == number;
        return n;
    }

private:
    static QMap<QString, QString> dated(Db& db) {
        QMap<QString, QString> out;
        for (const SavedLineView& v : SavedLineViews)
            for (const Row& r :
                 db.query(u"select id, %2 as no from %1 where %3 is not null"_s.arg(v.table, v.number, v.date))
                     .rows)
                out.insert(v.table.toString() + u':' + r.text(u"id"), r.text(u"no"));
        return out;
    }
    QMap<QString, QString> before_, written_;
};

// What the readers of saved lines show, against what the saves wrote.
QStringList CheckSavedLineReaders(Db& db, const WrittenLines& written) {
    QStringList out;
    // The lists' detail grids, prints and removals read the views.
    QMap<QString, QString> seen;
    for (const SavedLineView& v : SavedLineViews)
        for (const Row& r : db.query(u"select id, %2 as no from %1"_s.arg(v.name, v.number)).rows)
            seen.insert(v.table.toString() + u':' + r.text(u"id"), r.text(u"no"));
    for (auto it = seen.begin(); it != seen.end(); ++it)
        if (written.rows().value(it.key()) != it.value())
            out << u"%1 (%2): read as saved, not written by a save"_s.arg(it.key(), it.value());
    for (auto it = written.rows().begin(); it != written.rows().end(); ++it)
        if (!seen.contains(it.key()))
            out << u"%1 (%2): written by a save, not read"_s.arg(it.key(), it.value());

    // A single bill's print totals its lines: the header's amount due.
    struct Money {
        const char* header;
        const char* due;
        const SavedLineView* lines;
    };
    for (const Money& m : {Money{"rkd", "yfje", &SavedReceiptLines}, Money{"thd", "ytje", &SavedReturnLines},
                           Money{"xsd", "ysje", &SavedSalesLines}, Money{"xsthd", "yfje", &SavedSalesReturnLines}})
        for (const Row& r :
             db.query(u"select * from (select h.%3 as no, h.%2 as due, (select coalesce(sum(l.zje),0) from %4 l "
                      u"where l.%3=h.%3) as total from %1 h) where abs(due-total)>=0.00005"_s.arg(
                          QString::fromLatin1(m.header), QString::fromLatin1(m.due), m.lines->number,
                          m.lines->name))
                 .rows)
            out << u"%1 %2: due %3, printed total %4"_s.arg(QString::fromLatin1(m.header), r.text(u"no"),
                                                           r.money(u"due").toString(),
                                                           r.money(u"total").toString());

    // The purchase-sales-stock summary counts what the ledger moved.
    const Statement summary = StockSummary({});
    for (const Row& r : db.query(summary.sql, summary.params).rows) {
        const QString code = r.text(u"spbh");
        const auto ledger = [&](const char* mark) {
            return db.first(u"select coalesce(sum(sl),0) as sl, coalesce(sum(zje),0) as zje from spzhd "
                            u"where spbh=? and bj=?"_s,
                            {code, QString::fromLatin1(mark)});
        };
        const struct {
            const char* mark;
            const char* sl;
            const char* zje;
            int sign;
        } figures[] = {{"rk", "jhsl", "jhzje", 1}, {"tk", "thsl", "thzje", -1}, {"xs", "xssl", "xszje", 1},
                       {"ts", "tssl", "tszje", -1}};
        for (const auto& f : figures) {
            const auto l = ledger(f.mark);
            if (r.integer(QString::fromLatin1(f.sl)) != f.sign * l->integer(u"sl") ||
                r.money(QString::fromLatin1(f.zje)) != l->money(u"zje") * f.sign)
                out << u"summary %1 %2: %3 / %4, ledger %5 / %6"_s.arg(
                    code, QString::fromLatin1(f.mark), r.text(QString::fromLatin1(f.sl)),
                    r.money(QString::fromLatin1(f.zje)).toString(), l->text(u"sl"), l->money(u"zje").toString());
        }
    }

    // The employee bill enquiries list and reprint each bill's lines.
    for (const auto& [kind, header, number, lines] :
         {std::tuple{EmployeeBills::Sales, "xsd", "xsid", &SavedSalesLines},
          std::tuple{EmployeeBills::Purchases, "rkd", "rkid", &SavedReceiptLines}})
        for (const Row& r :
             db.query(u"select %2 as no from %1"_s.arg(QString::fromLatin1(header), QString::fromLatin1(number)))
                 .rows) {
            const Statement s = EmployeeBillLines(kind, EmployeeBillOut(kind), r.text(u"no"));
            const qint64 shown = qint64(db.query(s.sql, s.params).size());
            if (shown != written.count(lines->table, r.text(u"no")))
                out << u"employee bills %1: %2 lines, %3 written"_s.arg(r.text(u"no")).arg(shown).arg(
                    written.count(lines->table, r.text(u"no")));
        }
    return out;
}

TEST(TwoComputersTest, ARandomYearWithASecondComputerReadsOnlyTheSavedLines) {
    TempProgram program;
    Db& db = program.db();
    ShopDriver first(db, u"PC-A"_s), second(db, u"PC-B"_s);
    first.seedShop();
    std::mt19937 rng(2020), rival(34);
    WrittenLines written;
    const auto check = [&](const char* action) {
        written.after(db);
        if (::testing::Test::HasFailure())
            return;
        EXPECT_FALSE(db.inTransaction()) << action;
        EXPECT_EQ(CheckShopInvariants(db).join(u'\n').toStdString(), "") << action;
        EXPECT_EQ(CheckSavedLineReaders(db, written).join(u'\n').toStdString(), "") << action;
    };
    first.beforeAction = [&](const char*) { written.before(db); };
    second.beforeAction = first.beforeAction;
    first.beforeDatedAction = [&](const QDate& date) { second.startRivalBills(rival, date); };
    first.afterAction = [&](const char* action) {
        check(action);
        second.finishRivalBills(rival);
    };
    second.afterAction = check;
    first.runMonths(rng, QDate(2020, 1, 1), 12, 2);

    // The second computer saved bills, had some refused, and left drafts
    // under numbers the first one saved.
    EXPECT_GT(second.done.value(u"second computer"_s), 10);
    qint64 stranded = 0;
    for (const auto& [lines, header] : {std::pair{&SavedReceiptLines, "rkd"}, std::pair{&SavedSalesLines, "xsd"},
                                        std::pair{&SavedTransferLines, "dbd"},
                                        std::pair{&SavedStocktakingLines, "pdd"}})
        stranded += db.count(u"select count(*) from %1 l where %2 is null and exists (select 1 from %3 h "
                             u"where h.%4=l.%4)"_s.arg(lines->table, lines->date, QString::fromLatin1(header),
                                                       lines->number));
    EXPECT_GT(stranded, 0);
}

} // namespace
