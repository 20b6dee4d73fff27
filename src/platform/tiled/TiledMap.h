#pragma once
// Levels authored in the Tiled editor: a JSON map (.tmj) read into the scene format, so that a
// map builds the same objects a scene file would (docs/levels.md describes the conventions).
//
//   group layer   an object with children (its offset is the object's position)
//   object layer  its objects become children of the layer's parent, in order
//   tile layer    one object drawing its tiles in cached chunks; "solid" adds merged colliders
//   template      a placed prefab (the template's "prefab" property names it)
//   properties    "Type" (a class value) or "Type.field" set component fields; "Child/Path:Type..."
//                 reaches below a prefab copy; tag, layer, active, z, rotation, scale set the object
//
// One map unit is one tile; the map's bottom left corner is world (originX, originY).

#include "platform/reflect/SceneIO.h"

#include <memory>
#include <string>
#include <vector>

class GameObject;

namespace TiledMap {

/// Reads a map and what it uses (tilesets, templates) into a scene document. Null and `error`
/// set when the map cannot be read at all; smaller faults are error lines naming the map, the
/// layer, the object's id and name and the property, and the broken part is skipped.
std::shared_ptr<SceneIO::Parsed> parseFile(const std::string& path, std::string& error);

/// The same from text; `path` names it in messages and is where its relative paths start.
std::shared_ptr<SceneIO::Parsed> parseText(const std::string& text, const std::string& path, std::string& error);

/// Builds a parsed map (as SceneIO::build) and remembers where each object came from.
std::vector<GameObject*> build(const SceneIO::Parsed& parsed, Scene& scene);

/// "Resources/Levels/Level3.tmj: layer "Section1/Coins", object 12 "Coin"" for an object built
/// from a map (or a part of a prefab placed there), empty for any other object.
std::string origin(const GameObject* object);

}  // namespace TiledMap
