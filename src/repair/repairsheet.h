#pragma once
// The repair order sheet (wxsfd.rmf): one order with its charge lines, printed
// from the order list and after a pick-up settlement.
#include <QString>

class DataSet;
class Db;
class QWidget;

inline constexpr char16_t RepairSheetTemplate[] = u"wxsfd.rmf";

// Prints the order as stored now, `lines` (its charge lines) as the band's
// rows, with the repair agreement of the settings when it is switched on
// there. A missing template is reported; false then. Throws DbError.
bool PrintRepairSheet(Db& db, const QString& orderNo, DataSet& lines, QWidget* parent = nullptr);
