// What play tells the level (a kill, a coin, the hero's defeat) is counted by the live level
// controller alone, at once.

#include "hero/PlayEvents.h"
#include "level/LevelManeger.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayEvents, OnlyTheLiveLevelControllerCountsKillsAndCoins) {
    Log::setEcho(false);
    {
        Engine engine;
        LevelManeger* old = engine.createObject("Old")->addComponent<LevelManeger>();
        LevelManeger* live = engine.createObject("Main Camera")->addComponent<LevelManeger>();
        LevelManeger::instance = live;
        PlayEvents::enemyKilled().emit();
        PlayEvents::enemyKilled().emit();
        PlayEvents::coinTaken().emit();
        EXPECT_EQ(live->localStarTargetEnemy, 2);
        EXPECT_EQ(live->LocalStarTargetCoins, 1);
        EXPECT_EQ(old->localStarTargetEnemy, 0);
        EXPECT_EQ(old->LocalStarTargetCoins, 0);
    }
    // With the controllers gone, telling reaches nobody.
    PlayEvents::enemyKilled().emit();
    PlayEvents::coinTaken().emit();
    LevelManeger::instance.reset();
    Log::setEcho(true);
}

} // namespace
