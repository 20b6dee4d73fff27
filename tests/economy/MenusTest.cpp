// The in-level power-up and weapon menus: opening and closing, the 4 s auto-close, power-ups
// from stock, the stock labels, boss levels, the weapon choice, and the flip-book icons.

#include "../hero/CollectiblesFixture.h"
#include "hero/Miscellaneous.h"
#include "level/CameraMovement.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

using P = PlayerManeger;

// Both menus hang on one Miscellaneous component, and opening or closing one shows up in two
// places. The PowerMenu or WeaponMenu flag changes at the call itself, while the row, the menu's
// first child, is shown and hidden by the animation over the next frames. Tests therefore read the
// flag at once but run some frames before they look at the row.
class Menus : public CollectiblesFixture {
protected:
    Menus() {
        GameObject* camera = engine->createObject("Main Camera");
        camera->tag = "MainCamera";
        menus = camera->addComponent<Miscellaneous>();
        camera->addComponent<CameraMovement>();
        hero->obj = camera->getComponent<CameraMovement>();
        menus->PowerUp = player;
        menus->PowerUpSetting = menu("PowerUpSetting", "anim/ui/powerup-menu.controller.json");
        menus->WeaponSetting = menu("WeaponSetting", "anim/ui/weapon-menu.controller.json");
        // The order fixes the indices of PowerUpsGO: 0 magnet, 1 shield, 2 double. ActivatePowerup
        // counts the same three from 1, so kind 2 is the button at index 1.
        for (const char* name : {"Magnet", "Shield", "Double"}) {
            GameObject* b = child(row(menus->PowerUpSetting.get()), name);
            // The label has to be the button's first child, since stockLabel reads child 0 and
            // does not search by name.
            child(b, "Stock")->addComponent<Text>();
            menus->PowerUpsGO.push_back(b->addComponent<Button>());
        }
        // One frame is run here so that a test starts with objects the engine has already stepped
        // once.
        frames(1);
    }

    // Builds the least that the menu's animator needs: a root carrying the controller and a hidden
    // "Row" below it. The row starts inactive, so a row seen active later was shown by opening the
    // menu. It must stay child 0, because row() looks nowhere else.
    GameObject* menu(const char* name, const char* controller) {
        GameObject* m = engine->createObject(name);
        child(m, "Row")->setActive(false);
        m->addComponent<Animator>()->controller = AssetLoaders::get<AnimatorController>(controller);
        return m;
    }
    static GameObject* row(GameObject* menu) { return menu->transform().getChild(0)->gameObject(); }
    bool powerRowShown() const { return row(menus->PowerUpSetting.get())->activeSelf(); }
    bool weaponRowShown() const { return row(menus->WeaponSetting.get())->activeSelf(); }
    // Expects an index into PowerUpsGO, 0 to 2, not a power-up kind. Nothing on the way is checked
    // for null.
    std::string stockLabel(int i) const {
        return menus->PowerUpsGO[size_t(i)]->gameObject()->transform().getChild(0)->gameObject()->getComponent<Text>()->text;
    }

    Miscellaneous* menus = nullptr;
};

TEST_F(Menus, PowerMenuOpensWithStocksAndClosesByItself) {
    P::TotalMagnets = 2;
    P::TotalShields = 0;
    // 105 lies above the full stock of 100 and must still be shown as it is, not cut down. The 0
    // for shields covers the other end, where the button can't be pressed.
    P::Total2x = 105;
    menus->showPowerUpControls();
    frames(15);
    EXPECT_TRUE(menus->PowerMenu);
    EXPECT_TRUE(powerRowShown());
    EXPECT_EQ(stockLabel(0), "2");
    EXPECT_EQ(stockLabel(1), "0");
    EXPECT_EQ(stockLabel(2), "105");
    EXPECT_TRUE(menus->PowerUpsGO[0]->interactable);
    EXPECT_FALSE(menus->PowerUpsGO[1]->interactable);
    EXPECT_TRUE(menus->PowerUpsGO[2]->interactable);
    // The 15 frames already run plus 3.6 s stay just short of the 4 s wait, and the next 0.2 s
    // cross it. A change to either number has to keep the limit between the two checks.
    seconds(3.6);
    EXPECT_TRUE(menus->PowerMenu);
    seconds(0.2);
    EXPECT_FALSE(menus->PowerMenu) << "4 s after opening";
    seconds(0.2);
    EXPECT_FALSE(powerRowShown()) << "once the closing animation has played";
}

