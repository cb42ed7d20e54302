#include "kit/db/moneysum.h"

#include "kit/db/cells.h"

#include <QStringList>

#include <vector>

using namespace Qt::StringLiterals;

Currency SumMoney(Db& db, const QString& sql, const QVariantList& params) {
    Currency sum;
    db.forEachRow(sql, params, [&](sqlite3_stmt* st) { sum += Cells(st).money(0); });
    return sum;
}

int AddToMoney(Db& db, QStringView table, QStringView keyColumn, const QVariant& key,
               std::initializer_list<MoneyMove> moves) {
    QStringList columns, sets;
    for (const MoneyMove& m : moves) {
        columns << m.column.toString();
        sets << m.column.toString() + u"=?"_s;
    }
    std::vector<QVariantList> updates;
    db.forEachRow(u"select rowid, %3 from %1 where %2=?"_s.arg(table, keyColumn, columns.join(u", "_s)),
                  {key}, [&](sqlite3_stmt* st) {
                      const Cells r(st);
                      QVariantList values;
                      int i = 1;
                      for (const MoneyMove& m : moves) {
                          values << (r.isNull(i) ? QVariant() : bindable((r.money(i) + m.amount).stored()));
                          ++i;
                      }
                      values << r.integer(0);
                      updates.push_back(std::move(values));
                  });
    const QString update = u"update %1 set %2 where rowid=?"_s.arg(table, sets.join(u", "_s));
    for (const QVariantList& values : updates)
        db.exec(update, values);
    return static_cast<int>(updates.size());
}

QString ExactTenThousandthsSql(const QString& x) {
    return QStringLiteral(
               "(cast(round(%1*10000) as integer)+cast(round((%1-round(%1*10000)/10000)*10000) as integer))")
        .arg(x);
}
