#pragma once
// Reads the game's own files (scenes, levels, prefabs, sprites, sounds, fonts, configuration)
// through SDL's file layer, which also reads inside the APK on Android. Every asset read goes here.

#include <cstddef>
#include <string>

namespace AssetFile {

constexpr size_t maxBytes = size_t(64) << 20; // no asset is near this; a bigger file is a mistake

/// The whole file into `bytes`; false with `error` ("FILE: is a folder, not a file", "FILE: cannot
/// open the file (why)", "FILE: larger than 64 MiB") and `bytes` left empty.
bool read(const std::string& file, std::string& bytes, std::string& error, size_t limit = maxBytes);
/// True when `file` opens for reading as a file (not a folder).
bool exists(const std::string& file);

} // namespace AssetFile
