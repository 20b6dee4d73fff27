/*
 * Gives render tests a scene whose output they can measure in pixels. The constructor builds a
 * back end, hands it to a render system inside the engine and adds a main camera, so a test body
 * can place sprites and draw at once. Pixels read back go through rgb and near for comparison.
 */
#pragma once
// A headless engine with a software-rendered frame of a chosen size and a camera.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>

// The extra text lands inside the opening svg tag, so it takes attributes, not child elements.
inline std::string svgSquare(const char* fill, int size = 100, const char* extra = "") {
    return cat("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", size, "\" height=\"", size, "\" ", extra, "><rect width=\"", size,
               "\" height=\"", size, "\" fill=\"", fill, "\"/></svg>");
}

struct RGBA {
    int r, g, b;
};
// Reads 0xAARRGGBB and drops the alpha: 0xff336699 gives {51, 102, 153}.
inline RGBA rgb(uint32_t p) { return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)}; }
inline bool near(RGBA a, RGBA b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class RenderFixture : public ::testing::Test {
protected:
    explicit RenderFixture(int width = 320, int height = 180, bool null = false) {
        Log::setEcho(false);
        BackendOptions o;
        o.kind = null ? BackendOptions::Kind::Null : BackendOptions::Kind::Headless;
        o.width = width, o.height = height;
        std::string error;
        auto backend = makeBackend(o, error);
        EXPECT_TRUE(backend) << error;
        renderer = engine.addSystem(std::make_unique<RenderSystem>(std::move(backend), false));
        cameraObject = engine.createObject("Main Camera");
        cameraObject->tag = "MainCamera";
        camera = cameraObject->addComponent<Camera>();
        // Half the view's height in world units: 180 px gives 0.9, so 1.8 units span the 180 rows.
        camera->orthographicSize = float(height) / 200.0f;  // 100 px per unit
        camera->backgroundColor = Color::black();
    }
    ~RenderFixture() override { Log::setEcho(true); }

    SpriteRenderer* addSprite(const std::string& name, std::shared_ptr<Sprite> sprite, glm::vec3 at = {0, 0, 0}) {
        GameObject* g = engine.createObject(name);
        g->transform().localPosition = at;
        auto* r = g->addComponent<SpriteRenderer>();
        r->setSprite(sprite);
        return r;
    }

    // Takes ownership of the render system, so renderer is valid only while the engine lives.
    Engine engine{CANOPY_ASSET_DIR};
    RenderSystem* renderer = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
};
