#pragma once
// Where the handsets are: the shared list window over every serial in stock
// (`spch`), one row per handset with its warehouse, supplier and receipt
// date, with its search dialog, print and export. It only reads.
#include "masterdata/listwindow.h"
#include "masterdata/searchdialog.h"

const ListConfig& SerialDistributionConfig();

class Tfrmchsearch : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmchsearch(QWidget* parent = nullptr) : ListWindow(SerialDistributionConfig(), parent) {}
};

// The search dialog of the serials, its lists holding the warehouses, colours
// and suppliers of the moment it opens.
class Tfrmchsearch_search : public SearchDialog {
    Q_OBJECT
public:
    Tfrmchsearch_search(Apply apply, QWidget* parent = nullptr);
};
