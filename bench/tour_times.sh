#!/usr/bin/env bash
# Times what a player waits for in the headless host against a local game server:
#   launch  process start to the first drawn frame of the main menu that shows the player's
#           row (a first launch: the start-up chain registers a new player). Goal < 150 ms.
#   start   the choosing tap on a packaged song in the chooser to the first drawn frame of
#           the play screen, where the count-down runs. Goal < 50 ms. (Its first number
#           shows one second later: the count-down steps once a second.)
#   tour    the whole headless tour of scripts/run (tools/tour/tour.touches, pictures drawn).
# Frames run back to back at 1/60 s of game time, so a wait is the wall-clock time the
# process takes plus any game time the screens wait on purpose (both are printed). The
# frame each wait ends on is found once from state dumps of every frame; the timed runs then
# take a dump at the frames that begin and end the wait and time the host's "saved" lines
# as they come (median of RUNS, each with a fresh player; a dump costs about a millisecond).
#
#   bench/tour_times.sh [BUILD_DIR] [RUNS]      defaults: build, 15
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/tour/steps.sh

build=${1:-build}
runs=${2:-15}
host=("$build/hosts/headless/vonaro-headless" --audio null)
work=$(mktemp -d)
server_pid=""
trap '[ -z "$server_pid" ] || kill "$server_pid"; rm -rf "$work"' EXIT

: > "$work/server.log"
"$build/server/vonaro-server" --listen 127.0.0.1:0 --data-dir "$work/server" --allow-autoplay > "$work/server.log" 2>&1 &
server_pid=$!
{ tail --pid="$server_pid" -n +1 -f "$work/server.log" || true; } | grep -q -m1 "listening on"
server=http://$(grep -o -m1 '127\.0\.0\.1:[0-9]*' "$work/server.log")

frame=$(awk 'BEGIN { printf "%.6f", 1 / 60 }')
# A run's length that includes the frame at game time $1.
stop() { awk -v t="$1" -v f="$frame" 'BEGIN { printf "%.4f", t + 2 * f }'; }
# The start button once the player is registered; in the chooser, a first tap centres the
# song it opens on (a packaged one), the second, ending at choose_tap, chooses it.
choose_tap=4.05
printf '2.5 began 0 390 200\n2.55 ended 0 390 200\n3.5 began 0 520 240\n3.55 ended 0 520 240\n' > "$work/choose.touches"
printf '4.0 began 0 520 240\n%s ended 0 520 240\n' "$choose_tap" >> "$work/choose.touches"

# Runs the host as a fresh player for `seconds` of game time with `touches`; extra arguments follow.
run_player() {
  local seconds=$1 touches=$2
  shift 2
  local player
  player=$(mktemp -d -p "$work")
  "${host[@]}" --server "$server" --cache-dir "$player/cache" --data-dir "$player/data" \
    --touches "$touches" --seconds "$seconds" "$@" > /dev/null 2>&1
  rm -rf "$player"
}

# The game time of the first frame in [from, to) whose dump matches `check` (a python test
# on the parsed dump `d`), with the frames' dumps written by one run.
first_frame_where() {
  local from=$1 to=$2 check=$3 dumps=()
  local probe="$work/probe"
  rm -rf "$probe"
  mkdir -p "$probe"
  for t in $(awk -v a="$from" -v b="$to" -v f="$frame" 'BEGIN { for (t = a; t < b; t += f) printf "%.4f\n", t }'); do
    dumps+=(--dump "$t:$probe/$t.json")
  done
  run_player "$to" "$work/choose.touches" --no-render "${dumps[@]}"
  /usr/bin/python3 - "$probe" "$check" <<'PY'
import json, pathlib, sys
folder, check = pathlib.Path(sys.argv[1]), sys.argv[2]
def nodes(n):
    yield n
    for c in n.get("children", []):
        yield from nodes(c)
def shown(d, test):
    return any(n.get("shown") and test(n) for n in nodes(d.get("scene") or {}))
for path in sorted(folder.glob("*.json"), key=lambda p: float(p.stem)):
    d = json.loads(path.read_text() or "null")
    if d and eval(check):
        print(path.stem)
        break
PY
}

# One run as a fresh player with a state dump at each TIME given: prints, for each dump as
# the host reports it saved, the microseconds since the process was started.
dump_clock() {
  local seconds=$1 player begin line
  shift
  player=$(mktemp -d -p "$work")
  local dumps=()
  for t in "$@"; do dumps+=(--dump "$t:$player/$t.json"); done
  begin=$(date +%s%N)
  "${host[@]}" --server "$server" --cache-dir "$player/cache" --data-dir "$player/data" \
    --touches "$work/choose.touches" --seconds "$seconds" "${dumps[@]}" 2>&1 > /dev/null |
    while IFS= read -r line; do
      [[ $line == *"saved "* ]] && echo $((($(date +%s%N) - begin) / 1000))
    done
  rm -rf "$player"
}

# Median over RUNS runs of the milliseconds between the dumps at FROM and TO (FROM "start":
# the process start).
median_ms() {
  local from=$1 to=$2 times=() stamps
  for _ in $(seq "$runs"); do
    if [ "$from" = start ]; then
      stamps=(0 $(dump_clock "$(stop "$to")" "$to"))
    else
      stamps=($(dump_clock "$(stop "$to")" "$from" "$to"))
    fi
    times+=($((stamps[1] - stamps[0])))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] / 1000 }'
}

user_row='(lambda row: bool(row) and len(row[0]) > 8 and shown(d, lambda n: n.get("text") == row[0][2]))(d["tables"].get("UserInfo::userInfo"))'
count_down='d["screen"] == 17'

row_at=$(first_frame_where 0 3 "$user_row")
[ -n "$row_at" ] || { echo "tour_times: the main menu never showed the player's row" >&2; exit 1; }
count_at=$(first_frame_where "$choose_tap" 6 "$count_down")
[ -n "$count_at" ] || { echo "tour_times: no play screen after the choosing tap" >&2; exit 1; }

first_ms=$(median_ms start 0)
launch_ms=$(median_ms start "$row_at")
start_ms=$(median_ms "$choose_tap" "$count_at")

tour_steps "$work/tour" '%.0s%s'
mkdir -p "$work/tour"
tour_begin=$(date +%s%N)
run_player "$tour_end" "$tour_touches" --autoplay "${tour_shots[@]}"
tour_ms=$((($(date +%s%N) - tour_begin) / 1000000))

awk -v first="$first_ms" -v row="$row_at" -v launch="$launch_ms" -v tap="$choose_tap" -v at="$count_at" -v start="$start_ms" -v tour="$tour_ms" -v end="$tour_end" -v runs="$runs" -v pictures=$((${#tour_shots[@]} / 2)) 'BEGIN {
  printf "first:  process start to the first drawn frame (the main menu, before its requests): %.1f ms wall-clock\n", first
  printf "launch: the player'"'"'s row on the main menu at %.3f s of game time, %.1f ms wall-clock from process start (median of %d; goal < 150 ms)\n", row, launch, runs
  printf "start:  the play screen %.3f s of game time after the choosing tap, %.1f ms wall-clock (median of %d; goal < 50 ms)\n", at - tap, start, runs
  printf "tour:   %s s of game time with %d pictures in %d ms wall-clock\n", end, pictures, tour
}'
