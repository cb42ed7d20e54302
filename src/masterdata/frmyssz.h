/*
 * Binds the generic list, edit and search windows to the shared colour config. The three classes
 * add no behaviour of their own, so a change to columns, texts or checks belongs in
 * ColourDictionary().
 */
#pragma once
// Colours: the list, its add/edit dialog and its search dialog.
#include "masterdata/dicteditdialog.h"
#include "masterdata/dictlist.h"
#include "masterdata/dictsearchdialog.h"

const DictionaryConfig& ColourDictionary();

class Tfrmyssz : public DictListWindow {
    Q_OBJECT
public:
    explicit Tfrmyssz(QWidget* parent = nullptr) : DictListWindow(ColourDictionary(), parent) {}
};

class Tfrmyssz_add : public DictEditDialog {
    Q_OBJECT
public:
    explicit Tfrmyssz_add(QWidget* parent = nullptr) : DictEditDialog(ColourDictionary(), parent) {}
};

class Tfrmyssz_search : public DictSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmyssz_search(QWidget* parent = nullptr) : DictSearchDialog(ColourDictionary(), parent) {}
};
