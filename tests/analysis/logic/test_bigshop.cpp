// The benchmarks' shop of a year, as its generator writes it, is one the
// program could have made: the shop checker finds nothing in it.
#include "analysis/logic/invariants.h"
#include "app/logic/dm.h"
#include "bigshop.h"
#include "kit/db/db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(BigShopTest, TheShopOfAYearIsSound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"bigshop-1y.db"_s);
    const BigShopCounts made = BuildBigShop(path, 1);
    EXPECT_GT(made.ledger, 0);
    Db db(path, DatabasePassword());
    const QStringList found = CheckShopInvariants(db);
    EXPECT_TRUE(found.isEmpty()) << found.size() << " findings, the first:\n"
                                 << found.mid(0, 20).join(u'\n').toStdString();
}

} // namespace
