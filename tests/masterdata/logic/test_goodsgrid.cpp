#include "masterdata/logic/goodsgrid.h"
#include "support/logic/support.h"

using namespace Qt::StringLiterals;

namespace {

class GoodsGridLayoutTest : public ::testing::Test {
protected:
    Db& db() { return program.db(); }
    QStringList fieldsRead() {
        QStringList out;
        for (const FieldShowRow& r : ReadFieldShow(db()))
            out << r.field;
        return out;
    }
    QStringList fieldsBy(const QString& order) {
        QStringList out;
        for (const Row& r :
             db().query(u"select field_name from fieldshow where table_name='spzl' "_s + order).rows)
            out << r.text(u"field_name");
        return out;
    }
    TempProgram program;
};

// Saving the widths skips hidden columns, so a hidden column and a shown one
// can share a position; which of them the grid's column takes must not hang
// on the engine or on the order the rows were last written in.
TEST_F(GoodsGridLayoutTest, RowsSharingAPositionAreReadInTheOrderTheyWereMade) {
    // Rows written in another order than they were made, then all put at one
    // position, and two pairs at another.
    db().exec(u"update fieldshow set f_width=f_width+1 where id % 2 = 1"_s);
    db().exec(u"update fieldshow set index_id=0"_s);
    EXPECT_EQ(fieldsRead(), fieldsBy(u"order by id"_s));

    db().exec(u"update fieldshow set index_id=id % 3"_s);
    db().exec(u"update fieldshow set f_width=f_width+1 where id % 4 = 0"_s);
    EXPECT_EQ(fieldsRead(), fieldsBy(u"order by id % 3, id"_s));
}

} // namespace
