#include "purchase/settleopen.h"

namespace {
SettleOpener& opener() {
    static SettleOpener o;
    return o;
}
} // namespace

void SetSettleOpener(SettleOpener o) { opener() = std::move(o); }

bool OpenSettleDialog(const SettleRequest& request, QWidget* parent) {
    if (!opener())
        return false;
    opener()(request, parent);
    return true;
}
