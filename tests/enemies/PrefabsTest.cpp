// Every shipped enemy prefab builds without a data error, carries its kind's component on the
// body the code expects by name, has its bar dressed and hidden, draws every part, and offers the
// animation states and parameters its code asks for.

#include "EnemyFixture.h"
#include "platform/ui/Image.h"

#include <string>
#include <vector>

namespace {

// Runs one table of eight enemies through the same steps: load the template, instantiate it into
// the fixture's engine, step two frames, then inspect the live copy. The checks go from the log to
// the body, its health bar, the sprites and finally the animator. A failed ASSERT ends the whole
// test, so the later rows go unchecked, while a failed EXPECT lets the row carry on.
class EnemyPrefabs : public EnemyFixture {};

// Compares the component's own type name exactly, so a base class name finds nothing; components
// without a type are skipped.
const Component* componentNamed(const GameObject* o, const std::string& type) {
    for (const auto& c : o->components())
        if (c->type() && c->type()->name == type) return c.get();
    return nullptr;
}

TEST_F(EnemyPrefabs, EachBuildsCleanlyWithItsPartsBarAndAnimation) {
    struct Case {
        const char* prefab;
        const char* body; // path from the prefab's root
        std::vector<const char*> components;
        // The two lists are checked separately and need not match: "ScorpionDie" is only a state,
        // and the frog's "Move" only a parameter.
        std::vector<const char*> states, parameters;
    };
    const Case cases[] = {
        {"Scorpion", "Scorpio", {"SmallEnemy", "PatrollingEnemy"}, {"Move", "Hurt", "Die", "ScorpionDie"}, {"Hurt", "Die", "Move"}},
        {"Dinosaur", "Enemy", {"SmallEnemy"}, {"Move", "Attack", "Hurt", "Die"}, {"Hurt", "Die", "Attack"}},
        {"Snake", "SnakeEnemy/Snake", {"SmallEnemy", "SnakeEnemyScript"}, {"Move", "Attack", "Hurt", "Die"}, {"Attack", "Hurt", "Die", "Move"}},
        {"Bird", "Bird", {"SmallEnemy", "PatrollingEnemy"}, {"Move", "Die"}, {"Die"}},
        {"Boar", "Boar", {"BigEnemy", "PatrollingEnemy"}, {"Move", "Hurt", "Die"}, {"Hurt", "Die", "Move"}},
        {"Frog", "Frog", {"FrogScript"}, {"Idle", "Jump", "Hurt", "Die"}, {"Jump", "Hurt", "Die", "Move"}},
        {"Spider", "Spider", {"SpiderScript", "PatrollingEnemy"}, {"Move", "Die"}, {"Die"}},
        {"Pangolin", "Pangolin", {"PangolineScript", "PatrollingEnemy"}, {"Move", "Roll", "Die"}, {"Roll", "Hurt", "Die", "Move"}},
    };
    float x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        // Marking before the load makes this row's log cover loading, instantiation and the first
        // frames, without earlier rows' lines.
        Log::mark();
        GameObject* templ = Resources::load(std::string("Enemies/") + c.prefab);
        ASSERT_NE(templ, nullptr);
        GameObject* copy = engine->instantiate(templ);
        copy->transform().setPosition({x, 0, 0});
        // Earlier copies stay in the scene, so each gets its own spot: 100, 120, up to 240 for the
        // eighth.
        x += 20;
        frames(2);
        // With start position 0, rfind matches only a line that begins with "error"; the word
        // further along passes.
        for (const std::string& line : Log::linesSinceMark()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;

        Transform* bodyT = copy->transform().find(c.body);
        ASSERT_NE(bodyT, nullptr);
        GameObject* bodyObject = bodyT->gameObject();
        EXPECT_EQ(bodyObject->layer, 10);
        for (const char* type : c.components) EXPECT_NE(componentNamed(bodyObject, type), nullptr) << type;

        GameObject* bar = EnemyHealthBar::find(bodyObject);
        // The bar may hang beside the body instead of under it, so the parent is searched next.
        if (!bar && bodyObject->transform().parent())
            bar = EnemyHealthBar::find(bodyObject->transform().parent()->gameObject());
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->activeSelf());
        EXPECT_EQ(bar->transform().getChild(0)->gameObject()->getComponent<Image>()->sprite.get(),
                  level->EnemyHealthBarSpriteBack.get());

        for (const SpriteRenderer* drawn : copy->getComponentsInChildren<SpriteRenderer>(true))
            EXPECT_TRUE(drawn->sprite) << drawn->gameObject()->name;

        const Animator* anim = bodyObject->getComponent<Animator>();
        ASSERT_TRUE(anim && anim->controller);
        const AnimatorController& controller = *anim->controller.get();
        for (const char* state : c.states) {
            const int index = controller.findState(Animator::stringToHash(state));
            // Must stop here on a missing state: a negative index cast to size_t would read far
            // outside the states.
            ASSERT_GE(index, 0) << state;
            EXPECT_TRUE(controller.states[size_t(index)].clip) << state;
        }
        for (const char* parameter : c.parameters) EXPECT_TRUE(anim->hasParameter(parameter)) << parameter;
    }
}

} // namespace
