#pragma once
// A passage between a level's main part and its sub-level (a house interior, a cave, a bonus
// room), placed on the door object. Exactly one of the two parts is active at a time, and the
// active one decides which way the next passage goes. The level controller starts a passage from
// a trigger zone (at once, or after the door delay); springs and triggered platforms call
// SwapLevel directly.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <glm/vec3.hpp>

class LevelToSub : public Component {
public:
    Ref<GameObject> Level;       // the main part of the level
    Ref<GameObject> LvlEnterPos; // where the hero comes back out in the main part
    Ref<GameObject> Sub_Level;   // the sub-level part
    Ref<GameObject> SubEnterPos; // where the hero arrives in the sub-level
    bool changeBG = false;       // swap the background sprite on the way in and out
    int BGnumber = 2;            // ChangeBG mode on the way in: 2 the sub-level sprite, 1 the world's
    bool changeBGSize = false;   // rescale the background inside and restore it outside
    bool IsBonus = false;        // a bonus room: bonus music instead of the sub-level's
    glm::vec3 NormalBG{1.0f};    // the background's scale, saved on the way in
    glm::vec3 BonusBG{1.0f};     // the background's scale inside
    float MinX = -10, MaxX = 1000; // the camera's horizontal bounds inside, world units
    static inline bool OnSubLevel = false; // the hero is inside a sub-level or bonus room

    static constexpr float mainMinX = -10, mainMaxX = 1000; // the camera's bounds outside, world units

    /// One passage: into the sub-level when the main part is active, back out when the sub-level is.
    void SwapLevel();

private:
    void goIn(GameObject& hero);
    void comeOut(GameObject& hero);

    // A room is often left by another door than the one it was entered by (each with its own
    // LevelToSub), so the scale to restore is the one the entrance saved, whichever door leaves.
    static inline bool bgScaledInside_ = false;
    static inline glm::vec3 bgScaleOutside_{1.0f};
};
