#include "level/GuideScript.h"
#include "level/Singles.h"

#include "hero/MovementPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/TextMesh.h"
#include "shell/SoundManeger.h"

#include <algorithm>
#include <cmath>

REFLECT_COMPONENT(GuideScript) {
    t.field("Dialogues", &GuideScript::Dialogues);
    t.field("TotalDialogues", &GuideScript::TotalDialogues);
    t.field("FirstTime", &GuideScript::FirstTime);
    t.field("Display", &GuideScript::Display);
    t.field("CurrentText", &GuideScript::CurrentText);
    t.field("PlayerEntered", &GuideScript::PlayerEntered);
    t.staticField("instance", &GuideScript::instance);
    t.field("SkipButton", &GuideScript::SkipButton);
    t.field("NextBtn", &GuideScript::NextBtn);
    t.field("HUD", &GuideScript::HUD);
    t.field("anim", &GuideScript::anim);
    t.field("DefaultText", &GuideScript::DefaultText);
    t.field("child", &GuideScript::child);
    t.field("SpeakHash", &GuideScript::SpeakHash);
    t.handler("Nexttext", &GuideScript::Nexttext);
    t.handler("Skip", &GuideScript::Skip);
    t.handler("NextChat", &GuideScript::NextChat);
}

namespace {

void setActive(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

void playTalkSound() {
    if (SoundManeger* sound = SoundManeger::find()) sound->PlaySFX(11);
}

} // namespace

void GuideScript::start() {
    SpeakHash = Animator::stringToHash("Speak");
    startRoutine(setUp());
}

// After the end of the first frame, so that the HUD and the level around the guide are built.
Routine GuideScript::setUp() {
    co_await endOfFrame();
    HUD = Singles::hudObject();
    setActive(NextBtn, false);
    instance = this;
    showDisplay(false);
    if (Transform* bubble = child.get()) {
        // An edge is the centre plus the art's offset times the scale: a bubble at x 2 with scale
        // 0.5 has its left edge at 2 - 2.7 * 0.5 = 0.65. Both edges are stored before fitBubble()
        // changes the scale, so that line after line grows from the same corner.
        bodyLeft_ = bubble->localPosition.x + artBodyLeft * std::fabs(bubble->localScale.x);
        bodyBottom_ = bubble->localPosition.y + artBodyBottom * std::fabs(bubble->localScale.y);
        bubblePlaced_ = true;
    }
    anim = gameObject()->getComponent<Animator>();
    TotalDialogues = int(Dialogues.size());
}

void GuideScript::showDisplay(bool on) {
    if (TextMesh* text = Display.get()) text->gameObject()->setActive(on);
    if (Transform* bubble = child.get()) bubble->gameObject()->setActive(on);
}

void GuideScript::clearDisplay() {
    if (TextMesh* text = Display.get()) text->text.clear();
}

void GuideScript::onTriggerEnter(Collider& other) {
    Log::trace("Oldman");
    if (!other.gameObject()->compareTag("Hero")) return;
    playTalkSound();
    showDisplay(true);
    Log::trace("Oldman1");
    if (FirstTime) {
        if (PlayerEntered) return; // coming back during the first talk does not restart it
        PlayerEntered = true;
        setActive(HUD, false);
        if (GameObject* player = Singles::heroObject()) {
            // With the HUD hidden the hero has to be brought to a stand from here: his speed, both
            // walking flags and the animation's speed are cleared, or he would walk on through the
            // talk.
            if (auto* body = player->getComponent<Rigidbody>()) body->setVelocity({0, 0});
            if (auto* hero = player->getComponent<MovementPlayer>()) {
                hero->back = false;
                hero->forward = false;
                if (Animator* heroAnim = hero->anim.get()) heroAnim->setFloat("speed", 0);
            }
        }
        if (!Dialogues.empty()) type(Dialogues[0], 0);
        return;
    }
    PlayerEntered = false;
    if (Animator* a = anim.get()) a->setTrigger(SpeakHash);
    clearDisplay();
    // A line still being typed from the last visit would mix its characters into the new one.
    stopAllRoutines();
    type(DefaultText, 1);
}

void GuideScript::onTriggerExit(Collider&) {
    if (FirstTime) return; // the first talk's bubble stays until the talk ends
    setActive(NextBtn, false);
    // The text goes with its bubble, not left floating in the air.
    showDisplay(false);
}

// The bubble takes the size of the whole line before it is typed, so that it does not jump
// while the characters come; the text sits in its body, wrapped at the display's width.
void GuideScript::fitBubble(const std::string& text) {
    TextMesh* display = Display.get();
    Transform* bubble = child.get();
    // Before setUp() has stored the edges there is no corner to grow from, so the bubble keeps its
    // size.
    if (!display || !bubble || !bubblePlaced_) return;
    glm::vec2 size = display->measure(text);
    // Text measuring 5 by 0.5 gives a body of 5.4 by 0.8, so sx is 1 and sy about 0.42. Text 0.8
    // wide would give 1.2, which the minimum raises to 1.6.
    float width = std::max(size.x + paddingX, minBodyWidth), height = std::max(size.y + paddingY, minBodyHeight);
    float sx = width / artBodyWidth, sy = height / artBodyHeight;
    bubble->localScale = {sx, sy, bubble->localScale.z};
    // The edge sum of setUp() solved for the centre: a left edge at 0.65 with sx 1 puts the centre
    // at 0.65 + 2.7 = 3.35.
    bubble->localPosition.x = bodyLeft_ - artBodyLeft * sx;
    bubble->localPosition.y = bodyBottom_ - artBodyBottom * sy;
    display->anchor = TextAnchor::LowerCenter;
    display->transform()->localPosition.x = bodyLeft_ + width / 2;
    // The text hangs on its lower centre, so half of the spare height goes below it: (0.8 - 0.5) /
    // 2 = 0.15.
    display->transform()->localPosition.y = bodyBottom_ + (height - size.y) / 2;
}

void GuideScript::type(const std::string& text, int mode) {
    if (text.empty()) return;
    startRoutine(AnimateText(text, mode));
}

// The text is taken by value because the routine goes on after its caller has returned.
Routine GuideScript::AnimateText(std::string text, int mode) {
    if (mode == 3) co_return;
    clearDisplay();
    fitBubble(text);
    // A line of 10 characters takes about half a second, and in mode 0 its next button comes after
    // the ninth.
    for (size_t i = 0; i < text.size(); ++i) {
        if (TextMesh* display = Display.get()) display->text += text[i];
        co_await WaitForSeconds(secondsPerCharacter);
        // The next button comes once at most one character is left to type.
        if (mode == 0 && text.size() - (i + 1) <= 1) setActive(NextBtn, true);
    }
}

void GuideScript::NextChat() {
    // This is also a handler of its own, so it stops the typing itself and does not count on
    // Nexttext() having done so.
    stopAllRoutines();
    CurrentText += 1;
    playTalkSound();
    if (Animator* a = anim.get()) a->setTrigger(SpeakHash);
    setActive(NextBtn, false);
    if (CurrentText >= 0 && CurrentText < int(Dialogues.size())) type(Dialogues[size_t(CurrentText)], 0);
}

void GuideScript::Nexttext() {
    // With 3 lines, indexes 0 and 1 move on and index 2 ends the talk.
    if (CurrentText < TotalDialogues - 1) {
        stopAllRoutines();
        clearDisplay();
        NextChat();
        return;
    }
    setActive(NextBtn, false);
    setActive(HUD, true);
    PlayerEntered = false;
    setActive(SkipButton, false);
    // From here on onTriggerExit() hides the bubble when the hero walks away.
    FirstTime = false;
}

void GuideScript::Skip() {
    stopAllRoutines();
    setActive(NextBtn, false);
    setActive(SkipButton, false);
    setActive(HUD, true);
    FirstTime = false;
    if (Animator* a = anim.get()) a->setTrigger(SpeakHash);
    clearDisplay();
    type(DefaultText, 1);
}