TEST_F(Menus, TheButtonClosesAndAReopenedMenuGetsItsOwnFourSeconds) {
    menus->showPowerUpControls();
    seconds(1);
    // The same call closes an open menu, well before the 4 s are over.
    menus->showPowerUpControls();
    frames(15);
    EXPECT_FALSE(menus->PowerMenu);
    EXPECT_FALSE(powerRowShown());
    seconds(1);
    menus->showPowerUpControls(); // at 2 s; the first opening's wait would end at 4 s
    // The clock is now past 4 s, so a wait left over from the first opening would have closed the
    // menu. The menu closes only after the next step, at 2.5 + 1.6 = 4.1 s from its reopening.
    seconds(2.5);
    EXPECT_TRUE(menus->PowerMenu);
    seconds(1.6);
    EXPECT_FALSE(menus->PowerMenu);
}

// Each case opens the menu, uses one power-up halfway through the 4 s wait, and then lets that
// wait run out. Stock, stored value, running power-up and its visual on the hero are compared with
// the table.
TEST_F(Menus, UsingAPowerUpTakesOneFromStockAndClosesTheMenu) {
    struct Case {
        int kind;
        int stock;
        int stockAfter;
        bool on;
        const char* key;
    };
    const Case cases[] = {
        {2, 3, 2, true, "TotalShields"}, {2, 0, 0, false, "TotalShields"}, {1, 1, 0, true, "TotalMagnets"},
        {3, 100, 100, true, "Total2x"}, // a full stock is not lowered, the power-up still starts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stock " << c.stock);
        // Switches off what the case before started. The first case leaves the shield on, and the
        // second, with no shields in stock, expects it off.
        for (int i = 0; i < 3; ++i) powers->disablePowerUps(i);
        Prefs::DeleteAll();
        // Points at the static counter itself, so the same pointer sets the stock before the use
        // and reads it back afterwards.
        int* stock = c.kind == 1 ? &P::TotalMagnets : c.kind == 2 ? &P::TotalShields : &P::Total2x;
        *stock = c.stock;
        powers->ShieldTime = powers->MagnetTime = powers->TimeOut2x = 30;
        menus->showPowerUpControls();
        seconds(2);
        menus->ActivatePowerup(c.kind);
        EXPECT_FALSE(menus->PowerMenu) << "closed at once";
        EXPECT_EQ(*stock, c.stockAfter);
        // Where the stock stays the same nothing has to be written, and the preferences were
        // emptied above, so the stored value is compared only after a change.
        if (c.stock != c.stockAfter) {
            EXPECT_EQ(Prefs::GetInt(c.key), c.stockAfter);
        }
        const bool on = c.kind == 1 ? powers->Magnet : c.kind == 2 ? powers->Shield : powers->power2x;
        EXPECT_EQ(on, c.on);
        // The visuals have an order of their own: 0 shield, 1 magnet, 2 double. Kind 1 therefore
        // maps to visual 1, but kind 2 to visual 0.
        EXPECT_EQ(visual(c.kind == 1 ? 1 : c.kind == 2 ? 0 : 2)->activeSelf(), c.on);
        // By now 2 + 2.5 s have gone by since the opening. A wait that toggled the menu instead of
        // closing it would have opened it again here.
        seconds(2.5); // past the pending auto-close, which finds the menu closed
        EXPECT_FALSE(menus->PowerMenu);
    }
    // The loop leaves the menu closed, so a bare toggle has to open it.
    menus->ActivatePowerup(7);
    EXPECT_TRUE(menus->PowerMenu) << "any other kind only toggles the menu";
}

TEST_F(Menus, NoPowerMenuOnBossLevels) {
    // At 9 the request is dropped and the flag stays false. At 10, the very next level, the same
    // call opens the menu, which places the limit exactly.
    LevelManeger::CurrentLevel = 9;
    menus->showPowerUpControls();
    EXPECT_FALSE(menus->PowerMenu);
    LevelManeger::CurrentLevel = 10;
    menus->showPowerUpControls();
    EXPECT_TRUE(menus->PowerMenu);
}

TEST_F(Menus, WeaponChoiceSelectsStoresAndClosesTheWeaponMenu) {
    Initialization* init = menus->gameObject()->addComponent<Initialization>();
    init->ShootFire = engine->createObject("ShootFire");
    init->ShootHammer = engine->createObject("ShootHammer");
    menus->showWeaponControls();
    frames(15);
    EXPECT_TRUE(menus->WeaponMenu);
    EXPECT_TRUE(weaponRowShown());
    // The choice is made on the hero, not on the menu, and still has to do three things: store the
    // projectile, swap the two shoot objects and close the open weapon menu.
    hero->setPower(1);
    frames(15);
    EXPECT_EQ(P::Projectile, 1);
    EXPECT_EQ(Prefs::GetInt("Selected_bullet"), 1);
    EXPECT_FALSE(init->ShootFire->activeSelf());
    EXPECT_TRUE(init->ShootHammer->activeSelf());
    EXPECT_FALSE(menus->WeaponMenu);
    EXPECT_FALSE(weaponRowShown());

    menus->showWeaponControls();
    seconds(4.1);
    EXPECT_FALSE(menus->WeaponMenu) << "closes by itself after 4 s";
}

