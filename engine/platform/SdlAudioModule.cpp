#include "engine/platform/SdlAudioModule.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/platform/RuntimeModule.h"

namespace engine {
namespace {

constexpr const char* kModuleFile = "libvonaro_sdl_audio.so";
constexpr const char* kEntryPoint = "vonaroOpenSdlAudioBackend";
using OpenBackend = AudioBackend* (*)();

// The entry point of the first module that loads; null (logged) when none does.
OpenBackend loadEntryPoint() {
    std::string reasons;
    if (void* entry = loadModuleEntry(kModuleFile, kEntryPoint, reasons)) return reinterpret_cast<OpenBackend>(entry);
    logWarning("AudioEngine: the SDL audio module does not load:%s", reasons.c_str());
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioBackend> openSdlAudioModule() {
    static const OpenBackend open = loadEntryPoint();
    if (open == nullptr) return nullptr;
    return std::unique_ptr<AudioBackend>(open());
}

}  // namespace engine
