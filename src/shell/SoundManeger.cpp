/*
 * Turns cue numbers into clips and plays them through the one AudioSource on the main camera:
 * music as the source's own clip, effects as one-shots on the same source. PlayMusic and PlaySFX
 * read the switches and volumes from the settings store at each call, so no copy here can go
 * stale. Stored volumes are percentages and are divided by 100 for the source. Some music cues
 * depend on LevelManeger::CurrentLevel, which must be set before they are played.
 */
#include "shell/SoundManeger.h"
#include "level/Singles.h"

#include <algorithm>

#include "level/LevelManeger.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Log.h"
#include "hero/Progress.h"

REFLECT_COMPONENT(SoundManeger) {
    t.field("GameBGMusic", &SoundManeger::GameBGMusic);
    t.field("BonusBGMusic", &SoundManeger::BonusBGMusic);
    t.field("SubLevelMusic", &SoundManeger::SubLevelMusic);
    t.field("StoryMusic", &SoundManeger::StoryMusic);
    t.field("MainMenuMusic", &SoundManeger::MainMenuMusic);
    t.field("ShopBgMusic", &SoundManeger::ShopBgMusic);
    t.field("BossLevelMusic", &SoundManeger::BossLevelMusic);
    t.field("WorldLevelMusic", &SoundManeger::WorldLevelMusic);
    t.field("WorldBossMusic", &SoundManeger::WorldBossMusic);
    t.field("JumpSound", &SoundManeger::JumpSound);
    t.field("ShootSound", &SoundManeger::ShootSound);
    t.field("DyingSound", &SoundManeger::DyingSound);
    t.field("HurtSound", &SoundManeger::HurtSound);
    t.field("GameoverSound", &SoundManeger::GameoverSound);
    t.field("LevelCompleteSound", &SoundManeger::LevelCompleteSound);
    t.field("WeaponSound", &SoundManeger::WeaponSound);
    t.field("CoinSound", &SoundManeger::CoinSound);
    t.field("BombSound", &SoundManeger::BombSound);
    t.field("AnimalRescueSound", &SoundManeger::AnimalRescueSound);
    t.field("SublevelEntrySound", &SoundManeger::SublevelEntrySound);
    t.field("SubLevelExitSound", &SoundManeger::SubLevelExitSound);
    t.field("ButtonClickSound", &SoundManeger::ButtonClickSound);
    t.field("CheckPointActiveSound", &SoundManeger::CheckPointActiveSound);
    t.field("PlayerShootFire", &SoundManeger::PlayerShootFire);
    t.field("HealthCollect", &SoundManeger::HealthCollect);
    t.field("PowerUp", &SoundManeger::PowerUp);
    t.field("BombCollected", &SoundManeger::BombCollected);
    t.field("MushroomJump", &SoundManeger::MushroomJump);
    t.field("SpringJump", &SoundManeger::SpringJump);
    t.field("EnemyDieSound", &SoundManeger::EnemyDieSound);
    t.field("SFXSound", &SoundManeger::SFXSound);
    t.handler("PlayMusic", &SoundManeger::PlayMusic);
    t.handler("PlaySFX", &SoundManeger::PlaySFX);
}

namespace {
constexpr float loudCueBoost = 5; // added to SFXSound for the bomb and the checkpoint
}

SoundManeger* SoundManeger::find() {
    return Singles::sound();
}

bool SoundManeger::settingOn(Progress::Key key) {
    // 0 means never set and counts as on; a value other than 0 or 2 counts as off.
    int stored = Progress::get(key);
    return stored == 2 || stored == 0;
}

const Asset<AudioClip>* SoundManeger::musicClip(int cue) const {
    return musicClip(cue, LevelManeger::CurrentLevel);
}

const Asset<AudioClip>* SoundManeger::musicClip(int cue, int levelIndex) const {
    // Ten levels share a world: index 9 gives world 0, index 23 gives world 2. A world past the
    // list or with an empty path yields null, and the cue falls back to the common track. Negative
    // indices need their own test, since -5 / 10 is 0 in C++ and would pick the first world.
    const auto ofWorld = [levelIndex](const std::vector<Asset<AudioClip>>& list) -> const Asset<AudioClip>* {
        const int world = levelIndex / 10;
        if (levelIndex < 0 || world >= int(list.size()) || list[size_t(world)].path.empty()) return nullptr;
        return &list[size_t(world)];
    };
    switch (cue) {
    case 0:
        return &MainMenuMusic;
    case 1:
        if (const Asset<AudioClip>* own = ofWorld(WorldLevelMusic)) return own;
        return &GameBGMusic;
    case 2:
        return &ShopBgMusic;
    case 5:
        return &SubLevelMusic;
    case 6:
        return &BonusBGMusic;
    case 7:
        return &StoryMusic;
    case 8:
        if (const Asset<AudioClip>* own = ofWorld(WorldBossMusic)) return own;
        return &BossLevelMusic;
    // For cues without a track, such as 3 and 4, PlayMusic leaves the source's present clip in
    // place and plays that.
    default:
        return nullptr;
    }
}

