#pragma once
// The settings row `baseset`: read afresh at every use and written in
// place, never cached, so a change is seen at once by every later reader.
#include "kit/db/db.h"

#include <optional>

// The three-digit password the shipped operators start with. The same text
// in `baseset.backpath` means no backup folder has been chosen yet.
inline constexpr char16_t InitialPassword[] = u"888";

// A column of the first `baseset` row; null when the row or value is absent.
// Only the row's own columns are accepted (the name reaches SQL text).
QVariant ReadBaseSet(Db& db, QStringView column);
QString ReadBaseSetText(Db& db, QStringView column);
qint64 ReadBaseSetInt(Db& db, QStringView column);
bool ReadBaseSetBool(Db& db, QStringView column);
// The whole first row, for a window that reads several columns at once;
// nullopt when the table is empty.
std::optional<Row> ReadBaseSetRow(Db& db);
void WriteBaseSet(Db& db, QStringView column, const QVariant& value);

// Where the operator changes a text of the row that reports print, for the
// words of a report that cannot print it.
inline const QString CompanyNameSource = QStringLiteral("“公司信息修改”里的公司名称");
inline const QString SalesAgreementSource = QStringLiteral("“打印信息设置”里的销售协议");
inline const QString RepairAgreementSource = QStringLiteral("“打印信息设置”里的维修协议");
