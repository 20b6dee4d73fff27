#include "TestTypes.h"

// The numbers must match the enum in the header, where Sleepy skips to 5.
REFLECT_ENUM(Mood, {{"Calm", 0}, {"Angry", 1}, {"Sleepy", 5}});

REFLECT_STRUCT(Waypoint) {
    t.field("at", &Waypoint::at);
    t.field("wait", &Waypoint::wait);
    t.field("look", &Waypoint::look);
}

REFLECT_COMPONENT(Marker) {
    t.field("id", &Marker::id);
}

// Naming the base lets a SpecialMarker in a file also set Marker's "id".
REFLECT_COMPONENT_BASE(SpecialMarker, Marker) {
    t.field("note", &SpecialMarker::note);
}

REFLECT_COMPONENT(Sample) {
    t.field("flag", &Sample::flag);
    t.field("count", &Sample::count);
    t.field("big", &Sample::big);
    t.field("speed", &Sample::speed);
    t.field("precise", &Sample::precise);
    t.field("label", &Sample::label);
    t.field("mood", &Sample::mood);
    t.field("dir", &Sample::dir);
    t.field("offset", &Sample::offset);
    t.field("rect", &Sample::rect);
    t.field("turn", &Sample::turn);
    t.field("tint", &Sample::tint);
    t.field("target", &Sample::target);
    t.field("marker", &Sample::marker);
    t.field("sprite", &Sample::sprite);
    t.field("scores", &Sample::scores);
    t.field("targets", &Sample::targets);
    t.field("home", &Sample::home);
    t.field("route", &Sample::route);
    // The setter uses integer division, so 10 and 11 both store 5.
    t.property<int>(
        "doubled", [](const Sample& s) { return s.hidden * 2; },
        [](Sample& s, const int& v) { s.hidden = v / 2; });
    t.staticField("Instance", &Sample::Instance);
}

REFLECT_COMPONENT(AwakeProbe) {
    t.field("target", &AwakeProbe::target);
}

REFLECT_COMPONENT(AbstractThing) {}

namespace {
// The variable exists so that its initialiser runs; nothing reads it. The loader returns null for
// paths outside sprites/ and opens no file.
[[maybe_unused]] const bool spriteLoader = [] {
    AssetLoaders::add<TestSprite>("test sprite", [](const std::string& path) -> std::shared_ptr<TestSprite> {
        if (path.rfind("sprites/", 0) != 0) return nullptr;
        return std::make_shared<TestSprite>(TestSprite{path});
    });
    return true;
}();
} // namespace
