/*
 * Ties the generic dictionary windows to one config: each constructor passes UnitDictionary() to
 * its base, so a column added there has one place to be described.
 */
#pragma once
// Units of measure: the list, its add/edit dialog and its search dialog.
#include "masterdata/dicteditdialog.h"
#include "masterdata/dictlist.h"
#include "masterdata/dictsearchdialog.h"

const DictionaryConfig& UnitDictionary();

class Tfrmjldw : public DictListWindow {
    Q_OBJECT
public:
    // The config is built on first use, here or in another window.
    explicit Tfrmjldw(QWidget* parent = nullptr) : DictListWindow(UnitDictionary(), parent) {}
};

class Tfrmjldw_add : public DictEditDialog {
    Q_OBJECT
public:
    explicit Tfrmjldw_add(QWidget* parent = nullptr) : DictEditDialog(UnitDictionary(), parent) {}
};

class Tfrmjldw_search : public DictSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmjldw_search(QWidget* parent = nullptr) : DictSearchDialog(UnitDictionary(), parent) {}
};
