#pragma once
// Bill lines as the pickers leave them, for the tests and the drivers that
// save bills through the logic: one line, how the bill is paid, and the
// draft rows written under the bill's number and the computer's key.
#include "kit/db/currency.h"
#include "kit/db/db.h"
#include "purchase/logic/drafts.h"
#include "purchase/logic/paymode.h"

#include <QList>
#include <QString>

#include <optional>

namespace shop {

using namespace Qt::StringLiterals;

// A price as the scenarios write it ("800") or as a driver works it out.
struct Price {
    Price(const char* text) : value(text ? *Currency::parse(QString::fromLatin1(text)) : Currency()) {}
    Price(Currency c) : value(c) {}
    Currency value;
};

// One line of a bill.
struct Goods {
    QString code;
    Price price;
    qint64 qty;
    QString serial = {};
    QString supplier = u"甲"_s;
    std::optional<Currency> amount = {}; // the line amount, when not price × quantity
    qint64 soldRow = 0; // a sales return's line: the returnable row (`xsjl`) it names, 0 for none
};

// How a bill is settled when saved.
struct Pay {
    QString mode = PayCash.toString();
    QString part = u"0"_s;
};
inline Pay OnAccount(const QString& part = u"0"_s) {
    return {PayOnAccount.toString(), part};
}

// Lists the names bills are saved under (the customers, suppliers or
// warehouses of `list`, named in `column`): a save refuses a name its list
// has not. A name listed already is left as it is.
inline void ListNames(Db& db, QStringView list, QStringView column, const QStringList& names) {
    for (const QString& name : names)
        db.exec(
            u"insert into %1 (%2) select ? where not exists (select 1 from %1 where %2=?)"_s.arg(list, column),
            {name, name});
}

// Writes the goods as draft lines of bill `no` into the lines table of a
// receipt, purchase return, sale or sales return; `extra` fills
// `extraColumns` (", col, col") of every line. Returns the lines' ids.
inline QList<qint64> InsertDrafts(Db& db, const QString& computerName, QStringView table,
                                  QStringView priceColumn, const QString& no, const QList<Goods>& goods,
                                  const QString& extraColumns = {}, const QVariantList& extra = {}) {
    QList<qint64> ids;
    for (const Goods& g : goods) {
        const Currency p = g.price.value;
        QVariantList values{no,    DraftKey(no, computerName), g.code,  g.code, bindable(p),
                            g.qty, bindable(g.amount.value_or(p * g.qty)), g.serial};
        values += extra;
        QString marks = u"?,?,?,?,'个',?,?,?,?"_s;
        for (int i = 0; i < extra.size(); ++i)
            marks += u",?"_s;
        const QString number = table.left(2) == u"rk" ? u"rkid"_s
                               : table == u"thinfo"   ? u"thid"_s
                               : table == u"xsinfo"   ? u"xsid"_s
                                                      : u"tsid"_s;
        db.exec(u"insert into %1 (%2, %2_bak, spbh, spmc, dw, %3, sl, zje, ch_id%4) values (%5)"_s.arg(
                    table, number, priceColumn, extraColumns, marks),
                values);
        ids << db.lastInsertId();
    }
    return ids;
}

} // namespace shop
