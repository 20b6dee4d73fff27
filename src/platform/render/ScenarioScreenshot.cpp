// The scenario language's screenshot command: the frame as it stands, drawn by the software
// renderer when headless.

#include "platform/core/Log.h"
#include "platform/core/ScenarioCommands.h"
#include "platform/render/RenderSystem.h"

#include <filesystem>

namespace {

[[maybe_unused]] const bool added = ScenarioCommands::add("screenshot", [](ScenarioContext& ctx) {
    if (ctx.args().size() != 1) return ctx.fail("expects: screenshot FILE");
    RenderSystem* rs = RenderSystem::current();
    if (!rs) return ctx.fail("no renderer is running");
    std::string file = ctx.filePath(ctx.args()[0]);
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // The reason is in the log; the scenario's own log marks are left alone.
    if (!rs->saveScreenshot(file)) return ctx.fail(cat(file, ": cannot write the screenshot (see the log)"));
    Log::info(cat("screenshot written to ", file));
});

}  // namespace
