/*
 * Checks that editing a customer, supplier, warehouse or employee rewrites the columns of other
 * tables that copy its key fields, and that a failed or refused edit leaves those copies alone. A
 * table of cases drives one parameterised fixture, which seeds two entries and their referring
 * rows, then opens the list dataset for SaveEntryEdit to work on. Two plain tests follow: one
 * compares the rename steps with the live schema, the other moves an employee's number and name in
 * separate edits. The list is a dataset reached through the global DM, so it is used after
 * TempProgram is built.
 */
#include "masterdata/frmckxx.h"
#include "masterdata/frmghsxx.h"
#include "masterdata/frmkhxx.h"
#include "masterdata/frmygxx.h"
#include "masterdata/logic/parties.h"
#include "support/support.h"

using namespace Qt::StringLiterals;

namespace {

// Rename steps spell tables and columns as UTF-16 literals, while the SQL is put together from
// QStrings. Without a length, fromUtf16 reads up to the terminating zero.
QString str(const char16_t* s) {
    return QString::fromUtf16(s);
}

// A dictionary's entry before and after the edit, and another entry whose
// rows no rename of the first may touch.
struct CascadeCase {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits and
    // underscores.
    const char* id;
    // A function rather than the configuration itself: it is called while a test runs, not while
    // this static table is being built.
    const DictionaryConfig& (*dictionary)();
    // A view of the program's own array, not a copy. One test relies on that when it recognises
    // the customers by the array's address.
    std::span<const RenameStep> steps;
    FieldValues before;
    FieldValues after;
    FieldValues other;
};

// The three values of a case must differ, or the counts below would run together. 张三丰 starts with
// 张三 and 华强北 with 华强, so a rewrite by part of a name would show. The quote in 王五'六 would break SQL
// that had the value pasted into it.
const CascadeCase cases[] = {
    {"customers",
     &CustomerDictionary,
     CustomerRename,
     {{u"khmc"_s, u"张三"_s}},
     {{u"khmc"_s, u"张三丰"_s}},
     {{u"khmc"_s, u"李四"_s}}},
    {"suppliers",
     &SupplierDictionary,
     SupplierRename,
     {{u"ghsmc"_s, u"华强"_s}},
     {{u"ghsmc"_s, u"华强北"_s}},
     {{u"ghsmc"_s, u"赛格"_s}}},
    {"warehouses",
     &WarehouseDictionary,
     WarehouseRename,
     {{u"ckmc"_s, u"总仓"_s}},
     {{u"ckmc"_s, u"一号仓"_s}},
     {{u"ckmc"_s, u"门店"_s}}},
    {"employees",
     &EmployeeDictionary,
     EmployeeRename,
     {{u"gh"_s, u"0001"_s}, {u"xm"_s, u"王五"_s}},
     {{u"gh"_s, u"0101"_s}, {u"xm"_s, u"王五'六"_s}},
     {{u"gh"_s, u"0002"_s}, {u"xm"_s, u"赵六"_s}}},
};

// Googletest finds this by argument type; without it a failing case would be printed as raw bytes.
void PrintTo(const CascadeCase& c, std::ostream* os) {
    *os << c.id;
}

class PartyCascadeTest : public ::testing::TestWithParam<CascadeCase> {
protected:
    const CascadeCase& c() const { return GetParam(); }
    const DictionaryConfig& dict() const { return c().dictionary(); }
    Db& db() { return tp.db(); }

    // Looks up the value an entry gives to the field that a rename step names as its key.
    static QString value(const FieldValues& v, const char16_t* key) {
        return FieldValue(v, str(key)).toString();
    }

    // Row 0 has to be the `before` entry, because the tests edit the current row and expect its
    // values there. A new case must therefore sort `before` ahead of `other` under the
    // dictionary's own order.
    void SetUp() override {
        for (const FieldValues& entry : {c().before, c().other})
            InsertEntry(db(), dict().table, entry);
        // One row naming the entry and one naming the other, per rewritten column.
        for (const RenameStep& s : c().steps) {
            // A step with `also` has two columns in one row, so both are seeded by one insert.
            // Names go in through arg, as SQL cannot bind them; values are bound.
            for (const FieldValues& entry : {c().before, c().other}) {
                if (s.also)
                    db().exec(u"insert into %1 (%2, %3) values (?, ?)"_s.arg(str(s.table), str(s.column),
                                                                             str(s.also)),
                              {value(entry, s.key), value(entry, s.alsoKey)});
                else
                    db().exec(u"insert into %1 (%2) values (?)"_s.arg(str(s.table), str(s.column)),
                              {value(entry, s.key)});
            }
        }
        // Opened after the seeding, so that the list holds both entries.
        list().setTable(dict().table);
        list().open(dict().select + u' ' + dict().order);
        list().setCurrent(0);
    }

