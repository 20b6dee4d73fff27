// The game scene file as shipped: it loads without an error line, holds the child orders the level
// controller addresses, and gives every sound cue its own clip.

#include <filesystem>

#include "../hero/HeroFixture.h"
#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "level/CameraMovement.h"
#include "level/LevelManeger.h"
#include "level/Statemachine.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/reflect/Reflect.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/LevelScreen.h"
#include "shell/Settings.h"
#include "shell/SoundManeger.h"
#include "enemies/FrogScript.h"
#include "hero/BulletScript.h"
#include "enemies/SmallEnemy.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <functional>
#include <set>
#include <string>

namespace {

class GameScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Log::setEcho(false);
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        resetPlayerManeger();
        engine = std::make_unique<Engine>(CANOPY_ASSET_DIR);
        AppConfig config;
        config.headless = true;
        config.assetDir = CANOPY_ASSET_DIR;
        installModules(*engine, config);
        std::ifstream project(std::string(CANOPY_ASSET_DIR) + "/project.json");
        engine->scenes().setBuildList(
            nlohmann::json::parse(project)["scenes"].get<std::vector<std::string>>());
        Log::mark();
        loaded = engine->scenes().loadSceneNow(2);
        for (int i = 0; i < 3; ++i)
            engine->runFrame(1.0f / 60);
        errors.clear();
        for (const std::string& line : Log::linesSinceMark())
            if (line.rfind("error: ", 0) == 0) errors.push_back(line);
    }
    static void TearDownTestSuite() {
        engine.reset();
        Prefs::DeleteAll();
        Log::setEcho(true);
    }

    static GameObject* at(const std::string& root, std::initializer_list<int> path) {
        GameObject* g = nullptr;
        for (GameObject* r : engine->activeScene().roots())
            if (r->name == root) g = r;
        if (!g) return nullptr;
        for (int i : path) {
            if (i < 0) i += g->transform().childCount();
            if (i < 0 || i >= g->transform().childCount()) return nullptr;
            g = g->transform().getChild(i)->gameObject();
        }
        return g;
    }

    static inline std::unique_ptr<Engine> engine;
    static inline bool loaded = false;
    static inline std::vector<std::string> errors;
};

TEST_F(GameScene, LoadsWithoutAnError) {
    ASSERT_TRUE(loaded);
    for (const std::string& e : errors)
        ADD_FAILURE() << e;
    EXPECT_EQ(Statemachine::State(), GameState::InMap);
}

