/*
 * Turns JSON sound definitions into 16-bit clips. readText() parses the text and sends it to
 * renderMusic() if it has patterns, else to renderSfx(); both read their layers with readLayer()
 * and end in renderVoice(), which adds one layer's sound to a float Buffer that toSamples() then
 * scales. Music is first laid out as a MusicPlan of jobs, which can be rendered at once or later
 * on another thread. Seeds come from the definition and the voice's place in it, and slices are
 * summed in a fixed order, so the result does not depend on thread timing.
 */
#include "platform/audio/Synth.h"

#include "platform/core/Log.h"
#include "platform/net/Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <thread>

using nlohmann::json;

namespace synth {
namespace {

constexpr float sr = static_cast<float>(AudioClip::sampleRate);
constexpr float minAttack = 0.001f;   // s: anything sharper clicks
constexpr float minRelease = 0.003f;  // s
constexpr int filterUpdate = 16;      // samples between filter coefficient updates of a sweep

enum class Wave { Square, Saw, Sine, Triangle, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

// The hold time counts only in sfxGate(). A note in music is held for its length in steps instead,
// so an instrument's hold has no effect.
struct Envelope {
    float attack = 0.005f, decay = 0.05f, sustain = 0.7f, hold = 0.1f, release = 0.1f;  // s, sustain 0..1
};

// The initial values double as the defaults of the format, because readLayer() passes each field's
// present value as the fallback. An effect is rendered in mono with pan 0, so the layer's own pan
// matters only in an instrument, where it is added to the instrument's.
struct Layer {
    Wave wave = Wave::Square;
    float duty = 0.5f;
    float freq = 440;  // Hz (in an instrument: the pitch when it plays A4)
    float slideTo = 0, slideTime = 0;  // Hz, s (0: over the whole sound)
    bool slideLinear = false;
    float vibratoRate = 0, vibratoDepth = 0, vibratoDelay = 0;  // Hz, semitones, s
    std::vector<float> arpeggio;  // semitones
    float arpStep = 0.05f;        // s per arpeggio note
    bool arpLoop = false;
    Envelope env;
    float volume = 1, start = 0, pan = 0;  // 0..1, s, -1..1
    FilterType filter = FilterType::None;
    float cutoff = 2000, cutoffEnd = 0, resonance = 0;  // Hz, Hz (0: no sweep), 0..1
    float drive = 0;
    bool fixedPitch = false;  // instruments: ignore the note's pitch (drums)
};

// Holds a reference, so the source string must outlive the reader.
struct Reader {
    const std::string& source;
    void error(const std::string& at, const std::string& what) const { Log::error(cat(source, ": ", at.empty() ? "/" : at, ": ", what)); }
    // A value out of range is replaced by the fallback, not moved to the nearest limit: an
    // effect's peak of 1.5 gives 0.5, not 1. If j is not an object it contains no key, and the
    // fallback is used without an error line.
    float number(const json& j, const char* key, float fallback, float lo, float hi, const std::string& at) const {
        if (!j.contains(key)) return fallback;
        const json& v = j[key];
        if (!v.is_number() || v.get<float>() < lo || v.get<float>() > hi) {
            error(at + "/" + key, cat("expected a number in ", lo, "..", hi, ", got ", v.dump(), "; ", fallback, " used"));
            return fallback;
        }
        return v.get<float>();
    }
};

// Fails only when the layer is not an object. A bad number or an unknown wave or filter is
// reported and leaves the default in place, so one mistake does not lose the whole sound.
bool readLayer(const Reader& r, const json& j, const std::string& at, Layer& l) {
    if (!j.is_object()) {
        r.error(at, "a layer is an object");
        return false;
    }
    static const std::map<std::string, Wave> waves{{"square", Wave::Square}, {"saw", Wave::Saw}, {"sine", Wave::Sine},
                                                   {"triangle", Wave::Triangle}, {"noise", Wave::Noise}};
    if (j.contains("wave")) {
        auto it = j["wave"].is_string() ? waves.find(j["wave"].get<std::string>()) : waves.end();
        if (it == waves.end()) r.error(at + "/wave", cat("expected square, saw, sine, triangle or noise, got ", j["wave"].dump()));
        else l.wave = it->second;
    }
    l.duty = r.number(j, "duty", l.duty, 0.01f, 0.99f, at);
    // The lower limit of 1 Hz keeps the start of an exponential slide above zero, where
    // renderVoice() divides by it.
    l.freq = r.number(j, "freq", l.freq, 1, 96000, at);
    l.slideTo = r.number(j, "slideTo", l.slideTo, 0, 96000, at);
    l.slideTime = r.number(j, "slideTime", l.slideTime, 0, 60, at);
    if (j.contains("slideCurve")) {
        std::string curve = j.value("slideCurve", "");
        if (curve == "linear") l.slideLinear = true;
        else if (curve != "exp") r.error(at + "/slideCurve", cat("expected exp or linear, got ", j["slideCurve"].dump()));
    }
    if (j.contains("vibrato")) {
        const json& v = j["vibrato"];
        // An empty vibrato object is enough to switch it on, since the depth then falls back to
        // 0.3 semitones; without the key the depth stays 0.
        l.vibratoRate = r.number(v, "rate", 5, 0, 100, at + "/vibrato");
        l.vibratoDepth = r.number(v, "depth", 0.3f, 0, 24, at + "/vibrato");
        l.vibratoDelay = r.number(v, "delay", 0, 0, 60, at + "/vibrato");
    }
    if (j.contains("arpeggio")) {
        const json& a = j["arpeggio"];
        if (!a.is_object() || !a.contains("notes") || !a["notes"].is_array()) {
            r.error(at + "/arpeggio", "expected {\"notes\": [semitones], \"step\": s}");
        } else {
            for (const json& n : a["notes"])
                if (n.is_number()) l.arpeggio.push_back(n.get<float>());
                else r.error(at + "/arpeggio/notes", cat("expected semitones, got ", n.dump()));
            l.arpStep = r.number(a, "step", l.arpStep, 0.005f, 10, at + "/arpeggio");
            l.arpLoop = a.value("loop", false);
        }
    }
    if (j.contains("envelope")) {
        const json& e = j["envelope"];
        std::string eat = at + "/envelope";
        l.env.attack = r.number(e, "attack", l.env.attack, 0, 30, eat);
        l.env.decay = r.number(e, "decay", l.env.decay, 0, 30, eat);
        l.env.sustain = r.number(e, "sustain", l.env.sustain, 0, 1, eat);
        l.env.hold = r.number(e, "hold", l.env.hold, 0, 600, eat);
        l.env.release = r.number(e, "release", l.env.release, 0, 30, eat);
    }
    // Applied after reading, so that a written 0 is raised too. envelopeAt() divides by both times
    // and relies on them being above zero; decay may be 0 because its branch is then skipped.
    l.env.attack = std::max(l.env.attack, minAttack);
    l.env.release = std::max(l.env.release, minRelease);
    l.volume = r.number(j, "volume", l.volume, 0, 4, at);
    l.start = r.number(j, "start", l.start, 0, 600, at);
    l.pan = r.number(j, "pan", l.pan, -1, 1, at);
    if (j.contains("filter")) {
        const json& f = j["filter"];
        std::string fat = at + "/filter";
        std::string type = f.is_object() ? f.value("type", "lowpass") : "";
        if (type == "lowpass") l.filter = FilterType::Lowpass;
        else if (type == "highpass") l.filter = FilterType::Highpass;
        else if (type == "bandpass") l.filter = FilterType::Bandpass;
        else r.error(fat + "/type", cat("expected lowpass, highpass or bandpass, got ", f.dump()));
        if (f.is_object()) {
            l.cutoff = r.number(f, "cutoff", l.cutoff, 10, 22000, fat);
            l.cutoffEnd = r.number(f, "cutoffEnd", l.cutoffEnd, 0, 22000, fat);
            // The limit below 1 keeps some damping in the filter: 0.98 leaves k = 2 - 2 * 0.98 =
            // 0.04 in renderVoice(), while 0 gives k = 2.
            l.resonance = r.number(f, "resonance", l.resonance, 0, 0.98f, fat);
        }
    }
    l.drive = r.number(j, "drive", l.drive, 0, 50, at);
    l.fixedPitch = j.value("fixedPitch", false);
    return true;
}

// ---- rendering ---------------------------------------------------------------------------

struct Rng {
    uint32_t state;
    // Zero is the one state this shift-and-xor generator can never leave, so a zero seed is
    // replaced.
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing the 32-bit state by 2^31 gives 0..2, and taking 1 away centres it on zero.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Blends the definition's seed with a layer or voice number, so that each gets its own noise while
// the same definition gives the same sound on every run.
uint32_t mixSeed(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x85ebca6bu ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h;
}

float envelopeAt(const Envelope& e, float t, float gate) {
    auto held = [&](float x) {
        if (x < e.attack) return x / e.attack;
        x -= e.attack;
        if (x < e.decay) {
            float u = 1 - x / e.decay;
            return e.sustain + (1 - e.sustain) * u * u;
        }
        return e.sustain;
    };
    if (t < gate) return held(t);
    float u = (t - gate) / e.release;
    if (u >= 1) return 0;
    // The release falls from the level reached at the gate, not from sustain. A note let go 0.05 s
    // into a 0.1 s attack fades from 0.5, so there is no jump at the gate.
    return held(gate) * (1 - u) * (1 - u);
}

// The band-limited step that takes the alias off square and saw edges.
float polyBlep(float t, float dt) {
    // t is the phase since the edge and dt the phase covered by one sample, so only the samples
    // right beside an edge are changed. Just before the edge the result nears 1 and at the edge it
    // is -1, which brings both sides of a jump from -1 to 1 to about 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// A mix that voices are added into. The data must hold frames * channels values before the first
// add(), which does not resize it.
struct Buffer {
    int channels = 1;
    size_t frames = 0;
    bool wrap = false;  // a loop: what runs past the end sounds at the start
    std::vector<float> data;
    void add(size_t frame, float left, float right) {
        if (frame >= frames) {
            if (!wrap) return;
            // A remainder rather than one subtraction, because a long release may run round a
            // short loop more than once. In a loop of 1000 frames, frame 2005 lands on 5.
            frame %= frames;
        }
        // A mono buffer takes the left value only, so callers must put the full signal there.
        if (channels == 1) data[frame] += left;
        else {
            data[frame * 2] += left;
            data[frame * 2 + 1] += right;
        }
    }
};

// Slice starts and voice starts are both rounded here. Rounding keeps their order, so a voice
// never falls before the slice whose earliest start it shares, and their unsigned difference
// cannot wrap.
size_t startFrame(double seconds) { return static_cast<size_t>(std::llround(seconds * sr)); }

/// Length in seconds of one layer sounding for `gate` seconds.
float voiceLength(const Layer& l, float gate) { return gate + l.env.release; }
float sfxGate(const Layer& l) { return l.env.attack + l.env.decay + l.env.hold; }

// Adds one layer to the buffer from frame first on. Each sample goes through pitch, oscillator,
// filter, drive and envelope in that order. The pitch ratio scales the start and the target of a
// slide but not the filter's cutoff, and the pan used is the argument, not the layer's field.
void renderVoice(const Layer& l, float gate, float pitch, float gain, float pan, uint32_t seed, size_t first, Buffer& out) {
    float length = voiceLength(l, gate);
    size_t n = static_cast<size_t>(std::ceil(length * sr));
    float scale = l.fixedPitch ? 1.0f : pitch;
    float f0 = l.freq * scale, f1 = l.slideTo * scale;
    float slideTime = l.slideTime > 0 ? l.slideTime : length;
    // Equal-power panning, scaled so that the centre leaves the gain alone: pan 0 gives cos 45° *
    // sqrt 2 = 1 on both sides, and pan 1 gives 0 left and about 1.41 right. Mono takes the plain
    // gain below.
    float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * std::numbers::pi_v<float> / 4;
    float gl = gain * std::cos(angle) * std::numbers::sqrt2_v<float>, gr = gain * std::sin(angle) * std::numbers::sqrt2_v<float>;
    if (out.channels == 1) gl = gain;

    Rng rng(seed);
    float phase = 0, noise = rng.next();
    float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 2 - 2 * l.resonance;
    float driveNorm = l.drive > 0 ? std::tanh(1 + l.drive) : 1;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / sr;
        float f = f0;
        if (l.slideTo > 0) {
            float u = std::min(1.0f, t / slideTime);
            // An exponential slide covers equal musical intervals in equal times: from 440 to 880
            // Hz it passes 622 Hz halfway, where the linear one passes 660 Hz.
            f = l.slideLinear ? f0 + (f1 - f0) * u : f0 * std::pow(f1 / f0, u);
        }
        float semis = 0;
        if (!l.arpeggio.empty()) {
            size_t step = static_cast<size_t>(t / l.arpStep);
            // Past its last note an arpeggio starts over or stays on that note. With two notes of
            // 0.05 s, t = 0.12 is step 2, which becomes note 0 when looping and note 1 otherwise.
            step = l.arpLoop ? step % l.arpeggio.size() : std::min(step, l.arpeggio.size() - 1);
            semis += l.arpeggio[step];
        }
        // The sine is counted from the end of the delay, so the vibrato sets in from zero without
        // a jump in pitch.
        if (l.vibratoDepth > 0 && t > l.vibratoDelay)
            semis += l.vibratoDepth * std::sin(2 * std::numbers::pi_v<float> * l.vibratoRate * (t - l.vibratoDelay));
        if (semis != 0) f *= std::exp2(semis / 12);
        // Only the width of the edge correction is capped: above half a cycle a sample, the two
        // zones in polyBlep() would overlap. The phase below still advances by the full f / sr.
        float dt = std::min(f / sr, 0.5f);

        float x = 0;
        switch (l.wave) {
            case Wave::Sine: x = std::sin(2 * std::numbers::pi_v<float> * phase); break;
            case Wave::Triangle: x = 4 * std::abs(phase - 0.5f) - 1; break;
            case Wave::Saw: x = 2 * phase - 1 - polyBlep(phase, dt); break;
            case Wave::Square: {
                x = phase < l.duty ? 1.0f : -1.0f;
                // The rising edge is at phase 0 and the falling one at duty, so the second
                // correction needs the phase counted from duty. With duty 0.25, phase 0.3 becomes
                // 0.05 and phase 0.1 becomes 0.85.
                x += polyBlep(phase, dt);
                float shifted = phase - l.duty + (phase < l.duty ? 1.0f : 0.0f);
                x -= polyBlep(shifted, dt);
                break;
            }
            case Wave::Noise: x = noise; break;
        }
        phase += f / sr;
        if (phase >= 1) {
            // More than one whole cycle can pass in a sample at very high pitches, so the whole
            // part is dropped rather than 1.
            phase -= std::floor(phase);
            // Noise holds its value for one cycle, so the frequency sets how coarse it is: at
            // 12000 Hz a new value comes about every fourth sample.
            if (l.wave == Wave::Noise) noise = rng.next();
        }

        if (l.filter != FilterType::None) {
            // The tangent and the power are too costly to take per sample. Sample 0 always passes
            // this test, so the coefficients are set before their first use.
            if (i % filterUpdate == 0) {
                // The sweep runs over the whole sound, release included, and by equal ratios: from
                // 2000 to 500 Hz it is at 1000 Hz halfway.
                float fc = l.cutoffEnd > 0 ? l.cutoff * std::pow(l.cutoffEnd / l.cutoff, t / length) : l.cutoff;
                // The tangent grows without bound towards half the sample rate, so the cutoff
                // stops at 21600 Hz, a little below the 22000 Hz that readLayer() accepts.
                fc = std::min(fc, 0.45f * sr);
                float g = std::tan(std::numbers::pi_v<float> * fc / sr);
                a1 = 1 / (1 + g * (g + k));
                a2 = g * a1;
                a3 = g * a2;
            }
            // A state-variable filter (trapezoidal): stable under fast sweeps.
            float v3 = x - ic2;
            float v1 = a1 * ic1 + a2 * v3;
            float v2 = ic2 + a2 * ic1 + a3 * v3;
            ic1 = 2 * v1 - ic1;
            ic2 = 2 * v2 - ic2;
            // One step of the filter yields the three responses together: v2 is the low band, v1
            // the middle, and the high band is what is left of the input.
            x = l.filter == FilterType::Lowpass ? v2 : l.filter == FilterType::Bandpass ? v1 : x - k * v1 - v2;
        }
        // Dividing by tanh(1 + drive) brings an input of 1 back to 1, so more drive changes the
        // shape of the wave and not its peak.
        if (l.drive > 0) x = std::tanh(x * (1 + l.drive)) / driveNorm;
        // The envelope comes after the drive; the other way round, a fading sound would lose its
        // distortion as it got quieter, and the drive would flatten the fade.
        x *= envelopeAt(l.env, t, gate) * l.volume;
        out.add(first + i, x * gl, x * gr);
    }
}

// The buffer scaled to `peak` as 16-bit samples; false (and an error line) when it is silent.
bool toSamples(const Reader& r, const Buffer& buf, float peak, std::vector<int16_t>& out) {
    float top = 0;
    for (float v : buf.data) top = std::max(top, std::abs(v));
    if (top <= 0) {
        r.error("/", "the definition makes no sound");
        return false;
    }
    out.resize(buf.data.size());
    // Volumes in a definition therefore count only against each other. A mix that reaches 2 with a
    // peak of 0.5 is scaled by 0.25, and its loudest sample becomes 16384.
    float scale = peak / top;
    for (size_t i = 0; i < buf.data.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(buf.data[i] * scale, -1.0f, 1.0f) * 32767.0f));
    return true;
}

// Passes on the null of a silent buffer, so a definition that makes no sound gives no clip.
std::shared_ptr<AudioClip> finish(const Reader& r, Buffer& buf, float peak, bool loops, const std::string& name) {
    std::vector<int16_t> samples;
    if (!toSamples(r, buf, peak, samples)) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels = buf.channels;
    clip->loops = loops;
    clip->setSamples(std::move(samples));
    return clip;
}

// Renders an effect at once, as a mono clip that does not loop. Layers that cannot be read are
// left out and the others still sound; null is returned only if none is left, the list is
// malformed or the mix is silent.
std::shared_ptr<AudioClip> renderSfx(const Reader& r, const json& j) {
    std::vector<Layer> layers;
    if (j.contains("layers")) {
        const json& ls = j["layers"];
        if (!ls.is_array() || ls.empty()) {
            r.error("/layers", "expected a non-empty list of layers");
            return nullptr;
        }
        for (size_t i = 0; i < ls.size(); ++i) {
            Layer l;
            if (readLayer(r, ls[i], cat("/layers/", i), l)) layers.push_back(std::move(l));
        }
    } else {
        Layer l;  // one layer written at the top level
        if (readLayer(r, j, "", l)) layers.push_back(std::move(l));
    }
    if (layers.empty()) return nullptr;
    float peak = r.number(j, "peak", 0.5f, 0.01f, 1, "");
    // A negative, fractional or non-numeric seed is taken as 1 without an error line.
    uint32_t seed = j.contains("seed") && j["seed"].is_number_unsigned() ? j["seed"].get<uint32_t>() : 1;
    float length = 0;
    // The layer that ends last sets the length: one that starts at 0.1 s with the default envelope
    // ends at 0.355 s.
    for (const Layer& l : layers) length = std::max(length, l.start + voiceLength(l, sfxGate(l)));
    Buffer buf;
    buf.frames = static_cast<size_t>(std::ceil(length * sr));
    buf.data.assign(buf.frames, 0.0f);
    for (size_t i = 0; i < layers.size(); ++i)
        renderVoice(layers[i], sfxGate(layers[i]), 1, 1, 0, mixSeed(seed, static_cast<uint32_t>(i)), startFrame(layers[i].start), buf);
    return finish(r, buf, peak, false, r.source);
}

// ---- music -------------------------------------------------------------------------------

struct Instrument {
    std::vector<Layer> layers;
    float volume = 1, pan = 0;
};

struct Note {
    int step;
    int length;       // steps
    float pitch;      // ratio to A4
    float velocity;
};

// "C4" .. "B8", sharps "#" and flats "b"; "x" is the instrument's own pitch.
bool notePitch(const std::string& s, float& ratio) {
    if (s == "x") {
        // A ratio of 1 leaves each layer at its written frequency.
        ratio = 1;
        return true;
    }
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
    int n = semitone[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') ++n, ++i;
    else if (s[i] == 'b') --n, ++i;
    // Exactly one octave digit must remain, which refuses "C", "C#" and "C10". The size is tested
    // first, so s[i] is not read past the end.
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return false;
    // MIDI numbering, where A4 is 69: (4 + 1) * 12 + 9. A flat may step below its octave: Cb4
    // gives 59, the same as B3.
    int midi = (s[i] - '0' + 1) * 12 + n;
    ratio = std::exp2((static_cast<float>(midi) - 69) / 12);
    return true;
}

// Steps: a note (or chord "C4+E4+G4", optionally ":velocity"), "-" holds the one before, "." rests;
// "|" marks a bar for the reader and takes no time. Each token lasts `every` grid steps.
bool readNotes(const Reader& r, const std::string& text, const std::string& at, int every, std::vector<Note>& out, int& steps) {
    std::istringstream in(text);
    // Indices rather than pointers, because out moves its notes as it grows.
    std::vector<size_t> sounding;  // notes the next "-" extends
    int token = 0;
    for (std::string tok; in >> tok;) {
        if (tok == "|") continue;
        // With every = 2, "C4 - . E4" gives C4 at step 0 for 4 steps and E4 at step 6 for 2, and a
        // total of 8 steps.
        int step = token++ * every;
        if (tok == "-") {
            for (size_t i : sounding) out[i].length += every;
            continue;
        }
        // Cleared before the rest is handled, so a hold after a rest extends nothing.
        sounding.clear();
        if (tok == ".") continue;
        float velocity = 1;
        if (size_t colon = tok.find(':'); colon != std::string::npos) {
            try {
                velocity = std::stof(tok.substr(colon + 1));
            } catch (const std::exception&) {
                velocity = -1;
            }
            // Written as a negated range so that NaN, which stof accepts as text, is refused along
            // with the -1 set above.
            if (!(velocity >= 0 && velocity <= 2)) {
                r.error(at, cat("step ", step, ": bad velocity in \"", tok, "\""));
                return false;
            }
            tok = tok.substr(0, colon);
        }
        std::stringstream chord(tok);
        for (std::string name; std::getline(chord, name, '+');) {
            float pitch = 0;
            if (!notePitch(name, pitch)) {
                r.error(at, cat("step ", step, ": \"", name, "\" is not a note (C4, F#3, Bb5, x), hold (-) or rest (.)"));
                return false;
            }
            sounding.push_back(out.size());
            out.push_back({step, every, pitch, velocity});
        }
    }
    // Set only on success. After a failure out may hold some of the notes, and the caller drops
    // the whole track.
    steps = token * every;
    return true;
}

void applyEcho(Buffer& buf, size_t delay, float feedback, float mix) {
    // A delay of zero or one as long as the piece leaves the sound dry. The copy from the end of a
    // loop below also needs the delay to be shorter than the piece.
    if (delay == 0 || delay >= buf.frames) return;
    size_t ch = static_cast<size_t>(buf.channels);
    // Each echo frame needs only the dry and echo frames one delay back, so both are kept in
    // rings one delay long rather than as copies of the piece (10-17 MB of floats each).
    std::vector<float> dryRing(delay * ch, 0.0f), wetRing(delay * ch, 0.0f), wet(ch);
    // A loop goes round twice, so the echo of the end is heard at the start as it will be; the
    // first round starts from the dry end of the piece and silence.
    int passes = buf.wrap ? 2 : 1;
    if (buf.wrap) std::copy(buf.data.end() - static_cast<ptrdiff_t>(delay * ch), buf.data.end(), dryRing.begin());
    size_t total = static_cast<size_t>(passes) * buf.frames;
    for (size_t t = 0; t < total; ++t) {
        // The slot still holds the frame from one delay ago, so it must be read for the echo
        // before the new values overwrite it.
        size_t n = t % buf.frames, slot = (t % delay) * ch;
        bool valid = buf.wrap || t >= delay;
        // Only the last round writes to the buffer. If the first round of a loop wrote too, the
        // second would take sound with echo in it as dry.
        bool last = t >= total - buf.frames;
        for (size_t c = 0; c < ch; ++c) {
            // Ping-pong: each side echoes the other.
            size_t other = ch == 2 ? 1 - c : c;
            wet[c] = valid ? dryRing[slot + other] + feedback * wetRing[slot + other] : 0;
        }
        for (size_t c = 0; c < ch; ++c) {
            float dry = buf.data[n * ch + c];
            dryRing[slot + c] = dry;
            wetRing[slot + c] = wet[c];
            if (last) buf.data[n * ch + c] = dry + mix * wet[c];
        }
    }
}

// One layer of one note. The layer is borrowed from the plan's instruments, which must outlive the
// job, and the gain leaves out the layer's own volume, since renderVoice() applies that.
struct Job {
    const Layer* layer;
    float gate, pitch, gain, pan;
    uint32_t seed;
    double start;  // s
};

constexpr int slices = 8;  // fixed, so that the sum is the same on every machine
constexpr int maxRenderThreads = 4;  // a wave of slices; phones have four fast cores at most

void renderJobs(const std::vector<Job>& jobs, float songSec, Buffer& out) {
    struct Slice {
        std::vector<const Job*> jobs;
        size_t first = 0;  // frame of the song where the slice's buffer starts
        Buffer buf;
    };
    std::vector<Slice> parts(slices);
    double width = songSec / slices;
    for (const Job& j : jobs) {
        // A job belongs to the slice it starts in, however long it sounds. In a 16 s song the
        // slices are 2 s wide, so a start at 5 s goes to slice 2; a layer whose own delay takes it
        // past the end is put in the last one.
        int k = std::clamp(static_cast<int>(j.start / width), 0, slices - 1);
        parts[static_cast<size_t>(k)].jobs.push_back(&j);
    }
    for (Slice& p : parts) {
        if (p.jobs.empty()) continue;
        // The buffer spans from the slice's first start to its last release, not the slice's
        // width, so neighbouring buffers overlap and are added together.
        double from = p.jobs.front()->start, to = 0;
        for (const Job* j : p.jobs) {
            from = std::min(from, j->start);
            to = std::max(to, j->start + voiceLength(*j->layer, j->gate));
        }
        p.first = startFrame(from);
        p.buf.channels = out.channels;
        // The two extra frames cover rounding: a voice's start and length are rounded separately
        // and may end just past the rounded end of the slice.
        p.buf.frames = static_cast<size_t>(std::ceil(to * sr)) - p.first + 2;
    }
    // Slices go in waves of one per thread, each wave summed in order and let go before the
    // next: at most a wave's buffers are held beside the piece, not all eight.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(maxRenderThreads));
    for (int wave = 0; wave < slices; wave += static_cast<int>(threads)) {
        int end = std::min(slices, wave + static_cast<int>(threads));
        std::atomic<int> next{wave};
        auto work = [&] {
            for (int k; (k = next++) < end;) {
                Slice& p = parts[static_cast<size_t>(k)];
                if (p.jobs.empty()) continue;
                // Allocated by the thread that takes the slice, so later waves hold no samples
                // yet.
                p.buf.data.assign(p.buf.frames * static_cast<size_t>(out.channels), 0.0f);
                for (const Job* j : p.jobs)
                    renderVoice(*j->layer, j->gate, j->pitch, j->gain, j->pan, j->seed, startFrame(j->start) - p.first, p.buf);
            }
        };
        std::vector<std::thread> pool;
        // One thread fewer than there are slices in the wave, because the caller does its share in
        // work(); a wave of one starts no thread.
        for (int i = wave + 1; i < end; ++i) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
        // Adding floats in another order can change the last bits, so the sums are made here,
        // after the joins and in slice order, not by the threads. Frames past the end of a loop
        // wrap round in add().
        for (int k = wave; k < end; ++k) {
            Slice& p = parts[static_cast<size_t>(k)];
            if (p.buf.data.empty()) continue;
            for (size_t f = 0; f < p.buf.frames; ++f)
                out.add(p.first + f, p.buf.data[f * static_cast<size_t>(out.channels)],
                        out.channels == 2 ? p.buf.data[f * 2 + 1] : 0.0f);
            // clear() would keep the memory; swapping with an empty vector gives it back before
            // the next wave.
            std::vector<float>().swap(p.buf.data);
        }
    }
}

// The jobs point into this plan's own instruments, so it is shared by pointer: the jobs of a copy
// would still point into the first plan.
struct MusicPlan {
    std::map<std::string, Instrument> instruments;
    std::vector<Job> jobs;
    std::string source;
    float songSec = 0, peak = 0, feedback = 0, mix = 0;
    size_t echoFrames = 0, frames = 0;  // echo delay, length of the piece
    bool loop = true;
};

// Reads the plan without changing it. The echo comes last because it works on the whole mix,
// including the tails a loop has wrapped to its start.
Buffer renderPlan(const MusicPlan& p) {
    Buffer buf;
    buf.channels = 2;
    buf.wrap = p.loop;
    buf.frames = p.frames;
    buf.data.assign(buf.frames * 2, 0.0f);
    renderJobs(p.jobs, p.songSec, buf);
    if (p.mix > 0) applyEcho(buf, p.echoFrames, p.feedback, p.mix);
    return buf;
}

// Reads instruments, then patterns, then the song order, since each refers to the one before by
// name, and turns the song into a plan of jobs. Faulty instruments, tracks and song entries are
// reported and skipped; a missing section or a song without steps gives null.
std::shared_ptr<AudioClip> renderMusic(const Reader& r, const json& j, bool later) {
    float tempo = r.number(j, "tempo", 120, 20, 400, "");
    float stepsPerBeat = r.number(j, "stepsPerBeat", 4, 1, 16, "");
    float swing = r.number(j, "swing", 0, 0, 0.5f, "");
    float peak = r.number(j, "peak", 0.35f, 0.01f, 1, "");
    bool loop = j.value("loop", true);
    uint32_t seed = j.contains("seed") && j["seed"].is_number_unsigned() ? j["seed"].get<uint32_t>() : 1;
    // At tempo 120 with 4 steps a beat, a step lasts 0.125 s.
    float stepSec = 60.0f / tempo / stepsPerBeat;

    std::map<std::string, Instrument> instruments;
    if (!j.contains("instruments") || !j["instruments"].is_object()) {
        r.error("/instruments", "expected an object of instruments");
        return nullptr;
    }
    for (auto& [name, def] : j["instruments"].items()) {
        std::string at = "/instruments/" + name;
        Instrument ins;
        if (!def.is_object()) {
            r.error(at, "an instrument is an object");
            continue;
        }
        if (def.contains("layers") && def["layers"].is_array()) {
            for (size_t i = 0; i < def["layers"].size(); ++i) {
                Layer l;
                if (readLayer(r, def["layers"][i], cat(at, "/layers/", i), l)) ins.layers.push_back(std::move(l));
            }
        } else {
            Layer l;
            if (readLayer(r, def, at, l)) ins.layers.push_back(std::move(l));
        }
        ins.volume = r.number(def, "volume", 1, 0, 4, at);
        ins.pan = r.number(def, "pan", 0, -1, 1, at);
        // An instrument with no usable layer is left out, so tracks that name it are reported and
        // skipped.
        if (!ins.layers.empty()) instruments[name] = std::move(ins);
    }

    struct Track {
        // Points into the map of instruments, whose entries stay in place until the jobs are made.
        const Instrument* instrument;
        std::vector<Note> notes;
    };
    struct Pattern {
        int steps = 0;
        std::vector<Track> tracks;
    };
    std::map<std::string, Pattern> patterns;
    if (!j.contains("patterns") || !j["patterns"].is_object()) {
        r.error("/patterns", "expected an object of patterns");
        return nullptr;
    }
    for (auto& [name, def] : j["patterns"].items()) {
        std::string at = "/patterns/" + name;
        if (!def.is_array()) {
            r.error(at, "a pattern is a list of {\"instrument\", \"notes\"}");
            continue;
        }
        Pattern p;
        for (size_t i = 0; i < def.size(); ++i) {
            std::string tat = cat(at, "/", i);
            const json& t = def[i];
            std::string insName = t.is_object() ? t.value("instrument", "") : "";
            auto ins = instruments.find(insName);
            if (ins == instruments.end()) {
                r.error(tat + "/instrument", cat("no instrument \"", insName, "\""));
                continue;
            }
            if (!t.contains("notes") || !t["notes"].is_string()) {
                r.error(tat + "/notes", "expected a string of steps");
                continue;
            }
            Track track{&ins->second, {}};
            int steps = 0;
            int every = static_cast<int>(r.number(t, "every", 1, 1, 64, tat));
            if (!readNotes(r, t["notes"].get<std::string>(), tat + "/notes", every, track.notes, steps)) continue;
            if (p.steps && steps != p.steps)
                r.error(tat + "/notes", cat(steps, " steps where the pattern's first track has ", p.steps, "; the longer one counts"));
            // The longest track sets the pattern's length, and a shorter one is silent for the
            // rest.
            p.steps = std::max(p.steps, steps);
            p.tracks.push_back(std::move(track));
        }
        patterns[name] = std::move(p);
    }

    std::vector<const Pattern*> song;
    // Either branch gives a temporary, which the reference keeps alive to the end of the function.
    // A missing song becomes a null value and fails the array test below.
    const json& order = j.contains("song") ? j["song"] : json();
    if (!order.is_array() || order.empty()) {
        r.error("/song", "expected a list of pattern names");
        return nullptr;
    }
    for (size_t i = 0; i < order.size(); ++i) {
        auto it = order[i].is_string() ? patterns.find(order[i].get<std::string>()) : patterns.end();
        if (it == patterns.end()) r.error(cat("/song/", i), cat("no pattern ", order[i].dump()));
        else song.push_back(&it->second);
    }
    int totalSteps = 0;
    for (const Pattern* p : song) totalSteps += p->steps;
    // This also catches a song whose names were all unknown.
    if (totalSteps == 0) {
        r.error("/song", "the song has no steps");
        return nullptr;
    }

    float echoSec = 0, feedback = 0, mix = 0;
    if (j.contains("echo")) {
        const json& e = j["echo"];
        // The delay is given in beats so that it follows the tempo: 0.75 beats at 120 is 0.375 s,
        // or 18000 frames. An empty echo object still gives an echo, with a mix of 0.25.
        echoSec = r.number(e, "beats", 0.75f, 0, 16, "/echo") * 60.0f / tempo;
        feedback = r.number(e, "feedback", 0.3f, 0, 0.9f, "/echo");
        mix = r.number(e, "mix", 0.25f, 0, 1, "/echo");
    }

    float songSec = static_cast<float>(totalSteps) * stepSec;
    float tail = 0;
    for (auto& [name, ins] : instruments)
        for (const Layer& l : ins.layers) tail = std::max(tail, l.env.release);
    // Everything the render needs, owned in one place so that it can run on another thread.
    auto plan = std::make_shared<MusicPlan>();
    plan->source = r.source;
    plan->songSec = songSec;
    plan->peak = peak;
    plan->loop = loop;
    plan->echoFrames = static_cast<size_t>(std::llround(echoSec * sr));
    plan->feedback = feedback;
    plan->mix = mix;
    // A loop is exactly the song; a piece that ends keeps its last notes' tails and echoes.
    float total = loop ? songSec : songSec + tail + (mix > 0 ? echoSec * 6 : 0);
    // For 64 steps of 0.125 s a loop has 384000 frames. The same piece without looping, with a
    // longest release of 0.1 s and an echo of 0.375 s, lasts 8 + 0.1 + 2.25 = 10.35 s, or 496800
    // frames.
    plan->frames = static_cast<size_t>(std::llround(total * sr));

    // Every note of every layer is a job; jobs are rendered in time slices on worker threads and
    // the slices summed in order, so the samples do not depend on the number of threads.
    std::vector<Job>& jobs = plan->jobs;
    // Counts on through the whole song, so a drum hit that is repeated gets fresh noise each time.
    uint32_t voice = 0;
    int offset = 0;
    for (const Pattern* p : song) {
        for (const Track& track : p->tracks)
            for (const Note& n : track.notes) {
                int step = offset + n.step;
                // Swing delays the odd steps by a part of a step: 0.5 at 0.125 s a step makes them
                // 0.0625 s late. Odd is counted over the song, so after a pattern of 7 steps the
                // next one begins on a delayed step.
                double start = step * static_cast<double>(stepSec) + (step % 2 ? swing * stepSec : 0);
                float gate = static_cast<float>(n.length) * stepSec;
                // The instrument's and the layer's pans may add up to more than 1 either way;
                // renderVoice() clamps the sum.
                for (const Layer& l : track.instrument->layers)
                    jobs.push_back({&l, gate, n.pitch, track.instrument->volume * n.velocity, track.instrument->pan + l.pan,
                                    mixSeed(seed, voice++), start + l.start});
            }
        offset += p->steps;
    }
    // The jobs point into the instruments; moving the map keeps its nodes where they are.
    plan->instruments = std::move(instruments);
    if (!later) {
        Buffer buf = renderPlan(*plan);
        return finish(r, buf, peak, loop, r.source);
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = r.source;
    clip->channels = 2;
    clip->loops = loop;
    // The lambda shares ownership of the plan and captures nothing else, because r refers to a
    // string that may be gone when the render runs. It must return frames * 2 samples, so a silent
    // piece becomes zeros of the full size.
    AudioClip::renderLater(clip, plan->frames, [plan] {
        Buffer buf = renderPlan(*plan);
        std::vector<int16_t> samples;
        Reader pr{plan->source};
        if (!toSamples(pr, buf, plan->peak, samples)) samples.assign(buf.data.size(), 0);  // silent, as written
        return samples;
    });
    return clip;
}

// WAV stores the low byte first; writing byte by byte gives that on any machine, 0x1234 as 34 12.
void put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}

std::shared_ptr<AudioClip> readText(const std::string& text, const std::string& source, bool later) {
    json j;
    // The nesting depth is checked on the raw text, before the parser sees it.
    if (std::string deep = jsonDepthError(text); !deep.empty()) {
        Log::error(cat(source, ": ", deep));
        return nullptr;
    }
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        Log::error(cat(source, ": ", e.what()));
        return nullptr;
    }
    Reader r{source};
    if (!j.is_object()) {
        r.error("/", "a sound definition is an object");
        return nullptr;
    }
    // Only music can be put off; an effect is rendered here whatever later says.
    return j.contains("patterns") ? renderMusic(r, j, later) : renderSfx(r, j);
}

}  // namespace

std::shared_ptr<AudioClip> renderText(const std::string& text, const std::string& source) { return readText(text, source, false); }

std::shared_ptr<AudioClip> loadText(const std::string& text, const std::string& source) { return readText(text, source, true); }

bool writeWav(const AudioClip& clip, const std::string& file) {
    // samples() renders the clip or waits for its render, so a clip that is only planned can be
    // written too.
    uint32_t bytes = static_cast<uint32_t>(clip.samples().size() * 2);
    uint16_t channels = static_cast<uint16_t>(clip.channels);
    std::vector<char> wav;
    wav.reserve(44 + bytes);
    auto tag = [&](const char* four) { wav.insert(wav.end(), four, four + 4); };
    tag("RIFF");
    // The size counts what follows this field: the 44 header bytes less the first 8, plus the
    // samples.
    put32(wav, 36 + bytes);
    tag("WAVE");
    tag("fmt ");
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, channels);
    put32(wav, AudioClip::sampleRate);
    // Bytes per second: 48000 * 2 * 2 = 192000 for stereo.
    put32(wav, AudioClip::sampleRate * channels * 2u);
    put16(wav, static_cast<uint16_t>(channels * 2));
    put16(wav, 16);
    tag("data");
    put32(wav, bytes);
    for (int16_t s : clip.samples()) put16(wav, static_cast<uint16_t>(s));
    std::ofstream out(file, std::ios::binary);
    out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
    // Flushing first makes a late write error show in the stream's state. A file that could not be
    // opened is caught by the same test.
    out.flush();
    if (!out) {
        Log::error(cat("audio: cannot write ", file));
        return false;
    }
    return true;
}

}  // namespace synth
