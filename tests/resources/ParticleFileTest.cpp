// The hit effect's particle definition: an XML property list whose dictionary holds every
// emitter key the engine's loader reads, a texture that exists, and a short ring burst.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <map>

#include "ResourceFiles.h"
#include "engine/graphics/Image.h"
#include "engine/nodes/ParticleDefinition.h"

namespace {

constexpr const char* kFile = "ExplodingRing.plist";

const char* const kNumberKeys[] = {
    "maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed", "speedVariance",
    "particleLifespan", "particleLifespanVariance", "startParticleSize", "startParticleSizeVariance",
    "finishParticleSize", "finishParticleSizeVariance", "startColorRed", "startColorGreen", "startColorBlue",
    "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
    "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha",
    "finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha",
    "gravityx", "gravityy", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
    "tangentialAccelVariance", "sourcePositionVariancex", "sourcePositionVariancey", "rotationStart",
    "rotationStartVariance", "rotationEnd", "rotationEndVariance", "blendFuncSource", "blendFuncDestination",
};

// key -> (value element name, value text)
std::map<std::string, std::pair<std::string, std::string>> dictionary(const pugi::xml_document& doc) {
    std::map<std::string, std::pair<std::string, std::string>> out;
    const pugi::xml_node dict = doc.child("plist").child("dict");
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node value = key.next_sibling();
        EXPECT_TRUE(value && std::strcmp(value.name(), "key") != 0) << "key without a value: " << key.text().get();
        EXPECT_FALSE(out.count(key.text().get())) << "key twice: " << key.text().get();
        out[key.text().get()] = {value.name(), value.text().get()};
    }
    return out;
}

TEST(ExplodingRing, IsAPropertyListWithEveryEmitterKey) {
    pugi::xml_document doc;
    const std::string text = restest::readText(restest::resourcesDir() / kFile);
    ASSERT_TRUE(doc.load_string(text.c_str())) << kFile;
    ASSERT_TRUE(doc.child("plist").child("dict")) << "no <plist><dict>";
    const auto values = dictionary(doc);
    for (const char* key : kNumberKeys) {
        const auto it = values.find(key);
        ASSERT_NE(it, values.end()) << "missing key " << key;
        EXPECT_TRUE(it->second.first == "real" || it->second.first == "integer") << key << " is <" << it->second.first << ">";
        double number = 0;
        EXPECT_TRUE(restest::strictNumber(it->second.second, number)) << key << " = \"" << it->second.second << '"';
    }
    const auto texture = values.find("textureFileName");
    ASSERT_NE(texture, values.end());
    EXPECT_EQ(texture->second.first, "string");
    engine::Image image;
    EXPECT_TRUE(image.initWithFile((restest::resourcesDir() / texture->second.second).string(), engine::ImageFormat::Png))
        << "texture " << texture->second.second;
}

TEST(ExplodingRing, LoadsAsAShortRingBurst) {
    const auto ring = engine::ParticleDefinition::loadFromText(restest::readText(restest::resourcesDir() / kFile), kFile);
    ASSERT_TRUE(ring.has_value());
    EXPECT_EQ(ring->emitterType, engine::ParticleDefinition::kGravityEmitter);
    EXPECT_EQ(ring->textureFileName, "32.png");
    // Emission plus one particle life: the burst is over in 0.3 to 0.6 s.
    EXPECT_GE(ring->duration + ring->particleLifespan, 0.3f);
    EXPECT_LE(ring->duration + ring->particleLifespan, 0.6f);
    // A ring: emitted all around at nearly one speed, from one point.
    EXPECT_GE(ring->angleVariance, 180.f);
    EXPECT_GT(ring->speed, 0.f);
    EXPECT_LT(ring->speedVariance, ring->speed * 0.25f);
    EXPECT_EQ(ring->sourcePositionVariance.x, 0.f);
    EXPECT_EQ(ring->sourcePositionVariance.y, 0.f);
    EXPECT_GT(ring->startColor.a, 0.f);
}

}  // namespace
