#include "engine/backends/ttf/FontconfigFinder.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr const char* kLibraryFile = "libfontconfig.so.1";

// The few fontconfig calls a match needs, looked up once.
struct Fontconfig {
    decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
    decltype(&FcNameParse) nameParse = nullptr;
    decltype(&FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) fontMatch = nullptr;
    decltype(&FcPatternGetString) patternGetString = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcConfigDestroy) configDestroy = nullptr;

    [[nodiscard]] bool complete() const {
        return initLoadConfigAndFonts && nameParse && configSubstitute && defaultSubstitute && fontMatch &&
               patternGetString && patternDestroy && configDestroy;
    }
};

template <typename Function>
void bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
}

// Null (logged) when the library or one of its calls is missing.
const Fontconfig* loadFontconfig() {
    void* library = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        logWarning("TtfTextRasteriser: fontconfig does not load (%s); give font files with --font NAME=PATH", dlerror());
        return nullptr;
    }
    static Fontconfig fc;
    bind(library, "FcInitLoadConfigAndFonts", fc.initLoadConfigAndFonts);
    bind(library, "FcNameParse", fc.nameParse);
    bind(library, "FcConfigSubstitute", fc.configSubstitute);
    bind(library, "FcDefaultSubstitute", fc.defaultSubstitute);
    bind(library, "FcFontMatch", fc.fontMatch);
    bind(library, "FcPatternGetString", fc.patternGetString);
    bind(library, "FcPatternDestroy", fc.patternDestroy);
    bind(library, "FcConfigDestroy", fc.configDestroy);
    if (fc.complete()) return &fc;
    logWarning("TtfTextRasteriser: %s lacks the calls a font match needs", kLibraryFile);
    dlclose(library);
    return nullptr;
}

}  // namespace

std::string findFontFile(const char* pattern) {
    static const Fontconfig* const fc = loadFontconfig();
    if (!fc) return {};
    FcConfig* config = fc->initLoadConfigAndFonts();
    if (!config) return {};
    std::string path;
    if (FcPattern* wanted = fc->nameParse(reinterpret_cast<const FcChar8*>(pattern))) {
        fc->configSubstitute(config, wanted, FcMatchPattern);
        fc->defaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = fc->fontMatch(config, wanted, &result)) {
            FcChar8* file = nullptr;
            if (fc->patternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            fc->patternDestroy(match);
        }
        fc->patternDestroy(wanted);
    }
    fc->configDestroy(config);
    if (path.empty()) logWarning("TtfTextRasteriser: fontconfig finds no font for \"%s\"", pattern);
    return path;
}

}  // namespace engine
