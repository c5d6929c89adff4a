#pragma once
// A particle emitter node, and ParticleExplosion, its built-in burst preset. Particles live
// in the emitter's own space (they follow the node), are stepped by the node's update
// (scheduleUpdate: they move only while the node is in the running scene) and are drawn as
// textured quads tinted by their colour, additively when the definition says so.
// Randomness comes from the emitter's own generator, seeded per emitter in creation order
// (or by setSeed), so runs repeat exactly and the C library's lrand48 sequence is untouched.
// With auto-remove on, an emitter that has stopped and has no particle left removes itself
// from its parent at the end of its own update step (never inside the parent's drawing).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/ParticleDefinition.h"

namespace engine {

class ParticleSystem : public Node {
public:
    // From a definition file, read once per process (ParticleDefinitionCache); null (logged)
    // when it does not load.
    static RefPtr<ParticleSystem> create(const std::string& definitionFile);
    static RefPtr<ParticleSystem> createWithDefinition(const ParticleDefinition& definition);
    bool initWithDefinition(const ParticleDefinition& definition);

    // Starts emitting from the beginning of its duration; particles alive are dropped.
    void resetSystem();
    // Stops emitting; particles alive finish their lives.
    void stopSystem();
    [[nodiscard]] bool isActive() const { return active_; }
    [[nodiscard]] size_t getParticleCount() const { return particles_.size(); }

    void setSpeed(float speed) { definition_.speed = speed; }
    void setSpeedVar(float variance) { definition_.speedVariance = variance; }
    void setLife(float seconds) { definition_.particleLifespan = seconds; }
    void setLifeVar(float variance) { definition_.particleLifespanVariance = variance; }
    void setDuration(float seconds) { definition_.duration = seconds; }
    // Particles emitted per second (set from the definition: maxParticles / lifespan).
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    [[nodiscard]] float getEmissionRate() const { return emissionRate_; }
    void setTexture(const RefPtr<Texture>& texture);
    // A picture by name; a missing one keeps the current texture (logged).
    void setTexture(const std::string& picture);
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    [[nodiscard]] bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setSeed(uint64_t seed) { random_ = seed; }
    [[nodiscard]] const ParticleDefinition& getDefinition() const { return definition_; }

    struct Particle {
        Vec2 position;
        Vec2 velocity;
        ParticleColor color, colorStep;  // colour and its change per second
        float size = 0, sizeStep = 0;
        float rotation = 0, rotationStep = 0;
        float life = 0;  // seconds left
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, angleStep = 0, radius = 0, radiusStep = 0;  // radius emitters
    };
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }

    void update(float dt) override;
    void draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) override;

protected:
    // A value in [-1, 1] from the emitter's generator.
    float randomMinus1To1();

private:
    void emit();
    void step(Particle& p, float dt) const;

    ParticleDefinition definition_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;  // capacity maxParticles, reserved once
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    uint64_t random_ = 0;

protected:
    friend struct RefFactory;
    ParticleSystem() = default;
};

// The standard burst: every particle leaves the centre within a tenth of a second in all
// directions, warm colours fading out, drawn additively with a soft round dot.
class ParticleExplosion : public ParticleSystem {
public:
    static constexpr int kParticles = 100;

    static RefPtr<ParticleExplosion> create();
    bool init() override;

protected:
    friend struct RefFactory;
    ParticleExplosion() = default;
};

}  // namespace engine
