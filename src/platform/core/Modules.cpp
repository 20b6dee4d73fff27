#include "platform/core/Modules.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
struct Entry {
    std::string name;
    int order;
    ModuleInstaller install;
};
std::vector<Entry>& modules() {
    static std::vector<Entry> list;
    return list;
}
}  // namespace

bool registerModule(const char* name, int order, ModuleInstaller installer) {
    modules().push_back({name, order, installer});
    return true;
}

void installModules(Engine& engine, const AppConfig& config) {
    std::vector<Entry> sorted = modules();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (const Entry& m : sorted) m.install(engine, config);
}
