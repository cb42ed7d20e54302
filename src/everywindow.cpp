/*
 * Runs the registration function of each subsystem in turn, so that one call makes their windows
 * known by class name.
 */
#include "everywindow.h"

#include "accounts/register.h"
#include "analysis/register.h"
#include "app/frmnavigation.h"
#include "masterdata/register.h"
#include "payroll/register.h"
#include "purchase/register.h"
#include "rebate/register.h"
#include "repair/register.h"
#include "sales/register.h"
#include "stock/register.h"

void RegisterEveryWindow() {
    // A subsystem dropped from this list would have its menu entries shown disabled.
    RegisterNavigationWindows();
    RegisterMasterdataWindows();
    RegisterPurchaseWindows();
    RegisterSalesWindows();
    RegisterStockWindows();
    RegisterAccountsWindows();
    RegisterRebateWindows();
    RegisterRepairWindows();
    RegisterPayrollWindows();
    RegisterAnalysisWindows();
}
