#pragma once
// Plays an animation controller on its object: keeps the parameter values and the current state,
// takes transitions, applies the state's clip to the object and its descendants and fires the
// clip's events. The animation system advances every live animator after the frame's updates;
// a disabled animator (or one on an inactive object) holds its pose, state and time. Far from the
// camera an animator keeps its clock, transitions and events but leaves unwritten what only shows
// (see AnimatorCullingMode); it writes its whole pose again in the frame it comes near.

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

enum class AnimatorUpdateMode { Normal, UnscaledTime };  // scaled game time, or real time (menus in pause)

/// CullWhenFar: outside the camera's view and its margin, tracks that only change the look (the
/// transforms of parts that hold no collider or rigidbody, sprite renderer and text fields) are not
/// written; flags, other fields and events always are. Interface animators are never culled.
enum class AnimatorCullingMode { CullWhenFar, AlwaysAnimate };

/// A world rectangle (x-y corners, units): animators whose object lies outside it are far.
struct AnimView {
    glm::vec2 lo{0}, hi{0};
    float reach = 0;  // units an object may close on the rectangle in a frame; 0: test every frame
    bool contains(glm::vec2 p) const { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; }
};

class Animator final : public Component {
public:
    Asset<AnimatorController> controller;
    float speed = 1;  // multiplies every state's speed
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::CullWhenFar;

    /// The id of a state or parameter name, for the hashed overloads (32-bit FNV-1a).
    static int stringToHash(const std::string& name);

    /// Switches to a state now; it starts at `normalizedTime` (0..1 of its clip). Without a time,
    /// a state that is already playing keeps its time and another one starts at 0.
    void play(const std::string& state);
    void play(int stateHash);
    void play(const std::string& state, float normalizedTime);
    void play(int stateHash, float normalizedTime);
    /// Switches to a state, blending from the current pose over `duration` seconds.
    void crossFade(const std::string& state, float duration);

    void setTrigger(const std::string& name);
    void setTrigger(int hash);
    void resetTrigger(const std::string& name);
    void resetTrigger(int hash);
    void setBool(const std::string& name, bool value);
    void setBool(int hash, bool value);
    void setFloat(const std::string& name, float value);
    void setFloat(int hash, float value);
    void setInteger(const std::string& name, int value);
    void setInteger(int hash, int value);
    bool getBool(const std::string& name) const;
    float getFloat(const std::string& name) const;
    int getInteger(const std::string& name) const;
    /// A trigger that is set and not yet used by a transition.
    bool isTriggerSet(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    /// The current state's name ("" with no controller).
    const std::string& currentState() const;
    bool isInState(const std::string& name) const;
    /// Seconds played in the current state (speed included) and the same in cycles of its clip.
    float stateTime() const { return time_; }
    float normalizedTime() const;
    /// True while a transition's blend is still running.
    bool inTransition() const;

    ~Animator() override;
    void onEnable() override;

    /// Advances by `dt` seconds: events, transitions, then the pose. The animation system calls it;
    /// with a view, an animator that may be culled and lies outside it writes only what is not looks.
    void evaluate(float dt, const AnimView* view = nullptr);
    /// Writes the whole pose at the current time if the last evaluate left the looks unwritten and
    /// the object is now inside `view` (the camera moved after the animators ran). True if it did.
    bool catchUp(const AnimView& view);
    /// True when the last evaluate left the looks unwritten.
    bool poseCulled() const { return culled_; }

private:
    // A track of the current clip, tied to what it writes.
    struct Binding {
        const AnimTrack* track = nullptr;
        Ref<GameObject> object;        // transform and active tracks
        Ref<Component> component;      // enabled and field tracks
        const FieldInfo* field = nullptr;
        glm::vec4 from{0};             // the value when the state was entered, blended from
        size_t lastKey = SIZE_MAX;     // sprite and string tracks write on a key change only
        bool looks = false;            // changes only what is drawn: skipped while far
    };
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };

    bool prepare();
    void enter(int state, float normalizedTime, float blend);
    void bind();
    enum class Writes { All, AllButLooks, OnlyLooks };
    void apply(Writes writes);
    bool isFar(const AnimView& view);
    void fireEvents(float from, float to);
    const AnimTransition* pickTransition(float fromNorm, float toNorm) const;
    bool conditionsHold(const AnimTransition& t) const;
    float clipTime() const;
    int stateIndex(int hash, const std::string* name);
    int param(int hash, AnimParamType type, const char* op, const std::string* name) const;
    std::string describe() const;
    void warnOnce(const std::string& key, const std::string& line) const;

    std::shared_ptr<AnimatorController> bound_;  // the controller the values and state belong to
    std::vector<Value> values_;
    int state_ = -1;
    float time_ = 0;                 // s in the current state
    float blendTime_ = 0, blendDuration_ = 0;  // s
    uint64_t enterSerial_ = 0;       // counts state entries, so events notice a switch they caused
    std::vector<Binding> bindings_;
    size_t looksCount_ = 0;          // bindings that are looks only
    Transform* root_ = nullptr;      // its object's, kept: the far test reads it every frame
    bool onCanvas_ = false;          // an interface element: canvas units, never culled
    bool culled_ = false;
    int farFrames_ = 0;              // frames before the far test is made again
    static constexpr int maxFarFrames = 8;
    mutable std::vector<std::string> warned_;
};
