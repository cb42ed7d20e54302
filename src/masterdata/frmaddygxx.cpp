/*
 * Joins the employee dictionary and its quick-add editor with the opener's box and the query that
 * refills it.
 */
#include "masterdata/frmaddygxx.h"

#include "masterdata/frmygxx.h"

Tfrmaddygxx::Tfrmaddygxx(QuickAddTarget* opener, QWidget* parent)
    : QuickAddDialog(EmployeeDictionary(), QuickAddEmployeeEditor(), opener,
                     Reload{QuickAddBox::Handler, QStringLiteral("select xm from ygxx order by id")},
                     parent) {}
