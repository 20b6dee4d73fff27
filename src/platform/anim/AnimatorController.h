#pragma once
// An animation controller: named parameters, states that each play a clip, and the transitions
// between them. It is shared data, loaded once per file; each Animator keeps its own parameter
// values and current state. The file format is docs/anim-format.md.

#include "platform/anim/AnimationClip.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParam {
    std::string name;
    int hash = 0;
    AnimParamType type = AnimParamType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

/// `If` holds for a set bool or trigger, `IfNot` for a clear bool; the others compare a number.
enum class AnimCondOp { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    int param = 0;  // index into the controller's parameters
    AnimCondOp op = AnimCondOp::If;
    float threshold = 0;
};

struct AnimTransition {
    int to = 0;  // state index
    std::vector<AnimCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;       // normalized time of the source state
    float duration = 0;       // s of blending from the pose at the switch into the new state
    float offset = 0;         // normalized time the new state starts at
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimState {
    std::string name;
    int hash = 0;
    std::shared_ptr<AnimationClip> clip;  // may be null: the state holds the pose it is entered with
    std::string clipPath;                 // for messages
    float speed = 1;
    int speedParam = -1;  // a float parameter multiplying the speed, or -1
    bool loop = false;
    std::vector<AnimTransition> transitions;

    /// Seconds that count as one cycle for normalized time; a clip of no length counts as 1 s.
    float cycle() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

class AnimatorController {
public:
    std::string source;
    std::vector<AnimParam> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;  // checked before the current state's, in order
    int defaultState = 0;

    /// The index of a state or parameter by name hash, or -1.
    int findState(int hash) const;
    int findParam(int hash) const;

    /// Parses a controller from JSON text; null (and an error line) when it is not one.
    static std::shared_ptr<AnimatorController> fromText(const std::string& text, const std::string& source);
    /// Loads assets/<path>; the asset loader of Asset<AnimatorController>.
    static std::shared_ptr<AnimatorController> load(const std::string& path);

    std::unordered_map<int, int> stateByHash_, paramByHash_;
};
