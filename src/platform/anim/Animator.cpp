/*
 * Plays a controller's state machine and writes the sampled clips onto an object and its
 * descendants. prepare notices a swapped controller and starts its default state; evaluate and the
 * calls that look up states or parameters go through it first. Entering a state resolves the
 * clip's tracks to bindings and records the values to blend from. evaluate then advances time,
 * fires events, picks a transition and applies the pose, in that order. Far from the camera it
 * holds back writes that only change looks, and catchUp can add them later in the frame. A serial
 * raised on each entry shows that a handler changed state.
 */
#include "platform/anim/Animator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/ValueKinds.h"

#include <algorithm>
#include <climits>
#include <cmath>

REFLECT_ENUM(AnimatorUpdateMode, {{"Normal", 0}, {"UnscaledTime", 1}});
REFLECT_ENUM(AnimatorCullingMode, {{"CullWhenFar", 0}, {"AlwaysAnimate", 1}});

REFLECT_COMPONENT(Animator) {
    t.field("controller", &Animator::controller);
    t.field("speed", &Animator::speed);
    t.field("updateMode", &Animator::updateMode);
    t.field("cullingMode", &Animator::cullingMode);
    // The current state by name: lets scene files start a state, clones keep theirs, checks read it.
    t.property<std::string>(
        "state", [](const Animator& a) { return a.currentState(); },
        [](Animator& a, const std::string& s) {
            // The getter gives an empty name when there is no controller, so an empty name is
            // skipped rather than looked up as a state.
            if (!s.empty()) a.play(s);
        });
}

namespace {
constexpr int maxCyclesPerFrame = 64;  // events of a tiny looping clip in a long frame stop here

// Reads and writes one reflected field of a component, member or property alike.
glm::vec4 readNumeric(Component* c, const FieldInfo* f) {
    if (!f->isProperty()) return toChannels(*f->type, f->address(static_cast<void*>(c)));
    // A property has no address to read from, so its getter fills a temporary of the field's type,
    // which the type's own destroy function releases.
    std::unique_ptr<void, void (*)(void*)> tmp(f->type->create(), f->type->destroy);
    f->get(static_cast<const void*>(c), tmp.get());
    return toChannels(*f->type, tmp.get());
}

// For opaque kinds v.x is an index into the track's stored values and must be whole: a blend of
// entries 1 and 2 would give 1.5, which names neither. Other kinds are unpacked from the four
// floats.
void writeValue(Component* c, const FieldInfo* f, const AnimTrack& track, glm::vec4 v) {
    const TypeDesc& type = *f->type;
    if (kindRow(type.kind).animation == KindAnimation::Opaque) {
        const void* value = track.opaque[static_cast<size_t>(v.x)].get();
        if (f->isProperty()) f->set(static_cast<void*>(c), value);
        else type.copy(f->address(static_cast<void*>(c)), value);
        return;
    }
    if (!f->isProperty()) {
        fromChannels(type, f->address(static_cast<void*>(c)), v);
        return;
    }
    // The setter takes a complete value, so the channels are assembled in a temporary first and
    // the setter runs once.
    std::unique_ptr<void, void (*)(void*)> tmp(type.create(), type.destroy);
    fromChannels(type, tmp.get(), v);
    f->set(static_cast<void*>(c), tmp.get());
}

// Walks up the base types, so a name also matches components derived from it. A null type matches
// nothing.
bool isKindOf(const TypeInfo* type, const std::string& name) {
    for (; type; type = type->baseType())
        if (type->name == name) return true;
    return false;
}

bool hasKind(const GameObject& g, const std::string& name) {
    for (auto& c : g.components())
        if (isKindOf(c->type(), name)) return true;
    return false;
}

// Moving a part that holds (or carries) a collider or a body changes play, not only the look.
bool carriesPhysics(const Transform& t) {
    // Descendants count as well, because moving a parent carries their colliders along. bind asks
    // this once per entry, so a collider added afterwards is not noticed until a state is entered
    // again.
    if (hasKind(*t.gameObject(), "Collider") || hasKind(*t.gameObject(), "Rigidbody")) return true;
    for (int i = 0; i < t.childCount(); ++i)
        if (carriesPhysics(*t.getChild(i))) return true;
    return false;
}

// Components whose fields only change what is drawn.
bool isLooks(const TypeInfo* type) {
    return isKindOf(type, "SpriteRenderer") || isKindOf(type, "TextMesh") || isKindOf(type, "ParticleSystem");
}
}  // namespace

