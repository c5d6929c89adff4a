// main() of every test suite: the picture codecs and the text backend are installed, as a
// program's start-up installs them, before any test runs.

#include <gtest/gtest.h>

#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"

int main(int argc, char** argv) {
    engine::installImageCodecs();
    engine::installTtfText();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
