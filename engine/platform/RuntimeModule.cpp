/*
 * Turns a module's file name and a symbol name into an address. The candidate paths are tried in
 * order, and the first one that exists, loads and has the symbol wins. Each existing candidate
 * that fails adds its reason to one string for the caller to log.
 */
#include "engine/platform/RuntimeModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace engine {
namespace {

std::vector<std::filesystem::path> moduleCandidates(const char* fileName) {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link to the executable cannot be read, just the build's folder, if defined, is
    // left.
    if (!error) {
        candidates.push_back(self.parent_path() / fileName);
        // An installed program: PREFIX/bin/PROGRAM, the module in PREFIX/lib/vonaro.
        candidates.push_back(self.parent_path() / "../lib/vonaro" / fileName);
    }
#ifdef VONARO_MODULE_DIR
    candidates.push_back(std::filesystem::path(VONARO_MODULE_DIR) / fileName);
#endif
    return candidates;
}

}  // namespace

void* loadModuleEntry(const char* fileName, const char* symbol, std::string& reasons) {
    reasons.clear();
    for (const std::filesystem::path& candidate : moduleCandidates(fileName)) {
        if (!std::filesystem::exists(candidate)) continue;
        // RTLD_NOW makes unresolved functions fail here, with a reason, and not at a later call.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            reasons += std::string(" ") + dlerror();
            continue;
        }
        if (void* entry = dlsym(module, symbol)) return entry;
        reasons += " " + candidate.string() + " has no " + symbol;
        dlclose(module);
    }
    if (reasons.empty()) reasons = " not found";
    return nullptr;
}

}  // namespace engine