Animator::~Animator() = default;

// 32-bit FNV-1a over the bytes. Unsigned arithmetic makes the overflow wrap in a defined way, and
// reading unsigned chars gives bytes above 127 the same hash on every platform. isInState compares
// this result with the hash stored in a state, so both must be computed alike.
int Animator::stringToHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// ---- state -------------------------------------------------------------------------------

bool Animator::prepare() {
    // The usual case: nothing was swapped since the last call, so running state and parameter
    // values are kept. This makes the call cheap enough to precede each lookup.
    if (bound_ == controller.ptr) return bound_ != nullptr;
    // A new controller (or the first): its defaults and its default state, from the start.
    bound_ = controller.ptr;
    bindings_.clear();
    values_.clear();
    state_ = -1;
    time_ = 0;
    blendTime_ = blendDuration_ = 0;
    if (!bound_) return false;
    root_ = transform();
    // Looked up once per controller, since isFar needs it often. Canvas objects are exempt from
    // culling there.
    onCanvas_ = gameObject() && hasKind(*gameObject(), "RectTransform");
    // Values run parallel to the controller's parameters. Conditions and speedParam index both
    // lists with the same number, so the order must not change.
    for (const AnimParam& p : bound_->parameters) values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    enter(bound_->defaultState, 0, 0);
    return true;
}

// Needs a bound controller and a valid state index. The start is given in cycles and stored in
// seconds: 0.5 of a 2 s cycle sets time_ to 1. Events before that point are not fired, because the
// next event window begins at time_.
void Animator::enter(int state, float normalizedTime, float blend) {
    state_ = state;
    time_ = normalizedTime * bound_->states[static_cast<size_t>(state)].cycle();
    blendTime_ = 0;
    blendDuration_ = blend;
    // Raised even when the same state is entered again, so fireEvents and evaluate can tell a
    // restart from no change, which comparing state_ would miss.
    ++enterSerial_;
    bind();
}

// Start values are read from the objects themselves, not from the previous clip. A fade that
// interrupts another fade therefore continues from the pose that is there now, without a jump.
void Animator::bind() {
    bindings_.clear();
    looksCount_ = 0;
    const AnimState& st = bound_->states[static_cast<size_t>(state_)];
    // A state without a clip leaves the bindings empty, so apply writes nothing and the object
    // keeps its last pose.
    if (!st.clip || !gameObject()) return;
    Transform& root = gameObject()->transform();
    for (const AnimTrack& track : st.clip->tracks) {
        Transform* t = track.path.empty() ? &root : root.find(track.path);
        if (!t) {
            warnOnce("path:" + st.clip->source + ":" + track.path,
                     cat("anim: ", describe(), ": clip ", st.clip->source, ": no object at \"", track.path, "\""));
            continue;
        }
        Binding b;
        b.track = &track;
        b.object = t->gameObject();
        switch (track.target) {
            case TrackTarget::Position: b.from = glm::vec4(t->localPosition, 0); break;
            case TrackTarget::Rotation: b.from.x = t->localAngleZ(); break;
            case TrackTarget::Scale: b.from = glm::vec4(t->localScale, 0); break;
            case TrackTarget::Active: break;
            case TrackTarget::Enabled:
            case TrackTarget::Field: {
                Component* found = nullptr;
                // The first match in component order wins when an object has several components of
                // the type.
                for (auto& c : t->gameObject()->components())
                    if (isKindOf(c->type(), track.componentType)) {
                        found = c.get();
                        break;
                    }
                if (!found) {
                    warnOnce("comp:" + st.clip->source + ":" + track.path + ":" + track.componentType,
                             cat("anim: ", describe(), ": clip ", st.clip->source, ": no ", track.componentType,
                                 " on \"", track.path, "\""));
                    // Leaves the switch and goes on to the next track, so no half-filled binding
                    // is stored and the rest of the clip still plays.
                    continue;
                }
                b.component = found;
                if (track.target == TrackTarget::Field) {
                    b.field = found->type()->field(track.fieldName);
                    // The track's values were made for one kind of field. Writing them to a field
                    // of another kind would misread them, so the track is dropped.
                    if (!b.field || static_cast<int>(b.field->type->kind) != track.kind) continue;
                    // Stepped fields are never blended, and opaque ones have no numeric form, so
                    // they need no start value.
                    if (track.continuous()) b.from = readNumeric(found, b.field);
                    b.looks = isLooks(found->type());
                }
                break;
            }
        }
        if (track.target == TrackTarget::Position || track.target == TrackTarget::Rotation ||
            track.target == TrackTarget::Scale)
            b.looks = !carriesPhysics(*t);
        // The count lets apply return early when a clip changes looks alone, and lets evaluate
        // skip the distance test when there is nothing to hold back.
        looksCount_ += b.looks ? 1 : 0;
        bindings_.push_back(b);
    }
}

