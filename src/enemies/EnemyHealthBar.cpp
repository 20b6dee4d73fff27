/*
 * Dresses, fills, shows and places an enemy's floating health bar. The bar is a fixed chain: its
 * child 0 is the back image, and the back's child 0 is the fill. dress() leaves the bar hidden,
 * refresh() shows it while health remains, and hideLater() hides it again after a wait. Missing
 * links in the chain are skipped.
 */
#include "enemies/EnemyHealthBar.h"

#include "level/LevelManeger.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace {

Image* backOf(const GameObject* bar) {
    if (!bar || bar->transform().childCount() == 0) return nullptr;
    return bar->transform().getChild(0)->gameObject()->getComponent<Image>();
}

Image* fillImageOf(const GameObject* bar) {
    if (!bar || bar->transform().childCount() == 0) return nullptr;
    Transform* back = bar->transform().getChild(0);
    if (back->childCount() == 0) return nullptr;
    return back->getChild(0)->gameObject()->getComponent<Image>();
}

} // namespace

GameObject* EnemyHealthBar::find(const GameObject* holder) {
    if (!holder) return nullptr;
    Transform* bar = holder->transform().find(objectName);
    return bar ? bar->gameObject() : nullptr;
}

// Without a LevelManeger the sprites stay as they are, but the back is still whitened and the bar
// hidden.
void EnemyHealthBar::dress(GameObject* bar) {
    if (!bar) return;
    if (LevelManeger* level = LevelManeger::instance.get()) {
        if (Image* fill = fillImageOf(bar)) fill->sprite = level->EnemyHealthBarSprite;
        if (Image* back = backOf(bar)) back->sprite = level->EnemyHealthBarSpriteBack;
    }
    if (Image* back = backOf(bar)) back->color = Color::white();
    bar->setActive(false);
}

// Health 5 of 20 fills 0.25, and a total of 0 gives an empty bar. At zero health the bar is not
// hidden here, only not switched on.
void EnemyHealthBar::refresh(GameObject* bar, float health, float total) {
    if (!bar) return;
    if (Image* fill = fillImageOf(bar)) fill->fillAmount = total > 0 ? std::clamp(health / total, 0.0f, 1.0f) : 0.0f;
    if (health > 0) bar->setActive(true);
}

// `health` is the value from the moment of the call and decides only whether to show the bar; the
// hiding after the wait is unconditional. The handle is held by value and read again afterwards,
// because the bar may be gone by then.
Routine EnemyHealthBar::hideLater(Ref<GameObject> bar, float health) {
    if (GameObject* b = bar.get(); b && health > 0) b->setActive(true);
    co_await WaitForSeconds(showTime);
    if (GameObject* b = bar.get()) b->setActive(false);
}

void EnemyHealthBar::follow(GameObject* bar, const GameObject* body) {
    if (!bar || !body) return;
    Transform& t = bar->transform();
    t.setPosition(body->transform().position());
    // A root mirrored to face the hero (the dinosaur) would mirror the bar too: it keeps filling
    // from the left.
    if (t.lossyScale().x < 0) t.localScale.x = -t.localScale.x;
}

// Offsets the back image and not the bar itself, because follow() overwrites the bar's position on
// each call. A rectangle takes only x and y of the offset.
void EnemyHealthBar::setHeight(GameObject* bar, glm::vec3 offset) {
    if (!bar || bar->transform().childCount() == 0) return;
    GameObject* back = bar->transform().getChild(0)->gameObject();
    // Interface elements are placed by their rectangle, not by their transform's position.
    if (auto* rect = back->getComponent<RectTransform>()) rect->anchoredPosition = {offset.x, offset.y};
    else back->transform().localPosition = offset;
}

// Returns -1 when there is no fill image, which lies outside the 0 to 1 that refresh() writes.
float EnemyHealthBar::fillOf(const GameObject* bar) {
    Image* fill = fillImageOf(bar);
    return fill ? fill->fillAmount : -1.0f;
}
