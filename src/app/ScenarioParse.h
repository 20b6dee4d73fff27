#pragma once
// The text of scenario files: lines split into words, object paths and field references.
// Pure parsing, no engine: the runner resolves what these name.

#include <string>
#include <string_view>
#include <vector>

namespace scenario {

/// One word of a line; `quoted` tells "none" (text) from none (an empty handle).
struct Word {
    std::string text;
    bool quoted = false;
};

/// Splits a line at spaces and tabs; "..." holds spaces, with \" and \\ inside.
/// False with `error` on an unterminated quote, an unknown escape or a quote inside a word.
bool splitLine(std::string_view line, std::vector<Word>& words, std::string& error);

/// A step of an object path: a child's name, or its index when written [i].
struct PathStep {
    std::string name;
    int index = -1; // >= 0 for [i]
};

/// /Root/Child/[2], or //Name/... for the first object of that name anywhere.
struct ObjectPath {
    bool anywhere = false;
    std::vector<PathStep> steps;
};

bool parseObjectPath(std::string_view text, ObjectPath& out, std::string& error);

/// .name or [i] after a field.
struct MemberStep {
    std::string name;
    int index = -1; // >= 0 for [i]
};

/// OWNER:Component.field.member[2] or static:Class.field. A reference splits at its last colon,
/// so OWNER is either an object path or itself a reference to a field holding a handle.
struct FieldPath {
    bool isStatic = false;
    std::string owner;     // empty for a static
    std::string component; // the component type, or the class of a static
    std::string field;
    std::vector<MemberStep> members;
};

/// True when the text has a colon, so it is a field reference rather than a plain path.
bool looksLikeFieldReference(std::string_view text);
bool parseFieldPath(std::string_view text, FieldPath& out, std::string& error);

/// Whole-word number parsing: "12", "-3", "0.25", "1e-3". No leading '+', no trailing junk.
bool parseInt(std::string_view text, long long& out);
bool parseNumber(std::string_view text, double& out);

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
bool parseCompareOp(std::string_view text, CompareOp& out);
const char* opText(CompareOp op);

} // namespace scenario
