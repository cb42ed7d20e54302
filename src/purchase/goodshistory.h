#pragma once
// The history window of one goods item: its rows of the goods ledger of one
// pair of bill kinds (receipts and returns, sales and sales returns), in the
// data module's FDQuery7, with a filter on the trading party. Each history
// window is a configuration of this one; the goods code comes in HandOverKey.
#include "kit/grid/gridcolumn.h"
#include "masterdata/logic/quicklocate.h"

#include <QDialog>
#include <functional>
#include <memory>

class DataGrid;
class QComboBox;
class QToolButton;

struct GoodsHistoryConfig {
    QString objectName;
    QString title;
    QString titleOfGoods; // "%1" takes the goods name
    QString kinds;        // constant condition on spzhd.bj, "(bj='rk' or bj='tk')"
    QString partyColumn;  // spzhd column the box filters on
    QString partyBox;     // objectName of the party box
    QString partyLabel;
    QString partyHint; // tooltip of the party box, none when empty
    QString partyListSql;
    QString partyListColumn;
    LocateKind locate = LocateKind::SupplierInitials;
    QString locateQuoteMessage;
    QList<GridColumn> columns;
    QString noHistory; // shown instead of an empty window
};

class GoodsHistoryDialog : public QDialog {
    Q_OBJECT
public:
    GoodsHistoryDialog(const GoodsHistoryConfig& config, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void filter();
    void refresh();

    const GoodsHistoryConfig config_;
    QComboBox* party_;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton1;
    DataGrid* DBGridEh1;
    bool shown_ = false;
};

// What a line dialog's history button does: the goods item's rows into
// FDQuery7; none: the config's message; else the window `make` builds, on
// them.
void OpenGoodsHistory(const GoodsHistoryConfig& config, const QString& code, const QString& name,
                      const std::function<std::unique_ptr<GoodsHistoryDialog>()>& make);