// Wraps a looping state and holds a finished one on its last moment. With a 2 s clip, time_ 5
// samples at 1 s when looping and at 2 s when not. time_ itself keeps growing, as exit times and
// events need the unwrapped value.
float Animator::clipTime() const {
    const AnimState& st = bound_->states[static_cast<size_t>(state_)];
    float length = st.clip ? st.clip->length : 0;
    if (length <= 0) return 0;
    return st.loop ? std::fmod(time_, length) : std::min(time_, length);
}

void Animator::apply(Writes writes) {
    if (bindings_.empty()) return;
    if (writes == Writes::AllButLooks && looksCount_ == bindings_.size()) return;
    // Share of the new clip in the blend: 0.05 s into a 0.2 s fade gives 0.25. No duration means
    // full weight at once, and the minimum keeps a finished fade at 1.
    float weight = blendDuration_ > 0 ? std::min(1.0f, blendTime_ / blendDuration_) : 1.0f;
    float t = clipTime();
    for (Binding& b : bindings_) {
        // AllButLooks passes the bindings whose looks flag is false, OnlyLooks those whose flag is
        // true. Together they cover the full set without writing anything twice.
        if (writes != Writes::All && b.looks != (writes == Writes::OnlyLooks)) continue;
        const AnimTrack& track = *b.track;
        glm::vec4 v = track.sample(t);
        GameObject* object = b.object.get();
        // The object may have been destroyed since bind; its reference then yields null and the
        // binding is passed over.
        if (!object) continue;
        // Stepped tracks take their new value in the first frame of a fade, since a flag or sprite
        // has no halfway state.
        if (track.continuous() && weight < 1) {
            glm::vec4 from = b.from;
            // From 350 to 10 degrees the difference is 340, so the start becomes -10 and half
            // weight gives 0. Without this the part would swing back through 180.
            if (track.target == TrackTarget::Rotation) {  // the short way round
                while (from.x - v.x > 180) from.x -= 360;
                while (v.x - from.x > 180) from.x += 360;
            }
            v = from + (v - from) * weight;
        }
        Transform& tr = object->transform();
        switch (track.target) {
            case TrackTarget::Position:
                // Only the channels the clip has are written: a track with two floats leaves z to
                // whoever set it.
                for (int i = 0; i < track.dims; ++i) tr.localPosition[i] = v[i];
                break;
            case TrackTarget::Rotation: tr.setLocalAngleZ(v.x); break;
            case TrackTarget::Scale:
                for (int i = 0; i < track.dims; ++i) tr.localScale[i] = v[i];
                break;
            case TrackTarget::Active:
                // Calls setActive on a real change only, not each frame the track holds its value.
                if (object->activeSelf() != (v.x != 0)) object->setActive(v.x != 0);
                break;
            case TrackTarget::Enabled:
                if (Component* c = b.component.get(); c && c->enabled() != (v.x != 0)) c->setEnabled(v.x != 0);
                break;
            case TrackTarget::Field: {
                Component* c = b.component.get();
                if (!c) break;
                Kind k = static_cast<Kind>(track.kind);
                if (kindRow(k).animation == KindAnimation::Opaque) {
                    size_t key = track.keyAt(t);
                    // An opaque value is written once when its key comes into force, not each
                    // frame. Something game code assigns in between therefore stays until the next
                    // key.
                    if (key == b.lastKey) break;
                    b.lastKey = key;
                }
                writeValue(c, b.field, track, v);
                break;
            }
        }
    }
}

