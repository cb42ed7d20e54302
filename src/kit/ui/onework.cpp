#include "kit/ui/onework.h"

#include "kit/ui/msg.h"

namespace {
// Only the window's thread starts work.
bool running = false;
} // namespace

OneWork::OneWork() : held_(!running) {
    if (held_)
        running = true;
    else
        Msg::info(WorkRunningText);
}

OneWork::~OneWork() {
    if (held_)
        running = false;
}

bool WorkRunning() {
    return running;
}
