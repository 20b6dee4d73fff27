#pragma once
// A plain start menu: a loading bar behind play and a quit panel on the back key.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <memory>

class AsyncOperation;
class Image;

class MenuManeger : public Component {
public:
    Ref<Image> Loading;
    bool LoadGame = false;
    Ref<GameObject> LoadingScreen, QuitPopUp;
    std::shared_ptr<AsyncOperation> ao;

    void start() override;
    void update() override;
    /// Loads the next scene behind the loading screen.
    void play();
    /// Quit panel: 1 quits the app, 2 closes the panel.
    void exit(int choice);
};