// The window includes `from` and excludes `to`. As the next frame starts at this frame's `to`, an
// event exactly on the border fires once, in the later frame. Nothing fires when time stood still.
void Animator::fireEvents(float from, float to) {
    const AnimState& st = bound_->states[static_cast<size_t>(state_)];
    if (!st.clip || st.clip->events.empty() || !(to > from)) return;
    const AnimationClip& clip = *st.clip;
    uint64_t serial = enterSerial_;
    auto fire = [&](const AnimEvent& e) {
        // Every component of the object that has the handler hears it, as a message would.
        std::vector<Ref<Component>> receivers;
        // Receivers are gathered before the first call because a handler may add or remove
        // components, which would disturb a walk over the live list.
        for (auto& c : gameObject()->components())
            if (c->type() && c->type()->handler(e.handler)) receivers.emplace_back(c.get());
        if (receivers.empty())
            warnOnce("event:" + clip.source + ":" + e.handler,
                     cat("anim: ", describe(), ": clip ", clip.source, ": event at ", e.time, " s: no component has handler \"",
                         e.handler, "\""));
        // A reference is checked right before its call, since an earlier receiver may have
        // destroyed this one.
        for (auto& r : receivers)
            if (Component* c = r.get()) c->type()->handler(e.handler)->call(*c, e.intArg);
    };
    bool looping = st.loop && clip.length > 0;
    if (!looping) {
        for (const AnimEvent& e : clip.events) {
            if (e.time < from || e.time >= to) continue;
            fire(e);
            if (serial != enterSerial_ || !isActiveAndEnabled() || bound_ != controller.ptr) return;
        }
        return;
    }
    // Cycle by cycle, so that events come in time order. Starting one cycle early catches an
    // event at a cycle's very end (time == length) that falls just after the next cycle began.
    float last = clip.events.back().time;
    // With length 1, an event at 1.0 and a window from 2.0 to 2.1, this gives cycle 1, whose event
    // lands at 2.0 and fires. Starting from floor(2.0 / 1) = 2 would place it at 3.0 and lose it.
    long firstCycle = std::max(0L, static_cast<long>(std::floor((from - last) / clip.length)));
    // Events past the cap are dropped, not postponed, because the next window begins at `to`.
    long lastCycle = std::min(static_cast<long>(std::floor(to / clip.length)), firstCycle + maxCyclesPerFrame);
    for (long k = firstCycle; k <= lastCycle; ++k)
        for (const AnimEvent& e : clip.events) {
            float at = static_cast<float>(k) * clip.length + e.time;
            if (at < from || at >= to) continue;
            fire(e);
            // A handler that switched state, or switched this animator off, ends this clip's events.
            if (serial != enterSerial_ || !isActiveAndEnabled() || bound_ != controller.ptr) return;
        }
}

// All conditions must hold, so a transition without any is ready as soon as its exit time allows.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.param)];
        AnimParamType type = bound_->parameters[static_cast<size_t>(c.param)].type;
        float number = type == AnimParamType::Int ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.op) {
            case AnimCondOp::If: holds = v.b; break;
            case AnimCondOp::IfNot: holds = !v.b; break;
            case AnimCondOp::Greater: holds = number > c.threshold; break;
            case AnimCondOp::Less: holds = number < c.threshold; break;
            case AnimCondOp::Equals: holds = v.i == static_cast<int>(c.threshold); break;
            case AnimCondOp::NotEqual: holds = v.i != static_cast<int>(c.threshold); break;
        }
        if (!holds) return false;
    }
    return true;
}

