#include "accounts/register.h"
#include "analysis/register.h"
#include "app/frmnavigation.h"
#include "app/startup.h"
#include "masterdata/register.h"
#include "payroll/register.h"
#include "purchase/register.h"
#include "repair/register.h"
#include "rebate/register.h"
#include "sales/register.h"
#include "stock/register.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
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
    return RunProgram(app);
}
