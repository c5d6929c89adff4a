#!/usr/bin/env bash
# Runs bench/song_frames_bench.cpp against this tree's build and against another tree's build
# (its headers, its built libraries and its Resources/) in the same run, and prints both
# reports, e.g. to compare with an older checkout:
#
#   bench/song_frames_compare.sh OTHER_TREE [BUILD_DIR] [REPETITIONS]   defaults: build, 3
#
# OTHER_TREE must hold a configured, built RelWithDebInfo tree in OTHER_TREE/build; it is only
# read (the other program is built in a scratch folder).
set -euo pipefail
cd "$(dirname "$0")/.."

other=${1:?usage: bench/song_frames_compare.sh OTHER_TREE [BUILD_DIR] [REPETITIONS]}
build=${2:-build}
reps=${3:-3}
source=bench/song_frames_bench.cpp

cmake --build "$build" --target song_frames_bench >/dev/null
# The other tree's game and engine libraries, however its engine is split into targets.
mapfile -t archives < <(find "$other/build/Classes" "$other/build/engine" -name 'libvonaro_*.a' | sort)
[ "${#archives[@]}" -gt 0 ] || { echo "song_frames_compare: no built libraries under $other/build" >&2; exit 1; }
# A tree whose programs install their picture codecs and text backend at start has a
# benchmark main() that does so; an older one uses the library's own.
main_source=$other/bench/main/BenchMain.cpp
if [ -f "$main_source" ]; then main_args=("$main_source"); else main_args=(-lbenchmark_main); fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The libraries the engine links, as this build links them (an older tree's SDL2_ttf where it
# is installed).
libs=$(for package in SDL2_ttf SDL2_mixer sdl2 fontconfig freetype2 libpng zlib libjpeg libcurl pugixml; do
           pkg-config --exists "$package" && pkg-config --libs "$package"
       done | tr '\n' ' ')
# shellcheck disable=SC2086
c++ -std=c++17 -O2 -g -DNDEBUG -DVONARO_BENCH_RESOURCES="\"$other/Resources\"" \
    -I"$other/Classes" -I"$other" "$source" "${main_args[@]}" -o "$scratch/song_frames_other" \
    -Wl,--start-group "${archives[@]}" -Wl,--end-group \
    -lbenchmark -lpthread -ldl $libs

args=(--benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true)
echo "== this tree ($build)"
"$build/bench/song_frames_bench" "${args[@]}"
echo "== $other"
"$scratch/song_frames_other" "${args[@]}"
