#pragma once
// The SDL2_mixer backend lives in a module of its own (libvonaro_sdl_audio.so), loaded the
// first time SDL sound is chosen, so that a process which never plays sound through SDL never
// loads the mixer and its codec libraries. The module is found and kept as RuntimeModule.h
// says; it calls engine functions (log lines, FileUtils) of the executable that loads it.

#include <memory>

#include "engine/platform/AudioBackend.h"

namespace engine {

// A backend on the SDL audio device; null (logged) when the module or a device cannot open.
std::unique_ptr<AudioBackend> openSdlAudioModule();

}  // namespace engine
