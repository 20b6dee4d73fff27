// The shipped controllers offer every state and parameter the code plays or sets by name, each
// state with a clip that loaded: a misspelt name would otherwise fail silently in play.

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Guards the link between names in code and names in the controller files. A row lists one
// controller with the states and parameters to look up. The test loads it, looks the names up by
// hash as the animator does, and then checks that the remaining states have clips too.
struct Named {
    const char* controller;
    std::vector<const char*> states;
    std::vector<const char*> parameters;
};

TEST(BossAnimation, ControllersOfferTheStatesAndParametersTheCodeNames) {
    Engine engine(CANOPY_ASSET_DIR);
    const std::vector<Named> table = {
        {"anim/bosses/brute.controller.json", {"bossHurt", "BossDie", "Attack-1"}, {"Walk", "Ideal", "Attack1", "Attack2"}},
        {"anim/bosses/orc.controller.json", {"Shoot_1", "Shoot_2", "Die"}, {"Walk", "Ideal"}},
        {"anim/bosses/shooter.controller.json", {"ShootingBossHurt", "ShootingBossDie"}, {"Walk", "AttackM", "AttackR"}},
        {"anim/bosses/plant.controller.json", {"PlantNew", "PlantAttack", "PlantHurt"}, {"Down", "Die"}},
        {"anim/bosses/gate.controller.json", {"CageGate", "CageGateOff"}, {}},
        {"anim/bosses/cannon.controller.json", {"Fire"}, {}},
    };
    for (const Named& n : table) {
        SCOPED_TRACE(n.controller);
        // Marked again for each row, so an error line is reported under the controller whose
        // loading wrote it.
        Log::mark();
        auto controller = AssetLoaders::get<AnimatorController>(n.controller);
        ASSERT_TRUE(controller);
        for (const std::string& line : Log::linesSinceMark()) EXPECT_NE(line.rfind("error: ", 0), 0u) << line;
        for (const char* s : n.states) {
            // A name that is not found gives a negative index, so the assertion has to stop the
            // test before the index reaches the states array.
            int index = controller->findState(Animator::stringToHash(s));
            ASSERT_GE(index, 0) << s;
            EXPECT_TRUE(controller->states[size_t(index)].clip) << s << " has no clip";
        }
        for (const char* p : n.parameters) EXPECT_GE(controller->findParam(Animator::stringToHash(p)), 0) << p;
        // Covers states outside the row's list as well, such as those reached only through
        // transitions.
        for (const AnimState& s : controller->states) EXPECT_TRUE(s.clip) << s.name << " has no clip";
    }
}

} // namespace
