#include "engine/nodes/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/TextureCache.h"
#include "engine/nodes/ParticleDefinitionCache.h"

namespace engine {
namespace {

constexpr int kDotSize = 32;

uint64_t splitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Seeds for emitters in the order they are made: the same program makes the same effects.
uint64_t nextEmitterSeed() {
    static uint64_t sequence = 0x5EED;
    return splitMix(sequence);
}

// A white disc with a soft edge, the texture of emitters that name none.
RefPtr<Texture> defaultDot() {
    static RefPtr<Texture> dot = [] {
        std::vector<uint8_t> rgba(kDotSize * kDotSize * 4, 255);
        const float centre = kDotSize / 2.f;
        for (int y = 0; y < kDotSize; ++y)
            for (int x = 0; x < kDotSize; ++x) {
                const float d = std::hypot(float(x) + 0.5f - centre, float(y) + 0.5f - centre) / centre;
                rgba[static_cast<size_t>((y * kDotSize + x) * 4 + 3)] = uint8_t(255 * std::clamp(1.f - d, 0.f, 1.f));
            }
        Image image;
        image.initWithPixels(kDotSize, kDotSize, std::move(rgba));
        return Texture::createWithImage(std::move(image));
    }();
    return dot;
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

uint8_t toByte(float unit) { return uint8_t(std::lround(clamp01(unit) * 255)); }

}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& definitionFile) {
    const ParticleDefinition* definition = ParticleDefinitionCache::instance().definitionFor(definitionFile);
    if (!definition) {
        log("ParticleSystem: no emitter from \"%s\"", definitionFile.c_str());
        return nullptr;
    }
    return createWithDefinition(*definition);
}

RefPtr<ParticleSystem> ParticleSystem::createWithDefinition(const ParticleDefinition& definition) {
    auto system = makeRef<ParticleSystem>();
    return system->initWithDefinition(definition) ? system : nullptr;
}

bool ParticleSystem::initWithDefinition(const ParticleDefinition& definition) {
    if (definition.maxParticles <= 0 || definition.maxParticles > ParticleDefinition::kMaxParticles) {
        log("ParticleSystem: maxParticles %d refused", definition.maxParticles);
        return false;
    }
    definition_ = definition;
    random_ = nextEmitterSeed();
    particles_.clear();
    particles_.reserve(size_t(definition.maxParticles));
    emissionRate_ = definition.particleLifespan > 0 ? float(definition.maxParticles) / definition.particleLifespan
                                                    : float(definition.maxParticles);
    texture_ = defaultDot();
    if (!definition.textureFileName.empty()) setTexture(definition.textureFileName);
    resetSystem();
    scheduleUpdate();
    return true;
}

void ParticleSystem::setTexture(const RefPtr<Texture>& texture) {
    if (texture) texture_ = texture;
}

void ParticleSystem::setTexture(const std::string& picture) {
    RefPtr<Texture> texture = TextureCache::instance().addImage(picture);
    if (!texture) log("ParticleSystem: picture \"%s\" is missing; keeping the current texture", picture.c_str());
    setTexture(texture);
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = definition_.duration;
    emitCounter_ = 0;
}

float ParticleSystem::randomMinus1To1() {
    return float(splitMix(random_) >> 40) / float(1 << 23) - 1.f;
}

void ParticleSystem::emit() {
    const ParticleDefinition& d = definition_;
    Particle p;
    p.life = std::max(0.f, d.particleLifespan + d.particleLifespanVariance * randomMinus1To1());
    p.position = {d.sourcePositionVariance.x * randomMinus1To1(), d.sourcePositionVariance.y * randomMinus1To1()};
    auto spread = [this](const ParticleColor& c, const ParticleColor& v) {
        return ParticleColor{clamp01(c.r + v.r * randomMinus1To1()), clamp01(c.g + v.g * randomMinus1To1()),
                             clamp01(c.b + v.b * randomMinus1To1()), clamp01(c.a + v.a * randomMinus1To1())};
    };
    p.color = spread(d.startColor, d.startColorVariance);
    const ParticleColor end = spread(d.finishColor, d.finishColorVariance);
    const float perSecond = p.life > 0 ? 1.f / p.life : 0.f;
    p.colorStep = {(end.r - p.color.r) * perSecond, (end.g - p.color.g) * perSecond,
                   (end.b - p.color.b) * perSecond, (end.a - p.color.a) * perSecond};
    p.size = std::max(0.f, d.startParticleSize + d.startParticleSizeVariance * randomMinus1To1());
    const float endSize = d.finishParticleSize == ParticleDefinition::kSameSize
                              ? p.size
                              : std::max(0.f, d.finishParticleSize + d.finishParticleSizeVariance * randomMinus1To1());
    p.sizeStep = (endSize - p.size) * perSecond;
    p.rotation = d.rotationStart + d.rotationStartVariance * randomMinus1To1();
    p.rotationStep = (d.rotationEnd + d.rotationEndVariance * randomMinus1To1() - p.rotation) * perSecond;
    const float angle = degreesToRadians(d.angle + d.angleVariance * randomMinus1To1());
    if (d.emitterType == ParticleDefinition::kRadiusEmitter) {
        p.angle = angle;
        p.angleStep = degreesToRadians(d.rotatePerSecond + d.rotatePerSecondVariance * randomMinus1To1());
        p.radius = d.maxRadius + d.maxRadiusVariance * randomMinus1To1();
        p.radiusStep = (d.minRadius + d.minRadiusVariance * randomMinus1To1() - p.radius) * perSecond;
    } else {
        const float speed = d.speed + d.speedVariance * randomMinus1To1();
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = d.radialAcceleration + d.radialAccelVariance * randomMinus1To1();
        p.tangentialAccel = d.tangentialAcceleration + d.tangentialAccelVariance * randomMinus1To1();
    }
    particles_.push_back(p);
}

void ParticleSystem::step(Particle& p, float dt) const {
    if (definition_.emitterType == ParticleDefinition::kRadiusEmitter) {
        p.angle += p.angleStep * dt;
        p.radius += p.radiusStep * dt;
        p.position = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    } else {
        const float distance = p.position.length();
        const Vec2 radial = distance > 0 ? p.position / distance : Vec2{};
        const Vec2 tangential{-radial.y, radial.x};
        const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + definition_.gravity;
        p.velocity += accel * dt;
        p.position += p.velocity * dt;
    }
    p.color = {clamp01(p.color.r + p.colorStep.r * dt), clamp01(p.color.g + p.colorStep.g * dt),
               clamp01(p.color.b + p.colorStep.b * dt), clamp01(p.color.a + p.colorStep.a * dt)};
    p.size = std::max(0.f, p.size + p.sizeStep * dt);
    p.rotation += p.rotationStep * dt;
}

void ParticleSystem::update(float dt) {
    if (active_) {
        if (emissionRate_ > 0) {
            const float interval = 1.f / emissionRate_;
            emitCounter_ += dt;
            while (particles_.size() < size_t(definition_.maxParticles) && emitCounter_ > interval) {
                emit();
                emitCounter_ -= interval;
            }
            if (particles_.size() >= size_t(definition_.maxParticles)) emitCounter_ = 0;
        }
        elapsed_ += dt;
        if (definition_.duration != ParticleDefinition::kForever && elapsed_ >= definition_.duration) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life > 0) {
            step(p, dt);
            ++i;
        } else {
            p = particles_.back();
            particles_.pop_back();
        }
    }
    if (autoRemoveOnFinish_ && !active_ && particles_.empty() && getParent()) {
        RefPtr<Node> keepAlive(this);  // the parent may hold the last reference
        removeFromParent(true);
    }
}

