/*
 * Maps each Kind of reflected value to a table row of function pointers that read it from JSON,
 * write it back, print it, turn it into numbers and say how it animates. A caller picks the row
 * with kindRow and hands its functions a bare pointer, which must point at the C++ type that row
 * casts to, since nothing here can check it. The text forms themselves live in valuejson, whose
 * readers and writers are paired so that written values can be read again. A JSON reader that
 * fails returns false, puts the expected form in `want` and leaves the target value as it was.
 * Enum, reference, Asset, Array and Struct rows get no JSON functions here.
 */
#include "platform/reflect/ValueKinds.h"

#include "platform/core/Color.h"
#include "platform/core/Log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Gives the address of component `i`, so that one function signature serves reading and writing
// alike. `i` is not checked and must be below the vector's length.
template <class V>
float* vectorMember(void* value, int i) {
    return &(*static_cast<V*>(value))[i];
}
// Lists the parts by name because glm's memory order for a quaternion depends on its build
// settings. The order must match the "xyzw" member names in the Quat row.
float* quatMember(void* value, int i) {
    auto& q = *static_cast<glm::quat*>(value);
    float* parts[] = {&q.x, &q.y, &q.z, &q.w};
    return parts[i];
}
float* colorMember(void* value, int i) {
    auto& c = *static_cast<Color*>(value);
    float* parts[] = {&c.r, &c.g, &c.b, &c.a};
    return parts[i];
}

// int64 fields are long or long long, both 64-bit here.
static_assert(sizeof(long) == sizeof(int64_t) && sizeof(long long) == sizeof(int64_t));
// Copies bytes instead of casting the pointer: the field may be declared as either of two distinct
// 64-bit types, and reading it through the wrong one would break the aliasing rules.
int64_t loadInt64(const void* value) {
    int64_t i;
    std::memcpy(&i, value, sizeof i);
    return i;
}
void storeInt64(void* value, int64_t i) { std::memcpy(value, &i, sizeof i); }


constexpr double angleStep = 1000.0; // written angles are rounded to 1/1000 degree

glm::quat quatFromZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}
// Takes x, y, z angles in degrees in the order that glm::eulerAngles returns them, which is what
// valuejson::rotation writes.
glm::quat quatFromEuler(glm::vec3 degrees) {
    return glm::quat(glm::radians(degrees));
}

/// Rounded to the written angle step and brought into (-180, 180], so that re-reading a written
/// angle and writing it again gives the same text.
float tidyAngle(double degrees) {
    // Rounding comes first, so a value just past the edge is wrapped by its rounded form. 270.0004
    // becomes 270 and then -90; -180 becomes 180. fmod keeps the sign, so both ends need their own
    // correction.
    double a = std::round(degrees * angleStep) / angleStep;
    a = std::fmod(a, 360.0);
    if (a > 180.0) a -= 360.0;
    if (a <= -180.0) a += 360.0;
    if (a == 0.0) a = 0.0; // no "-0"
    return static_cast<float>(a);
}

/// A rotation about z alone, in degrees, when the quaternion is one.
bool zOnlyAngle(const glm::quat& q, float& degrees) {
    // With x and y near zero the axis is z, and the angle is twice atan2(z, w). For z = w = 0.7071
    // that is 2 * 45 = 90 degrees. The negated quaternion, the same rotation, gives -270, which
    // tidyAngle also brings to 90.
    if (std::abs(q.x) > 1e-6f || std::abs(q.y) > 1e-6f) return false;
    degrees = tidyAngle(glm::degrees(2.0 * std::atan2(double(q.z), double(q.w))));
    return true;
}

// Lets a reader set the expected form and return false in one statement.
bool fail(std::string& want, std::string what) {
    want = std::move(what);
    return false;
}

// Reads into a local vector and copies it only on success. readFloats writes `maxN` floats, so
// `maxN` must not exceed N. Numbers left out take `fill`: [1, 2] read as a vec4 gives (1, 2, 0,
// 0).
template <int N>
bool readVector(const json& v, size_t minN, size_t maxN, float fill, void* value, const char* form,
                std::string& want) {
    glm::vec<N, float> r;
    if (!valuejson::readFloats(v, minN, maxN, fill, &r[0], form, want)) return false;
    *static_cast<glm::vec<N, float>*>(value) = r;
    return true;
}

// JSON has no infinity or NaN, so these are written as 0 and the flag tells the caller that the
// value was lost.
ojson finiteNumber(double v, bool& notFinite) {
    notFinite = !std::isfinite(v);
    return valuejson::number(notFinite ? 0.0 : v);
}

