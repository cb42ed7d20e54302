#pragma once
// Employees: the list, the add/edit dialog with its number generator, and
// the search dialog with the hire-date range and the salary comparisons.
#include "masterdata/dicteditdialog.h"
#include "masterdata/dictlist.h"
#include "masterdata/dictsearchdialog.h"

const DictionaryConfig& EmployeeDictionary();

class Tfrmygxx : public DictListWindow {
    Q_OBJECT
public:
    explicit Tfrmygxx(QWidget* parent = nullptr) : DictListWindow(EmployeeDictionary(), parent) {}
};

class Tfrmygxx_add : public DictEditDialog {
    Q_OBJECT
public:
    explicit Tfrmygxx_add(QWidget* parent = nullptr);

    // Writes the proposed next number into Edtgh; leaves it when none can
    // be formed.
    void NextEmployeeNumber();

protected:
    void showEvent(QShowEvent* event) override;
    void clearAfterAdd() override;

private:
    // BitBtn1: a number, then on to the name.
    void proposeNumber();
    bool autoNumber() const;
};

class Tfrmygxx_search : public DictSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmygxx_search(QWidget* parent = nullptr) : DictSearchDialog(EmployeeDictionary(), parent) {}
};
