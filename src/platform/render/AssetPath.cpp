/*
 * Turns asset names into full paths and reads whole files, logging an error and returning false on
 * failure. resolve() judges a name as text first and goes to the disk only once it has passed.
 */
#include "platform/render/AssetPath.h"

#include "platform/core/AssetFile.h"
#include "platform/core/AssetRoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <filesystem>

namespace AssetPath {

std::string assetDir() { return Engine::exists() ? Engine::current().assetDir() : AssetRoot::get(); }

bool resolve(const std::string& assetPath, std::string& file, const char* what) {
    std::filesystem::path p(assetPath);
    bool unsafe = assetPath.empty() || p.is_absolute();
    // Steps are compared whole: "a/../b" is refused though it stays inside, while "a..b" passes.
    for (const auto& step : p)
        if (step == "..") unsafe = true;
    if (unsafe) {
        Log::error(cat(what, " \"", assetPath, "\": not a path inside assets/"));
        return false;
    }
    std::filesystem::path full = std::filesystem::path(assetDir()) / p;
    if (!AssetFile::exists(full.string())) {
        Log::error(cat(what, " \"", assetPath, "\": no such file ", full.string()));
        return false;
    }
    // Written only on success; a refused name leaves the caller's string alone.
    file = full.string();
    return true;
}

bool readFile(const std::string& file, std::string& bytes) {
    std::string error;
    if (AssetFile::read(file, bytes, error)) return true;
    Log::error(error);
    return false;
}

}  // namespace AssetPath
