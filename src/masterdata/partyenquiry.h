#pragma once
// An account enquiry window that the customer or supplier list opens for its
// current entry. The list creates it through the window registry by class
// name and hands it the party here, so it never knows the window's class.
#include <QString>

class PartyEnquiry {
public:
    virtual ~PartyEnquiry() = default;
    // Puts the name into every party box of the window and makes `page` the
    // current page; with `load` the page's data is loaded at once, as a
    // change of page does, before the window shows.
    virtual void showParty(const QString& name, int page, bool load) = 0;
};
