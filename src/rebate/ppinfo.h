#pragma once
// The four record windows of price protection and rebates, supplier and
// customer: every line of one line table, drafts included, newest first,
// searched by text, bill date and number comparisons, printed, designed and
// exported. One configuration per table; the windows and their searches
// differ by nothing else.
#include "masterdata/listwindow.h"
#include "masterdata/searchdialog.h"

// Which line table a record window lists.
enum class PpRecords { SupplierPriceProtection, SupplierRebate, CustomerRebate, CustomerPriceProtection };

const ListConfig& PpRecordListConfig(PpRecords kind);

class PpRecordWindow : public ListWindow {
    Q_OBJECT
public:
    PpRecordWindow(PpRecords kind, QWidget* parent = nullptr);
};

// The search of a record window: the text boxes (the name lists read when
// the dialog opens, with their quick locate), the bill date and the
// comparisons of the table's prices, quantity and amount, all bound.
class PpRecordSearch : public SearchDialog {
    Q_OBJECT
public:
    PpRecordSearch(PpRecords kind, Apply apply, QWidget* parent = nullptr);
};

class Tfrmghsjbinfo : public PpRecordWindow {
    Q_OBJECT
public:
    explicit Tfrmghsjbinfo(QWidget* parent = nullptr)
        : PpRecordWindow(PpRecords::SupplierPriceProtection, parent) {}
};
class Tfrmghsjbinfo_search : public PpRecordSearch {
    Q_OBJECT
public:
    explicit Tfrmghsjbinfo_search(Apply apply, QWidget* parent = nullptr)
        : PpRecordSearch(PpRecords::SupplierPriceProtection, std::move(apply), parent) {}
};

class Tfrmghsflinfo : public PpRecordWindow {
    Q_OBJECT
public:
    explicit Tfrmghsflinfo(QWidget* parent = nullptr) : PpRecordWindow(PpRecords::SupplierRebate, parent) {}
};
class Tfrmghsflinfo_search : public PpRecordSearch {
    Q_OBJECT
public:
    explicit Tfrmghsflinfo_search(Apply apply, QWidget* parent = nullptr)
        : PpRecordSearch(PpRecords::SupplierRebate, std::move(apply), parent) {}
};

class Tfrmkhflinfo : public PpRecordWindow {
    Q_OBJECT
public:
    explicit Tfrmkhflinfo(QWidget* parent = nullptr) : PpRecordWindow(PpRecords::CustomerRebate, parent) {}
};
class Tfrmkhflinfo_search : public PpRecordSearch {
    Q_OBJECT
public:
    explicit Tfrmkhflinfo_search(Apply apply, QWidget* parent = nullptr)
        : PpRecordSearch(PpRecords::CustomerRebate, std::move(apply), parent) {}
};

class Tfrmkhjbinfo : public PpRecordWindow {
    Q_OBJECT
public:
    explicit Tfrmkhjbinfo(QWidget* parent = nullptr)
        : PpRecordWindow(PpRecords::CustomerPriceProtection, parent) {}
};
class Tfrmkhjbinfo_search : public PpRecordSearch {
    Q_OBJECT
public:
    explicit Tfrmkhjbinfo_search(Apply apply, QWidget* parent = nullptr)
        : PpRecordSearch(PpRecords::CustomerPriceProtection, std::move(apply), parent) {}
};
