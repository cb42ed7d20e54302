#pragma once
// The name boxes of bill headers (supplier, customer, warehouse, employee),
// written once: a bill takes the box it needs under its own name, caption
// and messages, with or without its quick-add button.
#include "kit/ui/msg.h"
#include "masterdata/logic/quicklocate.h"
#include "masterdata/quickaddtarget.h"

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// A name box of the header.
struct BillNameBox {
    QString name;  // objectName of the combo, "Cmbgys"
    QString label; // "供 货 商："
    QString hint;
    QString listSql; // its items, in order
    LocateKind locate = LocateKind::SupplierInitials;
    QString quoteMessage; // a quote refused on leaving the box ("定位失败")
    QString existsSql;    // one `?`: the trimmed name; counts its rows
    QString emptyMessage; // information, "提示"
    QString printEmptyMessage; // the bill printed with the box empty; none: emptyMessage
    // A name not in its table is refused (caption "错误"), or let through
    // after a Yes to the question (caption "提示").
    enum class Missing { Refuse, Ask } missing = Missing::Refuse;
    QString missingMessage;
    Msg::Icon missingIcon = Msg::Icon::Warning;      // of the refusal
    QString missingCaption = QStringLiteral("错误"); // of the refusal
    QString printMemo;                               // "Meo_Ghs"; empty: not printed
    // The quick-add button beside the box; none when addName is empty. Its
    // caption carries an Alt key of its own, one for each kind of name.
    QString addName;
    QString addCaption;
    QString addHint;
    QuickAddBox quickAdd = QuickAddBox::Supplier;
    std::function<QDialog*(QuickAddTarget&, QWidget*)> makeQuickAdd;
};

// What a bill calls its box.
struct NameBoxWords {
    QString name;         // "Cmbshck"
    QString label;        // "收货仓库："
    QString emptyMessage; // "请选择收货仓库！"
    QString printMemo;    // "Meo_Shck"
};

// A supplier unknown to `ghsxx` is refused.
BillNameBox SupplierBox(const NameBoxWords& words);
// A customer unknown to `khxx` is refused.
BillNameBox CustomerBox(const NameBoxWords& words);
// A warehouse unknown to `ckxx` is refused.
BillNameBox WarehouseBox(const NameBoxWords& words);
// An employee unknown to `ygxx` is let through after the question `missing`,
// which names the role ("经手人", "盘点人").
inline const QString UnknownHandlerQuestion =
    QStringLiteral("所填写的经手人不存在！如果执意填写该经手人，\n\n将影响到相关信息的准确，确定要这样吗？");
BillNameBox EmployeeBox(const NameBoxWords& words, const QString& missing = UnknownHandlerQuestion);

// The box with its quick-add button, which opens the quick-add dialog of the
// box's kind (supplier, customer, warehouse, employee).
BillNameBox WithQuickAdd(BillNameBox box, const QString& addName, const QString& addHint);

class QComboBox;

// An editable combo box for the name box, quick-located on leaving.
QComboBox* MakeNameBox(QWidget* parent, const BillNameBox& box);
// The box's own check: filled in and known to its table, or let through
// after a Yes to the question. False after the message; a refusal focuses
// the box, a No to the question only when `focusOnNo`. With `lookUp` off it
// only wants the box filled in.
bool CheckNameBox(const BillNameBox& b, QComboBox* box, bool lookUp = true, bool focusOnNo = false);
