#include "replay/PlayRecording.h"

#include <cmath>
#include <limits>

#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/platform/FileUtils.h"
#include "ground/AudioOffset.h"
#include "replay/ReplayStore.h"

namespace {
constexpr const char* kRecordTimer = "PlayRecording.tick";
}  // namespace

void PlayRecording::begin(engine::Node& screen, std::vector<std::string> songRow, const Sha256::Digest& dataHash,
                          const std::array<uint16_t, 3>& randomState) {
    const double subStep = engine::Director::getInstance()->getSubStepSeconds();
    const auto subStepTicks = static_cast<uint32_t>(std::lround(subStep * Replay::kStepTicksPerSecond));
    recorder_.begin(std::move(songRow), dataHash, randomState, subStepTicks, AudioOffset::current());
    if (screen.isRunning()) observe(screen);
    screen.schedule(kRecordTimer, [this](float) { recorder_.tick(); }, 0.f);
    // It records whatever update runs and never needs one of its own.
    screen.getScheduler()->setWakeUp(&screen, kRecordTimer, [] { return std::numeric_limits<double>::infinity(); });
}

void PlayRecording::observe(engine::Node& screen) {
    engine::Director::getInstance()->getTouchDispatcher()->setObserver(
        &screen, [this](engine::TouchPhase phase, const std::vector<engine::Touch*>& touches) {
            recorder_.touch(phase, touches);
        });
}

void PlayRecording::forget(engine::Node& screen) {
    engine::Director::getInstance()->getTouchDispatcher()->clearObserver(&screen);
}

std::optional<Replay> PlayRecording::finish(bool keep) {
    if (!recorder_.isRecording()) return std::nullopt;
    Replay replay = recorder_.finish();
    if (keep) ReplayStore::save(replay);
    return replay;
}

Sha256::Digest PlayRecording::hashFile(const std::string& path) {
    auto bytes = engine::FileUtils::instance().getFileData(path);
    return bytes ? Replay::hashData(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                 : Sha256::Digest{};
}
