#pragma once
// What one dictionary is (colours, units, customers, suppliers, warehouses,
// employees): its list (query, columns, tool bar), the add/edit dialog's
// boxes, keys and messages, the search criteria. The three pattern windows
// (DictListWindow, DictEditDialog, DictSearchDialog) read everything that
// differs from here.
#include "kit/ui/msg.h"
#include "masterdata/listwindow.h"
#include "masterdata/logic/dictionary.h"
#include "masterdata/logic/parties.h"
#include "masterdata/searchdialog.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

// A message of a dictionary; "%1" in the text stands for the entry's name.
struct DictMessage {
    QString text;
    QString caption = QStringLiteral("提示");
    Msg::Icon icon = Msg::Icon::Information;

    QString format(const QString& name) const;
    void show(const QString& name = {}) const;
    // Yes/No question; true on Yes.
    bool ask(const QString& name = {}) const;
};

// A box of the add/edit dialog, bound to a column of the list.
struct EditField {
    // Date: a picker, today for a new entry, stored as yyyy-mm-dd. Money: a
    // money box, "0" for a new entry, stored as an amount.
    enum class Kind { Line, Combo, Date, Money };
    QString column;
    QString name; // objectName
    QString label;
    Kind kind = Kind::Line;
    QStringList items = {};    // Combo: the entries of an editable list
    bool keepAfterAdd = false; // not emptied for the next entry
};

// A key of the entry: required, free of quotes, unique in the table. Keys
// are checked in their order, first for empty and quote, then for taken.
struct EditKey {
    QString column;
    DictMessage empty;
    DictMessage quote;
    DictMessage addTaken;  // %1: the name
    DictMessage editTaken; // %1: the name
};

struct EditorConfig {
    QString addCaption;
    QString editCaption;
    // In tab order. The edit dialog fills them in this order, so a pinyin
    // target after its source shows the stored initials.
    QList<EditField> fields;
    QList<EditKey> keys;  // checked in this order
    QString nameColumn;   // names the entry in messages; the first key when empty
    QString pinyinSource; // column whose every change refills pinyinTarget
    QString pinyinTarget;
    DictMessage added;  // %1: the name
    DictMessage edited; // %1: the name
    RenameCascade cascade;

    QStringList keyColumns() const;
};

// A dictionary is a list window plus what is its own: the add/edit dialog
// with its keys and rename cascade, the delete guard and the messages of
// modify and delete. The list's own fields (table, select, columns, tools,
// export, print, search) come from ListConfig.
struct DictionaryConfig : ListConfig {
    DictionaryConfig();

    QString keyColumn;       // names the entry in the delete question
    QString entry;           // what one entry is ("客户"), in the busy texts
    bool* addMode = nullptr; // the data module's flag of this dictionary
    DictMessage modifyEmpty;
    DictMessage deleteEmpty;
    DictMessage deleteQuestion; // %1: the name; asked with Yes and No
    // The refusal of a delete, when a row still names the entry; none: every
    // entry may go.
    std::function<std::optional<DictMessage>(const Row& current)> deleteGuard;
    std::function<QDialog*()> makeEditor;
    EditorConfig editor;
    SearchConfig search;

    // What an action on the entry named `name` that another computer held
    // off says: the entry was not `done` (保存, 删除).
    QString busyText(const QString& entryName, const QString& done) const;
};

// 新增 修改 删除 查找 刷新 <export> 关闭, as most dictionaries have them;
// `more` stand before 关闭.
QList<ListTool> StandardTools(const QString& exportCaption, const QList<ListTool>& more = {});

// A delete guard that refuses, with `refusal`, an entry named in any of the
// tables (the current row's `keyColumn` is the name looked for).
std::function<std::optional<DictMessage>(const Row&)>
UsageGuard(std::span<const UsageCheck> checks, const QString& keyColumn, const DictMessage& refusal);