TEST_F(GameScene, HoldsTheOrdersTheControllerAddresses) {
    LevelManeger* level = LevelManeger::instance.get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->gameObject()->name, "Main Camera");
    EXPECT_EQ(level->gameObject()->tag, "MainCamera");
    EXPECT_EQ(at("Canvas", {0})->name, "Controls");
    EXPECT_EQ(at("HUD", {-1}), Initialization::instance->EnemyHealth.get());
    // Game-over panel: content / revive buttons / paid revive / cost label, content / score box /
    // score, the countdown label as the panel's child 2.
    GameObject* over = level->GameOverPopUp.get();
    ASSERT_NE(over, nullptr);
    Transform& t = over->transform();
    EXPECT_EQ(t.getChild(1)->getChild(1)->getChild(0)->gameObject()->name, "VideoRevive");
    EXPECT_NE(t.getChild(1)->getChild(1)->getChild(1)->getChild(0)->gameObject()->getComponent<Text>(),
              nullptr);
    EXPECT_NE(t.getChild(1)->getChild(2)->getChild(0)->gameObject()->getComponent<Text>(), nullptr);
    EXPECT_EQ(t.getChild(1)->childCount(), 5);
    EXPECT_NE(t.getChild(2)->gameObject()->getComponentInChildren<Text>(true), nullptr);
    // The level-complete panel's grandparent's second child is the objective panel.
    EXPECT_EQ(level->LevelCompletePop->transform().parent()->parent()->getChild(1)->gameObject(),
              level->ObjectivePopUp.get());
    ASSERT_EQ(level->Stars.size(), 3u);
    for (auto& s : level->Stars)
        EXPECT_TRUE(s);
    // The game ends after the last level whose map is shipped; every world-1 level is there.
    int shipped = 30;
    while (shipped > 10 && !std::filesystem::exists(std::filesystem::path(CANOPY_ASSET_DIR) / "Resources/Levels" /
                                                    ("Level" + std::to_string(shipped) + ".tmj")))
        --shipped;
    EXPECT_EQ(level->Levels.size(), size_t(shipped));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(level->hasLevel(i)) << "level index " << i;
    EXPECT_EQ(level->FinalLevel, shipped + 1);
    // The map carries three world pages of ten buttons and opens on the first for a new player; the
    // next-page button shows once the build has levels past the first world.
    LevelScreen* map = LevelScreen::instance.get();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Worlds.size(), 3u);
    EXPECT_TRUE(map->Worlds[0]->activeSelf());
    EXPECT_FALSE(map->Worlds[1]->activeSelf());
    EXPECT_FALSE(map->Worlds[2]->activeSelf());
    ASSERT_EQ(Initialization::instance->LevelWorld1.size(), 30u);
    for (size_t i = 0; i < 30; ++i) {
        Button* b = Initialization::instance->LevelWorld1[i].get();
        ASSERT_NE(b, nullptr) << "level index " << i;
        EXPECT_EQ(b->gameObject()->transform().parent()->gameObject(), map->Worlds[i / 10].get()) << "level index " << i;
        EXPECT_EQ(b->gameObject()->name, "Level" + std::to_string(i + 1));
    }
    EXPECT_EQ(map->NextWorldBtn->activeSelf(), shipped > 10);
    EXPECT_FALSE(map->PreWorldBtn->activeSelf());
    // The camera's two day-time overlays come first.
    EXPECT_EQ(at("Main Camera", {0})->name, "MorningOverlay");
    EXPECT_EQ(at("Main Camera", {1})->name, "EveningOverlay");
    EXPECT_EQ(at("Player", {0})->getComponent<PowerUps>() != nullptr, true);
    // Settings panel: six state images at child positions 2..7 of its child 0.
    Settings* settings = Settings::find("SettingPop");
    ASSERT_NE(settings, nullptr);
    Transform* images = settings->gameObject()->transform().getChild(0);
    const char* names[] = {"MusicOn", "MusicOff", "SoundOn", "SoundOff", "VibrateOn", "VibrateOff"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(images->getChild(2 + i)->gameObject()->name, names[i]);
    EXPECT_NE(GameObject::Find("SdkManeger"), nullptr);
}

// A screen-wide layer's element (anchored to a point) in reference pixels, y up: min and max.
std::pair<glm::vec2, glm::vec2> referenceRect(GameObject* g) {
    const glm::vec2 canvas{1920, 1080};
    auto* r = g->getComponent<RectTransform>();
    glm::vec2 min = r->anchorMin * canvas + r->anchoredPosition - r->pivot * r->sizeDelta;
    return {min, min + r->sizeDelta};
}

TEST_F(GameScene, TheHudsLabelsAndBarsLieUnderNoControlAndOnNoOtherHudElement) {
    std::vector<GameObject*> others;
    for (const char* layer : {"HUD", "Canvas"}) {
        GameObject* root = at(layer, {});
        ASSERT_NE(root, nullptr) << layer;
        Transform& holder = std::string(layer) == "HUD" ? root->transform() : *root->transform().getChild(0);
        for (int i = 0; i < holder.childCount(); ++i) others.push_back(holder.getChild(i)->gameObject());
    }
    for (const char* name : {"ExperienceBar", "ObjectiveCount"}) {
        Transform* found = at("HUD", {})->transform().find(name);
        GameObject* mine = found ? found->gameObject() : nullptr;
        ASSERT_NE(mine, nullptr) << name;
        auto [lo, hi] = referenceRect(mine);
        for (GameObject* other : others) {
            if (other == mine) continue;
            auto* r = other->getComponent<RectTransform>();
            if (!r || r->anchorMin != r->anchorMax) continue; // layers that span the screen
            auto [olo, ohi] = referenceRect(other);
            const bool overlap = lo.x < ohi.x && olo.x < hi.x && lo.y < ohi.y && olo.y < hi.y;
            EXPECT_FALSE(overlap) << name << " overlaps " << other->name;
        }
    }
}

