#pragma once
// Employees: the list, the add/edit dialog with its number generator, and
// the search dialog with the hire-date range and the salary comparisons.
#include "masterdata/dicteditdialog.h"
#include "masterdata/dictlist.h"
#include "masterdata/dictsearchdialog.h"

class QComboBox;
class NumberBox;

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
    explicit Tfrmygxx_search(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool addCriteria(SearchWhereBuilder& builder) override;

private:
    struct Comparison {
        QString column;
        QComboBox* op;
        NumberBox* amount;
        QString missing; // no amount for a chosen comparison
    };
    Comparison comparison(const QString& column, const QString& label, const QString& opName,
                          const QString& amountName, const QString& missing);

    QList<Comparison> comparisons_;
};
