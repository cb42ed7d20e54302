/*
 * Builds centred grid columns and the button that leads from a list's current row to an enquiry
 * window. The button's action keeps its own copy of the tool description.
 */
#include "masterdata/partytools.h"

#include "app/windowregistry.h"
#include "kit/ui/modal.h"
#include "masterdata/listwindow.h"
#include "masterdata/partyenquiry.h"

#include <memory>

GridColumn CentredColumn(const QString& field, const QString& title, int width, const GridFooter& footer,
                         const QString& format) {
    return {.field = field,
            .title = title,
            .width = width,
            .alignment = Qt::AlignCenter,
            .format = format,
            .footer = footer};
}

ListTool MakeEnquiryTool(const EnquiryTool& tool) {
    ListTool t{tool.name, tool.caption, [tool](ListWindow& w) {
                   if (!w.hasRows()) {
                       tool.empty.show();
                       return;
                   }
                   const QString name = w.list().currentRow().text(tool.keyColumn);
                   *tool.fromMenu = false;
                   // Created without a parent, so this pointer alone owns the window and destroys
                   // it when the action ends.
                   std::unique_ptr<QDialog> window(CreateWindow(tool.windowClass, nullptr));
                   if (!window)
                       return;
                   // A window that does not implement PartyEnquiry still opens, only without a
                   // party set.
                   if (auto* enquiry = dynamic_cast<PartyEnquiry*>(window.get()))
                       enquiry->showParty(name, tool.page, tool.load);
                   OpenModal(*window);
               }};
    // Tests the registry at each call, so a class registered after the tool was built counts too.
    t.enabled = [cls = tool.windowClass] { return IsWindowRegistered(cls); };
    t.permission = tool.permission;
    return t;
}
