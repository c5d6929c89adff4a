#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (every library instrumented) and runs
# each for SECONDS, JOBS targets at a time. Corpora grow in build-fuzz/corpus/TARGET, outside
# version control, seeded from Resources/ and the test fixtures; crashes land in
# build-fuzz/crashes/TARGET. Every crash found becomes a case in the ordinary tests.
#   usage: tools/fuzz.sh [SECONDS=60] [JOBS=2] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${2:-2}
shift $(( $# < 2 ? $# : 2 ))
build=$root/build-fuzz

if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  apt-get update && apt-get install -y clang libclang-rt-14-dev
fi

all=(game_data_fuzz split_fuzz song_catalogue_fuzz touch_script_fuzz command_line_fuzz user_default_fuzz
     particle_fuzz picture_fuzz text_table_fuzz answer_parser_fuzz form_decoder_fuzz host_profile_fuzz replay_fuzz)
targets=("${@:-${all[@]}}")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVONARO_SANITIZE=ON -DVONARO_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j3 --target "${targets[@]}"

# Seeds: files of the kinds each target reads.
seed() {
  local target=$1 dir=$build/corpus/$1
  mkdir -p "$dir" "$build/crashes/$target"
  case $target in
    game_data_fuzz|song_catalogue_fuzz|split_fuzz) cp "$root"/Resources/songs/*.dat "$root"/Resources/songs/songs.txt "$dir"/ ;;
    picture_fuzz) find "$root/Resources" "$root/tests" \( -name '*.png' -o -name '*.jpg' \) -size -16k -print0 |
                    xargs -0 -r cp -t "$dir" ;;
    particle_fuzz) cp "$root"/Resources/*.plist "$dir"/ ;;
    touch_script_fuzz) printf '# tap\n0.5 began 1 400 240\n0.6 moved 1 410 240\n0.7 ended 1 410 240\n' >"$dir/tap.txt" ;;
    replay_fuzz) cp "$root"/tests/game/fixtures/*.replay "$dir"/ ;;
    command_line_fuzz) printf -- '--play\0night_train.dat\0--autoplay\0--seconds\0002.5\0--no-render' >"$dir/play" ;;
    user_default_fuzz) printf '<?xml version="1.0"?>\n<userDefaultRoot><name>a</name></userDefaultRoot>\n' >"$dir/defaults.xml" ;;
  esac
}

run() {
  local target=$1 dict=$root/tests/fuzz/$1.dict
  local args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
              -artifact_prefix="$build/crashes/$target/")
  [[ -f $dict ]] && args+=(-dict="$dict")
  "$build/tests/fuzz/$target" "${args[@]}" "$build/corpus/$target" >"$build/$target.log" 2>&1 || true
  local runs crashes
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || echo 0)
  crashes=$(find "$build/crashes/$target" -type f | wc -l)
  printf '%-22s %10s runs  %s findings\n' "$target" "${runs:-0}" "$crashes"
}

for target in "${targets[@]}"; do seed "$target"; done
export -f run
export build root seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
