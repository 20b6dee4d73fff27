/*
 * Turns controller JSON into an AnimatorController that Animators can share, with parameters,
 * states and transitions linked by index rather than by name. Parsing runs in dependency order:
 * parameters first, then all states, then the transitions, whose targets and conditions are looked
 * up in what was built before. Most mistakes are logged with their place in the JSON and cost only
 * the entry or value concerned, so a controller can load in part. The result is null when the path
 * or JSON is refused or no usable state remains. A loader registered at startup lets asset
 * references reach the same code.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/anim/AnimJson.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"

#include <sstream>

using nlohmann::json;

// The lookup table is filled as states are added, and it holds positions in `states`, so
// reordering or erasing states afterwards would make the answers wrong.
int AnimatorController::findState(int hash) const {
    auto it = stateByHash_.find(hash);
    return it == stateByHash_.end() ? -1 : it->second;
}

int AnimatorController::findParam(int hash) const {
    auto it = paramByHash_.find(hash);
    return it == paramByHash_.end() ? -1 : it->second;
}

namespace {

// Holds a reference to the source name, so a Reader must not outlive the string it was made with.
struct Reader {
    const std::string& source;
    void error(const std::string& where, const std::string& what) const { Log::error(cat(source, ": ", where, ": ", what)); }
};

// A controller without parameters is fine. False means only that the block is not an object; a
// single bad parameter is logged and left out, and a condition that names it is then refused as
// well.
bool readParameters(const Reader& r, const json& j, AnimatorController& c) {
    if (!j.contains("parameters")) return true;
    const json& ps = j["parameters"];
    if (!ps.is_object()) {
        r.error("/parameters", "expected an object of name: type");
        return false;
    }
    // nlohmann::json walks an object in key order, so parameter indices follow the sorted names
    // and not their order in the text.
    for (auto& [name, def] : ps.items()) {
        std::string at = "/parameters/" + name;
        AnimParam p;
        p.name = name;
        p.hash = Animator::stringToHash(name);
        // Both "float" and {"type": "float"} are accepted. A value of another kind yields an empty
        // type, which ends in the error branch below.
        std::string type = def.is_string() ? def.get<std::string>() : def.is_object() ? def.value("type", "") : "";
        if (type == "float") p.type = AnimParamType::Float;
        else if (type == "int") p.type = AnimParamType::Int;
        else if (type == "bool") p.type = AnimParamType::Bool;
        else if (type == "trigger") p.type = AnimParamType::Trigger;
        else {
            r.error(at, cat("expected \"float\", \"int\", \"bool\" or \"trigger\" (or {\"type\", \"default\"}), got ", def.dump()));
            continue;
        }
        if (def.is_object() && def.contains("default")) {
            const json& d = def["default"];
            // A float takes any number, but an int takes only an integer literal: 2 fits and 2.0
            // does not. A trigger has no default, so giving it one is an error. In each case the
            // parameter is kept, with its zero or false value.
            bool ok = (p.type == AnimParamType::Float && d.is_number()) || (p.type == AnimParamType::Int && d.is_number_integer()) ||
                      (p.type == AnimParamType::Bool && d.is_boolean());
            if (!ok) r.error(at + "/default", cat("does not fit a ", type, ": ", d.dump()));
            else if (p.type == AnimParamType::Float) p.defaultFloat = d.get<float>();
            else if (p.type == AnimParamType::Int) p.defaultInt = d.get<int>();
            else p.defaultBool = d.get<bool>();
        }
        // Compared by hash, so this also catches two different names that happen to share one;
        // lookups could not tell them apart.
        if (c.paramByHash_.count(p.hash)) {
            r.error(at, "a second parameter with this name hash; skipped");
            continue;
        }
        // The index is the size before the push, and the hash must be read before `p` is moved
        // away.
        c.paramByHash_[p.hash] = static_cast<int>(c.parameters.size());
        c.parameters.push_back(std::move(p));
    }
    return true;
}

// "Jump", "!Jump", "speed > 0.1", "mode == 2".
bool readCondition(const Reader& r, const std::string& text, const std::string& at, const AnimatorController& c,
                   AnimCondition& out) {
    // Words are split at white space only, so the blanks around the operator are required:
    // "speed>0.1" is one word and fails below as an unknown parameter name.
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() != 1 && words.size() != 3) {
        r.error(at, cat("expected \"name\", \"!name\" or \"name op number\", got \"", text, "\""));
        return false;
    }
    std::string name = words[0];
    // A lone "!" is not a negation; it is looked up as a parameter name.
    bool negated = words.size() == 1 && name.size() > 1 && name[0] == '!';
    if (negated) name = name.substr(1);
    int index = c.findParam(Animator::stringToHash(name));
    if (index < 0) {
        r.error(at, cat("no parameter \"", name, "\""));
        return false;
    }
    out.param = index;
    AnimParamType type = c.parameters[static_cast<size_t>(index)].type;
    if (words.size() == 1) {
        // A bool can be tested set or clear, a trigger only set. A float or int on its own means
        // nothing here and needs the three-word form.
        bool fits = type == AnimParamType::Bool || (type == AnimParamType::Trigger && !negated);
        if (!fits) {
            r.error(at, cat("\"", text, "\" needs a comparison for a number parameter (or a bool to negate)"));
            return false;
        }
        out.op = negated ? AnimCondOp::IfNot : AnimCondOp::If;
        return true;
    }
    const std::string& op = words[1];
    if (type == AnimParamType::Bool || type == AnimParamType::Trigger) {
        r.error(at, cat("\"", name, "\" is a bool or trigger: write \"", name, "\" or \"!", name, "\""));
        return false;
    }
    // Equality is offered for ints only; floats get just the two order tests. The threshold is
    // stored as a float either way, so "mode == 2" becomes Equals with 2.0.
    if (op == ">") out.op = AnimCondOp::Greater;
    else if (op == "<") out.op = AnimCondOp::Less;
    else if (op == "==" && type == AnimParamType::Int) out.op = AnimCondOp::Equals;
    else if (op == "!=" && type == AnimParamType::Int) out.op = AnimCondOp::NotEqual;
    else {
        r.error(at, cat("operator \"", op, "\" does not apply to ", type == AnimParamType::Int ? "an int" : "a float",
                        " (floats: > <; ints: > < == !=)"));
        return false;
    }
    try {
        size_t used = 0;
        out.threshold = std::stof(words[2], &used);
        // std::stof stops quietly at the first character it cannot use: "0.1x" reads as 0.1 with 3
        // of 4 characters used. Throwing here sends such text to the same message as a word that
        // is no number or is out of range.
        if (used != words[2].size()) throw std::invalid_argument(words[2]);
    } catch (const std::exception&) {
        r.error(at, cat("\"", words[2], "\" is not a number"));
        return false;
    }
    return true;
}

// False means the caller must drop the transition, since `out` may be half filled by then. That
// happens for a bad target, condition or exitTime; a bad duration or offset only keeps its
// default.
bool readTransition(const Reader& r, const json& t, const std::string& at, const AnimatorController& c,
                    const std::unordered_map<std::string, int>& stateIndex, bool anyState, AnimTransition& out) {
    if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
        r.error(at, cat("expected {\"to\": state, ...}, got ", t.dump()));
        return false;
    }
    auto to = stateIndex.find(t["to"].get<std::string>());
    if (to == stateIndex.end()) {
        r.error(at + "/to", cat("no state \"", t["to"].get<std::string>(), "\""));
        return false;
    }
    out.to = to->second;
    if (t.contains("when")) {
        const json& when = t["when"];
        if (!when.is_array()) {
            r.error(at + "/when", "expected a list of conditions");
            return false;
        }
        for (size_t i = 0; i < when.size(); ++i) {
            AnimCondition cond;
            std::string condAt = cat(at, "/when/", i);
            if (!when[i].is_string()) {
                r.error(condAt, cat("expected a condition string, got ", when[i].dump()));
                return false;
            }
            // One unreadable condition rejects the whole transition. Leaving just that condition
            // out would let the transition fire more often than was written, as all conditions
            // must hold.
            if (!readCondition(r, when[i].get<std::string>(), condAt, c, cond)) return false;
            out.conditions.push_back(cond);
        }
    }
    if (t.contains("exitTime")) {
        if (!t["exitTime"].is_number() || t["exitTime"].get<float>() < 0) {
            r.error(at + "/exitTime", cat("expected a normalized time >= 0, got ", t["exitTime"].dump()));
            return false;
        }
        // The flag is kept apart from the value because 0 is a valid exit time. Values above 1 are
        // accepted too: 2.5 means two and a half cycles of the source state.
        out.hasExitTime = true;
        out.exitTime = t["exitTime"].get<float>();
    }
    // A missing key is no error and leaves the field at its default of 0. There is no upper limit.
    auto number = [&](const char* key, float& field) {
        if (!t.contains(key)) return;
        if (t[key].is_number() && t[key].get<float>() >= 0) field = t[key].get<float>();
        else r.error(cat(at, "/", key), cat("expected a number >= 0, got ", t[key].dump()));
    };
    number("duration", out.duration);
    number("offset", out.offset);
    if (anyState) out.canTransitionToSelf = t.value("canTransitionToSelf", false);
    // An empty "when" list counts as having no conditions, just like a missing one.
    if (out.conditions.empty() && !out.hasExitTime) {
        // It would fire every frame; the author surely meant "when the state ends".
        r.error(at, "a transition with no conditions needs an exitTime; 1 used");
        out.hasExitTime = true;
        out.exitTime = 1;
    }
    return true;
}

std::shared_ptr<AnimatorController> parseController(const json& j, const std::string& source) {
    Reader r{source};
    if (!j.is_object() || !j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        r.error("/", "a controller is an object with a non-empty \"states\" list");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->source = source;
    // Must come before the states and transitions: speedParam and the conditions find their
    // parameters through the table filled here.
    readParameters(r, j, *c);

    const json& states = j["states"];
    std::unordered_map<std::string, int> stateIndex;
    std::vector<size_t> stateJson;  // which entry of "states" each state came from
    for (size_t i = 0; i < states.size(); ++i) {
        const json& s = states[i];
        std::string at = cat("/states/", i);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            r.error(at, "a state needs a \"name\"");
            continue;
        }
        AnimState st;
        st.name = s["name"].get<std::string>();
        st.hash = Animator::stringToHash(st.name);
        // The first state with a name wins. The hash test also refuses a different name with an
        // equal hash, which findState could not tell from the first.
        if (stateIndex.count(st.name) || c->stateByHash_.count(st.hash)) {
            r.error(at + "/name", cat("a second state \"", st.name, "\"; skipped"));
            continue;
        }
        if (s.contains("clip")) {
            const json& clip = s["clip"];
            if (clip.is_string()) {
                st.clipPath = clip.get<std::string>();
                // A clip that fails to load does not cost the state: it stays with a null clip, so
                // transitions to it still resolve.
                st.clip = AssetLoaders::get<AnimationClip>(st.clipPath).ptr;
                if (!st.clip) r.error(at + "/clip", cat("cannot load clip \"", st.clipPath, "\"; the state holds its pose"));
            } else if (clip.is_object()) {
                // An inline clip has no path of its own, so one is made for messages: the first
                // state of a.json gets "a.json#/states/0/clip".
                st.clipPath = source + "#" + at + "/clip";
                st.clip = anim::parseClip(clip, source, at + "/clip");
            } else {
                r.error(at + "/clip", cat("expected a clip path or an inline clip, got ", clip.dump()));
            }
        }
        // A boolean on the state overrides the clip's own setting in both directions. Anything
        // else falls back to the clip, and a state without a clip does not loop.
        st.loop = s.contains("loop") && s["loop"].is_boolean() ? s["loop"].get<bool>() : (st.clip && st.clip->loop);
        if (s.contains("speed")) {
            // Zero is allowed; a negative speed is refused and leaves the default of 1.
            if (s["speed"].is_number() && s["speed"].get<float>() >= 0) st.speed = s["speed"].get<float>();
            else r.error(at + "/speed", cat("expected a speed >= 0, got ", s["speed"].dump()));
        }
        if (s.contains("speedParam")) {
            std::string name = s.value("speedParam", "");
            int p = c->findParam(Animator::stringToHash(name));
            if (p >= 0 && c->parameters[static_cast<size_t>(p)].type == AnimParamType::Float) st.speedParam = p;
            else r.error(at + "/speedParam", cat("no float parameter \"", name, "\""));
        }
        // Both tables take the index the state is about to get, so they must be filled before the
        // push, while `st` still owns its name.
        stateIndex[st.name] = static_cast<int>(c->states.size());
        c->stateByHash_[st.hash] = static_cast<int>(c->states.size());
        c->states.push_back(std::move(st));
        stateJson.push_back(i);
    }
    if (c->states.empty()) {
        r.error("/states", "no usable state");
        return nullptr;
    }
    // A second pass, so that a transition can lead to a state listed later. Skipped entries make
    // the two numberings differ: if entry 1 of three was refused, entry 2 is state 1, and
    // stateJson[1] = 2 leads back to its JSON and gives messages the right place.
    for (size_t k = 0; k < c->states.size(); ++k) {
        const json& s = states[stateJson[k]];
        if (!s.contains("transitions")) continue;
        const json& ts = s["transitions"];
        std::string at = cat("/states/", stateJson[k], "/transitions");
        if (!ts.is_array()) {
            r.error(at, "expected a list");
            continue;
        }
        for (size_t i = 0; i < ts.size(); ++i) {
            AnimTransition t;
            if (readTransition(r, ts[i], cat(at, "/", i), *c, stateIndex, false, t)) c->states[k].transitions.push_back(t);
        }
    }
    if (j.contains("anyState")) {
        const json& ts = j["anyState"];
        // Kept in list order, which matters because the any-state transitions are checked in that
        // order.
        if (!ts.is_array()) r.error("/anyState", "expected a list");
        else
            for (size_t i = 0; i < ts.size(); ++i) {
                AnimTransition t;
                if (readTransition(r, ts[i], cat("/anyState/", i), *c, stateIndex, true, t)) c->anyState.push_back(t);
            }
    }
    if (j.contains("default")) {
        // When the name is unknown, defaultState stays 0, the first state that was accepted and
        // not necessarily the first entry in the JSON.
        auto it = stateIndex.find(j.value("default", ""));
        if (it != stateIndex.end()) c->defaultState = it->second;
        else r.error("/default", cat("no state ", j["default"].dump(), "; the first state is the default"));
    }
    return c;
}

}  // namespace

// `source` is not opened here; it labels messages and inline clips.
std::shared_ptr<AnimatorController> AnimatorController::fromText(const std::string& text, const std::string& source) {
    json j;
    if (!anim::parseJsonText(text, source, j)) return nullptr;
    return parseController(j, source);
}

std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& path) {
    std::string file = anim::assetFile(path);
    if (file.empty()) {
        Log::error(cat("anim: controller path \"", path, "\" leaves the asset folder"));
        return nullptr;
    }
    json j;
    if (!anim::readJsonFile(file, j)) return nullptr;
    // The asset path, not the resolved file name, is passed on as the source, so messages show the
    // path the asset was asked for by.
    return parseController(j, path);
}

namespace {
// The initialiser runs for its side effect, registering the loader during static initialisation;
// nothing reads the bool.
[[maybe_unused]] const bool controllerLoader = [] {
    AssetLoaders::add<AnimatorController>("animator controller",
                                          [](const std::string& p) { return AnimatorController::load(p); });
    return true;
}();
}  // namespace
