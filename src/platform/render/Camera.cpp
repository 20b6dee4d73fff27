/*
 * Converts between world units and screen pixels for an orthographic view and picks the main
 * camera. The scale comes from the screen height alone, so a wider screen shows more world at the
 * same size.
 */
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Screen.h"

REFLECT_COMPONENT(Camera) {
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("depth", &Camera::depth);
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Engine::current().findObjectsOfType<Camera>()) {
        bool tagged = c->gameObject()->compareTag("MainCamera");
        bool bestTagged = best && best->gameObject()->compareTag("MainCamera");
        // The tag beats depth: a tagged camera of depth 5 wins over an untagged one of depth 0. On
        // a full tie the one found first stays.
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth < best->depth)) best = c;
    }
    return best;
}

float Camera::pixelsPerUnit() const {
    // The floor keeps zero or negative sizes from dividing by zero or mirroring the view. Size 5
    // on 720 rows gives 72 pixels per unit.
    float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
    return float(Screen::height()) / (2 * size);
}

glm::vec2 Camera::viewSize() const {
    float ppu = pixelsPerUnit();
    return {float(Screen::width()) / ppu, float(Screen::height()) / ppu};
}

void Camera::viewBounds(glm::vec2& lo, glm::vec2& hi, float margin) const {
    glm::vec3 at = transform()->position();
    glm::vec2 half = viewSize() * 0.5f + glm::vec2(margin);
    lo = glm::vec2(at) - half;
    hi = glm::vec2(at) + half;
}

glm::vec3 Camera::screenToWorldPoint(glm::vec2 screen) const {
    glm::vec3 at = transform()->position();
    float ppu = pixelsPerUnit();
    // Screen y grows downwards, hence the minus: with 72 pixels per unit on 720 rows, row 0 lies 5
    // units above the camera.
    return {at.x + (screen.x - float(Screen::width()) / 2) / ppu, at.y - (screen.y - float(Screen::height()) / 2) / ppu, 0};
}

glm::vec2 Camera::worldToScreenPoint(glm::vec3 world) const {
    glm::vec3 at = transform()->position();
    float ppu = pixelsPerUnit();
    return {float(Screen::width()) / 2 + (world.x - at.x) * ppu, float(Screen::height()) / 2 - (world.y - at.y) * ppu};
}

Ray Camera::screenPointToRay(glm::vec2 screen) const {
    glm::vec3 p = screenToWorldPoint(screen);
    return {{p.x, p.y, transform()->position().z}, {0, 0, 1}};
}
