#pragma once
// Plays every music and sound cue of the game by number, through the audio source of the
// current scene's "Main Camera": music as its looping clip, sounds as one-shots over it. Lives on
// the object "SdkManeger", which callers reach through find() (held once found). The stored switches "Music" and "SFX"
// are read on every call: 0 (never set) and 2 mean on, 1 off, anything else off.

#include "hero/Progress.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"

#include <string>
#include <vector>

class AudioSource;

class SoundManeger : public Component {
public:
    Asset<AudioClip> GameBGMusic;           // music 1
    Asset<AudioClip> BonusBGMusic;          // music 6
    Asset<AudioClip> SubLevelMusic;         // music 5
    Asset<AudioClip> StoryMusic;            // music 7
    Asset<AudioClip> MainMenuMusic;         // music 0
    Asset<AudioClip> ShopBgMusic;           // music 2
    Asset<AudioClip> BossLevelMusic;        // music 8
    // Each world of ten levels may have its own level and boss music, by world number (0 for
    // levels 1-10); a world without an entry, or an empty one, plays GameBGMusic or BossLevelMusic.
    std::vector<Asset<AudioClip>> WorldLevelMusic;
    std::vector<Asset<AudioClip>> WorldBossMusic;
    Asset<AudioClip> JumpSound;             // sound 0
    Asset<AudioClip> ShootSound;            // sound 2
    Asset<AudioClip> DyingSound;            // sound 4
    Asset<AudioClip> HurtSound;             // sound 3
    Asset<AudioClip> GameoverSound;         // sound 5
    Asset<AudioClip> LevelCompleteSound;    // sound 6
    Asset<AudioClip> WeaponSound;           // sound 7
    Asset<AudioClip> CoinSound;             // sound 8
    Asset<AudioClip> BombSound;             // sound 9
    Asset<AudioClip> AnimalRescueSound;     // sound 10
    Asset<AudioClip> SublevelEntrySound;    // sound 12
    Asset<AudioClip> SubLevelExitSound;     // sound 13
    Asset<AudioClip> ButtonClickSound;      // sound 15
    Asset<AudioClip> CheckPointActiveSound; // sound 16
    Asset<AudioClip> PlayerShootFire;       // sound 17
    Asset<AudioClip> HealthCollect;         // sound 18
    Asset<AudioClip> PowerUp;               // sound 23
    Asset<AudioClip> BombCollected;         // sound 19
    Asset<AudioClip> MushroomJump;          // sound 20
    Asset<AudioClip> SpringJump;            // sound 21
    Asset<AudioClip> EnemyDieSound;         // sound 22
    float SFXSound = 1;                     // one-shot volume scale

    /// Switches the scene's music to cue 0, 1, 2, 5, 6, 7 or 8 and plays it when music is on.
    /// Other cues keep the clip (and only restart it when music is on).
    void PlayMusic(int a);
    /// Plays sound cue a once when sound effects are on; cues without a clip play nothing.
    void PlaySFX(int a);

    /// The component on "SdkManeger", or null.
    static SoundManeger* find();
    /// A stored switch ("Music", "SFX", "Vibrate") is on: 0 (never set) or 2.
    static bool settingOn(Progress::Key key);
    /// A stored volume ("MusicVolume", "SfxVolume") in percent: 100 when never set, clamped to 0..100.
    static int volumeSetting(Progress::Key key);
    /// Puts the stored music volume on the playing music at once.
    void applyMusicVolume();
    /// The clip of a music cue, or null when the cue has none; cues 1 and 8 pick the current
    /// level's world's own music when it has one.
    const Asset<AudioClip>* musicClip(int cue) const;
    /// The same for a level index (0-based) given, not the current one.
    const Asset<AudioClip>* musicClip(int cue, int levelIndex) const;
    /// The clip of a sound cue, or null when the cue has none.
    const Asset<AudioClip>* soundClip(int cue) const;

private:
    AudioSource* musicSource() const;
    mutable int silentScene_ = -2; // the scene last said to have no audio source
};
