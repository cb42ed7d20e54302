#pragma once
// The stock transfer list: the two-mode stock bill list over the saved
// transfers and their lines; a delete reverses the transfer.
#include "masterdata/criterionsearch.h"
#include "stock/modelist.h"

const ModeListShape& TransferListShape();

class Tfrmkcdb_manage : public ModeList {
    Q_OBJECT
public:
    explicit Tfrmkcdb_manage(QWidget* parent = nullptr);
};

class Tfrmkcdb_manage_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    using CriterionSearchDialog::CriterionSearchDialog;
};
