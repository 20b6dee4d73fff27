#pragma once
// Shared by the clip and controller readers only (keeps the JSON header out of public headers).

#include "platform/anim/AnimationClip.h"

#include <nlohmann/json.hpp>
#include <memory>
#include <string>

namespace anim {

/// The file of an asset path under the asset folder; "" for a path that would leave it
/// (absolute, or with a ".." part), which the caller reports.
std::string assetFile(const std::string& path);
/// Reads and parses a JSON file; false with an error line ("file: what") on failure.
bool readJsonFile(const std::string& file, nlohmann::json& out);
bool parseJsonText(const std::string& text, const std::string& source, nlohmann::json& out);
/// Builds a clip from its JSON object; `where` is the JSON pointer of the object, for messages.
std::shared_ptr<AnimationClip> parseClip(const nlohmann::json& j, const std::string& source, const std::string& where);

}  // namespace anim
