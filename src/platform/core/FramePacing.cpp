/*
 * Keeps one atomic flag, so the setter and the reader may run on different threads.
 */
#include "platform/core/FramePacing.h"

#include <atomic>

namespace {
std::atomic<bool> presentWaitsForVsync{false};
}

void FramePacing::setVsync(bool on) {
    presentWaitsForVsync = on;
}
bool FramePacing::vsync() {
    return presentWaitsForVsync;
}
