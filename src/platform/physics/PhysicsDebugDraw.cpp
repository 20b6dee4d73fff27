// The collider outline overlay: every fixture's outline as thin lines over the world sprites,
// coloured by body kind (static, kinematic, dynamic awake or asleep) and triggers apart.

#include "platform/physics/PhysicsDebugDraw.h"

#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"

#include <glm/geometric.hpp>

namespace {
// Turns the physics world's outline segments into thin screen-space quads queued above the
// sprites. Each collect call refills a reused line buffer from the world, projects both ends of a
// segment through the view and queues one tinted quad for it. Switching the overlay on creates
// this source and hands the renderer a raw pointer to it, so switching it off removes the source
// from the renderer before destroying it.
constexpr int overlayOrder = 1 << 20; // above any sprite's sorting order
constexpr float lineHalfWidth = 1.0f; // screen px

Color colourOf(PhysicsDebugLine::Style s) {
    switch (s) {
    case PhysicsDebugLine::Style::Static:
        return Color::fromHex(0x2e7d32);
    case PhysicsDebugLine::Style::Kinematic:
        return Color::fromHex(0x1565c0);
    case PhysicsDebugLine::Style::Dynamic:
        return Color::fromHex(0xef6c00);
    case PhysicsDebugLine::Style::Sleeping:
        return Color::fromHex(0x9e9e9e);
    case PhysicsDebugLine::Style::Trigger:
        return Color::fromHex(0xfdd835);
    }
    return Color::white();
}
} // namespace

PhysicsDebugSource::PhysicsDebugSource(PhysicsWorld& w) : world_(w) {}
PhysicsDebugSource::~PhysicsDebugSource() = default;

void PhysicsDebugSource::collect(const RenderView& view, DrawQueue& queue) {
    lines_.clear();
    world_.debugLines(lines_);
    for (const PhysicsDebugLine& l : lines_) {
        glm::vec2 a = view.worldToScreen(l.a), b = view.worldToScreen(l.b);
        glm::vec2 d = b - a;
        float len = glm::length(d);
        // Such a short segment has no usable direction, and a zero length would make the division
        // below yield NaN corners.
        if (len < 1e-3f) continue;
        glm::vec2 n = glm::vec2(-d.y, d.x) / len * lineHalfWidth;
        DrawCommand c;
        c.corners[0] = a - n;
        c.corners[1] = b - n;
        c.corners[2] = b + n;
        c.corners[3] = a + n;
        c.tint = colourOf(l.style);
        queue.world(overlayOrder, -1e9f, c);
    }
}

void PhysicsSystem::setDebugDraw(bool on) {
    if (on == debugDraw()) return;
    if (on) {
        debugSource_ = std::make_unique<PhysicsDebugSource>(*world_);
        if (RenderSystem* r = RenderSystem::current())
            r->addSource(debugSource_.get());
        else
            Log::info("physics: debug outlines need the renderer, which this engine does not have");
    } else {
        if (RenderSystem* r = RenderSystem::current()) r->removeSource(debugSource_.get());
        debugSource_.reset();
    }
}
