#pragma once
// What one dictionary is (colours, units, customers, suppliers, warehouses,
// employees): its table and list query, the grid's columns, the tool bar,
// the add/edit dialog's boxes, keys and messages, the search criteria. The
// three pattern windows (DictListWindow, DictEditDialog, DictSearchDialog)
// read everything that differs from here.
#include "kit/grid/gridcolumn.h"
#include "kit/ui/msg.h"
#include "kit/xlsx/exportgrid.h"
#include "masterdata/logic/dictionary.h"
#include "masterdata/logic/parties.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

class DictListWindow;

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
};

// A criterion of the search dialog.
struct SearchField {
    enum class Kind { Text, DateRange };
    Kind kind = Kind::Text;
    QString column; // as the list query names it ("ysmc", "rkd.ghs")
    QString name;   // objectName of the box, or of the check box of a range
    QString label;
    QStringList items = {}; // Text: an editable list instead of a box
    QString fromName = {};  // DateRange: the two pickers
    QString toName = {};
    int fromDaysBack = 7; // DateRange: the first picker starts this many days before today
};

struct SearchConfig {
    QString caption = QStringLiteral("查询");
    QString buttonName = QStringLiteral("BtnSave"); // the search button's objectName
    QList<SearchField> fields;                      // visited in this order
};

// A button of the list's tool bar.
struct ListTool {
    QString name;
    QString caption;
    std::function<void(DictListWindow&)> run;
    // Asked when the list is built; none: always enabled.
    std::function<bool()> enabled = {};
};

struct DictionaryConfig {
    QString caption;
    QString table;  // what the list's posts and deletes write
    QString select; // the list query without where and order; carries `id` for the writes
    QString order = QStringLiteral("order by id");
    QString keyColumn; // names the entry in the delete question
    QList<GridColumn> columns;
    QString gridHint;
    bool resizable = false; // fixed single border otherwise
    QSize size;
    bool* addMode = nullptr; // the data module's flag of this dictionary
    QList<ListTool> tools;
    DictMessage modifyEmpty;
    DictMessage deleteEmpty;
    DictMessage deleteQuestion; // %1: the name; asked with Yes and No
    // Refuses a delete with its own message; none: every entry may go.
    std::function<bool(const Row& current)> deleteGuard;
    GridExport exporting;
    std::function<QDialog*()> makeEditor;
    std::function<QDialog*()> makeSearch;
    EditorConfig editor;
    SearchConfig search;
};

// 新增 修改 删除 查找 刷新 <export> 关闭, as most lists have them; `more`
// stand before 关闭.
QList<ListTool> StandardTools(const QString& exportCaption, const QList<ListTool>& more = {});

// A delete guard that refuses, with `refusal`, an entry named in any of the
// tables (the current row's `keyColumn` is the name looked for).
std::function<bool(const Row&)> UsageGuard(std::span<const UsageCheck> checks, const QString& keyColumn,
                                           const DictMessage& refusal);
