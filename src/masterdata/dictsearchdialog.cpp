/*
 * The search callback captures config by reference, so the config must outlive the dialog.
 */
#include "masterdata/dictsearchdialog.h"

DictSearchDialog::DictSearchDialog(const DictionaryConfig& config, QWidget* parent)
    : SearchDialog(
          config.search, [&config](const SearchCondition& condition) { return LoadGrid(config, condition); },
          parent) {}
