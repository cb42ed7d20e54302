/*
 * Describes the name fields of a bill header as plain data, then builds and checks the widgets
 * from that data. A maker function fills a BillNameBox for its kind of name, WithQuickAdd can
 * extend it with a button, MakeNameBox turns it into a combo box, and CheckNameBox later tests the
 * operator's entry against the same description. The list query is just carried along: MakeNameBox
 * leaves the combo without items.
 */
#include "purchase/nameboxes.h"

#include "app/logic/dm.h"
#include "masterdata/frmaddckxx.h"
#include "masterdata/frmaddghs.h"
#include "masterdata/frmaddkhxx.h"
#include "masterdata/frmaddygxx.h"
#include "masterdata/logic/namelists.h"
#include "masterdata/quicklocate.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

// Copies the bill's own four texts. Everything else keeps the struct's defaults, so a box refuses
// unknown names unless its maker sets `missing` otherwise.
BillNameBox box(const NameBoxWords& w) {
    BillNameBox b;
    b.name = w.name;
    b.label = w.label;
    b.emptyMessage = w.emptyMessage;
    b.printMemo = w.printMemo;
    return b;
}

} // namespace

BillNameBox SupplierBox(const NameBoxWords& words) {
    BillNameBox b = box(words);
    b.hint = u"输入供货商拼音简码快速定位"_s;
    b.listSql = SupplierNamesSql();
    b.locate = LocateKind::SupplierInitials;
    b.quoteMessage = u"供货商名称栏里不能出现引号，否则无法快速查找！"_s;
    // The name is bound to the `?`, never pasted into the text, so CheckNameBox can run the
    // statement unchanged for whatever was typed.
    b.existsSql = u"select count(*) as Ghs_Sum from ghsxx where ghsmc=?"_s;
    b.missingMessage = u"所填写的供货商不存在！"_s;
    b.quickAdd = QuickAddBox::Supplier;
    return b;
}

BillNameBox CustomerBox(const NameBoxWords& words) {
    BillNameBox b = box(words);
    b.hint = u"输入客户名称的首拼可以快速定位！"_s;
    b.listSql = CustomerNamesSql();
    b.locate = LocateKind::CustomerInitials;
    b.quoteMessage = u"客户名称栏里不能出现引号，否则无法快速查找！"_s;
    b.existsSql = u"select count(*) as KH_Count from khxx where khmc=?"_s;
    b.missingMessage = u"所填写的客户不存在！"_s;
    b.quickAdd = QuickAddBox::SalesCustomer;
    return b;
}

BillNameBox WarehouseBox(const NameBoxWords& words) {
    BillNameBox b = box(words);
    b.hint = u"输入仓库拼音简码快速定位"_s;
    b.listSql = WarehouseNamesSql();
    b.locate = LocateKind::WarehouseInitials;
    b.quoteMessage = u"仓库名称栏里不能出现引号，否则无法快速查找！"_s;
    b.existsSql = u"select count(*) as Ck_Sum from ckxx where ckmc=?"_s;
    b.missingMessage = u"所填写的仓库不存在！"_s;
    b.quickAdd = QuickAddBox::Warehouse;
    return b;
}

BillNameBox EmployeeBox(const NameBoxWords& words, const QString& missing) {
    BillNameBox b = box(words);
    b.hint = u"输入员工编号或者姓名的拼音简码快速定位"_s;
    b.listSql = EmployeeNamesSql();
    b.locate = LocateKind::Employee;
    b.quoteMessage = u"姓名栏里不能出现引号，否则无法快速查找！"_s;
    b.existsSql = u"select count(*) as Xm_Sum from ygxx where xm=?"_s;
    // With Ask, CheckNameBox puts `missingMessage` as a Yes/No question and does not use
    // missingIcon or missingCaption.
    b.missing = BillNameBox::Missing::Ask;
    b.missingMessage = missing;
    b.quickAdd = QuickAddBox::Handler;
    return b;
}

// Works on a copy, so the caller has to use the returned box. The kind comes from `quickAdd`,
// which the maker function must have set before. The dialog itself is created when makeQuickAdd is
// called, a new one per call.
BillNameBox WithQuickAdd(BillNameBox b, const QString& addName, const QString& addHint) {
    b.addName = addName;
    b.addHint = addHint;
    switch (b.quickAdd) {
    case QuickAddBox::Supplier:
        b.addCaption = u"新增(&G)"_s;
        b.makeQuickAdd = [](QuickAddTarget& t, QWidget* p) -> QDialog* { return new Tfrmaddghs(&t, p); };
        break;
    case QuickAddBox::Warehouse:
        b.addCaption = u"新增(&K)"_s;
        b.makeQuickAdd = [](QuickAddTarget& t, QWidget* p) -> QDialog* { return new Tfrmaddckxx(&t, p); };
        break;
    case QuickAddBox::Handler:
        b.addCaption = u"新增(&J)"_s;
        b.makeQuickAdd = [](QuickAddTarget& t, QWidget* p) -> QDialog* { return new Tfrmaddygxx(&t, p); };
        break;
    case QuickAddBox::SalesCustomer:
    case QuickAddBox::PosCustomer: {
        b.addCaption = u"新增(&H)"_s;
        // The customer dialog writes into the box its flag names.
        const bool salesOut = b.quickAdd == QuickAddBox::SalesCustomer;
        // The flag is shared by all customer boxes, so it is set at each call, just before the
        // dialog is built. Setting it while the box is described would leave the value of
        // whichever box was described last. `salesOut` is captured by value because `b` is gone by
        // then.
        b.makeQuickAdd = [salesOut](QuickAddTarget& t, QWidget* p) -> QDialog* {
            AddKhxxForXsck = salesOut;
            return new Tfrmaddkhxx(&t, p);
        };
        break;
    }
    }
    return b;
}

QComboBox* MakeNameBox(QWidget* parent, const BillNameBox& b) {
    auto* box = new QComboBox(parent);
    box->setObjectName(b.name);
    box->setEditable(true);
    // Enter on an unknown name must not add it to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(b.hint);
    AttachQuickLocate({b.locate, box, b.quoteMessage, u"定位失败"_s, nullptr, nullptr, nullptr});
    return box;
}

// Tests from cheap to costly: blank first, then the table. The trimmed name serves the lookup
// only; the box keeps its text as typed.
bool CheckNameBox(const BillNameBox& b, QComboBox* box, bool lookUp, bool focusOnNo) {
    const QString name = box->currentText().trimmed();
    if (name.isEmpty()) {
        Msg::info(b.emptyMessage, u"提示"_s);
        box->setFocus();
        return false;
    }
    // With `lookUp` off the condition is decided before the count, so the database is not asked.
    if (!lookUp || DM->db().count(b.existsSql, {name}) > 0)
        return true;
    if (b.missing == BillNameBox::Missing::Refuse) {
        Msg::show({b.missingMessage, b.missingCaption, b.missingIcon, Msg::Buttons::Ok});
        box->setFocus();
        return false;
    }
    if (Msg::yesNo(b.missingMessage, u"提示"_s))
        return true;
    if (focusOnNo)
        box->setFocus();
    return false;
}
