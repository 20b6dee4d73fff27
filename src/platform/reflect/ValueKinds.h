#pragma once
// What each kind of reflected value is and how its numbers are reached, one row per kind, for
// everything that handles values without knowing their C++ type: the scene reader and writer,
// cloning, animation clips and the animator, and the scenario runner. A new kind is one row here.

#include "platform/reflect/Reflect.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>

/// How an animation track sets a field of the kind.
enum class KindAnimation {
    None,   // no track can set it
    Blend,  // keys are numbers, blended between
    Step,   // keys are numbers, each held until the next (whole numbers, switches, enums)
    Opaque, // keys are whole values (strings, asset paths), each held until the next
};

struct KindRow {
    Kind kind;
    const char* name;
    int members = 0;             // float members of vector-like kinds (vec2 2, ..., colour 4)
    const char* memberNames = ""; // one letter each, in the order literals list them: "xyzw", "rgba"
    bool number = false;         // bool, int, int64, float, double: reads and takes one number
    bool integer = false;        // int and int64: held exactly as a 64-bit integer
    bool holdsRefs = false;      // may hold object handles (arrays ask their element)
    KindAnimation animation = KindAnimation::None;
    float* (*member)(void* value, int i) = nullptr;   // vector-like kinds
    double (*toNumber)(const void* value) = nullptr;  // number kinds
    void (*fromNumber)(void* value, double v) = nullptr; // number kinds; whole kinds round
    // Data files, for the kinds whose value stands alone (not enums, handles, assets, arrays,
    // structs: those need their reader's context). A value that does not fit is left alone and
    // `want` says what was expected: "an integer from 0 to 31".
    bool (*fromJson)(const nlohmann::json& v, void* value, std::string& want) = nullptr;
    // Writes in the shortest form that reads back the same; `notFinite` when a number is
    // infinite or not a number and was written as 0.
    nlohmann::ordered_json (*toJson)(const void* value, bool& notFinite) = nullptr;
    // Checks and messages, for the same kinds: true, 12, 0.5, "text", (1, 2).
    std::string (*print)(const void* value) = nullptr;
};

/// The row of a kind.
const KindRow& kindRow(Kind kind);

/// True when a value of this type may hold object handles, through arrays and structs.
bool mayHoldRefs(const TypeDesc& type);

/// An int or int64 value, exactly.
int64_t readInteger(const TypeDesc& type, const void* value);
void writeInteger(const TypeDesc& type, void* value, int64_t v);

/// The value as up to four floats, as animation keys hold it: numbers and enums in x, vector-like
/// kinds member by member; zero for the rest.
glm::vec4 toChannels(const TypeDesc& type, const void* value);
/// The inverse: whole kinds round, bools are "not zero". Kinds without numbers are left alone.
void fromChannels(const TypeDesc& type, void* value, glm::vec4 v);
/// How many floats a value takes in an animation key: a vector's members, else one.
int channelCount(Kind kind);

/// A number as checks print it: six significant digits.
std::string printNumber(double v);
/// A string in double quotes, its quotes and backslashes escaped.
std::string printQuoted(const std::string& s);

// The JSON forms of data files, for the values a reader or writer handles outside a field
// (an object's position, rotation, scale and layer) as much as for fields.
namespace valuejson {
bool readInteger(const nlohmann::json& v, int64_t lo, int64_t hi, int64_t& out, std::string& want);
bool readFloat(const nlohmann::json& v, float& out, std::string& want);
/// [x, y] or more, from minN to maxN numbers; missing ones take `fill`. `form` names the shape.
bool readFloats(const nlohmann::json& v, size_t minN, size_t maxN, float fill, float* out, const char* form,
                std::string& want);
/// Degrees about z, or [x, y, z] Euler degrees.
bool readRotation(const nlohmann::json& v, glm::quat& out, std::string& want);
/// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
bool readColor(const nlohmann::json& v, Color& out, std::string& want);

/// A float as a JSON number that prints in its shortest exact form (0.1f as 0.1, 10.0f as 10).
nlohmann::ordered_json number(double d);
nlohmann::ordered_json number(float f);
nlohmann::ordered_json floats(const float* v, int n);
/// A rotation about z alone as its angle, else Euler degrees; angles rounded to 1/1000 degree.
nlohmann::ordered_json rotation(const glm::quat& q);
nlohmann::ordered_json color(const Color& c);
} // namespace valuejson
