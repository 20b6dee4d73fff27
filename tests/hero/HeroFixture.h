#pragma once
// A bare engine with the hero ("Player", PowerUps on child 0) and "Main Camera" carrying
// Initialization, over the in-memory settings store, with PlayerManeger back at its app-start
// values.

#include "hero/Initialization.h"
#include "hero/MovementPlayer.h"
#include "hero/PlayerManeger.h"
#include "hero/PowerUps.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <memory>

inline void resetPlayerManeger() {
    using P = PlayerManeger;
    P::Projectile = P::PlayerExperience = 0;
    P::TotalMagnets = P::Total2x = P::TotalShields = 0;
    P::TotalHealth = P::TotalEnergy = 0;
    P::EnemiesKilled = P::CoinsCollected = P::CoinsSpent = P::TotalScore = P::TimesPlayed = P::AnimalRescued =
        0;
    P::IAPPurchesed = 0;
    P::LevelIncreaseFactor = 100;
    P::Level = 0;
    P::HammerReady = P::FireReady = P::CollisonTest = false;
    P::LevelUnlocked = P::FireDamage = P::HammerDamage = P::TotalCoins = P::WeaponsUnlocked = 0;
    P::MagnetDuration = P::Duration2x = P::ShieldDuration = 0;
    P::Init.reset();
}

class HeroFixture : public ::testing::Test {
protected:
    HeroFixture() : engine(std::make_unique<Engine>()) {
        Log::setEcho(false);
        Prefs::use(nullptr);
        Prefs::DeleteAll();
        resetPlayerManeger();
    }
    ~HeroFixture() override {
        engine.reset();
        Prefs::DeleteAll();
        Log::setEcho(true);
    }

    /// Builds the hero and the camera; the load runs at the first frame.
    void buildScene(bool deleteSave = false) {
        GameObject* player = engine->createObject("Player");
        player->tag = "Hero";
        hero = player->addComponent<MovementPlayer>();
        GameObject* powersObject = engine->createObject("PowerUps");
        powersObject->transform().setParent(&player->transform(), false);
        powers = powersObject->addComponent<PowerUps>();
        GameObject* camera = engine->createObject("Main Camera");
        camera->tag = "MainCamera";
        init = camera->addComponent<Initialization>();
        init->player = hero;
        init->DeleteSave = deleteSave;
    }

    void loadScene(bool deleteSave = false) {
        buildScene(deleteSave);
        engine->runFrame(1.0f / 60);
    }

    /// A new engine with a fresh scene, as when the game scene is loaded again; statics stay.
    void reloadScene(bool deleteSave = false) {
        engine.reset();
        engine = std::make_unique<Engine>();
        loadScene(deleteSave);
    }

    std::unique_ptr<Engine> engine;
    MovementPlayer* hero = nullptr;
    PowerUps* powers = nullptr;
    Initialization* init = nullptr;
};
