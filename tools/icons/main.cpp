// vonaro-icon SOURCE SIDE OUTPUT: writes the square PNG picture SOURCE scaled down to SIDE
// pixels as OUTPUT. The build makes the installed icon's smaller sizes with it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "IconScaler.h"
#include "engine/backends/ImageCodecs.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vonaro-icon SOURCE SIDE OUTPUT\n");
        return 2;
    }
    engine::installImageCodecs();
    char* end = nullptr;
    const long side = std::strtol(argv[2], &end, 10);
    engine::Image source, scaled;
    std::string error;
    if (*end != '\0' || side < 1 || side > static_cast<long>(engine::Image::kMaxSide)) {
        error = "SIDE must be a number of pixels, not \"" + std::string(argv[2]) + "\"";
    } else if (!source.initWithFile(argv[1], engine::ImageFormat::Auto, &error)) {
        error = std::string(argv[1]) + ": " + error;
    } else if (icons::scaleDown(source, static_cast<int>(side), scaled, error) && scaled.saveToPng(argv[3])) {
        return 0;
    } else if (error.empty()) {
        error = std::string("cannot write ") + argv[3];
    }
    std::fprintf(stderr, "vonaro-icon: %s\n", error.c_str());
    return 1;
}
