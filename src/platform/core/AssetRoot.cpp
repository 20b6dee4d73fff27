/*
 * Resolves the folder that asset paths start from. A folder given to set wins; otherwise get runs
 * the search once and keeps the result, even an empty one, for later calls. One mutex guards the
 * chosen folder, the found folder and the searched flag, while locate touches none of them and can
 * be called without the lock.
 */
#include "platform/core/AssetRoot.h"

#include <SDL.h>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {
std::mutex rootMutex;
std::string chosenRoot;
std::string foundRoot;
bool searched = false;

bool holdsAssets(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "project.json", ec);
}
} // namespace

namespace AssetRoot {

std::string programFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return "";
    std::string folder = base;
    SDL_free(base);
    return folder;
}

std::string locate() {
#ifdef __ANDROID__
    // Packed into the APK by Gradle; SDL's file layer reads relative paths from there.
    return "assets";
#endif
    std::string base = programFolder();
    if (base.empty()) return "";
    fs::path start(base);
    for (const fs::path& candidate : {start / "assets", start / ".." / "share" / "canopy-quest" / "assets"})
        if (holdsAssets(candidate)) return fs::weakly_canonical(candidate).string();
    for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
        if (holdsAssets(dir / "assets")) return fs::weakly_canonical(dir / "assets").string();
        // A filesystem root is its own parent, so the empty test alone would never end the climb
        // for an absolute path.
        if (dir == dir.parent_path()) break;
    }
    return "";
}

std::string get() {
    std::lock_guard lock(rootMutex);
    if (!chosenRoot.empty()) return chosenRoot;
    if (!searched) {
        foundRoot = locate();
        searched = true;
    }
    return foundRoot;
}

void set(std::string dir) {
    std::lock_guard lock(rootMutex);
    chosenRoot = std::move(dir);
}

} // namespace AssetRoot
