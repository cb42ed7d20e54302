#pragma once
// The list window of a dictionary: a tool bar over a read-only grid of the
// data module's FDQuery8. Its dialogs work on that same dataset, so the list
// shows their changes without loading again.
#include "masterdata/dictconfig.h"

#include <QDialog>

class DataGrid;
class DataSet;

class DictListWindow : public QDialog {
    Q_OBJECT
public:
    DictListWindow(const DictionaryConfig& config, QWidget* parent = nullptr);

    const DictionaryConfig& config() const { return config_; }
    DataGrid* grid() const { return grid_; }
    DataSet& list() const;

    void load();
    void add();
    void modify();
    void remove();
    void search();
    void exportGrid();
    // The list is open and holds rows.
    bool hasRows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void openDialog(QDialog* dialog);

    const DictionaryConfig& config_;
    DataGrid* grid_;
    bool shown_ = false;
};
