// The level's look: the world background by level index, the time of day by level number, and
// the fireflies of night levels.

#include "level/CameraMovement.h"
#include "level/Singles.h"
#include "level/GlowNight.h"
#include "level/LevelManeger.h"
#include "level/LevelToSub.h"
#include "level/Statemachine.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/SpriteRenderer.h"

#include <glm/gtc/quaternion.hpp>

namespace {
constexpr float glowDepth = 0.606f;     // z of a glow particle, in front of the scenery
constexpr double reviveGlowDelay = 3;   // s of game time before a revived night level glows again
constexpr double fallbackGlowTime = 1;  // s, when the scene gives no usable GlowTime
constexpr int lastWorldIndex = 8;       // overlay 0 (morning light) belongs to the first world's levels
} // namespace

// ---- world background --------------------------------------------------------------------

void LevelManeger::chooseWorldBackground() {
    CameraMovement* camera = CameraMovement::instance.get();
    if (!camera) return;
    // A boss level (9, 19) ends its world and shows it, also when started from the map after a
    // level of another world; the levels past 38 keep the world they were reached from.
    int world = -1;
    if (CurrentLevel >= 0 && CurrentLevel <= 9) world = 0;
    else if (CurrentLevel >= 10 && CurrentLevel <= 19) world = 1;
    else if (CurrentLevel >= 20 && CurrentLevel <= 38) world = 2;
    if (world >= 0) {
        camera->NormalBgNumber = world;
        if (GameObject* bg = camera->BG.get(); bg && bg->transform().childCount() > 0)
            bg->transform().getChild(0)->gameObject()->setActive(world == 2);
    }
    camera->ChangeBG(1);
}

// ---- time of day -------------------------------------------------------------------------

void LevelManeger::applyTimeOfDayAfterSubLevel() {
    applyTimeOfDay(DayCaller::SwapLevel);
}

void LevelManeger::applyTimeOfDay(DayCaller caller) {
    const int n = CurrentLevel + 1;
    CameraMovement* camera = CameraMovement::instance.get();
    SpriteRenderer* background = nullptr;
    if (camera)
        if (GameObject* bg = camera->BG.get()) background = bg->getComponent<SpriteRenderer>();
    auto tint = [background](Color c) {
        if (background) background->color = c;
    };
    auto overlay = [this](int index, bool on) {
        Transform& t = gameObject()->transform();
        if (index < t.childCount()) t.getChild(index)->gameObject()->setActive(on);
    };
    auto at = [this](const std::vector<int>& list, const char* name, size_t i) {
        if (i < list.size()) return list[i];
        Log::error(cat(gameObject()->name, ": LevelManeger.", name, " has ", list.size(), " entries, fewer than NightLevel's ",
                       NightLevel.size(), "; entry ", i, " matches no level"));
        return -1;
    };
    const bool firstWorld = CurrentLevel <= lastWorldIndex;

    for (size_t i = 0; i < NightLevel.size(); ++i) {
        if (NightLevel[i] == n) {
            if (caller == DayCaller::SwapLevel) glowOn(); // NightLevelOn is still off: this only counts a wave
            tint(Night);
            overlay(0, false);
            overlay(1, false);
            if (caller == DayCaller::Revive) Log::trace("Glow");
            NightLevelOn = true;
            if (caller == DayCaller::Revive && !LevelToSub::OnSubLevel)
                startRoutine(glowLater());
            else
                glowOn();
        } else if (at(MorningLevel, "MorningLevel", i) == n) {
            if (caller == DayCaller::StartLevel) NightLevelOn = false;
            tint(Morning);
            if (caller == DayCaller::StartLevel)
                overlay(0, CurrentLevel < 9);
            else if (firstWorld && !(caller == DayCaller::Revive && LevelToSub::OnSubLevel))
                overlay(0, true);
            overlay(1, false);
        } else if (at(EveningLevel, "EveningLevel", i) == n) {
            if (caller == DayCaller::StartLevel) NightLevelOn = false;
            tint(Evening);
            overlay(0, false);
            overlay(1, true);
        }
    }
}

// ---- night glow --------------------------------------------------------------------------

void LevelManeger::glowOn() {
    glownum += 1;
    if (NightLevelOn) {
        const int count = GlowUnitNumber + glownum;
        GameObject* player = Singles::heroObject();
        GameObject* glow = Glow.get();
        if (Statemachine::State() == GameState::Playing && count >= 1 && player && glow) {
            const Transform& h = player->transform();
            for (int i = 0; i < count; ++i) {
                // The range mixes the hero's world and local x: the same on foot, shifted on a platform.
                const float x = Random::range(h.position().x + XMinlimtGlow, h.localPosition.x + XMaxlimtGlow);
                const float y = Random::range(YMinlimtGlow, YMaxlimtGlow);
                GameObject* particle = Instantiate(glow, {x, y, glowDepth}, glm::quat(1, 0, 0, 0));
                if (auto* life = particle ? particle->getComponent<GlowNight>() : nullptr)
                    life->Destoryobject(GlowTime);
                else if (particle)
                    Destroy(particle, GlowTime);
            }
        } else if (!glow && Statemachine::State() == GameState::Playing) {
            Log::error(cat(gameObject()->name, ": LevelManeger.Glow is not set; a night level without fireflies"));
        }
        startRoutine(showGlow());
    }
    if (glownum > 3) glownum = 0;
}

Routine LevelManeger::showGlow() {
    double pause = GlowTime;
    if (!(pause > 0)) {
        Log::error(cat(gameObject()->name, ": LevelManeger.GlowTime is ", GlowTime, "; the glow waves come every ",
                       fallbackGlowTime, " s"));
        pause = fallbackGlowTime;
    }
    co_await WaitForSecondsRealtime(pause);
    if (NightLevelOn) glowOn();
}

Routine LevelManeger::glowLater() {
    co_await WaitForSeconds(reviveGlowDelay);
    glowOn();
}
