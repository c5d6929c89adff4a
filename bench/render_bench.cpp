// A busy play frame drawn by the software renderer at 800 × 480: a full-screen background,
// a full-screen (vignette) mask at half opacity, 40 rotated, scaled, alpha-blended 83 × 83 notes
// that turn a degree every frame, 10 text labels and a burst of 100 particles. Pictures are
// made in memory so the figure depends on the renderer only.
//   BM_BusyPlayFrame       as the game draws: only where the frame changed (the turning notes)
//   BM_BusyPlayFrameWhole  every pixel of every frame drawn again. Goal: a median of at most 0.4 ms.
//   BM_BusyPlayFrameOneThread as BM_BusyPlayFrame, drawn by the calling thread alone
//   BM_PlayFrameForeground the whole frame without the two full-screen layers
// The others draw with the software target's default number of drawing threads.
// BM_PicturePixels draws one translucent picture 16 times, straight and turned, as whole
// frames: its per_pixel counter is the time a covered pixel costs, the frame's clear included.
//   build/bench/render_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwareTarget.h"

namespace {

using namespace engine;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kNotes = 40;
constexpr int kNoteSize = 83;
constexpr int kLabels = 10;

template <class Shade>
RefPtr<Texture> picture(int w, int h, Shade shade) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shade(x, y, &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]);
    Image image;
    image.initWithPixels(w, h, std::move(rgba));
    return Texture::createWithImage(std::move(image));
}

RefPtr<Texture> background() {
    return picture(kWidth, kHeight, [](int x, int y, uint8_t* p) {
        p[0] = uint8_t(x * 255 / kWidth), p[1] = uint8_t(y * 255 / kHeight), p[2] = 90, p[3] = 255;
    });
}

// A dark vignette: not one colour, so it is composited texel by texel like any picture.
RefPtr<Texture> mask() {
    return picture(kWidth, kHeight, [](int x, int y, uint8_t* p) {
        const float dx = (float(x) - kWidth / 2.f) / kWidth, dy = (float(y) - kHeight / 2.f) / kHeight;
        p[0] = p[1] = p[2] = 0;
        p[3] = uint8_t(std::clamp(160.f + 380.f * (dx * dx + dy * dy), 0.f, 255.f));
    });
}

// A ring-shaped note: opaque body, soft edge, transparent corners.
RefPtr<Texture> note() {
    return picture(kNoteSize, kNoteSize, [](int x, int y, uint8_t* p) {
        const float c = kNoteSize / 2.f;
        const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c);
        p[0] = 240, p[1] = uint8_t(120 + x), p[2] = uint8_t(60 + y);
        p[3] = uint8_t(std::clamp((c - d) * 64.f, 0.f, 255.f));
    });
}

// The scene, built once and kept for every benchmark in this program.
struct BusyFrame {
    RefPtr<Scene> scene;
    std::unique_ptr<Renderer> renderer;       // draws where frames change
    std::unique_ptr<Renderer> wholeRenderer;  // draws whole frames
    std::unique_ptr<Renderer> oneThreadRenderer;  // draws where frames change, without drawing threads
    RefPtr<ParticleSystem> burst;
    std::vector<RefPtr<Sprite>> notes;

    BusyFrame() {
        Director* director = Director::getInstance();
        director->setFrameSize(kWidth, kHeight);
        director->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::ShowAll);
        scene = Scene::create();
        director->runWithScene(scene);

        auto back = Sprite::createWithTexture(background());
        back->setPosition(kWidth / 2.f, kHeight / 2.f);
        scene->addChild(back, -10);
        auto shade = Sprite::createWithTexture(mask());
        shade->setPosition(kWidth / 2.f, kHeight / 2.f);
        shade->setOpacity(128);
        scene->addChild(shade, -5);

        RefPtr<Texture> noteTexture = note();
        for (int i = 0; i < kNotes; ++i) {
            auto sprite = Sprite::createWithTexture(noteTexture);
            sprite->setPosition(60.f + float(i % 10) * 75.f, 70.f + float(i / 10) * 100.f);
            sprite->setRotation(float(i * 37 % 360));
            sprite->setScale(0.8f + 0.4f * float(i % 5) / 4);
            sprite->setOpacity(uint8_t(180 + i % 4 * 25));
            scene->addChild(sprite);
            notes.push_back(sprite);
        }
        for (int i = 0; i < kLabels; ++i) {
            auto label = Label::create(i % 2 ? "分数 " + std::to_string(1000 * i) : "Combo x" + std::to_string(i),
                                       "黑体", 20);
            label->setPosition(100.f + float(i % 5) * 150.f, i < 5 ? 450.f : 20.f);
            label->setColor({255, 232, 191});
            scene->addChild(label, 10);
        }
        burst = ParticleExplosion::create();
        burst->setSeed(7);
        burst->setPosition(400, 240);
        scene->addChild(burst, 20);
        // Let the burst emit all its particles; the renderer is not attached, so only logic runs.
        for (int frame = 0; frame < 8; ++frame) director->mainLoop(1.f / 60);
        renderer = Renderer::createSoftware(kWidth, kHeight);
        wholeRenderer = std::make_unique<Renderer>(
            std::make_unique<SoftwareTarget>(kWidth, kHeight, SoftwareTarget::Redraw::Whole));
        oneThreadRenderer = std::make_unique<Renderer>(
            std::make_unique<SoftwareTarget>(kWidth, kHeight, SoftwareTarget::Redraw::Changes, 1));
        renderer->renderFrame(*scene);  // device copies made once, as in a running game
        wholeRenderer->renderFrame(*scene);
        oneThreadRenderer->renderFrame(*scene);
    }

    // The notes turn a degree, as a play screen's notes move every frame.
    void turnNotes() {
        for (const RefPtr<Sprite>& note : notes) note->setRotation(note->getRotation() + 1);
    }

    static BusyFrame& instance() {
        static BusyFrame frame;
        return frame;
    }
};

