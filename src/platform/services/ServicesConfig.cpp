/*
 * Keeps one parsed JSON document for the process and answers typed lookups in it by
 * slash-separated path. A load drops the old document first, so a failed load leaves an empty
 * object rather than stale values. The typed getters reach a value through find, check its type
 * and return the caller's fallback when it does not fit. Document, source name and reported paths
 * are one shared state without a lock, for the main thread.
 */
#include "platform/services/ServicesConfig.h"

#include "platform/core/AssetFile.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/net/Json.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

struct State {
    nlohmann::json doc = nlohmann::json::object();
    std::string source;
    std::set<std::string> warned; // paths already reported, so a per-frame reader logs once
};

// Built on the first call, so code running during static initialisation can use it whatever the
// order of the statics.
State& state() {
    static State s; // main thread only
    return s;
}

// Walks from the root, one step per path segment, and returns null at the first step that does not
// fit. Empty segments are skipped, so "a//b" equals "a/b" and an empty path gives the root itself.
// The pointer aims into the stored document and is stale after the next load or clear.
const nlohmann::json* find(const std::string& path) {
    const nlohmann::json* at = &state().doc;
    std::stringstream steps(path);
    std::string step;
    while (std::getline(steps, step, '/')) {
        if (step.empty()) continue;
        if (at->is_array()) {
            // A list is stepped into by a decimal index: "localGameServices/leaderboards/0/title".
            if (step.size() > 9 || step.find_first_not_of("0123456789") != std::string::npos) return nullptr;
            // At most nine digits get here, so the largest index is 999999999 and stoul can
            // neither overflow nor throw.
            size_t index = std::stoul(step);
            if (index >= at->size()) return nullptr;
            at = &(*at)[index];
            continue;
        }
        if (!at->is_object()) return nullptr;
        auto it = at->find(step);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

// The engine loads the file as it starts, before any scene, so game code may read it anywhere.
[[maybe_unused]] const bool installed =
    registerModule("services-config", Phase::Config, [](Engine&, const AppConfig& config) {
        if (!config.assetDir.empty()) ServicesConfig::load(ServicesConfig::defaultPath(config.assetDir));
    });

} // namespace

bool ServicesConfig::load(const std::string& file) {
    std::string text, error;
    if (!AssetFile::read(file, text, error)) {
        clear();
        // Set after clear, which empties it, so that later lookup messages still name the file
        // that failed.
        state().source = file;
        Log::error(cat(file,
                       ": cannot read the services configuration; links, advert ids and game-service ids "
                       "fall back to their defaults (", error, ")"));
        return false;
    }
    return loadText(text, file);
}

bool ServicesConfig::loadText(const std::string& text, const std::string& source) {
    clear();
    state().source = source;
    if (std::string deep = jsonDepthError(text); !deep.empty()) {
        Log::error(cat(source, ": ", deep, "; every services value falls back to its default"));
        return false;
    }
    // With exceptions off, bad text comes back as a discarded value, which the next test catches.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::error(cat(source, doc.is_discarded() ? ": not valid JSON" : ": the top level must be an object",
                       "; every services value falls back to its default"));
        return false;
    }
    state().doc = std::move(doc);
    return true;
}

void ServicesConfig::clear() {
    state().doc = nlohmann::json::object();
    state().source.clear();
    state().warned.clear();
}

const std::string& ServicesConfig::source() {
    return state().source;
}

std::string ServicesConfig::defaultPath(const std::string& assetDir) {
    return (std::filesystem::path(assetDir).parent_path() / "config" / "services.json").string();
}

std::string ServicesConfig::getString(const std::string& path, const std::string& fallback) {
    const nlohmann::json* v = find(path);
    if (v && v->is_string()) return v->get<std::string>();
    // The insert succeeds only for a path not yet in the set, so the message is built once. The
    // getters share the set: a path reported here stays silent in getNumber too, until a load or
    // clear empties it.
    if (state().warned.insert(path).second) {
        std::string found = v ? v->dump() : std::string("nothing");
        if (found.size() > 40) found = found.substr(0, 37) + "...";
        Log::error(cat(state().source.empty() ? std::string("services configuration") : state().source, ": /",
                       path, ": expected a string, found ", found, "; using \"", fallback, "\""));
    }
    return fallback;
}

namespace {

void warnOnce(const std::string& path, const nlohmann::json* v, const char* expected,
              const std::string& fallback) {
    if (!state().warned.insert(path).second) return;
    std::string found = v ? v->dump() : std::string("nothing");
    if (found.size() > 40) found = found.substr(0, 37) + "...";
    Log::error(cat(state().source.empty() ? std::string("services configuration") : state().source, ": /",
                   path, ": expected ", expected, ", found ", found, "; using ", fallback));
}

} // namespace

double ServicesConfig::getNumber(const std::string& path, double fallback) {
    const nlohmann::json* v = find(path);
    if (v && v->is_number()) return v->get<double>();
    warnOnce(path, v, "a number", cat(fallback));
    return fallback;
}

bool ServicesConfig::getBool(const std::string& path, bool fallback) {
    const nlohmann::json* v = find(path);
    if (v && v->is_boolean()) return v->get<bool>();
    warnOnce(path, v, "true or false", fallback ? "true" : "false");
    return fallback;
}

std::string ServicesConfig::getJson(const std::string& path) {
    // A string comes back with its JSON quotes, so a stored empty string is two quote marks and
    // stays distinct from an absent value.
    const nlohmann::json* v = find(path);
    return v ? v->dump() : std::string();
}

bool ServicesConfig::has(const std::string& path) {
    return find(path) != nullptr;
}

bool ServicesConfig::hasString(const std::string& path) {
    const nlohmann::json* v = find(path);
    return v && v->is_string();
}

int64_t ServicesConfig::getInt(const std::string& path, int64_t fallback) {
    const nlohmann::json* v = find(path);
    // A value written 3.0 is held as floating point, so it counts as mistyped here, though
    // getNumber takes it.
    if (v && v->is_number_integer()) return v->get<int64_t>();
    if (v) warnOnce(path, v, "a whole number", cat(fallback)); // absent: an optional setting left out
    return fallback;
}

size_t ServicesConfig::arraySize(const std::string& path) {
    const nlohmann::json* v = find(path);
    return v && v->is_array() ? v->size() : 0;
}