// Times are in cycles and not wrapped, so 2.5 is the middle of the third pass. Any-state
// transitions are tried before the state's own, each list in order, and the first that fits wins.
const AnimTransition* Animator::pickTransition(float fromNorm, float toNorm) const {
    const AnimState& st = bound_->states[static_cast<size_t>(state_)];
    auto exitReached = [&](const AnimTransition& t) {
        if (!t.hasExitTime) return true;
        // A looping state leaves only in the frame that crosses the exit time (each cycle when
        // it is under 1); a state that plays once may leave any time after reaching it.
        if (!st.loop) return toNorm >= t.exitTime;
        float at = t.exitTime;
        // Moves the exit point to the first cycle not yet passed. For exit time 0.75 and a frame
        // from 2.70 to 2.80, ceil(1.95) adds 2, and 2.75 lies inside. From 2.80 to 2.90 the point
        // is already 3.75. An exit time of 1 or more is left alone and is crossed once.
        if (t.exitTime < 1) at += std::max(0.0f, std::ceil(fromNorm - t.exitTime));
        return at >= fromNorm && at < toNorm;
    };
    for (const AnimTransition& t : bound_->anyState) {
        if (t.to == state_ && !t.canTransitionToSelf) continue;
        if (exitReached(t) && conditionsHold(t)) return &t;
    }
    for (const AnimTransition& t : st.transitions)
        if (exitReached(t) && conditionsHold(t)) return &t;
    return nullptr;
}

// Measures the object's origin against the view and sets how many frames the answer may be reused.
// Any answer but far leaves that count at zero, so the next frame measures again.
bool Animator::isFar(const AnimView& view) {
    farFrames_ = 0;
    if (cullingMode != AnimatorCullingMode::CullWhenFar || onCanvas_ || !root_) return false;
    // The origin's world x-y, point by point up the chain: far cheaper than world matrices.
    glm::vec3 p = root_->localPosition;
    for (const Transform* t = root_->parent(); t; t = t->parent()) p = t->localPosition + t->localRotation * (t->localScale * p);
    glm::vec2 out = glm::max(glm::max(view.lo - glm::vec2(p), glm::vec2(p) - view.hi), glm::vec2(0));
    // The larger axis never exceeds the true distance: 3 and 4 units out count as 4, not 5. The
    // wait derived from it thus errs towards testing early. At 20 units and a reach of 0.5 per
    // frame it is 40 frames, unless maxFarFrames is lower.
    float beyond = std::max(out.x, out.y);  // units outside the rectangle
    if (!(beyond > 0)) return false;  // inside, or a broken (NaN) position: animate
    // Reading the transform is the costly part (a cache miss per rig): a rig this far away
    // cannot reach the rectangle for a while, so it is looked at again only then.
    if (view.reach > 0) farFrames_ = static_cast<int>(std::min(static_cast<float>(maxFarFrames), beyond / view.reach));
    return true;
}

// A pooled object may have been moved on screen while it was off: test it again at once.
void Animator::onEnable() { farFrames_ = 0; }

// True means the held-back writes were made and the caller can forget this animator. False leaves
// it as it was, either because nothing was held back or because it is still far.
bool Animator::catchUp(const AnimView& view) {
    if (!culled_ || !bound_ || isFar(view)) return false;
    // The rest was written in this frame's evaluate; writing it again would undo what lateUpdate set.
    apply(Writes::OnlyLooks);
    culled_ = false;
    return true;
}

void Animator::evaluate(float dt, const AnimView* view) {
    if (!prepare()) return;
    const AnimState& st = bound_->states[static_cast<size_t>(state_)];
    float rate = speed * st.speed * (st.speedParam >= 0 ? values_[static_cast<size_t>(st.speedParam)].f : 1.0f);
    // A negative rate stops the clip instead of playing it backwards, as the event window needs
    // time that does not decrease.
    rate = std::max(0.0f, rate);
    float from = time_;
    time_ += dt * rate;
    // Fades follow the animator's speed but not the state's, so a state slowed to half speed still
    // fades in its given duration.
    blendTime_ += dt * std::max(0.0f, speed);
    uint64_t serial = enterSerial_;
    fireEvents(from, time_);
    if (bound_ != controller.ptr) return;  // a handler swapped the controller; the next frame starts it
    // When a handler has entered another state, that state is left alone until the next frame
    // rather than being tested against the old state's times.
    if (serial == enterSerial_) {
        float cycle = st.cycle();
        if (const AnimTransition* t = pickTransition(from / cycle, time_ / cycle)) {
            // Triggers named by the chosen transition are used up, so each causes one transition.
            // Triggers it does not name stay set for later.
            for (const AnimCondition& c : t->conditions)
                if (bound_->parameters[static_cast<size_t>(c.param)].type == AnimParamType::Trigger)
                    values_[static_cast<size_t>(c.param)].b = false;
            // blendTime_ restarts at 0 here, after this frame's time was added. With a duration,
            // the apply below therefore writes blended tracks at weight 0, which is the pose they
            // start from.
            enter(t->to, t->offset, t->duration);
        }
    }
    bool far = false;
    if (view && looksCount_ > 0) {
        // Reuses the last far answer while the wait lasts. culled_ must still be set, so a frame
        // evaluated without a view forces a new measurement, and a changed culling mode takes
        // effect at once.
        if (farFrames_ > 0 && culled_ && cullingMode == AnimatorCullingMode::CullWhenFar) {
            --farFrames_;
            far = true;
        } else {
            far = isFar(*view);
        }
    }
    apply(far ? Writes::AllButLooks : Writes::All);
    culled_ = far;
}