    DataSet& list() { return *DM->FDQuery8; }
    // Looks at the step's first column only; a pair of columns needs its own query, as in the
    // first test.
    qint64 rows(const RenameStep& s, const QString& v) {
        return db().count(u"select count(*) from %1 where %2=?"_s.arg(str(s.table), str(s.column)), {v});
    }

    // Every rewritten column holds the entry's old value, untouched.
    void expectUnchanged() {
        // Each seeded row is counted by its old value and then by the new one, so a half-done
        // rewrite fails at the table named in the trace.
        for (const RenameStep& s : c().steps) {
            SCOPED_TRACE((str(s.table) + u'.' + str(s.column)).toStdString());
            EXPECT_EQ(rows(s, value(c().before, s.key)), 1);
            EXPECT_EQ(rows(s, value(c().after, s.key)), 0);
        }
        // The entry's own row is checked column by column as well.
        for (const auto& [column, v] : c().before)
            EXPECT_EQ(db().count(u"select count(*) from %1 where %2=?"_s.arg(dict().table, column), {v}), 1);
        // A transaction left open would let later statements join a save that is already over.
        EXPECT_FALSE(db().inTransaction());
    }

    TempProgram tp;
};

// For the customers each column starts with one 张三 and one 李四; after the edit it must hold no 张三,
// one 张三丰 and still one 李四.
TEST_P(PartyCascadeTest, EditRewritesEveryListedColumnAndNothingElse) {
    SaveEntryEdit(list(), c().after, dict().editor.cascade);
    for (const RenameStep& s : c().steps) {
        SCOPED_TRACE((str(s.table) + u'.' + str(s.column)).toStdString());
        EXPECT_EQ(rows(s, value(c().before, s.key)), 0);
        EXPECT_EQ(rows(s, value(c().after, s.key)), 1);
        EXPECT_EQ(rows(s, value(c().other, s.key)), 1);
        // The pair must have changed in the same row; separate counts could not tell that.
        if (s.also) {
            EXPECT_EQ(db().count(u"select count(*) from %1 where %2=? and %3=?"_s.arg(
                                     str(s.table), str(s.column), str(s.also)),
                                 {value(c().after, s.key), value(c().after, s.alsoKey)}),
                      1);
            EXPECT_EQ(db().count(u"select count(*) from %1 where %2=? and %3=?"_s.arg(
                                     str(s.table), str(s.column), str(s.also)),
                                 {value(c().other, s.key), value(c().other, s.alsoKey)}),
                      1);
        }
    }
    // The list shows the new values without being opened again here.
    for (const auto& [column, v] : c().after)
        EXPECT_EQ(list().currentRow().text(column), v.toString());
    // Still two entries: the edit updated its row and did not add another.
    EXPECT_EQ(db().count(u"select count(*) from %1"_s.arg(dict().table)), 2);
    // The customers' kept totals go with their ledger rows to the new name.
    if (c().steps.data() == std::data(CustomerRename)) {
        // A sum over no rows is null in SQL, so coalesce makes it 0. With one ledger row per
        // customer the total of 1 moves from 张三 to 张三丰, and 李四 keeps his own.
        const auto kept = [&](const FieldValues& entry) {
            return db().count(u"select coalesce(sum(n),0) from ygz_tc_kh where khmc=?"_s, {value(entry, u"khmc")});
        };
        EXPECT_EQ(kept(c().before), 0);
        EXPECT_EQ(kept(c().after), 1);
        EXPECT_EQ(kept(c().other), 1);
    }
    EXPECT_FALSE(db().inTransaction());
}

// Saves the entry over itself. Since `after` is never stored, the shared check applies as it
// stands.
TEST_P(PartyCascadeTest, UnchangedKeysRewriteNothing) {
    SaveEntryEdit(list(), c().before, dict().editor.cascade);
    expectUnchanged();
}

// The trigger aborts an update of the last step's table, so steps on other tables before it have
// already run and must be undone.
TEST_P(PartyCascadeTest, FailureInTheLastStatementLeavesEveryTableAsItWas) {
    const RenameStep& last = c().steps.back();
    db().exec(u"create trigger locked before update on %1 begin select raise(abort, 'locked'); end"_s.arg(
        str(last.table)));
    EXPECT_THROW(SaveEntryEdit(list(), c().after, dict().editor.cascade), DbError);
    expectUnchanged();
    // The row in memory must not run ahead of the database either.
    for (const auto& [column, v] : c().before)
        EXPECT_EQ(list().currentRow().text(column), v.toString());
}

// Here the entry's own table is the one that fails, which shows that the cascade and the entry are
// saved in a single transaction.
TEST_P(PartyCascadeTest, FailureOfTheEntryRowRollsTheCascadeBack) {
    db().exec(u"create trigger locked before update on %1 begin select raise(abort, 'locked'); end"_s.arg(
        dict().table));
    EXPECT_THROW(SaveEntryEdit(list(), c().after, dict().editor.cascade), DbError);
    expectUnchanged();
}

// The list was read before another computer renamed or removed the entry:
// a rename from the name on screen would leave that computer's bills under a
// name no entry has, and an edit of a removed entry would report a save.
TEST_P(PartyCascadeTest, AnEntryRenamedOrRemovedElsewhereSinceTheListWasReadIsRefused) {
    // Passing the key columns as the last argument asks for the comparison with the entry as read;
    // the other tests leave it out.
    QStringList keys;
    for (const EditKey& k : dict().editor.keys)
        keys << k.column;
    const QString first = keys.first();
    // Both statements find the entry by the first key's old value, bound below.
    const struct {
        const char* id;
        QString elsewhere;
    } elsewhere[] = {
        {"renamed", u"update %1 set %2='另一台电脑改的' where %2=?"_s.arg(dict().table, first)},
        {"removed", u"delete from %1 where %2=?"_s.arg(dict().table, first)},
    };
    for (const auto& e : elsewhere) {
        SCOPED_TRACE(e.id);
        // Never committed, so leaving the scope puts the entry back for the next variant and for
        // the plain save at the end.
        Transaction undo(db());
        db().exec(e.elsewhere, {FieldValue(c().before, first)});
        EXPECT_THROW(SaveEntryEdit(list(), c().after, dict().editor.cascade, keys), SaveRefused);
        for (const RenameStep& s : c().steps) {
            SCOPED_TRACE((str(s.table) + u'.' + str(s.column)).toStdString());
            EXPECT_EQ(rows(s, value(c().before, s.key)), 1);
            EXPECT_EQ(rows(s, value(c().after, s.key)), 0);
        }
        // No new value may appear, so a removed entry is not brought back under the new name.
        for (const auto& [column, v] : c().after)
            EXPECT_EQ(db().count(u"select count(*) from %1 where %2=?"_s.arg(dict().table, column), {v}), 0);
        for (const auto& [column, v] : c().before)
            EXPECT_EQ(list().currentRow().text(column), v.toString());
        // The refusal must leave the caller's transaction open, since the caller began it.
        EXPECT_TRUE(db().inTransaction());
    }
    // As read, the entry saves.
    SaveEntryEdit(list(), c().after, dict().editor.cascade, keys);
    EXPECT_EQ(db().count(u"select count(*) from %1 where %2=?"_s.arg(dict().table, first),
                         {FieldValue(c().after, first)}),
              1);
}

INSTANTIATE_TEST_SUITE_P(Parties, PartyCascadeTest, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.id); });

