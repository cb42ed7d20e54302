#pragma once
// The picker of the repair intake: the serials sold here (`xsspinfo`),
// searched by one criterion (a text contained in the column, or a range of
// sale dates). The row chosen is handed back to the intake.
#include "kit/db/db.h"

#include <QDialog>

#include <optional>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

class Tfrmwxsl_sl_select : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmwxsl_sl_select(QWidget* parent = nullptr);

    void search();
    // Takes the current row and closes; with no rows just closes.
    void choose();
    const std::optional<Row>& chosen() const { return chosen_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criterionChanged();

    DataGrid* DBGridEh1;
    QComboBox* CmbTj;
    QLabel* Lblbh;
    QLineEdit* EdtSearch;
    QDateEdit* DTP1;
    QLabel* Lblto;
    QDateEdit* DTP2;
    std::optional<Row> chosen_;
    bool shown_ = false;
};
