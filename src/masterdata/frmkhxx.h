/*
 * Ties the generic dictionary windows to one config: each constructor passes CustomerDictionary()
 * to its base, so list, editor and search agree on table, columns and key.
 */
#pragma once
// Customers: the list, its add/edit dialog and its search dialog.
#include "masterdata/dicteditdialog.h"
#include "masterdata/dictlist.h"
#include "masterdata/dictsearchdialog.h"

// Built on the first call; later calls return the same object.
const DictionaryConfig& CustomerDictionary();

class Tfrmkhxx : public DictListWindow {
    Q_OBJECT
public:
    explicit Tfrmkhxx(QWidget* parent = nullptr) : DictListWindow(CustomerDictionary(), parent) {}
};

class Tfrmkhxx_add : public DictEditDialog {
    Q_OBJECT
public:
    explicit Tfrmkhxx_add(QWidget* parent = nullptr) : DictEditDialog(CustomerDictionary(), parent) {}
};

class Tfrmkhxx_search : public DictSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmkhxx_search(QWidget* parent = nullptr) : DictSearchDialog(CustomerDictionary(), parent) {}
};
