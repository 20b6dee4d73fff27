#pragma once

#include "platform/core/Component.h"

#include <glm/vec2.hpp>

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

/// The root of a tree of interface elements. Screen-space canvases cover the screen and draw
/// after the world; world-space canvases (health bars) sit in the scene at their transform and
/// sort among the sprites. Elements draw in depth-first child order, later ones on top.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // among canvases (and, world-space, among sprites)

    /// Canvas units to screen pixels (screen-space canvases; 1 without a scaler).
    float scaleFactor() const;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

/// Sizes a screen-space canvas: with ScaleWithScreenSize the canvas is as many units as the
/// reference resolution along the matched axis, whatever the screen.
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;                 // ConstantPixelSize
    glm::vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 1;          // 0 width, 1 height, between: blended in log space

    /// Canvas units to screen pixels for a screen of that size.
    float scaleFor(glm::vec2 screen) const;
};

/// Fades and switches a whole subtree: alpha multiplies down, and its interactable and
/// blocksRaycasts flags switch off every button / hit target below.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
