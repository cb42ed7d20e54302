/*
 * Ties the generic dictionary windows to one config: each constructor passes SupplierDictionary()
 * to its base, so list, editor and search work from the same description.
 */
#pragma once
// Suppliers: the list, its add/edit dialog and its search dialog.
#include "masterdata/dicteditdialog.h"
#include "masterdata/dictlist.h"
#include "masterdata/dictsearchdialog.h"

const DictionaryConfig& SupplierDictionary();

class Tfrmghsxx : public DictListWindow {
    Q_OBJECT
public:
    // DictListWindow keeps a reference to the config, which therefore has to outlive the window.
    explicit Tfrmghsxx(QWidget* parent = nullptr) : DictListWindow(SupplierDictionary(), parent) {}
};

class Tfrmghsxx_add : public DictEditDialog {
    Q_OBJECT
public:
    explicit Tfrmghsxx_add(QWidget* parent = nullptr) : DictEditDialog(SupplierDictionary(), parent) {}
};

class Tfrmghsxx_search : public DictSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmghsxx_search(QWidget* parent = nullptr) : DictSearchDialog(SupplierDictionary(), parent) {}
};
