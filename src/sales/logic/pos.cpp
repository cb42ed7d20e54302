#include "sales/logic/pos.h"

#include <stdexcept>

Currency PosLineAmount(qint64 /*sl*/, Currency /*dj*/, Currency /*zk*/) {
    throw std::logic_error("pos: not yet built");
}
QList<PosLine> PosLines(Db& /*db*/, const QString& /*saleNo*/) {
    throw std::logic_error("pos: not yet built");
}
std::optional<PosLine> ReadPosLine(Db& /*db*/, qint64 /*lineId*/) {
    throw std::logic_error("pos: not yet built");
}
Currency PosTotal(Db& /*db*/, const QString& /*saleNo*/) {
    throw std::logic_error("pos: not yet built");
}
qint64 PosQuantity(Db& /*db*/, const QString& /*saleNo*/) {
    throw std::logic_error("pos: not yet built");
}
QString NextPosSaleNo(Db& /*db*/, const QDate& /*date*/) {
    throw std::logic_error("pos: not yet built");
}
std::optional<PosRefusal> CheckPosWarehouse(Db& /*db*/, const QString& /*warehouse*/) {
    throw std::logic_error("pos: not yet built");
}
PosEntryResult EnterPosItem(Db& /*db*/, const PosContext& /*ctx*/, const QString& /*entry*/) {
    throw std::logic_error("pos: not yet built");
}
PosEntryResult PickPosHolding(Db& /*db*/, const PosContext& /*ctx*/, const PosHolding& /*holding*/) {
    throw std::logic_error("pos: not yet built");
}
void SetPosDiscount(Db& /*db*/, qint64 /*lineId*/, Currency /*zk*/) {
    throw std::logic_error("pos: not yet built");
}
bool SetPosPrice(Db& /*db*/, qint64 /*lineId*/, Currency /*dj*/) {
    throw std::logic_error("pos: not yet built");
}
std::optional<PosRefusal> SetPosQuantity(Db& /*db*/, qint64 /*lineId*/, qint64 /*sl*/,
                                         const QString& /*warehouse*/) {
    throw std::logic_error("pos: not yet built");
}
std::optional<PosRefusal> StepPosQuantity(Db& /*db*/, qint64 /*lineId*/, int /*delta*/,
                                          const QString& /*warehouse*/) {
    throw std::logic_error("pos: not yet built");
}
void DeletePosLine(Db& /*db*/, qint64 /*lineId*/) {
    throw std::logic_error("pos: not yet built");
}
void ClearPos(Db& /*db*/) {
    throw std::logic_error("pos: not yet built");
}
qint64 HeldOrderCount(Db& /*db*/) {
    throw std::logic_error("pos: not yet built");
}
bool IsHeld(Db& /*db*/, const QString& /*saleNo*/) {
    throw std::logic_error("pos: not yet built");
}
bool CanHoldSale(Db& /*db*/, const QString& /*saleNo*/) {
    throw std::logic_error("pos: not yet built");
}
QString HeldSummary(Db& /*db*/, const QString& /*saleNo*/) {
    throw std::logic_error("pos: not yet built");
}
std::optional<QString> HoldSale(Db& /*db*/, const PosHold& /*hold*/) {
    throw std::logic_error("pos: not yet built");
}
std::optional<HeldOrder> ReadHeldOrder(Db& /*db*/, qint64 /*id*/) {
    throw std::logic_error("pos: not yet built");
}
void DeleteHeldOrder(Db& /*db*/, qint64 /*id*/) {
    throw std::logic_error("pos: not yet built");
}
Currency CheckTendered(const QString& /*text*/, Currency /*due*/) {
    throw std::logic_error("pos: not yet built");
}
PosSaved savePosSale(Db& /*db*/, const PosSale& /*sale*/,
                     const std::function<void(const PosSaved&)>& /*beforeCommit*/) {
    throw std::logic_error("pos: not yet built");
}
