// Music and sound cues obey the stored switches; the settings panel reads, toggles and stores them.

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "shell/Settings.h"
#include "shell/SoundManeger.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a small scene by hand, with an audio source on the camera and a SoundManeger holding two
// music clips and two cue clips. The stored switches link the two halves under test: the Settings
// panel writes them, and SoundManeger obeys them when asked to play. Tests store or toggle a
// switch, request a sound, then check the source's clip, playing state and one-shot count. The
// settings store outlives the engine, so it is emptied before and after each test.
class SoundSettings : public ::testing::Test {
protected:
    SoundSettings() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        GameObject* camera = engine.createObject("Main Camera");
        source = camera->addComponent<AudioSource>();
        // Nothing may start by itself, so that isPlaying reflects only what a test asked for.
        source->playOnAwake = false;
        source->loop = true;
        GameObject* sdk = engine.createObject("SdkManeger");
        sound = sdk->addComponent<SoundManeger>();
        sound->MainMenuMusic = AssetLoaders::get<AudioClip>("audio/music/menu.music.json");
        sound->GameBGMusic = AssetLoaders::get<AudioClip>("audio/music/level.music.json");
        sound->CoinSound = AssetLoaders::get<AudioClip>("audio/sfx/coin.sfx.json");
        sound->BombSound = AssetLoaders::get<AudioClip>("audio/sfx/bomb.sfx.json");
    }
    ~SoundSettings() override {
        Prefs::DeleteAll();
        Log::setEcho(true);
    }

    /// A settings panel as the scene builds it: child 0 holds the six state images at 2..7.
    Settings* panel(const std::string& name = "SettingPop") {
        GameObject* p = engine.createObject(name);
        GameObject* holder = engine.createObject("Toggles");
        holder->transform().setParent(&p->transform(), false);
        // Images 0 and 1 are fillers that put the six state images at child positions 2 to 7.
        for (int i = 0; i < 8; ++i) {
            GameObject* image = engine.createObject("Image" + std::to_string(i));
            image->transform().setParent(&holder->transform(), false);
            images.push_back(image);
        }
        // Added after the images exist, because the panel's set-up during the frame below switches
        // them.
        auto* s = p->addComponent<Settings>();
        engine.runFrame(1.0f / 60);
        return s;
    }
    /// Which of the six state images show: music on/off, sound on/off, vibration on/off.
    std::vector<bool> shown() const {
        std::vector<bool> out;
        // The images come in on/off pairs, so a correct panel shows exactly one of each pair.
        for (int i = 2; i < 8; ++i)
            out.push_back(images[size_t(i)]->activeSelf());
        return out;
    }

    Engine engine{CANOPY_ASSET_DIR};
    AudioSource* source = nullptr;
    SoundManeger* sound = nullptr;
    std::vector<GameObject*> images;
};

// When absent is true the keys are deleted, and stored serves only as the trace label.
struct SwitchCase {
    int stored;
    bool absent;
    bool on;
};

TEST_F(SoundSettings, StoredSwitchCoding) {
    // A missing key, 0 and 2 mean on, while 1 and other values such as 3 and -1 mean off.
    const std::vector<SwitchCase> cases = {{0, true, true},  {0, false, true},  {1, false, false},
                                           {2, false, true}, {3, false, false}, {-1, false, false}};
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.absent) {
            Prefs::DeleteKey("SFX");
            Prefs::DeleteKey("Music");
        } else {
            Prefs::SetInt("SFX", c.stored);
            Prefs::SetInt("Music", c.stored);
        }
        // Ends the music of the previous case. The expected count is 1 again for each case that is
        // on, so stopping must also clear the one-shots counted before.
        source->stop();
        sound->PlaySFX(8);
        EXPECT_EQ(source->oneShotCount(), c.on ? 1 : 0);
        sound->PlayMusic(1);
        EXPECT_EQ(source->clip.get(), sound->GameBGMusic.get()); // switched even while silent
        EXPECT_EQ(source->isPlaying(), c.on);
    }
}