std::string printBool(const void* p) { return *static_cast<const bool*>(p) ? "true" : "false"; }
std::string printInt(const void* p) { return std::to_string(*static_cast<const int*>(p)); }
std::string printInt64(const void* p) { return std::to_string(loadInt64(p)); }
std::string printFloat(const void* p) { return printNumber(*static_cast<const float*>(p)); }
std::string printDouble(const void* p) { return printNumber(*static_cast<const double*>(p)); }
std::string printString(const void* p) { return printQuoted(*static_cast<const std::string*>(p)); }
// The const_cast is needed because the member functions return writable addresses; the value is
// only read here. A vec2 of 1 and 0.5 prints as "(1, 0.5)".
template <float* (*member)(void*, int), int n>
std::string printMembers(const void* p) {
    std::string out = "(";
    for (int i = 0; i < n; ++i) out += (i ? ", " : "") + printNumber(*member(const_cast<void*>(p), i));
    return out + ")";
}

// Like the other row builders, takes a row by value and returns the changed copy, so that builders
// can be nested within the table.
KindRow withJson(KindRow r, bool (*from)(const json&, void*, std::string&), ojson (*to)(const void*, bool&),
                 std::string (*print)(const void*)) {
    r.fromJson = from;
    r.toJson = to;
    r.print = print;
    return r;
}

KindRow row(Kind kind, const char* name) { return KindRow{kind, name}; }

// For kinds that are a single number. Both conversions pass through double, so an int64 beyond
// 2^53 may lose its low digits this way; the JSON functions of that row do not go through double
// for integer input.
KindRow numberRow(Kind kind, const char* name, double (*to)(const void*), void (*from)(void*, double),
                  bool integer, KindAnimation animation) {
    KindRow r = row(kind, name);
    r.number = true;
    r.integer = integer;
    r.animation = animation;
    r.toNumber = to;
    r.fromNumber = from;
    return r;
}

KindRow vectorRow(Kind kind, const char* name, int members, const char* memberNames,
                  float* (*member)(void*, int), KindAnimation animation) {
    KindRow r = row(kind, name);
    r.members = members;
    r.memberNames = memberNames;
    r.member = member;
    r.animation = animation;
    return r;
}

KindRow withAnimation(KindRow r, KindAnimation animation) {
    r.animation = animation;
    return r;
}

KindRow holdingRefs(KindRow r) {
    r.holdsRefs = true;
    return r;
}

