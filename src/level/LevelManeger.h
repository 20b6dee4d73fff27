#pragma once
// The level controller on "Main Camera": loads the level templates, starts a level as a copy of
// its template, runs the actions trigger zones ask for (LvlToSub), completes a level with its
// stars, coins and unlock, moves on to the next level, returns to the map, and restarts or
// revives through one reset procedure.
//
// Scene layout it relies on: "Canvas" has the in-level control layer as child 0; "HUD" has the
// boss health bar as its last child; the game-over panel's child 1 is its content (content child
// 1 the revive buttons: 0 video, 1 paid with the cost label as its child 0; content child 2's
// child 0 the score label) and its child 2 the countdown label; this object's children 0 and 1
// are the morning and evening overlays. GameCompletePopUp's first label (depth first) is its
// message and the label of its first labelled button is the button label.

#include "hero/PlayEvents.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"

#include <glm/vec3.hpp>
#include <string>
#include <vector>

class Button;
class CameraMovement;
class Initialization;
class MovementPlayer;
class Text;

// Who applies the time of day: the four callers differ a little in overlays and glow start.
enum class DayCaller { StartLevel, NextLevel, Revive, SwapLevel };

class LevelManeger : public Component {
public:
    bool GameOverMenuNew = false; // the game-over flow with the countdown panel
    bool IntrestedInRevive = false;
    Asset<Sprite> EnemyHealthBarSprite, EnemyHealthBarSpriteBack;
    Ref<CameraMovement> CamObj;
    Ref<GameObject> CurrentObject; // the trigger zone whose action is pending
    Ref<GameObject> LevelCompletePop;
    Ref<GameObject> ObjectivePopUp;
    Ref<GameObject> TutorialPopUp;
    Ref<GameObject> ShopPopup, SettingPopup;
    int actionNumber = 0; // the pending action, 1..6
    static inline Ref<LevelManeger> instance;
    Ref<GameObject> Action;              // the action button
    Ref<Button> Objective;               // interactable once the objective items are collected
    glm::vec3 MainBgSize{1.0f};          // background scale while the map is shown
    int ReviveCost = 100;                // coins for the next paid revive
    std::vector<int> ObjectiveNumber;    // objective items needed, by level index
    std::vector<Ref<GameObject>> Levels; // templates; the scene fixes how many
    Ref<GameObject> GameCompletePopUp;
    int Adfrequency = 2; // an interstitial every Adfrequency-th ad break
    int FinalLevel = 0;  // playable levels + 1
    Ref<Text> ScoreText;
    std::string CompleteObjectiveText; // shown when the finish gate is used too early
    std::string FinishIncompleteText;  // shown when the finish flag is reached too early
    Ref<GameObject> CurrentLevelClone;
    static inline int RetryFrequency = 0;
    int totalObjectiveCompleted = 0;                         // animals freed while the scene lives
    static inline int launchOnStart = -1;  // a level index to start as soon as the levels are loaded (--level)
    static inline int CurrentLevel = 0;                      // 0-based; the player sees CurrentLevel + 1
    std::vector<int> NightLevel, MorningLevel, EveningLevel; // 1-based level numbers
    Color Evening, Morning, Night;
    Ref<CameraMovement> objC;
    glm::vec3 PlayerStartPosition{0.0f};
    Ref<GameObject> LevelIncompletePopUp;
    Ref<GameObject> GameOverPopUp, GameOverMenu;
    Ref<GameObject> PausePopUp;
    Ref<GameObject> BuyCoinsPopup;
    Ref<GameObject> MapScreen;
    Ref<GameObject> FreeCoin;
    std::vector<Ref<GameObject>> Stars; // the three star images of the level-complete panel
    int localStarTargetEnemy = 0;       // enemies killed in this attempt
    int LocalStarTargetCoins = 0;       // coins picked up in this attempt
    int LocalStarTargetObjectives = 0;  // animals freed, as counted at completion
    std::vector<int> StarTargetEnemy;   // by level index: kills (or rescues) for the third star
    std::vector<int> StarTargetCoins;   // by level index: coins for the second star
    float GlowTime = 0;                 // s
    bool NightLevelOn = false;
    Ref<GameObject> Glow;
    float YMaxlimtGlow = 0, YMinlimtGlow = 0, XMaxlimtGlow = 0, XMinlimtGlow = 0; // world units
    int GlowUnitNumber = 0;
    bool Revieved = false;      // a checkpoint revive is due
    int Revive = 0;             // revives used in this attempt
    Ref<GameObject> Checkpoint; // the last checkpoint reached, or none
    Ref<Button> RewardAdBtn;
    int glownum = 0;
    float Timmer = 0; // frames of the game-over countdown

    void awake() override;
    void start() override;
    void update() override;

