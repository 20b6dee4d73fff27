#pragma once
// The floating health bar of an enemy: an object named "EnemyCanvas" holding a world-space canvas
// whose child 0 is the background image and child 0 of that the fill image (fill amount = health
// over total). Every enemy kind, bosses included, drives its bar through these calls; an enemy
// without a bar passes null and every call does nothing.

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <glm/vec3.hpp>

class EnemyHealthBar {
public:
    static constexpr const char* objectName = "EnemyCanvas";
    static constexpr float showTime = 1.5f; // scaled seconds a hit keeps the bar up

    /// The child named "EnemyCanvas" of `holder`, or null.
    static GameObject* find(const GameObject* holder);
    /// Gives the bar the level controller's fill and background sprites, a white background, and hides it.
    static void dress(GameObject* bar);
    /// Fill = health / total (0..1); the bar is shown when health > 0.
    static void refresh(GameObject* bar, float health, float total);
    /// The routine behind every kind's HideHeathBar: shows the bar again when `health` > 0, waits
    /// showTime scaled seconds, then hides it.
    static Routine hideLater(Ref<GameObject> bar, float health);
    /// Moves the bar onto the body's world position (the bar's own child 0 carries its height),
    /// unmirrored.
    static void follow(GameObject* bar, const GameObject* body);
    /// Places the background (child 0) at `offset` canvas units above the bar's origin.
    static void setHeight(GameObject* bar, glm::vec3 offset);
    /// The fill image's fill amount, or -1 without a bar (tests and debug dumps read it).
    static float fillOf(const GameObject* bar);
};