TEST_F(GameScene, UpgradeIconsAreTheShopsForTheSamePowerUp) {
    GameObject* shop = GameObject::Find("ShopMenu");
    GameObject* upgrades = LevelScreen::instance->LevelUpPop.get();
    ASSERT_TRUE(shop && upgrades);
    auto iconOf = [](GameObject* root, const std::string& path) -> std::string {
        Transform* t = root->transform().find(path);
        Image* image = t ? t->gameObject()->getComponent<Image>() : nullptr;
        return image ? image->sprite.path : std::string("(no image at " + path + ")");
    };
    const std::pair<const char*, const char*> rows[] = {
        {"Shop/Contents/PowerUps/Coins2x/Icon", "Selector/PowerUpsPage/DoubleCoins/Icon"},
        {"Shop/Contents/PowerUps/Magnet/Icon", "Selector/PowerUpsPage/Magnet/Icon"},
        {"Shop/Contents/PowerUps/Shield/Icon", "Selector/PowerUpsPage/Shield/Icon"},
    };
    for (auto [inShop, inUpgrades] : rows)
        EXPECT_EQ(iconOf(upgrades, inUpgrades), iconOf(shop, inShop));
}

// On a phone the walk, fire and jump buttons cover the bottom corners: the camera's framing keeps the
// ground line, where enemies walk and hazards stand, above their tops, and a jump from the ground
// leaves the camera where it is, so the landing stays in view.
TEST_F(GameScene, CameraFramesTheGroundAboveTheBottomControls) {
    CameraMovement* camera = CameraMovement::instance.get();
    ASSERT_NE(camera, nullptr);
    GameObject* canvas = at("Canvas", {});
    ASSERT_NE(canvas, nullptr);
    constexpr float referenceHeight = 1080;
    for (const char* name : {"Controls/WalkBack", "Controls/WalkForward", "Controls/Fire", "Controls/ShootHammer",
                             "Controls/Jump"}) {
        Transform* control = canvas->transform().find(name);
        ASSERT_NE(control, nullptr) << name;
        auto* rect = control->gameObject()->getComponent<RectTransform>();
        ASSERT_NE(rect, nullptr) << name;
        ASSERT_EQ(rect->anchorMin.y, 0) << name << " is anchored to the bottom";
        const float top = (rect->anchoredPosition.y + rect->sizeDelta.y * (1 - rect->pivot.y)) / referenceHeight;
        // The ground's height on screen, from the bottom, as a share of the view.
        const float ground = (CameraMovement::normalSize - camera->CamHeight) / (2 * CameraMovement::normalSize);
        EXPECT_GT(ground, top + 0.01f) << name << " covers the ground line";
    }
    EXPECT_LE(camera->MinYDistance, camera->CamHeight) << "the camera must be able to frame the ground at height 0";

    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* hero = player->getComponent<MovementPlayer>();
    ASSERT_NE(hero, nullptr);
    const float gravity = 30; // project.json
    const float jumpTop = hero->jumpPower * hero->jumpPower / (2 * gravity);
    EXPECT_LE(jumpTop + CameraMovement::heroTop + CameraMovement::headroom,
              camera->CamHeight + CameraMovement::normalSize)
        << "a plain jump from the ground would lift the camera off the landing";
}

TEST_F(GameScene, EveryCueHasItsOwnClip) {
    SoundManeger* sound = SoundManeger::find();
    ASSERT_NE(sound, nullptr);
    std::set<std::string> paths;
    std::set<const AudioClip*> clips;
    int cues = 0;
    for (int cue = 0; cue <= 25; ++cue) {
        if (const Asset<AudioClip>* music = sound->musicClip(cue)) {
            ASSERT_TRUE(*music) << "music " << cue;
            EXPECT_TRUE((*music)->loops) << "music " << cue;
            paths.insert(music->path);
            clips.insert(music->get());
            ++cues;
        }
        if (const Asset<AudioClip>* effect = sound->soundClip(cue)) {
            ASSERT_TRUE(*effect) << "sound " << cue;
            EXPECT_FALSE((*effect)->loops) << "sound " << cue;
            EXPECT_LE((*effect)->length(), 3.0f) << "sound " << cue;
            paths.insert(effect->path);
            clips.insert(effect->get());
            ++cues;
        }
    }
    EXPECT_EQ(cues, 7 + 21);
    EXPECT_EQ(paths.size(), size_t(cues));
    EXPECT_EQ(clips.size(), size_t(cues));
}

