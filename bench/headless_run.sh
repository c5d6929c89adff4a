#!/usr/bin/env bash
# Times a whole autoplayed song in the headless host, process start to exit, without drawing
# and with the null audio backend, and compares it with the song's own length (music end time
# plus tail, from its game data file). Goal: at least 500 times faster than real time.
#
#   bench/headless_run.sh [BUILD_DIR] [RUNS]     defaults: build, 30
#   SONG=night_train.dat bench/headless_run.sh   another packaged song (default: the longest)
#
# Uses hyperfine when it is installed, else a bash loop over `date +%s%N`.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${2:-30}
goal=500
host="$build/hosts/headless/vonaro-headless"
songs=Resources/songs

cmake --build "$build" --target vonaro-headless >/dev/null
[ -x "$host" ] || { echo "headless_run: no $host" >&2; exit 1; }

# Length in seconds of a game data file: record 4 holds the tail (field 0) and the music end time (field 4).
song_length() {
    tr -d ' \r\n\t' <"$songs/$1" | awk -F'#' '{ split($5, f, "|"); printf "%.3f\n", f[5] + f[1] }'
}

if [ -z "${SONG:-}" ]; then
    # Field 4 of each song row is its game data file; take the longest song.
    read -r _ SONG < <(for data in $(tr '#' '\n' <"$songs/songs.txt" | cut -d'|' -f4); do
        echo "$(song_length "$data") $data"
    done | sort -n | tail -n 1)
fi
length=$(song_length "$SONG")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmd=("$host" --audio null --cache-dir "$scratch/cache" --data-dir "$scratch/data"
     --play "$SONG" --autoplay --no-render)

# The timed run must be a real, won game.
result=$("${cmd[@]}" 2>/dev/null | grep '^result:' || true)
case "$result" in
    *win=1*) ;;
    *) echo "headless_run: $SONG did not end in a won game: ${result:-no result line}" >&2; exit 1 ;;
esac

if command -v hyperfine >/dev/null; then
    hyperfine --warmup 3 --runs "$runs" -N --output=null --export-json "$scratch/times.json" \
        "$(printf '%q ' "${cmd[@]}")" >&2
    median=$(tr -d ' \n' <"$scratch/times.json" | sed -n 's/.*"median":\([0-9.eE+-]*\).*/\1/p')
    tool=hyperfine
else
    for _ in 1 2 3; do "${cmd[@]}" >/dev/null 2>&1; done
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "${cmd[@]}" >/dev/null 2>&1
        echo $(($(date +%s%N) - start))
    done | sort -n >"$scratch/times"
    median=$(awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.6f\n", m / 1e9 }' \
        "$scratch/times")
    tool="bash loop"
fi

awk -v song="$SONG" -v songlen="$length" -v median="$median" -v runs="$runs" -v tool="$tool" -v goal="$goal" 'BEGIN {
    speedup = songlen / median
    printf "%s: %.1f s of song, median %.4f s over %d runs (%s)\n", song, songlen, median, runs, tool
    printf "speed-up over real time: %.0fx (goal %dx, under %.3f s): %s\n", speedup, goal, songlen / goal,
           (speedup >= goal ? "met" : "NOT met")
}'
echo "$result"
