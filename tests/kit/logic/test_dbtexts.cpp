// A long select shares the texts it meets again; each cell must still read
// exactly what its row stores, whatever mix of repeats, unique texts, long
// texts, empty texts and nulls a column holds.
#include "kit/db/db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Column {
    const char* name;
    std::function<QVariant(int)> value;
};

TEST(DbTexts, EveryCellReadsWhatItsRowStores) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Db db(dir.path() + u"/t.db"_s, u"pw"_s, Db::Mode::Create);
    const QString wide = u"长"_s.repeated(30); // over the size that is shared
    const QList<Column> columns = {
        {"runs", [](int i) { return QVariant(u"仓库%1"_s.arg(i / 50)); }},
        {"few", [](int i) { return QVariant(u"操作员%1"_s.arg(i % 7)); }},
        // Unique at first, then repeating once the column is read plainly.
        {"serial", [](int i) { return QVariant(i < 2000 ? u"CH%1"_s.arg(i) : u"CH%1"_s.arg(i % 3)); }},
        // Same length and same first bytes, different last byte.
        {"tail", [](int i) { return QVariant(u"2024-05-0%1"_s.arg(i % 10)); }},
        {"longs", [&](int i) { return QVariant(wide + QString::number(i % 4)); }},
        {"mixed",
         [](int i) { return i % 5 == 0   ? QVariant()
                            : i % 5 == 1 ? QVariant(u""_s)
                                         : QVariant(u"x"_s); }},
        {"numbers", [](int i) { return i % 3 == 0 ? QVariant(u"3"_s) : QVariant(qlonglong(i % 3)); }},
    };
    QStringList names, marks;
    for (const Column& c : columns) {
        names << QString::fromLatin1(c.name);
        marks << u"?"_s;
    }
    db.exec(u"create table t (id integer primary key, %1)"_s.arg(names.join(u',')));
    constexpr int Rows = 3000;
    {
        Transaction tx(db);
        for (int i = 0; i < Rows; ++i) {
            QVariantList values;
            for (const Column& c : columns)
                values << c.value(i);
            db.exec(u"insert into t (%1) values (%2)"_s.arg(names.join(u','), marks.join(u',')), values);
        }
        tx.commit();
    }
    const Result r = db.query(u"select %1 from t order by id"_s.arg(names.join(u',')));
    ASSERT_EQ(r.size(), Rows);
    for (int i = 0; i < Rows; ++i)
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant want = columns[c].value(i), got = r.rows[i].value(c);
            ASSERT_EQ(got.isNull(), want.isNull()) << columns[c].name << " row " << i;
            ASSERT_EQ(got.typeId(), want.isNull() ? got.typeId() : want.typeId())
                << columns[c].name << " row " << i;
            ASSERT_EQ(got.toString(), want.toString()) << columns[c].name << " row " << i;
        }
}

} // namespace
