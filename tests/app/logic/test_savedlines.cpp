// The saved-line views: what they hold, and a file made before them getting
// them when the program opens it.
#include "app/logic/savedlines.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

QStringList views(Db& db) {
    QStringList out;
    for (const Row& r :
         db.query(u"select name from sqlite_master where type='view' and name like 'saved%' order by name"_s)
             .rows)
        out << r.text(u"name");
    return out;
}

QStringList allViews() {
    QStringList out;
    for (const SavedLineView& v : SavedLineViews)
        out << v.view();
    out.sort();
    return out;
}

// A saved line, a draft of this computer and one of another computer under
// the same number, one line of another bill: only the rows a save wrote.
TEST(SavedLineViews, HoldTheRowsASaveWroteOnly) {
    TempProgram program;
    Db& db = program.db();
    for (const SavedLineView& v : SavedLineViews) {
        SCOPED_TRACE(v.view().toStdString());
        db.exec(u"insert into %1 (%2, %3, %4, spbh) values ('N1', 'N1PC-A', '2024-01-02', 'saved'), "
                u"('N1', 'N1PC-B', null, 'draft of another computer'), ('N2', 'N2PC-A', null, 'draft'), "
                u"('N1', 'N0PC-A', '2024-01-02', 'filed under another number')"_s.arg(v.table, v.number, v.key,
                                                                                       v.date));
        QStringList read;
        for (const Row& r : db.query(u"select spbh from %1 order by id"_s.arg(v.name)).rows)
            read << r.text(u"spbh");
        EXPECT_EQ(read, QStringList{u"saved"_s});
    }
}

TEST(SavedLineViews, AFileMadeBeforeThemGetsThemWhenOpened) {
    TempProgram program;
    EXPECT_EQ(views(program.db()), allViews());
    for (const SavedLineView& v : SavedLineViews)
        program.db().exec(u"drop view %1"_s.arg(v.name));
    EXPECT_TRUE(views(program.db()).isEmpty());
    program.dm().disconnect();
    program.dm().connect();
    EXPECT_EQ(views(program.db()), allViews());
}

} // namespace