    /// Starts the level CurrentLevel (the map has set it).
    void StartLevel();
    /// Runs the pending action actionNumber: 1 door, portal or sub-level passage, 2 free an
    /// animal, 3 finish, 4 game over by falling, 5 objective item, 6 finish gate; others nothing.
    void LvlToSub();
    /// From the level-complete panel: the next level, or the end-of-game or rate panel.
    void NextLevel();
    /// Leaves the level for the level map.
    void Map();
    /// Restarts the current level from its start.
    void RestartLevel();
    /// Starts the app again from the splash.
    void restartLevel();
    /// The shared reset: a checkpoint revive when Revieved is set, else a full restart.
    void revive();
    /// Hides the level-1 tutorial hint.
    void Tutorial();
    /// Opens the game's store page, then goes to the map.
    void Rate();
    /// Closes the end-of-game / rate panel.
    void NotRateNow();
    /// The back key, once per frame: closes the top panel, pauses or resumes a running level,
    /// leaves a finished or lost level for the map, and leaves the bare map for the start menu.
    void BackUpdate();

    /// Shows the game-over panel that fits the mode: the classic panel, the countdown panel when
    /// a checkpoint allows a revive, or straight the game-over menu.
    void GameoverMenuSwap();
    /// A revive button: 1 a rewarded video, 2 coins at ReviveCost (doubled after each); others nothing.
    void StartRevive(int kind);
    /// Asks for a rewarded video; its reward sets Revieved and the next frame revives.
    void ShowRewardedAd();
    /// Revives at the checkpoint at once, without a video and without counting it in Revive.
    void VideoRevive();
    /// The not-enough-coins panel: 1 opens the in-level shop, 2 closes; other values nothing.
    void HandlePopup(int choice);
    /// An ad break: calls counted since the app started; every Adfrequency-th shows an interstitial.
    void showAds();
    /// The game-over panel's score label and its revive buttons, usable only with a checkpoint
    /// (the video one only while a rewarded video is available).
    void showGameOverDetails() const;
    void showVideoRevive() const;
    /// Time of day again when the hero comes back out of a sub-level.
    void applyTimeOfDayAfterSubLevel();

    Routine LoadLevels();
    void endAtLastShippedLevel();
    Routine StarUnlock(int stars);
    Routine lateFun();
    Routine LevelIncomplete(std::string message);
    /// The door delay: waits 0.45 s of game time, then runs the door's passage.
    Routine DoorAnimation(Ref<GameObject> door);

    /// The world background for CurrentLevel by its index band (0-8, 10-18, 20-38; others keep
    /// theirs), then ChangeBG(1).
    void chooseWorldBackground();
    /// The time of day of level number CurrentLevel + 1, in the caller's variant: background
    /// tint, the two overlays and, on night levels, the glow.
    void applyTimeOfDay(DayCaller caller);
    /// One glow wave: counts it in glownum, spawns GlowUnitNumber + glownum particles around the
    /// hero on a night level while Playing, and keeps the waves coming while NightLevelOn.
    void glowOn();
    /// Waits GlowTime real seconds, then the next glow wave if the night still runs.
    Routine showGlow();
    /// A revive's glow: one wave after 3 s of game time.
    Routine glowLater();

    /// A template is loaded for that level index.
    bool hasLevel(int index) const;
    /// Level number index + 1 is a multiple of ten.
    static bool isBossLevel(int index) { return (index + 1) % 10 == 0; }

private:
    // What play tells the level; only the live controller answers.
    Signal::Connection killed_ = PlayEvents::enemyKilled().connect([this] {
        if (instance.get() == this) localStarTargetEnemy += 1;
    });
    Signal::Connection coinTaken_ = PlayEvents::coinTaken().connect([this] {
        if (instance.get() == this) LocalStarTargetCoins += 1;
    });
    Signal::Connection heroDefeated_ = PlayEvents::heroDefeated().connect([this] {
        if (instance.get() != this) return;
        GameoverMenuSwap();
        showGameOverDetails();
    });

    void completeLevel();
    int starsEarned();
    void freeAnimal();
    void pickObjectiveItem();
    void useFinishGate();

    MovementPlayer* hero() const;
    Initialization* init() const;
    void show(const Ref<GameObject>& panel, bool on) const;
    void showAction(bool on) const;
    void askOfferwallCredits();
    void showStars(int count) const;
    void showCanvasControls() const;
    void hideBossBar() const;
    void refreshBars() const;
    void refillHero() const;
    void faceForward() const;
    void disablePowerUps() const;
    void moveHeroTo(glm::vec3 position) const;
    void stopHeroWalking() const;
    void heroIdle() const;
    void setHeroKinematic(bool on) const;
    void setReviveCostLabel() const;
    void resetCountdownLabel();
    void setCoinLabel(int value) const;
    void setCameraLimits() const;
    void playMusic(int cue) const;
    void playSound(int cue) const;
    void stopMusic() const;
    void showGameComplete(const std::string& message, const std::string& button) const;
    /// Replaces the level clone; true when the level marks the hero's start (PlayerStartPosition set).
    bool spawnLevel();
    int needAt(const std::vector<int>& table, const char* name, int index) const;
    void backOnMap();
    void backPaused();
    void backPlaying();
    bool closeShop() const;
    void resumeMusic() const;
    void leaveLostLevel();
    void gameOverBack();
    void useDoor();
    void gameOverByFalling();
    void countdownStep();
    void setCountdownLabel(const char* text) const;
    void showClassicButtons(bool on) const;

    bool levelDone_ = false;            // completion already ran in this attempt
    Ref<GameObject> lastObjectiveItem_; // the item picked last, so a second notice does not count it twice
    RoutineHandle incompleteRoutine_;
};
