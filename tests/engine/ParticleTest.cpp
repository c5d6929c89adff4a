// Particle emitters: definition files read into their values, emission and ending, removal
// when finished, repeatable randomness that leaves lrand48 alone, and drawing.

#include <cstdlib>

#include "RenderTestSupport.h"
#include "support/TempPath.h"
#include "engine/nodes/ParticleDefinitionCache.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"

using namespace engine;
using namespace rendertest;

namespace {

const std::string kFixture = std::string(VONARO_SOURCE_DIR) + "/tests/engine/fixtures/test-emitter.plist";

class ParticleDefinitionTest : public EngineTestFixture {};

TEST_F(ParticleDefinitionTest, FileValuesAreRead) {
    const auto d = ParticleDefinition::loadFromFile(kFixture);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->maxParticles, 40);
    EXPECT_EQ(d->emitterType, ParticleDefinition::kGravityEmitter);
    const std::pair<const char*, float> numbers[] = {
        {"duration", d->duration}, {"angle", d->angle}, {"angleVariance", d->angleVariance},
        {"speed", d->speed}, {"speedVariance", d->speedVariance}, {"particleLifespan", d->particleLifespan},
        {"particleLifespanVariance", d->particleLifespanVariance}, {"startParticleSize", d->startParticleSize},
        {"startParticleSizeVariance", d->startParticleSizeVariance}, {"finishParticleSize", d->finishParticleSize},
        {"finishParticleSizeVariance", d->finishParticleSizeVariance}, {"gravityx", d->gravity.x},
        {"gravityy", d->gravity.y}, {"radialAcceleration", d->radialAcceleration},
        {"radialAccelVariance", d->radialAccelVariance}, {"tangentialAcceleration", d->tangentialAcceleration},
        {"tangentialAccelVariance", d->tangentialAccelVariance}, {"sourcePositionVariancex", d->sourcePositionVariance.x},
        {"sourcePositionVariancey", d->sourcePositionVariance.y}, {"rotationStart", d->rotationStart},
        {"rotationStartVariance", d->rotationStartVariance}, {"rotationEnd", d->rotationEnd},
        {"rotationEndVariance", d->rotationEndVariance},
    };
    const float expected[] = {0.25f, 90, 180, 120, 15.5f, 0.5f, 0.125f, 24, 4, 8, 2, 3, -9.5f,
                              -20, 5, 30, 6, 7, 2, 10, 1, 90, 2};
    static_assert(std::size(expected) == std::size(numbers));
    for (size_t i = 0; i < std::size(numbers); ++i) EXPECT_FLOAT_EQ(numbers[i].second, expected[i]) << numbers[i].first;
    const ParticleColor colors[] = {d->startColor, d->startColorVariance, d->finishColor, d->finishColorVariance};
    const ParticleColor expectedColors[] = {{1, 0.5f, 0.25f, 1}, {0.1f, 0.2f, 0.3f, 0}, {0.75f, 0.5f, 1, 0}, {0.05f, 0, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(colors[i].r, expectedColors[i].r);
        EXPECT_FLOAT_EQ(colors[i].g, expectedColors[i].g);
        EXPECT_FLOAT_EQ(colors[i].b, expectedColors[i].b);
        EXPECT_FLOAT_EQ(colors[i].a, expectedColors[i].a);
    }
    EXPECT_EQ(d->blendFuncSource, 770);
    EXPECT_EQ(d->blendFuncDestination, 1);
    EXPECT_TRUE(d->isAdditive());
    EXPECT_EQ(d->textureFileName, "no-such-particle.png");
}

TEST_F(ParticleDefinitionTest, TheGamesRingEffectLoads) {
    const auto d = ParticleDefinition::loadFromFile(std::string(VONARO_TEST_RESOURCES) + "/ExplodingRing.plist");
    ASSERT_TRUE(d.has_value());
    EXPECT_GT(d->maxParticles, 0);
    EXPECT_GT(d->particleLifespan, 0);
    EXPECT_GT(d->duration, 0);  // a burst, not an endless emitter
    EXPECT_TRUE(FileUtils::instance().isFileExist(std::string(VONARO_TEST_RESOURCES) + "/" + d->textureFileName))
        << d->textureFileName;
}

TEST_F(ParticleDefinitionTest, BadFilesGiveNothingAndSayWhy) {
    struct Case {
        const char* what;
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"cut", "<plist><dict><key>maxParticles", "\"cut\" is not XML"},
        {"array", "<plist><array/></plist>", "\"array\" holds no property-list dictionary"},
        {"speed only", "<plist><dict><key>speed</key><real>3</real></dict></plist>", "\"speed only\" has no positive maxParticles"},
        {"none", "<plist><dict><key>maxParticles</key><real>0</real></dict></plist>", "\"none\" has no positive maxParticles"},
        // Storage for every particle is reserved up front, so the count from the file is bounded.
        {"huge", "<plist><dict><key>maxParticles</key><real>2147483647</real></dict></plist>",
         "\"huge\" asks for 2147483647 particles, more than 10000"},
        {"past int", "<plist><dict><key>maxParticles</key><real>1e30</real></dict></plist>",
         "\"past int\" asks for 2147483647 particles"},
        {"nan", "<plist><dict><key>maxParticles</key><real>nan</real></dict></plist>", "\"nan\" has no positive maxParticles"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParticleDefinition::loadFromText(c.text, c.what).has_value()) << c.what;
        EXPECT_TRUE(logContains(c.logged)) << c.logged;
    }
    EXPECT_EQ(ParticleSystem::create("no-such-emitter.plist"), nullptr);
    EXPECT_TRUE(logContains("no file \"no-such-emitter.plist\""));
    ParticleDefinition tooMany;
    tooMany.maxParticles = ParticleDefinition::kMaxParticles + 1;
    EXPECT_EQ(ParticleSystem::createWithDefinition(tooMany), nullptr);
    EXPECT_TRUE(logContains("maxParticles 10001 refused"));
}

