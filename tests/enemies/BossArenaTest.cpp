// The boss arena: who sets it off, the gates and bar at entry, its registration, the cannon
// cycle while the melee boss lives (and the extra cycle a reset leaves), and the reset itself.

#include "BossFixture.h"

#include <vector>

namespace {

// Walks the arena through entry, cannon fire, boss death and reset by calling its handlers
// directly instead of moving the hero into the zone. recordFires steps the engine frame by frame
// and collects firing times per cannon in fires, which expectTimes compares with a small
// tolerance. The boss and arena must be built and two frames run before the first entry. Loops
// over boss kinds destroy what they built, because the next pass creates objects with the same
// names.
class BossArena : public BossFixture {
protected:
    /// Runs `s` seconds, noting when each cannon starts its "Fire" state (s since the call began).
    void recordFires(float s, float offset = 0) {
        // The added half rounds to the nearest frame count; plain truncation could lose a frame to
        // floating-point error.
        const int n = int(s / frame + 0.5f);
        for (int i = 0; i < n; ++i) {
            frames(1);
            for (int c = 0; c < 2; ++c)
                if (cannon[c]->currentState() == "Fire") {
                    // The frame has already run, so its end time is i + 1 frames. The offset
                    // carries the time of earlier calls when a test records in several parts.
                    fires[c].push_back(offset + float(i + 1) * frame);
                    // Leaving the state at once makes a shot count once, rather than on every
                    // frame the clip lasts.
                    cannon[c]->play("Idle");
                }
        }
    }
    static void expectTimes(const std::vector<float>& got, const std::vector<float>& want) {
        // The sizes must match before the loop indexes both lists. A failure leaves only this
        // helper, not the calling test.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.05f) << "fire " << i;
    }
    std::vector<float> fires[2];
};

TEST_F(BossArena, OnlyThePlayerSetsItOffAndEntryShutsTheGatesAndShowsTheBar) {
    buildBoss(BossKind::Melee, 40);
    buildArena(false);
    frames(2);
    EXPECT_EQ(init->BossCageTrigger.get(), arena->gameObject()) << "registered one frame after start";
    EXPECT_EQ(arena->BossPosition, glm::vec3(6, 0, 0));

    GameObject* other = engine->createObject("Scorpio");
    // The tag "Hero" on an object that is not the player must not start the fight.
    other->tag = "Hero";
    auto* otherBox = other->addComponent<BoxCollider>();
    arena->onTriggerEnter(*otherBox);
    EXPECT_FALSE(gates[0]->enabled());
    EXPECT_FALSE(barPanel->activeSelf());

    arena->onTriggerEnter(heroCollider());
    for (Animator* gate : gates) {
        EXPECT_TRUE(gate->enabled());
        EXPECT_EQ(gate->currentState(), "CageGate");
    }
    EXPECT_TRUE(barPanel->activeSelf());
    EXPECT_EQ(barText->text, "40 / 40");
    EXPECT_FALSE(arena->getComponent<BoxCollider>()->enabled()) << "the entry happens once";
    // The gate's collider changes while its clip plays, so the test gives the clip time before
    // checking it, both for shutting and for opening.
    seconds(1);
    EXPECT_TRUE(gates[0]->getComponent<BoxCollider>()->enabled()) << "shut bars block the way";
    arena->CageUp();
    seconds(1);
    EXPECT_FALSE(gates[0]->getComponent<BoxCollider>()->enabled());
}

TEST_F(BossArena, CannonsFireInTurnUntilTheBossDiesWhateverItsKind) {
    for (BossKind kind : {BossKind::Melee, BossKind::Orc, BossKind::Shooting}) {
        SCOPED_TRACE(int(kind));
        buildBoss(kind, 10);
        buildArena(true);
        frames(2);
        arena->onTriggerEnter(heroCollider());
        fires[0].clear();
        fires[1].clear();
        // A cycle lasts 3 s: the first cannon fires 2 s in and the second 1 s later. The extra 0.2
        // s lets the shot at 6 s fall inside the recording.
        recordFires(6.2f);
        expectTimes(fires[0], {2, 5});
        expectTimes(fires[1], {3, 6});
        // With 10 health a single projectile is enough to kill.
        boss->TakeDamage(projectile({6, 1}));
        fires[0].clear();
        fires[1].clear();
        // Times now count from the death at 6.2 s. The shots due at 8 s and 9 s therefore appear
        // at 1.8 and 2.8, and no further cycle may follow within the 6 s.
        recordFires(6);
        if (kind == BossKind::Orc) {
            // The orc's death opens both gates and switches the arena off, and its cycle with it.
            EXPECT_TRUE(fires[0].empty() && fires[1].empty());
        } else {
            // The cycle under way finishes; it ends at its next check.
            expectTimes(fires[0], {1.8f});
            expectTimes(fires[1], {2.8f});
        }
        engine->destroyImmediate(arena->gameObject());
        for (const char* g : {"CageOne", "CageTwo", "Cannon1", "Cannon2"}) engine->destroyImmediate(GameObject::Find(g));
        // Looked up by name and tested, so a root that is already gone after the death is simply
        // skipped.
        if (GameObject* root = GameObject::Find(kind == BossKind::Orc ? "BossBlue" : "BossRoot")) engine->destroyImmediate(root);
    }
}

// The first entry at 0 s fires at 2, 3, 5 and 6. The second entry at 1.5 s adds 3.5, 4.5 and 6.5.
// Its next shot, at 7.5, lies past the end of the recording at 6.7 s.
TEST_F(BossArena, AResetDuringTheCycleLeavesItRunningSoReentryAddsASecond) {
    buildBoss(BossKind::Melee, 40);
    buildArena(true);
    frames(2);
    arena->onTriggerEnter(heroCollider());
    recordFires(1);
    arena->CageUp();
    recordFires(0.5f, 1);
    arena->onTriggerEnter(heroCollider());
    recordFires(5.2f, 1.5f);
    expectTimes(fires[0], {2, 3.5f, 5, 6.5f});
    expectTimes(fires[1], {3, 4.5f, 6});
}

TEST_F(BossArena, TheResetOpensRearmsAndPutsTheBossBackWithFullHealth) {
    for (BossKind kind : {BossKind::Melee, BossKind::Orc, BossKind::Shooting}) {
        SCOPED_TRACE(int(kind));
        buildBoss(kind, 40);
        buildArena(false);
        frames(2);
        arena->onTriggerEnter(heroCollider());
        // The hit, the chase flag and the three moved positions give the reset something to undo;
        // from an untouched boss the checks would prove nothing.
        boss->TakeDamage(projectile({6, 1}));
        boss->FollowPlayer = true;
        bossRoot->transform().localPosition = {3, 0, 0};
        bossBody->transform().localPosition = {1, 0, 0};
        zone->transform().localPosition = {1, 0, 0};
        frames(1);

        arena->CageUp();
        for (Animator* gate : gates) EXPECT_EQ(gate->currentState(), "CageGateOff");
        EXPECT_TRUE(arena->getComponent<BoxCollider>()->enabled());
        EXPECT_EQ(bossRoot->transform().localPosition, glm::vec3(6, 0, 0));
        EXPECT_EQ(bossBody->transform().localPosition, glm::vec3(0));
        EXPECT_EQ(zone->transform().localPosition, glm::vec3(0));
        EXPECT_EQ(boss->Health, 40);
        EXPECT_EQ(barText->text, "40 / 40");
        // The bar is checked only after a full frame, while the positions, health and text above
        // must be right as soon as CageUp returns.
        frames(1);
        const bool orc = kind == BossKind::Orc;
        EXPECT_EQ(barPanel->activeSelf(), !orc) << "the orc's bar is hidden at the end of the frame";
        if (orc) {
            EXPECT_FALSE(boss->FollowPlayer);
        }

        // For the kinds whose bar stayed up, hiding it here makes the next check prove that
        // re-entry shows it again.
        barPanel->setActive(false);
        arena->onTriggerEnter(heroCollider());
        EXPECT_EQ(gates[0]->currentState(), "CageGate");
        EXPECT_TRUE(barPanel->activeSelf());
        barPanel->setActive(false);
        engine->destroyImmediate(arena->gameObject());
        for (const char* g : {"CageOne", "CageTwo"}) engine->destroyImmediate(GameObject::Find(g));
        engine->destroyImmediate(bossRoot);
    }
}

} // namespace
