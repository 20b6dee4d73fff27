#pragma once
// Files named in data files live under assets/. A name from a data file never reaches outside it:
// absolute paths and ".." steps are refused, so a level or a download cannot read other files.

#include <string>

namespace AssetPath {

/// The file for `assetPath` under the engine's asset folder; false and an error line naming
/// `what` (sprite, font) when the name is unsafe or the file is missing.
bool resolve(const std::string& assetPath, std::string& file, const char* what);
/// Whole file as bytes; false if it cannot be read.
bool readFile(const std::string& file, std::string& bytes);
/// The asset folder in use (the current engine's, or the built-in one).
std::string assetDir();

}  // namespace AssetPath
