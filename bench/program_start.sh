#!/usr/bin/env bash
# Start-up cost of the programs: `vonaro-server --help` and `vonaro-headless --seconds 0` (no
# frame), each against a bare program and against a program that does nothing but is linked to
# the libraries the host really loads (its own NEEDED list, and what it loads at run time), and
# the shared libraries each one loads (LD_DEBUG=files: every object the dynamic loader maps,
# at start and by dlopen). Goals: the server's --help in at most 3 ms; the headless host's start
# at most 1.2 times its comparison program's; at most 40 libraries each.
#
#   bench/program_start.sh [BUILD_DIR] [RUNS]     defaults: build, 60
#
# Uses hyperfine (medians) when it is installed, else a bash loop over `date +%s%N`.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${2:-60}
server="$build/server/vonaro-server"
headless="$build/hosts/headless/vonaro-headless"
cmake --build "$build" --target vonaro-server vonaro-headless >/dev/null
for program in "$server" "$headless"; do
    [ -x "$program" ] || { echo "program_start: no $program" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
headless_run=("$headless" --cache-dir "$scratch/cache" --data-dir "$scratch/data" --seconds 0)

# The shared objects a run maps, by file name, in load order.
loaded_objects() {
    LD_DEBUG=files "$@" 2>&1 >/dev/null | sed -n 's/.*file=\([^ ]*\) \[0\];  generating link map.*/\1/p'
}

# The comparison programs: an empty main, bare and linked (not as needed) to the libraries the
# headless host loads itself (the rest come in through them, as they do for the host).
echo 'int main(void) { return 0; }' > "$scratch/empty.c"
cc "$scratch/empty.c" -o "$scratch/bare"
mapfile -t direct < <(readelf -d "$headless" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
mapfile -t headless_loaded < <(loaded_objects "${headless_run[@]}")
link=()
for library in "${direct[@]}"; do link+=("-l:$library"); done
# And what it loads at run time (dlopen: the font lookup's fontconfig, for one).
mapfile -t at_start < <(ldd "$headless" | awk '{ print $1 }')
for library in "${headless_loaded[@]}"; do
    case " ${at_start[*]} " in *" $library "*) ;; *) link+=("-l:$library") ;; esac
done
cc "$scratch/empty.c" -o "$scratch/headless_libraries" -Wl,--no-as-needed "${link[@]}"

# Median wall time of a command in milliseconds.
median_ms() {
    if command -v hyperfine >/dev/null; then
        hyperfine -N --warmup 5 --runs "$runs" --export-csv "$scratch/t.csv" "$(printf '%q ' "$@")" >/dev/null 2>&1
        awk -F, 'NR == 2 { printf "%.2f", $4 * 1000 }' "$scratch/t.csv"
    else
        local i start times=()
        for ((i = 0; i < runs; i++)); do
            start=$(date +%s%N)
            "$@" >/dev/null 2>&1
            times+=($(( $(date +%s%N) - start )))
        done
        printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.2f", t[int((NR + 1) / 2)] / 1e6 }'
    fi
}

bare=$(median_ms "$scratch/bare")
server_help=$(median_ms "$server" --help)
# The host and its comparison program in turns, five rounds, the middle round's figure of each:
# a change in the machine's load then weighs on both rather than on one.
median_of_rounds() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
host_rounds=() comparison_rounds=()
for _ in 1 2 3 4 5; do
    host_rounds+=("$(median_ms "${headless_run[@]}")")
    comparison_rounds+=("$(median_ms "$scratch/headless_libraries")")
done
headless_start=$(median_of_rounds "${host_rounds[@]}")
comparison=$(median_of_rounds "${comparison_rounds[@]}")
server_libraries=$(loaded_objects "$server" --help | wc -l)
headless_libraries=${#headless_loaded[@]}
comparison_libraries=$(loaded_objects "$scratch/headless_libraries" | wc -l)

verdict() { if awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; then echo "met"; else echo "NOT met"; fi; }
ratio=$(awk -v a="$headless_start" -v b="$comparison" 'BEGIN { printf "%.2f", a / b }')
echo "bare program:                          ${bare} ms"
echo "vonaro-server --help:                  ${server_help} ms   (goal <= 3 ms: $(verdict "$server_help" 3))"
echo "vonaro-headless --seconds 0:           ${headless_start} ms"
echo "  program linked to its libraries:     ${comparison} ms, ${comparison_libraries} libraries (${link[*]})"
echo "  ratio:                               ${ratio}   (goal <= 1.2: $(verdict "$ratio" 1.2))"
echo "libraries loaded, vonaro-server --help: ${server_libraries}   (goal <= 40: $(verdict "$server_libraries" 40))"
echo "libraries loaded, vonaro-headless:      ${headless_libraries}   (goal <= 40: $(verdict "$headless_libraries" 40))"