TEST_F(SoundSettings, CuesWithoutAClipChangeNothing) {
    sound->PlayMusic(1);
    for (int cue : {1, 11, 14, 24, -3}) {
        source->stop();
        sound->PlaySFX(cue);
        EXPECT_EQ(source->oneShotCount(), 0) << cue;
    }
    // The last stop in the loop silenced the source, so the playing state checked below comes from
    // this call starting the kept clip.
    sound->PlayMusic(4); // no clip of its own: the level music stays and plays on
    EXPECT_EQ(source->clip.get(), sound->GameBGMusic.get());
    EXPECT_TRUE(source->isPlaying());
    sound->PlaySFX(9); // the bomb is a louder one-shot
    EXPECT_EQ(source->oneShotCount(), 1);
}

// The value stored before the panel opens, the switch state it should read, and the value left in
// the store afterwards.
struct SetUpCase {
    int stored;
    bool on;
    int storedAfter;
};

TEST_F(SoundSettings, PanelSetUpReadsEachSwitch) {
    // Only 0, no choice yet, is rewritten, to 2. An odd value such as 7 reads as off and is left
    // as it was.
    const std::vector<SetUpCase> cases = {{0, true, 2}, {1, false, 1}, {2, true, 2}, {7, false, 7}};
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt("Music", c.stored);
        // SFX gets 0 or 2, both of which mean on, so the sound pair looks the same in each case
        // while the other two pairs vary.
        Prefs::SetInt("SFX", c.stored == 0 ? 0 : 2);
        Prefs::SetInt("Vibrate", c.stored);
        // panel() appends its images, so without clearing them shown() would go on reading the
        // first panel.
        images.clear();
        Settings* s = panel("Panel" + std::to_string(c.stored));
        EXPECT_EQ(s->Music, c.on);
        EXPECT_TRUE(s->SFX);
        EXPECT_EQ(s->Vibrate, c.on);
        EXPECT_EQ(Prefs::GetInt("Music"), c.storedAfter);
        EXPECT_EQ(Prefs::GetInt("Vibrate"), c.storedAfter);
        EXPECT_EQ(shown(), (std::vector<bool>{c.on, !c.on, true, false, c.on, !c.on}));
    }
}

TEST_F(SoundSettings, TogglesStoreAndRedraw) {
    Settings* s = panel(); // fresh install: all on, 2 stored
    sound->PlayMusic(1);
    ASSERT_TRUE(source->isPlaying());

    // Actions 1, 2 and 3 toggle music, sound and vibration. Each stores 1 for off or 2 for on.
    s->changeSettings(1); // music off: silent at once, clip cleared
    EXPECT_FALSE(s->Music);
    EXPECT_EQ(Prefs::GetInt("Music"), 1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip.get(), nullptr);
    // Asking for music again must not get round the switch that was just turned off.
    sound->PlayMusic(1);
    EXPECT_FALSE(source->isPlaying());

    s->changeSettings(1); // back on: the menu music, wherever the panel is
    EXPECT_EQ(Prefs::GetInt("Music"), 2);
    EXPECT_EQ(source->clip.get(), sound->MainMenuMusic.get());
    EXPECT_TRUE(source->isPlaying());

    s->changeSettings(2);
    EXPECT_FALSE(s->SFX);
    EXPECT_EQ(Prefs::GetInt("SFX"), 1);
    s->changeSettings(3);
    EXPECT_FALSE(s->Vibrate);
    EXPECT_EQ(Prefs::GetInt("Vibrate"), 1);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true, false, true}));
    s->changeSettings(3);
    EXPECT_EQ(Prefs::GetInt("Vibrate"), 2);
    // No switch has the number 9, so the images stay as the last toggle left them, with only sound
    // off.
    s->changeSettings(9);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true, true, false}));
}

TEST_F(SoundSettings, FindReachesAPanelNotYetShown) {
    Settings* s = panel();
    // Hidden after its set-up has run, so the lookup by name has to reach inactive objects too.
    s->gameObject()->setActive(false);
    EXPECT_EQ(Settings::find("SettingPop"), s);
    EXPECT_EQ(Settings::find("Nothing"), nullptr);
}

} // namespace
