#pragma once
// The values of a particle emitter as a property-list XML definition file holds them (the
// common emitter keys; "...Variance" values spread each start value by ± that amount).
// Angles are degrees (0 = +x, counter-clockwise); colours are 0..1; sizes and distances are
// points; blend factors are the GL constants the files use (770 = source alpha, 1 = one,
// 771 = one minus source alpha).

#include <optional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

struct ParticleColor {
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
};

struct ParticleDefinition {
    static constexpr int kGravityEmitter = 0;
    static constexpr int kRadiusEmitter = 1;
    static constexpr float kForever = -1.f;     // duration of an emitter that never stops
    static constexpr float kSameSize = -1.f;    // finish size equal to the start size
    static constexpr int kBlendOne = 1;
    static constexpr int kBlendSourceAlpha = 770;
    static constexpr int kBlendOneMinusSourceAlpha = 771;
    // Most particles one emitter may keep alive; its storage is reserved up front.
    static constexpr int kMaxParticles = 10000;

    int maxParticles = 0;
    float duration = kForever;
    int emitterType = kGravityEmitter;
    float angle = 0.f, angleVariance = 0.f;
    float speed = 0.f, speedVariance = 0.f;
    float particleLifespan = 0.f, particleLifespanVariance = 0.f;
    float startParticleSize = 0.f, startParticleSizeVariance = 0.f;
    float finishParticleSize = kSameSize, finishParticleSizeVariance = 0.f;
    ParticleColor startColor, startColorVariance, finishColor, finishColorVariance;
    Vec2 gravity;
    float radialAcceleration = 0.f, radialAccelVariance = 0.f;
    float tangentialAcceleration = 0.f, tangentialAccelVariance = 0.f;
    Vec2 sourcePositionVariance;
    float rotationStart = 0.f, rotationStartVariance = 0.f;
    float rotationEnd = 0.f, rotationEndVariance = 0.f;
    // Radius emitters: particles circle the source while their radius goes max -> min.
    float maxRadius = 0.f, maxRadiusVariance = 0.f;
    float minRadius = 0.f, minRadiusVariance = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVariance = 0.f;
    int blendFuncSource = kBlendSourceAlpha;
    int blendFuncDestination = kBlendOneMinusSourceAlpha;
    std::string textureFileName;

    // Additive when the destination factor is one.
    [[nodiscard]] bool isAdditive() const { return blendFuncDestination == kBlendOne; }

    // Reads a definition file (resolved through FileUtils). Missing keys keep the defaults
    // above; nullopt (logged) when the file is missing, is not a property list holding a
    // dictionary, or has no maxParticles in 1..kMaxParticles.
    static std::optional<ParticleDefinition> loadFromFile(const std::string& path);
    static std::optional<ParticleDefinition> loadFromText(const std::string& xml, const std::string& origin);
};

}  // namespace engine
