#pragma once
// A keyframed clip: tracks that drive a descendant's transform, its active flag, a component's
// enabled flag or any reflected field (numbers, vectors, colours, sprites), and events that call a
// handler by name on the animated object's components. The file format is docs/anim-format.md.

#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

struct TypeDesc;

/// What a track writes.
enum class TrackTarget { Position, Rotation, Scale, Active, Enabled, Field };
/// How values between keys are found. Step holds a key until the next one.
enum class Interp { Step, Linear, Smooth };

/// One keyframed value. Numbers and vectors are held as up to four floats; values that are not
/// numbers (sprites, strings) live in `opaque`, and `values[i].x` is their index there.
struct AnimTrack {
    std::string path;           // descendant below the animator's object, "a/b"; "" is the object itself
    TrackTarget target = TrackTarget::Position;
    std::string componentType;  // Enabled and Field: the registered type name
    std::string fieldName;      // Field
    int kind = 0;               // Field: the field's Kind (Reflect.h), as an int to keep this header light
    const TypeDesc* fieldType = nullptr;  // Field: to make and copy opaque values
    int dims = 1;               // floats used from each value: 1 number, 2-4 vector/colour
    Interp interp = Interp::Linear;
    std::vector<float> times;   // s, ascending
    std::vector<glm::vec4> values;
    std::vector<glm::vec4> tangents;  // Smooth only: slope per second at each key
    std::vector<std::shared_ptr<void>> opaque;

    /// True when values are blended between keys (everything but flags, ints, sprites, strings).
    bool continuous() const { return interp != Interp::Step; }
    /// The value at `t` seconds of clip time.
    glm::vec4 sample(float t) const;
    /// The index of the key in force at `t` (the last key at or before it; 0 before the first).
    size_t keyAt(float t) const;
};

/// A call made when the clip's time crosses `time`.
struct AnimEvent {
    float time = 0;      // s
    std::string handler;
    int intArg = 0;      // passed to handlers that take an int
};

class AnimationClip {
public:
    std::string source;  // the file (or where it was written inline), for messages
    float length = 0;    // s; the last key or event unless the file sets it
    bool loop = false;   // the wrap of states that do not say
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // by time

    /// Parses a clip from JSON text; null (and an error line naming `source`) when the text is not
    /// a clip. A bad track or event is skipped with an error line; the rest loads.
    static std::shared_ptr<AnimationClip> fromText(const std::string& text, const std::string& source);
    /// Loads assets/<path>; the asset loader of Asset<AnimationClip>.
    static std::shared_ptr<AnimationClip> load(const std::string& path);
};
