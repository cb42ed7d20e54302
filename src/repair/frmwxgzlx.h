#pragma once
// Repair fault types: the dictionary list, its add/edit dialog and its search
// dialog over `wxgzlx`. The intake offers the types as tick boxes.
#include "masterdata/dicteditdialog.h"
#include "masterdata/dictlist.h"
#include "masterdata/dictsearchdialog.h"

const DictionaryConfig& FaultTypeDictionary();

class Tfrmwxgzlx : public DictListWindow {
    Q_OBJECT
public:
    explicit Tfrmwxgzlx(QWidget* parent = nullptr) : DictListWindow(FaultTypeDictionary(), parent) {}
};

class Tfrmwxgzlx_add : public DictEditDialog {
    Q_OBJECT
public:
    explicit Tfrmwxgzlx_add(QWidget* parent = nullptr) : DictEditDialog(FaultTypeDictionary(), parent) {}
};

class Tfrmwxgzlx_search : public DictSearchDialog {
    Q_OBJECT
public:
    explicit Tfrmwxgzlx_search(QWidget* parent = nullptr) : DictSearchDialog(FaultTypeDictionary(), parent) {}
};