// In the order of Kind.
const KindRow rows[] = {
    withJson(
        numberRow(
            Kind::Bool, "bool", [](const void* p) { return *static_cast<const bool*>(p) ? 1.0 : 0.0; },
            [](void* p, double v) { *static_cast<bool*>(p) = v != 0; }, false, KindAnimation::Step),
        [](const json& v, void* p, std::string& want) {
            // Strict on purpose of type: the numbers 0 and 1 are refused, not converted.
            if (!v.is_boolean()) return fail(want, "true or false");
            *static_cast<bool*>(p) = v.get<bool>();
            return true;
        },
        [](const void* p, bool&) { return ojson(*static_cast<const bool*>(p)); },
        printBool),
    withJson(
        numberRow(
            Kind::Int, "int", [](const void* p) { return double(*static_cast<const int*>(p)); },
            [](void* p, double v) { *static_cast<int*>(p) = static_cast<int>(std::lround(v)); }, true,
            KindAnimation::Step),
        [](const json& v, void* p, std::string& want) {
            // Read as 64 bits with the limits of int, so the narrowing cast below cannot change
            // the value.
            int64_t i = 0;
            if (!valuejson::readInteger(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i, want))
                return false;
            *static_cast<int*>(p) = int(i);
            return true;
        },
        [](const void* p, bool&) { return ojson(*static_cast<const int*>(p)); },
        printInt),
    withJson(
        numberRow(
            Kind::Int64, "int64", [](const void* p) { return double(loadInt64(p)); },
            [](void* p, double v) { storeInt64(p, std::llround(v)); }, true, KindAnimation::Step),
        [](const json& v, void* p, std::string& want) {
            int64_t i = 0;
            if (!valuejson::readInteger(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), i,
                                        want))
                return false;
            storeInt64(p, i);
            return true;
        },
        [](const void* p, bool&) { return ojson(loadInt64(p)); },
        printInt64),
    withJson(
        numberRow(
            Kind::Float, "float", [](const void* p) { return double(*static_cast<const float*>(p)); },
            [](void* p, double v) { *static_cast<float*>(p) = static_cast<float>(v); }, false,
            KindAnimation::Blend),
        [](const json& v, void* p, std::string& want) { return valuejson::readFloat(v, *static_cast<float*>(p), want); },
        [](const void* p, bool& notFinite) {
            // number(float) writes a non-finite value as 0, so the flag has to be taken from the
            // original value.
            float f = *static_cast<const float*>(p);
            notFinite = !std::isfinite(f);
            return valuejson::number(f);
        },
        printFloat),
    withJson(
        numberRow(
            Kind::Double, "double", [](const void* p) { return *static_cast<const double*>(p); },
            [](void* p, double v) { *static_cast<double*>(p) = v; }, false, KindAnimation::Blend),
        [](const json& v, void* p, std::string& want) {
            if (!v.is_number()) return fail(want, "a number");
            *static_cast<double*>(p) = v.get<double>();
            return true;
        },
        [](const void* p, bool& notFinite) { return finiteNumber(*static_cast<const double*>(p), notFinite); },
        printDouble),
    withJson(
        withAnimation(row(Kind::String, "string"), KindAnimation::Opaque),
        [](const json& v, void* p, std::string& want) {
            if (!v.is_string()) return fail(want, "a string");
            *static_cast<std::string*>(p) = v.get<std::string>();
            return true;
        },
        [](const void* p, bool&) { return ojson(*static_cast<const std::string*>(p)); },
        printString),
    withAnimation(row(Kind::Enum, "enum"), KindAnimation::Step),
    withJson(
        vectorRow(Kind::Vec2, "vec2", 2, "xy", vectorMember<glm::vec2>, KindAnimation::Blend),
        [](const json& v, void* p, std::string& want) { return readVector<2>(v, 2, 2, 0.0f, p, "[x, y]", want); },
        [](const void* p, bool&) { return valuejson::floats(&(*static_cast<const glm::vec2*>(p))[0], 2); },
        printMembers<vectorMember<glm::vec2>, 2>),
    withJson(
        vectorRow(Kind::Vec3, "vec3", 3, "xyz", vectorMember<glm::vec3>, KindAnimation::Blend),
        [](const json& v, void* p, std::string& want) {
            // Two numbers are enough, with z filled as 0: [3, 4] gives (3, 4, 0).
            return readVector<3>(v, 2, 3, 0.0f, p, "[x, y] or [x, y, z]", want);
        },
        [](const void* p, bool&) { return valuejson::floats(&(*static_cast<const glm::vec3*>(p))[0], 3); },
        printMembers<vectorMember<glm::vec3>, 3>),
    withJson(
        vectorRow(Kind::Vec4, "vec4", 4, "xyzw", vectorMember<glm::vec4>, KindAnimation::Blend),
        [](const json& v, void* p, std::string& want) { return readVector<4>(v, 2, 4, 0.0f, p, "[x, y, z, w]", want); },
        [](const void* p, bool&) { return valuejson::floats(&(*static_cast<const glm::vec4*>(p))[0], 4); },
        printMembers<vectorMember<glm::vec4>, 4>),
    withJson(
        vectorRow(Kind::Quat, "quat", 4, "xyzw", quatMember, KindAnimation::None),
        [](const json& v, void* p, std::string& want) {
            // The JSON form is in degrees, unlike the printed form, which shows the four raw
            // members.
            return valuejson::readRotation(v, *static_cast<glm::quat*>(p), want);
        },
        [](const void* p, bool&) { return valuejson::rotation(*static_cast<const glm::quat*>(p)); },
        printMembers<quatMember, 4>),
    withJson(
        vectorRow(Kind::Color, "Color", 4, "rgba", colorMember, KindAnimation::Blend),
        [](const json& v, void* p, std::string& want) { return valuejson::readColor(v, *static_cast<Color*>(p), want); },
        [](const void* p, bool&) { return valuejson::color(*static_cast<const Color*>(p)); },
        printMembers<colorMember, 4>),
    holdingRefs(row(Kind::ObjectRef, "Ref<GameObject>")),
    holdingRefs(row(Kind::ComponentRef, "Ref<Component>")),
    withAnimation(row(Kind::Asset, "Asset"), KindAnimation::Opaque),
    row(Kind::Array, "vector"),
    holdingRefs(row(Kind::Struct, "struct")),
};

// Relies on Struct being the last enumerator. A Kind added after it would not be counted.
constexpr size_t kindCount = size_t(Kind::Struct) + 1;
static_assert(std::size(rows) == kindCount, "one row for every Kind");

} // namespace

