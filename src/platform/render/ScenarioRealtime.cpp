// The scenario language's realtime command: frames at the pace a player sees them, so that a
// scenario can be watched in a window, or its memory and CPU time per second measured as in play.
// Other scenario lines run frames as fast as the machine allows.

#include "platform/core/ScenarioCommands.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

[[maybe_unused]] const bool added = ScenarioCommands::add("realtime", [](ScenarioContext& ctx) {
    double seconds = -1;
    const std::string* arg = ctx.args().size() == 1 ? &ctx.args()[0] : nullptr;
    bool number = arg && std::from_chars(arg->data(), arg->data() + arg->size(), seconds).ptr == arg->data() + arg->size();
    if (!number || !(seconds >= 0) || seconds > 3600)
        return ctx.fail("expects: realtime SECONDS (0 to 3600)");
    double frame = ctx.frameSeconds();
    auto frames = static_cast<int64_t>(std::llround(seconds / frame));
    // Each frame is due one frame length after the one before; sleeping to the deadline, not for
    // a fixed time, keeps the rate from drifting by the frames' own cost.
    auto due = std::chrono::steady_clock::now();
    const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(frame));
    for (int64_t i = 0; i < frames; ++i) {
        if (!ctx.runFrames(1)) return;
        due += step;
        auto now = std::chrono::steady_clock::now();
        if (due > now) std::this_thread::sleep_until(due);
        else due = now;  // a slow frame is not made up by rushing the next ones
    }
});

}  // namespace
