/*
 * Lays out the canvases, hands touches to the elements under them, moves a keyboard and gamepad
 * focus, and queues the draw commands. layout rebuilds canvases_, a list of canvases from bottom
 * to top, each with its nodes in drawing order. beginFrame runs it first because hit tests and the
 * focus read those nodes and the screen corners it stores. Drawing walks the list forwards and hit
 * tests walk it backwards, so what is seen on top is also touched first. collect lays out again,
 * so changes made after beginFrame still show in the same frame.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Modules.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/Screen.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtx/quaternion.hpp>

namespace {

UiSystem* currentUi = nullptr;
constexpr float referenceWidth = 1920, referenceHeight = 1080;
constexpr int maxTextPixels = 512;

// The third component of 1 makes the matrix's translation count.
glm::vec2 apply(const glm::mat3& m, glm::vec2 p) {
    glm::vec3 r = m * glm::vec3(p, 1);
    return {r.x, r.y};
}

glm::mat3 translate2(glm::vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1);
    return m;
}

// Scales, then turns, then moves the origin to pivotPos. The element's own space has its pivot at
// the origin, so both scale and rotation act about the pivot.
glm::mat3 localMatrix(const Transform& t, glm::vec2 pivotPos) {
    float angle = glm::radians(t.localAngleZ());
    float c = std::cos(angle), s = std::sin(angle);
    glm::vec2 sc{t.localScale.x, t.localScale.y};
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * sc.x, s * sc.x, 0);
    m[1] = glm::vec3(-s * sc.y, c * sc.y, 0);
    m[2] = glm::vec3(pivotPos, 1);
    return m;
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Initialising this constant is what registers the module; its value is not read. Without a render
// system the interface still takes input but is not added as a draw source.
[[maybe_unused]] const bool installed = registerModule("ui", Phase::Ui, [](Engine& engine, const AppConfig&) {
    UiSystem* ui = engine.addSystem(std::make_unique<UiSystem>());
    if (RenderSystem* rs = engine.system<RenderSystem>()) rs->addSource(ui);
});

}  // namespace

UiSystem::UiSystem() { currentUi = this; }

UiSystem::~UiSystem() {
    if (RenderSystem* rs = RenderSystem::current()) rs->removeSource(this);
    // If a newer system has taken over as current, destroying this one leaves that in place.
    if (currentUi == this) currentUi = nullptr;
}

UiSystem* UiSystem::current() { return currentUi; }

glm::vec2 UiSystem::referenceToScreen(glm::vec2 reference) {
    // Each axis scales on its own: on a 960 x 1080 screen, (960, 540) becomes (480, 540).
    return {reference.x * float(Screen::width()) / referenceWidth, reference.y * float(Screen::height()) / referenceHeight};
}

RenderView UiSystem::view() const {
    if (RenderSystem* rs = RenderSystem::current()) return rs->currentView();
    // With no render system, a view is put together from the screen size and the main camera, if
    // there is one.
    RenderView v;
    v.screen = Screen::size();
    v.camera = Camera::main();
    if (v.camera) {
        glm::vec3 p = v.camera->transform()->position();
        v.cameraPosition = {p.x, p.y};
        v.pixelsPerUnit = v.camera->pixelsPerUnit();
    }
    return v;
}

glm::vec2 UiSystem::CanvasLayout::toScreen(const RenderView& v, glm::vec2 p) const {
    // Canvas y points up and screen y down, hence the flip. At scale 0.5 on a screen 540 pixels
    // high, (100, 100) becomes (50, 490).
    if (!world) return {p.x * scale, v.screen.y - p.y * scale};
    glm::vec4 w = toWorld * glm::vec4(p, 0, 1);
    return v.worldToScreen({w.x, w.y});
}

void UiSystem::beginFrame() {
    // Must come first: the three steps after it work from this frame's nodes and corners.
    layout();
    dispatchTouches();
    ActionButton::dispatch(*this);
    updateFocus();
}

void UiSystem::layout() {
    canvases_.clear();
    RenderView v = view();
    for (Canvas* c : Engine::current().findObjectsOfType<Canvas>()) {
        // Only root canvases lay out; a canvas inside another is an ordinary element of it.
        Transform* p = c->transform()->parent();
        // Climbs the parents until one with a Canvas turns up; the canvas's own object is not
        // looked at.
        bool nested = false;
        for (; p && !nested; p = p->parent()) nested = p->gameObject()->getComponent<Canvas>() != nullptr;
        if (!nested) layoutCanvas(c, v);
    }
    // Screen canvases by sorting order; the event system walks them backwards (topmost first).
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const CanvasLayout& a, const CanvasLayout& b) {
        if (a.world != b.world) return a.world;  // world canvases lie under every screen canvas
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        // World canvases of equal order go by falling z, so the one with the smallest z comes last
        // and is hit first. Screen canvases of equal order keep the order they were found in, as
        // the sort is stable.
        return a.world && a.z > b.z;
    });
}

void UiSystem::layoutCanvas(Canvas* canvas, const RenderView& v) {
    CanvasLayout out{canvas, canvas->renderMode == RenderMode::WorldSpace, 1, glm::mat4(1.0f), 0, {}};
    GameObject* root = canvas->gameObject();
    RectTransform* rt = root->getComponent<RectTransform>();
    glm::vec2 size, min;
    glm::mat3 toCanvas(1.0f);
    if (out.world) {
        size = rt ? rt->sizeDelta : glm::vec2(100, 100);
        glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
        // Puts the pivot at the origin: a 100 x 100 canvas with a centred pivot runs from -50 to
        // 50.
        min = -pivot * size;
        out.toWorld = root->transform().localToWorldMatrix();
        out.z = root->transform().position().z;
    } else {
        out.scale = canvas->scaleFactor();
        size = v.screen / out.scale;
        min = -size * 0.5f;
        // The root's own space is centred while canvas space starts at the bottom left. For a 1920
        // x 1080 canvas the move is (960, 540), which takes the corner (-960, -540) to (0, 0).
        toCanvas = translate2(size * 0.5f);
        if (rt) {
            // A screen canvas is sized by the screen, so whatever its rectangle held before is
            // overwritten at each layout.
            rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
            rt->sizeDelta = size;
            rt->anchoredPosition = {0, 0};
        }
    }
    float alpha = 1;
    bool interactable = true, blocks = true;
    // These three values are the start that visit passes down and narrows at each CanvasGroup on
    // the way.
    if (auto* g = root->getComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
        alpha = g->alpha, interactable = g->interactable, blocks = g->blocksRaycasts;
    }
    out.nodes.push_back({root, rt, toCanvas, min, size, alpha, interactable, blocks});
    if (rt) rt->setLayout(min, size, toCanvas);
    // Runs before the children are visited, because it writes the anchors, position and size that
    // visit then reads.
    if (auto* grid = root->getComponent<GridLayout>(); grid && grid->isActiveAndEnabled()) grid->arrange(size);
    Transform& t = root->transform();
    for (int i = 0; i < t.childCount(); ++i)
        visit(t.getChild(i)->gameObject(), toCanvas, min, size, alpha, interactable, blocks, out);
    for (Node& n : out.nodes) {
        if (!n.rect) continue;
        glm::vec2 corners[4];
        // The order is bottom left, bottom right, top right, top left. Slider::dragTo and
        // RectTransform::screenCenter rely on it.
        const glm::vec2 local[4] = {n.min, {n.min.x + n.size.x, n.min.y}, n.min + n.size, {n.min.x, n.min.y + n.size.y}};
        for (int i = 0; i < 4; ++i) corners[i] = out.toScreen(v, apply(n.toCanvas, local[i]));
        n.rect->setScreenCorners(corners);
    }
    canvases_.push_back(std::move(out));
}

// Lays out one object and then its children, depth first. Parents thus come before their children
// in the node list and earlier siblings before later ones, which is the drawing order from back to
// front.
void UiSystem::visit(GameObject* g, const glm::mat3& parentToCanvas, glm::vec2 parentMin, glm::vec2 parentSize, float alpha,
                     bool interactable, bool blocks, CanvasLayout& out) {
    // An inactive object takes its whole subtree out of the node list, so none of it is drawn or
    // hit. Its rectangles keep the values of their last layout.
    if (!g->activeSelf()) return;
    RectTransform* rt = g->getComponent<RectTransform>();
    // Without a RectTransform the object takes over its parent's rectangle, turned and scaled
    // about the centre.
    glm::vec2 size = parentSize, pivot{0.5f, 0.5f}, pivotPos = parentMin + parentSize * 0.5f;
    if (rt) {
        glm::vec2 a0 = parentMin + rt->anchorMin * parentSize, a1 = parentMin + rt->anchorMax * parentSize;
        // In a 400 x 200 parent, anchors from 0 to 1 span all 400 x 200 units, and a sizeDelta of
        // (-40, -20) leaves 360 x 180. With equal anchors the span is zero and sizeDelta is the
        // size.
        size = (a1 - a0) + rt->sizeDelta;
        pivot = rt->pivot;
        // The reference point lies between the two anchors at the pivot's fraction, and
        // anchoredPosition is counted from there.
        pivotPos = a0 + (a1 - a0) * rt->pivot + rt->anchoredPosition;
    }
    // The parent's matrix stands on the left, so its rotation and scale carry over to the child.
    glm::mat3 toCanvas = parentToCanvas * localMatrix(g->transform(), pivotPos);
    glm::vec2 min = -pivot * size;
    if (auto* group = g->getComponent<CanvasGroup>(); group && group->isActiveAndEnabled()) {
        // Alphas multiply, so 0.5 inside 0.5 shows at 0.25. The two flags can only be turned off
        // on the way down: a child group cannot undo its parent's.
        alpha *= group->alpha;
        interactable = interactable && group->interactable;
        blocks = blocks && group->blocksRaycasts;
    }
    out.nodes.push_back({g, rt, toCanvas, min, size, alpha, interactable, blocks});
    if (rt) rt->setLayout(min, size, toCanvas);
    if (auto* grid = g->getComponent<GridLayout>(); grid && grid->isActiveAndEnabled()) grid->arrange(size);
    Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i)
        visit(t.getChild(i)->gameObject(), toCanvas, min, size, alpha, interactable, blocks, out);
}

// ---- touches -----------------------------------------------------------------------------

GameObject* UiSystem::hitTest(glm::vec2 screen) {
    RenderView v = view();
    for (auto c = canvases_.rbegin(); c != canvases_.rend(); ++c) {
        glm::vec2 p;
        if (c->world) {
            // Without a camera a screen point has no place in the world, so world canvases are
            // passed over.
            if (!v.camera) continue;
            glm::vec3 w = v.camera->screenToWorldPoint(screen);
            // The world point is put at the canvas's own z before going back to canvas space. This
            // is the reverse of the path in toScreen.
            glm::vec4 local = glm::inverse(c->toWorld) * glm::vec4(w.x, w.y, c->z, 1);
            p = {local.x, local.y};
        } else {
            p = {screen.x / c->scale, (v.screen.y - screen.y) / c->scale};
        }
        for (auto n = c->nodes.rbegin(); n != c->nodes.rend(); ++n) {
            // The active state is asked again because a handler may have switched the object off
            // since the layout. Alpha plays no part, so fully faded controls can still be touched.
            if (!n->blocksRaycasts || !n->object->activeInHierarchy()) continue;
            glm::vec2 local = apply(glm::inverse(n->toCanvas), p);
            for (Graphic* g : n->object->getComponents<Graphic>()) {
                if (!g->isActiveAndEnabled() || !g->raycastTarget) continue;
                // The margins are left, bottom, right and top, in the element's own units. A 100 x
                // 100 element with a margin of 10 all round takes touches over 120 x 120.
                glm::vec2 lo = n->min - glm::vec2(g->touchMargin.x, g->touchMargin.y);
                glm::vec2 hi = n->min + n->size + glm::vec2(g->touchMargin.z, g->touchMargin.w);
                if (local.x >= lo.x && local.y >= lo.y && local.x <= hi.x && local.y <= hi.y) return n->object;
            }
        }
    }
    return nullptr;
}

// Climbs from the hit object to the nearest active pointer handler, itself included.
// acceptsPointer is not asked here, so a handler that refuses still ends the climb and nothing
// above it gets the touch.
Component* UiSystem::handlerFor(GameObject* hit) const {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject()->components())
            if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
        if (t->gameObject()->getComponent<Canvas>() && !t->parent()) break;
    }
    return nullptr;
}

bool UiSystem::isPointerOverUi(int fingerId) const {
    auto it = presses_.find(fingerId);
    // overUi is fixed when the finger goes down. Sliding on or off an element does not change it,
    // and once the finger lifts the answer is false.
    return it != presses_.end() && it->second.overUi;
}

// Turns each touch's phase into calls on one handler. The handler is chosen when the finger goes
// down and kept in presses_ under the finger's id until it lifts, so a drag that leaves the
// element still reaches it.
void UiSystem::dispatchTouches() {
    double now = Engine::current().realtime();
    for (const Touch& t : Input::touches()) {
        PointerEvent e{t.fingerId, t.position, 0};
        switch (t.phase) {
        case TouchPhase::Began: {
            GameObject* hit = hitTest(t.position);
            Component* h = handlerFor(hit);
            Press p{h, hit != nullptr, now};
            auto* ph = dynamic_cast<PointerHandler*>(h);
            // The press is stored without its handler: nothing is called for it, but it still
            // counts as being over the interface.
            if (ph && !ph->acceptsPointer()) p.handler = nullptr;
            presses_[t.fingerId] = p;
            if (p.handler) ph->pointerDown(e);
            break;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            auto it = presses_.find(t.fingerId);
            // The finger went down without a press being recorded here, so there is nobody to
            // tell.
            if (it == presses_.end()) break;
            Component* h = it->second.handler.get();
            e.heldSeconds = float(now - it->second.downAt);
            if (h && h->isActiveAndEnabled()) dynamic_cast<PointerHandler*>(h)->pointerHeld(e);
            break;
        }
        case TouchPhase::Ended:
        case TouchPhase::Canceled: {
            auto it = presses_.find(t.fingerId);
            if (it == presses_.end()) break;
            // Copied because erasing ends the iterator's life. The entry goes before the callbacks
            // run, so a handler asking isPointerOverUi about this finger gets false.
            Press p = it->second;
            presses_.erase(it);
            Component* h = p.handler.get();
            // A handler switched off while held gets neither pointerUp nor a click.
            if (!h || !h->isActiveAndEnabled()) break;
            auto* ph = dynamic_cast<PointerHandler*>(h);
            e.heldSeconds = float(now - p.downAt);
            // This call may switch the handler off, which is why its state is asked again before
            // the click.
            ph->pointerUp(e);
            // The click needs the finger to lift over the same element it went down on.
            if (t.phase == TouchPhase::Ended && h->isActiveAndEnabled() && handlerFor(hitTest(t.position)) == h && ph->acceptsPointer())
                ph->pointerClick(e);
            break;
        }
        }
    }
}

// ---- focus -------------------------------------------------------------------------------

namespace {

constexpr int focusPointer = -4000;  // the confirm key's press, clear of fingers and actions
constexpr int focusRetryFrames = 6;  // how often to look for a start focus while none is found

glm::vec2 centreOf(Component* c) {
    auto* rt = c->getComponent<RectTransform>();
    return rt ? rt->screenCenter() : glm::vec2(0, 0);
}

bool usingKeysOrPad() {
    InputDevice d = Input::lastDevice();
    return d == InputDevice::Keyboard || d == InputDevice::Gamepad;
}

}  // namespace

// Asks whether a touch at the element's centre would end up at this very handler. An element
// covered by a panel or off the screen fails, so the focus does not go to something the player
// could not touch.
bool UiSystem::tapReaches(const Component* handler) {
    auto* rt = handler->getComponent<RectTransform>();
    if (!rt) return false;
    glm::vec2 at = rt->screenCenter();
    if (at.x < 0 || at.y < 0 || at.x > float(Screen::width()) || at.y > float(Screen::height())) return false;
    return handlerFor(hitTest(at)) == handler;
}

GameObject* UiSystem::focused() const {
    Component* c = focus_.get();
    return c ? c->gameObject() : nullptr;
}

// The focus is kept while the player uses touch; only the ring is hidden.
bool UiSystem::focusRingShown() const { return focus_.get() && usingKeysOrPad(); }

// A button the focus may rest on: a panel's, the map's or one in the world (the guide's bubble),
// reachable by a tap. The in-level controls have their own keys and are left out.
bool UiSystem::focusable(Component* c) {
    if (auto* s = dynamic_cast<Slider*>(c)) return s->isInteractable() && tapReaches(s);
    auto* b = dynamic_cast<Button*>(c);
    if (!b || !b->isInteractable() || b->getComponent<ActionButton>()) return false;
    return tapReaches(b);
}

// Buttons come before sliders in the list, and the searches below take only a strictly better
// score, so a button wins a tie.
std::vector<Component*> UiSystem::focusCandidates() {
    std::vector<Component*> out;
    for (const std::type_info* type : {&typeid(Button), &typeid(Slider)})
        for (Component* c : Engine::current().componentsOfType(*type))
            if (c->isActiveAndEnabled() && focusable(c)) out.push_back(c);
    return out;
}

// A target that cannot take the focus leaves the current one as it was. On an object with both, a
// usable Button goes before the Slider.
void UiSystem::setFocus(GameObject* target) {
    if (!target) return;
    if (auto* b = target->getComponent<Button>(); b && focusable(b)) focus_ = b;
    else if (auto* sl = target->getComponent<Slider>(); sl && focusable(sl)) focus_ = sl;
}

// Works in stages: let go of a focus that can no longer be reached, find a new one, step a slider,
// move by direction, then press or release. Finding a focus and stepping a slider each end the
// call, so one key press does one thing.
void UiSystem::updateFocus() {
    Component* now = focus_.get();
    if (now && !(now->isActiveAndEnabled() && focusable(now))) {
        // A button held by the confirm key would otherwise stay pressed. It is released with
        // false, where lifting the key passes true.
        if (focusPressed_)
            if (auto* b = dynamic_cast<Button*>(now)) b->release(focusPointer, false);
        // Kept so that the focus goes back to it when the panel over it closes.
        focusTrail_.push_back(focus_);
        // Only the last eight are kept, the oldest going first.
        if (focusTrail_.size() > 8) focusTrail_.erase(focusTrail_.begin());
        // The call goes on with no focus, so a replacement can be found in this same frame.
        focus_ = nullptr, now = nullptr, focusPressed_ = false;
    }
    bool left = Input::getKeyDown(Key::Left), right = Input::getKeyDown(Key::Right);
    bool up = Input::getKeyDown(Key::Up), down = Input::getKeyDown(Key::Down);
    bool asked = left || right || up || down || Input::getKeyDown(Key::Enter);
    if (!now) {
        // A start focus when a panel opens: the button nearest the middle of the screen, or one
        // marked to start. Looked for only while keys or a pad are in use.
        if (!usingKeysOrPad() || (!asked && focusRetry_-- > 0)) return;
        // With no key pressed, six frames pass between searches, since each one hit-tests the
        // candidates. Pressing an arrow or Enter searches at once.
        focusRetry_ = focusRetryFrames;
        // Back to the latest button that lost the focus and can be reached again (its panel
        // closed); the ones still under an open panel wait for theirs.
        std::erase_if(focusTrail_, [](const Ref<Component>& r) { return !r.get() || !r.get()->isActiveAndEnabled(); });
        for (size_t i = focusTrail_.size(); i-- > 0 && !now;) {
            // Null entries were erased just above, so there is a component to test here.
            if (!focusable(focusTrail_[i].get())) continue;
            now = focusTrail_[i].get();
            focusTrail_.resize(i);
        }
        if (now) {
            focus_ = now;
            return;
        }
        std::vector<Component*> all = focusCandidates();
        glm::vec2 middle = glm::vec2(Screen::size()) * 0.5f;
        float best = 1e30f;
        for (Component* c : all) {
            float d = glm::length(centreOf(c) - middle);
            // The bonus is far larger than any distance on a screen, so a marked element beats the
            // unmarked ones. Among several marked ones the nearest to the middle still wins.
            if (c->getComponent<FocusStart>()) d -= 1e6f;
            if (d < best) best = d, now = c;
        }
        focus_ = now;
        return;  // the key that woke the focus does not also move it
    }
    // Left and right step a focused slider; up and down leave it.
    if (auto* slider = dynamic_cast<Slider*>(now); slider && (left || right)) {
        // setValue clamps, so a step of 0.1 from 0.95 stops at 1. It also runs the slider's
        // handlers.
        slider->setValue(slider->value + (right ? slider->step : -slider->step));
        return;
    }
    if (left || right || up || down) {
        // Screen y grows downwards, so down is +1.
        glm::vec2 dir{right ? 1.0f : left ? -1.0f : 0.0f, down ? 1.0f : up ? -1.0f : 0.0f};
        glm::vec2 from = centreOf(now);
        Component* next = nullptr;
        float best = 1e30f;
        for (Component* c : focusCandidates()) {
            if (c == now) continue;
            glm::vec2 d = centreOf(c) - from;
            float along = glm::dot(d, dir);
            // Leaves out what lies behind, level or less than a pixel ahead in the wanted
            // direction.
            if (along < 1) continue;
            float across = std::fabs(dir.x != 0 ? d.y : d.x);
            // Inside the 90-degree cone of the direction first; off it only when nothing is in it.
            float score = along + 2 * across + (across > along ? 1e5f : 0);
            // The lowest score wins. Going right, an element 100 along and 20 across scores 140,
            // while one 60 along and 100 across scores 260 plus the 100000 penalty.
            if (score < best) best = score, next = c;
        }
        // With nothing in that direction the focus stays where it is.
        if (next) focus_ = next, now = next;
    }
    auto* b = dynamic_cast<Button*>(now);
    if (!b) return;
    // The key's down and up become a separate press and release, so the button is held for as long
    // as Enter is.
    if (Input::getKeyDown(Key::Enter) && !focusPressed_) {
        focusPressed_ = true;
        b->press(focusPointer);
    } else if (focusPressed_ && !Input::getKey(Key::Enter)) {
        focusPressed_ = false;
        b->release(focusPointer, true);
    }
}

// ---- drawing -----------------------------------------------------------------------------

namespace {

// Binds the view, canvas and queue that the drawing helpers share. It holds references only, so it
// must not outlive the loop pass in collect that makes it.
struct Emit {
    const RenderView& view;
    const UiSystem::CanvasLayout& canvas;
    DrawQueue& queue;
    void operator()(const DrawCommand& c) const {
        if (canvas.world) queue.world(canvas.canvas->sortingOrder, canvas.z, c);
        else queue.overlay(canvas.canvas->sortingOrder, c);
    }
    DrawCommand quad(const UiSystem::Node& n, glm::vec2 lo, glm::vec2 hi, glm::vec2 offset = {0, 0}) const {
        DrawCommand c;
        const glm::vec2 local[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        // Takes a rectangle in the element's own space to four screen corners, so rotation and
        // scale are already in the command.
        for (int i = 0; i < 4; ++i) c.corners[i] = canvas.toScreen(view, apply(n.toCanvas, local[i] + offset));
        return c;
    }
    // Screen pixels per canvas unit at this element.
    float pixelScale(const UiSystem::Node& n) const {
        // Measures one unit along the element's y axis on the screen. A canvas scale of 0.5 and an
        // element scale of 2 give 1.
        glm::vec2 a = canvas.toScreen(view, apply(n.toCanvas, {0, 0})), b = canvas.toScreen(view, apply(n.toCanvas, {0, 1}));
        return glm::length(b - a);
    }
};

// Turns an image into at most one draw command: first the rectangle, then the part of it and of
// the sprite that the fill leaves, then the style.
void imageCommands(const Image& img, const UiSystem::Node& n, const Emit& emit, Color tint, std::vector<DrawCommand>& out) {
    const Sprite* sprite = img.spriteOverride ? img.spriteOverride.get() : img.sprite.get();
    glm::vec2 lo = n.min, hi = n.min + n.size;
    // The height checks keep the two divisions below from dividing by zero.
    if (img.preserveAspect && sprite && sprite->pixelSize().y > 0 && n.size.y > 0) {
        float aspect = sprite->pixelSize().x / sprite->pixelSize().y;
        // The sprite is fitted inside and centred. A square sprite in a 300 x 100 rectangle
        // becomes 100 x 100 with 100 units free on each side.
        glm::vec2 fit = n.size.x / n.size.y > aspect ? glm::vec2(n.size.y * aspect, n.size.y) : glm::vec2(n.size.x, n.size.x / aspect);
        lo = n.min + (n.size - fit) * 0.5f, hi = lo + fit;
    }
    float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (img.type == ImageType::Filled && fill <= 0) return;
    glm::vec2 uvMin{0, 0}, uvMax{1, 1};
    DrawStyle style = DrawStyle::Simple;
    if (img.type == ImageType::Filled && img.fillMethod == FillMethod::Horizontal) {
        float w = (hi.x - lo.x) * fill;
        // The uv range shrinks with the rectangle, so the picture is cut and not squeezed. A fill
        // of 0.25 from the right keeps the last quarter, with uv x from 0.75 to 1.
        if (img.fillOrigin == 1) lo.x = hi.x - w, uvMin.x = 1 - fill;
        else hi.x = lo.x + w, uvMax.x = fill;
    } else if (img.type == ImageType::Filled && img.fillMethod == FillMethod::Vertical) {
        float h = (hi.y - lo.y) * fill;
        if (img.fillOrigin == 1) lo.y = hi.y - h, uvMax.y = fill;  // from the top: uv y runs downwards
        else hi.y = lo.y + h, uvMin.y = 1 - fill;
    } else if (img.type == ImageType::Filled && img.fillMethod == FillMethod::Radial360 && fill < 1) {
        // The rectangle stays whole; the fill amount, origin and direction go along in the
        // command. A full circle needs no cut and stays Simple.
        style = DrawStyle::Radial;
    }
    DrawCommand c = emit.quad(n, lo, hi);
    c.sprite = sprite;
    c.uvMin = uvMin, c.uvMax = uvMax;
    c.tint = tint;
    c.style = style;
    c.fillAmount = fill;
    c.fillOrigin = img.fillOrigin;
    c.fillClockwise = img.fillClockwise;
    // A sliced image whose sprite has no border is drawn as a simple one.
    if (img.type == ImageType::Sliced && sprite && sprite->border() != glm::vec4(0.0f)) {
        c.style = DrawStyle::Sliced;
        // Borders follow the same rule of 100 sprite pixels per unit: at 0.5 screen pixels per
        // unit, a sprite with 50 pixels per unit gets a scale of 1.
        c.borderScale = emit.pixelScale(n) * 100.0f / sprite->pixelsPerUnit();
    }
    out.push_back(c);
}

void textCommands(const Text& txt, const UiSystem::Node& n, const Emit& emit, Color tint, std::vector<DrawCommand>& out) {
    if (txt.text.empty()) return;
    float scale = emit.pixelScale(n);
    // A label scaled to nothing stops here, before the divisions by scale below.
    if (scale <= 0) return;
    TextStyle style;
    style.font = txt.font.get();
    // The text is rendered at its size on the screen, not stretched: 40 units at scale 0.5 ask for
    // 20 pixels. The result is held between 1 and 512.
    style.pixelSize = std::clamp(int(std::lround(float(txt.fontSize) * scale)), 1, maxTextPixels);
    // 0 is passed when wrapping is off, so a very narrow rectangle is held at 1 to stay apart from
    // that.
    style.wrapWidth = txt.wrap ? std::max(1, int(std::lround(n.size.x * scale))) : 0;
    // Relies on TextAnchor counting three columns from left to right within three rows from top to
    // bottom. Index 5 gives column 2 and row 1: right, in the middle.
    int column = int(txt.alignment) % 3, row = int(txt.alignment) / 3;
    style.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    auto sprite = TextCache::get(txt.text, style);
    if (!sprite) return;
    // Back from pixels to canvas units, as quad applies the scale again.
    glm::vec2 size = sprite->pixelSize() / scale;
    glm::vec2 lo;
    lo.x = column == 0 ? n.min.x : column == 1 ? n.min.x + (n.size.x - size.x) * 0.5f : n.min.x + n.size.x - size.x;
    lo.y = row == 0 ? n.min.y + n.size.y - size.y : row == 1 ? n.min.y + (n.size.y - size.y) * 0.5f : n.min.y;
    // Whole pixels keep small text sharp on screen-space canvases.
    if (!emit.canvas.world) lo = glm::round(lo * scale) / scale;
    DrawCommand c = emit.quad(n, lo, lo + size);
    c.sprite = sprite.get();
    c.tint = tint;
    out.push_back(c);
}

// A bright frame around the focused element, a little outside it, over everything in its canvas.
void focusRing(const glm::vec2* corners, float pxPerUnit, const Emit& emit) {
    glm::vec2 lo = corners[0], hi = corners[0];
    // Takes the upright box around the corners, so a turned element gets a straight frame.
    for (int i = 1; i < 4; ++i) lo = glm::min(lo, corners[i]), hi = glm::max(hi, corners[i]);
    // The frame is at least 2 pixels wide on small screens: at 0.25 pixels per unit the gap is 1.5
    // and the width 2.
    float gap = 6 * pxPerUnit, w = std::max(2.0f, 6 * pxPerUnit);
    lo -= glm::vec2(gap), hi += glm::vec2(gap);
    const Color ring{1.0f, 0.86f, 0.2f, 1.0f};
    // The first two strips run the full width including the corners and the other two fit between
    // them, so no strips overlap.
    emit(DrawCommand::rect(nullptr, {lo.x - w, lo.y - w}, {hi.x + w, lo.y}, ring));
    emit(DrawCommand::rect(nullptr, {lo.x - w, hi.y}, {hi.x + w, hi.y + w}, ring));
    emit(DrawCommand::rect(nullptr, {lo.x - w, lo.y}, {lo.x, hi.y}, ring));
    emit(DrawCommand::rect(nullptr, {hi.x, lo.y}, {hi.x + w, hi.y}, ring));
}

}  // namespace

void UiSystem::collect(const RenderView& v, DrawQueue& queue) {
    layout();
    std::vector<DrawCommand> pictures;
    for (const CanvasLayout& canvas : canvases_) {
        Emit emit{v, canvas, queue};
        for (const Node& n : canvas.nodes) {
            // Skips this node only, but its children inherited the zero alpha and are skipped in
            // their turn.
            if (n.alpha <= 0) continue;
            pictures.clear();
            for (Graphic* g : n.object->getComponents<Graphic>()) {
                if (!g->isActiveAndEnabled()) continue;
                Color tint = times(g->color, g->stateTint);
                tint.a *= n.alpha;
                if (auto* img = dynamic_cast<Image*>(g)) imageCommands(*img, n, emit, tint, pictures);
                else if (auto* txt = dynamic_cast<Text*>(g)) textCommands(*txt, n, emit, tint, pictures);
            }
            // An object that draws nothing gets no outline either.
            if (pictures.empty()) continue;
            if (auto* o = n.object->getComponent<Outline>(); o && o->isActiveAndEnabled()) {
                float scale = emit.pixelScale(n);
                glm::vec2 d = o->effectDistance;
                // The default distance (2, -2) gives the four corners of a square, two units out
                // along each axis.
                const glm::vec2 offsets[4] = {{d.x, d.y}, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y}};
                // The copies of all the object's pictures are queued before the first picture
                // itself, so they lie behind every one of them.
                for (const DrawCommand& p : pictures) {
                    for (const glm::vec2& off : offsets) {
                        DrawCommand shadow = p;
                        // Offsets are in canvas units along the element's own axes.
                        glm::vec2 ax = (p.corners[1] - p.corners[0]), ay = (p.corners[3] - p.corners[0]);
                        // Normalising a zero vector gives NaN, so an empty side falls back to the
                        // screen's right, and the one below to the screen's up.
                        glm::vec2 ux = glm::length(ax) > 0 ? glm::normalize(ax) : glm::vec2(1, 0);
                        glm::vec2 uy = glm::length(ay) > 0 ? glm::normalize(ay) : glm::vec2(0, -1);
                        glm::vec2 shift = (ux * off.x + uy * off.y) * scale;
                        for (auto& corner : shadow.corners) corner += shift;
                        shadow.tint = o->effectColor;
                        // The outline fades along with its picture and the groups above it.
                        shadow.tint.a *= p.tint.a;
                        emit(shadow);
                    }
                }
            }
            for (const DrawCommand& p : pictures) emit(p);
        }
        // focusRingShown has just checked that there is a focus, so focused() is not null here.
        // The ring goes out only with the canvas that the element belongs to, after that canvas's
        // pictures.
        if (focusRingShown())
            if (auto* rt = focused()->getComponent<RectTransform>(); rt && focused()->transform().isChildOf(canvas.canvas->transform()))
                focusRing(rt->screenCorners(), float(v.screen.y) / 1080.0f, emit);
    }
}
