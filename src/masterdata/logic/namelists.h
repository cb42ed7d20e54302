#pragma once
// The statements that fill the windows' pick lists of names, in the order
// the dictionaries keep them.
#include <QString>

inline QString SupplierNamesSql() {
    return QStringLiteral("select ghsmc from ghsxx order by id");
}
inline QString CustomerNamesSql() {
    return QStringLiteral("select khmc from khxx order by id");
}
inline QString WarehouseNamesSql() {
    return QStringLiteral("select ckmc from ckxx order by id");
}
inline QString EmployeeNamesSql() {
    return QStringLiteral("select xm from ygxx order by gh,id");
}
inline QString ColourNamesSql() {
    return QStringLiteral("select ysmc from ys order by id");
}
inline QString UnitNamesSql() {
    return QStringLiteral("select dwmc from jldw order by id");
}
inline QString OperatorNamesSql() {
    return QStringLiteral("select czy from operator order by id");
}

// Where the operator changes each name, for the words of a report too heavy
// to print it.
inline const QString SupplierNameSource = QStringLiteral("“供货商设置”里的供货商名称");
inline const QString CustomerNameSource = QStringLiteral("“客户信息设置”里的客户名称");
inline const QString WarehouseNameSource = QStringLiteral("“仓库信息设置”里的仓库名称");
inline const QString EmployeeNameSource = QStringLiteral("“员工设置”里的员工姓名");
