// main() of every benchmark program: the picture codecs and the text backend are installed,
// as a program's start-up installs them, before any benchmark runs.

#include <benchmark/benchmark.h>

#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"

int main(int argc, char** argv) {
    engine::installImageCodecs();
    engine::installTtfText();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
