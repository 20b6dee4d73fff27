#pragma once
// The local store's purchase dialog, drawn with the interface toolkit over every game canvas: the
// store's name, the product's title and description, its price, Buy and Cancel. After Buy it shows
// that the payment is being made until the store closes it. Its shade takes every touch, so the
// game below waits. One object named "StoreDialog", kept across scene loads.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <string>

class GameObject;
class Text;

struct StoreDialogContent {
    std::string store;        // "GooglePlay"
    uint64_t serial = 0;      // the store's number for this purchase
    std::string productId;    // the game's id
    std::string title, description, price;
};

class StoreDialog : public Component {
public:
    static constexpr const char* rootName = "StoreDialog";
    static constexpr int sortingOrder = 1000; // over every game canvas

    std::string productId;
    std::string price;
    bool paying = false; // Buy was pressed; the store is taking the payment

    /// Builds the dialog as a root of the persistent scene; null without an engine.
    static GameObject* open(const StoreDialogContent& content);

    /// The Buy button.
    void buy();
    /// The Cancel button.
    void cancel();
    /// Switches to the payment-in-progress look (the store calls it after Buy).
    void showPaying();

private:
    uint64_t serial_ = 0;
    Ref<GameObject> buttons_;
    Ref<Text> status_;
};
