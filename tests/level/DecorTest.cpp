// Each world-1 level's props are scenery only: every object of its Decor prefab carries nothing but
// a sprite (no collider, body or script that could change play), draws behind the ground or as a
// light over everything, and the level places its props under its first section.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/SettingsStore.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int groundOrder = 0;  // ground and platforms; scenery behind it draws lower
constexpr int lightOrder = 30;  // effects and glow: see-through light only

void forEach(GameObject& g, const std::function<void(GameObject&)>& f) {
    f(g);
    for (int i = 0; i < g.transform().childCount(); ++i) forEach(*g.transform().getChild(i)->gameObject(), f);
}

TEST(Decor, EachLevelsPropsAreSpritesOnlyAndPlacedInItsLevel) {
    Log::setEcho(false);
    Prefs::use(nullptr);
    Engine engine(CANOPY_ASSET_DIR);
    AppConfig config;
    config.headless = true;
    config.assetDir = CANOPY_ASSET_DIR;
    installModules(engine, config);

    for (int n = 1; n <= 10; ++n) {
        const std::string name = "Level" + std::to_string(n);
        SCOPED_TRACE(name);
        GameObject* decor = Resources::load("Decor/" + name);
        ASSERT_NE(decor, nullptr);
        EXPECT_GT(decor->transform().childCount(), 5) << "a level's props fill its length";
        int sprites = 0;
        forEach(*decor, [&](GameObject& g) {
            EXPECT_EQ(g.tag, "Untagged") << g.name;
            for (const auto& c : g.components()) {
                if (dynamic_cast<Transform*>(c.get())) continue;
                auto* sprite = dynamic_cast<SpriteRenderer*>(c.get());
                ASSERT_NE(sprite, nullptr) << g.name << " carries a " << (c->type() ? c->type()->name : "component");
                EXPECT_TRUE(sprite->sortingOrder < groundOrder || sprite->sortingOrder == lightOrder)
                    << g.name << " draws at " << sprite->sortingOrder;
                ++sprites;
            }
        });
        EXPECT_EQ(sprites, decor->transform().childCount());

        GameObject* level = Resources::load("Levels/" + name);
        ASSERT_NE(level, nullptr);
        ASSERT_GT(level->transform().childCount(), 0);
        Transform* first = level->transform().getChild(0);
        int placed = 0;
        for (int i = 0; i < first->childCount(); ++i) placed += first->getChild(i)->gameObject()->name == "Decor";
        EXPECT_EQ(placed, 1);
        // Not as the section's first child: that one groups the coins the coin target counts.
        EXPECT_NE(first->getChild(0)->gameObject()->name, "Decor");
    }
    Log::setEcho(true);
}

} // namespace
