#include "platform/audio/AudioClip.h"

#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace {
std::atomic<uint64_t> nextClipId{1};

struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AudioClip>> clips;  // by asset path, for the whole run
};
Cache& cache() {
    static Cache c;
    return c;
}

std::string assetDir() { return Engine::exists() ? Engine::current().assetDir() : std::string(CANOPY_ASSET_DIR); }

// Asset paths stay inside the asset folder.
bool safePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") return false;
    return true;
}

bool fileExists(const std::string& file) { return std::ifstream(file).good(); }
}  // namespace

AudioClip::AudioClip() : id_(nextClipId++) {}

std::string AudioClip::findAsset(const std::string& name) {
    if (!safePath(name)) return "";
    if (name.find('/') != std::string::npos || name.ends_with(".json")) return fileExists(assetDir() + "/" + name) ? name : "";
    for (const std::string& candidate : {"audio/sfx/" + name + ".sfx.json", "audio/music/" + name + ".music.json"})
        if (fileExists(assetDir() + "/" + candidate)) return candidate;
    return "";
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    if (!safePath(path)) {
        Log::error(cat("audio: clip path \"", path, "\" leaves the asset folder"));
        return nullptr;
    }
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.clips.find(path); it != c.clips.end()) return it->second;
    }
    std::string file = assetDir() + "/" + path;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::error(cat(file, ": cannot open"));
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Rendered outside the lock: a long piece of music must not hold up other loads.
    std::shared_ptr<AudioClip> clip = synth::renderText(text.str(), path);
    if (!clip) return nullptr;
    std::lock_guard lock(c.mutex);
    return c.clips.emplace(path, clip).first->second;  // a clip another thread rendered first wins
}

namespace {
[[maybe_unused]] const bool clipLoader = [] {
    AssetLoaders::add<AudioClip>("audio clip", [](const std::string& p) { return AudioClip::load(p); });
    return true;
}();
}  // namespace
