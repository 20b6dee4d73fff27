/*
 * Carries the hero between a level's main part and its sub-level by switching which of the two
 * objects is active. SwapLevel reads that active state to pick the direction, then goIn or comeOut
 * changes camera bounds, background, music and hero position together. The entrance and the exit
 * can be different doors, so the background scale to restore is shared through statics. OnSubLevel
 * is shared as well: the level controller reads it when it chooses music and time of day for a
 * revive.
 */
#include "level/LevelToSub.h"
#include "level/Singles.h"

#include "hero/MovementPlayer.h"
#include "level/CameraMovement.h"
#include "level/LevelManeger.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/SoundManeger.h"

// The strings are the names these members are registered under. Renaming a member must leave its
// string alone, or lookups by the old name no longer find it.
REFLECT_COMPONENT(LevelToSub) {
    t.field("Level", &LevelToSub::Level);
    t.field("LvlEnterPos", &LevelToSub::LvlEnterPos);
    t.field("Sub_Level", &LevelToSub::Sub_Level);
    t.field("SubEnterPos", &LevelToSub::SubEnterPos);
    t.field("changeBG", &LevelToSub::changeBG);
    t.field("BGnumber", &LevelToSub::BGnumber);
    t.field("changeBGSize", &LevelToSub::changeBGSize);
    t.field("IsBonus", &LevelToSub::IsBonus);
    t.field("NormalBG", &LevelToSub::NormalBG);
    t.field("BonusBG", &LevelToSub::BonusBG);
    t.field("MinX", &LevelToSub::MinX);
    t.field("MaxX", &LevelToSub::MaxX);
    t.staticField("OnSubLevel", &LevelToSub::OnSubLevel);
    t.handler("SwapLevel", &LevelToSub::SwapLevel);
}

namespace {

constexpr float arriveDrop = 0.2f; // units below the sub-level's arrival point
constexpr float leaveDrop = 0.5f;  // units below the main part's arrival point
constexpr float cameraLift = 1.5f; // units the camera sits above the hero after a passage

void clearCollisionFlags(GameObject& hero) {
    if (auto* h = hero.getComponent<MovementPlayer>()) h->collidedLeft = h->collidedRight = false;
}

void playMusic(int cue) {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlayMusic(cue);
}

void playSound(int cue) {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(cue);
}

// The day-time overlays are the camera object's children 0 (morning) and 1 (evening).
void hideOverlay(CameraMovement* camera, int index) {
    if (!camera) return;
    Transform* t = camera->transform();
    if (t->childCount() > index) t->getChild(index)->gameObject()->setActive(false);
}

// Moves the hero to `at` lowered by `drop` and puts the camera right over it, so a passage never
// shows the camera easing across the level.
void placeHero(GameObject& hero, const GameObject& at, float drop, CameraMovement* camera) {
    glm::vec3 p = at.transform().position();
    p.y -= drop;
    hero.transform().setPosition(p);
    if (!camera) return;
    Transform* t = camera->transform();
    // An arrival point at (40, 10) with a drop of 0.5 puts the hero at y 9.5 and the camera at y
    // 11, while the camera's z stays.
    t->setPosition({p.x, p.y + cameraLift, t->position().z});
}

} // namespace

void LevelToSub::SwapLevel() {
    GameObject* hero = Singles::heroObject();
    if (!hero) {
        Log::error(cat(gameObject()->name, ": LevelToSub.SwapLevel: no object named \"Player\"; no passage"));
        return;
    }
    // The main part is tested first, so it wins if both are active. With neither active there is
    // no passage, and only the contact flags are cleared.
    GameObject* main = Level.get();
    GameObject* sub = Sub_Level.get();
    if (main && main->activeSelf())
        goIn(*hero);
    else if (sub && sub->activeSelf())
        comeOut(*hero);
    clearCollisionFlags(*hero);
}

void LevelToSub::goIn(GameObject& hero) {
    CameraMovement* camera = CameraMovement::instance.get();
    if (camera) {
        camera->MinXDistance = MinX;
        camera->MaxXDistance = MaxX;
    }
    // Level is not checked again: SwapLevel calls this only after finding it active.
    Level->setActive(false);
    if (GameObject* sub = Sub_Level.get())
        sub->setActive(true);
    else
        Log::error(cat(gameObject()->name, ": LevelToSub.Sub_Level is not set; the hero enters an empty room"));
    hideOverlay(camera, 0);
    GameObject* bg = camera ? camera->BG.get() : nullptr;
    if (changeBG && camera) {
        camera->ChangeBG(BGnumber);
        // White takes off the time-of-day tint, so the room's sprite shows in its own colours.
        if (bg)
            if (auto* sprite = bg->getComponent<SpriteRenderer>()) sprite->color = Color::white();
    }
    // Ends the glow waves: showGlow tests this flag after its wait and starts no further wave.
    if (LevelManeger* level = LevelManeger::instance.get()) level->NightLevelOn = false;
    hideOverlay(camera, 1);
    if (GameObject* at = SubEnterPos.get())
        placeHero(hero, *at, arriveDrop, camera);
    else
        Log::error(cat(gameObject()->name, ": LevelToSub.SubEnterPos is not set; the hero stays where it is"));
    bgScaledInside_ = changeBGSize && bg;
    if (bgScaledInside_) {
        // The scale must be saved before it is overwritten. The static copy is the one comeOut
        // restores; NormalBG only keeps this door's own.
        NormalBG = bgScaleOutside_ = bg->transform().localScale;
        bg->transform().localScale = BonusBG;
    }
    playMusic(IsBonus ? 6 : 5);
    if (camera) camera->camFreeze = false;
    OnSubLevel = true;
    clearCollisionFlags(hero);
}

void LevelToSub::comeOut(GameObject& hero) {
    CameraMovement* camera = CameraMovement::instance.get();
    if (camera) {
        camera->MinXDistance = mainMinX;
        camera->MaxXDistance = mainMaxX;
    }
    if (GameObject* main = Level.get())
        main->setActive(true);
    else
        Log::error(cat(gameObject()->name, ": LevelToSub.Level is not set; the main part stays hidden"));
    Sub_Level->setActive(false);
    if (GameObject* at = LvlEnterPos.get())
        placeHero(hero, *at, leaveDrop, camera);
    else
        Log::error(cat(gameObject()->name, ": LevelToSub.LvlEnterPos is not set; the hero stays where it is"));
    OnSubLevel = false;
    if (changeBG && camera) camera->ChangeBG(1);
    if (camera) camera->camFreeze = false;
    // Brings back what goIn took away for the level's listed time of day: tint, overlay and, on
    // night levels, the glow waves. It follows ChangeBG so the tint is applied after the world's
    // background is back.
    if (LevelManeger* level = LevelManeger::instance.get()) level->applyTimeOfDayAfterSubLevel();
    if (bgScaledInside_ && camera)
        if (GameObject* bg = camera->BG.get()) bg->transform().localScale = bgScaleOutside_;
    bgScaledInside_ = false;
    // The level music first: changing the music silences the one-shots of the same source,
    // which would cut the exit sound at once.
    playMusic(1);
    playSound(13);
    Log::trace("doormusic");
    clearCollisionFlags(hero);
}
