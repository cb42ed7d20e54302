#include "rebate/logic/customer_pp.h"

#include <stdexcept>

namespace {
[[noreturn]] void notYet() {
    throw std::logic_error("customer price protection: not built yet");
}
} // namespace

CustomerPpSaved saveCustomerPriceProtection(Db&, const CustomerPpHeader&) {
    notYet();
}
CustomerPpSaved saveCustomerRebate(Db&, const CustomerPpHeader&) {
    notYet();
}
void removeCustomerPpBill(Db&, const QString&) {
    notYet();
}
bool CustomerHasSales(Db&, const QString&) {
    notYet();
}
qint64 SoldQuantity(Db&, const QString&, const QString&) {
    notYet();
}
std::optional<qint64> CustomerDraftLineOf(Db&, const DraftTable&, const QString&, const QString&,
                                          const QString&) {
    notYet();
}
qint64 AddCustomerPriceProtectionLine(Db&, const QString&, const QString&, const QString&, const PpGoods&,
                                      Currency, Currency, qint64) {
    notYet();
}
void EditCustomerPriceProtectionLine(Db&, qint64, Currency, qint64) {
    notYet();
}
qint64 AddCustomerRebateLine(Db&, const QString&, const QString&, const QString&, const PpGoods&, qint64,
                             Currency) {
    notYet();
}
void EditCustomerRebateLine(Db&, qint64, qint64, Currency) {
    notYet();
}
