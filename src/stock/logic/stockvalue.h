#pragma once
// The stock statistics: every holding that holds goods, valued at its goods
// item's one cost price, narrowed by the statistics window's filter boxes;
// and the hand-set cost price, the one thing the window writes.
#include "kit/db/currency.h"
#include "kit/db/db.h"
#include "masterdata/logic/searchwhere.h"

#include <QString>
#include <QStringList>

#include <optional>

// The holdings listed with their cost (`kccb` = quantity × cost price); a
// holding whose goods item is gone is not listed. The cost is the exact
// product (money_sum of the goods item's one row): a REAL product rounds away the
// ten-thousandths of a large stock.
inline const QString StockValueSelect =
    QStringLiteral("select sprkinfo.id,sprkinfo.spbh,sprkinfo.spmc,sprkinfo.peijian,sprkinfo.ys,"
                   "kcxx.cbj,sprkinfo.ck,sprkinfo.ghs,sprkinfo.rksl,"
                   "(select money_sum(k.cbj,sprkinfo.rksl) from kcxx k where k.id=kcxx.id) as kccb,"
                   "sprkinfo.dw,sprkinfo.cd from sprkinfo,kcxx");
inline const QStringList StockValueFixed = {QStringLiteral("sprkinfo.rksl>0"),
                                            QStringLiteral("sprkinfo.spbh=kcxx.spbh")};
// By the quantity index, which keeps sold-out holdings out of the walk; a
// holding's id breaks ties, so that every engine lists them alike.
inline const QString StockValueOrder = QStringLiteral("order by sprkinfo.rksl,sprkinfo.id");

// The texts of the six filter boxes.
struct StockFilter {
    QString spbh = {}, spmc = {}, ys = {}, cd = {}, ck = {}, ghs = {};
};

// Each filled box asks for holdings whose column contains its trimmed text
// (bound); an empty box asks nothing, so a holding with that column empty
// (NULL) is still listed.
SearchCondition StockValueCondition(const StockFilter& filter);

// The cost price as typed into the cost-price box: a plain non-negative
// amount; nothing for any other text ("1.2.3", "-1", "").
std::optional<Currency> ParseCostPrice(const QString& text);

// Sets the goods item's cost price, for all its holdings at once, in one
// transaction. Refuses (SaveRefused) when the goods item is gone, and a
// cost price the file cannot keep exactly (MoneyOverflow).
void SetCostPrice(Db& db, const QString& spbh, Currency cbj);

// The serials of the goods item in stock in the warehouse, in stock order.
QStringList SerialsInWarehouse(Db& db, const QString& spbh, const QString& ck);
