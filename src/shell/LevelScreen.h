#pragma once
// The level map (object "LevelMap"): shown first in the game scene and after each level; a level
// button launches a level, which hides the map and hands over to the level controller.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <vector>

class CameraMovement;

class LevelScreen : public Component {
public:
    std::vector<Ref<GameObject>> objects; // in-level controls and HUD, hidden on the map
    Ref<GameObject> CoinText;             // the coin balance label; its parent is the coin display
    Ref<CameraMovement> Obj;              // the camera controller of "Main Camera"
    Ref<GameObject> StoryBoard;           // the intro strip
    static inline Ref<LevelScreen> instance;
    Ref<GameObject> Settings; // the settings panel of the map

    void start() override;

    /// Starts the level with index `a`.
    void launch(int a);
    /// Opens or closes the settings panel.
    void TrigerSettings();

private:
    void showCoins(const std::string& text);
};
