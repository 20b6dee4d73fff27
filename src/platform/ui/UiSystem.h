#pragma once
// The interface toolkit's system: each frame it lays out every canvas, hands each touch to the
// element under it (pointer down, held, up, click), and draws the canvases for the renderer.

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <map>
#include <vector>

class Canvas;
class RectTransform;
class PointerHandler;

class UiSystem : public EngineSystem, public DrawSource {
public:
    UiSystem();
    ~UiSystem() override;
    static UiSystem* current();

    void beginFrame() override;
    void collect(const RenderView& view, DrawQueue& queue) override;

    /// Lays out every canvas now (the frame does it before touches and before drawing).
    void layout();
    /// The object of the topmost touchable graphic at a screen point, or null.
    GameObject* hitTest(glm::vec2 screen);
    /// The touch with this id went down on an interface element (so the game should ignore it).
    bool isPointerOverUi(int fingerId) const;
    /// A tap on the centre of this handler's element would reach it (shown, on screen, on top).
    bool tapReaches(const Component* handler);
    /// The button that keys and the pad move between and confirm, or null; the ring shows it
    /// while the keyboard or a pad was used last.
    GameObject* focused() const;
    bool focusRingShown() const;
    /// Moves the focus there (a panel that wants its own start), when it is focusable.
    void setFocus(GameObject* target);

    /// Reference pixels (1920 x 1080, top left origin) to screen pixels.
    static glm::vec2 referenceToScreen(glm::vec2 reference);

    struct Node {
        GameObject* object;
        RectTransform* rect;  // may be null: the object then covers its parent
        glm::mat3 toCanvas;
        glm::vec2 min, size;
        float alpha;
        bool interactable, blocksRaycasts;
    };
    struct CanvasLayout {
        Canvas* canvas;
        bool world;
        float scale;          // screen canvases: screen px per canvas unit
        glm::mat4 toWorld;    // world canvases: canvas units to world
        float z;
        std::vector<Node> nodes;
        glm::vec2 toScreen(const RenderView& view, glm::vec2 canvasPoint) const;
    };
    const std::vector<CanvasLayout>& canvases() const { return canvases_; }

private:
    void layoutCanvas(Canvas* canvas, const RenderView& view);
    void visit(GameObject* g, const glm::mat3& parentToCanvas, glm::vec2 parentMin, glm::vec2 parentSize, float alpha,
               bool interactable, bool blocks, CanvasLayout& out);
    void dispatchTouches();
    void updateFocus();
    bool focusable(Component* button);
    std::vector<Component*> focusCandidates();
    Component* handlerFor(GameObject* hit) const;
    RenderView view() const;

    std::vector<CanvasLayout> canvases_;
    struct Press {
        Ref<Component> handler;  // null: went down on an element that takes no touches, or on nothing
        bool overUi = false;
        double downAt = 0;       // realtime
    };
    std::map<int, Press> presses_;
    Ref<Component> focus_;       // a Button
    std::vector<Ref<Component>> focusTrail_;  // buttons that lost the focus to a panel over them
    bool focusPressed_ = false;  // confirm holds it
    int focusRetry_ = 0;         // frames until the next look for a start focus
};
