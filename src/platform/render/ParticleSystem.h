#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"

#include <glm/vec2.hpp>
#include <vector>

/// Simple particles: emitted over time or in bursts from a circle, moving in a cone, fading
/// from a start colour to an end colour and scaling over their life.
class ParticleSystem : public Component {
public:
    float duration = 5;           // s of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    glm::vec2 lifetime{1, 1};     // s, min and max
    glm::vec2 speed{1, 2};        // units/s, min and max
    glm::vec2 size{0.1f, 0.2f};   // units, min and max
    Color startColor;
    Color endColor{1, 1, 1, 0};   // colour at the end of life
    float endSize = 1;            // size at the end of life, times the start size
    glm::vec2 gravity{0, 0};      // units/s²
    float emissionRate = 10;      // particles per second while playing
    int burstCount = 0;           // emitted at once on play
    float direction = 90;         // degrees, 0 along +x, 90 up
    float spread = 30;            // degrees, the cone's full width; 360 all ways
    float shapeRadius = 0;        // units, emission disc
    int maxParticles = 200;
    Asset<Sprite> sprite;         // none: a soft round dot
    int sortingOrder = 30;        // effects band
    bool worldSpace = true;       // particles stay put when the emitter moves
    bool unscaledTime = false;    // run on while the game is paused

    void awake() override;
    void update() override;

    void play();
    void stop();                  // emission stops; living particles finish their life
    void clear();
    void emit(int count);
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// Advances the simulation by dt seconds (update calls it; tests may too).
    void simulate(float dt);

    struct Particle {
        glm::vec2 position, velocity;  // world (or local when !worldSpace)
        float age, lifetime, size;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    /// The picture particles use when no sprite is set.
    static const Sprite* defaultDot();

private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;          // s into the current cycle
    float emitDebt_ = 0;      // fractional particles owed to the rate
};
