// The camera's background sprite: the world's picture and scale, or the sub-level's picture.

#include "level/CameraMovement.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"

namespace {
// World 2's picture is drawn smaller and scaled up; the others are scaled down to fit the view.
constexpr float world2Scale = 1.662283f, worldScale = 0.7362283f;
} // namespace

void CameraMovement::ChangeBG(int mode) {
    if (mode != 1 && mode != 2) return;
    GameObject* bg = BG.get();
    if (!bg) {
        Log::error(cat(gameObject()->name, ": CameraMovement.ChangeBG(", mode, "): BG is not set; background unchanged"));
        return;
    }
    auto* sprite = bg->getComponent<SpriteRenderer>();
    if (mode == 2) {
        if (sprite) sprite->sprite = SubLevel1BG;
        return;
    }
    // The extra layer (child 0) keeps its own local scale, so it grows with its parent.
    bg->transform().localScale = glm::vec3(NormalBgNumber == 2 ? world2Scale : worldScale);
    if (NormalBgNumber < 0 || NormalBgNumber >= int(NormalBG.size())) {
        Log::error(cat(gameObject()->name, ": CameraMovement.NormalBG has no entry ", NormalBgNumber, " (",
                       NormalBG.size(), " entries); the background keeps its picture"));
        return;
    }
    if (sprite) sprite->sprite = NormalBG[size_t(NormalBgNumber)];
}
