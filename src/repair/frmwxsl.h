#pragma once
// The repair order list, the hub of the repair service: every order newest
// first (those still in repair in red) over the charge lines of the current
// one, with intake, charges, pick-up, removal, search, the order sheet and
// export. Its dialogs write through the list's two datasets.
#include "masterdata/criterionsearch.h"
#include "masterdata/listwindow.h"

const ListConfig& RepairOrderListConfig();

class Tfrmwxsl : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmwxsl(QWidget* parent = nullptr) : ListWindow(RepairOrderListConfig(), parent) {}
};

class Tfrmwxsl_search : public CriterionSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmwxsl_search(Apply apply, QWidget* parent = nullptr);
};
