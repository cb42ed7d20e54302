/*
 * Registers a factory for each analysis window under its class name, so that a window is created
 * only when its factory is called.
 */
#include "analysis/register.h"

#include "analysis/employeebills.h"
#include "analysis/goodsenquiry.h"
#include "analysis/partyenquiry.h"
#include "analysis/rankings.h"
#include "analysis/stocksummary.h"
#include "app/windowregistry.h"

namespace {

// W must derive from QDialog and take a parent; the compiler does not check that the name matches
// the class.
template <class W> void add(const char16_t* name) {
    RegisterWindow(QString::fromUtf16(name), [](QWidget* parent) -> QDialog* { return new W(parent); });
}

} // namespace

void RegisterAnalysisWindows() {
    add<Tfrmkhxs_bill_info>(u"Tfrmkhxs_bill_info");
    add<Tfrmghsgh_bill_info>(u"Tfrmghsgh_bill_info");
    add<Tfrmsprkinfo>(u"Tfrmsprkinfo");
    add<Tfrmxsspinfo>(u"Tfrmxsspinfo");
    add<Tfrmspxs_index>(u"Tfrmspxs_index");
    add<Tfrmkhxs_index>(u"Tfrmkhxs_index");
    add<Tfrmygxs_index>(u"Tfrmygxs_index");
    add<Tfrmspjxczhinfo>(u"Tfrmspjxczhinfo");
    add<Tfrmygxs_bill_info>(u"Tfrmygxs_bill_info");
    add<Tfrmygcg_info>(u"Tfrmygcg_info");
}
