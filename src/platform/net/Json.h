#pragma once
// A read-only JSON document for game code (remote data, panel descriptions), indexed by key and by
// array position. Looking up what is not there gives a missing value rather than an error, so a
// reader can walk a whole path and check once; path() names where a value sits, for error lines.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// How deep arrays and objects may nest in any JSON the game reads. Our own files nest about 20
/// deep, and scene children are read 64 levels down (some 130 JSON levels); readers that walk a document recursively (and the library's own dump and compare) would
/// run out of stack on a hostile file of 100,000 brackets, so deeper input is refused before it
/// is parsed.
constexpr int maxJsonDepth = 256;

/// The byte offset of the first bracket that opens a level deeper than maxDepth (brackets inside
/// strings do not count), or npos when text never nests that deep. One pass, no parse.
size_t jsonTooDeepAt(std::string_view text, int maxDepth = maxJsonDepth);
/// "" when text nests no deeper than maxDepth; else the refusal, in the parser's style:
/// "line 1, column 257: arrays and objects nest deeper than 256 levels".
std::string jsonDepthError(std::string_view text, int maxDepth = maxJsonDepth);

class JsonValue {
public:
    /// Parses text; a missing value and `error` ("line 3, column 9: ...") when it is not JSON or
    /// nests deeper than maxJsonDepth.
    static JsonValue parse(const std::string& text, std::string* error = nullptr);

    JsonValue() = default;

    bool exists() const { return at_ != nullptr; }
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isBool() const;
    bool isNumber() const;
    /// A number without a fraction that fits in 64 bits.
    bool isInteger() const;

    /// A member of an object; missing when this is not an object or has no such key.
    JsonValue operator[](const std::string& key) const;
    JsonValue operator[](const char* key) const { return (*this)[std::string(key)]; }
    /// An element of an array; missing when this is not an array or the index is past its end.
    JsonValue operator[](size_t index) const;
    /// As above; a negative index finds nothing. (Also keeps a literal 0 from reading as a key.)
    JsonValue operator[](int index) const { return (*this)[index < 0 ? size_t(-1) : size_t(index)]; }
    /// Elements of an array or members of an object; 0 otherwise.
    size_t size() const;
    /// The keys of an object, sorted.
    std::vector<std::string> keys() const;

    /// The string itself; `fallback` for any other kind.
    std::string asString(const std::string& fallback = "") const;
    bool asBool(bool fallback = false) const;
    int64_t asInt(int64_t fallback = 0) const;
    double asDouble(double fallback = 0) const;

    /// A string as it is, anything else as compact JSON text ("true", "12", "{\"a\":1}"); "" when missing.
    std::string text() const;
    /// Compact JSON text of the value, strings quoted; "nothing" when missing.
    std::string dump() const;
    /// Where the value sits, as a JSON pointer: "/images/2/link"; "" for the root.
    const std::string& path() const { return path_; }

private:
    std::shared_ptr<const void> root_; // keeps the document alive
    const void* at_ = nullptr;
    std::string path_;
};
