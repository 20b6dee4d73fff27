/*
 * Collects module installers in a process-wide list and runs them on an engine sorted by phase.
 */
#include "platform/core/Modules.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
struct Entry {
    std::string name;
    Phase phase;
    ModuleInstaller install;
};
// A local static, so registrations made during static initialisation find a constructed list
// whatever their order.
std::vector<Entry>& modules() {
    static std::vector<Entry> list;
    return list;
}
}  // namespace

bool registerModule(const char* name, Phase phase, ModuleInstaller installer) {
    modules().push_back({name, phase, installer});
    return true;
}

void installModules(Engine& engine, const AppConfig& config) {
    // Sorts a copy, leaving the registration order intact for the next engine.
    std::vector<Entry> sorted = modules();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.phase < b.phase; });
    for (const Entry& m : sorted) m.install(engine, config);
}
