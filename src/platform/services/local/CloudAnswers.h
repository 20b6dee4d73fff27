#pragma once
// Reading the saved-game fields of a cloud's JSON answer, shared by the clients of the services
// server and of the hosted cloud. Include only in their source files: it brings in the JSON header.

#include "platform/services/GameCloud.h"
#include "platform/services/GameServices.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace CloudAnswers {

inline bool getString(const nlohmann::json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

inline bool getInt(const nlohmann::json& o, const char* key, int64_t& out, int64_t min = INT64_MIN) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return false;
    out = it->get<int64_t>();
    return out >= min;
}

inline bool readMetadata(const nlohmann::json& o, SavedGameMetadata& m) {
    return o.is_object() && getString(o, "name", m.name) && CloudLimits::isSaveName(m.name) &&
           getString(o, "description", m.description) && CloudLimits::isDescription(m.description) &&
           getInt(o, "playedTimeMs", m.playedTimeMs, 0) && getInt(o, "modifiedUnixMs", m.modifiedUnixMs, 0) &&
           getInt(o, "revision", m.revision, 0);
}

inline CloudOutcome badName() {
    return CloudOutcome::fail(ServicesStatus::BadInput, "a saved game's name is 1 to 100 of A-Z a-z 0-9 - . _ ~");
}

} // namespace CloudAnswers
