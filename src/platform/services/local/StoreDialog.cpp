/*
 * Asks the player about one purchase and carries the answer back to the local store. open() builds
 * the whole tree at once, with the status text hidden where the buttons are, and puts a
 * StoreDialog on the root that knows the purchase's serial. buy() and cancel() answer the store
 * only while it is asking about that serial; otherwise the dialog destroys itself. showPaying()
 * swaps the buttons for the status text and sets `paying`, which makes further presses do nothing.
 */
#include "platform/services/local/StoreDialog.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Font.h"
#include "platform/services/local/StoreLocal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

// serial_, buttons_ and status_ are not listed here; open() fills them after it adds the
// component.
REFLECT_COMPONENT(StoreDialog) {
    t.field("productId", &StoreDialog::productId);
    t.field("price", &StoreDialog::price);
    t.field("paying", &StoreDialog::paying);
    t.handler("buy", &StoreDialog::buy);
    t.handler("cancel", &StoreDialog::cancel);
}

namespace {

const Color ink = Color::fromHex(0x3e2723);
const Color light = Color::fromHex(0xfff8e1);
const Color muted = Color::fromHex(0x6d4c41);
const Color shade{0.11f, 0.07f, 0.05f, 0.72f};

GameObject* node(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                 glm::vec2 size) {
    return ui::node(parent, name, ui::Place::at(anchor, position, size));
}

Image* picture(GameObject* g, const char* sprite, bool sliced) {
    return ui::picture(g, {sprite, sliced ? ImageType::Sliced : ImageType::Simple, !sliced});
}

Text* label(GameObject* parent, const std::string& name, glm::vec2 position, glm::vec2 size, int fontSize,
            Color color, const std::string& text, bool bold) {
    return ui::label(parent, name, text, ui::Place::centred(position, size),
                     {.fontSize = fontSize, .color = color, .bold = bold});
}

Button* button(GameObject* parent, const std::string& name, glm::vec2 position, const char* sprite,
               const char* pressed, const std::string& text, Color textColor) {
    // The outline goes by comparing the colour with `light`: Buy gets one, Cancel in ink does not,
    // and a new light shade would not either.
    const ui::ButtonLook look{{sprite, ImageType::Sliced}, pressed, ui::Place::centred({0, 5}, {360, 110}),
                              {.fontSize = 48, .color = textColor, .bold = true, .outline = textColor == light}};
    return ui::button(parent, name, text, ui::Place::centred(position, {400, 140}), look);
}

// Which local store to tell: the one in use, if it is a local one.
LocalStore* localStore() {
    // Null when the store in use is of another kind; both callers test for that.
    return dynamic_cast<LocalStore*>(&Store::current());
}

} // namespace

GameObject* StoreDialog::open(const StoreDialogContent& c) {
    if (!Engine::exists()) return nullptr;
    Engine& engine = Engine::current();
    GameObject* root = engine.createObject(rootName, &engine.persistentScene());
    root->addComponent<RectTransform>();
    root->addComponent<Canvas>()->sortingOrder = sortingOrder;
    root->addComponent<CanvasScaler>();

    GameObject* backdrop = node(root, "Shade", {0.5f, 0.5f}, {0, 0}, {0, 0});
    backdrop->getComponent<RectTransform>()->stretchToParent();
    backdrop->addComponent<Image>()->color = shade;

    GameObject* card = node(root, "Card", {0.5f, 0.5f}, {0, -20}, {1100, 700});
    picture(card, "sprites/ui/panel.svg", true);
    GameObject* bar = node(card, "StoreBar", {0.5f, 1}, {0, -70}, {1000, 100});
    picture(bar, "sprites/shop/store-bar.svg", true);
    label(bar, "Store", {40, 0}, {900, 80}, 40, light, c.store == "GooglePlay" ? "Google Play" : c.store, true)
        ->gameObject()
        ->addComponent<Outline>();
    picture(node(bar, "Bag", {0, 0.5f}, {70, 0}, {80, 80}), "sprites/shop/store-bag.svg", false);

    label(card, "Title", {0, 150}, {1000, 90}, 52, ink, c.title, true);
    label(card, "Description", {0, 70}, {1000, 70}, 38, muted, c.description, false);
    GameObject* priceTag = node(card, "PriceTag", {0.5f, 0.5f}, {0, -30}, {420, 110});
    picture(priceTag, "sprites/shop/price-tag.svg", true);
    label(priceTag, "Price", {0, 4}, {380, 90}, 56, ink, c.price, true);

    GameObject* buttons = node(card, "Buttons", {0.5f, 0.5f}, {0, -200}, {1000, 160});
    Button* buy = button(buttons, "Buy", {230, 0}, "sprites/ui/button.svg", "sprites/ui/button-pressed.svg",
                         "Buy", light);
    Button* cancel = button(buttons, "Cancel", {-230, 0}, "sprites/ui/button-disabled.svg",
                            "sprites/ui/button-pressed.svg", "Cancel", ink);
    // Sits at the same height as the buttons, 200 below the card's middle, so only one of the two
    // may be active at a time.
    Text* status = label(card, "Status", {0, -200}, {1000, 90}, 44, ink, "Processing payment...", true);
    status->gameObject()->setActive(false);

    auto* dialog = root->addComponent<StoreDialog>();
    dialog->productId = c.productId;
    dialog->price = c.price;
    dialog->serial_ = c.serial;
    dialog->buttons_ = buttons;
    dialog->status_ = status;
    // The listeners keep a Ref, so a press that comes after the dialog has gone finds null and
    // does nothing.
    Ref<StoreDialog> self = dialog;
    buy->addClickListener([self] {
        if (StoreDialog* d = self.get()) d->buy();
    });
    cancel->addClickListener([self] {
        if (StoreDialog* d = self.get()) d->cancel();
    });
    return root;
}

void StoreDialog::buy() {
    if (paying) return;
    // The serial has to match: if this dialog was opened for purchase 7 and the store has gone on
    // to 8, a press here must not pay for 8.
    if (LocalStore* store = localStore(); store && store->askingSerial() == serial_)
        store->answer(serial_, true);
    else
        Destroy(gameObject()); // its store is gone; nobody waits for the answer
}

void StoreDialog::cancel() {
    // Once the payment is being made it can no longer be canceled from here.
    if (paying) return;
    if (LocalStore* store = localStore(); store && store->askingSerial() == serial_)
        store->answer(serial_, false);
    else
        Destroy(gameObject());
}

void StoreDialog::showPaying() {
    // Nothing here sets this back to false: from now on the dialog waits for the store to close
    // it.
    paying = true;
    if (GameObject* b = buttons_.get()) b->setActive(false);
    if (Text* t = status_.get()) t->gameObject()->setActive(true);
}
