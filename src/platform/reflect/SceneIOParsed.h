#pragma once
// The parsed form of a scene file, for readers that make one from another format (Tiled maps).
// Heavy: include it only where the JSON library is wanted anyway.

#include "platform/reflect/SceneIO.h"

#include <nlohmann/json.hpp>

namespace SceneIO {
struct Parsed {
    nlohmann::json doc;
    std::string source;  // file name for messages, relative to the asset folder when under it
    Locator where;       // set: names a JSON pointer of `doc` in the source's own terms
};
}  // namespace SceneIO
