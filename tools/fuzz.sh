#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (every library instrumented) and runs
# each for SECONDS, JOBS targets at a time. Corpora grow in build-fuzz/corpus/TARGET, outside
# version control, seeded from tests/fuzz/seeds/, Resources/ and the test fixtures; crashes
# land in build-fuzz/crashes/TARGET. Every crash found becomes a case in the ordinary tests.
# Prints each target's executions, coverage (edges and features) and findings.
#   usage: tools/fuzz.sh [SECONDS=60] [JOBS=2] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${2:-2}
shift $(( $# < 2 ? $# : 2 ))
build=$root/build-fuzz
seeds=$root/tests/fuzz/seeds

"$root/scripts/setup" --test  # clang and its fuzzer runtime are among the test packages

all=(game_data_fuzz split_fuzz song_catalogue_fuzz touch_script_fuzz command_line_fuzz user_default_fuzz
     particle_fuzz picture_fuzz text_table_fuzz answer_parser_fuzz form_decoder_fuzz host_profile_fuzz replay_fuzz
     http_request_fuzz api_handler_fuzz byte_range_fuzz replay_text_fuzz replay_check_fuzz
     desktop_command_line_fuzz server_options_fuzz)
targets=("${@:-${all[@]}}")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVONARO_SANITIZE=ON -DVONARO_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j3 --target "${targets[@]}"

# Seeds: files of the kinds each target reads, and the committed ones of tests/fuzz/seeds.
seed() {
  local target=$1 dir=$build/corpus/$1
  mkdir -p "$dir" "$build/crashes/$target"
  [[ -d $seeds/$target ]] && cp "$seeds/$target"/* "$dir"/
  case $target in
    game_data_fuzz|song_catalogue_fuzz|split_fuzz) cp "$root"/Resources/songs/*.dat "$root"/Resources/songs/songs.txt "$dir"/ ;;
    picture_fuzz) find "$root/Resources" "$root/tests" \( -name '*.png' -o -name '*.jpg' \) -size -16k -print0 |
                    xargs -0 -r cp -t "$dir" ;;
    particle_fuzz) cp "$root"/Resources/*.plist "$root"/tests/engine/fixtures/*.plist "$dir"/ ;;
    touch_script_fuzz) printf '# tap\n0.5 began 1 400 240\n0.6 moved 1 410 240\n0.7 ended 1 410 240\n' >"$dir/tap.txt" ;;
    replay_fuzz|replay_check_fuzz) cp "$root"/tests/game/fixtures/*.replay "$seeds"/replays/* "$dir"/ ;;
    replay_text_fuzz) for replay in "$root"/tests/game/fixtures/*.replay "$seeds"/replays/*; do
                        basenc --base64url -w0 "$replay" | tr -d = >"$dir/$(basename "$replay").txt"
                      done ;;
    form_decoder_fuzz|api_handler_fuzz) cp "$seeds"/forms/* "$dir"/ ;;
    http_request_fuzz) cat "$seeds"/http_request_fuzz/* >"$dir/pipelined.http" ;;
    byte_range_fuzz) printf '\x10\x00bytes=1024-' >"$dir/resume"; printf '\x00\x64bytes=10-19' >"$dir/middle"
                     printf '\x00\x64bytes=-30' >"$dir/tail" ;;
    command_line_fuzz) printf -- '--play\0night_train.dat\0--autoplay\0--seconds\0002.5\0--no-render' >"$dir/play" ;;
    desktop_command_line_fuzz) printf -- '--size\0001024x600\0--keys\0A,S\0--play\0001\0--autoplay\0--screenshot\0002:shot.png' >"$dir/play" ;;
    server_options_fuzz) printf -- '--listen\000127.0.0.1:0\0--db\0sqlite:/tmp/v.sqlite3\0--threads\0004\0VONARO_SERVER_IDLE_TIMEOUT=2.5' >"$dir/listen"
                         printf -- '--db=postgresql://vonaro@127.0.0.1:5432/vonaro\0--require-replay' >"$dir/postgres" ;;
  esac
}

run() {
  local target=$1 dict=$root/tests/fuzz/$1.dict
  # -close_fd_mask=3: the targets' own output (a usage text, a log line for every refused
  # input) is dropped; libFuzzer and the sanitizers still report on a stderr of their own.
  local args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -close_fd_mask=3
              -artifact_prefix="$build/crashes/$target/")
  [[ -f $dict ]] && args+=(-dict="$dict")
  # The sanitizer's quarantine of freed memory is kept small so that a long run stays well
  # under the RSS limit with what the target itself holds.
  ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=10} \
    "$build/tests/fuzz/$target" "${args[@]}" "$build/corpus/$target" >"$build/$target.log" 2>&1 || true
  local runs coverage crashes
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || echo 0)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/$target.log" | tail -1 || true)
  crashes=$(find "$build/crashes/$target" -type f | wc -l)
  printf '%-26s %11s runs  %-20s %s findings\n' "$target" "${runs:-0}" "${coverage:-cov: ? ft: ?}" "$crashes"
}

for target in "${targets[@]}"; do seed "$target"; done
export -f run
export build root seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
