#pragma once
// The full-screen test advert of the local advert networks, drawn with the interface toolkit over
// everything else: the network's name, what kind of advert it is, a countdown and a close button.
// An interstitial shows its close button when the countdown ends; a rewarded video shows it at
// once, and reports the reward only if the countdown ran out first. The offerwall lists offers to
// complete. Countdowns run in real time, so a paused game does not hold an advert on screen.

#include "platform/core/Component.h"

#include <string>
#include <vector>

class GameObject;
class Text;
class Image;

struct TestAdvertContent {
    std::string network;
    enum class Kind { Interstitial, RewardedVideo, Offerwall } kind = Kind::Interstitial;
    uint64_t serial = 0; // the network's number for this showing
    double seconds = 3;  // interstitial: until the close button; video: its length
    std::string rewardName;
    int rewardAmount = 0;
    struct Offer {
        std::string title;
        int credits = 0;
    };
    std::vector<Offer> offers;
};

class TestAdvertScreen : public Component {
public:
    std::string network;
    std::string kind;      // "Interstitial", "Rewarded video" or "Offerwall"
    float secondsLeft = 0; // of the countdown
    bool finished = false; // the countdown has run out
    int creditsEarned = 0; // offerwall: credits of the offers completed on this screen

    /// Builds the screen as a root of the persistent scene of the current engine; null without one.
    static GameObject* open(const TestAdvertContent& content);

    void update() override;

    /// The close button.
    void close();
    /// An offer's button (offerwall): index into the offers.
    void completeOffer(int index);

private:
    void refresh();
    TestAdvertContent content_;
    std::vector<bool> offerDone_;
    Ref<Text> countdown_;
    Ref<Image> fill_;
    Ref<GameObject> close_;
};
