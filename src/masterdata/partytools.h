#pragma once
// What the customer, supplier, warehouse and employee lists add to the
// dictionary pattern: centred columns and a button that opens an account
// enquiry for the current entry.
#include "masterdata/dictconfig.h"

// A grid column of these lists: centred, as every dictionary list shows them.
GridColumn CentredColumn(const QString& field, const QString& title, int width, const GridFooter& footer = {},
                         const QString& format = {});

// A button that opens an account enquiry window for the current entry.
struct EnquiryTool {
    QString name;
    QString caption;
    QString windowClass; // as registered
    QString permission;  // operator column of the gate
    bool* fromMenu;      // the window's context flag, set false: opened from a list
    DictMessage empty;   // the list holds no entry
    QString keyColumn;
    int page;
    bool load; // load the page before the window shows
};

// Disabled until the window class is registered. Gate, empty list, the
// flag, then the window on the page for the current entry.
ListTool MakeEnquiryTool(const EnquiryTool& tool);
