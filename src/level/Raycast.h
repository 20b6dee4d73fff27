#pragma once
// Taps on things in the world: the guide's next and skip buttons and the level-1 tutorial hint.
// A touch that ends this frame casts a ray from the main camera through its point.

#include "level/GameLayers.h"
#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

class Raycast : public Component {
public:
    RaycastHit hit; // the last ray's hit

    static constexpr float maxDistance = 100;           // world units
    static constexpr uint32_t layerMask = GameLayer::bit(GameLayer::Default) | GameLayer::bit(GameLayer::Tappable);

    void update() override;

    /// Acts on a tap that ended at this screen point (pixels, origin top left); true on a hit.
    bool tapAt(glm::vec2 screenPoint);
};
