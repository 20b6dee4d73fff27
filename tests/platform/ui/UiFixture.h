/*
 * Gives each test a fresh engine wired for input, layout and drawing, with helpers that build
 * canvases, elements and buttons in it. Tests set up objects, then call ui->layout() for
 * positions, renderer->drawNow() for draw commands, or frame() to step the whole engine, which
 * carries pushed input to the buttons. The raw pointers lead to objects handed over to the engine,
 * so tests must not delete them.
 */
#pragma once
// An engine with the UI system, the input system (pushed input only) and a null renderer whose
// screen is 1920 x 1080 unless a test says otherwise.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

class UiFixture : public ::testing::Test {
protected:
    explicit UiFixture(int width = 1920, int height = 1080) {
        Log::setEcho(false);
        engine.addSystem(std::make_unique<InputSystem>(false));
        auto backend = std::make_unique<NullBackend>(width, height);
        // Taken before the move, after which backend is empty and the render system owns the
        // object.
        null = backend.get();
        renderer = engine.addSystem(std::make_unique<RenderSystem>(std::move(backend), false));
        ui = engine.addSystem(std::make_unique<UiSystem>());
        // Links the UI to the renderer; without it drawNow() would have no elements to draw.
        renderer->addSource(ui);
    }
    ~UiFixture() override { Log::setEcho(true); }

    GameObject* canvas(const std::string& name = "Canvas", int order = 0) {
        GameObject* g = engine.createObject(name);
        g->addComponent<RectTransform>();
        g->addComponent<Canvas>()->sortingOrder = order;
        g->addComponent<CanvasScaler>();
        return g;
    }

    // An element with an image, placed by anchors (fractions) and a position and size in canvas units.
    GameObject* element(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                        glm::vec2 pivot = {0.5f, 0.5f}) {
        GameObject* g = engine.createObject(name);
        g->transform().setParent(&parent->transform(), false);
        auto* rt = g->addComponent<RectTransform>();
        // Equal anchors make a fixed point, so sizeDelta is the element's size; a test can part
        // them later to stretch it.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        g->addComponent<Image>();
        return g;
    }

    Button* button(GameObject* parent, const std::string& name, glm::vec2 position, glm::vec2 size, int* clicks = nullptr) {
        // With anchor and pivot at zero, position is the bottom left corner: {100, 100} with size
        // {200, 200} covers 100..300 both ways.
        GameObject* g = element(parent, name, {0, 0}, position, size, {0, 0});
        auto* b = g->addComponent<Button>();
        // The listener keeps the pointer, so the counter must outlive the button's last click.
        if (clicks) b->addClickListener([clicks] { ++*clicks; });
        return b;
    }

    void frame() { engine.runFrame(1.0f / 60.0f); }

    Engine engine{CANOPY_ASSET_DIR};
    NullBackend* null = nullptr;
    RenderSystem* renderer = nullptr;
    UiSystem* ui = nullptr;
};
