#include "rebate/logic/supplier_pp.h"

#include <stdexcept>

SupplierPpSaved saveSupplierPriceProtection(Db&, const SupplierPpHeader&) {
    throw std::logic_error("not built yet");
}
SupplierPpSaved saveSupplierRebate(Db&, const SupplierPpHeader&) {
    throw std::logic_error("not built yet");
}
void removeSupplierPpBill(Db&, const QString&) {
    throw std::logic_error("not built yet");
}
PpLineMoney PriceProtectionLineMoney(Currency, Currency, qint64) {
    throw std::logic_error("not built yet");
}
qint64 GoodsStock(Db&, const QString&) {
    throw std::logic_error("not built yet");
}
std::optional<QString> PriceProtectionQuantityRefusal(qint64, qint64) {
    throw std::logic_error("not built yet");
}
Currency RebateLineAmount(qint64, Currency) {
    throw std::logic_error("not built yet");
}
bool SupplierHasReceipts(Db&, const QString&) {
    throw std::logic_error("not built yet");
}
qint64 ReceivedQuantity(Db&, const QString&, const QString&) {
    throw std::logic_error("not built yet");
}
std::optional<qint64> DraftLineOf(Db&, const DraftTable&, const QString&, const QString&, const QString&) {
    throw std::logic_error("not built yet");
}
qint64 AddPriceProtectionLine(Db&, const QString&, const QString&, const QString&, const PpGoods&, Currency,
                              Currency, qint64) {
    throw std::logic_error("not built yet");
}
void EditPriceProtectionLine(Db&, qint64, Currency, qint64) {
    throw std::logic_error("not built yet");
}
qint64 AddRebateLine(Db&, const QString&, const QString&, const QString&, const PpGoods&, qint64, Currency) {
    throw std::logic_error("not built yet");
}
void EditRebateLine(Db&, qint64, qint64, Currency) {
    throw std::logic_error("not built yet");
}
