// A database file made before a column was added keeps opening: the data
// module adds the column, its old rows read with nothing in it.
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

QStringList columnsOf(Db& db, const QString& table) {
    QStringList out;
    for (const Row& r : db.query(u"pragma table_info(%1)"_s.arg(table)).rows)
        out << r.text(u"name");
    return out;
}

TEST(AddMissingColumns, AFileFromBeforeTheTillsKeptTheirOwnGetsTheirComputerColumn) {
    TempProgram program;
    program.db().execScript(uR"(
        drop table temp_xsinfo;
        create table temp_xsinfo (id integer primary key, xsid text, spbh text, ch_id text);
        insert into temp_xsinfo (xsid, spbh, ch_id) values ('XS201810080001', 'P1', 'A');
        drop table gdinfo;
        create table gdinfo (id integer primary key, xsid text, spmcinfo text);
        insert into gdinfo (xsid, spmcinfo) values ('XS201810080001', '品名：P1  串号：A，');
    )"_s);
    for (int opening = 0; opening < 2; ++opening) {
        program.dm().disconnect();
        program.dm().connect();
        Db& db = program.db();
        for (const QString& table : {u"temp_xsinfo"_s, u"gdinfo"_s}) {
            EXPECT_EQ(columnsOf(db, table).filter(u"computer"_s).size(), 1) << table.toStdString();
            EXPECT_EQ(db.count(u"select count(*) from %1 where computer is null"_s.arg(table)), 1);
        }
    }
}

} // namespace