void ParticleSystem::draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    const Size picture = texture_->getContentSize();
    const Rect source{0, 0, picture.width, picture.height};
    const BlendMode blend = definition_.isAdditive() ? BlendMode::Additive : BlendMode::Alpha;
    for (const Particle& p : particles_) {
        const uint8_t alpha = uint8_t(toByte(p.color.a) * opacity / 255);
        if (p.size <= 0 || alpha == 0) continue;
        const float rad = degreesToRadians(p.rotation);
        const float cs = std::cos(rad), sn = std::sin(rad);
        const AffineTransform local{cs, -sn, sn, cs, p.position.x, p.position.y};
        const float half = p.size / 2;
        canvas.drawTexture(*texture_, source, {-half, -half, p.size, p.size}, transform.after(local),
                           {toByte(p.color.r), toByte(p.color.g), toByte(p.color.b)}, alpha, blend);
    }
}

// --- the explosion preset ----------------------------------------------------------------

RefPtr<ParticleExplosion> ParticleExplosion::create() {
    auto explosion = makeRef<ParticleExplosion>();
    return explosion->init() ? explosion : nullptr;
}

bool ParticleExplosion::init() {
    ParticleDefinition d;
    d.maxParticles = kParticles;
    d.duration = 0.1f;
    d.angle = 90;
    d.angleVariance = 360;
    d.speed = 70;
    d.speedVariance = 40;
    d.particleLifespan = 1.f;
    d.particleLifespanVariance = 0.5f;
    d.startParticleSize = 16;
    d.startParticleSizeVariance = 8;
    d.startColor = {1.f, 0.75f, 0.3f, 1.f};
    d.startColorVariance = {0.2f, 0.2f, 0.2f, 0.f};
    d.finishColor = {1.f, 0.35f, 0.1f, 0.f};
    d.finishColorVariance = {0.2f, 0.2f, 0.2f, 0.f};
    d.blendFuncSource = ParticleDefinition::kBlendSourceAlpha;
    d.blendFuncDestination = ParticleDefinition::kBlendOne;
    if (!initWithDefinition(d)) return false;
    setEmissionRate(kParticles / d.duration);
    return true;
}

}  // namespace engine
