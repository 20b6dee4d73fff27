#pragma once
// The services configuration (config/services.json): store links, advert unit ids, game-service
// ids and the like. Ids and keys live there, never in code. Values are looked up by a path of
// object keys and list indexes ("constants/RateUsLink", "localGameServices/leaderboards/0/title").
// A missing or broken file, or a missing or mistyped value, is logged (once per path) naming the
// file, the path and what was found; the caller's fallback is then used and the game goes on.

#include <cstddef>
#include <cstdint>
#include <string>

class ServicesConfig {
public:
    /// Reads the file; false with an error line when it is missing or not a JSON object, leaving
    /// an empty configuration (every lookup then gives its fallback).
    static bool load(const std::string& file);
    /// Reads JSON text; `source` names it in messages (tests, and a file already read).
    static bool loadText(const std::string& text, const std::string& source);
    /// Forgets what was loaded.
    static void clear();
    /// The file (or source) loaded last, "" when none.
    static const std::string& source();
    /// config/services.json beside the asset folder: ASSETDIR/../config/services.json.
    static std::string defaultPath(const std::string& assetDir);

    /// The string at `path` ("a/b/c"); `fallback` when absent or not a string (logged once per path).
    static std::string getString(const std::string& path, const std::string& fallback);
    /// True when a string is stored at `path` (nothing is logged).
    static bool hasString(const std::string& path);
    /// The whole number at `path`; `fallback` when absent, or when mistyped (logged once per path).
    static int64_t getInt(const std::string& path, int64_t fallback);
    /// The length of the list at `path`, 0 when there is none. Its entries are "path/0", "path/1", ...
    static size_t arraySize(const std::string& path);
    /// The number at `path`; `fallback` when absent or not a number (logged once per path).
    static double getNumber(const std::string& path, double fallback);
    /// The boolean at `path`; `fallback` when absent or not true/false (logged once per path).
    static bool getBool(const std::string& path, bool fallback);
    /// The value at `path` as compact JSON text, "" when absent (nothing is logged): sections that
    /// their owner reads whole, such as lists of records.
    static std::string getJson(const std::string& path);
    /// True when any value is stored at `path`.
    static bool has(const std::string& path);
};