// Callers pass these numbers directly, so an entry cannot be renumbered without changing them too.
// The order is not regular: PowerUp is 23, after the enemy's cue.
const Asset<AudioClip>* SoundManeger::soundClip(int cue) const {
    switch (cue) {
    case 0:
        return &JumpSound;
    case 2:
        return &ShootSound;
    case 3:
        return &HurtSound;
    case 4:
        return &DyingSound;
    case 5:
        return &GameoverSound;
    case 6:
        return &LevelCompleteSound;
    case 7:
        return &WeaponSound;
    case 8:
        return &CoinSound;
    case 9:
        return &BombSound;
    case 10:
        return &AnimalRescueSound;
    case 12:
        return &SublevelEntrySound;
    case 13:
        return &SubLevelExitSound;
    case 15:
        return &ButtonClickSound;
    case 16:
        return &CheckPointActiveSound;
    case 17:
        return &PlayerShootFire;
    case 18:
        return &HealthCollect;
    case 19:
        return &BombCollected;
    case 20:
        return &MushroomJump;
    case 21:
        return &SpringJump;
    case 22:
        return &EnemyDieSound;
    case 23:
        return &PowerUp;
    default:
        return nullptr; // 1, 11, 14 and above 23 are silent cues
    }
}

AudioSource* SoundManeger::musicSource() const {
    GameObject* camera = Singles::cameraObject();
    AudioSource* source = camera ? camera->getComponent<AudioSource>() : nullptr;
    // A scene without one is silent: said once per scene, not on every cue.
    if (!source && Engine::current().scenes().activeBuildIndex() != silentScene_) {
        // Only the last scene reported is remembered, so moving between two silent scenes logs
        // again at each change.
        silentScene_ = Engine::current().scenes().activeBuildIndex();
        Log::error(camera ? "SdkManeger: SoundManeger: \"Main Camera\" has no AudioSource; music and sounds are silent"
                          : "SdkManeger: SoundManeger: no \"Main Camera\"; music and sounds are silent");
    }
    return source;
}

void SoundManeger::PlayMusic(int a) {
    AudioSource* source = musicSource();
    if (!source) return;
    if (const Asset<AudioClip>* clip = musicClip(a)) {
        // A clip that did not load is logged but still put on the source, so the previous track
        // stops instead of playing on under the wrong cue.
        if (!*clip)
            Log::error(cat("SdkManeger: SoundManeger: music cue ", a, " has no clip (\"", clip->path, "\")"));
        source->stop();
        source->clip = *clip;
    }
    source->clipVolume = float(volumeSetting(Progress::Key::MusicVolume)) / 100.0f;
    // The switch decides only whether play is called; clip and volume have been set either way.
    if (settingOn(Progress::Key::Music)) {
        Log::trace(cat("Music ", Progress::get(Progress::Key::Music)));
        source->play();
    }
}

int SoundManeger::volumeSetting(Progress::Key key) {
    // A stored volume of 0 is a real setting, unlike 0 for a switch, so a missing key has to be
    // told apart with has. It then takes the key's first-run value; a stored 130 is read as 100.
    if (!Progress::has(key)) return Progress::info(key).firstRun;
    return std::clamp(Progress::get(key), 0, 100);
}

void SoundManeger::applyMusicVolume() {
    // Changes only the volume, so a slider can be moved without restarting the track.
    if (AudioSource* source = musicSource()) source->clipVolume = float(volumeSetting(Progress::Key::MusicVolume)) / 100.0f;
}

void SoundManeger::PlaySFX(int a) {
    if (!settingOn(Progress::Key::Sfx)) return;
    const Asset<AudioClip>* clip = soundClip(a);
    // Silent cues and clips that did not load leave before musicSource is asked, so they do not
    // cause its missing-source message.
    if (!clip || !*clip) return;
    AudioSource* source = musicSource();
    if (!source) return;
    // The boost is added before the percentage is applied: with SFXSound 1 the bomb gets 1 + 5 =
    // 6, and at a stored volume of 50 it plays at 3, where other cues play at 0.5.
    float volume = (a == 9 || a == 16) ? SFXSound + loudCueBoost : SFXSound;
    source->playOneShot(*clip, volume * float(volumeSetting(Progress::Key::SfxVolume)) / 100.0f);
}
