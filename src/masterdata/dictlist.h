#pragma once
// The list window of a dictionary: the list window over the data module's
// FDQuery8, with the dictionary's add, modify and delete. Its dialogs work
// on that same dataset, so the list shows their changes without loading
// again.
#include "masterdata/dictconfig.h"
#include "masterdata/listwindow.h"

class DictListWindow : public ListWindow {
    Q_OBJECT
public:
    DictListWindow(const DictionaryConfig& config, QWidget* parent = nullptr);

    const DictionaryConfig& config() const { return dict_; }

    void add();
    void modify();
    void remove();

private:
    const DictionaryConfig& dict_;
};
