#pragma once
// The search dialog of a dictionary: the search dialog over the dictionary's
// criteria, loading the dictionary's list with the condition.
#include "masterdata/dictconfig.h"
#include "masterdata/searchdialog.h"

class DictSearchDialog : public SearchDialog {
    Q_OBJECT
public:
    DictSearchDialog(const DictionaryConfig& config, QWidget* parent = nullptr);
};
