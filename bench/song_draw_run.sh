#!/usr/bin/env bash
# Times a whole autoplayed song in the headless host with drawing on (null audio), process
# start to exit, for two builds taking turns in the same run, and prints each median, its
# speed over real time and the ratio between them. Goal: at least 3 times today's build.
#
#   bench/song_draw_run.sh [BUILD_DIR] [OTHER_BUILD_DIR] [RUNS]   defaults: build, none, 15
#   SONG=moon_harbour.dat bench/song_draw_run.sh build /path/to/other/build
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
other=${2:-}
runs=${3:-15}
song=${SONG:-night_train.dat}
songs=Resources/songs

# Length in seconds of a game data file: record 4 holds the tail (field 0) and the music end time (field 4).
length=$(tr -d ' \r\n\t' <"$songs/$song" | awk -F'#' '{ split($5, f, "|"); printf "%.3f\n", f[5] + f[1] }')

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

builds=("$build")
[ -n "$other" ] && builds+=("$other")
for b in "${builds[@]}"; do
    host="$b/hosts/headless/vonaro-headless"
    [ -x "$host" ] || { echo "song_draw_run: no $host" >&2; exit 1; }
    result=$("$host" --audio null --cache-dir "$scratch/cache" --data-dir "$scratch/data" --play "$song" --autoplay \
        2>/dev/null | grep '^result:' || true)
    case "$result" in
        *win=1*) ;;
        *) echo "song_draw_run: $song did not end in a won game with $b: ${result:-no result line}" >&2; exit 1 ;;
    esac
done

for ((i = 0; i < runs; i++)); do
    for k in "${!builds[@]}"; do
        start=$(date +%s%N)
        "${builds[$k]}/hosts/headless/vonaro-headless" --audio null --cache-dir "$scratch/cache" \
            --data-dir "$scratch/data" --play "$song" --autoplay >/dev/null 2>&1
        echo $(($(date +%s%N) - start)) >>"$scratch/times$k"
    done
done

median() { sort -n "$1" | awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.4f\n", m / 1e9 }'; }
first=$(median "$scratch/times0")
printf '%s: %.1f s of song, drawing on, %d runs each\n' "$song" "$length" "$runs"
for k in "${!builds[@]}"; do
    m=$(median "$scratch/times$k")
    awk -v b="${builds[$k]}" -v m="$m" -v len="$length" 'BEGIN { printf "  %-40s median %.4f s, %.0fx real time\n", b, m, len / m }'
done
if [ -n "$other" ]; then
    second=$(median "$scratch/times1")
    awk -v a="$first" -v b="$second" -v n="$build" -v o="$other" \
        'BEGIN { printf "%s is %.2fx as fast as %s (goal 3x): %s\n", n, b / a, o, (b / a >= 3 ? "met" : "NOT met") }'
fi
