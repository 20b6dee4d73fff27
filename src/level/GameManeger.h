#pragma once
// Button handlers of the level (map, restart, resume, pause, the guide's next line, scene reset)
// on "Main Camera"; placed on a trigger zone inside a level, it freezes the camera's horizontal
// follow while the hero is inside.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class CameraMovement;

class GameManeger : public Component {
public:
    Ref<CameraMovement> obj; // the camera controller of "Main Camera"

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// Leaves a lost level for the map.
    void Map();
    /// Restarts the current level from its start.
    void Restart();
    /// Resumes from the pause panel, restarting the music when it is switched on.
    void OnResume();
    /// Pauses a running level from the on-screen pause button, as the back key does.
    void OnPause();
    /// Advances the guide's dialogue.
    void NextText();
    /// Loads the current scene again.
    void reset();
};
