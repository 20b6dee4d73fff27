#include "platform/render/AssetPath.h"

#include "platform/core/AssetRoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace AssetPath {

std::string assetDir() { return Engine::exists() ? Engine::current().assetDir() : AssetRoot::get(); }

bool resolve(const std::string& assetPath, std::string& file, const char* what) {
    std::filesystem::path p(assetPath);
    bool unsafe = assetPath.empty() || p.is_absolute();
    for (const auto& step : p)
        if (step == "..") unsafe = true;
    if (unsafe) {
        Log::error(cat(what, " \"", assetPath, "\": not a path inside assets/"));
        return false;
    }
    std::filesystem::path full = std::filesystem::path(assetDir()) / p;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
        Log::error(cat(what, " \"", assetPath, "\": no such file ", full.string()));
        return false;
    }
    file = full.string();
    return true;
}

bool readFile(const std::string& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

}  // namespace AssetPath
