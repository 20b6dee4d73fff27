#pragma once
// Inside the physics module: the renderer source that draws collider outlines.

#include "platform/render/RenderSystem.h"

#include <vector>

class PhysicsWorld;
struct PhysicsDebugLine;

class PhysicsDebugSource final : public DrawSource {
public:
    explicit PhysicsDebugSource(PhysicsWorld& w);
    ~PhysicsDebugSource() override;
    void collect(const RenderView& view, DrawQueue& queue) override;

private:
    PhysicsWorld& world_;
    std::vector<PhysicsDebugLine> lines_;
};
