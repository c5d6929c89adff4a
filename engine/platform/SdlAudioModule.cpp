#include "engine/platform/SdlAudioModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr const char* kModuleFile = "libvonaro_sdl_audio.so";
constexpr const char* kEntryPoint = "vonaroOpenSdlAudioBackend";
using OpenBackend = AudioBackend* (*)();

std::vector<std::filesystem::path> moduleCandidates() {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(self.parent_path() / kModuleFile);
        // An installed program: PREFIX/bin/PROGRAM, the module in PREFIX/lib/vonaro.
        candidates.push_back(self.parent_path() / "../lib/vonaro" / kModuleFile);
    }
#ifdef VONARO_MODULE_DIR
    candidates.push_back(std::filesystem::path(VONARO_MODULE_DIR) / kModuleFile);
#endif
    return candidates;
}

// The entry point of the first module that loads; null (logged) when none does.
OpenBackend loadEntryPoint() {
    std::string reasons;
    for (const std::filesystem::path& candidate : moduleCandidates()) {
        if (!std::filesystem::exists(candidate)) continue;
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            reasons += std::string(" ") + dlerror();
            continue;
        }
        if (void* entry = dlsym(module, kEntryPoint)) return reinterpret_cast<OpenBackend>(entry);
        reasons += " " + candidate.string() + " has no " + kEntryPoint;
        dlclose(module);
    }
    logWarning("AudioEngine: the SDL audio module does not load:%s", reasons.empty() ? " not found" : reasons.c_str());
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioBackend> openSdlAudioModule() {
    static const OpenBackend open = loadEntryPoint();
    if (open == nullptr) return nullptr;
    return std::unique_ptr<AudioBackend>(open());
}

}  // namespace engine
