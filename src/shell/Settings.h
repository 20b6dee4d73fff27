#pragma once
// A settings panel: three toggles (music, sound effects, vibration) kept in the settings store
// as 1 off / 2 on, with 0 (never set) counting as on. The panel's child 0 holds six state images
// at child positions 2 to 7: music on, music off, sound on, sound off, vibration on, vibration off.
// Two volume sliders (0..100, stored as "MusicVolume" and "SfxVolume") move in step with the
// switches: a slider at 0 switches its sound off, any other value on; a switch turned off shows
// its slider at 0, turned on again at the volume it had.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <string>

class Slider;
class Text;

class Settings : public Component {
public:
    bool Music = false;
    bool SFX = false;
    bool Vibrate = false;
    Ref<Slider> MusicSlider;
    Ref<Slider> SfxSlider;
    Ref<Text> VersionText; // shows "Version " + the game's version

    void start() override;

    /// Toggle button handler: 1 music, 2 sound effects, 3 vibration; other values change nothing.
    void changeSettings(int a);
    /// Redraws the six state images from the three fields, and the sliders.
    void setButtons();
    /// Slider handlers: the volume in percent.
    void setMusicVolume(int percent);
    void setSfxVolume(int percent);

    /// Reads the three stored switches into the fields (storing 2 for a switch never set) the
    /// first time it is called. Readers of a panel that may not have been opened yet call it.
    void setUpOnce();
    /// The Settings of the panel with that object name, shown or not; null if there is none.
    static Settings* find(const std::string& objectName);

private:
    bool setUp_ = false;
};
