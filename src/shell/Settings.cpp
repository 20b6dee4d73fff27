/*
 * Keeps the music, sound and vibration switches, the two volume sliders and the settings store in
 * step. The stored switches have to be loaded before one is changed, so each handler that changes
 * a setting calls setUpOnce first. A switch press goes through changeSettings; a slider handler
 * calls it too when its volume crosses 0. Both end in setButtons, which redraws the panel from the
 * fields and the stored volumes.
 */
#include "shell/Settings.h"
#include "level/Singles.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/device/Device.h"
#include "hero/Progress.h"
#include "platform/ui/Text.h"
#include "platform/ui/Slider.h"
#include "shell/SoundManeger.h"

REFLECT_COMPONENT(Settings) {
    t.field("Music", &Settings::Music);
    t.field("SFX", &Settings::SFX);
    t.field("Vibrate", &Settings::Vibrate);
    t.handler("changeSettings", &Settings::changeSettings);
    t.handler("setButtons", &Settings::setButtons);
    t.field("MusicSlider", &Settings::MusicSlider);
    t.field("SfxSlider", &Settings::SfxSlider);
    t.field("VersionText", &Settings::VersionText);
    t.handler("setMusicVolume", &Settings::setMusicVolume);
    t.handler("setSfxVolume", &Settings::setSfxVolume);
}

namespace {

constexpr int storedOff = 1, storedOn = 2;

void load(Progress::Key key, bool& field) {
    switch (Progress::get(key)) {
    case 0:
        field = true;
        // Writes the default back, so from now on the key holds a plain 2 instead of 0.
        Progress::set(key, storedOn);
        break;
    case storedOff:
        field = false;
        break;
    case storedOn:
        field = true;
        break;
    default:
        break; // an unknown value leaves the switch as it was: off
    }
}

/// Flips a switch and stores its new state.
void toggle(Progress::Key key, bool& field) {
    bool wasOn = field;
    field = !field;
    Progress::set(key, wasOn ? storedOff : storedOn);
}

} // namespace

void Settings::start() {
    setUpOnce();
}

void Settings::setUpOnce() {
    if (setUp_) return;
    setUp_ = true;
    load(Progress::Key::Music, Music);
    load(Progress::Key::Sfx, SFX);
    load(Progress::Key::Vibrate, Vibrate);
    setButtons();
    if (Text* version = VersionText.get()) version->text = "Version " + Device::appVersion();
}

namespace {

// A switch turned on with its volume at 0 comes back at full volume: on and silent is no state.
void wakeVolume(Progress::Key key, bool on) {
    if (on && SoundManeger::volumeSetting(key) == 0) Progress::set(key, 100);
}

} // namespace

void Settings::changeSettings(int a) {
    // May run before start on a panel not opened yet. The fields would then still be false, and
    // the toggle would switch on whatever the store says.
    setUpOnce();
    switch (a) {
    case 1:
        toggle(Progress::Key::Music, Music);
        wakeVolume(Progress::Key::MusicVolume, Music);
        if (!Music) {
            if (GameObject* camera = Singles::cameraObject())
                if (auto* source = camera->getComponent<AudioSource>()) {
                    source->stop();
                    // With the clip dropped too, a later play on this source cannot bring the old
                    // track back.
                    source->clip = {};
                }
        } else if (SoundManeger* sound = SoundManeger::find()) {
            // Switching on starts cue 0, the main menu track, whichever track was on before.
            sound->PlayMusic(0);
        }
        break;
    case 2:
        toggle(Progress::Key::Sfx, SFX);
        wakeVolume(Progress::Key::SfxVolume, SFX);
        break;
    case 3:
        toggle(Progress::Key::Vibrate, Vibrate);
        break;
    default:
        break;
    }
    setButtons();
}

void Settings::setButtons() {
    Transform& panel = gameObject()->transform();
    if (panel.childCount() == 0) return;
    Transform* images = panel.getChild(0);
    // The order must match the images: entry i drives child 2 + i, so with SFX off entry 3 is true
    // and child 5 shows.
    const bool shown[6] = {Music, !Music, SFX, !SFX, Vibrate, !Vibrate};
    for (int i = 0; i < 6; ++i)
        if (2 + i < images->childCount()) images->getChild(2 + i)->gameObject()->setActive(shown[i]);
    if (Slider* s = MusicSlider.get()) s->setValue(Music ? float(SoundManeger::volumeSetting(Progress::Key::MusicVolume)) / 100.0f : 0, false);
    if (Slider* s = SfxSlider.get()) s->setValue(SFX ? float(SoundManeger::volumeSetting(Progress::Key::SfxVolume)) / 100.0f : 0, false);
}

void Settings::setMusicVolume(int percent) {
    setUpOnce();
    percent = std::clamp(percent, 0, 100);
    // The switch follows the slider: down to 0 is off, up from 0 is on.
    if ((percent == 0) == Music) {
        // Stored before the switch goes on: wakeVolume would turn a stored 0 into 100, and
        // PlayMusic would start at the old volume.
        if (percent > 0) Progress::set(Progress::Key::MusicVolume, percent);
        changeSettings(1);
    }
    // A 0 is not stored, so the last audible volume is kept for when the switch comes on again.
    if (percent > 0) Progress::set(Progress::Key::MusicVolume, percent);
    if (SoundManeger* sound = SoundManeger::find()) sound->applyMusicVolume();
    setButtons();
}

void Settings::setSfxVolume(int percent) {
    setUpOnce();
    percent = std::clamp(percent, 0, 100);
    // True for sound on at 0 percent or off above 0, the two cases that need a flip; on at 40 only
    // stores the volume.
    if ((percent == 0) == SFX) {
        if (percent > 0) Progress::set(Progress::Key::SfxVolume, percent);
        changeSettings(2);
    }
    // Nothing is applied to a source here, as PlaySFX reads the volume at each cue.
    if (percent > 0) Progress::set(Progress::Key::SfxVolume, percent);
    setButtons();
}

// The name must match exactly, and the first match wins.
Settings* Settings::find(const std::string& objectName) {
    for (Component* c : Engine::current().componentsOfType(typeid(Settings)))
        if (c->gameObject() && c->gameObject()->name == objectName) return static_cast<Settings*>(c);
    return nullptr;
}
