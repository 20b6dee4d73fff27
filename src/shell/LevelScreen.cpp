#include "shell/LevelScreen.h"

#include "hero/PlayerManeger.h"
#include "level/CameraMovement.h"
#include "level/LevelManeger.h"
#include "level/Statemachine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Text.h"
#include "shell/SoundManeger.h"

#include <string>

REFLECT_COMPONENT(LevelScreen) {
    t.field("objects", &LevelScreen::objects);
    t.field("CoinText", &LevelScreen::CoinText);
    t.field("Obj", &LevelScreen::Obj);
    t.field("StoryBoard", &LevelScreen::StoryBoard);
    t.staticField("instance", &LevelScreen::instance);
    t.field("Settings", &LevelScreen::Settings);
    t.handler("launch", &LevelScreen::launch);
    t.handler("TrigerSettings", &LevelScreen::TrigerSettings);
}

namespace {

void setHeroKinematic(CameraMovement* camera, bool on) {
    if (!camera) return;
    if (GameObject* hero = camera->player.get())
        if (auto* body = hero->getComponent<Rigidbody>()) body->isKinematic = on;
}

} // namespace

void LevelScreen::start() {
    instance = this;
    if (GameObject* camera = GameObject::Find("Main Camera")) Obj = camera->getComponent<CameraMovement>();
    Statemachine::State(GameState::InMap);
    setHeroKinematic(Obj.get(), true);
    for (auto& o : objects)
        if (GameObject* g = o.get()) g->setActive(false);
    showCoins(std::to_string(PlayerManeger::TotalCoins));
    if (CameraMovement* camera = Obj.get())
        if (GameObject* bg = camera->BG.get()) bg->setActive(false);
    if (SoundManeger* sound = SoundManeger::find()) sound->PlayMusic(0);
}

void LevelScreen::launch(int a) {
    LevelManeger* level = LevelManeger::instance.get();
    if (!level || !level->hasLevel(a)) {
        Log::error(cat("LevelMap: LevelScreen.launch: no level template for index ", a, "; the map stays"));
        return;
    }
    if (GameObject* story = StoryBoard.get()) story->setActive(false);
    if (GameObject* coins = CoinText.get())
        if (Transform* display = coins->transform().parent()) display->gameObject()->setActive(true);
    LevelManeger::CurrentLevel = a;
    CameraMovement* camera = Obj.get();
    if (camera)
        if (GameObject* hero = camera->player.get()) {
            glm::vec3 p = hero->transform().position();
            hero->transform().setPosition({p.x, p.y, -0.49f});
        }
    for (auto& o : objects)
        if (GameObject* g = o.get()) g->setActive(true);
    level->StartLevel();
    showCoins("0");
    setHeroKinematic(camera, false);
    Statemachine::State(GameState::Playing);
    if (camera)
        if (GameObject* bg = camera->BG.get()) bg->setActive(true);
    gameObject()->setActive(false);
}

void LevelScreen::TrigerSettings() {
    if (GameObject* panel = Settings.get()) panel->setActive(!panel->activeSelf());
}

void LevelScreen::showCoins(const std::string& text) {
    if (GameObject* coins = CoinText.get())
        if (Text* label = coins->getComponentInChildren<Text>(true)) label->text = text;
}