void BM_BusyPlayFrame(benchmark::State& state) {
    BusyFrame& frame = BusyFrame::instance();
    for (auto _ : state) {
        frame.turnNotes();
        frame.renderer->renderFrame(*frame.scene);
    }
    state.counters["particles"] = double(frame.burst->getParticleCount());
}
BENCHMARK(BM_BusyPlayFrame)->Unit(benchmark::kMillisecond);

void BM_BusyPlayFrameWhole(benchmark::State& state) {
    BusyFrame& frame = BusyFrame::instance();
    for (auto _ : state) {
        frame.turnNotes();
        frame.wholeRenderer->renderFrame(*frame.scene);
    }
}
BENCHMARK(BM_BusyPlayFrameWhole)->Unit(benchmark::kMillisecond);

void BM_BusyPlayFrameOneThread(benchmark::State& state) {
    BusyFrame& frame = BusyFrame::instance();
    for (auto _ : state) {
        frame.turnNotes();
        frame.oneThreadRenderer->renderFrame(*frame.scene);
    }
}
BENCHMARK(BM_BusyPlayFrameOneThread)->Unit(benchmark::kMillisecond);

// The same frame without the two full-screen layers: what notes, labels and particles cost.
void BM_PlayFrameForeground(benchmark::State& state) {
    BusyFrame& frame = BusyFrame::instance();
    const auto& children = frame.scene->getChildren();
    children[0]->setVisible(false);
    children[1]->setVisible(false);
    for (auto _ : state) {
        frame.turnNotes();
        frame.wholeRenderer->renderFrame(*frame.scene);
    }
    children[0]->setVisible(true);
    children[1]->setVisible(true);
}
BENCHMARK(BM_PlayFrameForeground)->Unit(benchmark::kMillisecond);

// One 160 × 160 note-like picture drawn 16 times onto an 800 × 480 target, at an angle and a
// scale per argument: 0 straight and unscaled, 1 straight and scaled, 2 turned 30 degrees,
// 3 turned 77 degrees and scaled.
void BM_PicturePixels(benchmark::State& state) {
    struct Pose {
        float degrees, scale;
    };
    constexpr Pose poses[] = {{0, 1}, {0, 1.3f}, {30, 1}, {77, 1.3f}};
    const Pose pose = poses[state.range(0)];
    constexpr int kSide = 160;
    const RefPtr<Texture> texture = picture(kSide, kSide, [](int x, int y, uint8_t* p) {
        const float c = kSide / 2.f, d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c);
        p[0] = 200, p[1] = uint8_t(x), p[2] = uint8_t(y);
        p[3] = uint8_t(std::clamp((c - d) * 8.f, 40.f, 255.f));  // translucent corners, opaque body
    });
    SoftwareTarget target(kWidth, kHeight, SoftwareTarget::Redraw::Whole);
    const float radians = pose.degrees * 3.14159265f / 180, cs = std::cos(radians) * pose.scale,
                sn = std::sin(radians) * pose.scale;
    const Rect whole{0, 0, kSide, kSide};
    constexpr int kDraws = 16;
    for (auto _ : state) {
        target.beginFrame({0, 0, kWidth, kHeight});
        for (int i = 0; i < kDraws; ++i) {
            // The picture's centre at one of 16 places, all of it on the target.
            const float cx = 160.f + float(i % 8) * 65.f, cy = 150.f + float(i / 8) * 180.f;
            const float h = kSide / 2.f;
            const AffineTransform place{cs, sn, sn, -cs, cx - cs * h - sn * h, cy - sn * h + cs * h};
            target.drawTexture(*texture, whole, whole, place, {255, 255, 255}, 255, BlendMode::Alpha);
        }
        target.endFrame();
    }
    const double pixels = double(kSide) * kSide * double(pose.scale) * double(pose.scale) * kDraws;
    state.counters["per_pixel"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PicturePixels)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