// The enumerator's value is the index, so the rows must stay in the enum's order; the assertion
// above compares only their number.
const KindRow& kindRow(Kind kind) { return rows[size_t(kind)]; }

// An array answers for its element type, through any depth of nesting. A struct answers true
// whatever its fields are, hence "may".
bool mayHoldRefs(const TypeDesc& type) {
    if (type.kind == Kind::Array) return mayHoldRefs(*type.element());
    return kindRow(type.kind).holdsRefs;
}

// For Int and Int64 only: anything that is not Int is read as eight bytes.
int64_t readInteger(const TypeDesc& type, const void* value) {
    return type.kind == Kind::Int ? *static_cast<const int*>(value) : loadInt64(value);
}

// An Int is narrowed without a range check, so the caller must pass a value that fits.
void writeInteger(const TypeDesc& type, void* value, int64_t v) {
    if (type.kind == Kind::Int)
        *static_cast<int*>(value) = static_cast<int>(v);
    else
        storeInt64(value, v);
}

// Kinds with no members, such as numbers and enums, count as one channel, matching the use of x
// alone in toChannels.
int channelCount(Kind kind) {
    int n = kindRow(kind).members;
    return n ? n : 1;
}

// Channels that the kind does not use stay 0. They are floats, so integers above 2^24 may be
// rounded: 16777217 becomes 16777216.
glm::vec4 toChannels(const TypeDesc& type, const void* value) {
    const KindRow& r = kindRow(type.kind);
    glm::vec4 out(0);
    if (r.number) out.x = static_cast<float>(r.toNumber(value));
    else if (type.kind == Kind::Enum) out.x = static_cast<float>(type.getEnum(value));
    else
        for (int i = 0; i < r.members; ++i) out[i] = *r.member(const_cast<void*>(value), i);
    return out;
}

// The reverse of toChannels. Integers and enums are rounded to the nearest, halves away from zero,
// so 2.5 becomes 3; a bool is true for any non-zero x. Vectors take only as many channels as they
// have members.
void fromChannels(const TypeDesc& type, void* value, glm::vec4 v) {
    const KindRow& r = kindRow(type.kind);
    if (r.number) r.fromNumber(value, v.x);
    else if (type.kind == Kind::Enum) type.setEnum(value, static_cast<int>(std::lround(v.x)));
    else
        for (int i = 0; i < r.members; ++i) *r.member(value, i) = v[i];
}

// Six significant digits, for people to read and not for storing: 1234567 prints as 1.23457e+06.
std::string printNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Escapes only quotes and backslashes; other characters, line breaks included, go through
// unchanged.
std::string printQuoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

namespace valuejson {

// Accepts whole numbers in any JSON number form. Expects lo <= 0 <= hi, as both integer rows pass,
// because the unsigned branch compares with `hi` alone.
bool readInteger(const json& v, int64_t lo, int64_t hi, int64_t& out, std::string& want) {
    auto range = [&] { return cat("an integer from ", lo, " to ", hi); };
    // Must come before the next test, since the library's is_number_integer is also true for
    // unsigned values. Comparing as unsigned refuses 2^63 and above before the cast could turn
    // them negative.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > uint64_t(hi)) return fail(want, range());
        out = int64_t(u);
        return true;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < lo || i > hi) return fail(want, range());
        out = i;
        return true;
    }
    if (v.is_number_float()) {
        // 3.0 is accepted and 2.5 is refused. The largest int64 rounds up to 2^63 as a double, so
        // comparing with `hi` alone would let 2^63 through to an overflowing cast.
        double d = v.get<double>();
        if (d != std::trunc(d)) return fail(want, "an integer");
        // 2^63 is exact as a double; int64 holds [-2^63, 2^63).
        if (d < double(lo) || d >= 9223372036854775808.0 || d > double(hi)) return fail(want, range());
        out = int64_t(d);
        return true;
    }
    return fail(want, "an integer");
}

bool readFloat(const json& v, float& out, std::string& want) {
    if (!v.is_number()) return fail(want, "a number");
    double d = v.get<double>();
    // Checked as a double before narrowing: 1e39 is a valid JSON number but does not fit a float.
    if (std::abs(d) > double(std::numeric_limits<float>::max())) return fail(want, "a number in float range");
    out = float(d);
    return true;
}

