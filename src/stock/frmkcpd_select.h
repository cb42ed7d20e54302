#pragma once
// The goods picker of the stocktaking, the picker frame without staging: the
// holdings of the stocktaking warehouse (PdWarehouse) with their goods
// item's cost price above; below, every draft line of the bill PdBillNo,
// picked at this opening or an earlier one. Picking a holding or editing a
// line opens the counted-quantity dialog, which writes the line at once.
#include "purchase/pickerframe.h"

const PickerConfig& StocktakingPickerConfig();
// The goods and the count of a counted line, as the stocktaking window and
// the picker's lower grid show them first.
QList<GridColumn> CountedLineColumns();

class Tfrmkcpd_select : public PickerFrame {
    Q_OBJECT
public:
    explicit Tfrmkcpd_select(QWidget* parent = nullptr);

protected:
    void pickGoods(const Row& holding) override;
    void editLine(const Row& line) override;
    QString draftKey() const override;
    SearchCondition fixedCondition() const override;
};
