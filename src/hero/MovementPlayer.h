#pragma once
// The hero's component on the object "Player" (tag "Hero", layer 9). Walking moves the transform
// directly while the rigid body's gravity and jump speed own the vertical axis. Split by concern:
// MovementPlayer.cpp (walking, jumping, facing), MovementPlayerContacts.cpp (landing, springs, the
// camera's zoom request), MovementPlayerCombat.cpp (shots, energy, damage, flashes, death).

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <vector>

class PowerUps;

class Animator;
class CameraMovement;
class Initialization;
class Rigidbody;
class Text;

class MovementPlayer : public Component {
public:
    float movementSpeed = 10;   // walking speed of the on-screen buttons, units per second
    float trampolinPower = 100; // upward speed given by a heavy spring, units per second
    float jumpPower = 100;      // upward take-off speed of a jump, units per second
    std::vector<Ref<GameObject>> SpritesParts; // body parts tinted by the damage flash
    float TrampolinLight = 3;       // extra take-off speed of a light spring over jumpPower
    float EnergyRechargeTime = 3;   // scaled seconds per energy unit regained
    float ShootDelayTime = 0.5f;    // scaled seconds of shot cool-down
    bool back = false;              // walking back
    bool jump = false;              // airborne; no jump starts while set
    bool shoot = false;             // shot cool-down running
    float HurtDelay = 1.4f;         // real seconds the hero passes through enemies after a hit
    bool forward = false;           // walking forward
    bool flipped = false;           // facing back (mirrored)
    int CoinsCount = 0;             // coins picked up in this attempt
    Ref<GameObject> BonusLevel;     // the bonus room a heavy spring leads into
    float SpringDelay = 0;          // real seconds between touching a heavy spring and the launch
    bool EnergyUpdate = true;       // no energy recharge chain is running
    bool SpringLight = false;       // inside a light spring's zone
    Ref<Text> CoinsText;            // the in-level coin counter
    bool IsSpring = false;          // a heavy-spring contact is being handled
    int HealthCount = 0;
    int EnergyCount = 0;
    std::vector<Ref<GameObject>> bullet; // projectile templates by weapon kind
    Ref<Animator> anim;
    Ref<CameraMovement> obj;
    Ref<GameObject> shootPos;       // where projectiles appear
    bool collidedLeft = false;      // forward walking is blocked
    bool collidedRight = false;     // backward walking is blocked
    static inline int Score = 0;    // score of the current attempt
    std::vector<int> Energy;        // energy cost of one shot by weapon kind
    float MaxHeightZoom = 0;        // hero height above which the camera zooms out, units
    bool alive = true;
    Ref<Initialization> init;
    int DieHash = 0;                // id of the animation trigger "Die"
    Ref<Rigidbody> rb;
    float MySpeed = 5;              // kept for old scenes: keys now walk through the buttons, at movementSpeed

    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(Collision& collision) override;
    void onCollisionStay(Collision& collision) override;
    void onCollisionExit(Collision& collision) override;

    /// Walk control: 1 forward (toggles), 2 stop forward, 3 back (toggles), 4 stop back.
    void move(int m);
    /// Starts a jump when grounded and alive.
    void jumping();
    /// Button state only: 0 sets forward, 1 back, 2 jump.
    void movement(int a);
    /// Mirrors the hero to face the other way.
    void flip();

    /// One shot of the selected weapon when energy and the cool-down allow.
    void shooting();
    /// A hit of `damage` from `source`, or the shield's answer to it; the reward is paid when the
    /// shield kills the source.
    void takeDamage(int damage, GameObject* source, int ExperienceContained, int ScoreContained);
    /// Adds health when it fits under the total; nothing otherwise.
    void healthRegen(int Regen);
    /// A short red flash (the portal).
    void BlinkAway();
    /// Weapon menu choice: selects weapon kind a (0 fire ball, 1 hammer) and closes the menu.
    void setPower(int a);
    /// A landed hit's hurt window is running: further hits do not land.
    bool hurtWindow() const { return hurtWindow_; }
    /// Ends a running hurt window at once (the level controller's resets); the layers are theirs.
    void endHurtWindow();
    /// A won level: the hero stands, and takes no walking, jumps or hits whatever input is still
    /// held, until the level controller starts the next attempt (false).
    void standDown(bool on);
    bool stoodDown() const { return stoodDown_; }

    /// The spring launch into the bonus room (heavy spring).
    Routine SpringJump(Ref<GameObject> spring);

    /// The hero's power-ups (on its child 0), found once and held.
    PowerUps* powerUps();

private:
    Ref<PowerUps> powerUps_;
    void walkBy(float dx) const;
    void setAnimFloat(const char* name, float value) const;
    void setAnimBool(const char* name, bool value) const;
    void setAnimTrigger(const char* name) const;
    void playAnimState(const char* name) const;
    void playSound(int cue) const;
    void land();
    void lightBounce(int cue);

    void DecreseEnergy();
    void shootDelay();
    void deathSequence();
    Routine IncreaseEnergy();
    Routine ShootBulletDelay();
    Routine collTest();
    bool insideEnemy() const;
    Routine Blimp(int flashes);
    Routine FireballEnable(Ref<GameObject> fire);
    Routine Gameover();
    void gameoverShown();

    bool stoodDown_ = false;  // the level is won
    bool hurtWindow_ = false; // a landed hit's window is open
    int hurtWindowId_ = 0;    // the latest window; an older one ending leaves the layers alone
};