// ---- operations --------------------------------------------------------------------------

int Animator::stateIndex(int hash, const std::string* name) {
    // Binds a waiting controller first, so a state can be chosen before the first evaluate.
    // Without a controller the result is -1 and nothing is logged.
    if (!prepare()) return -1;
    int s = bound_->findState(hash);
    if (s < 0)
        warnOnce(cat("state:", hash), cat("anim: ", describe(), ": no state ", name ? "\"" + *name + "\"" : cat("with hash ", hash)));
    return s;
}

void Animator::play(const std::string& state) {
    // Without a start time, playing the current state is no restart, so game code can call this
    // each frame.
    if (int s = stateIndex(stringToHash(state), &state); s >= 0 && s != state_) enter(s, 0, 0);
}
void Animator::play(int stateHash) {
    if (int s = stateIndex(stateHash, nullptr); s >= 0 && s != state_) enter(s, 0, 0);
}
void Animator::play(const std::string& state, float normalizedTime) {
    // With a start time the state is entered again even if it is already playing.
    if (int s = stateIndex(stringToHash(state), &state); s >= 0) enter(s, normalizedTime, 0);
}
void Animator::play(int stateHash, float normalizedTime) {
    if (int s = stateIndex(stateHash, nullptr); s >= 0) enter(s, normalizedTime, 0);
}
void Animator::crossFade(const std::string& state, float duration) {
    // Also restarts the current state, fading from the present pose to its beginning. A negative
    // duration acts as an immediate switch.
    if (int s = stateIndex(stringToHash(state), &state); s >= 0) enter(s, 0, std::max(0.0f, duration));
}

int Animator::param(int hash, AnimParamType type, const char* op, const std::string* name) const {
    // Binding changes the animator, hence the cast: even a const getter can start a new
    // controller's default state. It must come before the lookup, or a value set right after a
    // swap would be reset to its default when evaluate binds.
    if (!const_cast<Animator*>(this)->prepare()) return -1;
    int p = bound_->findParam(hash);
    std::string label = name ? "\"" + *name + "\"" : cat("with hash ", hash);
    if (p < 0) {
        warnOnce(cat("param:", hash), cat("anim: ", describe(), ": ", op, ": no parameter ", label));
        return -1;
    }
    AnimParamType actual = bound_->parameters[static_cast<size_t>(p)].type;
    // A trigger is a bool that the transition using it clears, so the two calls mix freely
    // (the hero's "Jump" is set both ways).
    auto flag = [](AnimParamType t) { return t == AnimParamType::Bool || t == AnimParamType::Trigger; };
    // Int and Float do not mix: setFloat on an Int parameter logs an error and changes nothing.
    // Getters that fail here fall back to false or 0.
    if (actual != type && !(flag(actual) && flag(type))) {
        warnOnce(cat("type:", hash, op), cat("anim: ", describe(), ": ", op, ": parameter ", label, " is of another type"));
        return -1;
    }
    return p;
}

