#pragma once
// The level fixture with the game-over panel complete (the score box and the classic-mode restart
// and home buttons as content children 2, 3 and 4), the not-enough-coins panel, the countdown mode
// on as in the game scene, and the countdown label at its scene value "5".

#include "LevelFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Time.h"

#include <memory>

class Failure : public LevelFixture {
protected:
    Failure() {
        GameObject* content = gameOver->transform().getChild(1)->gameObject();
        scoreLabel = label(child(content, "ScoreBox"), "Score");
        restart = child(content, "Restart");
        home = child(content, "Home");
        video = content->transform().find("Revives/VideoRevive")->gameObject()->getComponent<Button>();
        paid = content->transform().find("Revives/PaidRevive")->gameObject()->getComponent<Button>();
        buyCoins = child(gameOver->transform().parent()->gameObject(), "BuyCoinsPopup", false);
        level->BuyCoinsPopup = buyCoins;
        level->GameOverMenuNew = true;
        countdown->text = "5";
    }

    static std::shared_ptr<AudioClip> tone() {
        auto clip = std::make_shared<AudioClip>();
        clip->setSamples(std::vector<int16_t>(AudioClip::sampleRate, 1000)); // 1 s
        clip->loops = true;
        return clip;
    }
    void reachCheckpoint() {
        level->Checkpoint = inLevel("Section1/Checkpoint");
        ASSERT_TRUE(level->Checkpoint);
    }
    void moveHero(glm::vec3 at) { player->transform().setPosition(at); }

    Text* scoreLabel = nullptr;
    GameObject *restart = nullptr, *home = nullptr, *buyCoins = nullptr;
    Button *video = nullptr, *paid = nullptr;
};