// Always writes `maxN` floats on success, so `out` needs room for them, and `maxN` can be at most
// 4, the size of the local buffer. Elements are gathered there first, so a bad third element does
// not leave the first two already stored.
bool readFloats(const json& v, size_t minN, size_t maxN, float fill, float* out, const char* form, std::string& want) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return fail(want, form);
    float r[4] = {fill, fill, fill, fill};
    for (size_t i = 0; i < v.size(); ++i) {
        const json& e = v[i];
        if (!e.is_number() || std::abs(e.get<double>()) > double(std::numeric_limits<float>::max()))
            return fail(want, cat(form, " of numbers"));
        r[i] = float(e.get<double>());
    }
    for (size_t i = 0; i < maxN; ++i) out[i] = r[i];
    return true;
}

// A single number turns about z, so 90 means the same rotation as [0, 0, 90].
bool readRotation(const json& v, glm::quat& out, std::string& want) {
    if (v.is_number()) {
        float z = 0;
        if (!readFloat(v, z, want)) return false;
        out = quatFromZ(z);
        return true;
    }
    glm::vec3 e;
    // Tested ahead of readFloats so that the message names both accepted forms and not just the
    // array.
    if (!v.is_array() || v.size() != 3) return fail(want, "degrees about z or [x, y, z] Euler degrees");
    if (!readFloats(v, 3, 3, 0.0f, &e[0], "[x, y, z] Euler degrees", want)) return false;
    out = quatFromEuler(e);
    return true;
}

bool readColor(const json& v, Color& out, std::string& want) {
    const char* form = "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1";
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // The size includes the '#', so 7 and 9 mean six and eight digits. Eight digits just fill
        // a 32-bit value.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return fail(want, form);
        unsigned value = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                             : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                             : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                    : 16u;
            // 16 is no hex digit, so it marks any other character.
            if (digit == 16u) return fail(want, form);
            value = value * 16 + digit;
        }
        // With eight digits the low byte is alpha: "#ff800080" splits into colour 0xff8000 and
        // alpha 128/255, about 0.502.
        out = s.size() == 7 ? Color::fromHex(value) : Color::fromHex(value >> 8, float(value & 0xff) / 255.0f);
        return true;
    }
    glm::vec4 c;
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return fail(want, form);
    // The fill of 1 makes a three-number colour opaque.
    if (!readFloats(v, 3, 4, 1.0f, &c[0], form, want)) return false;
    for (int i = 0; i < 4; ++i)
        if (c[i] < 0.0f || c[i] > 1.0f) return fail(want, "colour channels in 0..1");
    out = {c.r, c.g, c.b, c.a};
    return true;
}

// Whole numbers are written without a fraction, 2 and not 2.0. The limit is 2^53, below which a
// double holds every integer exactly. Non-finite input must be replaced beforehand, as
// finiteNumber does.
ojson number(double d) {
    if (std::trunc(d) == d && std::abs(d) < 9007199254740992.0) return ojson(int64_t(d));
    return ojson(d);
}

// Goes through the shortest text that reads back as the same float, so 0.1f is written as 0.1 and
// not as 0.10000000149011612. to_chars adds no terminator, hence the string built for strtod.
ojson number(float f) {
    if (!std::isfinite(f)) return ojson(0);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    return number(std::strtod(std::string(buf, res.ptr).c_str(), nullptr));
}

ojson floats(const float* v, int n) {
    ojson a = ojson::array();
    for (int i = 0; i < n; ++i) a.push_back(number(v[i]));
    return a;
}

// Writes one number when the turn is about z alone, otherwise three Euler angles; readRotation
// takes both. Angles are rounded by tidyAngle, so the quaternion read back may differ slightly.
ojson rotation(const glm::quat& q) {
    float z = 0;
    if (zOnlyAngle(q, z)) return number(z);
    glm::vec3 e = glm::degrees(glm::eulerAngles(q));
    float t[3] = {tidyAngle(e.x), tidyAngle(e.y), tidyAngle(e.z)};
    return floats(t, 3);
}

ojson color(const Color& c) {
    float ch[4] = {c.r, c.g, c.b, c.a};
    bool hex = true;
    // Hex is used only if it loses nothing, that is, if every channel is exactly k/255. A channel
    // of 0.5 rounds to 128, and 128/255 is not 0.5, so that colour is written as an array.
    for (float v : ch) hex = hex && v >= 0.0f && v <= 1.0f && float(std::lround(v * 255.0f)) / 255.0f == v;
    if (hex) {
        char buf[16];
        auto byte = [](float v) { return unsigned(std::lround(v * 255.0f)); };
        if (c.a == 1.0f)
            std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
        else
            std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
        return buf;
    }
    // An alpha of 1 is left out, and readColor fills it in again.
    return floats(ch, c.a == 1.0f ? 3 : 4);
}

} // namespace valuejson
