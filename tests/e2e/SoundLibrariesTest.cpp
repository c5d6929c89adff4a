// The SDL mixer and its codecs are loaded only by a run that chooses SDL sound: the headless
// host is run with the dynamic loader reporting every library it opens (LD_DEBUG=libs).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

constexpr const char* kMixer = "libSDL2_mixer";
constexpr const char* kAudioModule = "libvonaro_sdl_audio.so";

struct SoundCase {
    const char* audio;
    bool loadsTheMixer;
};

class SoundLibrariesTest : public ::testing::TestWithParam<SoundCase> {
protected:
    TempFolder temp_;
};

TEST_P(SoundLibrariesTest, TheMixerIsLoadedOnlyWithSdlSound) {
    ASSERT_FALSE(temp_.path().empty());
    const SoundCase& c = GetParam();
    // Two seconds of the main menu, whose music starts the sound backend.
    const std::vector<std::string> args = {"--audio", c.audio, "--resources", resourcesDir(), "--cache-dir",
                                           temp_ / "cache", "--data-dir", temp_ / "data", "--seconds", "2",
                                           "--no-render"};
    const HostRun run = runProgram(headlessBinary(), args, {{"LD_DEBUG", "libs"}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_FALSE(run.timedOut) << run.transcript();
    ASSERT_EQ(run.exitCode, 0) << run.transcript();
    ASSERT_NE(run.err.find("libc.so"), std::string::npos) << "the loader reported nothing\n" << run.err;
    EXPECT_EQ(run.err.find(kMixer) != std::string::npos, c.loadsTheMixer) << run.err;
    EXPECT_EQ(run.err.find(kAudioModule) != std::string::npos, c.loadsTheMixer) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundLibrariesTest,
                         ::testing::Values(SoundCase{"null", false}, SoundCase{"sdl", true}),
                         [](const auto& test) { return std::string(test.param.audio); });

}  // namespace
}  // namespace e2e
