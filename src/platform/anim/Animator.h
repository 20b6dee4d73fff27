#pragma once
// Plays an animation controller on its object: keeps the parameter values and the current state,
// takes transitions, applies the state's clip to the object and its descendants and fires the
// clip's events. The animation system advances every live animator after the frame's updates;
// a disabled animator (or one on an inactive object) holds its pose, state and time.

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"

#include <cstdint>
#include <string>
#include <vector>

enum class AnimatorUpdateMode { Normal, UnscaledTime };  // scaled game time, or real time (menus in pause)

class Animator final : public Component {
public:
    Asset<AnimatorController> controller;
    float speed = 1;  // multiplies every state's speed
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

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

    /// Advances by `dt` seconds: events, transitions, then the pose. The animation system calls it.
    void evaluate(float dt);

private:
    // A track of the current clip, tied to what it writes.
    struct Binding {
        const AnimTrack* track = nullptr;
        Ref<GameObject> object;        // transform and active tracks
        Ref<Component> component;      // enabled and field tracks
        const FieldInfo* field = nullptr;
        glm::vec4 from{0};             // the value when the state was entered, blended from
        size_t lastKey = SIZE_MAX;     // sprite and string tracks write on a key change only
    };
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };

    bool prepare();
    void enter(int state, float normalizedTime, float blend);
    void bind();
    void apply();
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
    mutable std::vector<std::string> warned_;
};