TEST_F(Menus, FlipBookIconsShowTheFrameOfTheMomentAtItsSize) {
    auto icon = [&](const char* name) {
        GameObject* g = engine->createObject(name);
        g->addComponent<RectTransform>();
        return Ref<Image>(g->addComponent<Image>());
    };
    // Six icons share three sets of frames: 0 and 3 show Magnet, 1 shows Shield and 2 shows
    // CoinMultiplyer. Icon 4 is switched off below to show that inactive ones are skipped.
    for (int i = 0; i < 6; ++i) menus->PowerUps.push_back(icon("PowerIcon"));
    menus->Weapons = {icon("Hammer"), icon("Fire")};
    auto frameOf = [](const char* path) { return AssetLoaders::get<Sprite>(path); };
    menus->Magnet = {frameOf("sprites/pickups/icon-magnet-1.svg"), frameOf("sprites/pickups/icon-magnet-2.svg")};
    menus->Shield = {frameOf("sprites/pickups/icon-shield-1.svg"), frameOf("sprites/pickups/icon-shield-2.svg")};
    menus->CoinMultiplyer = {frameOf("sprites/pickups/icon-2x-1.svg"), frameOf("sprites/pickups/icon-2x-2.svg")};
    menus->HammerWeapon = {frameOf("sprites/pickups/icon-hammer-1.svg")};
    menus->FireWeapon = {};
    menus->framesPerSecond = 2;
    menus->PowerUps[4]->gameObject()->setActive(false);
    // If the sprites failed to load, the comparisons below would match null with null and pass, so
    // the test stops here instead.
    for (auto& f : menus->Magnet) ASSERT_TRUE(f);

    frames(1);
    // Repeats the choice of frame: level time times frames per second, cut to a whole number,
    // modulo the number of frames. At 0.1 s that is int(0.2) % 2 = 0, at 0.6 s int(1.2) % 2 = 1.
    const int now = int(Time::timeSinceLevelLoad() * 2) % 2;
    EXPECT_EQ(menus->PowerUps[0]->sprite.ptr, menus->Magnet[size_t(now)].ptr);
    EXPECT_EQ(menus->PowerUps[3]->sprite.ptr, menus->Magnet[size_t(now)].ptr);
    EXPECT_EQ(menus->PowerUps[1]->sprite.ptr, menus->Shield[size_t(now)].ptr);
    EXPECT_EQ(menus->PowerUps[2]->sprite.ptr, menus->CoinMultiplyer[size_t(now)].ptr);
    EXPECT_EQ(menus->PowerUps[4]->sprite.ptr, nullptr) << "an inactive icon is left as it is";
    EXPECT_EQ(menus->Weapons[0]->sprite.ptr, menus->HammerWeapon[0].ptr);
    EXPECT_EQ(menus->Weapons[1]->sprite.ptr, nullptr) << "no frames, nothing shown";
    const glm::vec2 size = menus->Magnet[size_t(now)]->pixelSize();
    EXPECT_EQ(menus->PowerUps[0]->getComponent<RectTransform>()->sizeDelta, size);
    // Half a second is exactly one picture at 2 per second, so with two pictures the index must
    // have changed.
    seconds(0.5);
    const int later = int(Time::timeSinceLevelLoad() * 2) % 2;
    EXPECT_NE(later, now);
    EXPECT_EQ(menus->PowerUps[0]->sprite.ptr, menus->Magnet[size_t(later)].ptr);
}

TEST_F(Menus, PanelCirclesSpinOnlyWhileShownAndOnRealTime) {
    GameObject* shown = engine->createObject("Circle");
    GameObject* hidden = engine->createObject("Hidden");
    GameObject* levelUp = engine->createObject("Glow");
    hidden->setActive(false);
    menus->LevelClearCircle = shown;
    menus->GameOverCircle = hidden;
    menus->LevelupCircle = levelUp;
    frames(10);
    // Ten frames turn a shown circle by 20 degrees, 2 per frame, while the hidden one stays at 0.
    EXPECT_NEAR(shown->transform().localAngleZ(), 20, 0.01);
    EXPECT_NEAR(hidden->transform().localAngleZ(), 0, 0.01);
    // The reward and level-up panels stop play; their circles keep turning at the same pace.
    Time::setTimeScale(0);
    frames(10);
    Time::setTimeScale(1);
    // This circle was shown in both halves: 20 degrees with time running and 20 more with the time
    // scale at 0. Had it followed scaled time, it would have stopped at 20.
    EXPECT_NEAR(levelUp->transform().localAngleZ(), 40, 0.01);
}

} // namespace
