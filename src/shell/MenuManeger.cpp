/*
 * Runs the start menu: play begins loading scene 1 in the background and update moves the bar with
 * its progress, while the back key first opens the quit panel and then quits.
 */
#include "shell/MenuManeger.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Image.h"
#include "shell/SoundManeger.h"

#include <algorithm>

REFLECT_COMPONENT(MenuManeger) {
    t.field("Loading", &MenuManeger::Loading);
    t.field("LoadGame", &MenuManeger::LoadGame);
    t.field("LoadingScreen", &MenuManeger::LoadingScreen);
    t.field("QuitPopUp", &MenuManeger::QuitPopUp);
    t.handler("play", &MenuManeger::play);
    t.handler("exit", &MenuManeger::exit);
}

void MenuManeger::start() {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlayMusic(0);
}

void MenuManeger::update() {
    // LoadGame is also a reflected field, so ao is tested as well: before play has run there is no
    // operation to read.
    if (LoadGame && ao) {
        Log::trace(cat("Loading progress: ", Time::deltaTime()));
        if (Image* bar = Loading.get()) bar->fillAmount = std::clamp(ao->progress(), 0.0f, 1.0f);
    }
    if (Input::getKeyUp(Key::Back)) {
        GameObject* quit = QuitPopUp.get();
        // One action per press: a second press on the open panel quits.
        if (quit && quit->activeInHierarchy()) Engine::current().quit();
        else if (quit) quit->setActive(true);
    }
}

void MenuManeger::play() {
    // A second press during loading would otherwise start a second load.
    if (LoadGame) return;
    ao = Engine::current().scenes().loadSceneAsync(1);
    // LoadGame is still false here, so after a failed load play can be tried again.
    if (!ao) {
        Log::error("MenuManeger: play: scene 1 cannot be loaded; the menu stays");
        return;
    }
    if (GameObject* screen = LoadingScreen.get()) screen->setActive(true);
    LoadGame = true;
}

void MenuManeger::exit(int choice) {
    if (choice == 2) {
        if (GameObject* quit = QuitPopUp.get()) quit->setActive(false);
    } else if (choice == 1) {
        Engine::current().quit();
    }
}
