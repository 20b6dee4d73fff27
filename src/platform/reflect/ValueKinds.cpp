#include "platform/reflect/ValueKinds.h"

#include "platform/core/Color.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>

namespace {

template <class V>
float* vectorMember(void* value, int i) {
    return &(*static_cast<V*>(value))[i];
}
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
int64_t loadInt64(const void* value) {
    int64_t i;
    std::memcpy(&i, value, sizeof i);
    return i;
}
void storeInt64(void* value, int64_t i) { std::memcpy(value, &i, sizeof i); }

KindRow row(Kind kind, const char* name) { return KindRow{kind, name}; }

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
    numberRow(
        Kind::Bool, "bool", [](const void* p) { return *static_cast<const bool*>(p) ? 1.0 : 0.0; },
        [](void* p, double v) { *static_cast<bool*>(p) = v != 0; }, false, KindAnimation::Step),
    numberRow(
        Kind::Int, "int", [](const void* p) { return double(*static_cast<const int*>(p)); },
        [](void* p, double v) { *static_cast<int*>(p) = static_cast<int>(std::lround(v)); }, true,
        KindAnimation::Step),
    numberRow(
        Kind::Int64, "int64", [](const void* p) { return double(loadInt64(p)); },
        [](void* p, double v) { storeInt64(p, std::llround(v)); }, true, KindAnimation::Step),
    numberRow(
        Kind::Float, "float", [](const void* p) { return double(*static_cast<const float*>(p)); },
        [](void* p, double v) { *static_cast<float*>(p) = static_cast<float>(v); }, false,
        KindAnimation::Blend),
    numberRow(
        Kind::Double, "double", [](const void* p) { return *static_cast<const double*>(p); },
        [](void* p, double v) { *static_cast<double*>(p) = v; }, false, KindAnimation::Blend),
    withAnimation(row(Kind::String, "string"), KindAnimation::Opaque),
    withAnimation(row(Kind::Enum, "enum"), KindAnimation::Step),
    vectorRow(Kind::Vec2, "vec2", 2, "xy", vectorMember<glm::vec2>, KindAnimation::Blend),
    vectorRow(Kind::Vec3, "vec3", 3, "xyz", vectorMember<glm::vec3>, KindAnimation::Blend),
    vectorRow(Kind::Vec4, "vec4", 4, "xyzw", vectorMember<glm::vec4>, KindAnimation::Blend),
    vectorRow(Kind::Quat, "quat", 4, "xyzw", quatMember, KindAnimation::None),
    vectorRow(Kind::Color, "Color", 4, "rgba", colorMember, KindAnimation::Blend),
    holdingRefs(row(Kind::ObjectRef, "Ref<GameObject>")),
    holdingRefs(row(Kind::ComponentRef, "Ref<Component>")),
    withAnimation(row(Kind::Asset, "Asset"), KindAnimation::Opaque),
    row(Kind::Array, "vector"),
    holdingRefs(row(Kind::Struct, "struct")),
};

constexpr size_t kindCount = size_t(Kind::Struct) + 1;
static_assert(std::size(rows) == kindCount, "one row for every Kind");

} // namespace

const KindRow& kindRow(Kind kind) { return rows[size_t(kind)]; }

bool mayHoldRefs(const TypeDesc& type) {
    if (type.kind == Kind::Array) return mayHoldRefs(*type.element());
    return kindRow(type.kind).holdsRefs;
}

int64_t readInteger(const TypeDesc& type, const void* value) {
    return type.kind == Kind::Int ? *static_cast<const int*>(value) : loadInt64(value);
}

void writeInteger(const TypeDesc& type, void* value, int64_t v) {
    if (type.kind == Kind::Int)
        *static_cast<int*>(value) = static_cast<int>(v);
    else
        storeInt64(value, v);
}

int channelCount(Kind kind) {
    int n = kindRow(kind).members;
    return n ? n : 1;
}

glm::vec4 toChannels(const TypeDesc& type, const void* value) {
    const KindRow& r = kindRow(type.kind);
    glm::vec4 out(0);
    if (r.number) out.x = static_cast<float>(r.toNumber(value));
    else if (type.kind == Kind::Enum) out.x = static_cast<float>(type.getEnum(value));
    else
        for (int i = 0; i < r.members; ++i) out[i] = *r.member(const_cast<void*>(value), i);
    return out;
}

void fromChannels(const TypeDesc& type, void* value, glm::vec4 v) {
    const KindRow& r = kindRow(type.kind);
    if (r.number) r.fromNumber(value, v.x);
    else if (type.kind == Kind::Enum) type.setEnum(value, static_cast<int>(std::lround(v.x)));
    else
        for (int i = 0; i < r.members; ++i) *r.member(value, i) = v[i];
}
