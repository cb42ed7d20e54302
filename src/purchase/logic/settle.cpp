#include "purchase/logic/settle.h"

#include <stdexcept>

Settled SettleBill(Db&, const Settlement&, const QDate&) {
    throw std::logic_error("SettleBill: not written yet");
}
