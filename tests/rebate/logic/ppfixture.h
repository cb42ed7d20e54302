#pragma once
// What the price-protection and rebate tests of both sides share: the goods
// picked, a bill's three amounts and their check on any row that carries
// them under the column names of a running account.
#include "purchase/logic/billfixture.h"
#include "purchase/logic/billmoney.h"
#include "purchase/logic/billno.h"
#include "rebate/logic/supplier_pp.h"

namespace ppfixture {

using namespace Qt::StringLiterals;

inline const PpGoods P1{u"P1"_s, u"手机甲"_s, {}, {}, u"个"_s, {}};

struct Amounts {
    Currency due, done, open;
};
inline Amounts A(const char* due, const char* done, const char* open) {
    return {billfixture::money(due), billfixture::money(done), billfixture::money(open)};
}

inline void expectAmounts(Db& db, const RunningAccount& columns, const QString& table, const QString& where,
                          const QVariantList& key, const Amounts& a) {
    const auto r = db.first(u"select * from %1 where %2"_s.arg(table, where), key);
    ASSERT_TRUE(r) << table.toStdString();
    EXPECT_EQ(r->money(columns.dueColumn), a.due) << table.toStdString();
    EXPECT_EQ(r->money(columns.doneColumn), a.done) << table.toStdString();
    EXPECT_EQ(r->money(columns.openColumn), a.open) << table.toStdString();
}

// A bill of the party dated Oct9 with the next numbers, as a window saves
// it; the remark carries blanks for the save to trim.
inline PpBillHeader BillHeader(Db& db, const BillSeries& series, const BillSeries& money,
                               const QString& party, const QString& mode, const QString& part) {
    using namespace billfixture;
    return {NextBillNo(db, series, Oct9),
            NextMoneyRecordNo(db, money, Oct9),
            Oct9,
            party,
            u"张三"_s,
            u" 降价 "_s,
            mode,
            part,
            Pc,
            u"系统管理员"_s};
}

} // namespace ppfixture
