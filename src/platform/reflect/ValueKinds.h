#pragma once
// What each kind of reflected value is and how its numbers are reached, one row per kind, for
// everything that handles values without knowing their C++ type: the scene reader and writer,
// cloning, animation clips and the animator, and the scenario runner. A new kind is one row here.

#include "platform/reflect/Reflect.h"

#include <cstdint>
#include <glm/vec4.hpp>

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
