/*
 * Compares the wanted world, level look, night state and tint with what is shown, once per frame
 * after the updates, and changes the scene where they differ. Start gathers the renderers of each
 * group, which the tint step later paints by world number. A change of world or look also voids
 * the remembered tint, so the layers are painted again in the same frame.
 */
#include "level/WorldScenery.h"

#include "level/CameraMovement.h"
#include "level/LevelManeger.h"
#include "level/LevelToSub.h"
#include "platform/render/SpriteRenderer.h"

namespace {
constexpr float firstWorldsScale = 0.7362283f; // the background's scale in worlds 0 and 1
} // namespace

REFLECT_STRUCT(SceneryLook) {
    t.field("hide", &SceneryLook::hide);
    t.field("show", &SceneryLook::show);
    t.field("tint", &SceneryLook::tint);
}

REFLECT_COMPONENT(WorldScenery) {
    t.field("worlds", &WorldScenery::worlds);
    t.field("nightSky", &WorldScenery::nightSky);
    t.field("nightShade", &WorldScenery::nightShade);
    t.field("levelLooks", &WorldScenery::levelLooks);
}

void WorldScenery::start() {
    layers_.clear();
    for (const Ref<GameObject>& group : worlds) {
        std::vector<Ref<SpriteRenderer>> renderers;
        if (GameObject* g = group.get())
            for (SpriteRenderer* r : g->getComponentsInChildren<SpriteRenderer>(true)) renderers.emplace_back(r);
        // A missing group still adds an empty list, so that the indices of layers_ and worlds stay
        // in step.
        layers_.push_back(std::move(renderers));
    }
    // Extra layers wait switched off until their level comes.
    for (const SceneryLook& look : levelLooks)
        for (const Ref<GameObject>& g : look.show)
            if (GameObject* o = g.get()) o->setActive(false);
    // The extra layers were just switched off, so there is no earlier look for applyLook to undo.
    shownLook_ = -1;
}

// Undoes the old look before applying the new one, so a layer hidden by both ends up hidden. An
// index without an entry gives the plain group with a white tint.
void WorldScenery::applyLook(int look) {
    if (shownLook_ >= 0 && shownLook_ < int(levelLooks.size())) {
        for (const Ref<GameObject>& g : levelLooks[size_t(shownLook_)].hide)
            if (GameObject* o = g.get()) o->setActive(true);
        for (const Ref<GameObject>& g : levelLooks[size_t(shownLook_)].show)
            if (GameObject* o = g.get()) o->setActive(false);
    }
    lookTint_ = Color::white();
    if (look >= 0 && look < int(levelLooks.size())) {
        const SceneryLook& l = levelLooks[size_t(look)];
        for (const Ref<GameObject>& g : l.hide)
            if (GameObject* o = g.get()) o->setActive(false);
        for (const Ref<GameObject>& g : l.show)
            if (GameObject* o = g.get()) o->setActive(true);
        lookTint_ = l.tint;
    }
    // An index past the end is stored too, so the look is not applied again each frame; the range
    // check above skips its undoing.
    shownLook_ = look;
    // No real colour has negative channels, so the next comparison fails and the layers get
    // painted.
    tint_ = {-1, -1, -1, -1};
}

void WorldScenery::lateUpdate() {
    CameraMovement* camera = CameraMovement::instance.get();
    if (!camera) return;
    const bool inside = LevelToSub::OnSubLevel;
    // -1 equals no group index, so the loop below switches all groups off inside a sub-level.
    const int world = inside ? -1 : camera->NormalBgNumber;
    if (world != shownWorld_) {
        for (size_t i = 0; i < worlds.size(); ++i)
            if (GameObject* g = worlds[i].get()) g->setActive(int(i) == world);
        shownWorld_ = world;
        tint_ = {-1, -1, -1, -1};
    }
    const int look = world < 0 ? -1 : LevelManeger::CurrentLevel;
    if (look != shownLook_) applyLook(look);

    const LevelManeger* level = LevelManeger::instance.get();
    const bool night = level && level->NightLevelOn && !inside;
    if (GameObject* sky = nightSky.get()) {
        if (sky->activeSelf() != night) sky->setActive(night);
        // The moon and stars keep the size of the first worlds' picture whatever the world's scale.
        if (GameObject* bg = camera->BG.get(); night && bg && bg->transform().localScale.x > 0)
            sky->transform().localScale = glm::vec3(firstWorldsScale / bg->transform().localScale.x);
    }
    if (GameObject* shade = nightShade.get(); shade && shade->activeSelf() != night) shade->setActive(night);

    // The layers stand between the background and the level, so they share the background's tint.
    Color tint = Color::white();
    if (GameObject* bg = camera->BG.get())
        if (auto* sprite = bg->getComponent<SpriteRenderer>()) tint = sprite->color;
    // Channels multiply: a background red of 0.5 under a look red of 0.8 gives 0.4.
    tint = {tint.r * lookTint_.r, tint.g * lookTint_.g, tint.b * lookTint_.b, tint.a * lookTint_.a};
    if (tint == tint_ || world < 0 || world >= int(layers_.size())) return;
    for (const Ref<SpriteRenderer>& r : layers_[size_t(world)])
        if (SpriteRenderer* s = r.get()) s->color = tint;
    tint_ = tint;
}
