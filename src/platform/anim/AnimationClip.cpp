/*
 * Builds animation clips from JSON and samples their tracks. A file goes through path check,
 * reading and parsing to parseClip, while fromText joins at the parsing step. For each track the
 * target is settled first, because it decides how the key values are read; the keys are then
 * sorted by time, and smooth tangents come last, once the clip's length is known. A faulty track,
 * key or event is logged and left out while the rest of the clip is kept; text that does not parse
 * or a root that is no object gives no clip.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/anim/AnimJson.h"
#include "platform/core/AssetFile.h"
#include "platform/core/AssetRoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/ValueKinds.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using nlohmann::json;

// ---- sampling ----------------------------------------------------------------------------

size_t AnimTrack::keyAt(float t) const {
    // Finds the first key later than t and steps back one. With keys at 0, 1 and 2, t = 1 gives
    // index 1; a time before the first key gives 0. Among keys of equal time the last one is
    // chosen.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    return it == times.begin() ? 0 : static_cast<size_t>(it - times.begin()) - 1;
}

glm::vec4 AnimTrack::sample(float t) const {
    if (times.empty()) return glm::vec4(0);
    // Outside the keys the end poses hold. These two returns also ensure that key i + 1 exists
    // below.
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    size_t i = keyAt(t);
    if (interp == Interp::Step) return values[i];
    float t0 = times[i], t1 = times[i + 1];
    float h = t1 - t0;
    // Share of the way to the next key: with keys at 1 and 3 s, t = 1.5 gives 0.5 / 2 = 0.25.
    float u = h > 0 ? (t - t0) / h : 1.0f;
    if (interp == Interp::Linear) return values[i] + (values[i + 1] - values[i]) * u;
    // Cubic Hermite through the keys: smooth in and out of each pose, no overshoot at flat keys.
    float u2 = u * u, u3 = u2 * u;
    // Tangents are per second, so they are multiplied by the key distance h. Halfway (u = 0.5) the
    // weights are 0.5, 0.125, 0.5 and -0.125: the mean of both poses, corrected by the difference
    // of the tangents.
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * values[i] + h10 * h * tangents[i] + h01 * values[i + 1] + h11 * h * tangents[i + 1];
}

// ---- files -------------------------------------------------------------------------------

namespace anim {

std::string assetFile(const std::string& path) {
    // Backslashes are refused because the split below knows only "/" as a separator.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return "";
    std::stringstream parts(path);
    // Only a whole part equal to ".." is refused; a name such as "a..b" passes.
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") return "";
    // A running engine's own asset folder takes precedence over the global root.
    std::string dir = Engine::exists() ? Engine::current().assetDir() : AssetRoot::get();
    return dir + "/" + path;
}

bool parseJsonText(const std::string& text, const std::string& source, json& out) {
    // Checked before the parse, so text with a depth error never reaches the parser.
    if (std::string deep = jsonDepthError(text); !deep.empty()) {
        Log::error(cat(source, ": ", deep));
        return false;
    }
    try {
        out = json::parse(text);
        return true;
    } catch (const json::parse_error& e) {
        Log::error(cat(source, ": ", e.what()));
        return false;
    }
}

bool readJsonFile(const std::string& file, json& out) {
    std::string text, error;
    if (!AssetFile::read(file, text, error)) {
        Log::error(error);
        return false;
    }
    return parseJsonText(text, file, out);
}

namespace {

// Puts the source name before each message. It holds a reference, so the string must outlive the
// reader, as parseClip's argument does.
struct Reader {
    const std::string& source;
    void error(const std::string& where, const std::string& what) const { Log::error(cat(source, ": ", where, ": ", what)); }
};

// Reads numbers into `out`: a number, a bool, or an array of 1..4 numbers. Returns the count read.
int readFloats(const json& v, glm::vec4& out) {
    if (v.is_number()) {
        out = glm::vec4(v.get<float>(), 0, 0, 0);
        return 1;
    }
    if (v.is_boolean()) {
        out = glm::vec4(v.get<bool>() ? 1.0f : 0.0f, 0, 0, 0);
        return 1;
    }
    if (v.is_array() && !v.empty() && v.size() <= 4) {
        out = glm::vec4(0);
        for (size_t i = 0; i < v.size(); ++i) {
            // One element that is no number makes the whole value fail; out may be partly filled
            // by then, so callers must go by the count.
            if (!v[i].is_number()) return 0;
            out[static_cast<int>(i)] = v[i].get<float>();
        }
        return static_cast<int>(v.size());
    }
    return 0;
}

// Values of these kinds are kept as whole objects in the track's opaque list, not as numbers in
// the key.
bool isOpaque(Kind k) { return kindRow(k).animation == KindAnimation::Opaque; }

// Sets up what the track writes from "property" or "component" + "field". False when unusable.
bool describeTarget(const Reader& r, const json& t, const std::string& where, AnimTrack& track) {
    std::string property = t.value("property", "");
    std::string component = t.value("component", "");
    std::string field = t.value("field", "");
    // Short forms for the sprite renderer, the usual target of colour and frame tracks.
    if (property == "color" || property == "sprite") {
        // Rewritten as a component field and the property cleared, so the short form skips the
        // branch below and goes through the same type and field checks as the long one.
        component = "SpriteRenderer";
        field = property;
        property.clear();
    }
    if (!property.empty()) {
        if (property == "position") track.target = TrackTarget::Position;
        else if (property == "rotation") track.target = TrackTarget::Rotation;
        else if (property == "scale") track.target = TrackTarget::Scale;
        else if (property == "active") track.target = TrackTarget::Active;
        else {
            r.error(where + "/property", cat("unknown property \"", property,
                                            "\" (position, rotation, scale, active, color, sprite)"));
            return false;
        }
        if (track.target == TrackTarget::Active) track.interp = Interp::Step;
        // 0 leaves the channel count open for position and scale: the first key that fits sets it
        // to 2 or 3 in readValue.
        track.dims = track.target == TrackTarget::Rotation || track.target == TrackTarget::Active ? 1 : 0;
        return true;
    }
    if (component.empty() || field.empty()) {
        r.error(where, "a track needs \"property\", or \"component\" and \"field\"");
        return false;
    }
    const TypeInfo* type = Registry::byName(component);
    if (!type) {
        r.error(where + "/component", cat("no component type \"", component, "\""));
        return false;
    }
    track.componentType = component;
    // Handled before the field look-up, so "enabled" works without the type listing it as a field.
    if (field == "enabled") {
        track.target = TrackTarget::Enabled;
        track.interp = Interp::Step;
        track.dims = 1;
        return true;
    }
    const FieldInfo* f = type->field(field);
    if (!f) {
        r.error(where + "/field", cat(component, " has no field \"", field, "\""));
        return false;
    }
    Kind k = f->type->kind;
    KindAnimation animation = kindRow(k).animation;
    if (animation == KindAnimation::None) {
        r.error(where + "/field", cat(component, ".", field, " is a ", f->type->name, ", which a track cannot set"));
        return false;
    }
    track.target = TrackTarget::Field;
    track.fieldName = field;
    track.kind = static_cast<int>(k);
    track.fieldType = f->type;
    track.dims = channelCount(k);
    // Kinds that cannot blend are fixed to steps here, and parseClip does not let the file's
    // "interp" override that.
    if (animation != KindAnimation::Blend) track.interp = Interp::Step;
    return true;
}

// One key's value into the track. False (with a message) for a value the target cannot take.
bool readValue(const Reader& r, const json& v, const std::string& where, AnimTrack& track, glm::vec4& out) {
    // Fields are read by their kind: opaque values first, then names of enums and colours, then
    // plain numbers. The fixed targets follow after this block and are judged by their channel
    // count alone.
    if (track.target == TrackTarget::Field) {
        Kind k = static_cast<Kind>(track.kind);
        if (isOpaque(k)) {
            if (!v.is_string()) {
                r.error(where, cat("expected a ", k == Kind::Asset ? "path" : "string", ", got ", v.dump()));
                return false;
            }
            const TypeDesc* d = track.fieldType;
            // The type's own destroy is the deleter, so the value is released correctly although
            // the pointer is untyped, also on the early return below.
            std::shared_ptr<void> value(d->create(), d->destroy);
            if (k == Kind::Asset) {
                if (!d->setAsset(value.get(), v.get<std::string>())) {
                    r.error(where, cat("cannot load ", d->name, " \"", v.get<std::string>(), "\""));
                    return false;
                }
            } else {
                *static_cast<std::string*>(value.get()) = v.get<std::string>();
            }
            // The key holds the value's index in the opaque list, taken before the push: the first
            // value gets 0, the next 1. Sorting the keys later does no harm, since each key
            // carries its index along.
            out = glm::vec4(static_cast<float>(track.opaque.size()), 0, 0, 0);
            track.opaque.push_back(std::move(value));
            return true;
        }
        // An enum may also be given as a number, which falls through to the numeric reading below.
        if (k == Kind::Enum && v.is_string()) {
            if (const EnumNames* names = enumNames(track.fieldType->type))
                for (auto& [name, value] : *names)
                    if (name == v.get<std::string>()) {
                        out = glm::vec4(static_cast<float>(value), 0, 0, 0);
                        return true;
                    }
            r.error(where, cat("no value \"", v.get<std::string>(), "\" in ", track.fieldType->name));
            return false;
        }
        if (k == Kind::Color && v.is_string()) {
            Color c;
            std::string want;
            if (valuejson::readColor(v, c, want)) {
                out = {c.r, c.g, c.b, c.a};
                return true;
            }
            r.error(where, cat("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got ", v.dump()));
            return false;
        }
        int n = readFloats(v, out);
        // Alpha may be left out: [1, 0, 0] becomes 1, 0, 0, 1 and counts as four channels.
        if (k == Kind::Color && n == 3) out.a = 1, n = 4;
        if (n != track.dims) {
            r.error(where, cat("expected ", track.dims == 1 ? "a number" : cat(track.dims, " numbers"), ", got ", v.dump()));
            return false;
        }
        return true;
    }
    int n = readFloats(v, out);
    switch (track.target) {
        case TrackTarget::Rotation:
        case TrackTarget::Active:
        case TrackTarget::Enabled:
            if (n == 1) return true;
            break;
        case TrackTarget::Scale:
            if (n == 1) {  // a single number scales x and y alike
                out.y = out.x;
                n = 2;
            }
            [[fallthrough]];
        case TrackTarget::Position:
            if (n == 2 || n == 3) {
                // The first fitting key decides for the track: after [1, 2], a key [1, 2, 3] is
                // reported and dropped. A scale given as one number counts as two channels here.
                if (track.dims == 0) track.dims = n;
                if (n == track.dims) return true;
            }
            break;
        case TrackTarget::Field: break;
    }
    r.error(where, cat("value ", v.dump(), " does not fit this track"));
    return false;
}

// Gives each inner key the slope between its two neighbours and leaves the end keys flat. Keys at
// 0, 1 and 3 s with values 0, 2 and 6 give the middle one 6 / 3 = 2 per second. The keys must
// already be sorted by time.
void computeTangents(AnimTrack& track, float length, bool loop) {
    size_t n = track.values.size();
    track.tangents.assign(n, glm::vec4(0));
    for (size_t i = 1; i + 1 < n; ++i) {
        float dt = track.times[i + 1] - track.times[i - 1];
        if (dt > 0) track.tangents[i] = (track.values[i + 1] - track.values[i - 1]) / dt;
    }
    // A loop that starts and ends on the same pose keeps moving through the seam.
    if (loop && n >= 3 && track.times.front() <= 0 && track.times.back() >= length && track.values.front() == track.values.back()) {
        // The first and last keys are one pose, so its neighbours are the second key and the last
        // but one. Keys at 0, 1, 2, 3 s with values 0, 2, -1, 0 give both ends (2 - -1) / (1 + 1)
        // = 1.5.
        float dt = (track.times[1] - track.times[0]) + (track.times[n - 1] - track.times[n - 2]);
        if (dt > 0) track.tangents[0] = track.tangents[n - 1] = (track.values[1] - track.values[n - 2]) / dt;
    }
}

}  // namespace

// Returns null only when the value is no object; a clip whose tracks all fail is still returned,
// without tracks.
std::shared_ptr<AnimationClip> parseClip(const json& j, const std::string& source, const std::string& where) {
    Reader r{source};
    if (!j.is_object()) {
        r.error(where.empty() ? "/" : where, "a clip is an object with \"tracks\" and \"events\"");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->source = where.empty() ? source : source + "#" + where;
    clip->loop = j.value("loop", false);
    float end = 0;
    // A missing list reads as an empty one, so a clip may have only events or only tracks.
    const json& tracks = j.contains("tracks") ? j["tracks"] : json::array();
    for (size_t i = 0; i < tracks.size(); ++i) {
        const json& t = tracks[i];
        std::string at = cat(where, "/tracks/", i);
        if (!t.is_object()) {
            r.error(at, "a track is an object");
            continue;
        }
        AnimTrack track;
        track.path = t.value("path", "");
        if (!describeTarget(r, t, at, track)) continue;
        if (t.contains("interp")) {
            std::string interp = t.value("interp", "");
            Interp wanted = interp == "step" ? Interp::Step : interp == "smooth" ? Interp::Smooth : Interp::Linear;
            if (interp != "step" && interp != "linear" && interp != "smooth")
                r.error(at + "/interp", cat("unknown \"", interp, "\" (step, linear, smooth); linear used"));
            // Flags, whole numbers and sprites have nothing between keys.
            if (track.interp != Interp::Step) track.interp = wanted;
        }
        // Missing keys become a null value, which the check below reports like any other that is
        // no list.
        const json& keys = t.contains("keys") ? t["keys"] : json();
        if (!keys.is_array() || keys.empty()) {
            r.error(at + "/keys", "expected a list of [time, value] keys");
            continue;
        }
        // Time and value stay paired until after the sort, so the track's two parallel lists
        // cannot get out of step.
        std::vector<std::pair<float, glm::vec4>> read;
        for (size_t k = 0; k < keys.size(); ++k) {
            std::string keyAt = cat(at, "/keys/", k);
            const json& key = keys[k];
            if (!key.is_array() || key.size() != 2 || !key[0].is_number() || key[0].get<float>() < 0) {
                r.error(keyAt, cat("expected [time >= 0, value], got ", key.dump()));
                continue;
            }
            glm::vec4 value;
            if (readValue(r, key[1], keyAt, track, value)) read.emplace_back(key[0].get<float>(), value);
        }
        // Each rejected key has been reported already, so the track is dropped without another
        // message.
        if (read.empty()) continue;
        // Stable, so keys of equal time keep their file order. Two keys at 1 s between others then
        // make a jump: the value runs up to the first and continues from the second.
        std::stable_sort(read.begin(), read.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [time, value] : read) {
            track.times.push_back(time);
            track.values.push_back(value);
        }
        end = std::max(end, track.times.back());
        clip->tracks.push_back(std::move(track));
    }
    const json& events = j.contains("events") ? j["events"] : json::array();
    for (size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        std::string at = cat(where, "/events/", i);
        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("handler") || !e["handler"].is_string()) {
            r.error(at, cat("expected {\"time\": s, \"handler\": name}, got ", e.dump()));
            continue;
        }
        AnimEvent ev{e["time"].get<float>(), e["handler"].get<std::string>(), 0};
        // A bad argument is reported, but the event stays and passes 0.
        if (e.contains("int")) {
            if (e["int"].is_number_integer()) ev.intArg = e["int"].get<int>();
            else r.error(at + "/int", cat("expected a whole number, got ", e["int"].dump()));
        }
        if (ev.time < 0) {
            r.error(at + "/time", cat("negative time ", ev.time));
            continue;
        }
        end = std::max(end, ev.time);
        clip->events.push_back(std::move(ev));
    }
    // Stable, so events at the same time stay in file order.
    std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    // Without a stated length the clip ends at its latest key or event: a last key at 1.5 s and an
    // event at 2 s give 2. A valid "length" replaces this, whether shorter or longer; an invalid
    // one is reported and this value stays.
    clip->length = end;
    if (j.contains("length")) {
        if (j["length"].is_number() && j["length"].get<float>() >= 0) clip->length = j["length"].get<float>();
        else r.error(where + "/length", cat("expected a length in seconds, got ", j["length"].dump()));
    }
    // Runs after the length is final, because the loop seam test compares the last key with it.
    for (auto& track : clip->tracks)
        if (track.interp == Interp::Smooth) computeTangents(track, clip->length, clip->loop);
    return clip;
}

}  // namespace anim

std::shared_ptr<AnimationClip> AnimationClip::fromText(const std::string& text, const std::string& source) {
    json j;
    if (!anim::parseJsonText(text, source, j)) return nullptr;
    // The empty pointer marks the root object, so messages name places such as "/tracks/0".
    return anim::parseClip(j, source, "");
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& path) {
    std::string file = anim::assetFile(path);
    if (file.empty()) {
        Log::error(cat("anim: clip path \"", path, "\" leaves the asset folder"));
        return nullptr;
    }
    json j;
    if (!anim::readJsonFile(file, j)) return nullptr;
    // The clip is named by its asset path, not by the full file name that reading and parsing
    // errors show.
    auto clip = anim::parseClip(j, path, "");
    return clip;
}

namespace {
// Initialising this constant registers the loader at program start; its value is never read, hence
// the attribute.
[[maybe_unused]] const bool clipLoader = [] {
    AssetLoaders::add<AnimationClip>("animation clip", [](const std::string& p) { return AnimationClip::load(p); });
    return true;
}();
}  // namespace
