#include "engine/nodes/ParticleDefinition.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

using Values = std::map<std::string, std::string>;

// The dictionary's keys with the text of their values (true/false become "1"/"0").
Values readDictionary(const pugi::xml_node& dict) {
    Values values;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node value = key.next_sibling();
        if (!value) break;
        const char* kind = value.name();
        if (std::strcmp(kind, "true") == 0) values[key.text().get()] = "1";
        else if (std::strcmp(kind, "false") == 0) values[key.text().get()] = "0";
        else values[key.text().get()] = value.text().get();
    }
    return values;
}

class Reader {
public:
    explicit Reader(const Values& values) : values_(values) {}

    void number(const char* key, float& out) const {
        if (auto it = values_.find(key); it != values_.end()) out = std::strtof(it->second.c_str(), nullptr);
    }
    void integer(const char* key, int& out) const {
        float value = float(out);
        number(key, value);
        // A value past int's range saturates (converting it would be undefined); NaN keeps `out`.
        if (!std::isnan(value)) out = int(std::clamp(double(value), double(INT_MIN), double(INT_MAX)));
    }
    void text(const char* key, std::string& out) const {
        if (auto it = values_.find(key); it != values_.end()) out = it->second;
    }
    void color(const std::string& prefix, ParticleColor& out) const {
        number((prefix + "Red").c_str(), out.r);
        number((prefix + "Green").c_str(), out.g);
        number((prefix + "Blue").c_str(), out.b);
        number((prefix + "Alpha").c_str(), out.a);
    }

private:
    const Values& values_;
};

void fill(const Reader& in, ParticleDefinition& d) {
    in.integer("maxParticles", d.maxParticles);
    in.number("duration", d.duration);
    in.integer("emitterType", d.emitterType);
    in.number("angle", d.angle);
    in.number("angleVariance", d.angleVariance);
    in.number("speed", d.speed);
    in.number("speedVariance", d.speedVariance);
    in.number("particleLifespan", d.particleLifespan);
    in.number("particleLifespanVariance", d.particleLifespanVariance);
    in.number("startParticleSize", d.startParticleSize);
    in.number("startParticleSizeVariance", d.startParticleSizeVariance);
    in.number("finishParticleSize", d.finishParticleSize);
    in.number("finishParticleSizeVariance", d.finishParticleSizeVariance);
    in.color("startColor", d.startColor);
    in.color("startColorVariance", d.startColorVariance);
    in.color("finishColor", d.finishColor);
    in.color("finishColorVariance", d.finishColorVariance);
    in.number("gravityx", d.gravity.x);
    in.number("gravityy", d.gravity.y);
    in.number("radialAcceleration", d.radialAcceleration);
    in.number("radialAccelVariance", d.radialAccelVariance);
    in.number("tangentialAcceleration", d.tangentialAcceleration);
    in.number("tangentialAccelVariance", d.tangentialAccelVariance);
    in.number("sourcePositionVariancex", d.sourcePositionVariance.x);
    in.number("sourcePositionVariancey", d.sourcePositionVariance.y);
    in.number("rotationStart", d.rotationStart);
    in.number("rotationStartVariance", d.rotationStartVariance);
    in.number("rotationEnd", d.rotationEnd);
    in.number("rotationEndVariance", d.rotationEndVariance);
    in.number("maxRadius", d.maxRadius);
    in.number("maxRadiusVariance", d.maxRadiusVariance);
    in.number("minRadius", d.minRadius);
    in.number("minRadiusVariance", d.minRadiusVariance);
    in.number("rotatePerSecond", d.rotatePerSecond);
    in.number("rotatePerSecondVariance", d.rotatePerSecondVariance);
    in.integer("blendFuncSource", d.blendFuncSource);
    in.integer("blendFuncDestination", d.blendFuncDestination);
    in.text("textureFileName", d.textureFileName);
}

}  // namespace

std::optional<ParticleDefinition> ParticleDefinition::loadFromFile(const std::string& path) {
    const std::string full = FileUtils::instance().fullPathForFilename(path);
    if (!FileUtils::instance().isFileExist(full)) {
        log("ParticleDefinition: no file \"%s\"", path.c_str());
        return std::nullopt;
    }
    return loadFromText(FileUtils::instance().getStringFromFile(full), path);
}

std::optional<ParticleDefinition> ParticleDefinition::loadFromText(const std::string& xml, const std::string& origin) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        log("ParticleDefinition: \"%s\" is not XML: %s", origin.c_str(), parsed.description());
        return std::nullopt;
    }
    const pugi::xml_node dict = document.child("plist").child("dict");
    if (!dict) {
        log("ParticleDefinition: \"%s\" holds no property-list dictionary", origin.c_str());
        return std::nullopt;
    }
    ParticleDefinition definition;
    fill(Reader(readDictionary(dict)), definition);
    if (definition.maxParticles <= 0) {
        log("ParticleDefinition: \"%s\" has no positive maxParticles", origin.c_str());
        return std::nullopt;
    }
    if (definition.maxParticles > kMaxParticles) {
        log("ParticleDefinition: \"%s\" asks for %d particles, more than %d", origin.c_str(),
            definition.maxParticles, kMaxParticles);
        return std::nullopt;
    }
    return definition;
}

}  // namespace engine
