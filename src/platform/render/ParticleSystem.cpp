/*
 * Emits particles and moves them with plain Euler steps. Each update passes scaled or unscaled
 * frame time to simulate(), which ages, moves and removes particles first and then, while playing,
 * emits new ones at the set rate. Stopping halts only that emission, so living particles still run
 * out their life. Both the burst in play() and the steady rate go through emit(), which enforces
 * maxParticles.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

REFLECT_COMPONENT(ParticleSystem) {
    t.field("duration", &ParticleSystem::duration);
    t.field("looping", &ParticleSystem::looping);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("lifetime", &ParticleSystem::lifetime);
    t.field("speed", &ParticleSystem::speed);
    t.field("size", &ParticleSystem::size);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("endColor", &ParticleSystem::endColor);
    t.field("endSize", &ParticleSystem::endSize);
    t.field("gravity", &ParticleSystem::gravity);
    t.field("emissionRate", &ParticleSystem::emissionRate);
    t.field("burstCount", &ParticleSystem::burstCount);
    t.field("direction", &ParticleSystem::direction);
    t.field("spread", &ParticleSystem::spread);
    t.field("shapeRadius", &ParticleSystem::shapeRadius);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("sprite", &ParticleSystem::sprite);
    t.field("sortingOrder", &ParticleSystem::sortingOrder);
    t.field("worldSpace", &ParticleSystem::worldSpace);
    t.field("unscaledTime", &ParticleSystem::unscaledTime);
    t.handler("play", &ParticleSystem::play);
    t.handler("stop", &ParticleSystem::stop);
    t.handler("clear", &ParticleSystem::clear);
    t.handler("emit", &ParticleSystem::emit);
}

const Sprite* ParticleSystem::defaultDot() {
    static std::shared_ptr<Sprite> dot = [] {
        PixelImage img(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float dx = (float(x) + 0.5f - 32) / 32, dy = (float(y) + 0.5f - 32) / 32;
                float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                a = a * a * (3 - 2 * a);  // smooth falloff
                img.at(x, y) = (uint32_t(a * 255.0f + 0.5f) << 24) | 0xffffffu;
            }
        return Sprite::fromPixels(std::move(img), "particle dot", 64);
    }();
    return dot.get();
}

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::update() {
    Engine& e = Engine::current();
    simulate(unscaledTime ? e.unscaledDeltaTime() : e.deltaTime());
}

void ParticleSystem::play() {
    // Calling this while already playing changes nothing; after a stop it starts a new cycle and
    // repeats the burst, leaving living particles alone.
    if (!playing_) {
        playing_ = true;
        time_ = 0;
        emitDebt_ = 0;
        if (burstCount > 0) emit(burstCount);
    }
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    glm::vec3 origin3 = worldSpace ? transform()->position() : glm::vec3(0.0f);
    glm::vec2 origin{origin3.x, origin3.y};
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        Particle p;
        // The square root spreads points evenly over the disc: a quarter of its area lies within
        // half the radius, and a random 0.25 gives exactly 0.5.
        float r = shapeRadius * std::sqrt(Random::value());
        float a = Random::range(0.0f, 6.2831853f);
        p.position = origin + glm::vec2(std::cos(a), std::sin(a)) * r;
        // Direction 90 with spread 30 gives headings from 75 to 105 degrees.
        float heading = (direction + Random::range(-spread / 2, spread / 2)) * 3.14159265f / 180.0f;
        p.velocity = glm::vec2(std::cos(heading), std::sin(heading)) * Random::range(speed.x, speed.y);
        p.age = 0;
        p.lifetime = std::max(1e-3f, Random::range(lifetime.x, lifetime.y));
        p.size = Random::range(size.x, size.y);
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Removing the dead before emitting frees their places under maxParticles in the same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    time_ += dt;
    emitDebt_ += emissionRate * dt;
    int n = int(emitDebt_);
    // The fraction carries over: rate 10 at 0.016 s adds 0.16 a step, so the seventh step reaches
    // 1.12, emits one and keeps 0.12. Particles refused by maxParticles are not owed later.
    emitDebt_ -= float(n);
    if (n > 0) emit(n);
    if (time_ >= duration) {
        if (looping) {
            // Keeps the overshoot, so 5.02 s in a 5 s cycle continues at 0.02; the lower limit
            // avoids fmod by zero, which would give NaN.
            time_ = std::fmod(time_, std::max(duration, 1e-3f));
        } else {
            playing_ = false;
        }
    }
}
