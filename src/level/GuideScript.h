#pragma once
// The guide of the early levels, an old man who talks to the hero: the first visit stops the
// hero, hides the HUD and types out his lines one character at a time, with a next button after
// each line and a skip button for the whole talk; later visits repeat one default line.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <string>
#include <vector>

class Animator;
class TextMesh;
class Transform;

class GuideScript : public Component {
public:
    std::vector<std::string> Dialogues; // the lines of the first talk, in order
    int TotalDialogues = 0;
    bool FirstTime = true;              // the first talk has not been finished or skipped
    Ref<TextMesh> Display;              // the speech text
    int CurrentText = 0;                // index of the line being shown
    bool PlayerEntered = false;         // the first talk is in progress
    static inline Ref<GuideScript> instance;
    Ref<GameObject> SkipButton, NextBtn;
    Ref<GameObject> HUD;
    Ref<Animator> anim;
    std::string DefaultText;            // repeated after the first talk
    Ref<Transform> child;               // the speech bubble
    int SpeakHash = 0;                  // the animation trigger "Speak"

    static constexpr float secondsPerCharacter = 0.05f; // 20 characters a second, scaled time

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// The next line, or the end of the talk after the last.
    void Nexttext();
    /// Ends the first talk at once and types the default line.
    void Skip();
    /// Types the next line of the first talk.
    void NextChat();
    /// Types `text` into the display; mode 0 is the first talk (with the next button), 3 types nothing.
    Routine AnimateText(std::string text, int mode);

private:
    Routine setUp();
    void type(const std::string& text, int mode);
    void showDisplay(bool on);
    void clearDisplay();
    void fitBubble(const std::string& text);

    // The bubble's art (sprites/guide/bubble.svg at 100 px a unit): its body, where the text
    // goes, from its centre; the tail hangs below the body.
    static constexpr float artBodyLeft = -2.7f, artBodyBottom = -0.7f, artBodyWidth = 5.4f, artBodyHeight = 1.9f;
    static constexpr float paddingX = 0.4f, paddingY = 0.3f; // world units around the text
    static constexpr float minBodyWidth = 1.6f, minBodyHeight = 0.6f;
    // The body's left and bottom edges as placed in the scene: it grows right and up from there,
    // clear of the buttons beside it.
    bool bubblePlaced_ = false;
    float bodyLeft_ = 0, bodyBottom_ = 0;
};
