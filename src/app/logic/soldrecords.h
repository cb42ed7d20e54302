#pragma once
// A handset's sold records with its customer: the sold-serial row
// (`xsspinfo`) that the repair intake looks up and the returnable row
// (`xsjl`) that the sales return lists, each with the columns a sale writes.
// The names are joined into statements, so they come from these constants
// only.
#include <QStringView>

struct SoldRecordTable {
    QStringView table, columns;
};

inline constexpr SoldRecordTable SoldRecordTables[] = {
    {u"xsspinfo", u"xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, dj"},
    {u"xsjl", u"xsid, xsrq, xsjsr, khmc, chck, spbh, spmc, peijian, ys, dw, cd, ch_id, dj, sl, zje, czy, ghs"},
};
