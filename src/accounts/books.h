#pragma once
// The four account books: every bill on which money is owed between the shop
// and a supplier or customer, newest first, bills on account in red, with
// the money records of the current bill below. They settle the current bill
// through its settle dialog, show its goods lines, print it or the list,
// export and search. One configuration builder serves the four; each book is
// its data table.
#include "masterdata/listwindow.h"
#include "purchase/logic/settle.h"

// The list configuration of the book whose bills the kind settles.
const ListConfig& BookConfig(SettleKind kind);

class Tfrmghsyfk : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmghsyfk(QWidget* parent = nullptr)
        : ListWindow(BookConfig(SettleKind::SupplierPayment), parent) {}
};

class Tfrmghsysk : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmghsysk(QWidget* parent = nullptr)
        : ListWindow(BookConfig(SettleKind::SupplierRefund), parent) {}
};

class Tfrmkhysk : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmkhysk(QWidget* parent = nullptr)
        : ListWindow(BookConfig(SettleKind::CustomerCollection), parent) {}
};

class Tfrmkhytk : public ListWindow {
    Q_OBJECT
public:
    explicit Tfrmkhytk(QWidget* parent = nullptr)
        : ListWindow(BookConfig(SettleKind::CustomerPayment), parent) {}
};