// Every column of the schema that holds such a name is rewritten, but for the
// dictionary's own table and the working copies named here; a new table
// with such a column has to join its cascade (or this list) on purpose.
struct Coverage {
    const char* id;
    std::span<const RenameStep> steps;
    // The names a value goes by across the tables. They are matched exactly, so a column with a
    // new spelling must be added here to be noticed.
    QStringList columns;
    QStringList leftAlone; // table.column
};

TEST(PartyCascadeCoverageTest, EveryColumnHoldingTheNameIsRewritten) {
    TempProgram tp;
    const Coverage coverage[] = {
        // The customers' kept totals follow their ledger rows by its triggers.
        {"customers", CustomerRename, {u"khmc"_s, u"kh"_s}, {u"khxx.khmc"_s, u"ygz_tc_kh.khmc"_s}},
        // The goods picker's staging is rebuilt at every pick.
        {"suppliers", SupplierRename, {u"ghsmc"_s, u"ghs"_s}, {u"ghsxx.ghsmc"_s, u"templssp.ghs"_s}},
        // Held point-of-sale orders keep the warehouse they were held with.
        {"warehouses",
         WarehouseRename,
         {u"ckmc"_s, u"ck"_s, u"chck"_s, u"shck"_s, u"dcck"_s, u"drck"_s, u"pdck"_s, u"thck"_s},
         {u"ckxx.ckmc"_s, u"templssp.ckmc"_s, u"gdinfo.ck"_s}},
    };
    for (const Coverage& c : coverage) {
        SCOPED_TRACE(c.id);
        // Read from the live schema: sqlite_master lists the tables, and table_info gives one row
        // per column.
        QStringList holding;
        for (const Row& t :
             tp.db().query(u"select name from sqlite_master where type='table' order by name"_s).rows)
            for (const Row& col : tp.db().query(u"pragma table_info(%1)"_s.arg(t.text(u"name"))).rows)
                if (c.columns.contains(col.text(u"name")))
                    holding << t.text(u"name") + u'.' + col.text(u"name");
        QStringList rewritten = c.leftAlone;
        for (const RenameStep& s : c.steps)
            rewritten << str(s.table) + u'.' + str(s.column);
        holding.sort();
        rewritten.sort();
        // Equality works both ways: it catches a column that no step rewrites and a step whose
        // column is gone. Both lists are sorted first because their order means nothing.
        EXPECT_EQ(holding, rewritten);
    }
}

