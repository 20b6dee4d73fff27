/*
 * Builds a full-screen test advert from UI nodes and runs it until it is closed. open assembles
 * the parts for one of three kinds and wires the buttons; update counts down, while close and
 * completeOffer act on clicks. Results go to the local ad network, looked up by name at each
 * event, with the serial from the content telling it which advert is meant. Changes to the
 * countdown or the credits are followed by refresh, which derives the texts and the progress bar
 * from the current state.
 */
#include "platform/services/local/TestAdvertScreen.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/local/LocalAdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

#include <algorithm>
#include <cmath>

REFLECT_COMPONENT(TestAdvertScreen) {
    t.field("network", &TestAdvertScreen::network);
    t.field("kind", &TestAdvertScreen::kind);
    t.field("secondsLeft", &TestAdvertScreen::secondsLeft);
    t.field("finished", &TestAdvertScreen::finished);
    t.field("creditsEarned", &TestAdvertScreen::creditsEarned);
    t.handler("close", &TestAdvertScreen::close);
    t.handler("completeOffer", &TestAdvertScreen::completeOffer);
}

namespace {

// Above every game canvas, the cross-promotion panels included.
constexpr int screenSortingOrder = 1000;
const Color ink = Color::fromHex(0x2b2118);

GameObject* element(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                    glm::vec2 size) {
    return ui::node(parent, name, ui::Place::at(anchor, position, size));
}

Image* picture(GameObject* g, const char* sprite, ImageType type = ImageType::Simple) {
    return ui::picture(g, {sprite, type});
}

Text* label(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
            int fontSize, const std::string& text) {
    return ui::label(parent, name, text, ui::Place::at(anchor, position, size), {.fontSize = fontSize, .color = ink});
}

// Returns the first match below root. Each offer row has a text called "Label", so the row itself
// must be passed as root to reach the right one.
Text* findLabel(GameObject* root, const std::string& name) {
    for (Text* t : root->getComponentsInChildren<Text>(true))
        if (t->gameObject()->name == name) return t;
    return nullptr;
}

// Null when nothing has the name. open relies on this for "Fill", which only a rewarded video has.
GameObject* findChild(GameObject* root, const std::string& name) {
    for (Transform* t : root->getComponentsInChildren<Transform>(true))
        if (t->gameObject()->name == name) return t->gameObject();
    return nullptr;
}

const char* kindName(TestAdvertContent::Kind kind) {
    switch (kind) {
    case TestAdvertContent::Kind::Interstitial:
        return "Interstitial";
    case TestAdvertContent::Kind::RewardedVideo:
        return "Rewarded video";
    case TestAdvertContent::Kind::Offerwall:
        return "Offerwall";
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new kind is not handled.
    return "";
}

} // namespace

GameObject* TestAdvertScreen::open(const TestAdvertContent& content) {
    if (!Engine::exists()) return nullptr;
    Engine& engine = Engine::current();
    GameObject* root = engine.createObject("TestAdvert", &engine.persistentScene());
    root->addComponent<RectTransform>();
    root->addComponent<Canvas>()->sortingOrder = screenSortingOrder;
    root->addComponent<CanvasScaler>();

    // Takes every touch, so the game under the advert cannot be played through it.
    GameObject* backdrop = element(root, "Backdrop", {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Replaces the zero size given above, so the backdrop covers its parent whatever the screen's
    // size.
    backdrop->getComponent<RectTransform>()->stretchToParent();
    picture(backdrop, nullptr)->color = Color::fromHex(0x0f1d16);

    GameObject* card = element(root, "Card", {0.5f, 0.5f}, {0, 0}, {1280, 780});
    picture(card, "sprites/ui/panel.svg", ImageType::Sliced);
    label(card, "Network", {0.5f, 1}, {0, -80}, {1100, 90}, 64, content.network);
    label(card, "Kind", {0.5f, 1}, {0, -160}, {1100, 60}, 40,
          std::string("Test advert: ") + kindName(content.kind));

    if (content.kind == TestAdvertContent::Kind::Offerwall) {
        GameObject* offers = element(card, "Offers", {0.5f, 0.5f}, {0, -30}, {900, 420});
        // At most four rows are shown. The index in a row's name is the offer's index in the
        // content, and the click listeners and completeOffer find the row by it.
        for (size_t i = 0; i < content.offers.size() && i < 4; ++i) {
            GameObject* row =
                element(offers, "Offer" + std::to_string(i), {0.5f, 1}, {0, -55 - float(i) * 105}, {900, 90});
            picture(row, "sprites/ui/button.svg", ImageType::Sliced);
            auto* button = row->addComponent<Button>();
            button->disabledSprite = AssetLoaders::get<Sprite>("sprites/ui/button-disabled.svg");
            label(row, "Label", {0.5f, 0.5f}, {0, 0}, {860, 80}, 36,
                  content.offers[i].title + "   +" + std::to_string(content.offers[i].credits) + " credits");
        }
    } else {
        picture(element(card, "Picture", {0.5f, 0.5f}, {0, 0}, {860, 360}), "sprites/ads/test-advert.svg")
            ->preserveAspect = true;
    }
    label(card, "Countdown", {0.5f, 0}, {0, 120}, {1100, 60}, 44, "");
    if (content.kind == TestAdvertContent::Kind::RewardedVideo) {
        GameObject* bar = element(card, "Progress", {0.5f, 0}, {0, 60}, {860, 36});
        picture(bar, "sprites/ui/bar-frame.svg", ImageType::Sliced);
        // Smaller than its 860 by 36 frame by 12 each way, which leaves a border of 6 on every
        // side.
        GameObject* fill = element(bar, "Fill", {0.5f, 0.5f}, {0, 0}, {848, 24});
        Image* f = picture(fill, "sprites/ui/bar-fill.svg", ImageType::Filled);
        f->fillMethod = FillMethod::Horizontal;
        f->fillAmount = 0;
    }

    // A child of root and not of the card, so it sits in the corner of the screen.
    GameObject* close = element(root, "Close", {1, 1}, {-100, -100}, {120, 120});
    picture(close, "sprites/ui/button-close.svg");
    close->addComponent<Button>();

    // Added once the parts exist, because the lookups by name below search the finished tree.
    auto* screen = root->addComponent<TestAdvertScreen>();
    screen->content_ = content;
    screen->network = content.network;
    screen->kind = kindName(content.kind);
    // A negative duration counts as 0, and an offerwall has no countdown at all.
    screen->secondsLeft =
        content.kind == TestAdvertContent::Kind::Offerwall ? 0.0f : float(std::max(0.0, content.seconds));
    // An offerwall starts out finished, so update returns at once and never counts down for it.
    screen->finished = content.kind == TestAdvertContent::Kind::Offerwall;
    // One flag for each offer, including those beyond the four rows; completeOffer checks its
    // index against this size.
    screen->offerDone_.assign(content.offers.size(), false);
    screen->countdown_ = findLabel(root, "Countdown");
    if (GameObject* fill = findChild(root, "Fill")) screen->fill_ = fill->getComponent<Image>();
    screen->close_ = close;

    // The listeners hold this reference and not a plain pointer, and check it on every click, so a
    // click after the screen has gone does nothing.
    Ref<TestAdvertScreen> self = screen;
    close->getComponent<Button>()->addClickListener([self] {
        if (TestAdvertScreen* s = self.get()) s->close();
    });
    for (size_t i = 0; i < content.offers.size() && i < 4; ++i)
        if (GameObject* row = findChild(root, "Offer" + std::to_string(i)))
            row->getComponent<Button>()->addClickListener([self, i] {
                if (TestAdvertScreen* s = self.get()) s->completeOffer(int(i));
            });
    // An interstitial keeps the player watching until its countdown is over.
    close->setActive(content.kind != TestAdvertContent::Kind::Interstitial || screen->secondsLeft <= 0);
    // The close button already shows in this case, and close refuses an interstitial that is not
    // finished. A rewarded video of no length is left to the first update, which also reports it
    // to the network.
    if (content.kind == TestAdvertContent::Kind::Interstitial && screen->secondsLeft <= 0)
        screen->finished = true;
    screen->refresh();
    return root;
}

void TestAdvertScreen::update() {
    if (finished) return;
    // Unscaled time keeps the countdown running while the game's time is stopped. The lower bound
    // of 0 keeps a long frame from making it negative.
    secondsLeft = std::max(0.0f, secondsLeft - Engine::current().unscaledDeltaTime());
    if (secondsLeft > 0) {
        refresh();
        return;
    }
    // Set before the network is told. Later updates return at the top, so the end of a video is
    // reported only once.
    finished = true;
    if (content_.kind == TestAdvertContent::Kind::Interstitial) {
        if (GameObject* c = close_.get()) c->setActive(true);
    } else if (content_.kind == TestAdvertContent::Kind::RewardedVideo) {
        if (LocalAdNetwork* n = AdNetworks::findLocal(content_.network)) n->videoFinished(content_.serial);
    }
    refresh();
}

void TestAdvertScreen::close() {
    // An interstitial cannot be closed before its button shows; a video can, forfeiting its reward.
    if (content_.kind == TestAdvertContent::Kind::Interstitial && !finished) return;
    LocalAdNetwork* n = AdNetworks::findLocal(content_.network);
    // If the network still shows this advert, it is told and the object is not destroyed here. If
    // it has moved on to another serial, this screen belongs to nothing and removes itself.
    if (n && n->showingSerial() == content_.serial)
        n->screenClosed(content_.serial);
    else
        Destroy(gameObject()); // its network is gone; nothing is left to tell
}

void TestAdvertScreen::completeOffer(int index) {
    // Ignores a wrong kind, an index out of range and an offer already done, so an offer's credits
    // count once. The index needs checking because this is also a reflected handler, not just the
    // target of the row buttons.
    if (content_.kind != TestAdvertContent::Kind::Offerwall || index < 0 || index >= int(offerDone_.size()) ||
        offerDone_[size_t(index)])
        return;
    offerDone_[size_t(index)] = true;
    creditsEarned += content_.offers[size_t(index)].credits;
    // An offer beyond the fourth has no row to change, but its credits still count and are still
    // reported.
    if (GameObject* row = findChild(gameObject(), "Offer" + std::to_string(index))) {
        if (auto* b = row->getComponent<Button>()) b->interactable = false;
        if (Text* t = findLabel(row, "Label"))
            t->text = content_.offers[size_t(index)].title + "   done: +" +
                      std::to_string(content_.offers[size_t(index)].credits);
    }
    if (LocalAdNetwork* n = AdNetworks::findLocal(content_.network))
        n->offerCompleted(content_.serial, index);
    refresh();
}

void TestAdvertScreen::refresh() {
    Text* countdown = countdown_.get();
    if (!countdown) return;
    // Rounded up, so 2.1 seconds left shows 3, and 0 is not shown before the time is really over.
    int whole = int(std::ceil(secondsLeft));
    switch (content_.kind) {
    case TestAdvertContent::Kind::Interstitial:
        countdown->text = finished ? "" : "Close in " + std::to_string(whole);
        break;
    case TestAdvertContent::Kind::RewardedVideo: {
        countdown->text =
            finished ? "Reward earned: " + std::to_string(content_.rewardAmount) + " " + content_.rewardName
                     : "Reward in " + std::to_string(whole) + " s";
        if (Image* img = fill_.get())
            img->fillAmount = content_.seconds > 0 ? float(1.0 - secondsLeft / content_.seconds) : 1.0f;
        break;
    }
    case TestAdvertContent::Kind::Offerwall:
        // Credits already earned take precedence; only without them does an empty list of offers
        // matter.
        countdown->text = creditsEarned > 0         ? "Credits earned: " + std::to_string(creditsEarned)
                          : content_.offers.empty() ? "No offers today"
                                                    : "Complete an offer to earn credits";
        break;
    }
}