// A definition file is read once: emitters made later get its values without a file access
// (here the file is damaged in between), and each emitter is independent of the others.
TEST_F(ParticleDefinitionTest, AFileIsReadOnceAndItsEmittersAreIndependent) {
    const std::string path = uniqueTempPath("cached-emitter.plist");
    const std::string text = FileUtils::instance().getStringFromFile(kFixture);
    ASSERT_TRUE(FileUtils::instance().writeFileAtomically(path, text.data(), text.size()));
    const RefPtr<ParticleSystem> first = ParticleSystem::create(path);
    ASSERT_TRUE(FileUtils::instance().writeFileAtomically(path, "cut", 3));
    const RefPtr<ParticleSystem> second = ParticleSystem::create(path);
    ASSERT_TRUE(first && second) << "the second emitter does not read the damaged file";
    EXPECT_EQ(second->getDefinition().maxParticles, 40);

    first->setSpeed(1.f);
    first->update(0.1f);
    EXPECT_GT(first->getParticleCount(), 0u);
    EXPECT_EQ(second->getParticleCount(), 0u) << "stepping one emitter leaves the other alone";
    EXPECT_FLOAT_EQ(second->getDefinition().speed, 120.f);
    EXPECT_FLOAT_EQ(ParticleSystem::create(path)->getDefinition().speed, 120.f) << "the kept values are unchanged";

    ParticleDefinitionCache::instance().clear();
    EXPECT_EQ(ParticleSystem::create(path), nullptr) << "once forgotten, the file is read again";
}

class ParticleSystemTest : public RenderFixture {};

TEST_F(ParticleSystemTest, ExplosionBurstsOnceThenEnds) {
    RefPtr<ParticleExplosion> burst = ParticleExplosion::create();
    burst->setLife(0.5f);
    burst->setLifeVar(0.f);
    scene()->addChild(burst);
    advance(0.05f);
    EXPECT_TRUE(burst->isActive());
    EXPECT_GT(burst->getParticleCount(), 10u);
    advance(0.1f);
    EXPECT_FALSE(burst->isActive());  // the 0.1 s emission is over
    const size_t emitted = burst->getParticleCount();
    EXPECT_GE(emitted, size_t(ParticleExplosion::kParticles - 2));
    EXPECT_LE(emitted, size_t(ParticleExplosion::kParticles));
    advance(0.3f);
    EXPECT_EQ(burst->getParticleCount(), emitted);  // nothing new, nothing dead yet
    advance(0.3f);
    EXPECT_EQ(burst->getParticleCount(), 0u);
    EXPECT_EQ(burst->getParent(), scene());  // auto-remove is off
}