// The employee's number and name travel separately: the salary lines and the
// bonus and penalty entries follow the number, every bill the name.
TEST(EmployeeCascadeTest, NumberAndNameMoveTheirOwnRows) {
    // Two edits in turn on one list row, the second starting from what the first left there.
    TempProgram tp;
    Db& db = tp.db();
    db.exec(u"insert into ygxx (gh, xm) values ('0001', '王五')"_s);
    db.exec(u"insert into ygz_info (gh, xm) values ('0001', '王五')"_s);
    db.exec(u"insert into ygz_jc_info (gh) values ('0001')"_s);
    db.exec(u"insert into ygz_tc_info (jsr) values ('王五')"_s);
    db.exec(u"insert into xsd (xsjsr) values ('王五')"_s);
    DataSet& list = *DM->FDQuery8;
    list.setTable(u"ygxx"_s);
    list.open(EmployeeDictionary().select);
    list.setCurrent(0);

    // Only the number changes, from 0001 to 0009; the sale bill knows the employee by name and
    // must not move.
    SaveEntryEdit(list, {{u"gh"_s, u"0009"_s}, {u"xm"_s, u"王五"_s}}, EmployeeDictionary().editor.cascade);
    EXPECT_EQ(db.count(u"select count(*) from ygz_info where gh='0009' and xm='王五'"_s), 1);
    EXPECT_EQ(db.count(u"select count(*) from ygz_jc_info where gh='0009'"_s), 1);
    EXPECT_EQ(db.count(u"select count(*) from xsd where xsjsr='王五'"_s), 1);

    // Only the name changes now, so the row that holds just the number stays at 0009.
    SaveEntryEdit(list, {{u"gh"_s, u"0009"_s}, {u"xm"_s, u"王小五"_s}}, EmployeeDictionary().editor.cascade);
    EXPECT_EQ(db.count(u"select count(*) from ygz_info where gh='0009' and xm='王小五'"_s), 1);
    EXPECT_EQ(db.count(u"select count(*) from ygz_tc_info where jsr='王小五'"_s), 1);
    EXPECT_EQ(db.count(u"select count(*) from xsd where xsjsr='王小五'"_s), 1);
    EXPECT_EQ(db.count(u"select count(*) from ygz_jc_info where gh='0009'"_s), 1);
}

} // namespace