void Animator::setTrigger(const std::string& name) {
    // Stays set until a transition that names it is taken or resetTrigger clears it, so it can be
    // raised before the state that uses it is reached.
    if (int p = param(stringToHash(name), AnimParamType::Trigger, "setTrigger", &name); p >= 0) values_[static_cast<size_t>(p)].b = true;
}
void Animator::setTrigger(int hash) {
    if (int p = param(hash, AnimParamType::Trigger, "setTrigger", nullptr); p >= 0) values_[static_cast<size_t>(p)].b = true;
}
void Animator::resetTrigger(const std::string& name) {
    if (int p = param(stringToHash(name), AnimParamType::Trigger, "resetTrigger", &name); p >= 0) values_[static_cast<size_t>(p)].b = false;
}
void Animator::resetTrigger(int hash) {
    if (int p = param(hash, AnimParamType::Trigger, "resetTrigger", nullptr); p >= 0) values_[static_cast<size_t>(p)].b = false;
}
void Animator::setBool(const std::string& name, bool value) {
    if (int p = param(stringToHash(name), AnimParamType::Bool, "setBool", &name); p >= 0) values_[static_cast<size_t>(p)].b = value;
}
void Animator::setBool(int hash, bool value) {
    if (int p = param(hash, AnimParamType::Bool, "setBool", nullptr); p >= 0) values_[static_cast<size_t>(p)].b = value;
}
void Animator::setFloat(const std::string& name, float value) {
    if (int p = param(stringToHash(name), AnimParamType::Float, "setFloat", &name); p >= 0) values_[static_cast<size_t>(p)].f = value;
}
void Animator::setFloat(int hash, float value) {
    if (int p = param(hash, AnimParamType::Float, "setFloat", nullptr); p >= 0) values_[static_cast<size_t>(p)].f = value;
}
void Animator::setInteger(const std::string& name, int value) {
    if (int p = param(stringToHash(name), AnimParamType::Int, "setInteger", &name); p >= 0) values_[static_cast<size_t>(p)].i = value;
}
void Animator::setInteger(int hash, int value) {
    if (int p = param(hash, AnimParamType::Int, "setInteger", nullptr); p >= 0) values_[static_cast<size_t>(p)].i = value;
}
bool Animator::getBool(const std::string& name) const {
    int p = param(stringToHash(name), AnimParamType::Bool, "getBool", &name);
    return p >= 0 && values_[static_cast<size_t>(p)].b;
}
float Animator::getFloat(const std::string& name) const {
    int p = param(stringToHash(name), AnimParamType::Float, "getFloat", &name);
    return p >= 0 ? values_[static_cast<size_t>(p)].f : 0.0f;
}
int Animator::getInteger(const std::string& name) const {
    int p = param(stringToHash(name), AnimParamType::Int, "getInteger", &name);
    return p >= 0 ? values_[static_cast<size_t>(p)].i : 0;
}
bool Animator::isTriggerSet(const std::string& name) const {
    int p = param(stringToHash(name), AnimParamType::Trigger, "isTriggerSet", &name);
    return p >= 0 && values_[static_cast<size_t>(p)].b;
}
bool Animator::hasParameter(const std::string& name) const {
    // Looks the name up directly instead of through param, so asking about a missing parameter
    // logs no error.
    return const_cast<Animator*>(this)->prepare() && bound_->findParam(stringToHash(name)) >= 0;
}

const std::string& Animator::currentState() const {
    // A static empty string lets the function return a reference even without a controller.
    static const std::string none;
    if (!const_cast<Animator*>(this)->prepare()) return none;
    return bound_->states[static_cast<size_t>(state_)].name;
}

bool Animator::isInState(const std::string& name) const {
    return const_cast<Animator*>(this)->prepare() && bound_->states[static_cast<size_t>(state_)].hash == stringToHash(name);
}

float Animator::normalizedTime() const {
    if (!const_cast<Animator*>(this)->prepare()) return 0;
    // Counts cycles since the start and is not wrapped or clamped: 2.5 means halfway through the
    // third pass, and a state that plays once goes on past 1.
    return time_ / bound_->states[static_cast<size_t>(state_)].cycle();
}

bool Animator::inTransition() const { return blendDuration_ > 0 && blendTime_ < blendDuration_; }

std::string Animator::describe() const {
    return cat("Animator on \"", gameObject() ? gameObject()->name : std::string("?"), "\" (", controller.path, ")");
}

void Animator::warnOnce(const std::string& key, const std::string& line) const {
    // Keys are kept per animator and survive a controller swap. Problems met each frame, such as a
    // wrong parameter name, are thus logged once.
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::error(line);
}
