/*
 * Parses JSON text into a shared, read-only nlohmann document and hands out light JsonValue
 * cursors into it. Parsing first scans bracket depth without building anything, then lets the
 * library parse, turning its exceptions into an error string and a missing value. Each lookup
 * copies the root pointer, extends the path and points at the found node or at nothing, so chained
 * lookups need no checks in between. The typed readers test the node's kind before converting and
 * otherwise return the fallback.
 */
#include "platform/net/Json.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Turns the untyped pointer back into a node. It rests on at_ being set only to nodes of the
// document that root_ holds.
const json* node(const void* at) {
    return static_cast<const json*>(at);
}

// A JSON pointer step: "~" and "/" escaped as RFC 6901 says.
std::string pointerStep(const std::string& key) {
    // Going character by character keeps the "~" of an escape from being escaped again: "a/b~c"
    // becomes "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

} // namespace

size_t jsonTooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The level is counted before the test, so with maxDepth 2 the text "[[[" returns
            // offset 2, the third bracket.
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            // Unbalanced closers are the parser's to report.
            if (depth > 0) --depth;
        }
    }
    return std::string_view::npos;
}

std::string jsonDepthError(std::string_view text, int maxDepth) {
    size_t at = jsonTooDeepAt(text, maxDepth);
    if (at == std::string_view::npos) return "";
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
           ": arrays and objects nest deeper than " + std::to_string(maxDepth) + " levels";
}

JsonValue JsonValue::parse(const std::string& text, std::string* error) {
    JsonValue v;
    // This must come before json::parse, so that input nested too deep never becomes a document.
    // On success `error` is left untouched.
    if (std::string deep = jsonDepthError(text); !deep.empty()) {
        if (error) *error = deep;
        return v;
    }
    try {
        auto doc = std::make_shared<const json>(json::parse(text));
        // The address is taken before the move, which leaves doc empty; the node itself stays
        // where it is.
        v.at_ = doc.get();
        v.root_ = std::move(doc);
    } catch (const json::exception& e) {
        if (error) {
            // nlohmann's message starts "[json.exception.parse_error.101] parse error at line 1, column 5:
            // ...".
            std::string what = e.what();
            size_t at = what.find("line ");
            *error = at == std::string::npos ? what : what.substr(at);
        }
    }
    return v;
}

bool JsonValue::isNull() const {
    return at_ && node(at_)->is_null();
}
bool JsonValue::isObject() const {
    return at_ && node(at_)->is_object();
}
bool JsonValue::isArray() const {
    return at_ && node(at_)->is_array();
}
bool JsonValue::isString() const {
    return at_ && node(at_)->is_string();
}
bool JsonValue::isBool() const {
    return at_ && node(at_)->is_boolean();
}
bool JsonValue::isNumber() const {
    return at_ && node(at_)->is_number();
}
bool JsonValue::isInteger() const {
    return at_ && node(at_)->is_number_integer();
}

JsonValue JsonValue::operator[](const std::string& key) const {
    JsonValue out;
    // Root and path are filled in even when the lookup fails, so a missing value can still say
    // where it was sought, as in "/images/2/link".
    out.root_ = root_;
    out.path_ = path_ + "/" + pointerStep(key);
    if (!isObject()) return out;
    auto it = node(at_)->find(key);
    if (it != node(at_)->end()) out.at_ = &*it;
    return out;
}

JsonValue JsonValue::operator[](size_t index) const {
    JsonValue out;
    out.root_ = root_;
    out.path_ = path_ + "/" + std::to_string(index);
    // A negative int index arrives here as size_t(-1) and fails the bounds test. The test is
    // needed because the library's const operator[] does not check the index.
    if (isArray() && index < node(at_)->size()) out.at_ = &(*node(at_))[index];
    return out;
}

size_t JsonValue::size() const {
    return isArray() || isObject() ? node(at_)->size() : 0;
}

std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> out;
    if (!isObject()) return out;
    for (auto it = node(at_)->begin(); it != node(at_)->end(); ++it)
        out.push_back(it.key());
    return out;
}

std::string JsonValue::asString(const std::string& fallback) const {
    return isString() ? node(at_)->get<std::string>() : fallback;
}

bool JsonValue::asBool(bool fallback) const {
    return isBool() ? node(at_)->get<bool>() : fallback;
}

int64_t JsonValue::asInt(int64_t fallback) const {
    if (!at_) return fallback;
    const json& j = *node(at_);
    // Unsigned is tested first because is_number_integer() is true for it too.
    // 9223372036854775808, one above INT64_MAX, gives the fallback instead of wrapping negative;
    // 12.0 is stored as a float and gives the fallback as well.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        return u > uint64_t(INT64_MAX) ? fallback : int64_t(u);
    }
    return j.is_number_integer() ? j.get<int64_t>() : fallback;
}

double JsonValue::asDouble(double fallback) const {
    return isNumber() ? node(at_)->get<double>() : fallback;
}

std::string JsonValue::text() const {
    if (!at_) return "";
    if (isString()) return node(at_)->get<std::string>();
    return node(at_)->dump();
}

std::string JsonValue::dump() const {
    if (!at_) return "nothing";
    // Indent -1 keeps the text on one line, and the replace handler substitutes invalid UTF-8
    // where the default would throw.
    return node(at_)->dump(-1, ' ', false, json::error_handler_t::replace);
}