TEST_F(ParticleSystemTest, SettersShapeTheParticles) {
    RefPtr<ParticleExplosion> burst = ParticleExplosion::create();
    burst->setSpeed(100);
    burst->setSpeedVar(0);
    burst->setLife(2.f);
    burst->setLifeVar(0);
    scene()->addChild(burst);
    advance(0.5f);
    ASSERT_GT(burst->getParticleCount(), 0u);
    for (const auto& p : burst->particles()) {
        EXPECT_NEAR(p.velocity.length(), 100, 0.01f);
        EXPECT_NEAR(p.life, 1.5f, 0.12f);
        EXPECT_LE(p.position.length(), 100 * 0.5f + 0.5f);
    }
    burst->setTexture("no-such-dot.png");
    EXPECT_NE(burst->getTexture(), nullptr);
    EXPECT_TRUE(logContains("no-such-dot.png"));
}

TEST_F(ParticleSystemTest, FinishedEmitterRemovesItselfAfterItsStep) {
    RefPtr<Node> host = Node::create();
    scene()->addChild(host);
    RefPtr<Node> sibling = Node::create();
    host->addChild(sibling);
    RefPtr<ParticleSystem> ring = ParticleSystem::create(kFixture);
    ASSERT_TRUE(ring);
    ring->setAutoRemoveOnFinish(true);
    host->addChild(ring, 10);
    Node* watched = ring.get();
    ring = nullptr;  // only the host holds it now
    advance(0.5f);
    ASSERT_EQ(host->getChildrenCount(), 2u);  // still emitting or alive
    advance(1.f);
    EXPECT_EQ(host->getChildrenCount(), 1u);
    EXPECT_EQ(host->getChildren()[0].get(), sibling.get());
    for (const auto& child : host->getChildren()) EXPECT_NE(child.get(), watched);
    frame();  // drawing after the removal is fine
}

TEST_F(ParticleSystemTest, ParticlesMoveOnlyInTheRunningScene) {
    RefPtr<ParticleExplosion> burst = ParticleExplosion::create();
    advance(0.5f);
    EXPECT_EQ(burst->getParticleCount(), 0u);
    scene()->addChild(burst);
    advance(0.05f);
    EXPECT_GT(burst->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, SameSeedSameParticlesAndLrand48Untouched) {
    auto run = [this](uint64_t seed) {
        RefPtr<ParticleSystem> system = ParticleSystem::create(kFixture);
        system->setSeed(seed);
        scene()->addChild(system);
        advance(0.2f);
        std::vector<Vec2> positions;
        for (const auto& p : system->particles()) positions.push_back(p.position);
        scene()->removeChild(system.get());
        return positions;
    };
    srand48(42);
    const long first = lrand48();
    srand48(42);
    const std::vector<Vec2> a = run(9), b = run(9), c = run(10);
    EXPECT_EQ(lrand48(), first);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleSystemTest, AdditiveParticlesBrightenWhatIsBelow) {
    RefPtr<Sprite> floor = Sprite::createWithTexture(solidTexture(200, 200, {60, 60, 60, 255}));
    floor->setPosition(400, 240);
    scene()->addChild(floor);
    RefPtr<ParticleExplosion> burst = ParticleExplosion::create();
    burst->setSpeed(0);
    burst->setSpeedVar(0);
    burst->setPosition(400, 240);
    scene()->addChild(burst);
    advance(0.05f);
    const Color4B centre = at(frame(), 400, 240);
    EXPECT_GT(centre.r, 60 + 50);
    EXPECT_GE(centre.r, centre.b);  // warm colours
    const Color4B away = at(renderer->captureFrame(), 480, 240);
    EXPECT_TRUE(near(away, {60, 60, 60, 255}));
}

}  // namespace