TEST_F(GameScene, EachWorldHasItsOwnLevelAndBossMusic) {
    SoundManeger* sound = SoundManeger::find();
    ASSERT_NE(sound, nullptr);
    // By level index: the first, a middle and the boss level of each world, then one past them.
    std::set<std::string> level, boss;
    for (int world = 0; world < 3; ++world) {
        const Asset<AudioClip>* first = sound->musicClip(1, world * 10);
        const Asset<AudioClip>* bossMusic = sound->musicClip(8, world * 10 + 9);
        ASSERT_TRUE(first && *first) << "world " << world;
        ASSERT_TRUE(bossMusic && *bossMusic) << "world " << world;
        EXPECT_TRUE((*first)->loops && (*bossMusic)->loops) << "world " << world;
        EXPECT_EQ(sound->musicClip(1, world * 10 + 5)->path, first->path) << "one world, one level music";
        level.insert(first->path);
        boss.insert(bossMusic->path);
    }
    EXPECT_EQ(level.size(), 3u);
    EXPECT_EQ(boss.size(), 3u);
    EXPECT_EQ(sound->musicClip(1, 0)->path, sound->GameBGMusic.path);
    // A level beyond the worlds with music of their own plays the first world's.
    EXPECT_EQ(sound->musicClip(1, 35)->path, sound->GameBGMusic.path);
    EXPECT_EQ(sound->musicClip(8, 39)->path, sound->BossLevelMusic.path);
}

// A fire ball flies level from the fire point of a hero standing on the ground: it meets the low
// enemies on the same ground (their bodies or the stomp zones on their backs), from a hero a
// little higher too (the lip of a slab).
TEST_F(GameScene, AStandingHerosFireBallHitsTheLowEnemies) {
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* hero = player->getComponent<MovementPlayer>();
    ASSERT_TRUE(hero && hero->shootPos && !hero->bullet.empty() && hero->bullet[0]);
    const float fireHeight = hero->shootPos->transform().localPosition.y; // above the hero's feet
    const glm::vec2 floor{600, 400}; // well away from the scene's own objects
    GameObject* ground = engine->createObject("TestGround");
    ground->tag = "platform";
    ground->transform().setPosition({floor.x, floor.y - 0.5f, 0});
    ground->addComponent<BoxCollider>()->size = {20, 1};

    struct Kind {
        const char* prefab;
        std::function<float(GameObject*)> health;
    };
    const Kind kinds[] = {
        {"Enemies/Scorpion", [](GameObject* r) { return r->getComponentInChildren<SmallEnemy>()->Health; }},
        {"Enemies/Frog", [](GameObject* r) { return r->getComponentInChildren<FrogScript>()->Health; }},
    };
    for (const Kind& k : kinds)
        for (float lift : {0.0f, 0.1f}) {
        SCOPED_TRACE(testing::Message() << k.prefab << " lift " << lift);
        GameObject* enemy = engine->instantiate(Resources::load(k.prefab), {floor.x + 3, floor.y, 0}, glm::quat{1, 0, 0, 0});
        ASSERT_NE(enemy, nullptr);
        for (int i = 0; i < 20; ++i) engine->runFrame(1.0f / 60); // onto the ground
        const float before = k.health(enemy);
        GameObject* ball = engine->instantiate(hero->bullet[0].get(), {floor.x, floor.y + fireHeight + lift, 0}, glm::quat{1, 0, 0, 0});
        ball->getComponent<BulletScript>()->fire(false);
        for (int i = 0; i < 20; ++i) engine->runFrame(1.0f / 60);
        EXPECT_LT(k.health(enemy), before) << "the fire ball flew over it";
        engine->destroyImmediate(enemy);
        }
    engine->destroyImmediate(ground);
}

} // namespace

TEST_F(GameScene, TheSettingsPanelShowsTheGamesVersion) {
    Settings* settings = Settings::find("SettingPop");
    ASSERT_NE(settings, nullptr);
    settings->changeSettings(0); // sets the panel up as opening it does
    ASSERT_NE(settings->VersionText.get(), nullptr);
    EXPECT_EQ(settings->VersionText->text, "Version " + Device::appVersion());
}
