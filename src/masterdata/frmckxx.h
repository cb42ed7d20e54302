/*
 * Ties the generic dictionary windows to one config: each constructor passes WarehouseDictionary()
 * to its base, so list, editor and search agree on table, columns and key.
 */
#pragma once
// Warehouses: the list, its add/edit dialog and its search dialog.
#include "masterdata/dicteditdialog.h"
#include "masterdata/dictlist.h"
#include "masterdata/dictsearchdialog.h"

// Returns the same object on every call, built on the first.
const DictionaryConfig& WarehouseDictionary();

class Tfrmckxx : public DictListWindow {
    Q_OBJECT
public:
    explicit Tfrmckxx(QWidget* parent = nullptr) : DictListWindow(WarehouseDictionary(), parent) {}
};

class Tfrmckxx_add : public DictEditDialog {
    Q_OBJECT
public:
    explicit Tfrmckxx_add(QWidget* parent = nullptr) : DictEditDialog(WarehouseDictionary(), parent) {}
};

class Tfrmckxx_search : public DictSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmckxx_search(QWidget* parent = nullptr) : DictSearchDialog(WarehouseDictionary(), parent) {}
};
