#pragma once
// Reading and writing scene and prefab files (JSON; the format is docs/data-format.md).
// Reading is split in two so that a background load can parse off the main thread and build
// the objects on it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameObject;
class Scene;

namespace SceneIO {

/// A parsed file, opaque outside the reader. Safe to make on any thread.
struct Parsed;
/// For a document made from another format: a JSON pointer into it, named as that format's
/// author knows it (file, layer, object, property). Error lines start with what it returns.
using Locator = std::function<std::string(const std::string& pointer)>;

/// Reads and parses a file; null and `error` set ("file: line L, column C: what") on failure.
std::shared_ptr<Parsed> parseFile(const std::string& path, std::string& error);
std::shared_ptr<Parsed> parseText(const std::string& text, const std::string& sourceName, std::string& error);

/// Builds the file's objects as new roots of `scene`, in file order, without waking them (the
/// caller runs Engine::awakeAndEnable on each root once everything is in place). A broken object
/// is skipped with an error line naming the file, the JSON pointer, the field and what was
/// expected; the rest still loads. Returns the roots made.
std::vector<GameObject*> build(const Parsed& parsed, Scene& scene);

/// Writes objects (with their subtrees) in the same format; references inside them become paths.
std::string write(const std::vector<const GameObject*>& roots);
bool writeFile(const std::string& path, const std::vector<const GameObject*>& roots);

}  // namespace SceneIO
